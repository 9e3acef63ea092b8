// The splitter bar: creation with the kept position, the drag, applying the
// new place to the neighbours, and painting.

#include "scroll/QVSplitter2.h"

#include "dialogs/msgbox.h"
#include "imaging/TransparentBitmap.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CPaintDC.h"
#include "registry/winreg.h"
#include "scroll/CQVSplitterTracker.h"
#include "shell/common/QVConstants.h"

namespace {

constexpr REGSAM kKeyAccess = 0x2001F;  // read and write
// Holds the bar's left edge in the parent's client coordinates, written by OnDestroy and read by
// Create.
constexpr char kPosValue[] = "PosX";

void DeveloperMessage(LPCSTR text) { ::MessageBox(nullptr, text, AfxGetAppName(), MB_OK); }

}  // namespace

QVSplitter2::QVSplitter2(int orientation, const CString& key, HCURSOR drag, HCURSOR rest, BOOL makeBrushes,
                         COLORREF first, COLORREF second)
    : m_strKey(key), m_hDragCursor(drag), m_hRestCursor(rest), m_nOrientation(orientation) {
  if (makeBrushes) SetBrushes(first, second);
}

// The bar owns its brushes and tracker; the pictures and cursors it was given are not deleted
// here.
QVSplitter2::~QVSplitter2() {
  delete m_pFirstBrush;
  delete m_pSecondBrush;
  delete m_pTracker;
}

// Can be called again, since the earlier pair is deleted first. OnDraw uses the first brush when
// there is no middle picture, OnDrawAlternate the second.
void QVSplitter2::SetBrushes(COLORREF first, COLORREF second) {
  delete m_pFirstBrush;
  delete m_pSecondBrush;
  m_pFirstBrush = new CBrush;
  m_pFirstBrush->CreateSolidBrush(first);
  m_pSecondBrush = new CBrush;
  m_pSecondBrush->CreateSolidBrush(second);
}

// Keeps the handles as given, without copying them, so they must outlive their use in painting.
// The sizes are the caller's and are not measured from the pictures. A null middle makes OnDraw
// fill with the first brush instead.
void QVSplitter2::SetBitmaps(HBITMAP middle, int middleCx, int middleCy, HBITMAP start, int startCx, int startCy,
                             HBITMAP end, int endCx, int endCy) {
  m_hMiddle = middle;
  m_hStart = start;
  m_hEnd = end;
  m_szMiddle = CSize(middleCx, middleCy);
  m_szStart = CSize(startCx, startCy);
  m_szEnd = CSize(endCx, endCy);
}

// Needs a parent and, on each side, a neighbouring window or splitter set beforehand; otherwise it
// shows a message and returns FALSE. A kept position replaces only rect.left; the top and the size
// still come from rect.
BOOL QVSplitter2::Create(CWnd* parent, const CRect& rect) {
  if (!parent) {
    DeveloperMessage("pWndParent = NULL dans QVSplitter2 !!!");
    return FALSE;
  }
  if (!m_pPrevWnd && !m_pPrevQVSplitter2) {
    DeveloperMessage("Prière de renseigner les membres m_pPrevWnd ou m_pPrevQVSplitter2 avant le Create !!!");
    return FALSE;
  }
  if (!m_pNextWnd && !m_pNextQVSplitter2) {
    DeveloperMessage("Prière de renseigner les membres m_pNextWnd ou m_pNextQVSplitter2 avant le Create !!!");
    return FALSE;
  }
  int x = rect.left;
  BOOL restored = FALSE;
  // An empty key turns off both reading the position here and saving it in OnDestroy. If the key
  // cannot be opened, rect.left stands.
  if (!m_strKey.IsEmpty()) {
    HKEY key = nullptr;
    if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, m_strKey, 0, kKeyAccess, &key) == ERROR_SUCCESS) {
      DWORD value = 0, type = 0, size = sizeof(value);
      // Only a four-byte REG_DWORD is accepted; a value of another type or size leaves x
      // unchanged.
      if (::RegQueryValueEx(key, kPosValue, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) ==
              ERROR_SUCCESS &&
          type == REG_DWORD && size == sizeof(value)) {
        x = static_cast<int>(value);
        restored = TRUE;
      }
      ::RegCloseKey(key);
    }
  }
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
  BOOL ok = CreateEx(WS_EX_TOPMOST, cls, "QVSplitter2", WS_CHILD | WS_VISIBLE, x, rect.top, rect.Width(),
                     rect.Height(), parent->GetSafeHwnd(), nullptr);
  // The neighbours were laid out for rect, so a restored bar must move them to meet it. Without a
  // kept position they are left alone.
  if (ok && restored) ApplyPosition();
  return ok;
}

// The whole drag runs inside this call: the tracker gets the bar's present rectangle, the parent
// is told, Track polls until the button is released, and ApplyPosition moves the windows.
void QVSplitter2::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  delete m_pTracker;
  m_pTracker = nullptr;
  CWnd* parent = GetParent();
  if (!parent) return;
  m_pTracker = new CQVSplitterTracker(this, m_nOrientation);
  CRect r;
  GetWindowRect(&r);
  parent->ScreenToClient(&r);
  m_pTracker->Begin(parent, r);
  // Makes the next ApplyPosition report the end of the drag.
  m_bTracking = TRUE;
  parent->SendMessage(IDC_BEFORE_TRACKING, static_cast<WPARAM>(GetDlgCtrlID()), 0);
  // The parent may have destroyed the bar while handling the report.
  if (m_pTracker && m_hWnd) m_pTracker->Track();
  // Tested again because input delivered during Track may have destroyed the window.
  if (m_hWnd) ApplyPosition();
}

void QVSplitter2::OnLButtonUp(UINT nFlags, CPoint point) { CWnd::OnLButtonUp(nFlags, point); }

void QVSplitter2::OnTimer(UINT_PTR nIDEvent) { CWnd::OnTimer(nIDEvent); }

void QVSplitter2::OnMouseMove(UINT nFlags, CPoint point) {
  HCURSOR cursor = m_hDragCursor;
  if (!cursor) cursor = ::LoadCursor(nullptr, m_nOrientation == 1 ? IDC_SIZEWE : IDC_SIZENS);
  ::SetCursor(cursor);
  CWnd::OnMouseMove(nFlags, point);
}

// Serves both the end of a drag and a position restored by Create. It takes the bar's place from
// the tracker if there is one, otherwise from the window itself, and fits the neighbours to it.
// All rectangles here are in the parent's client coordinates.
void QVSplitter2::ApplyPosition() {
  CWnd* parent = GetParent();
  auto inParent = [parent](const CWnd* wnd) {
    CRect r;
    wnd->GetWindowRect(&r);
    if (parent) parent->ScreenToClient(&r);
    return r;
  };
  // A neighbour pointer may be set while its window does not exist, so both are checked before
  // moving it.
  auto live = [](const CWnd* wnd) { return wnd && wnd->GetSafeHwnd(); };
  CRect g;
  if (m_pTracker) {
    g = m_pTracker->GetTrackedRect();
    if (parent) parent->ScreenToClient(&g);
    // The tracked rectangle is used once; a later call without a new drag must start from the
    // window's real place.
    delete m_pTracker;
    m_pTracker = nullptr;
  } else {
    g = inParent(this);
  }
  const bool vertical = m_nOrientation == 1;
  // The window before keeps its far side and ends where the bar begins.
  auto shrinkBefore = [&](CWnd* wnd) {
    // With r.left 10 and g.left 200, the window keeps its left edge and becomes 190 wide.
    if (!live(wnd)) return;
    CRect r = inParent(wnd);
    if (vertical)
      wnd->MoveWindow(r.left, r.top, g.left - r.left, r.Height(), TRUE);
    else
      wnd->MoveWindow(r.left, r.top, r.Width(), g.top - r.top, TRUE);
  };
  if (live(m_pPrevWnd)) {
    shrinkBefore(m_pPrevWnd);
  } else if (m_pPrevQVSplitter2) {
    // Where another splitter comes before this one, that splitter and the windows on both its
    // sides all end at this bar.
    shrinkBefore(m_pPrevQVSplitter2->m_pPrevWnd);
    shrinkBefore(m_pPrevQVSplitter2->m_pNextWnd);
    shrinkBefore(m_pPrevQVSplitter2);
  }
  if (live(m_pNextWnd)) {
    // The window after keeps its far edge: with g.right 206 and next.right 500 it starts at 206
    // and is 294 wide.
    CRect next = inParent(m_pNextWnd);
    if (vertical)
      m_pNextWnd->MoveWindow(g.right, next.top, next.right - g.right, next.Height(), TRUE);
    else
      m_pNextWnd->MoveWindow(next.left, g.bottom, next.Width(), next.bottom - g.bottom, TRUE);
  }
  MoveWindow(&g, TRUE);
  ::SetCursor(m_hRestCursor ? m_hRestCursor : ::LoadCursor(nullptr, IDC_ARROW));
  // Only a drag is reported to the frame; a position restored by Create is not.
  if (m_bTracking) {
    if (CFrameWnd* frame = GetParentFrame())
      frame->SendMessage(IDC_AFTER_TRACKING, static_cast<WPARAM>(GetDlgCtrlID()), g.left);
    m_bTracking = FALSE;
  }
  // The frame's handler may have destroyed the window.
  if (m_hWnd) Invalidate(TRUE);
}

// Saves the position before the base handler runs, while the window still has a rectangle to read.
// The key is created if it does not exist.
void QVSplitter2::OnDestroy() {
  if (!m_strKey.IsEmpty()) {
    CRect r;
    GetWindowRect(&r);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyEx(HKEY_LOCAL_MACHINE, m_strKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kKeyAccess, nullptr,
                         &key, &disposition) == ERROR_SUCCESS) {
      // A negative edge survives the trip: -5 is stored as 0xFFFFFFFB and Create's cast to int
      // gives -5 again.
      DWORD value = static_cast<DWORD>(r.left);
      ::RegSetValueEx(key, kPosValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
      ::RegCloseKey(key);
    }
  }
  CWnd::OnDestroy();
}

// Returning TRUE tells Windows the background is dealt with, so it is not erased before OnPaint,
// which avoids flicker.
BOOL QVSplitter2::OnEraseBkgnd(CDC*) { return TRUE; }

void QVSplitter2::OnPaint() {
  CPaintDC dc(this);
  OnDraw(&dc);
}

// Draws the start and end pictures at the bar's two ends and repeats the middle one between them.
// Magenta pixels are left undrawn.
void QVSplitter2::OnDraw(CDC* dc) {
  if (!m_hMiddle) {
    CRect clip;
    dc->GetClipBox(&clip);
    if (m_pFirstBrush) dc->FillRect(&clip, m_pFirstBrush);
    return;
  }
  CRect c;
  GetClientRect(&c);
  HDC hdc = dc->GetSafeHdc();
  if (m_nOrientation == 1) {
    if (m_hStart) DrawTransparentBitmap(hdc, c.left, c.top, m_szStart.cx, m_szStart.cy, m_hStart, 0, 0, kMagenta, nullptr);
    if (m_hEnd)
      DrawTransparentBitmap(hdc, c.left, c.bottom - m_szEnd.cy, m_szEnd.cx, m_szEnd.cy, m_hEnd, 0, 0, kMagenta,
                            nullptr);
    if (m_szMiddle.cy <= 0) return;  // a tile of no height would never advance
    // The last tile is cut so that it does not run into the end picture. With a height of 100,
    // ends of 10 and a middle of 30, tiles start at 10, 40 and 70, and the last is only 20 high.
    int limit = c.bottom - m_szEnd.cy;
    for (int y = c.top + m_szStart.cy; y < limit; y += m_szMiddle.cy)
      DrawTransparentBitmap(hdc, c.left, y, m_szMiddle.cx, std::min<int>(m_szMiddle.cy, limit - y), m_hMiddle, 0, 0,
                            kMagenta, nullptr);
  } else {
    if (m_hStart) DrawTransparentBitmap(hdc, c.left, c.top, m_szStart.cx, m_szStart.cy, m_hStart, 0, 0, kMagenta, nullptr);
    if (m_hEnd)
      DrawTransparentBitmap(hdc, c.right - m_szEnd.cx, c.top, m_szEnd.cx, m_szEnd.cy, m_hEnd, 0, 0, kMagenta, nullptr);
    // The same guard as for the height above: a zero width would keep x from advancing.
    if (m_szMiddle.cx <= 0) return;
    int limit = c.right - m_szEnd.cx;
    for (int x = c.left + m_szStart.cx; x < limit; x += m_szMiddle.cx)
      DrawTransparentBitmap(hdc, x, c.top, std::min<int>(m_szMiddle.cx, limit - x), m_szMiddle.cy, m_hMiddle, 0, 0,
                            kMagenta, nullptr);
  }
}

// Leaves the pixels untouched if no brushes were made.
void QVSplitter2::OnDrawAlternate(CDC* dc) {
  CRect clip;
  dc->GetClipBox(&clip);
  if (m_pSecondBrush) dc->FillRect(&clip, m_pSecondBrush);
}
