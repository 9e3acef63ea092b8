#pragma once
// CWnd: a C++ object bound to a window. The window procedure of every bound
// window is AfxWndProc, which hands each message to the object's virtual
// WindowProc; OnWndMsg cracks the message into one virtual handler, and
// every handler's default passes the message on unchanged (Default: the
// window's previous procedure or DefWindowProc). There are no message maps:
// a class handles a message by overriding its handler, and handles ranges,
// registered messages and reflected notifications in OnCommand, OnNotify,
// WindowProc and OnChildNotify.
//
// Handles and objects: FromHandlePermanent answers the object bound to a
// window; FromHandle also makes temporary objects for other windows, which
// live until the idle processing of the thread frees them (DeleteTempMap).

#include "mfc/CCmdTarget.h"
#include "mfc/CDataExchange.h"
#include "mfc/CDC.h"
#include "mfc/CGdiObject.h"
#include "mfc/CRect.h"
#include "mfc/CString.h"
#include "mfc/afxmsg.h"
#include "user/winuser.h"

class CMenu;
class CScrollBar;
class CFrameWnd;
struct CCreateContext;
namespace qv::mfc {
struct WndAccess;
}

// m_nFlags bits
#define WF_TOOLTIPS 0x0001
#define WF_TEMPHIDE 0x0002
#define WF_STAYDISABLED 0x0004
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010
#define WF_OLECTLCONTAINER 0x0100
#define WF_TRACKINGTOOLTIPS 0x0400
#define WF_STAYACTIVE 0x0020
#define WF_NOPOPMSG 0x0040
#define WF_MODALDISABLE 0x0080
#define WF_KEEPMINIACTIVE 0x0200

class CWnd;
namespace qv::mfc {
// Control hosting lives in qv_mfc_ole (mfc/COleControlSite.h); callers of
// CWnd::CreateControl link that library.
BOOL CreateControl(CWnd& wnd, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID);
}  // namespace qv::mfc

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)

 public:
  HWND m_hWnd = nullptr;
  HWND m_hWndOwner = nullptr;  // owner set with SetOwner (null: the parent)
  UINT m_nFlags = 0;

  CWnd() = default;
  // A window still bound at destruction is destroyed (without the derived
  // class's handlers, which are gone by then).
  ~CWnd() override;

  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  // --- Handles --------------------------------------------------------------
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  BOOL operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
  BOOL operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

  static CWnd* PASCAL FromHandle(HWND hWnd);
  static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HWND hWndNew);
  HWND Detach();

  // Binds the object to an existing window and routes its messages through
  // WindowProc; Default then calls the window's previous procedure.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  // Creates the control of class clsid and attaches this object to its window.
  BOOL CreateControl(REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return qv::mfc::CreateControl(*this, clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
  }
  HWND UnsubclassWindow();
  virtual void PreSubclassWindow() {}

  // --- Creation and destruction ------------------------------------------------
  // Create makes a child window (WS_CHILD is added).
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // A null class becomes the class library's default class "AfxWnd".
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // Called after the last message (WM_NCDESTROY); classes that own
  // themselves delete this here.
  virtual void PostNcDestroy() {}
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Offers pMsg to PreTranslateMessage of the window it is for and of its
  // parents up to hWndStop.
  static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  virtual BOOL IsFrameWnd() const { return FALSE; }
  virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);

  // --- Message plumbing ---------------------------------------------------------
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The message being handled, passed on unchanged.
  LRESULT Default();
  static const MSG* PASCAL GetCurrentMessage();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
  // bOnlyPerm: only windows bound to objects, called directly.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);
  static void PASCAL SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                              BOOL bOnlyPerm);

  // Reflection: the parent hands a control's notification back to the
  // control's object (OnChildNotify) before handling it itself.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);

  // --- Data exchange ---------------------------------------------------------------
  // Runs DoDataExchange; control notifications to this window are not
  // routed meanwhile. FALSE when a validation failed (or the exchange threw).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange*) {}

  // --- Modal loop ------------------------------------------------------------------
  int RunModalLoop(DWORD dwFlags = 0);
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int nResult);

  // --- Family ----------------------------------------------------------------------
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }
  CFrameWnd* GetParentFrame() const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
  CWnd* GetTopWindow() const;
  BOOL IsChild(const CWnd* pWnd) const;
  CWnd* GetDlgItem(int nID) const;
  void GetDlgItem(int nID, HWND* phWnd) const;
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  // Inline: the dialogs layer's SendDlgItemMessage macro renames it in some
  // sources and not in others.
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    HWND h = ::GetDlgItem(m_hWnd, nID);
    return h ? ::SendMessageA(h, message, wParam, lParam) : 0;
  }
  void SetDlgItemText(int nID, LPCSTR lpszString);
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
  int GetDlgItemText(int nID, CString& rString) const;
  static CWnd* PASCAL GetDesktopWindow();
  static CWnd* PASCAL GetActiveWindow();
  static CWnd* PASCAL GetForegroundWindow();
  static CWnd* PASCAL GetCapture();
  static CWnd* PASCAL GetFocus();
  static CWnd* PASCAL WindowFromPoint(POINT point);
  CWnd* ChildWindowFromPoint(POINT point) const;
  CWnd* ChildWindowFromPoint(POINT point, UINT nFlags) const;

  // --- State -----------------------------------------------------------------------
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
  // Changes the style bits; with nFlags the frame is recomputed by
  // SetWindowPos(nFlags). FALSE when nothing changed.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  void SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount); }
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  void SetRedraw(BOOL bRedraw = TRUE) { SendMessage(WM_SETREDRAW, bRedraw, 0); }
  BOOL SetWindowContextHelpId(DWORD dwContextHelpId) { return ::SetWindowContextHelpId(m_hWnd, dwContextHelpId); }
  DWORD GetWindowContextHelpId() const { return ::GetWindowContextHelpId(m_hWnd); }

  // --- Position and size -------------------------------------------------------------
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                 bRepaint);
  }
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
  void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
  }
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
  }
  // Centres the window over its owner (or pAlternateOwner), or over the
  // screen's work area for a window without one, kept on the work area.
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
  int GetWindowRgn(HRGN hRgn) const { return ::GetWindowRgn(m_hWnd, hRgn); }

  // --- Painting ------------------------------------------------------------------------
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE) {
    ::InvalidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(pRgn->GetSafeHandle()) : nullptr, bErase);
  }
  void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
  void ValidateRgn(CRgn* pRgn) { ::ValidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(pRgn->GetSafeHandle()) : nullptr); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
  BOOL LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
  void UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }
  // The DCs are temporary CDC objects; give them back with ReleaseDC/EndPaint.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* pDC);
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
  void EndPaint(LPPAINTSTRUCT lpPaint);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr) {
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
  }
  int ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                     LPRECT lpRectUpdate, UINT flags);

  // --- Input ---------------------------------------------------------------------------
  CWnd* SetFocus();
  CWnd* SetCapture();
  static BOOL PASCAL ReleaseCapture() { return ::ReleaseCapture(); }
  CWnd* SetActiveWindow();
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
  }
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

 protected:
  // --- Handlers (each defaults to Default) ------------------------------------------------
  virtual BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
  virtual void OnDestroy();
  // Passes the message on, unbinds the object and calls PostNcDestroy.
  virtual void OnNcDestroy();
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* pDC);
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnSizing(UINT fwSide, LPRECT pRect);
  virtual void OnMoving(UINT fwSide, LPRECT pRect);
  virtual void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  virtual void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  virtual void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  virtual void OnTimer(UINT_PTR nIDEvent);
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnLButtonUp(UINT nFlags, CPoint point);
  virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
  virtual void OnRButtonDown(UINT nFlags, CPoint point);
  virtual void OnRButtonUp(UINT nFlags, CPoint point);
  virtual void OnRButtonDblClk(UINT nFlags, CPoint point);
  virtual void OnMButtonDown(UINT nFlags, CPoint point);
  virtual void OnMButtonUp(UINT nFlags, CPoint point);
  virtual void OnMouseMove(UINT nFlags, CPoint point);
  // point is in screen coordinates.
  virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
  virtual int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnDeadChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnSysDeadChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual UINT OnGetDlgCode();
  virtual void OnSetFocus(CWnd* pOldWnd);
  virtual void OnKillFocus(CWnd* pNewWnd);
  virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  virtual void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  virtual LRESULT OnNcHitTest(CPoint point);
  virtual void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  virtual void OnNcPaint();
  virtual BOOL OnNcActivate(BOOL bActive);
  virtual void OnNcLButtonDown(UINT nHitTest, CPoint point);
  virtual void OnNcLButtonUp(UINT nHitTest, CPoint point);
  virtual void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  virtual void OnNcRButtonDown(UINT nHitTest, CPoint point);
  virtual void OnNcRButtonUp(UINT nHitTest, CPoint point);
  virtual void OnNcMouseMove(UINT nHitTest, CPoint point);
  virtual void OnCaptureChanged(CWnd* pWnd);
  virtual void OnCancelMode();
  virtual void OnShowWindow(BOOL bShow, UINT nStatus);
  virtual void OnEnable(BOOL bEnable);
  virtual void OnClose();
  virtual void OnSysCommand(UINT nID, LPARAM lParam);
  virtual void OnContextMenu(CWnd* pWnd, CPoint pos);
  virtual void OnParentNotify(UINT message, LPARAM lParam);
  virtual void OnRenderFormat(UINT nFormat);
  virtual void OnRenderAllFormats();
  virtual HCURSOR OnQueryDragIcon();
  virtual void OnSysColorChange();
  // Child-control messages: each first offers the message to the control's
  // object (reflection) and passes it on when the control did not take it.
  virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  virtual void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);
  virtual int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  // pScrollBar is the control's object (a temporary CWnd for a control not
  // bound to one), or null for the window's own scroll bars.
  virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  // Menus: the CMenu objects come from the menu classes (see
  // AfxSetMenuFromHandle); without them these messages go to Default.
  virtual void OnInitMenu(CMenu* pMenu);
  virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  virtual void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  virtual LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  // WM_IDLEUPDATECMDUI, sent by the idle processing (wParam: disable items
  // without a handler). Bars and frames update their items here.
  virtual LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

  // WM_COMMAND: a control's notification is first reflected to the
  // control; a menu or accelerator command (no control) is first asked for
  // its state with CN_UPDATE_COMMAND_UI and dropped when disabled; then
  // OnCmdMsg(nID, code).
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // WM_NOTIFY: reflected to the control, then OnCmdMsg(id,
  // MAKELONG(code, WM_NOTIFY)) with an AFX_NOTIFY.
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  WNDPROC m_pfnSuper = nullptr;  // the procedure Default calls
  int m_nModalResult = 0;

  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT AFXAPI AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);

 private:
  friend struct qv::mfc::WndAccess;
  // Unbinds after WM_NCDESTROY: restores the previous procedure when ours is
  // still in place, detaches, and calls PostNcDestroy.
  void FinishNcDestroy();
};

// The window procedure of every window bound to an object.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Calls pWnd->WindowProc with the message recorded as the current one.
LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Window creation binds the next window the thread creates to pWnd, before
// its first message. AfxUnhookWindowCreate answers FALSE when no window was
// bound (creation failed before it began).
void AFXAPI AfxHookWindowCreate(CWnd* pWnd);
BOOL AFXAPI AfxUnhookWindowCreate();
// Registers (once) a window class with these attributes and DefWindowProc,
// and answers its generated name (valid for the process's lifetime).
LPCSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                  HICON hIcon = nullptr);
// The default class of CWnd::Create, registered on first use.
#define AFX_WND_CLASS "AfxWnd"
BOOL AFXAPI AfxRegisterDefaultWndClass();
// The menu classes install the wrapper that turns an HMENU into a CMenu for
// the menu handlers.
void AFXAPI AfxSetMenuFromHandle(CMenu* (*pfn)(HMENU));
// ... and the routing of owner-drawn menu items to their CMenu objects
// (OnMeasureItem/OnDrawItem with ODT_MENU) and the freeing of temporary CMenu
// objects that the idle processing does with the other temporary maps.
void AFXAPI AfxSetMenuOwnerDrawRoute(BOOL (*pfnRoute)(UINT, LPARAM), void (*pfnDeleteTempMap)());
// Temporary window objects live while the count is positive (idle
// processing frees them when it is zero).
void AFXAPI AfxLockTempMaps();
BOOL AFXAPI AfxUnlockTempMaps(BOOL bDeleteTemps = TRUE);
