// The dialog manager: keyboard navigation (IsDialogMessage), tab and group
// order, dialog units, and the helpers on dialog items.

#include <cctype>
#include <cstdio>
#include <vector>

#include "internal.h"

namespace qv::dialogs {

namespace {

std::vector<HWND> children_of(HWND dlg) {
  std::vector<HWND> v;
  for (HWND c = GetWindow(dlg, GW_CHILD); c && v.size() < 65536; c = GetWindow(c, GW_HWNDNEXT)) v.push_back(c);
  return v;
}

// The child of dlg that holds ctl (ctl itself or one of its ancestors).
HWND direct_child(HWND dlg, HWND ctl) {
  while (ctl && GetParent(ctl) != dlg) {
    HWND p = GetParent(ctl);
    if (!p || p == ctl) return nullptr;
    ctl = p;
  }
  return ctl;
}

DWORD style_of(HWND c) { return static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE)); }
// By the control's own styles: a dialog that is not shown yet has its order too.
bool usable(HWND c) { return (style_of(c) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The next control of the list after (or before) index `at`, cyclically,
// that satisfies pred; -1 when none other does.
template <class Pred>
int cycle(const std::vector<HWND>& v, int at, bool prev, Pred pred) {
  int n = static_cast<int>(v.size());
  for (int step = 1; step <= n; ++step) {
    int i = prev ? ((at - step) % n + n) % n : (at + step) % n;
    if (at < 0) i = prev ? n - step : step - 1;
    if (i == at) break;
    if (pred(v[i])) return i;
  }
  return -1;
}

int index_of(const std::vector<HWND>& v, HWND h) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == h) return static_cast<int>(i);
  return -1;
}

bool handle_mnemonic(HWND dlg, BYTE ch) {
  char up = static_cast<char>(std::toupper(ch));
  auto v = children_of(dlg);
  for (size_t i = 0; i < v.size(); ++i) {
    HWND c = v[i];
    if (!usable(c)) continue;
    LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_STATIC) && (style_of(c) & SS_NOPREFIX)) continue;
    if (mnemonic_of(window_text(c)) != up) continue;
    if (code & DLGC_STATIC) {
      // A label's mnemonic goes to the control that follows it.
      int next = cycle(v, static_cast<int>(i), false, [](HWND h) {
        return usable(h) && !(SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_STATIC);
      });
      if (next >= 0) set_dialog_focus(dlg, v[next]);
      return true;
    }
    if (code & DLGC_BUTTON) {
      set_dialog_focus(dlg, c);
      SendMessageA(c, BM_CLICK, 0, 0);
      return true;
    }
    set_dialog_focus(dlg, c);
    return true;
  }
  return false;
}

}  // namespace

std::string window_text(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowTextA(hwnd, s.data(), n + 1);
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

char mnemonic_of(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

}  // namespace qv::dialogs

using namespace qv::dialogs;

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL prev) {
  if (!IsWindow(dlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto v = children_of(dlg);
  int at = index_of(v, direct_child(dlg, ctl));
  int i = cycle(v, at, prev != FALSE, [](HWND h) { return (style_of(h) & WS_TABSTOP) && usable(h); });
  return i >= 0 ? v[i] : ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL prev) {
  if (!IsWindow(dlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto v = children_of(dlg);
  int at = index_of(v, direct_child(dlg, ctl));
  if (at < 0) at = 0;
  if (v.empty()) return nullptr;
  // The group runs from the last WS_GROUP control at or before `at` to the
  // control before the next WS_GROUP one.
  int first = at;
  while (first > 0 && !(style_of(v[first]) & WS_GROUP)) --first;
  int last = at + 1;
  while (last < static_cast<int>(v.size()) && !(style_of(v[last]) & WS_GROUP)) ++last;
  std::vector<HWND> group(v.begin() + first, v.begin() + last);
  int i = cycle(group, at - first, prev != FALSE, usable);
  return i >= 0 ? group[i] : v[at];
}

BOOL IsDialogMessageA(HWND dlg, LPMSG msg) {
  if (!dlg || !msg || !msg->hwnd) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
      if (code & DLGC_WANTMESSAGE) break;
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          SendMessageA(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          HWND cur = direct_child(dlg, GetFocus());
          HWND next = GetNextDlgGroupItem(dlg, cur, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          if (next && next != cur) {
            set_dialog_focus(dlg, next);
            if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND f = GetFocus();
          int id;
          HWND button;
          if (f && IsChild(dlg, f) && (SendMessageA(f, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            id = GetDlgCtrlID(f);
            button = f;
          } else {
            LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
            id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            button = GetDlgItem(dlg, id);
          }
          if (button && !IsWindowEnabled(button)) {
            MessageBeep(0);
            return TRUE;
          }
          SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
          return TRUE;
        }
        case VK_ESCAPE: {
          HWND cancel = GetDlgItem(dlg, IDCANCEL);
          if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return TRUE;
          }
          SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
          return TRUE;
        }
      }
      break;
    }
    case WM_CHAR: {
      LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) return TRUE;
      if (handle_mnemonic(dlg, static_cast<BYTE>(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (handle_mnemonic(dlg, static_cast<BYTE>(msg->wParam))) return TRUE;
      break;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

BOOL MapDialogRect(HWND dlg, LPRECT rc) {
  DialogState* st = dialog_state(dlg);
  if (!st || !rc) {
    SetLastError(IsWindow(dlg) ? 1420L /* ERROR_WINDOW_NOT_DIALOG */ : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  rc->left = MulDiv(rc->left, st->base_x, 4);
  rc->right = MulDiv(rc->right, st->base_x, 4);
  rc->top = MulDiv(rc->top, st->base_y, 8);
  rc->bottom = MulDiv(rc->bottom, st->base_y, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(6, 13); }

UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buf, int max) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) {
    if (buf && max > 0) buf[0] = 0;
    return 0;
  }
  int n = GetWindowTextA(h, buf, max);
  return n > 0 ? static_cast<UINT>(n) : 0;
}

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
  HWND h = GetDlgItem(dlg, id);
  return h ? SetWindowTextA(h, text) : FALSE;
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed) {
  if (ok) *ok = FALSE;
  HWND h = GetDlgItem(dlg, id);
  if (!h) return 0;
  std::string s = window_text(h);
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (is_signed && i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  size_t digits_start = i;
  unsigned long long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    if (v > 0xFFFFFFFFull) return 0;
    ++i;
  }
  if (i == digits_start) return 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i != s.size()) return 0;
  if (is_signed) {
    if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (ok) *ok = TRUE;
    return static_cast<UINT>(neg ? -static_cast<long long>(v) : static_cast<long long>(v));
  }
  if (ok) *ok = TRUE;
  return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  char buf[16];
  if (is_signed)
    snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemTextA(dlg, id, buf);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) return FALSE;
  SendMessageA(h, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND h = GetDlgItem(dlg, id);
  return h ? static_cast<UINT>(SendMessageA(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  if (!IsWindow(dlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(c);
    if (id >= first && id <= last) SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = GetDlgItem(dlg, id);
  return h ? SendMessageA(h, msg, wp, lp) : 0;
}
