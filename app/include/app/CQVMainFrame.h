#pragma once
// CQVMainFrame: the viewer's one top-level window. It owns the menu bar and
// the button bars in two rebars, the mode bar with the search field, the
// title band, the status bar, the view container (document view and
// navigation panes), the search client and the served automation object
// (made before the window, so every renderer can be handed it). It paints
// its caption from the skin and passes a new skin on to every window.
//
// The platform has no message maps: WindowProc is the frame's dispatcher,
// taking the messages in the order of the frame's table (the first match
// wins) and leaving the rest to the class library.
//
// It is the main frame of start-up (QVInstallMainFrame) and the host of the
// display, search and panes libraries.

#include <memory>

#include "app/CQVHistoryBar.h"
#include "app/CQVDocumentBar.h"
#include "app/CQVModeBar.h"
#include "app/CQVNavigationBar.h"
#include "app/IQVAppFrame.h"
#include "bars/CQVMenuBar.h"
#include "bars/CQVRebBar.h"
#include "bars/CQVStatusBar.h"
#include "dialogs/commdlg.h"
#include "display/CQVViewContainer.h"
#include "display/IQVDisplayHost.h"
#include "display/IQVExportOwner.h"
#include "mfc/CImageList.h"
#include "panes/IQVPanesHost.h"
#include "search/IQVSearchHost.h"
#include "shell/stores/CQVFavorites.h"
#include "shell/stores/CQVHistory.h"
#include "shell/instance/CQVSingleInstanceFrame.h"
#include "shell/stores/IQVViewStoreHost.h"
#include "skin/CQVSkin.h"
#include "skinwindows/CQVTitleBand.h"

class CCmdUI;
class CQVDocRef;
class CQVArticleExport;
class CQVOutline;
class CQVResultList;
class CQVSearchClient;
class CQVSkinChooserDialog;
class CQVPopupFrame;
class CQVHabLight;
class CQVPreferencesDialog;
class CQVPrintOptionsDialog;
struct IQVViewerAutomation;

class CQVMainFrame : public CQVSingleInstanceFrame,
                     public IQVAppFrame,
                     public IQVDisplayHost,
                     public IQVSearchHost,
                     public IQVPanesHost,
                     public IQVViewStoreHost,
                     public IQVExportOwner {
 public:
  CQVMainFrame();
  ~CQVMainFrame() override;
  CQVMainFrame(const CQVMainFrame&) = delete;
  CQVMainFrame& operator=(const CQVMainFrame&) = delete;

  static IQVAppFrame* Make();
  // The frame of the running program (null when the main window is none).
  static CQVMainFrame* Get();
  // The document view shows the quiz.
  static BOOL IsQuizShown();

  using CFrameWnd::Create;
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void CalcCaptionButtons();

  // ---- Accessors other parts reach ----
  CQVViewContainer* GetViewContainer() { return &m_wndViewContainer; }
  int GetCurrentWorld() override { return m_wndModeBar.GetWorld(); }
  BOOL IsSearchCancelled() override { return m_bSearchCancelled; }
  void SetSearchCancelled(BOOL cancelled) override { m_bSearchCancelled = cancelled; }
  void SetStatusText(const CString& text) override;
  void SetPendingDocument(const CString& kind, const CString& name) override;
  void SetBranchKey(const CString& key) { m_strBranchKey = key; }
  void SetFullSearchText(const CString& text) { m_strFullSearchText = text; }
  void SetHypertextRequest(LPCSTR word, int x, int y);
  CString GetSearchText() override { return m_wndModeBar.GetSearchText(); }
  void SetModeBarWorld(int world) override { m_wndModeBar.SetWorld(world); }
  // Switches the current world (1017 + world, 32704 + world; 1014, 32700
  // and anything else: world 0).
  int OnWorldCommand(UINT id);
  // The light viewer's command target ("LIGHTHABVIEW" or empty).
  void SetCommandTarget(const CString& target) override { m_strCommandTarget = target; }

  // ---- Skin ----
  // Null applies a temporary default skin that no window keeps.
  void LoadSkin(CQVSkin* skin);
  CQVSkin& GetFrameSkin() { return m_skin; }
  CQVSkin* GetSkin() override { return &m_skin; }

  // ---- Size rules ----
  void AdjustToMinimumSize(RECT* rect, UINT edge);
  // The menu kept for the menu bar (PrepareMenu trims the loaded one).
  void PrepareMenu(CMenu* menu);
  static CMenu* FindMenuContaining(CMenu* menu, UINT id);

  // ---- Parts, for the tests ----
  CQVModeBar& GetModeBar() { return m_wndModeBar; }
  CQVMenuBar& GetMenuBar() { return m_wndMenuBar; }
  CQVNavigationBar& GetNavigationBar() { return m_wndNavigationBar; }
  CQVHistoryBar& GetHistoryBar() { return m_wndHistoryBar; }
  CQVDocumentBar& GetDocumentBar() { return m_wndDocumentBar; }
  CQVTitleBand& GetTitleBand() { return m_wndTitleBand; }
  CQVStatusBar& GetStatusBar() { return m_wndStatusBar; }
  CQVRebBar& GetMenuReBar() { return m_wndMenuReBar; }
  CQVRebBar& GetSearchReBar() { return m_wndSearchReBar; }
  CRect GetCloseRect() const { return m_rcClose; }
  CRect GetMinimizeRect() const { return m_rcMinimize; }
  CRect GetMaximizeRect() const { return m_rcMaximize; }
  int GetCloseState() const { return m_nCloseState; }
  HBITMAP GetCaptionBitmap() const { return m_hbmCaption; }
  CString GetPendingKind() const { return m_strPendingKind; }
  CQVSkinChooserDialog* GetSkinChooser() const { return m_pSkinChooser; }

  // ---- IQVAppFrame ----
  CFrameWnd* GetFrameWnd() override { return this; }
  // The program's or a second start's command line (RunCommandLine).
  void ParseCommandLine(const CString& commandLine) override;

  // ---- IQVDisplayHost ----
  IQVContentServer* GetContentServer() override;
  IQVSoundManager* GetSoundManager() override;
  LONG GetTypeId(int index) override;
  BOOL IsDebug() override;
  void SetStatusCode(UINT code) override;
  CString GetDataPath() override;
  CString GetAnalysedForm2() override;
  CString GetSearchFieldText() override { return GetSearchText(); }
  void SetAssociatedSource(LONG id, IQVResultSet* set) override;
  CWnd* GetMainFrame() override { return this; }
  void SetPendingHypertext(const CString& reference, LONG a, LONG b) override;
  void SetFullTextRequest(const CString& text) override { SetFullSearchText(text); }
  void SetBranchRequest(const CString& key) override { SetBranchKey(key); }
  BOOL GetDef(LONG id, LONG target, BOOL medical) override;
  void InitSound() override;
  void SetDocumentTitle(const CString& text) override;
  CWnd* SetLightViewerLegend(const CString& target, const CString& legend) override;
  void SetPanelDocumentText(const CString& target, const CString& legend) override;
  CString GetGuiPath() override;
  CString GetBinPath() override;
  CString GetRDataPath() override;

  // ---- IQVSearchHost ----
  int GetMaxResults() override;
  CString CorrectSpelling(const CString& query, const CString& misspelled) override;
  void SetQueryText(const CString& text) override;
  void SetResultsGrouped(BOOL grouped) override;
  void PlayHomeMovie(const CString& file) override;

  // ---- IQVPanesHost ----
  CQVSearchClient* GetSearchClient() override { return m_pSrvTraduct; }
  IQVViewerAutomation* GetViewerAutomation() override { return m_pIBrowser; }

  // ---- Search and command-line requests (CQVMainFrameSearch.cpp) ----
  // 0 for an empty line, else 1.
  int RunCommandLine(const CString& text);
  void SearchAndShow(const CString& query, int world);
  void OnSearchCommand();
  LRESULT OnCommandLineRelay();
  LRESULT OnSearchFullFromRenderer();
  LRESULT OnOpenBranch();

  // ---- Document requests (CQVMainFrameDocuments.cpp) ----
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void ShowInLightViewer(const CQVDocRef& ref);
  LRESULT OnPopupWithIdl(LONG id, BOOL check);
  LRESULT OnHypertextWnd(WPARAM id, NMHDR* header);
  LRESULT OnDoHypertext(const CString* word);
  // Tables (CQVMainFrameTables.cpp): the pending name's page extracted to
  // the cache (its path, empty when it cannot be) and shown.
  LRESULT OnOpenTableau(BOOL inLightViewer);
  CString ExtractTable(const CString& pendingName);
  static void UnzipBuffer(HGLOBAL in, DWORD length, HGLOBAL* out, DWORD* outLength);
  void SetTitleForType(LONG typeId);
  void SetTitleFromString(UINT id);
  void AddHistoryEntry(const CQVDocRef& entry) override;
  BOOL IsDisplayReady() const { return m_bDisplayReady; }
  BOOL IsLightReady() const { return m_bLightReady; }
  CQVHabLight* GetLightViewer() const { return m_pLightViewer; }
  CQVPopupFrame* GetPopupFrame() const { return m_pPopupFrame; }
  CQVHistory& GetHistory() { return m_history; }
  CQVFavorites& GetFavorites() { return m_favorites; }

  // ---- Copy and the basket (CQVMainFrameOutput.cpp) ----
  CQVArticleExport& GetExport();
  void CopyDocument();
  LRESULT OnCanCollectItem();
  LRESULT OnCollectItem();
  CWnd* GetMainWindow() override { return this; }
  IQVHabilleur* GetCentralRenderer() override;
  CSize GetCentralViewSize() override;
  BOOL GetLightViewer(IQVHabilleur** renderer, CRect* rect, CString* legend) override;
  IQVExportList* GetResultsList() override;
  IQVExportList* GetMapDocList() override;
  IQVExportList* GetOutline() override;
  int GetWorld() override { return GetCurrentWorld(); }
  int GetSearchMode() override { return m_wndModeBar.GetMode(); }

  // ---- IQVViewStoreHost (CQVMainFrameStores.cpp) ----
  CWnd* GetWindow() override { return this; }
  BOOL HasHistoryMenu() override;
  int GetModeBarWorld() override { return m_wndModeBar.GetWorld(); }
  int GetModeBarMode() override { return m_wndModeBar.GetMode(); }
  int GetSearchScope() override { return m_wndModeBar.GetSearchScope(); }
  CString GetTitleBandText() override { return m_wndTitleBand.GetText(); }
  CString GetTitleBandTitle() override { return m_wndTitleBand.GetTitle(); }
  void GetTreeSelection(int* pSelect, int* pParent) override;
  int GetResultSelection() override;
  int GetAssociatedTab() override;
  BOOL GetRendererState(CString& strState) override;
  void ShowWorldHome(int nWorld) override;
  void SetTitleBandText(const CString& strText) override { m_wndTitleBand.SetText(strText); }
  void RestoreExplore(int nWorld, int nSelect, int nParent) override;
  void SetSearchText(const CString& text) override { m_wndModeBar.SetSearchText(text); }
  void SetSearchOptions(BOOL bGrouped, int nScope) override;
  void ShowSearchResults(int nWorld, int nSelect) override;
  int DisplayFromHistory(const CQVDocRef& ref, int nSelect, int nTab, int nMode, const CString& strTitle,
                         const CString& strRendererState, BOOL bFromFavorite) override;
  void SetNeighbourTitles(const CString& strPrevious, const CString& strNext) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnClose() override;
  LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) override;
  void OnNcPaint() override;
  BOOL OnNcActivate(BOOL bActive) override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnSysCommand(UINT nID, LPARAM lParam) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnNcLButtonDown(UINT nHitTest, CPoint point) override;
  void OnNcLButtonUp(UINT nHitTest, CPoint point) override;
  void OnDestroy() override;
  void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void OnSizing(UINT fwSide, LPRECT pRect) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnSetFocus(CWnd* pOldWnd) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point) override;
  // Menu items take their state from the frame's rules alone; the
  // favourites and history popups are filled (CQVMainFrameCommands.cpp).
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;

 private:
  // Messages the frame posts to itself to destroy the light viewer (wParam
  // 0) or the pop-up (1) once they have notified their end.
  static constexpr UINT kDestroyViewer = WM_APP + 33;
  // Commands of the reading road (CQVMainFrameCommands.cpp): TRUE when taken.
  BOOL OnReadingCommand(UINT id);
  // The enabling rules of the reading road's commands (TRUE: set here).
  BOOL OnUpdateReadingCommand(CCmdUI* pCmdUI);
  // The movie's "all", "pays" and "world" commands (posted as commands).
  void OnFlashCommand(UINT id);
  // A new light viewer with the converter (given text) or the conjugation.
  void OpenLightTool(BOOL conjugation, const CString& text);
  LRESULT OnSetAssociatedDocument();
  LRESULT OnSetLoadLegend();
  // World 6 shows its legend renderer: the right panel stays closed.
  BOOL LegendRendererShown();
  // The view shows the home movie (its Flash container exists).
  BOOL IsHomeMovieShown();
  // A printable or copyable document: a renderer with more than one page
  // at 10 x 10.
  BOOL HasPagedRenderer();
  void OnPaneModeCommand(UINT id);
  // The document requests' common steps.
  void ClearDocumentMap();
  void InheritLightCapabilities();
  // DisplayElement, then the history entry or the world's home.
  int ShowAndRecord(const CQVDocRef& ref, int select, int mode, int code);
  // The shown renderer's state into the current history entry.
  void SaveRendererState();
  void DestroyLightViewer();
  void DestroyPopup();
  // A new light viewer, created and given the served object and the
  // view's flags; null when its window cannot be made.
  CQVHabLight* NewLightViewer(BOOL ready);
  void DebugMessage(LPCSTR text);
  // An associated web link: the notice when the preferences ask for it,
  // then BMW_PATH followed by the link's id in the system's browser.
  void OpenWebLink(LONG idl);
  // The frame's registered messages of the reading road; TRUE when taken.
  BOOL DispatchReading(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL OnListNotify(UINT id, NMHDR* header);
  BOOL OnViewerNotify(NMHDR* header);
  void EnsureSearchClient(LPCSTR debugText);
  // The "Preferences" byte at index (0 when the value is shorter).
  static BYTE PreferenceByte(int index);

  // The frame's own table after the container's routing; TRUE when taken.
  BOOL Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL OnFrameCommand(UINT id);
  // Enabling of the bar buttons and menu items of the frame's ranges.
  BOOL OnUpdateCommand(CCmdUI* pCmdUI);
  void OnChangeSkin();
  void OnSkinChooser();
  void WheelTo(UINT keys, short delta, CPoint point);
  void ResizeToMinimum();
  void RedrawCaptionButtons();
  void ResetCaptionButtons(BOOL redraw);
  // Command 32713 and the caption's close button: the quit notice when the
  // preferences ask for it, then the window ends and the loop with it.
  void QuitWithConfirmation();
  void Quit();
  void WriteSkinName();
  void ForwardSkinToAssistant();

  IQVViewerAutomation* m_pIBrowser = nullptr;
  CQVSearchClient* m_pSrvTraduct = nullptr;
  CQVPopupFrame* m_pPopupFrame = nullptr;
  CString m_strHypertextWord;
  int m_nHypertextX = 0, m_nHypertextY = 0;
  CString m_strBranchKey;
  CString m_strFullSearchText;
  CString m_strCommandTarget;
  CString m_strPendingKind;
  CString m_strPendingName;
  BOOL m_bLightReady = TRUE;
  BOOL m_bDisplayReady = TRUE;
  CQVStatusBar m_wndStatusBar;
  CQVHabLight* m_pLightViewer = nullptr;
  CQVRebBar m_wndMenuReBar;
  CQVRebBar m_wndSearchReBar;
  CQVModeBar m_wndModeBar;
  CQVTitleBand m_wndTitleBand;
  CQVHistoryBar m_wndHistoryBar;
  CQVDocumentBar m_wndDocumentBar;
  CQVNavigationBar m_wndNavigationBar;
  CQVViewContainer m_wndViewContainer;
  CQVMenuBar m_wndMenuBar;
  CQVSkin m_skin;
  CQVSkinChooserDialog* m_pSkinChooser = nullptr;
  CQVPreferencesDialog* m_pPreferencesDialog = nullptr;
  HBITMAP m_hbmToolbarBack = nullptr;
  HBITMAP m_hbmSearchBack = nullptr;
  HBITMAP m_hbmTitleBack = nullptr;
  CImageList m_imlMenuImages;
  BOOL m_bSearchCancelled = FALSE;
  BOOL m_bWasMinMax = FALSE;
  BOOL m_bWorldCommandRan = FALSE;
  CImageList m_imlClose;
  int m_nCloseState = 0;
  CImageList m_imlMinimize;
  int m_nMinimizeState = 0;
  CImageList m_imlMaximize;
  int m_nMaximizeState = 0;
  CRect m_rcCaption, m_rcCaptionButtons, m_rcMinimize, m_rcMaximize, m_rcClose;
  HBITMAP m_hbmCaption = nullptr;
  CSize m_sizeCaption{0, 0};
  CQVPrintOptionsDialog* m_pPrintOptions = nullptr;
  UINT m_nRestoreTimer = 1212;
  PAGESETUPDLG m_psd{};
  BOOL m_bPageSetupUnset = TRUE;
  CQVHistory m_history;
  CQVFavorites m_favorites;
  // Counts the light viewers and pop-ups made: a posted destroy names the
  // one it was posted for.
  UINT m_nViewerGeneration = 0;
  UINT m_nPopupGeneration = 0;
  std::unique_ptr<CQVArticleExport> m_export;
  std::unique_ptr<IQVExportList> m_resultsExport, m_pathExport, m_outlineExport;
};

// Makes the main frame the one start-up creates.
void QVInstallMainFrame();
