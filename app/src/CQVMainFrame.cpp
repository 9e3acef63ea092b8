// The main frame as a window: construction, creation and layout, the menu
// trimming, the size rules, the routing of messages and wheel turns, and
// its end.

#include "app/CQVMainFrame.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/CQVExplorerApp.h"
#include "app/QVInstallValues.h"
#include "display/CQVArticleExport.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "display/CQVPopupFrame.h"
#include "display/QVRendererRoles.h"
#include "interfaces/IQVViewerAutomation.h"
#include "kernel/winbase.h"
#include "mfc/CCmdUI.h"
#include "mfc/CFileFind.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVNavPanes.h"
#include "panes/CQVResultView.h"
#include "registry/COXRegistry.h"
#include "resource/resource.h"
#include "search/CQVSearchClient.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"
#include "skinchooser/CQVSkinChooserDialog.h"

namespace {
// The status bar's single separator pane.
const UINT kIndicators[] = {0};
constexpr UINT kTitleBandId = 59402;
constexpr UINT kModeBarId = 59403;
constexpr UINT kHistoryBarId = 59404;
constexpr UINT kDocumentBarId = 59405;
constexpr UINT kNavigationBarId = 59406;
constexpr UINT kStatusBarId = 59393;
constexpr UINT kContainerId = 0xE900;
constexpr UINT kMenuBarStyle = 0xB804;  // transparent, custom erase, list, flat, no resize

// The caller owns the bitmap. A missing or unreadable file gives null, and the rebar band then
// goes without a background.
HBITMAP LoadDib(const CString& path) {
  return static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

CString OptionsKey() { return CString(QV_KEY_PRODUCT) + "\\Options"; }

// Tests a screen point against the part of wnd that lies inside the frame; parts hanging outside
// the frame do not count, and an absent or hidden window never matches.
BOOL InWindow(CWnd* wnd, const CRect& frame, CPoint point) {
  if (!wnd || !wnd->GetSafeHwnd() || !wnd->IsWindowVisible()) return FALSE;
  CRect r;
  wnd->GetWindowRect(&r);
  CRect both;
  return both.IntersectRect(&r, &frame) && both.PtInRect(point);
}
}  // namespace

CQVMainFrame::CQVMainFrame() : CQVSingleInstanceFrame(QV_PROGRAM_VIEWER) {
  m_pSrvTraduct = new CQVSearchClient;
  CString folder = m_skin.GetFolder();
  m_hbmToolbarBack = LoadDib(folder + "SKIN_BKG_TOOLBAR.bmp");
  m_hbmSearchBack = LoadDib(folder + "SKIN_BKG_SEARCH.bmp");
  m_imlMenuImages.Create(15, 15, ILC_COLOR24 | ILC_MASK, 9, 2);
  m_imlClose.Create(16, 14, ILC_COLOR24 | ILC_MASK, 4, 2);
  m_imlMinimize.Create(16, 14, ILC_COLOR24 | ILC_MASK, 4, 2);
  m_imlMaximize.Create(16, 14, ILC_COLOR24 | ILC_MASK, 4, 2);
}

CQVMainFrame::~CQVMainFrame() {
  m_export.reset();
  FreePageSetup();
  delete m_pPopupFrame;
  delete m_pSrvTraduct;
  // Deleted here, after the window and its bars are gone, because the rebar bands were given the
  // first two handles as backgrounds.
  for (HBITMAP* bitmap : {&m_hbmToolbarBack, &m_hbmSearchBack, &m_hbmTitleBack, &m_hbmCaption})
    if (*bitmap) ::DeleteObject(*bitmap);
  if (m_pSkinChooser) {
    if (m_pSkinChooser->GetSafeHwnd()) m_pSkinChooser->DestroyWindow();
    delete m_pSkinChooser;
  }
  delete m_pLightViewer;
  m_pLightViewer = nullptr;
  if (m_pIBrowser) m_pIBrowser->Release();
  // The hosts end with the frame.
  if (GetDisplayHost() == this) SetDisplayHost(nullptr);
  // Tested first so that another frame which has since made itself host keeps its place.
  if (QVGetSearchHost() == this) QVSetSearchHost(nullptr);
  if (QVGetPanesHost() == this) QVSetPanesHost(nullptr);
}

IQVAppFrame* CQVMainFrame::Make() { return new CQVMainFrame; }

void QVInstallMainFrame() { QVSetMainFrameFactory(&CQVMainFrame::Make); }

CQVMainFrame* CQVMainFrame::Get() { return dynamic_cast<CQVMainFrame*>(AfxGetMainWnd()); }

BOOL CQVMainFrame::IsQuizShown() {
  CQVMainFrame* frame = Get();
  if (!frame) return FALSE;
  CQVHabView* view = frame->m_wndViewContainer.GetHabView();
  return view->m_pHabilleur && IsRendererOfRole(QV_VAL_CLSID_HABQUIZ, view->m_clsidHabilleur);
}

// Prepares the hosts and the automation object, then creates the window. When the automation step
// returns FALSE there is no window yet, so the frame has not deleted itself and
// CQVExplorerApp::CreateMainFrame deletes it.
BOOL CQVMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (m_pIBrowser) m_pIBrowser->Release();
  m_pIBrowser = nullptr;
  // The automation object takes the host's main frame as it is made.
  SetDisplayHost(this);
  if (FAILED(CoCreateInstance(CLSID_QVViewerAutomation, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IQVViewerAutomation, reinterpret_cast<void**>(&m_pIBrowser))) ||
      !m_pIBrowser) {
    m_pIBrowser = nullptr;
    if (IsDebug()) AfxMessageBox("m_pIBrowser==NULL");
    return FALSE;
  }
  // The libraries below reach the frame through their hosts from the
  // first message on.
  QVSetSearchHost(this);
  QVSetPanesHost(this);
  return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

// Turns the stored size into the starting one. On a 1920 pixel wide screen a stored width of 5000
// exceeds the maximised width and becomes 1536 (80 per cent), while a stored 300 is raised to 800.
// The same goes for the height, with 600 as the floor.
BOOL CQVMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
  cs.lpszClass = AfxRegisterWndClass(0);
  COXRegistry options;
  if (options.Open(HKEY_LOCAL_MACHINE, OptionsKey(), KEY_READ)) {
    DWORD value = 0;
    if (options.GetDWORDValue(QV_VAL_CX, value)) {
      cs.cx = static_cast<int>(value);
      if (cs.cx > ::GetSystemMetrics(SM_CXMAXIMIZED)) cs.cx = static_cast<int>(::GetSystemMetrics(SM_CXSCREEN) * 0.8);
    }
    if (options.GetDWORDValue(QV_VAL_CY, value)) {
      cs.cy = static_cast<int>(value);
      if (cs.cy > ::GetSystemMetrics(SM_CYMAXIMIZED)) cs.cy = static_cast<int>(::GetSystemMetrics(SM_CYSCREEN) * 0.8);
    }
  }
  // A stored size of nothing (or a few pixels) would open a window too
  // small to use: it starts at the least the sizing rules allow.
  cs.cx = std::max(cs.cx, 800);
  cs.cy = std::max(cs.cy, 600);
  return TRUE;
}

// Builds the bars first, then the rebars that take them as bands, then the status bar and the view
// container. A -1 from one of these steps makes the window creation fail, and Windows destroys
// what exists.
int CQVMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Bars are made visible: a rebar band shows its child as it finds it.
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_wndTitleBand.Create(this, 103, WS_VISIBLE | CBRS_ALIGN_TOP, kTitleBandId)) return -1;
  m_wndTitleBand.SetSkin(&m_skin);
  if (!m_wndModeBar.Create(this, 130, WS_VISIBLE | CBRS_ALIGN_TOP, kModeBarId)) return -1;
  CString title;
  title.LoadString(61301);
  m_wndTitleBand.SetText(title);
  if (!m_wndHistoryBar.Create(this, 141, WS_VISIBLE | CBRS_ALIGN_TOP, kHistoryBarId)) return -1;
  if (!m_wndDocumentBar.Create(this, 142, WS_VISIBLE | CBRS_ALIGN_TOP, kDocumentBarId)) return -1;
  if (!m_wndNavigationBar.Create(this, 143, WS_VISIBLE | WS_CLIPCHILDREN | CBRS_ALIGN_TOP, kNavigationBarId)) return -1;

  if (!m_wndMenuBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0),
                             AFX_IDW_TOOLBAR))
    return -1;
  m_wndMenuBar.ModifyStyle(0, kMenuBarStyle);
  // The menu loaded with the frame resource is the source for the menu bar: it is trimmed first,
  // then loaded, and detached from the window further down so that it is not shown twice.
  CMenu* menu = ::GetMenu(m_hWnd) ? CMenu::FromHandle(::GetMenu(m_hWnd)) : nullptr;
  if (menu) PrepareMenu(menu);
  m_wndMenuBar.SetSkin(&m_skin);
  m_wndMenuBar.LoadMenu(menu);

  struct Band {
    CWnd* child;
    int cx, cy;
    DWORD style;
    HBITMAP back;
  };
  // Inserts the bands in list order, so their indexes start at 0, and stops at the first one the
  // rebar refuses. The width serves both as minimum and as starting size; a null bitmap leaves the
  // background bit out of the mask.
  auto addBands = [](CQVRebBar& rebar, std::initializer_list<Band> bands) {
    UINT index = 0;
    for (const Band& band : bands) {
      REBARBANDINFOA info{};
      info.cbSize = sizeof(info);
      info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | (band.back ? RBBIM_BACKGROUND : 0);
      info.fStyle = band.style;
      info.hwndChild = band.child->GetSafeHwnd();
      info.cxMinChild = static_cast<UINT>(band.cx);
      info.cyMinChild = static_cast<UINT>(band.cy);
      info.cx = static_cast<UINT>(band.cx);
      info.hbmBack = band.back;
      if (!rebar.SendMessage(RB_INSERTBANDA, index++, reinterpret_cast<LPARAM>(&info))) return FALSE;
    }
    return TRUE;
  };
  if (!m_wndMenuReBar.Create(this, RBS_BANDBORDERS, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                             AFX_IDW_REBAR) ||
      !addBands(m_wndMenuReBar, {{&m_wndMenuBar, 350, 20, RBBS_GRIPPERALWAYS, m_hbmToolbarBack},
                                 {&m_wndNavigationBar, 20, 20, RBBS_GRIPPERALWAYS, m_hbmToolbarBack},
                                 {&m_wndHistoryBar, 60, 20, RBBS_GRIPPERALWAYS, m_hbmToolbarBack},
                                 {&m_wndDocumentBar, 90, 20, RBBS_GRIPPERALWAYS, m_hbmToolbarBack}}))
    return -1;
  if (!m_wndSearchReBar.Create(this, RBS_BANDBORDERS,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP, AFX_IDW_REBAR) ||
      !addBands(m_wndSearchReBar, {{&m_wndModeBar, 225, 43, RBBS_NOGRIPPER, m_hbmSearchBack},
                                   {&m_wndTitleBand, 420, 43, RBBS_NOGRIPPER, nullptr}}))
    return -1;
  REBARBANDINFOA colours{};
  colours.cbSize = sizeof(colours);
  colours.fMask = RBBIM_COLORS;
  colours.clrFore = m_skin.GetColor(SKIN_BKG_TITLE_COLOR);
  colours.clrBack = m_skin.GetColor(SKIN_BKG_TITLE_COLOR);
  m_wndSearchReBar.SendMessage(RB_SETBANDINFOA, 1, reinterpret_cast<LPARAM>(&colours));

  if (!m_wndStatusBar.Create(this, kIndicators, 1, 0x100004)) return -1;
  m_wndStatusBar.SetDlgCtrlID(kStatusBarId);
  m_wndStatusBar.SetPaneWidth(0, lpCreateStruct->cx);
  m_wndStatusBar.Invalidate();

  CRect client;
  GetClientRect(&client);
  if (!m_wndViewContainer.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, kContainerId)) return -1;
  m_wndViewContainer.GetHabView()->SetBrowserObject(m_pIBrowser);
  m_history.Init(this);
  m_favorites.Init(this);
  // 1014 lies in neither id range of OnWorldCommand, so this opens world 0.
  OnWorldCommand(1014);
  ::SetMenu(m_hWnd, nullptr);
  if (HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(154)))
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  RecalcLayout();
  m_wndModeBar.SetFocus();
  CalcCaptionButtons();
  LoadSkin(&m_skin);
  return 0;
}

void CQVMainFrame::PrepareMenu(CMenu* menu) {
  if (CMenu* first = menu->GetSubMenu(0)) {
    for (UINT id = 32704; id <= 32711; ++id) first->DeleteMenu(id, MF_BYCOMMAND);
    first->DeleteMenu(4, MF_BYPOSITION);
    // Each deletion moves the later items up: deleting position 5 three times takes three
    // neighbours, those at 5, 6 and 7 when the loop begins.
    for (int i = 0; i < 3; ++i) first->DeleteMenu(5, MF_BYPOSITION);
  }
  if (CMenu* third = menu->GetSubMenu(2)) third->DeleteMenu(3, MF_BYPOSITION);
  menu->DeleteMenu(2, MF_BYPOSITION);
  // The popup at position 2 has just gone, so 2 now names the one that stood at 3; likewise 5
  // below names the former 6.
  if (CMenu* options = menu->GetSubMenu(2)) {
    DWORD media = 0, bubbles = 0, font = 0;
    COXRegistry key;
    if (key.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ)) {
      key.GetDWORDValue(QV_VAL_MEDIA, media);
      key.GetDWORDValue(QV_VAL_INFO_BULLE, bubbles);
      key.GetDWORDValue(QV_VAL_FONT, font);
    }
    options->DeleteMenu(32737, MF_BYCOMMAND);
    options->DeleteMenu(32733, MF_BYCOMMAND);
    if (bubbles) options->CheckMenuItem(32731, MF_BYCOMMAND | MF_CHECKED);
    // Font 0, 1 or 2 checks item 32734, 32735 or 32736; a larger stored value checks none. A
    // missing value leaves 0.
    if (font <= 2) options->CheckMenuItem(32734 + font, MF_BYCOMMAND | MF_CHECKED);
    int skins = 0;
    CFileFind find;
    // FindNextFile must run before the entry's attributes can be read, and its result tells
    // whether another follows, so the last entry is still counted.
    for (BOOL more = find.FindFile(g_strGuiPath + "Skins\\*.*"); more;) {
      more = find.FindNextFile();
      if (find.IsDirectory() && !find.IsDots()) ++skins;
    }
    if (skins < 2) options->DeleteMenu(32732, MF_BYCOMMAND);
  }
  if (CMenu* fifth = menu->GetSubMenu(5)) fifth->DeleteMenu(2, MF_BYPOSITION);
}

// Searches depth first and returns the menu that directly holds id, not the item; null when it is
// nowhere or menu is null. GetMenuItemID gives -1 for an item that opens a submenu, so that item's
// own id is read with GetMenuItemInfo before the search goes down.
CMenu* CQVMainFrame::FindMenuContaining(CMenu* menu, UINT id) {
  if (!menu) return nullptr;
  int count = static_cast<int>(menu->GetMenuItemCount());
  for (int i = 0; i < count; ++i) {
    UINT itemId = menu->GetMenuItemID(i);
    if (itemId == id) return menu;
    if (itemId == static_cast<UINT>(-1)) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_ID;
      if (menu->GetMenuItemInfo(static_cast<UINT>(i), &info, TRUE) && info.wID == id) return menu;
      if (CMenu* found = FindMenuContaining(menu->GetSubMenu(i), id)) return found;
    }
  }
  return nullptr;
}

// Windows sends the frame the id of an owner-drawn menu item but not its menu, so the menu is
// searched for: in the context menu while one is set, else in the menu bar's. For controls, the
// child gets the message reflected first and the base class takes it when the child declines.
void CQVMainFrame::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (lpMeasureItemStruct->CtlType == ODT_MENU) {
    CMenu* menu = m_pContextMenu ? m_pContextMenu : CMenu::FromHandle(m_wndMenuBar.GetMenuHandle());
    if (CMenu* holder = FindMenuContaining(menu, lpMeasureItemStruct->itemID)) holder->MeasureItem(lpMeasureItemStruct);
    return;
  }
  if (CWnd* child = GetDescendantWindow(nIDCtl, TRUE)) {
    LRESULT result = 0;
    if (child->SendChildNotifyLastMsg(&result)) return;
  }
  CFrameWnd::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

// ---- Routing ----

BOOL CQVMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (m_wndViewContainer.GetSafeHwnd() && m_wndViewContainer.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra && OnUpdateCommand(static_cast<CCmdUI*>(pExtra)))
    return TRUE;
  if (nCode == CN_COMMAND) {
    // A registered message number of 0 means there is none, and is tested so that it does not
    // match command id 0. Command ids carry 16 bits, hence the mask.
    const bool skin = WM_USER_CHANGESKIN && nID == (WM_USER_CHANGESKIN & 0xFFFF);
    // The frame's command ranges are all taken, so their bar buttons and
    // menu items stay enabled; the ids without an action are ignored.
    bool flash = false;
    for (UINT id : {WM_USER_ALL, WM_USER_PAYS, WM_USER_WORLD}) flash = flash || (id && nID == (id & 0xFFFF));
    const bool taken = (nID >= 1000 && nID <= 1050) || (nID >= 32700 && nID <= 32999) ||
                       (nID >= 59392 && nID <= 59442) || nID == 57666 || nID == 57670 || skin || flash;
    if (taken) {
      // With pHandlerInfo set, the caller is asking whether a handler exists; the answer is TRUE
      // but the command must not run.
      if (!pHandlerInfo) OnFrameCommand(nID);
      return TRUE;
    }
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Enables a mode command when the bar is not in that mode already and the current world has it.
// With world 3 and mode 0, 1007 is disabled by the mode, 1008 is enabled, and 1009 is disabled
// because 3 is not in its list. Ids outside the two ranges return FALSE and are left to the later
// handling.
BOOL CQVMainFrame::OnUpdateCommand(CCmdUI* pCmdUI) {
  const UINT id = pCmdUI->m_nID;
  if (!((id >= 32700 && id <= 32762) || (id >= 1000 && id <= 3014))) return FALSE;
  const int w = m_wndModeBar.GetWorld();
  const int mode = m_wndModeBar.GetMode();
  auto in = [w](std::initializer_list<int> worlds) { return std::find(worlds.begin(), worlds.end(), w) != worlds.end(); };
  // The mode bar's controls follow the bar's own rules; the others come
  // with the frame's commands and keep the class library's default.
  switch (id) {
    case 1000: pCmdUI->Enable(mode != 1); break;
    case 1007:
    case 32701: pCmdUI->Enable(mode != 0 && in({0, 1, 2, 4, 5, 7})); break;
    case 1008:
    case 32702: pCmdUI->Enable(mode != 1 && in({0, 1, 3, 6})); break;
    case 1009:
    case 32703: pCmdUI->Enable(mode != 2 && in({0, 6})); break;
    case 3012: pCmdUI->Enable(TRUE); break;
    case 3013: pCmdUI->Enable(w != 2); break;
    case 3014: pCmdUI->Enable(in({0, 1, -1})); break;
    case 32705: case 32706: case 32707: case 32708: case 32709: case 32710: case 32711: pCmdUI->Enable(FALSE); break;
    default: return OnUpdateReadingCommand(pCmdUI);
  }
  return TRUE;
}

BOOL CQVMainFrame::OnFrameCommand(UINT id) {
  if (WM_USER_CHANGESKIN && id == (WM_USER_CHANGESKIN & 0xFFFF)) {
    OnChangeSkin();
    return TRUE;
  }
  if ((id >= 1017 && id <= 1024) || (id >= 32704 && id <= 32711) || id == 1014 || id == 32700) {
    OnWorldCommand(id);
    return TRUE;
  }
  switch (id) {
    case 32732: OnSkinChooser(); return TRUE;
    case 32713: QuitWithConfirmation(); return TRUE;
    default: return OnReadingCommand(id) || OnOptionsCommand(id);
  }
}

// Switches the frame to another world. Toolbar and menu ids map to the same number: 1019 and 32706
// both give 2, whose title is string 61303; an id outside both ranges gives world 0. The mode bar,
// side panes and view are told in that order, after the old renderer has been dealt with.
int CQVMainFrame::OnWorldCommand(UINT id) {
  m_bWorldCommandRan = TRUE;
  int world = 0;
  if (id >= 1017 && id <= 1024) world = static_cast<int>(id) - 1017;
  if (id >= 32704 && id <= 32711) world = static_cast<int>(id) - 32704;
  CQVHabView* view = m_wndViewContainer.GetHabView();
  // The state is saved here because the renderer may be released a few lines below.
  if (view->GetRenderer()) SaveRendererState();
  CString title;
  title.LoadString(61301 + world);
  m_wndTitleBand.SetText(title);
  if (!IsRendererOfRole(QV_VAL_CLSID_HABMODE2, view->m_clsidHabilleur) &&
      !IsRendererOfRole(QV_VAL_CLSID_HABLISTE, view->m_clsidHabilleur))
    view->ReleaseRenderer();
  m_wndViewContainer.UnpinSidePanels();
  m_wndViewContainer.SetSidePanelsShown(TRUE, FALSE);
  m_wndTitleBand.SetTitle("");
  m_wndTitleBand.Invalidate();
  m_wndModeBar.SetWorld(world);
  SaveRendererState();
  m_wndViewContainer.GetNavPanes()->SetWorld(world);
  view->SetViewMode(world);
  return 0;
}

BOOL CQVMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_SYSCHAR || pMsg->message == WM_MENUCHAR) {
    OnMenuChar(static_cast<UINT>(pMsg->wParam), static_cast<UINT>(pMsg->lParam), nullptr);
    return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// The menu sits in a toolbar and no longer on the window, so the system cannot match Alt plus a
// letter itself: the menu bar is tried first, then the base class.
LRESULT CQVMainFrame::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
  if (m_wndMenuBar.GetSafeHwnd() && m_wndMenuBar.TranslateMnemonic(static_cast<int>(nChar))) return 0xFFFF0002;
  return CFrameWnd::OnMenuChar(nChar, nFlags, pMenu);
}

LRESULT CQVMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Dispatch(message, wParam, lParam, &result)) return result;
  return CQVSingleInstanceFrame::WindowProc(message, wParam, lParam);
}

// Returns TRUE with the result filled when the message was used up here. Message 0 is refused at
// once, because a registered number that is still 0 would match it.
BOOL CQVMainFrame::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The registered messages of the frame's table, in its order; the
  // standard ones go to their virtual handlers.
  if (message == 0) return FALSE;
  if (DispatchReading(message, wParam, lParam, result)) return TRUE;
  if (message == WM_RESIZEFRAME || message == IDC_AFTER_TRACKING) {
    ResizeToMinimum();
    *result = 0;
    return TRUE;
  }
  if (message == MSWHEEL_ROLLMSG) {
    // The casts through short keep the sign: on a monitor left of the primary one, 0xFF9C must be
    // read as -100, not 65436.
    WheelTo(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
            CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY && wParam == kStatusBarId) {
    auto* notify = reinterpret_cast<QV_NMSTATUSPOS*>(lParam);
    if (notify && notify->hdr.code == QV_SBN_POSCHANGED) {
      if (notify->reserved) ResizeToMinimum();
      *result = 0;
      return TRUE;
    }
  }
  return FALSE;
}

// ---- Size rules ----

void CQVMainFrame::AdjustToMinimumSize(RECT* rect, UINT edge) {
  CSize minimum = m_wndViewContainer.GetSafeHwnd() ? m_wndViewContainer.GetMinTrackSize() : CSize(0, 0);
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  auto height = [](CWnd& wnd) {
    if (!wnd.GetSafeHwnd()) return 0;
    CRect r;
    wnd.GetWindowRect(&r);
    return r.Height();
  };
  int extra = height(m_wndStatusBar) + height(m_wndMenuReBar) + (metrics.iCaptionHeight + 2) + height(m_wndSearchReBar) + 15;
  if (rect->right - rect->left < minimum.cx) {
    // The edge being dragged is the one that moves. With a minimum of 700 and a rectangle from 100
    // to 500, dragging the left edge sets left to 500 - 700 - 8 = -208; otherwise right becomes
    // 100 + 700 + 8 = 808.
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
      rect->left = rect->right - minimum.cx - 8;
    else
      rect->right = rect->left + minimum.cx + 8;
  }
  if (rect->bottom - rect->top < extra + minimum.cy) {
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
      rect->top = rect->bottom - extra - minimum.cy;
    else
      rect->bottom = rect->top + extra + minimum.cy;
  }
}

void CQVMainFrame::OnSizing(UINT fwSide, LPRECT pRect) {
  AdjustToMinimumSize(pRect, fwSide);
  // A second floor for content that asks for less: the frame is kept at 800 by 600, the same least
  // size PreCreateWindow starts from.
  pRect->right = std::max(pRect->right, pRect->left + 800);
  pRect->bottom = std::max(pRect->bottom, pRect->top + 600);
  CFrameWnd::OnSizing(fwSide, pRect);
}

void CQVMainFrame::OnSize(UINT nType, int cx, int cy) {
  // Leaving the minimised or maximised state starts a 10 ms timer, and OnTimer then applies the
  // minimum size, once this size change has been handled.
  if (nType == SIZE_RESTORED && m_bWasMinMax) {
    SetTimer(m_nRestoreTimer, 10, nullptr);
    m_bWasMinMax = FALSE;
  }
  if (nType == SIZE_MINIMIZED || nType == SIZE_MAXIMIZED) m_bWasMinMax = TRUE;
  CFrameWnd::OnSize(nType, cx, cy);
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPaneWidth(0, cx);
  CalcCaptionButtons();
  OnNcPaint();
}

// Grows a window that is too small and keeps its top left corner: WMSZ_RIGHT makes the right and
// bottom edges give way. A window large enough keeps its size.
void CQVMainFrame::ResizeToMinimum() {
  CRect r;
  GetWindowRect(&r);
  AdjustToMinimumSize(&r, WMSZ_RIGHT);
  SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void CQVMainFrame::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == m_nRestoreTimer) {
    KillTimer(m_nRestoreTimer);
    ResizeToMinimum();
  }
  CFrameWnd::OnTimer(nIDEvent);
}

// ---- Wheel ----

BOOL CQVMainFrame::OnMouseWheel(UINT nFlags, short zDelta, CPoint point) {
  WheelTo(nFlags, zDelta, point);
  return 1;
}

// Sends a wheel turn to the pane under the pointer, whichever window has the focus. The first
// match takes it, so the popup and the light viewer win over the view where they overlap it; over
// none of them the turn is dropped.
void CQVMainFrame::WheelTo(UINT keys, short delta, CPoint point) {
  CRect frame;
  GetWindowRect(&frame);
  CQVNavPanes* panes = m_wndViewContainer.GetNavPanes();
  if (InWindow(panes->GetResultView(), frame, point)) {
    panes->GetResultView()->HandleMouseWheel(keys, delta, point);
  } else if (InWindow(panes->GetMapDocView(), frame, point)) {
    panes->GetMapDocView()->HandleMouseWheel(keys, delta, point);
  } else if (m_pPopupFrame && InWindow(m_pPopupFrame, frame, point)) {
    m_pPopupFrame->RouteMouseWheel(static_cast<WORD>(keys), delta, point.x, point.y);
  } else if (m_pLightViewer && InWindow(m_pLightViewer, frame, point)) {
    m_pLightViewer->RouteMouseWheel(static_cast<WORD>(keys), delta, point.x, point.y);
  } else if (InWindow(m_wndViewContainer.GetHabView(), frame, point)) {
    m_wndViewContainer.GetHabView()->RouteMouseWheel(static_cast<WORD>(keys), delta, point.x, point.y);
  }
}

void CQVMainFrame::OnSetFocus(CWnd* pOldWnd) {
  (void)pOldWnd;
  // Passes the focus on, as the frame has nothing to type into: to the result view, or to the mode
  // bar in mode 1 or before the container exists.
  if (m_wndViewContainer.GetSafeHwnd() && m_wndModeBar.GetMode() != 1) {
    if (m_wndViewContainer.GetNavPanes()->GetResultView()->GetSafeHwnd())
      m_wndViewContainer.GetNavPanes()->GetResultView()->SetFocus();
  } else if (m_wndModeBar.GetSafeHwnd()) {
    m_wndModeBar.SetFocus();
  }
}

// TRUE tells Windows the background is done, so nothing is painted under the child windows and
// they do not flicker.
BOOL CQVMainFrame::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- End ----

void CQVMainFrame::OnClose() { Quit(); }

void CQVMainFrame::OnSysCommand(UINT nID, LPARAM lParam) {
  // The system uses the low four bits of nID itself, so they are masked off: 0xF063 still counts
  // as SC_CLOSE, 0xF060.
  if ((nID & 0xFFF0) == SC_CLOSE) {
    Quit();
    return;
  }
  CFrameWnd::OnSysCommand(nID, lParam);
}

// DestroyWindow runs OnDestroy before it returns, and a frame window deletes itself at the end of
// its destruction. After that call no member may be touched, which is why m_nCloseState is set
// first.
void CQVMainFrame::Quit() {
  m_nCloseState = 0;
  if (GetSafeHwnd()) DestroyWindow();
  ::PostQuitMessage(0);
}

void CQVMainFrame::OnDestroy() {
  CRect r;
  GetWindowRect(&r);
  if (m_pLightViewer && m_pLightViewer->GetSafeHwnd()) m_pLightViewer->DestroyWindow();
  // A minimised window's rectangle is no usable size, so nothing is stored. When maximised, the
  // flag alone is written and the last normal size stays for PreCreateWindow to read.
  if (!IsIconic()) {
    COXRegistry options;
    if (options.Open(HKEY_LOCAL_MACHINE, OptionsKey(), QV_KEY_READWRITE)) {
      BOOL maximised = IsZoomed();
      options.SetDWORDValue(QV_VAL_MAX_SIZE, maximised ? 1 : 0);
      if (!maximised) {
        options.SetDWORDValue(QV_VAL_CX, static_cast<DWORD>(r.Width()));
        options.SetDWORDValue(QV_VAL_CY, static_cast<DWORD>(r.Height()));
      }
    }
  }
  CFrameWnd::OnDestroy();
  for (CWnd* wnd : std::initializer_list<CWnd*>{&m_wndModeBar, &m_wndTitleBand, &m_wndSearchReBar, &m_wndMenuReBar,
                                                &m_wndStatusBar, &m_wndMenuBar, &m_wndViewContainer})
    if (wnd->GetSafeHwnd()) wnd->DestroyWindow();
  if (m_pSkinChooser && m_pSkinChooser->GetSafeHwnd()) m_pSkinChooser->DestroyWindow();
  // The history lasts until the window closes unless the preferences keep it.
  COXRegistry options;
  std::vector<BYTE> preferences;
  // The history is kept when the value has at least 6 bytes and byte 3 is not 0. A missing key, a
  // missing value, 5 bytes or fewer, or a 0 there clears it.
  if (!options.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ) ||
      !options.GetBinaryValue(QV_VAL_PREFERENCES, preferences) || preferences.size() <= 5 || !preferences[3])
    m_history.DeleteAllEntries();
}
