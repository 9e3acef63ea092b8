// The anchored layout of a window's direct children, the region update that
// keeps plain children off the panels' shapes, and the size notifications.

#include "layout/base/CWndEx.h"

#include <algorithm>
#include <vector>

#include "layout/base/CPanel.h"
#include "shell/common/QVConstants.h"

namespace {

// Windows whose LayoutChildren is running.
std::vector<HWND>& LayoutGuard() {
  // A list rather than a flag, because laying out one window can start the layout of another
  // inside it. It is shared by all windows and has no lock, so layouts must stay on one thread.
  static std::vector<HWND> guard;
  return guard;
}

// A working copy of one child in the parent's client coordinates. The passes change only rect and
// moved; the window itself follows in MoveItems.
struct LayoutItem {
  HWND hwnd;
  CRect rect;
  CLayoutAnchor anchor;
  bool moved = false;
};

// Only permanently mapped handles are looked up, so a window without a C++ object gives null and
// counts as a plain child.
CPanel* PanelOf(HWND hwnd) { return dynamic_cast<CPanel*>(CWnd::FromHandlePermanent(hwnd)); }

CRect WindowRectIn(HWND child, HWND parent) {
  CRect r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  // The handles are collected first, because callers send messages or move windows while going
  // through them, which may alter the sibling chain.
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

bool Has(const LayoutItem& item, BYTE flag) { return (item.anchor.flags & flag) != 0; }

void SetRect(LayoutItem& item, const CRect& r) {
  // An equal rectangle leaves moved as it was, so a mark set earlier for a size limit survives the
  // passes.
  if (r == item.rect) return;
  item.rect = r;
  item.moved = true;
}

// The four anchoring passes over the parent rectangle P.
void RunPasses(std::vector<LayoutItem>& items, const CRect& P) {
  // Margins are signed offsets added to the edge, so a positive left margin moves a child inwards
  // while a right margin must be negative to do so. With P 400 wide, a right margin of -10 and a
  // width of 80 give 310 to 390.
  for (LayoutItem& it : items) {  // left-docked
    if (!Has(it, ANCHOR_LEFT) || Has(it, ANCHOR_RIGHT)) continue;
    int left = P.left + it.anchor.margins.left;
    SetRect(it, CRect(left, it.rect.top, left + it.rect.Width(), it.rect.bottom));
  }
  for (LayoutItem& it : items) {  // right-docked
    if (!Has(it, ANCHOR_RIGHT) || Has(it, ANCHOR_LEFT)) continue;
    int right = P.right + it.anchor.margins.right;
    SetRect(it, CRect(right - it.rect.Width(), it.rect.top, right, it.rect.bottom));
  }
  for (LayoutItem& it : items) {  // vertically stretched
    if (!Has(it, ANCHOR_TOP) || !Has(it, ANCHOR_BOTTOM)) continue;
    int top = P.top + it.anchor.margins.top;
    // The bottom never rises above the top, so a parent that is too small yields a height of 0
    // instead of a negative one.
    int bottom = std::max<int>(top, P.bottom + it.anchor.margins.bottom);
    SetRect(it, CRect(it.rect.left, top, it.rect.right, bottom));
  }
  for (LayoutItem& it : items) {  // horizontally filling, between the docked ones
    // This pass must come last, since it reads the final rectangles of the docked children.
    // Vertical position plays no part: a docked child narrows the filling ones even if they share
    // no rows.
    if (!Has(it, ANCHOR_LEFT) || !Has(it, ANCHOR_RIGHT)) continue;
    int leftBound = P.left, rightBound = P.right;
    for (const LayoutItem& other : items) {
      // Other filling children are skipped, so two of them get the same bounds and may overlap.
      if (&other == &it || (Has(other, ANCHOR_LEFT) && Has(other, ANCHOR_RIGHT))) continue;
      // The docked child's inner margin is subtracted. A left panel ending at 100 with a right
      // margin of -4 gives a bound of 104; a right panel starting at 320 with a left margin of 6
      // gives 314.
      if (Has(other, ANCHOR_LEFT)) leftBound = std::max<int>(leftBound, other.rect.right - other.anchor.margins.right);
      if (Has(other, ANCHOR_RIGHT)) rightBound = std::min<int>(rightBound, other.rect.left - other.anchor.margins.left);
    }
    int left = leftBound + it.anchor.margins.left;
    int right = std::max<int>(left, rightBound + it.anchor.margins.right);
    SetRect(it, CRect(left, it.rect.top, right, it.rect.bottom));
  }
}

// Moves the windows of the moved items in one batch; answers whether any moved.
bool MoveItems(std::vector<LayoutItem>& items) {
  int count = 0;
  for (const LayoutItem& it : items)
    if (it.moved && ::IsWindow(it.hwnd)) ++count;
  if (count == 0) return false;
  HDWP hdwp = ::BeginDeferWindowPos(count);
  for (LayoutItem& it : items) {
    if (!it.moved || !::IsWindow(it.hwnd)) continue;
    it.moved = false;
    if (CPanel* panel = PanelOf(it.hwnd)) {
      panel->DeferPosition(hdwp, &it.rect, FALSE);
    } else if (hdwp) {
      // Nothing is redrawn per child, because LayoutChildren repaints the parent and its children
      // once after the batch.
      hdwp = ::DeferWindowPos(hdwp, it.hwnd, nullptr, it.rect.left, it.rect.top, it.rect.Width(), it.rect.Height(),
                              SWP_NOZORDER | SWP_NOREDRAW);
    }
  }
  if (hdwp) ::EndDeferWindowPos(hdwp);
  return true;
}

}  // namespace

BOOL CWndEx::IsLayoutRunning(HWND hwnd) {
  const auto& guard = LayoutGuard();
  return std::find(guard.begin(), guard.end(), hwnd) != guard.end();
}

BOOL CWndEx::LayoutChildren(CWnd* wnd, BOOL bRedraw, BOOL bUpdateRegions) {
  HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
  // Moving a child can lead back here through its OnWindowPosChanged and LayoutParent. Refusing a
  // window whose layout is running stops that recursion.
  if (!hwnd || IsLayoutRunning(hwnd)) return FALSE;
  // Redrawing is off from here on and must be switched on again exactly once, either before the
  // repaint below or at the end; clearing bRedraw marks it as done.
  if (bRedraw) ::SendMessage(hwnd, WM_SETREDRAW, FALSE, 0);
  LayoutGuard().push_back(hwnd);
  CRect P;
  ::GetClientRect(hwnd, &P);

  std::vector<HWND> children = ChildrenOf(hwnd);
  // Plain children are anchored only if a panel is among the children, or if the window is itself
  // a panel that asks for it. Otherwise they keep their place.
  bool anchorPlain = std::any_of(children.begin(), children.end(), [](HWND c) { return PanelOf(c) != nullptr; });
  if (!anchorPlain) {
    if (CPanel* self = dynamic_cast<CPanel*>(wnd)) anchorPlain = self->AnchorsPlainChildren();
  }
  std::vector<LayoutItem> items;
  items.reserve(children.size());
  bool anyFlags = false;
  for (HWND child : children) {
    LayoutItem item{child, CRect(0, 0, 0, 0), CLayoutAnchor(), false};
    if (CPanel* panel = PanelOf(child)) {
      BOOL changed = FALSE;
      item.rect = panel->GetLayoutRect(&changed);
      // A size limit that already alters the rectangle counts as a move.
      item.moved = changed != FALSE;
      item.anchor = panel->GetAnchor(&item.rect);
    } else {
      item.rect = WindowRectIn(child, hwnd);
      if (anchorPlain) item.anchor = CLayoutAnchor(ANCHOR_ALL);
    }
    if (item.anchor.flags) {
      // The stored extent of a stretched axis is 1: such a child is moved on every layout.
      if (Has(item, ANCHOR_LEFT) && Has(item, ANCHOR_RIGHT)) item.rect.right = item.rect.left + 1;
      if (Has(item, ANCHOR_TOP) && Has(item, ANCHOR_BOTTOM)) item.rect.bottom = item.rect.top + 1;
      anyFlags = true;
    }
    items.push_back(item);
  }
  if (anyFlags) {
    RunPasses(items, P);
    bool moved = MoveItems(items);
    if (moved || bUpdateRegions) {
      // Regions are computed from the windows' actual positions, so this has to follow the move.
      // The handle is checked because the messages sent by the move can destroy the window.
      if (::IsWindow(hwnd)) UpdateChildRegions(CWnd::FromHandle(hwnd));
      if (bRedraw) ::SendMessage(hwnd, WM_SETREDRAW, TRUE, 0);
      ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      bRedraw = FALSE;
      bUpdateRegions = FALSE;
    }
  }
  auto& guard = LayoutGuard();
  // The handle must be removed on every path after push_back, otherwise all later layouts of this
  // window would be refused.
  guard.erase(std::remove(guard.begin(), guard.end(), hwnd), guard.end());
  if (bRedraw && ::IsWindow(hwnd)) ::SendMessage(hwnd, WM_SETREDRAW, TRUE, 0);
  if (bUpdateRegions && ::IsWindow(hwnd)) UpdateChildRegions(CWnd::FromHandle(hwnd));
  return TRUE;
}

BOOL CWndEx::LayoutParent(CWnd* wnd, BOOL bRedraw, BOOL bUpdateRegions) {
  // FALSE means no parent or a parent layout already running; OnWindowPosChanged relies on this to
  // decide whether to lay out its own children.
  CWnd* parent = wnd ? wnd->GetParent() : nullptr;
  if (!parent) return FALSE;
  return LayoutChildren(parent, bRedraw, bUpdateRegions);
}

void CWndEx::SendToChildren(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!wnd || !wnd->GetSafeHwnd() || !message) return;
  for (HWND child : ChildrenOf(wnd->GetSafeHwnd()))
    if (::IsWindow(child)) ::SendMessage(child, message, wParam, lParam);
}

void CWndEx::OnParentSized(CWnd* wnd, UINT nType, int cx, int cy, BOOL bRedraw) {
  SendToChildren(wnd, CWndExMsg_ParentSizeChanged_First, nType, MAKELONG(cx, cy));
  LayoutChildren(wnd, bRedraw, FALSE);
}

// Joins the shapes of the panels in parent coordinates and cuts them out of each plain child. A
// panel shape of 0 to 50 leaves a plain child of 0 to 200 visible from 50 to 200.
void CWndEx::UpdateChildRegions(CWnd* wnd) {
  HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
  if (!hwnd) return;
  std::vector<HWND> children = ChildrenOf(hwnd);
  HRGN all = ::CreateRectRgn(0, 0, 0, 0);
  for (HWND child : children) {
    CPanel* panel = PanelOf(child);
    if (!panel) continue;
    CRgn shape;
    if (panel->GetPanelRegion(shape, TRUE)) {
      CRect r = WindowRectIn(child, hwnd);
      // A window region is relative to its window's corner, so it is shifted to the parent's
      // coordinates before being joined.
      shape.OffsetRgn(r.left, r.top);
      ::CombineRgn(all, all, static_cast<HRGN>(shape.GetSafeHandle()), RGN_OR);
    }
  }
  for (HWND child : children) {
    if (PanelOf(child)) continue;
    CRect r = WindowRectIn(child, hwnd);
    HRGN own = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
    ::CombineRgn(own, own, all, RGN_DIFF);
    ::OffsetRgn(own, -r.left, -r.top);
    // On success the system owns the region and it must not be deleted; only a failed call leaves
    // it to this code.
    if (!::SetWindowRgn(child, own, FALSE)) ::DeleteObject(own);
  }
  ::DeleteObject(all);
}

void CWndEx::OnParentSizeChangedFirst(UINT, int, int) {}

void CWndEx::OnParentSizeChangedLast(UINT, int, int) { LayoutChildren(TRUE, FALSE); }

LRESULT CWndEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != 0 && message == CWndExMsg_ParentSizeChanged_First) {
    // Width and height travel as 16 bits each, so values above 65535 do not survive the packing.
    OnParentSizeChangedFirst(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
    return 0;
  }
  if (message != 0 && message == CWndExMsg_ParentSizeChanged_Last) {
    OnParentSizeChangedLast(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CWndEx::OnWindowPosChanged(WINDOWPOS* p) {
  CWnd::OnWindowPosChanged(p);
  if (!p || ((p->flags & SWP_NOSIZE) && (p->flags & SWP_NOMOVE))) return;
  // Children get 1 here when the window is being shown or hidden, whereas OnParentSized sends its
  // nType in the same place.
  WPARAM flag = (p->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) ? 1 : 0;
  bool sized = !(p->flags & SWP_NOSIZE);
  LPARAM size = MAKELONG(p->cx, p->cy);
  if (sized) SendToChildren(this, CWndExMsg_ParentSizeChanged_First, flag, size);
  if (IsAutoLayout()) {
    // While the parent's layout is moving this window, or when there is no parent, LayoutParent is
    // refused and a resized window arranges its own children. This is how a resize travels down
    // the tree.
    if (!LayoutParent(TRUE, FALSE) && sized) LayoutChildren(TRUE, FALSE);
  }
  if (sized) SendToChildren(this, CWndExMsg_ParentSizeChanged_Last, flag, size);
}

// Geometry helpers -------------------------------------------------------------

CRect CWndEx::GetWindowRectOf() const {
  CRect r;
  GetWindowRect(&r);
  return r;
}

CRect CWndEx::GetWindowRectInParent() const {
  CRect r = GetWindowRectOf();
  // Without a parent the result stays in screen coordinates.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  return r;
}

CRect CWndEx::GetClientRectOnScreen() const {
  CRect r;
  GetClientRect(&r);
  ClientToScreen(&r);
  return r;
}

CRect CWndEx::GetClientRectInParent() const {
  CRect r = GetClientRectOnScreen();
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  return r;
}

CRect CWndEx::GetWindowSizeRect() const {
  CRect r = GetWindowRectOf();
  r.OffsetRect(-r.left, -r.top);
  return r;
}

CSize CWndEx::GetFrameSize() const {
  CRect w = GetWindowRectOf(), c;
  GetClientRect(&c);
  // Counts both sides together: a window 100 wide with a client area of 98 has a frame of 2.
  return CSize(std::abs(w.Width() - c.Width()), std::abs(w.Height() - c.Height()));
}

void CWndEx::MoveTo(const CRect& r) {
  MoveWindow(&r, TRUE);
  InvalidateRect(nullptr, TRUE);
}

void CWndEx::MoveBy(int dx, int dy, int dw, int dh) {
  if (!dx && !dy && !dw && !dh) return;
  CRect r = GetWindowRectInParent();
  // The size change goes to the right and bottom edges alone: dx 5 and dw 10 turn 0 to 100 into 5
  // to 115.
  MoveTo(CRect(r.left + dx, r.top + dy, r.right + dx + dw, r.bottom + dy + dh));
}

void CWndEx::SetLeft(int x) {
  CRect r = GetWindowRectInParent();
  // An unchanged position returns early, because MoveTo repaints the window even if nothing moved.
  if (r.left != x) MoveTo(CRect(x, r.top, x + r.Width(), r.bottom));
}

void CWndEx::SetTop(int y) {
  CRect r = GetWindowRectInParent();
  if (r.top != y) MoveTo(CRect(r.left, y, r.right, y + r.Height()));
}

void CWndEx::SetWidth(int cx) {
  CRect r = GetWindowRectInParent();
  if (r.Width() != cx) MoveTo(CRect(r.left, r.top, r.left + cx, r.bottom));
}

void CWndEx::SetHeight(int cy) {
  CRect r = GetWindowRectInParent();
  if (r.Height() != cy) MoveTo(CRect(r.left, r.top, r.right, r.top + cy));
}
