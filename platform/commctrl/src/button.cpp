// The "Button" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.

#include "common.h"

namespace qv::controls {
namespace {

struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;  // the left button went down on us and we hold the capture
  bool space_down = false;
  HFONT font = nullptr;
  HANDLE image = nullptr;
  UINT image_type = IMAGE_BITMAP;
};

UINT type_of(HWND h) { return style_of(h) & BS_TYPEMASK; }

bool is_push(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON; }
bool is_check(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool is_radio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

void draw_owner(HWND h, ButtonState* s, HDC dc, UINT action) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(id_of(h));
  dis.itemID = 0;
  dis.itemAction = action;
  dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focused ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(h) ? 0 : ODS_DISABLED) | (s->check == BST_CHECKED ? ODS_CHECKED : 0);
  dis.hwndItem = h;
  dis.hDC = dc;
  GetClientRect(h, &dis.rcItem);
  // The brush the parent would give; owner-drawn buttons get WM_CTLCOLORBTN first.
  ctl_color(h, dc, WM_CTLCOLORBTN);
  HWND parent = notify_target(h);
  if (parent) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void draw_label(HWND h, ButtonState* s, HDC dc, RECT rc, UINT fmt) {
  std::string text = window_text(h);
  if (s->image && (style_of(h) & (BS_BITMAP | BS_ICON)) && s->image_type == IMAGE_BITMAP) {
    BITMAP bm{};
    if (GetObject(s->image, sizeof(bm), &bm)) {
      int x = rc.left + (rc.right - rc.left - bm.bmWidth) / 2, y = rc.top + (rc.bottom - rc.top - bm.bmHeight) / 2;
      blit_bitmap(dc, static_cast<HBITMAP>(s->image), x, y, bm.bmWidth, bm.bmHeight);
    }
    return;
  }
  if (text.empty()) return;
  SetBkMode(dc, TRANSPARENT);
  if (IsWindowEnabled(h)) DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rc, fmt);
  else draw_disabled_text(dc, text.c_str(), static_cast<int>(text.size()), &rc, fmt);
}

// The rectangle the label of a check box or radio button takes (for focus).
RECT text_rect(HDC dc, const std::string& text, RECT area, UINT fmt) {
  RECT r = area;
  DrawText(dc, text.empty() ? " " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()), &r,
           fmt | DT_CALCRECT);
  int h = r.bottom - r.top;
  r.top = area.top + (area.bottom - area.top - h) / 2;
  r.bottom = r.top + h;
  return r;
}

void draw_check_mark(HDC dc, const RECT& box, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  int x = box.left + 3, y = box.top + 5;
  for (int i = 0; i < 3; ++i) {  // a 7 x 7 tick, three pixels thick
    MoveToEx(dc, x, y + i, nullptr);
    LineTo(dc, x + 2, y + 2 + i);
    LineTo(dc, x + 7, y - 3 + i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void paint(HWND h, ButtonState* s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  UINT t = type_of(h);
  DWORD st = style_of(h);
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));

  if (t == BS_OWNERDRAW) {
    SelectObject(dc, old_font);
    draw_owner(h, s, dc, ODA_DRAWENTIRE);
    return;
  }
  if (is_push(t) || (st & BS_PUSHLIKE)) {
    HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORBTN);
    (void)bg;
    bool pushed = s->pushed || ((st & BS_PUSHLIKE) && s->check == BST_CHECKED);
    bool def = t == BS_DEFPUSHBUTTON;
    draw_button_frame(dc, rc, pushed, def);
    RECT tr = rc;
    if (pushed) OffsetRect(&tr, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    draw_label(h, s, dc, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s->focused) {
      RECT fr = rc;
      InflateRect(&fr, def ? -4 : -3, def ? -4 : -3);
      DrawFocusRect(dc, &fr);
    }
  } else if (is_check(t) || is_radio(t)) {
    HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORSTATIC);
    if (bg) FillRect(dc, &rc, bg);
    const int box = 13;
    bool left_text = (st & BS_LEFTTEXT) != 0;
    RECT br{left_text ? rc.right - box : rc.left, rc.top + (rc.bottom - rc.top - box) / 2, 0, 0};
    br.right = br.left + box;
    br.bottom = br.top + box;
    COLORREF fill = (s->pushed || !IsWindowEnabled(h)) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
    COLORREF mark = IsWindowEnabled(h) ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    if (is_check(t)) {
      RECT b = br;
      DrawEdge(dc, &b, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      HBRUSH fb = CreateSolidBrush(s->check == BST_INDETERMINATE ? GetSysColor(COLOR_BTNFACE) : fill);
      FillRect(dc, &b, fb);
      DeleteObject(fb);
      if (s->check == BST_CHECKED) draw_check_mark(dc, br, mark);
      if (s->check == BST_INDETERMINATE) draw_check_mark(dc, br, GetSysColor(COLOR_GRAYTEXT));
    } else {
      HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      HBRUSH fb = CreateSolidBrush(fill);
      HGDIOBJ op = SelectObject(dc, shadow), ob = SelectObject(dc, fb);
      Ellipse(dc, br.left, br.top, br.right - 1, br.bottom - 1);
      SelectObject(dc, op);
      SelectObject(dc, ob);
      DeleteObject(shadow);
      DeleteObject(fb);
      if (s->check == BST_CHECKED) {
        HBRUSH dot = CreateSolidBrush(mark);
        HPEN np = static_cast<HPEN>(GetStockObject(NULL_PEN));
        op = SelectObject(dc, np);
        ob = SelectObject(dc, dot);
        Ellipse(dc, br.left + 4, br.top + 4, br.left + 9, br.top + 9);
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(dot);
      }
    }
    RECT tr = rc;
    if (left_text) tr.right = br.left - 4;
    else tr.left = br.right + 4;
    UINT fmt = DT_VCENTER | DT_SINGLELINE | (left_text ? DT_RIGHT : DT_LEFT);
    draw_label(h, s, dc, tr, fmt);
    if (s->focused) {
      std::string text = window_text(h);
      RECT fr = text_rect(dc, text, tr, DT_SINGLELINE | DT_LEFT);
      if (left_text) OffsetRect(&fr, tr.right - fr.right, 0);
      InflateRect(&fr, 1, 1);
      IntersectRect(&fr, &fr, &rc);
      DrawFocusRect(dc, &fr);
    }
  } else if (t == BS_GROUPBOX) {
    HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORSTATIC);
    std::string text = window_text(h);
    int lh = font_line_height(s->font);
    RECT fr = rc;
    fr.top += lh / 2;
    if (bg) FillRect(dc, &rc, bg);
    DrawEdge(dc, &fr, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      RECT tr{rc.left + 8, rc.top, rc.right - 8, rc.top + lh};
      RECT measure = tr;
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
      tr.right = std::min(tr.right, measure.right + 2);
      tr.left -= 2;
      if (bg) FillRect(dc, &tr, bg);
      tr.left += 2;
      draw_label(h, s, dc, tr, DT_SINGLELINE | DT_LEFT);
    }
  }
  SelectObject(dc, old_font);
}

void redraw(HWND h, ButtonState* s, UINT owner_action) {
  if (!IsWindowVisible(h)) return;
  if (type_of(h) == BS_OWNERDRAW) {
    HDC dc = GetDC(h);
    draw_owner(h, s, dc, owner_action);
    ReleaseDC(h, dc);
  } else {
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
  }
}

void set_pushed(HWND h, ButtonState* s, bool on) {
  if (s->pushed == on) return;
  s->pushed = on;
  redraw(h, s, ODA_SELECT);
}

// The siblings of a radio button's group: from the previous WS_GROUP control
// (inclusive) to the next one (exclusive).
void uncheck_group(HWND h) {
  HWND parent = GetParent(h);
  if (!parent) return;
  HWND start = h;
  while (!(style_of(start) & WS_GROUP)) {
    HWND prev = GetWindow(start, GW_HWNDPREV);
    if (!prev) break;
    start = prev;
  }
  for (HWND c = start; c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c != start && (style_of(c) & WS_GROUP)) break;
    if (c == h) continue;
    char cls[16] = {};
    GetClassNameA(c, cls, sizeof(cls));
    if (ieq(cls, WC_BUTTON) && type_of(c) == BS_AUTORADIOBUTTON)
      SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void click(HWND h, ButtonState* s) {
  switch (type_of(h)) {
    case BS_AUTOCHECKBOX:
      SendMessageA(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      SendMessageA(h, BM_SETCHECK, (s->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
      uncheck_group(h);
      break;
    default:
      break;
  }
  notify_command(h, BN_CLICKED);
}

bool inside(HWND h, LPARAM lp) {
  RECT rc;
  GetClientRect(h, &rc);
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  return PtInRect(&rc, p) != FALSE;
}

LRESULT CALLBACK button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<ButtonState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  if (auto painted = paint_messages(h, s, msg, wp, paint)) return *painted;
  UINT t = type_of(h);
  switch (msg) {
    case WM_NCDESTROY:
      return free_state(h, s, msg, wp, lp);
    case WM_GETDLGCODE:
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      if (t == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcA(h, msg, wp, lp);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      redraw(h, s, ODA_FOCUS);
      if (style_of(h) & BS_NOTIFY) notify_command(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      if (s->tracking) {
        s->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      s->space_down = false;
      if (s->pushed) set_pushed(h, s, false);
      redraw(h, s, ODA_FOCUS);
      if (style_of(h) & BS_NOTIFY) notify_command(h, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (t == BS_OWNERDRAW || is_radio(t) || (style_of(h) & BS_NOTIFY)) {
        notify_command(h, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (t == BS_GROUPBOX) return 0;
      if (GetFocus() != h) SetFocus(h);
      SetCapture(h);
      s->tracking = true;
      set_pushed(h, s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) set_pushed(h, s, inside(h, lp));
      return 0;
    case WM_LBUTTONUP: {
      if (!s->tracking) return 0;
      bool in = inside(h, lp);
      s->tracking = false;
      ReleaseCapture();
      set_pushed(h, s, false);
      if (in) click(h, s);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (s->tracking && reinterpret_cast<HWND>(lp) != h) {
        s->tracking = false;
        set_pushed(h, s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && t != BS_GROUPBOX) {
        s->space_down = true;
        set_pushed(h, s, true);
        return 0;
      }
      return DefWindowProcA(h, msg, wp, lp);
    case WM_KEYUP:
      if (wp == VK_SPACE && s->space_down) {
        s->space_down = false;
        set_pushed(h, s, false);
        click(h, s);
        return 0;
      }
      return DefWindowProcA(h, msg, wp, lp);
    case WM_CHAR:
      return 0;
    case BM_GETCHECK:
      return s->check;
    case BM_SETCHECK: {
      UINT v = static_cast<UINT>(wp) & 3;
      if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
      if (!is_check(t) && !is_radio(t) && !(style_of(h) & BS_PUSHLIKE) && t != BS_OWNERDRAW) return 0;
      if (v != s->check) {
        s->check = v;
        redraw(h, s, ODA_SELECT);
      }
      return 0;
    }
    case BM_GETSTATE:
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      set_pushed(h, s, wp != 0);
      return 0;
    case BM_SETSTYLE: {
      DWORD st = style_of(h);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>((st & 0xFFFF0000u) | LOWORD(wp)));
      if (lp) {
        InvalidateRect(h, nullptr, TRUE);
        UpdateWindow(h);
      }
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(h)) return 0;
      SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageA(h, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lp);
      s->image_type = static_cast<UINT>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return wp == s->image_type ? reinterpret_cast<LRESULT>(s->image) : 0;
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_button_class() {
  register_control_class(WC_BUTTON, button_proc, CS_DBLCLKS, nullptr, nullptr);
}

}  // namespace qv::controls
