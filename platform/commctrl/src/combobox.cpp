// The "ComboBox" class: drop-down lists (CBS_DROPDOWNLIST) and drop-down
// combo boxes with an edit (CBS_DROPDOWN), whose list is a "ComboLBox" popup
// that holds the mouse capture while it is open, and simple combo boxes
// (CBS_SIMPLE): an edit above a list that is always shown, as a child.

#include "listbox.h"

#include <cstring>

namespace qv::controls {
namespace {

// Upper limit on the rows an open list shows. open_list multiplies it by the item height, and a
// longer list gets a scroll bar.
constexpr int kMaxVisibleItems = 30;
#ifndef ODS_COMBOBOXEDIT
#define ODS_COMBOBOXEDIT 0x1000
#endif

// State kept for each combo box window. The items and the current selection live only in the list
// window and are asked for through lb and cur_sel, so there is no second copy to keep in step. The
// edit merely shows a copy of the selected text, which update_edit has to push to it after every
// change of selection.
struct ComboState {
  HWND list = nullptr;
  HWND edit = nullptr;
  // The edit's own window procedure, saved before combo_edit_proc replaces it. Calling it directly
  // reaches the edit without passing through the combo box's key handling.
  WNDPROC edit_proc = nullptr;
  HFONT font = nullptr;
  // Guards open_list and close_list against running twice: it is set once the list is on screen
  // and cleared as the first step of closing.
  bool dropped = false;
  bool focused = false;
  bool button_down = false;
  // An upper limit for the open list, not a fixed size: a short list opens smaller. It is ignored
  // when it is no larger than one item.
  int drop_height = 0;   // the list height asked for at creation
  int field_height = 0;  // the height of the selection field
  // The selection when the list opened. close_list compares it with the current one to decide
  // whether there is a change to report.
  int sel_at_drop = -1;
  bool setting_edit = false;  // the combo box itself is changing its edit's text
};

DWORD st(HWND h) { return style_of(h); }
// The low two bits are a number, not flags: CBS_SIMPLE is 1, CBS_DROPDOWN is 2 and
// CBS_DROPDOWNLIST is 3. Compare the result for equality, since testing single bits would take a
// drop-down list for both of the others.
UINT kind(HWND h) { return st(h) & 3; }
bool simple(HWND h) { return kind(h) == CBS_SIMPLE; }
bool owner_draw(HWND h) { return (st(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without CBS_HASSTRINGS keeps only a value per item, so there is no text to
// search or return.
bool has_strings(HWND h) { return !owner_draw(h) || (st(h) & CBS_HASSTRINGS); }

// Answers 0 while there is no list, that is before WM_CREATE has made it and after WM_DESTROY has
// cleared it, so the count then reads as an empty list.
LRESULT lb(ComboState* s, UINT m, WPARAM w = 0, LPARAM l = 0) { return s->list ? SendMessageA(s->list, m, w, l) : 0; }
int cur_sel(ComboState* s) { return static_cast<int>(lb(s, LB_GETCURSEL)); }

// The 2 pixels on each side leave room for the sunken edge. With a client width of 100 and a
// 17-pixel scroll bar, the button spans 81 to 98 and field_rect gives the field 2 to 81.
RECT button_rect(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  int w = GetSystemMetrics(SM_CXVSCROLL);
  return RECT{rc.right - 2 - w, rc.top + 2, rc.right - 2, rc.bottom - 2};
}

RECT field_rect(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  RECT b = button_rect(h);
  return RECT{rc.left + 2, rc.top + 2, b.left, rc.bottom - 2};
}

// Gives an empty string for no selection (-1) and for an index the list refuses with a negative
// length.
std::string item_text(ComboState* s, int i) {
  if (i < 0) return {};
  LRESULT n = lb(s, LB_GETTEXTLEN, static_cast<WPARAM>(i));
  if (n < 0) return {};
  // Room for the terminator and for a pointer-sized item value besides the text. The string is cut
  // back to the reported length after the copy.
  std::string t(static_cast<size_t>(n) + sizeof(ULONG_PTR) + 1, '\0');
  lb(s, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
  t.resize(static_cast<size_t>(n));
  return t;
}

// Copies the list's selection into the edit, or empties the edit when nothing is selected. A
// drop-down list has no edit and shows its text in paint instead, so callers also invalidate the
// window.
void update_edit(HWND h, ComboState* s) {
  if (!s->edit) return;
  std::string t = item_text(s, cur_sel(s));
  // The edit reports the new text with EN_CHANGE: not a change the user made.
  s->setting_edit = true;
  // The edit's notifications arrive in combo_proc during this call, so the flag has to be set
  // before it and can be cleared right after it.
  CallWindowProcA(s->edit_proc, s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
  s->setting_edit = false;
  // Selects the whole text, so that typing replaces it.
  if (s->focused) SendMessageA(s->edit, EM_SETSEL, 0, -1);
  (void)h;
}

void notify(HWND h, UINT code) { notify_command(h, code); }

// Closes the list, with ok telling whether the choice is accepted. The parent gets CBN_SELENDOK or
// CBN_SELENDCANCEL while the list still shows, CBN_CLOSEUP once it is hidden, and CBN_SELCHANGE
// last.
void close_list(HWND h, ComboState* s, bool ok) {
  if (!s->dropped) return;
  // Cleared before anything is sent: hiding the list, releasing the capture or the parent's
  // reaction may lead back here, and the second call must then do nothing.
  s->dropped = false;
  notify(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  // Released only if the list still holds it, so that a capture another window has taken meanwhile
  // is left alone.
  if (GetCapture() == s->list) ReleaseCapture();
  ShowWindow(s->list, SW_HIDE);
  s->button_down = false;
  InvalidateRect(h, nullptr, TRUE);
  notify(h, CBN_CLOSEUP);
  // Opened on item 2 and accepted on item 5, this reports one change; accepted on item 2 again,
  // none. The edit is filled first, so that a parent reading the text in CBN_SELCHANGE gets the
  // new one.
  if (ok && cur_sel(s) != s->sel_at_drop) {
    update_edit(h, s);
    notify(h, CBN_SELCHANGE);
  }
}

void open_list(HWND h, ComboState* s, bool from_mouse) {
  if (s->dropped || !s->list || simple(h)) return;  // a simple combo box's list is always shown
  // Sent before the list is measured, so a parent that fills the list on this notification gets a
  // window sized for the new items.
  notify(h, CBN_DROPDOWN);
  RECT wr;
  GetWindowRect(h, &wr);
  // An empty list still opens one row tall, and an item height of 0 counts as 1.
  int n = std::max(static_cast<int>(lb(s, LB_GETCOUNT)), 1);
  int ih = std::max(static_cast<int>(lb(s, LB_GETITEMHEIGHT, 0)), 1);
  // With 50 items of 16 pixels, 30 rows give 480; a drop_height of 176 cuts that to 176, and the
  // border makes the window 178 tall. Since 50 * 16 = 800 is more than 176, the list needs its
  // scroll bar.
  int want = std::min(n, kMaxVisibleItems) * ih;
  if (s->drop_height > ih) want = std::min(want, s->drop_height);
  int height = want + 2;
  DWORD ls = static_cast<DWORD>(GetWindowLongA(s->list, GWL_STYLE));
  bool need_scroll = n * ih > want;
  // The changed style shows only once the frame is recalculated, which SWP_FRAMECHANGED below asks
  // for.
  SetWindowLongA(s->list, GWL_STYLE, static_cast<LONG>(need_scroll ? (ls | WS_VSCROLL) : (ls & ~WS_VSCROLL)));
  int y = wr.bottom;
  // Opens upwards when there is no room below. On a screen 1080 high, a field from 976 to 1000 and
  // a 178-pixel list would reach 1178, so the list goes to 976 - 178 = 798. The top is never above
  // 0.
  if (y + height > GetSystemMetrics(SM_CYSCREEN)) y = std::max(wr.top - height, 0);
  SetWindowPos(s->list, HWND_TOPMOST, wr.left, y, wr.right - wr.left, height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  s->dropped = true;
  s->sel_at_drop = cur_sel(s);
  // Puts the selected item in the first row, or starts at the top when nothing is selected.
  lb(s, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(s->sel_at_drop, 0)));
  InvalidateRect(h, nullptr, TRUE);
  // Comes last, when the list is visible and dropped is set: close_list would ignore a close
  // request that came back any earlier.
  SendMessageA(s->list, kListTrack, from_mouse ? 1 : 0, 0);
}

// Moves the selection for a key, a typed character or the wheel, and reports it at once. Callers
// may pass an index out of range: with 5 items, Page Down from item 3 asks for 11 and gets 4. If
// that is already the selection, nothing is sent.
void select_by_key(HWND h, ComboState* s, int i) {
  int n = static_cast<int>(lb(s, LB_GETCOUNT));
  if (n == 0) return;
  i = std::clamp(i, 0, n - 1);
  if (i == cur_sel(s)) return;
  lb(s, LB_SETCURSEL, static_cast<WPARAM>(i));
  if (s->dropped) s->sel_at_drop = i;  // reported now, not again at close
  update_edit(h, s);
  InvalidateRect(h, nullptr, TRUE);
  notify(h, CBN_SELCHANGE);
}

// Keys the combo box handles itself (also when they reach its edit).
bool combo_key(HWND h, ComboState* s, UINT msg, WPARAM vk) {
  // Keys pressed together with Alt arrive as WM_SYSKEYDOWN. The result is true when the key is
  // used up, and false when the caller should pass it on.
  bool alt = msg == WM_SYSKEYDOWN;
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    // Closing with these keys accepts the selection, as Enter does; only Escape cancels.
    if (s->dropped) close_list(h, s, true);
    else open_list(h, s, false);
    return true;
  }
  // Other Alt combinations are left to default processing, which needs them for menus.
  if (alt) return false;
  int c = cur_sel(s), n = static_cast<int>(lb(s, LB_GETCOUNT));
  switch (vk) {
    // With nothing selected (-1), both arrows go to the first item.
    case VK_UP: select_by_key(h, s, c < 0 ? 0 : c - 1); return true;
    case VK_DOWN: select_by_key(h, s, c < 0 ? 0 : c + 1); return true;
    // The page step is a fixed 8 items, whatever number of rows is visible; select_by_key clamps
    // it at both ends.
    case VK_PRIOR: select_by_key(h, s, c - 8); return true;
    case VK_NEXT: select_by_key(h, s, c + 8); return true;
    case VK_HOME:
      // In an edit, Home and End belong to the caret.
      if (s->edit) return false;
      select_by_key(h, s, 0);
      return true;
    case VK_END:
      if (s->edit) return false;
      select_by_key(h, s, n - 1);
      return true;
    // Enter and Escape are used up only while the list is open. Otherwise they pass on.
    case VK_RETURN:
      if (s->dropped) {
        close_list(h, s, true);
        return true;
      }
      return false;
    case VK_ESCAPE:
      if (s->dropped) {
        close_list(h, s, false);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Replaces the edit's procedure so that the combo box sees the keys first while the edit has the
// focus. What combo_key does not take goes on to the saved procedure.
LRESULT CALLBACK combo_edit_proc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = GetParent(e);
  auto* s = h ? get_state<ComboState>(h) : nullptr;
  // Without the parent's state there is no saved procedure to call.
  if (!s || !s->edit_proc) return DefWindowProcA(e, msg, wp, lp);
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && combo_key(h, s, msg, wp)) return 0;
  // The characters that follow the Enter and Escape keys are kept from the edit, whether the list
  // is open or not.
  if (msg == WM_CHAR && (wp == VK_RETURN || wp == VK_ESCAPE) ) return 0;
  if (msg == WM_GETDLGCODE) {
    LRESULT r = CallWindowProcA(s->edit_proc, e, msg, wp, lp);
    // While the list is open, a dialog must not take Enter and Escape for its default and Cancel
    // buttons, as they have to reach combo_key.
    if (s->dropped) r |= DLGC_WANTALLKEYS;
    return r;
  }
  return CallWindowProcA(s->edit_proc, e, msg, wp, lp);
}

// Draws the border, the button and, for a drop-down list only, the selected item. In a drop-down
// combo box the edit window shows the text, so drawing stops after the button.
void paint(HWND h, ComboState* s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  if (simple(h)) {  // the edit and the list cover it; only the gap between them shows
    if (HBRUSH bg = ctl_color(h, dc, WM_CTLCOLOREDIT)) FillRect(dc, &rc, bg);
    return;
  }
  bool enabled = IsWindowEnabled(h) != FALSE;
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  HBRUSH bg = ctl_color(h, dc, kind(h) == CBS_DROPDOWNLIST && !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  // Read right after the parent was asked for its colours, because a parent answering a
  // WM_CTLCOLOR message sets the text colour on this device context.
  COLORREF text = GetTextColor(dc);
  RECT edge = rc;
  // BF_ADJUST shrinks the rectangle to the inside of the border, so the fill below does not paint
  // over it.
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (bg) FillRect(dc, &edge, bg);
  RECT b = button_rect(h);
  draw_button_frame(dc, b, s->button_down, false);
  RECT arrow = b;
  if (s->button_down) OffsetRect(&arrow, 1, 1);
  draw_down_triangle(dc, arrow, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (kind(h) != CBS_DROPDOWNLIST) {
    SelectObject(dc, old);
    return;
  }
  RECT f = field_rect(h);
  InflateRect(&f, -1, -1);
  int sel = cur_sel(s);
  // While the list is open it shows the selection itself, so the field is not highlighted too.
  bool hilite = s->focused && !s->dropped;
  if (owner_draw(h)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(id_of(h));
    // With no selection this is -1 as an unsigned number, and the parent still gets the message so
    // that it can draw an empty field. ODS_COMBOBOXEDIT lets it tell the field from a row of the
    // list.
    dis.itemID = static_cast<UINT>(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (hilite ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = f;
    dis.itemData = sel >= 0 ? static_cast<ULONG_PTR>(lb(s, LB_GETITEMDATA, static_cast<WPARAM>(sel))) : 0;
    if (HWND p = notify_target(h)) SendMessageA(p, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  } else {
    if (hilite) {
      FillRect(dc, &f, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
    }
    std::string t = item_text(s, sel);
    RECT tr = f;
    tr.left += 1;
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (hilite) DrawFocusRect(dc, &f);
  }
  SelectObject(dc, old);
}

// Places the child windows. In a simple combo box 150 pixels high with a field of 24, the edit
// gets the top 24 and the list the other 126; if the window is lower than the field, the list
// shrinks to 0. A drop-down list has nothing to place here.
void layout(HWND h, ComboState* s) {
  if (simple(h)) {
    RECT rc;
    GetClientRect(h, &rc);
    int fh = std::min<int>(s->field_height, rc.bottom);
    if (s->edit) MoveWindow(s->edit, 0, 0, rc.right, fh, TRUE);
    if (s->list) MoveWindow(s->list, 0, fh, rc.right, std::max<int>(rc.bottom - fh, 0), TRUE);
    return;
  }
  if (!s->edit) return;
  RECT f = field_rect(h);
  MoveWindow(s->edit, f.left + 1, f.top + 1, std::max(f.right - f.left - 2, 0), std::max(f.bottom - f.top - 2, 0), TRUE);
}

// An owner-drawn field follows the list's item height, so the list must exist first; otherwise the
// font decides. A line of 16 pixels gives a field of 24.
int field_height(HWND h, ComboState* s) {
  int ih = owner_draw(h) ? static_cast<int>(lb(s, LB_GETITEMHEIGHT, 0)) : font_line_height(s->font);
  return std::max(ih, 1) + 8;
}

LRESULT CALLBACK combo_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<ComboState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  // Painting is tried first; an empty result means the message is some other one and goes on to
  // the switch.
  if (auto painted = paint_messages(h, s, msg, wp, paint)) return *painted;
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // The list's styles are built from the combo box's one by one, as the two sets use different
      // bits. LBS_NOTIFY is what makes the list report LBN_SELCHANGE.
      DWORD ls = (simple(h) ? WS_CHILD | WS_VISIBLE | WS_VSCROLL : WS_POPUP) | WS_BORDER | LBS_NOTIFY | LBS_COMBOBOX;
      if (st(h) & CBS_SORT) ls |= LBS_SORT;
      if (st(h) & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
      if (st(h) & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
      if (st(h) & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
      // For a popup, h is the owner, not the parent, so the list can reach outside the combo box.
      // The menu argument is a child's identifier but a real menu handle for a popup, hence null
      // there.
      s->list = CreateWindowExA(simple(h) ? 0 : WS_EX_TOOLWINDOW, "ComboLBox", "", ls, 0, 0, 10, 10, h,
                                simple(h) ? reinterpret_cast<HMENU>(1000) : nullptr, nullptr, nullptr);
      // Returning -1 from WM_CREATE makes the creation of the combo box itself fail.
      if (!s->list) return -1;
      SendMessageA(s->list, kListSetCombo, reinterpret_cast<WPARAM>(h), simple(h) ? 1 : 0);
      if (kind(h) != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        s->edit = CreateWindowExA(0, WC_EDIT, "", es, 0, 0, 10, 10, h, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
        if (!s->edit) return -1;
        // Saved before the new procedure is installed, so that combo_edit_proc has it from its
        // first message on.
        s->edit_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(s->edit, GWLP_WNDPROC));
        SetWindowLongPtrA(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(combo_edit_proc));
      }
      s->field_height = field_height(h, s);
      // The height asked for at creation covers the field and the open list: 200 with a field of
      // 24 leaves 176 for the list. A window with a drop-down list then shrinks to its field.
      s->drop_height = std::max(cs->cy - s->field_height, 0);
      // A simple combo box keeps its height: the list fills what the edit leaves.
      if (!simple(h)) SetWindowPos(h, nullptr, 0, 0, cs->cx, s->field_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      layout(h, s);
      return 0;
    }
    case WM_DESTROY:
      if (s->list) DestroyWindow(s->list);
      // Cleared so that lb answers 0 to messages that arrive later in the teardown.
      s->list = nullptr;
      return 0;
    case WM_NCDESTROY:
      // Freed only here, with the window's last message, as the edit looks up this state through
      // its parent until it is destroyed itself.
      return free_state(h, s, msg, wp, lp);
    case WM_SIZE:
      layout(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT r = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (s->dropped) r |= DLGC_WANTALLKEYS;
      return r;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (s->edit) SendMessageA(s->edit, WM_SETFONT, wp, lp);
      lb(s, WM_SETFONT, wp, 0);
      // An owner-drawn field takes its height from the items, not from the font, so it stays as it
      // is.
      if (!owner_draw(h)) {
        s->field_height = field_height(h, s);
        RECT wr;
        GetWindowRect(h, &wr);
        SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, s->field_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
      // Set before the focus moves on to the edit: the EN_SETFOCUS this causes then finds it set,
      // and the parent gets CBN_SETFOCUS once, from below.
      s->focused = true;
      if (s->edit) {
        SetFocus(s->edit);
        SendMessageA(s->edit, EM_SETSEL, 0, -1);
      }
      InvalidateRect(h, nullptr, TRUE);
      notify(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wp);
      // Focus that moves to the combo box's own edit or list has not left the control. Closing the
      // list here would shut it as soon as it was used.
      if (to && (to == s->edit || to == s->list)) return 0;
      close_list(h, s, false);
      s->focused = false;
      InvalidateRect(h, nullptr, TRUE);
      notify(h, CBN_KILLFOCUS);
      return 0;
    }
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == s->edit && s->edit) {
        if (s->setting_edit && (HIWORD(wp) == EN_CHANGE || HIWORD(wp) == EN_UPDATE)) return 0;
        if (HIWORD(wp) == EN_CHANGE) notify(h, CBN_EDITCHANGE);
        else if (HIWORD(wp) == EN_UPDATE) notify(h, CBN_EDITUPDATE);
        else if (HIWORD(wp) == EN_SETFOCUS && !s->focused) {
          s->focused = true;
          notify(h, CBN_SETFOCUS);
        } else if (HIWORD(wp) == EN_KILLFOCUS) {
          // EN_KILLFOCUS does not say where the focus went, so it is looked up, with the same rule
          // as in WM_KILLFOCUS.
          HWND f = GetFocus();
          if (f != h && f != s->list) {
            close_list(h, s, false);
            s->focused = false;
            notify(h, CBN_KILLFOCUS);
          }
        }
        return 0;
      }
      if (reinterpret_cast<HWND>(lp) == s->list && HIWORD(wp) == LBN_SELCHANGE) {
        update_edit(h, s);
        notify(h, CBN_SELCHANGE);
      }
      return 0;
    case kComboListDone:
      // A nonzero wp accepts the choice, zero cancels it.
      close_list(h, s, wp != 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!s->edit && GetFocus() != h) SetFocus(h);
      else if (s->edit && GetFocus() != s->edit) SetFocus(s->edit);
      if (s->dropped) {
        close_list(h, s, true);
        return 0;
      }
      if (simple(h)) return 0;
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT b = button_rect(h);
      // A drop-down list opens from a click anywhere, a drop-down combo box only from its button.
      if (kind(h) == CBS_DROPDOWNLIST || PtInRect(&b, p)) {
        s->button_down = true;
        open_list(h, s, true);
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (combo_key(h, s, msg, wp)) return 0;
      return DefWindowProcA(h, msg, wp, lp);
    case WM_CHAR:
      if (!s->edit && has_strings(h) && wp >= 0x20) {
        char buf[2] = {static_cast<char>(wp), 0};
        // The search starts after the current item and wraps round, so pressing the same letter
        // again steps through the items that begin with it.
        int i = static_cast<int>(lb(s, LB_FINDSTRING, static_cast<WPARAM>(cur_sel(s)), reinterpret_cast<LPARAM>(buf)));
        if (i >= 0) select_by_key(h, s, i);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (!s->dropped) {
        int c = cur_sel(s);
        // One item per wheel message, whatever the distance. An open list gets the message itself
        // instead.
        select_by_key(h, s, c + (GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -1 : 1));
      } else {
        lb(s, msg, wp, lp);
      }
      return 0;
    case WM_ENABLE:
      if (s->edit) EnableWindow(s->edit, static_cast<BOOL>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETTEXT:
      if (s->edit) return SendMessageA(s->edit, WM_SETTEXT, wp, lp);
      {
        // Without an edit, setting the text means selecting the item with exactly that text. No
        // CBN_SELCHANGE is sent, since the program made the change.
        int i = static_cast<int>(lb(s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp));
        if (i < 0) return CB_ERR;
        lb(s, LB_SETCURSEL, static_cast<WPARAM>(i));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (s->edit) return SendMessageA(s->edit, msg, wp, lp);
      std::string t = has_strings(h) ? item_text(s, cur_sel(s)) : std::string();
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      // wp counts the terminator, so a size of 0 must leave before the subtraction below. A size
      // of 4 turns "Apple" into "App" and returns 3.
      if (!wp || !lp) return 0;
      size_t n = std::min(t.size(), static_cast<size_t>(wp) - 1);
      std::memcpy(reinterpret_cast<char*>(lp), t.data(), n);
      reinterpret_cast<char*>(lp)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    // The list's messages.
    case CB_ADDSTRING: return lb(s, LB_ADDSTRING, wp, lp);
    case CB_INSERTSTRING: return lb(s, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: {
      // Read before the deletion, as afterwards the list no longer tells whether the removed item
      // was the current one.
      int was = cur_sel(s);
      LRESULT r = lb(s, LB_DELETESTRING, wp, lp);
      if (was == static_cast<int>(wp)) {
        update_edit(h, s);
        InvalidateRect(h, nullptr, TRUE);
      }
      return r;
    }
    case CB_RESETCONTENT:
      lb(s, LB_RESETCONTENT);
      if (s->edit) {
        s->setting_edit = true;
        CallWindowProcA(s->edit_proc, s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        s->setting_edit = false;
      }
      InvalidateRect(h, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT: return lb(s, LB_GETCOUNT);
    case CB_GETCURSEL: return lb(s, LB_GETCURSEL);
    case CB_SETCURSEL: {
      LRESULT r = lb(s, LB_SETCURSEL, wp);
      // Done whatever the result: selecting -1 clears the selection yet returns LB_ERR, and the
      // edit has to be emptied then too.
      update_edit(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case CB_GETLBTEXT: return lb(s, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN: return lb(s, LB_GETTEXTLEN, wp);
    case CB_GETITEMDATA: return lb(s, LB_GETITEMDATA, wp);
    case CB_SETITEMDATA: return lb(s, LB_SETITEMDATA, wp, lp);
    case CB_FINDSTRING: return lb(s, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT: return lb(s, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: {
      LRESULT r = lb(s, LB_SELECTSTRING, wp, lp);
      if (r >= 0) {
        update_edit(h, s);
        InvalidateRect(h, nullptr, TRUE);
      }
      return r;
    }
    case CB_GETTOPINDEX: return lb(s, LB_GETTOPINDEX);
    case CB_SETTOPINDEX: return lb(s, LB_SETTOPINDEX, wp);
    case CB_SHOWDROPDOWN:
      if (wp) open_list(h, s, false);
      else close_list(h, s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lp) return CB_ERR;
      RECT wr;
      GetWindowRect(h, &wr);
      // Built from the height asked for at creation, so the answer is the same whether the list is
      // open or closed.
      wr.bottom = wr.top + s->field_height + std::max(s->drop_height, 0);
      *reinterpret_cast<RECT*>(lp) = wr;
      return CB_OKAY;
    }
    case CB_SETITEMHEIGHT: {
      if (static_cast<int>(wp) == -1) {  // the selection field
        int v = LOWORD(lp);
        if (v <= 0 || v > 255) return CB_ERR;
        // The field is 6 pixels taller than the item height set for it, and CB_GETITEMHEIGHT takes
        // them off again: 20 makes a window of 26 and reads back as 20. The resize leads to
        // WM_SIZE, which moves the edit.
        s->field_height = v + 6;
        RECT wr;
        GetWindowRect(h, &wr);
        SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, s->field_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return CB_OKAY;
      }
      return lb(s, LB_SETITEMHEIGHT, wp, lp);
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wp) == -1) return s->field_height - 6;
      return lb(s, LB_GETITEMHEIGHT, wp);
    case CB_LIMITTEXT:
      if (!s->edit) return CB_ERR;
      SendMessageA(s->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // Both halves are widened with their sign, so that 0xFFFF becomes -1, which EM_SETSEL takes
      // as the end of the text when given as the end position.
      SendMessageA(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lp))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lp))));
      return TRUE;
    case CB_GETEDITSEL:
      if (!s->edit) return CB_ERR;
      return SendMessageA(s->edit, EM_GETSEL, wp, lp);
    case CB_SETDROPPEDWIDTH:
    case CB_GETDROPPEDWIDTH: {
      RECT wr;
      GetWindowRect(h, &wr);
      return wr.right - wr.left;
    }
    case CB_INITSTORAGE: return lb(s, LB_INITSTORAGE, wp, lp);
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_combobox_class() {
  // CS_DBLCLKS turns the second of two quick clicks into WM_LBUTTONDBLCLK, which combo_proc
  // handles like a single press.
  register_control_class(WC_COMBOBOX, combo_proc, CS_DBLCLKS, nullptr, nullptr);
}

}  // namespace qv::controls
