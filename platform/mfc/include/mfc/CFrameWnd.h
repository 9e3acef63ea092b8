#pragma once
// CFrameWnd: a top-level window with a menu, a title, an icon and keyboard
// accelerators from the resource module (LoadFrame), fixed control bars
// along its top and bottom edges and a pane (child AFX_IDW_PANE_FIRST) in
// the rest of its client area (RecalcLayout). Commands go to the active
// view (the pane) first, then the frame, then the application.

#include <vector>

#include "mfc/CControlBar.h"
#include "mfc/CMenu.h"
#include "mfc/CWnd.h"
#include "resource/templates.h"

#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  static const CRect rectDefault;
  BOOL m_bAutoMenuEnable = TRUE;

  CFrameWnd() = default;
  ~CFrameWnd() override;

  BOOL IsFrameWnd() const override { return TRUE; }
  using CWnd::Create;
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                      DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // The string, menu, icon and accelerator table of resource nIDResource:
  // the string's text up to its first line feed is the title.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  // Top bars from the top edge down, bottom bars from the bottom edge up,
  // in z-order; the pane gets what remains.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  CWnd* GetMessageBar();
  void SetMessageText(LPCSTR lpszText);
  // The pane that gets commands first (the child AFX_IDW_PANE_FIRST unless set).
  CWnd* GetActiveView() const;
  void SetActiveView(CWnd* pViewNew) { m_pViewActive = pViewNew; }
  HMENU GetDefaultMenu() const { return m_hMenuDefault; }
  // The frame's accelerator table from the resource module (once).
  BOOL LoadAccelTable(LPCSTR lpszResourceName);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnClose() override;
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;

  HMENU m_hMenuDefault = nullptr;
  HACCEL m_hAccelTable = nullptr;  // the frame's accelerators (LoadFrame / LoadAccelTable)
  UINT m_nIDHelp = 0;
  CWnd* m_pViewActive = nullptr;
  bool m_inRecalc = false;
};
