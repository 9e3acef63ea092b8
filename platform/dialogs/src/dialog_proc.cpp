// The dialog class's window procedure (DefDlgProc), EndDialog and the modal
// loop of DialogBox.

#include "commctrl/controls.h"
#include "internal.h"
#include "user/user.h"

namespace qv::dialogs {

namespace {

bool is_push_button(HWND c) {
  return (SendMessageA(c, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Gives BS_DEFPUSHBUTTON to def (if it is a push button) and takes it from
// every other push button of the dialog.
void show_default_button(HWND dlg, HWND def) {
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    if (c == def && (code & DLGC_UNDEFPUSHBUTTON))
      SendMessageA(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    else if (c != def && (code & DLGC_DEFPUSHBUTTON))
      SendMessageA(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
}

HWND default_button(HWND dlg) {
  LRESULT r = SendMessageA(dlg, DM_GETDEFID, 0, 0);
  if (HIWORD(r) != DC_HASDEFID) return nullptr;
  return GetDlgItem(dlg, LOWORD(r));
}

bool returns_proc_value(UINT msg) {
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM ||
         msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

void restore_focus(HWND dlg) {
  DialogState* st = dialog_state(dlg);
  HWND f = GetFocus();
  if (f && IsChild(dlg, f)) return;
  HWND target = st ? st->saved_focus : nullptr;
  if (!target || !IsWindow(target) || !IsChild(dlg, target)) target = GetNextDlgTabItem(dlg, nullptr, FALSE);
  if (target) set_dialog_focus(dlg, target);
}

LRESULT default_dialog_handling(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wp);
      auto br = reinterpret_cast<HBRUSH>(SendMessageA(dlg, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(dlg)));
      if (!br) br = GetSysColorBrush(COLOR_3DFACE);
      RECT rc;
      GetClientRect(dlg, &rc);
      FillRect(dc, &rc, br);
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) {
        restore_focus(dlg);
      } else if (DialogState* st = dialog_state(dlg)) {
        HWND f = GetFocus();
        if (f && IsChild(dlg, f)) st->saved_focus = f;
      }
      return 0;
    case WM_SETFOCUS:
      restore_focus(dlg);
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      if (LOWORD(lp))
        target = reinterpret_cast<HWND>(wp);
      else
        target = GetNextDlgTabItem(dlg, GetFocus(), wp != 0);
      if (target && IsChild(dlg, target)) set_dialog_focus(dlg, target);
      return 0;
    }
    case DM_GETDEFID: {
      DialogState* st = dialog_state(dlg);
      if (!st || !st->has_def) return 0;
      return MAKELONG(st->def_id, DC_HASDEFID);
    }
    case DM_SETDEFID: {
      DialogState* st = dialog_state(dlg);
      if (!st) return FALSE;
      st->def_id = static_cast<UINT>(wp);
      st->has_def = true;
      HWND f = GetFocus();
      if (!(f && IsChild(dlg, f) && is_push_button(f))) show_default_button(dlg, GetDlgItem(dlg, static_cast<int>(wp)));
      return TRUE;
    }
    case DM_REPOSITION:
      return 0;
    case WM_GETFONT: {
      DialogState* st = dialog_state(dlg);
      return reinterpret_cast<LRESULT>(st ? st->font : nullptr);
    }
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProcA(dlg, msg, wp, lp);
      free_dialog_state(dlg);
      return r;
    }
  }
  return DefWindowProcA(dlg, msg, wp, lp);
}

}  // namespace

void set_dialog_focus(HWND dlg, HWND ctl) {
  if (!ctl) return;
  LRESULT code = SendMessageA(ctl, WM_GETDLGCODE, 0, 0);
  if (code & DLGC_HASSETSEL) SendMessageA(ctl, EM_SETSEL, 0, -1);
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
    show_default_button(dlg, ctl);
  else
    show_default_button(dlg, default_button(dlg));
  if (DialogState* st = dialog_state(dlg)) st->saved_focus = ctl;
  SetFocus(ctl);
}

INT_PTR run_modal(HWND dlg, HWND owner) {
  DialogState* st = dialog_state(dlg);
  if (!st) return -1;
  bool disabled_here = false;
  if (owner && owner != dlg && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    st->owner_disabled = disabled_here = true;
  }
  bool idle_sent = false;
  bool no_idle_msg = (GetWindowLongA(dlg, GWL_STYLE) & DS_NOIDLEMSG) != 0;
  INT_PTR result = -1;
  for (;;) {
    st = dialog_state(dlg);
    if (!st || !IsWindow(dlg)) break;
    if (st->ended) {
      result = st->result;
      break;
    }
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      idle_sent = false;
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      if (!IsDialogMessageA(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      continue;
    }
    // The dialog shows when the queue first runs dry (after the messages
    // that WM_INITDIALOG left behind).
    if (!IsWindowVisible(dlg)) {
      ShowWindow(dlg, SW_SHOWNORMAL);
      UpdateWindow(dlg);
      continue;
    }
    if (!idle_sent && owner && !no_idle_msg) {
      idle_sent = true;
      SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dlg));
      continue;
    }
    if (!qv::user::modal_idle()) WaitMessage();
  }
  // EndDialog enabled the owner already; a dialog destroyed by its own code
  // (its record gone) leaves that to the loop.
  st = dialog_state(dlg);
  if (disabled_here && (!st || st->owner_disabled)) {
    if (st) st->owner_disabled = false;
    if (IsWindow(owner)) EnableWindow(owner, TRUE);
  }
  if (owner && IsWindow(owner) && GetActiveWindow() == dlg) SetActiveWindow(owner);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return result;
}

bool register_classes() {
  static bool ok = [] {
    install_clipboard();
    install_menu_hooks();
    if (!qv::controls::register_classes()) return false;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    if (!RegisterClassA(&wc)) {
      WNDCLASSA existing;
      if (!GetClassInfoA(nullptr, "#32770", &existing)) return false;
    }
    return register_menu_class();
  }();
  return ok;
}

namespace {
// At start-up (only pointers are set: other libraries' objects may not be
// made yet): edit controls use this clipboard, and menu bars are drawn and
// tracked before the first dialog or menu is made.
[[maybe_unused]] const bool g_hooks_at_start = (install_clipboard(), install_menu_hooks(), true);
}  // namespace

}  // namespace qv::dialogs

using namespace qv::dialogs;

LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE && !dialog_state(dlg)) create_dialog_state(dlg);
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dlg, DWLP_DLGPROC));
  if (proc) {
    SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(dlg, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
      free_dialog_state(dlg);
      return DefWindowProcA(dlg, msg, wp, lp);
    }
    if (r) {
      if (returns_proc_value(msg)) return r;
      return IsWindow(dlg) ? GetWindowLongPtrA(dlg, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(dlg)) return 0;
  }
  return default_dialog_handling(dlg, msg, wp, lp);
}

BOOL EndDialog(HWND dlg, INT_PTR result) {
  DialogState* st = dialog_state(dlg);
  if (!st) {
    SetLastError(IsWindow(dlg) ? 1420L /* ERROR_WINDOW_NOT_DIALOG */ : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  st->ended = true;
  st->result = result;
  // The owner is enabled before the dialog hides, so that it is the window
  // activated next.
  HWND owner = GetWindow(dlg, GW_OWNER);
  if (st->owner_disabled && owner) {
    st->owner_disabled = false;
    EnableWindow(owner, TRUE);
  }
  if (st->modal)
    SetWindowPos(dlg, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}
