// CWnd: cracking messages into the virtual handlers, the handlers' default
// behaviour, command and notification routing, and reflection.

#include <atomic>

#include "mfc/CCmdUI.h"
#include "mfc/CWnd.h"
#include "wndstate.h"

using qv::mfc::wnd_state;

namespace {

// The three hooks stay null until the AfxSet functions below fill them. Users load a hook once
// into a local and test that copy, so a change made meanwhile can't turn the pointer null between
// the test and the call.
std::atomic<CMenu* (*)(HMENU)> g_menu_from_handle{nullptr};
// Returns nonzero when it has dealt with the message, in which case the calling handler skips
// Default().
std::atomic<BOOL (*)(UINT, LPARAM)> g_menu_owner_draw{nullptr};
std::atomic<void (*)()> g_menu_delete_temp_map{nullptr};

// The macros keep the sign of each 16-bit half, which matters for points left of or above the
// origin: a low word of 0xFFF6 gives x = -10, where LOWORD would give 65526.
CPoint point_of(LPARAM lParam) { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

CWnd* wnd_of(WPARAM w) { return CWnd::FromHandle(reinterpret_cast<HWND>(w)); }
CWnd* wnd_of_l(LPARAM l) { return CWnd::FromHandle(reinterpret_cast<HWND>(l)); }

// A scroll-bar control is a window: its object is the CWnd for its handle
// (a CScrollBar object when the control class binds one, which derives from
// CWnd alone, so the addresses agree).
CScrollBar* scroll_bar_of(LPARAM l) { return reinterpret_cast<CScrollBar*>(wnd_of_l(l)); }

// The state probe of a menu or accelerator command before it runs.
class CTestCmdUI : public CCmdUI {
 public:
  // Starts as TRUE so that a command without an update handler counts as enabled.
  BOOL m_bEnabled = TRUE;
  // Only records the answer, since no menu item stands behind the probe. OnCommand reads
  // m_bEnabled afterwards.
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  // An update handler may also set a check mark, a radio mark or text; the probe needs only the
  // enabled state and drops these.
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}
};

}  // namespace

// Until a function is set here, OnWndMsg returns FALSE for WM_INITMENU, WM_INITMENUPOPUP and
// WM_MENUCHAR, and their handlers are not called.
void AFXAPI AfxSetMenuFromHandle(CMenu* (*pfn)(HMENU)) { g_menu_from_handle = pfn; }
// Either pointer may be null, since readers test before calling. The two are stored one after the
// other, so another thread can briefly see the new route with the old delete function.
void AFXAPI AfxSetMenuOwnerDrawRoute(BOOL (*pfnRoute)(UINT, LPARAM), void (*pfnDeleteTempMap)()) {
  g_menu_owner_draw = pfnRoute;
  g_menu_delete_temp_map = pfnDeleteTempMap;
}

namespace qv::mfc {
// Does nothing while no hook is set.
void delete_menu_temp_map() {
  if (auto pfn = g_menu_delete_temp_map.load()) pfn();
}
}  // namespace qv::mfc

// Unpacks wParam and lParam for one message and calls its handler. TRUE means the message was
// dealt with and *pResult is written; on FALSE *pResult is left alone and the caller must go on
// with the message. Handlers that return nothing give a result of 0 unless their case sets
// another. A new message needs a case here as well as a handler.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  const UINT lo = LOWORD(wParam), hi = HIWORD(wParam);
  // For key messages the low word of lParam is the repeat count and the high word holds the scan
  // code and the state bits.
  const UINT keyRep = LOWORD(lParam), keyFlags = HIWORD(lParam);
  switch (message) {
    case WM_COMMAND:
      // An unclaimed command returns FALSE rather than a result of 0, so the caller can still give
      // it default handling.
      if (!OnCommand(wParam, lParam)) return FALSE;
      lResult = 1;
      break;
    case WM_NOTIFY: {
      auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
      // The header and its hwndFrom are tested first because OnNotify uses both unchecked. The
      // handler writes into the local lResult, which reaches *pResult only if the notification was
      // taken.
      if (!pNMHDR || !pNMHDR->hwndFrom || !OnNotify(wParam, lParam, &lResult)) return FALSE;
      break;
    }
    case WM_NCCREATE: lResult = OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case WM_CREATE: lResult = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_NCDESTROY: OnNcDestroy(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: lResult = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); break;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); break;
    // The casts to short keep negative positions, which occur when a window lies left of or above
    // its parent's origin.
    case WM_MOVE: OnMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); break;
    // The handler changes the rectangle in place through the pointer. It has no return value, so
    // the result is TRUE whatever it did.
    case WM_SIZING: OnSizing(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam)); lResult = TRUE; break;
    case WM_MOVING: OnMoving(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam)); lResult = TRUE; break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); break;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_MBUTTONDOWN: OnMButtonDown(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_MBUTTONUP: OnMButtonUp(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_MOUSEWHEEL:
      // The wheel delta is signed: one notch towards the user arrives as -120. The point is in
      // screen coordinates, unlike that of the button messages above.
      lResult = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point_of(lParam));
      break;
    case WM_MOUSEACTIVATE: lResult = OnMouseActivate(wnd_of(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SETCURSOR: lResult = OnSetCursor(wnd_of(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), keyRep, keyFlags); break;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam), keyRep, keyFlags); break;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam), keyRep, keyFlags); break;
    case WM_SYSKEYDOWN: OnSysKeyDown(static_cast<UINT>(wParam), keyRep, keyFlags); break;
    case WM_SYSKEYUP: OnSysKeyUp(static_cast<UINT>(wParam), keyRep, keyFlags); break;
    case WM_SYSCHAR: OnSysChar(static_cast<UINT>(wParam), keyRep, keyFlags); break;
    case WM_DEADCHAR: OnDeadChar(static_cast<UINT>(wParam), keyRep, keyFlags); break;
    case WM_SYSDEADCHAR: OnSysDeadChar(static_cast<UINT>(wParam), keyRep, keyFlags); break;
    case WM_GETDLGCODE: lResult = OnGetDlgCode(); break;
    case WM_SETFOCUS: OnSetFocus(wnd_of(wParam)); break;
    case WM_KILLFOCUS: OnKillFocus(wnd_of(wParam)); break;
    case WM_ACTIVATE: OnActivate(lo, wnd_of_l(lParam), hi != 0); break;
    case WM_ACTIVATEAPP: OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)); break;
    case WM_NCHITTEST: lResult = OnNcHitTest(point_of(lParam)); break;
    // The handler returns nothing, so the result stays 0 even if Default() returned something
    // else; an override works by changing the structure.
    case WM_NCCALCSIZE: OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)); break;
    case WM_NCPAINT: OnNcPaint(); break;
    case WM_NCACTIVATE: lResult = OnNcActivate(static_cast<BOOL>(wParam)); break;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_NCLBUTTONUP: OnNcLButtonUp(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_NCLBUTTONDBLCLK: OnNcLButtonDblClk(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_NCRBUTTONDOWN: OnNcRButtonDown(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_NCRBUTTONUP: OnNcRButtonUp(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_NCMOUSEMOVE: OnNcMouseMove(static_cast<UINT>(wParam), point_of(lParam)); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(wnd_of_l(lParam)); break;
    case WM_CANCELMODE: OnCancelMode(); break;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); break;
    case WM_ENABLE: OnEnable(static_cast<BOOL>(wParam)); break;
    case WM_CLOSE: OnClose(); break;
    case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); break;
    case WM_CONTEXTMENU: OnContextMenu(wnd_of(wParam), point_of(lParam)); break;
    // lParam is passed on undecoded because its meaning depends on the event: a window handle for
    // create and destroy, a point for mouse buttons.
    case WM_PARENTNOTIFY: OnParentNotify(lo, lParam); break;
    case WM_RENDERFORMAT: OnRenderFormat(static_cast<UINT>(wParam)); break;
    case WM_RENDERALLFORMATS: OnRenderAllFormats(); break;
    case WM_QUERYDRAGICON: lResult = reinterpret_cast<LRESULT>(OnQueryDragIcon()); break;
    case WM_SYSCOLORCHANGE: OnSysColorChange(); break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // The seven colour messages have consecutive numbers, so the subtraction gives the control
      // type, 0 to 6: WM_CTLCOLORSTATIC (0x138) minus WM_CTLCOLORMSGBOX (0x132) is 6, which is
      // CTLCOLOR_STATIC.
      lResult = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), wnd_of_l(lParam),
                                                     message - WM_CTLCOLORMSGBOX));
      break;
    case WM_DRAWITEM:
      OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      lResult = TRUE;
      break;
    case WM_MEASUREITEM:
      OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      lResult = TRUE;
      break;
    case WM_DELETEITEM:
      OnDeleteItem(static_cast<int>(wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      lResult = TRUE;
      break;
    case WM_COMPAREITEM:
      lResult = OnCompareItem(static_cast<int>(wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      break;
    // The position in hi is only 16 bits wide and has meaning only for the thumb codes; a handler
    // with a larger range must ask the scroll bar itself.
    case WM_HSCROLL: OnHScroll(lo, hi, scroll_bar_of(lParam)); break;
    case WM_VSCROLL: OnVScroll(lo, hi, scroll_bar_of(lParam)); break;
    case WM_MENUSELECT: OnMenuSelect(lo, hi, reinterpret_cast<HMENU>(lParam)); break;
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_MENUCHAR: {
      auto pfn = g_menu_from_handle.load();
      // Without the hook no CMenu can be made for the handle, so the message is reported as not
      // handled.
      if (!pfn) return FALSE;
      if (message == WM_INITMENU) {
        OnInitMenu(pfn(reinterpret_cast<HMENU>(wParam)));
      } else if (message == WM_INITMENUPOPUP) {
        OnInitMenuPopup(pfn(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam) != 0);
      } else {
        // WM_MENUCHAR carries its menu in lParam, whereas the two messages above carry theirs in
        // wParam.
        lResult = OnMenuChar(lo, hi, pfn(reinterpret_cast<HMENU>(lParam)));
      }
      break;
    }
    case WM_IDLEUPDATECMDUI: lResult = OnIdleUpdateCmdUI(wParam, lParam); break;
    // Reflected messages, which ReflectChildNotify sends with WM_REFLECT_BASE added, match no case
    // and also end here.
    default: return FALSE;
  }
  if (pResult) *pResult = lResult;
  return TRUE;
}

// --- Default handlers ------------------------------------------------------------------

BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return static_cast<BOOL>(Default()); }
// The plain handlers from here on hand the message to Default(), which gets none of their
// parameters. An override that passes altered arguments to the base handler therefore doesn't
// change what Default() is told.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnDeadChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysDeadChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnRenderFormat(UINT) { Default(); }
void CWnd::OnRenderAllFormats() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
LRESULT CWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) { return Default(); }

// Tells a child of its own creation or destruction first. For other events lParam is not a window
// handle, so they must not be reflected.
void CWnd::OnParentNotify(UINT message, LPARAM lParam) {
  if ((message == WM_CREATE || message == WM_DESTROY) && ReflectLastMsg(reinterpret_cast<HWND>(lParam))) return;
  Default();
}

// The child may choose its own brush. If it gives none, ReflectChildNotify reports FALSE and
// Default() supplies the brush.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT lResult = 0;
  if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &lResult)) return reinterpret_cast<HBRUSH>(lResult);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // A menu item has no child window to reflect to, and its hwndItem holds a menu handle, so it
  // goes to the menu hook. Without a hook, or if the hook declines, Default() runs.
  if (lpDrawItemStruct && lpDrawItemStruct->CtlType == ODT_MENU) {
    auto route = g_menu_owner_draw.load();
    if (route && route(WM_DRAWITEM, reinterpret_cast<LPARAM>(lpDrawItemStruct))) return;
  } else if (lpDrawItemStruct && ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
    return;
  }
  Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType == ODT_MENU) {
    auto route = g_menu_owner_draw.load();
    if (route && route(WM_MEASUREITEM, reinterpret_cast<LPARAM>(lpMeasureItemStruct))) return;
  } else if (lpMeasureItemStruct) {
    // This structure carries a control id but no window handle, so the control is searched for by
    // id among the descendants. Only permanent objects count, as only they can hold the control's
    // own handler.
    CWnd* pChild = GetDescendantWindow(static_cast<int>(lpMeasureItemStruct->CtlID), TRUE);
    if (pChild && pChild->SendChildNotifyLastMsg()) return;
  }
  Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct) {
  if (lpDeleteItemStruct && ReflectLastMsg(lpDeleteItemStruct->hwndItem)) return;
  Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
  LRESULT lResult = 0;
  // The child's answer is the sort order of the two items, so it must be handed back and not just
  // noted as handled.
  if (lpCompareItemStruct && ReflectLastMsg(lpCompareItemStruct->hwndItem, &lResult)) return static_cast<int>(lResult);
  return static_cast<int>(Default());
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
  // The window handle is taken from the message being handled, not from the CScrollBar parameter.
  // It is null when the window's own scroll bar sent the message; then there is no control to
  // reflect to.
  const MSG& m = wnd_state().last_sent;
  if (m.lParam && ReflectLastMsg(reinterpret_cast<HWND>(m.lParam))) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
  const MSG& m = wnd_state().last_sent;
  // As in OnHScroll, the scroll bar control is asked first and Default() runs only if it declines.
  if (m.lParam && ReflectLastMsg(reinterpret_cast<HWND>(m.lParam))) return;
  Default();
}

// --- Commands and notifications ------------------------------------------------------------

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A null lParam means a menu or accelerator command, otherwise it is the control that sent a
  // notification. For example, wParam 0x030003E9 from an edit box splits into id 1001 and code
  // 0x0300, EN_CHANGE.
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (!hWndCtrl) {
    if (nID == 0) return FALSE;  // a command needs an id
    CTestCmdUI state;
    state.m_nID = nID;
    // The return value is ignored: with no update handler, state keeps its initial TRUE and the
    // command runs.
    OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
    // TRUE marks the message as dealt with, so it gets no default handling either.
    if (!state.m_bEnabled) return TRUE;  // a disabled command is dropped
    // The high word is 0 for a menu and 1 for an accelerator. Replacing it lets one handler serve
    // both.
    nCode = CN_COMMAND;
  } else {
    // Notifications raised while the controls are being filled are swallowed and reported as
    // handled, so they don't reach this window's handlers.
    if (wnd_state().lockout_notify == m_hWnd) return TRUE;  // UpdateData runs
    // Reflection comes before the id test, so a control with id 0 can still handle its own
    // notifications.
    if (ReflectLastMsg(hWndCtrl)) return TRUE;  // the control took it
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// The caller must make sure that the header and its hwndFrom are not null, as OnWndMsg does. The
// order is lockout, then the control itself, then this window's command routing.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  HWND hWndCtrl = pNMHDR->hwndFrom;
  // The id is read from the window, not from wParam, and cut to 16 bits, the width OnCommand uses:
  // an id of -1 becomes 65535.
  UINT nID = static_cast<WORD>(::GetDlgCtrlID(hWndCtrl));
  int nCode = static_cast<int>(pNMHDR->code);
  if (wnd_state().lockout_notify == m_hWnd) return TRUE;  // UpdateData runs
  if (ReflectLastMsg(hWndCtrl, pResult)) return TRUE;
  AFX_NOTIFY notify{pResult, pNMHDR};
  // The low word holds the notification code and the high word marks it as WM_NOTIFY, which keeps
  // it apart from command codes. NM_CLICK, -2, becomes 0x004EFFFE. Handlers get the full header
  // and the result pointer through notify.
  return OnCmdMsg(nID, MAKELONG(nCode, WM_NOTIFY), &notify, nullptr);
}

// Runs on the child with the message its parent received. FALSE returns the message to the parent.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Gives a child its parent's message under a shifted number, so that the child can tell a
// reflected WM_HSCROLL from one sent to itself. Commands and notifications go through OnCmdMsg,
// the others through OnWndMsg.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND: {
      int nCode = HIWORD(wParam);
      // The id is 0 because the control is handling its own notification. The shifted message
      // number in the high word keeps this apart from the same code arriving from a child of this
      // control.
      if (OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
        if (pResult) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
      if (!pNMHDR) return FALSE;
      AFX_NOTIFY notify{pResult, pNMHDR};
      return OnCmdMsg(0, MAKELONG(pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The seven colour messages are folded into one reflected message, with the control type
        // kept in the structure. It lives on the stack, so a handler must not keep its address.
        AFX_CTLCOLOR ctl{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam),
                         message - WM_CTLCOLORMSGBOX};
        LRESULT lResult = 0;
        BOOL bResult = OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), &lResult);
        // This holds even if a handler ran and returned TRUE.
        if (!lResult) return FALSE;  // no brush: the parent decides
        if (pResult) *pResult = lResult;
        return bResult;
      }
      return FALSE;
  }
}

// Only a child with a permanent object is asked. For any other window the result is FALSE and the
// parent handles the message itself.
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  return pWnd ? pWnd->SendChildNotifyLastMsg(pResult) : FALSE;
}

// Reflects the message recorded in last_sent, not the arguments of the calling handler. It must
// therefore run while the parent is still handling that message; a handler called directly would
// reflect whatever was recorded last.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  const MSG m = wnd_state().last_sent;
  return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}
