// The "ListBox" class and the drop-down list of combo boxes ("ComboLBox"):
// single, multiple and extended selection, sorting, owner drawing with
// fixed or variable heights, keyboard, wheel and a vertical scroll bar drawn
// in the non-client area.

#include "listbox.h"

#include <cstring>
#include <vector>

namespace qv::controls {
namespace {

struct Item {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
  int height = 0;
};

struct ListState {
  std::vector<Item> items;
  int cur = -1;    // single selection: the selected item; else the caret item
  int anchor = -1;
  int top = 0;
  int item_height = 0;
  HFONT font = nullptr;
  bool focused = false;
  bool tracking = false;
  HWND combo = nullptr;      // the combo box of a drop-down list
  bool combo_simple = false;  // ... of a simple combo box: a child, always shown
  bool ignore_first_up = false;
  bool redraw = true;
  bool thumb_drag = false;  // dragging the scroll bar's thumb
  int drag_offset = 0;      // pointer minus thumb top (window coordinates)
};

DWORD st(HWND h) { return style_of(h); }
bool owner_draw(HWND h) { return (st(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool has_strings(HWND h) { return !owner_draw(h) || (st(h) & LBS_HASSTRINGS); }
bool multi(HWND h) { return (st(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool variable(HWND h) { return (st(h) & LBS_OWNERDRAWVARIABLE) != 0; }

// Where owner-draw and command messages go: the combo box's parent for a drop-down list.
HWND owner_of(HWND h, ListState* s) { return s->combo ? GetParent(s->combo) : notify_target(h); }
HWND item_window(HWND h, ListState* s) { return s->combo ? s->combo : h; }
UINT ctl_type(ListState* s) { return s->combo ? ODT_COMBOBOX : ODT_LISTBOX; }

int count(ListState* s) { return static_cast<int>(s->items.size()); }
int height_of(HWND h, ListState* s, int i) {
  if (variable(h) && i >= 0 && i < count(s) && s->items[static_cast<size_t>(i)].height > 0)
    return s->items[static_cast<size_t>(i)].height;
  return std::max(s->item_height, 1);
}

void lb_notify(HWND h, ListState* s, UINT code) {
  if (s->combo) return;  // the combo box reports for its list
  if (!(st(h) & LBS_NOTIFY)) return;
  notify_command(h, code);
}

int visible_rows(HWND h, ListState* s) {
  RECT rc;
  GetClientRect(h, &rc);
  int y = 0, n = 0;
  for (int i = s->top; i < count(s); ++i) {
    y += height_of(h, s, i);
    if (y > rc.bottom) break;
    ++n;
  }
  if (n == 0) n = std::max(rc.bottom / std::max(s->item_height, 1), 1);
  return n;
}

int max_top(HWND h, ListState* s) {
  RECT rc;
  GetClientRect(h, &rc);
  int y = 0, i = count(s);
  while (i > 0 && y + height_of(h, s, i - 1) <= rc.bottom) y += height_of(h, s, --i);
  return std::max(std::min(i, count(s) - 1), 0);
}

void invalidate(HWND h, ListState* s) {
  if (s->redraw) InvalidateRect(h, nullptr, TRUE);
  if (s->redraw && (st(h) & WS_VSCROLL)) RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void set_top(HWND h, ListState* s, int top) {
  top = std::clamp(top, 0, max_top(h, s));
  if (top == s->top) return;
  s->top = top;
  invalidate(h, s);
}

void ensure_visible(HWND h, ListState* s, int i) {
  if (i < 0) return;
  if (i < s->top) set_top(h, s, i);
  else {
    int rows = visible_rows(h, s);
    if (i >= s->top + rows) set_top(h, s, i - rows + 1);
  }
}

bool item_rect(HWND h, ListState* s, int i, RECT* r) {
  if (i < 0 || i >= std::max(count(s), 1)) return false;
  RECT rc;
  GetClientRect(h, &rc);
  int y = 0;
  if (i >= s->top)
    for (int k = s->top; k < i; ++k) y += height_of(h, s, k);
  else
    for (int k = i; k < s->top; ++k) y -= height_of(h, s, k);
  *r = RECT{0, y, rc.right, y + height_of(h, s, i)};
  return true;
}

int item_at(HWND h, ListState* s, int y, bool* outside = nullptr) {
  int yy = 0;
  if (outside) *outside = false;
  if (y < 0) {
    if (outside) *outside = true;
    return std::max(s->top - 1, 0);
  }
  for (int i = s->top; i < count(s); ++i) {
    int hh = height_of(h, s, i);
    if (y < yy + hh) return i;
    yy += hh;
  }
  if (outside) *outside = true;
  return count(s) - 1;
}

void measure(HWND h, ListState* s, int i) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ctl_type(s);
  mis.CtlID = static_cast<UINT>(id_of(item_window(h, s)));
  mis.itemID = static_cast<UINT>(std::max(i, 0));
  mis.itemHeight = static_cast<UINT>(s->item_height);
  if (i >= 0) mis.itemData = has_strings(h) ? reinterpret_cast<ULONG_PTR>(s->items[static_cast<size_t>(i)].text.c_str())
                                            : s->items[static_cast<size_t>(i)].data;
  RECT rc;
  GetClientRect(h, &rc);
  mis.itemWidth = static_cast<UINT>(rc.right);
  if (HWND o = owner_of(h, s)) SendMessageA(o, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  if (i < 0) s->item_height = static_cast<int>(std::min<UINT>(mis.itemHeight, 255));
  else s->items[static_cast<size_t>(i)].height = static_cast<int>(std::min<UINT>(mis.itemHeight, 255));
}

int compare(HWND h, ListState* s, const Item& a, int b_index) {
  const Item& b = s->items[static_cast<size_t>(b_index)];
  if (has_strings(h)) return strcasecmp(a.text.c_str(), b.text.c_str());
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = ctl_type(s);
  cis.CtlID = static_cast<UINT>(id_of(item_window(h, s)));
  cis.hwndItem = item_window(h, s);
  cis.itemID1 = static_cast<UINT>(-1);
  cis.itemData1 = a.data;
  cis.itemID2 = static_cast<UINT>(b_index);
  cis.itemData2 = b.data;
  HWND o = owner_of(h, s);
  return o ? static_cast<int>(SendMessageA(o, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis))) : 0;
}

int insert(HWND h, ListState* s, int at, LPARAM lp, bool sorted) {
  Item it;
  if (has_strings(h)) it.text = lp ? reinterpret_cast<const char*>(lp) : "";
  else it.data = static_cast<ULONG_PTR>(lp);
  if (sorted) {
    at = 0;
    while (at < count(s) && compare(h, s, it, at) >= 0) ++at;
  } else if (at < 0 || at > count(s)) {
    if (at != -1) return LB_ERR;
    at = count(s);
  }
  s->items.insert(s->items.begin() + at, std::move(it));
  if (s->cur >= at) ++s->cur;
  if (s->anchor >= at) ++s->anchor;
  if (variable(h)) measure(h, s, at);
  invalidate(h, s);
  return at;
}

void delete_notify(HWND h, ListState* s, int i) {
  if (!owner_draw(h) && !s->combo) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = ctl_type(s);
  dis.CtlID = static_cast<UINT>(id_of(item_window(h, s)));
  dis.itemID = static_cast<UINT>(i);
  dis.hwndItem = item_window(h, s);
  dis.itemData = s->items[static_cast<size_t>(i)].data;
  if (owner_draw(h))
    if (HWND o = owner_of(h, s)) SendMessageA(o, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Single selection: select i (or none), redraw, keep it in view.
void select_single(HWND h, ListState* s, int i) {
  if (i >= count(s)) i = -1;
  s->cur = i;
  ensure_visible(h, s, i);
  InvalidateRect(h, nullptr, TRUE);
}

void draw_item(HWND h, ListState* s, HDC dc, int i, const RECT& r) {
  const Item& it = s->items[static_cast<size_t>(i)];
  bool sel = multi(h) ? it.selected : i == s->cur;
  bool focus = s->focused && i == s->cur && !s->combo;
  if (owner_draw(h)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ctl_type(s);
    dis.CtlID = static_cast<UINT>(id_of(item_window(h, s)));
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    dis.hwndItem = item_window(h, s);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = it.data;
    if (HWND o = owner_of(h, s)) SendMessageA(o, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (sel) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  RECT tr = r;
  tr.left += 2;
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, it.text.c_str(), static_cast<int>(it.text.size()), &tr,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((st(h) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
  if (focus) DrawFocusRect(dc, &r);
}

void paint(HWND h, ListState* s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORLISTBOX);
  COLORREF text = GetTextColor(dc);
  if (bg) FillRect(dc, &rc, bg);
  int y = 0;
  for (int i = s->top; i < count(s) && y < rc.bottom; ++i) {
    RECT r{0, y, rc.right, y + height_of(h, s, i)};
    SetTextColor(dc, IsWindowEnabled(h) ? text : GetSysColor(COLOR_GRAYTEXT));
    draw_item(h, s, dc, i, r);
    y = r.bottom;
  }
  if (count(s) == 0 && s->focused && !s->combo && !owner_draw(h)) {
    RECT r{0, 0, rc.right, s->item_height};
    DrawFocusRect(dc, &r);
  }
  SelectObject(dc, old);
}

// The vertical scroll bar in the non-client area, in window coordinates.
bool vscroll_rect(HWND h, RECT* r) {
  if (!(st(h) & WS_VSCROLL)) return false;
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  int x = o.x - wr.left + cr.right, y = o.y - wr.top;
  *r = RECT{x, y, x + GetSystemMetrics(SM_CXVSCROLL), y + cr.bottom};
  return true;
}

void thumb_of(HWND h, ListState* s, const RECT& r, int* top, int* len);

void paint_vscroll(HWND h, ListState* s) {
  RECT r;
  if (!vscroll_rect(h, &r)) return;
  HDC dc = GetWindowDC(h);
  int w = r.right - r.left;
  FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
  RECT up{r.left, r.top, r.right, r.top + w}, down{r.left, r.bottom - w, r.right, r.bottom};
  bool enabled = max_top(h, s) > 0;
  for (RECT* b : {&up, &down}) {
    RECT e = *b;
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
  }
  COLORREF arrow = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  draw_down_triangle(dc, down, arrow);
  // The up arrow: the down triangle mirrored.
  HPEN pen = CreatePen(PS_SOLID, 1, arrow);
  HGDIOBJ op = SelectObject(dc, pen);
  int cx = (up.left + up.right) / 2, cy = (up.top + up.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    MoveToEx(dc, cx - 3 + i, cy + 1 - i, nullptr);
    LineTo(dc, cx + 4 - i, cy + 1 - i);
  }
  SelectObject(dc, op);
  DeleteObject(pen);
  int pos = 0, thumb = 0;
  thumb_of(h, s, r, &pos, &thumb);
  if (enabled && thumb > 0) {
    RECT t{r.left, pos, r.right, pos + thumb};
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
  }
  ReleaseDC(h, dc);
}

// The thumb of the scroll bar: top (window coordinates) and length; 0 when none.
void thumb_of(HWND h, ListState* s, const RECT& r, int* top, int* len) {
  int w = r.right - r.left, track = (r.bottom - r.top) - 2 * w, mt = max_top(h, s);
  *len = 0;
  *top = r.top + w;
  if (mt <= 0 || track <= 8) return;
  *len = std::min(std::max(track * visible_rows(h, s) / std::max(count(s), 1), 8), track);
  *top = r.top + w + (track - *len) * s->top / mt;
}

void scroll_click(HWND h, ListState* s, POINT screen) {
  RECT r, wr;
  if (!vscroll_rect(h, &r)) return;
  GetWindowRect(h, &wr);
  int y = screen.y - wr.top, w = r.right - r.left;
  int rows = visible_rows(h, s);
  if (y < r.top + w) set_top(h, s, s->top - 1);
  else if (y >= r.bottom - w) set_top(h, s, s->top + 1);
  else {
    int pos = 0, thumb = 0;
    thumb_of(h, s, r, &pos, &thumb);
    if (thumb == 0) return;
    if (y < pos) set_top(h, s, s->top - rows);
    else if (y >= pos + thumb) set_top(h, s, s->top + rows);
    else {  // on the thumb: drag it
      s->thumb_drag = true;
      s->drag_offset = y - pos;
      SetCapture(h);
    }
  }
}

void thumb_move(HWND h, ListState* s, POINT client) {
  RECT r, wr;
  if (!vscroll_rect(h, &r)) return;
  GetWindowRect(h, &wr);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  int y = client.y + (o.y - wr.top);
  int w = r.right - r.left, track = (r.bottom - r.top) - 2 * w;
  int pos = 0, thumb = 0;
  thumb_of(h, s, r, &pos, &thumb);
  int span = track - thumb;
  if (span <= 0) return;
  int at = std::clamp(y - s->drag_offset - (r.top + w), 0, span);
  set_top(h, s, (at * max_top(h, s) + span / 2) / span);
}

// Mouse selection at item i (clicks and drags).
void mouse_select(HWND h, ListState* s, int i, WPARAM keys, bool first) {
  if (i < 0 || i >= count(s)) return;
  if (!multi(h) || s->combo) {
    if (i != s->cur) {
      select_single(h, s, i);
      lb_notify(h, s, LBN_SELCHANGE);
    }
    return;
  }
  if (st(h) & LBS_MULTIPLESEL) {
    if (first) {
      s->items[static_cast<size_t>(i)].selected = !s->items[static_cast<size_t>(i)].selected;
      s->cur = i;
      InvalidateRect(h, nullptr, TRUE);
      lb_notify(h, s, LBN_SELCHANGE);
    }
    return;
  }
  // Extended: Ctrl toggles one, Shift extends from the anchor, else one item.
  if (first && (keys & MK_CONTROL) && !(keys & MK_SHIFT)) {
    s->items[static_cast<size_t>(i)].selected = !s->items[static_cast<size_t>(i)].selected;
    s->anchor = i;
  } else {
    if (first && !(keys & MK_SHIFT)) s->anchor = i;
    if (s->anchor < 0) s->anchor = i;
    int a = std::min(s->anchor, i), b = std::max(s->anchor, i);
    for (int k = 0; k < count(s); ++k) s->items[static_cast<size_t>(k)].selected = k >= a && k <= b;
  }
  s->cur = i;
  ensure_visible(h, s, i);
  InvalidateRect(h, nullptr, TRUE);
  lb_notify(h, s, LBN_SELCHANGE);
}

void key_select(HWND h, ListState* s, int i) {
  if (count(s) == 0) return;
  i = std::clamp(i, 0, count(s) - 1);
  bool shift = GetKeyState(VK_SHIFT) < 0;
  if (multi(h) && !s->combo) {
    if (st(h) & LBS_EXTENDEDSEL) {
      mouse_select(h, s, i, shift ? MK_SHIFT : 0, true);
      return;
    }
    s->cur = i;  // LBS_MULTIPLESEL: the caret moves, space toggles
    ensure_visible(h, s, i);
    InvalidateRect(h, nullptr, TRUE);
    return;
  }
  if (i != s->cur) {
    select_single(h, s, i);
    lb_notify(h, s, LBN_SELCHANGE);
    if (s->combo) SendMessageA(s->combo, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
  }
}

int find_string(HWND h, ListState* s, int after, const char* text, bool exact) {
  if (!text || count(s) == 0) return LB_ERR;
  size_t n = std::strlen(text);
  int start = (after < 0 || after >= count(s)) ? 0 : after + 1;
  for (int k = 0; k < count(s); ++k) {
    int i = (start + k) % count(s);
    const Item& it = s->items[static_cast<size_t>(i)];
    if (!has_strings(h)) {
      if (it.data == reinterpret_cast<ULONG_PTR>(text)) return i;
      continue;
    }
    if (exact ? strcasecmp(it.text.c_str(), text) == 0 : strncasecmp(it.text.c_str(), text, n) == 0) return i;
  }
  return LB_ERR;
}

}  // namespace

LRESULT CALLBACK listbox_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<ListState>(h, msg, [&](ListState* fresh) {
    fresh->item_height = font_line_height(nullptr);
  });
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  if (auto painted = paint_messages(h, s, msg, wp, paint)) return *painted;
  switch (msg) {
    case WM_CREATE:
      if (st(h) & LBS_OWNERDRAWFIXED) measure(h, s, -1);
      return 0;
    case WM_NCDESTROY:
      for (int i = 0; i < count(s); ++i) delete_notify(h, s, i);
      return free_state(h, s, msg, wp, lp);
    case kListSetCombo:
      s->combo = reinterpret_cast<HWND>(wp);
      s->combo_simple = lp != 0;
      if (st(h) & LBS_OWNERDRAWFIXED) measure(h, s, -1);
      return 0;
    case kListTrack:
      s->tracking = true;
      s->ignore_first_up = wp != 0;
      SetCapture(h);
      return 0;
    case WM_MOUSEACTIVATE:
      // The drop-down list never takes the activation (and focus) from its combo box.
      if (s->combo) return MA_NOACTIVATE;
      return DefWindowProcA(h, msg, wp, lp);
    case WM_NCPAINT: {
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      paint_vscroll(h, s);
      return r;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wp == HTVSCROLL) {
        scroll_click(h, s, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
        return 0;
      }
      return DefWindowProcA(h, msg, wp, lp);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (!owner_draw(h)) s->item_height = font_line_height(s->font);
      if (LOWORD(lp)) invalidate(h, s);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETREDRAW:
      s->redraw = wp != 0;
      if (s->redraw) invalidate(h, s);
      return 0;
    case WM_SIZE:
      set_top(h, s, s->top);
      invalidate(h, s);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(h, nullptr, TRUE);
      lb_notify(h, s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(h, nullptr, TRUE);
      lb_notify(h, s, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT rc;
      GetClientRect(h, &rc);
      if (s->combo_simple) {  // a click selects at once; the keyboard stays with the combo box
        bool outside;
        int i = item_at(h, s, p.y, &outside);
        if (!outside && i >= 0 && i != s->cur) {
          select_single(h, s, i);
          SendMessageA(s->combo, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
        }
        return 0;
      }
      if (s->combo) {
        if (!PtInRect(&rc, p)) {
          s->tracking = false;
          ReleaseCapture();
          SendMessageA(s->combo, kComboListDone, 0, 0);
        }
        return 0;
      }
      if (GetFocus() != h) SetFocus(h);
      bool outside;
      int i = item_at(h, s, p.y, &outside);
      if (!outside) mouse_select(h, s, i, wp, true);
      s->tracking = true;
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT rc;
      GetClientRect(h, &rc);
      if (s->thumb_drag) {
        thumb_move(h, s, p);
        return 0;
      }
      if (s->combo_simple) return 0;
      if (s->combo) {
        if (PtInRect(&rc, p)) {
          int i = item_at(h, s, p.y);
          if (i != s->cur && i >= 0) select_single(h, s, i);
        }
        return 0;
      }
      if (!s->tracking || (st(h) & LBS_MULTIPLESEL)) return 0;
      if (p.y < 0) set_top(h, s, s->top - 1);
      if (p.y >= rc.bottom) set_top(h, s, s->top + 1);
      mouse_select(h, s, item_at(h, s, std::clamp(p.y, 0, std::max(rc.bottom - 1, 0))), wp | MK_SHIFT, false);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->thumb_drag) {
        s->thumb_drag = false;
        ReleaseCapture();
        return 0;
      }
      if (!s->tracking) return 0;
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT rc;
      GetClientRect(h, &rc);
      if (s->combo) {
        bool in = PtInRect(&rc, p) != FALSE;
        if (!in && s->ignore_first_up) {
          s->ignore_first_up = false;  // the release of the click that opened the list
          return 0;
        }
        if (in) {
          int i = item_at(h, s, p.y);
          if (i >= 0) select_single(h, s, i);
          s->tracking = false;
          ReleaseCapture();
          SendMessageA(s->combo, kComboListDone, 1, 0);
        }
        return 0;
      }
      s->tracking = false;
      ReleaseCapture();
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != h) s->thumb_drag = false;
      if (s->combo && s->tracking && reinterpret_cast<HWND>(lp) != h) {
        s->tracking = false;
        SendMessageA(s->combo, kComboListDone, 0, 0);
      } else if (reinterpret_cast<HWND>(lp) != h) {
        s->tracking = false;
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (s->combo) return listbox_proc(h, WM_LBUTTONDOWN, wp, lp);
      listbox_proc(h, WM_LBUTTONDOWN, wp, lp);
      lb_notify(h, s, LBN_DBLCLK);
      return 0;
    case WM_MOUSEWHEEL: {
      int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
      set_top(h, s, s->top - notches * 3);
      return 0;
    }
    case WM_KEYDOWN: {
      int rows = visible_rows(h, s);
      int c = s->cur < 0 ? 0 : s->cur;
      switch (wp) {
        case VK_UP: key_select(h, s, s->cur < 0 ? 0 : c - 1); break;
        case VK_DOWN: key_select(h, s, s->cur < 0 ? 0 : c + 1); break;
        case VK_PRIOR: key_select(h, s, c - std::max(rows - 1, 1)); break;
        case VK_NEXT: key_select(h, s, c + std::max(rows - 1, 1)); break;
        case VK_HOME: key_select(h, s, 0); break;
        case VK_END: key_select(h, s, count(s) - 1); break;
        case VK_SPACE:
          if ((st(h) & LBS_MULTIPLESEL) && s->cur >= 0) {
            s->items[static_cast<size_t>(s->cur)].selected = !s->items[static_cast<size_t>(s->cur)].selected;
            InvalidateRect(h, nullptr, TRUE);
            lb_notify(h, s, LBN_SELCHANGE);
          }
          break;
        default: break;
      }
      return 0;
    }
    case WM_CHAR: {
      if (!has_strings(h) || wp < 0x20) return 0;
      char buf[2] = {static_cast<char>(wp), 0};
      int i = find_string(h, s, s->cur, buf, false);
      if (i >= 0) key_select(h, s, i);
      return 0;
    }
    case LB_ADDSTRING:
      return insert(h, s, -1, lp, (st(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return insert(h, s, static_cast<int>(wp), lp, false);
    case LB_DELETESTRING: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= count(s)) return LB_ERR;
      delete_notify(h, s, i);
      s->items.erase(s->items.begin() + i);
      if (s->cur == i) s->cur = -1;
      else if (s->cur > i) --s->cur;
      if (s->anchor >= count(s)) s->anchor = count(s) - 1;
      s->top = std::clamp(s->top, 0, max_top(h, s));
      invalidate(h, s);
      return count(s);
    }
    case LB_RESETCONTENT:
      for (int i = 0; i < count(s); ++i) delete_notify(h, s, i);
      s->items.clear();
      s->cur = s->anchor = -1;
      s->top = 0;
      invalidate(h, s);
      return 0;
    case LB_GETCOUNT:
      return count(s);
    case LB_GETCURSEL:
      if (multi(h) && !s->combo) return s->cur;  // the caret item
      return s->cur;
    case LB_SETCURSEL: {
      if (multi(h) && !s->combo) return LB_ERR;
      int i = static_cast<int>(wp);
      select_single(h, s, i);
      return (i < 0 || i >= count(s)) ? LB_ERR : i;
    }
    case LB_GETSEL: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= count(s)) return LB_ERR;
      return multi(h) ? s->items[static_cast<size_t>(i)].selected : i == s->cur;
    }
    case LB_SETSEL: {
      if (!multi(h)) return LB_ERR;
      int i = static_cast<int>(lp);
      if (i == -1) {
        for (auto& it : s->items) it.selected = wp != 0;
      } else {
        if (i < 0 || i >= count(s)) return LB_ERR;
        s->items[static_cast<size_t>(i)].selected = wp != 0;
        s->cur = i;
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case LB_GETSELCOUNT: {
      if (!multi(h)) return LB_ERR;
      int n = 0;
      for (auto& it : s->items) n += it.selected;
      return n;
    }
    case LB_GETSELITEMS: {
      if (!multi(h) || !lp) return LB_ERR;
      int n = 0;
      auto* out = reinterpret_cast<int*>(lp);
      for (int i = 0; i < count(s) && n < static_cast<int>(wp); ++i)
        if (s->items[static_cast<size_t>(i)].selected) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE: {
      if (!multi(h)) return LB_ERR;
      int a = LOWORD(lp), b = HIWORD(lp);
      for (int i = std::max(std::min(a, b), 0); i <= std::max(a, b) && i < count(s); ++i)
        s->items[static_cast<size_t>(i)].selected = wp != 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case LB_GETCARETINDEX:
      return s->cur;
    case LB_SETCARETINDEX:
      if (static_cast<int>(wp) < 0 || static_cast<int>(wp) >= count(s)) return LB_ERR;
      s->cur = static_cast<int>(wp);
      ensure_visible(h, s, s->cur);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETANCHORINDEX:
      return s->anchor;
    case LB_SETANCHORINDEX:
      s->anchor = static_cast<int>(wp) < count(s) ? static_cast<int>(wp) : -1;
      return 0;
    case LB_GETTEXT: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= count(s) || !lp) return LB_ERR;
      const Item& it = s->items[static_cast<size_t>(i)];
      if (!has_strings(h)) {
        *reinterpret_cast<ULONG_PTR*>(lp) = it.data;
        return sizeof(ULONG_PTR);
      }
      std::memcpy(reinterpret_cast<char*>(lp), it.text.c_str(), it.text.size() + 1);
      return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= count(s)) return LB_ERR;
      return has_strings(h) ? static_cast<LRESULT>(s->items[static_cast<size_t>(i)].text.size()) : sizeof(ULONG_PTR);
    }
    case LB_GETITEMDATA: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= count(s)) return LB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(i)].data);
    }
    case LB_SETITEMDATA: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= count(s)) return LB_ERR;
      s->items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lp);
      return TRUE;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return find_string(h, s, static_cast<int>(wp), reinterpret_cast<const char*>(lp), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int i = find_string(h, s, static_cast<int>(wp), reinterpret_cast<const char*>(lp), false);
      if (i < 0) return LB_ERR;
      if (multi(h) && !s->combo) {
        s->items[static_cast<size_t>(i)].selected = true;
        s->cur = i;
        ensure_visible(h, s, i);
        InvalidateRect(h, nullptr, TRUE);
      } else {
        select_single(h, s, i);
      }
      return i;
    }
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (static_cast<int>(wp) < 0 || (static_cast<int>(wp) >= count(s) && count(s) > 0)) return LB_ERR;
      set_top(h, s, static_cast<int>(wp));
      return 0;
    case LB_GETITEMRECT: {
      RECT r;
      if (!lp || !item_rect(h, s, static_cast<int>(wp), &r)) return LB_ERR;
      *reinterpret_cast<RECT*>(lp) = r;
      return 1;
    }
    case LB_GETITEMHEIGHT:
      if (variable(h) && static_cast<int>(wp) >= count(s) && count(s) > 0) return LB_ERR;
      return height_of(h, s, static_cast<int>(wp));
    case LB_SETITEMHEIGHT: {
      int v = LOWORD(lp);
      if (v <= 0 || v > 255) return LB_ERR;
      if (variable(h)) {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= count(s)) return LB_ERR;
        s->items[static_cast<size_t>(i)].height = v;
      } else {
        s->item_height = v;
      }
      invalidate(h, s);
      return 0;
    }
    case LB_ITEMFROMPOINT: {
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT rc;
      GetClientRect(h, &rc);
      bool outside = false;
      int i = item_at(h, s, p.y, &outside);
      if (!PtInRect(&rc, p)) outside = true;
      if (i < 0) return MAKELONG(0xFFFF, 1);
      return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
    }
    case LB_INITSTORAGE:
      s->items.reserve(std::min<size_t>(s->items.size() + static_cast<size_t>(wp), 1u << 20));
      return static_cast<LRESULT>(s->items.capacity());
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

void register_listbox_class() {
  register_control_class(WC_LISTBOX, listbox_proc, CS_DBLCLKS, nullptr, nullptr);
  register_control_class("ComboLBox", listbox_proc, CS_DBLCLKS | CS_SAVEBITS, nullptr, nullptr);
}

}  // namespace qv::controls
