#pragma once
// CQVHabView: the central document view "HabView" of the view container.
// It shows one document at a time through the renderer the content server
// names for it (an outside COM object drawing in its own child window), or
// a fixed renderer of a view mode, or a Flash movie.
//
// The display road (CQVHabViewDisplay.cpp), DisplayElement, is the one
// every request to show a document in the main window ends in. It reaches
// the application, the main frame and the search client only through the
// display host (IQVDisplayHost.h). It reports to the parent frame:
//   WM_NOTIFY (wParam 3000, NMHDR {view, 3000, -12})  the display ended,
//       on every exit: the frame's "display ready" flag depends on it;
//   WM_NOTIFY (wParam WM_NORESOURCES, NMHDR {view, WM_NORESOURCES, 0})
//       after it, when the renderer needs more system resources than are free;
//   WM_RESIZEFRAME (0, 0)  a new renderer wants more room than the view has;
// and to its parent window WM_USER_CHANGETITLE (0, the title's LPCSTR).

#include "base/windef.h"
#include "com/unknwn.h"
#include "mfc/afxwin.h"

class CQVDocRef;
class CQVDocRefArray;
class CQVFlashContainer;
class CQVSkin;
struct IQVHabilleur;
struct IQVViewerAutomation;

class CQVHabView : public CWnd {
 public:
  // Control id of the display-ended notification and its code.
  static constexpr UINT kNotifyId = 3000;
  static constexpr int kDisplayEnded = -12;
  // Width given to the renderer beside the Flash container (of 820).
  static constexpr int kMoviePart = 300;

  CQVHabView();
  ~CQVHabView() override;

  // Creates the window "HabView" (its own class: CS_HREDRAW, CS_VREDRAW,
  // CS_DBLCLKS and the arrow cursor).
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  using CWnd::Create;

  // Shows a document: 0 when shown, non-zero when not (1, or the renderer's
  // window-creation failure). A non-empty title replaces the document's
  // own; the state text goes to the renderer.
  int DisplayElement(const CQVDocRef& ref, const CString& title, const CString& state);
  // DisplayElement of entry index; 1 for an index outside the array.
  int DisplayElementAt(CQVDocRefArray& refs, int index, const CString& title, const CString& state);
  // The sound rule of the next display from the other host's two flags:
  // 1 when its sound flag is clear, else -1 when it is exclusive, else 0.
  void InheritCapabilities(BOOL soundGiven, BOOL exclusive);
  // Clears both sound flags and releases the renderer.
  void ReleaseRenderer();
  // The display options changed: the renderer is told.
  void ApplyDisplayOptions();
  // Keeps the skin and gives a shown renderer its folder.
  void SetSkin(CQVSkin* skin);
  // Keeps the viewer's automation object (not owned); null is ignored.
  void SetBrowserObject(IQVViewerAutomation* browser);
  // The renderer's state text (IQVHabilleur2); TRUE when it answered S_OK.
  BOOL GetRendererState(CString& state);
  BOOL SetRendererState(const CString& state);
  // A text for the renderer (IQVHabilleur::LoadDocument), when one is shown.
  void SendRendererText(const CString& text);
  // The renderer's preferred size (300 more in width beside the Flash
  // container); 200 by 200 without a renderer.
  void GetPreferredSize(LONG& width, LONG& height);
  // Sends a wheel turn to the view's children when a renderer is shown, the
  // view mode is not 1 and the screen point lies in the view.
  void RouteMouseWheel(WORD keys, short delta, int x, int y);
  // Shows a table file or a generated page through the table renderer;
  // TRUE when shown.
  BOOL OpenTableFile(const CString& path);
  // Whether a document type belongs to the current view mode.
  BOOL IsTypeOfCurrentMode(LONG base);

  // ---- View modes (CQVHabViewModes.cpp) ----
  // The home movie in the interface folder.
  static constexpr char kHomeMovie[] = "ge\\accueil.swf";
  // One mode per world (0-7): a frame of the home movie (156 + 78 x mode;
  // mode 1 with the media list beside it), or mode 2's atlas renderer; any
  // other value makes the home movie anew. Each mode but 0 records a visit
  // in the history (IQVDisplayHost::AddHistoryEntry).
  void SetViewMode(int mode);
  void ShowMode(int mode);
  void ShowHomeFrame(int frame);
  // A movie of the interface folder in a new Flash container; an empty path
  // is the home movie, at frame 0 the first time and 12 afterwards.
  void ShowMovie(int frame, const CString& path);
  void PlayMovie();
  void ShowMediaPanel();
  // The media documents of an article through the list renderer.
  void ShowDocumentList(CQVDocRefArray& refs);
  void ShowQuiz();
  // The all-items renderer of world 4, 5 or 7; other worlds change nothing.
  void ShowWorldAll(int world);
  // Mode 5: a quotation of the catalogue "CITATION.Cat" in the movie's
  // variable "cit".
  void ShowQuoteOfTheDay();
  // The index of the quotation a random value picks among count (0..count-1;
  // -1 when count is 0): (count - 1) * random / QV_RAND_MAX in 64 bits.
  static int PickQuotation(int count, int random);
  // The variable text of a quotation record's markup.
  static CString QuotationText(LPCSTR markup);

  // The renderer shown (not AddRef'd; null when none): what copy and print use.
  IQVHabilleur* GetRenderer() const { return m_pHabilleur; }

  BOOL m_bSoundGiven = FALSE;       // the shown renderer received the sound manager
  BOOL m_bExclusiveSound = FALSE;   // ... and holds it alone
  int m_nSoundRule = 1;             // 1 free, 0 shared, -1 held alone elsewhere
  CString m_strNewMovie;
  BOOL m_bFirstShow = TRUE;
  IQVHabilleur* m_pHabilleur = nullptr;  // one reference held
  CLSID m_clsidHabilleur = GUID_NULL;
  IQVViewerAutomation* m_pBrowser = nullptr;  // not owned
  CQVSkin* m_pSkin = nullptr;                 // not owned
  int m_nViewMode = -1;                       // 0-7, -1 none
  BOOL m_bForceNewHabilleur = FALSE;
  CString m_strMovie;
  // The Flash container of the view modes (a child window; owned).
  CQVFlashContainer* m_pFlash = nullptr;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;

 private:
  // ---- The display road's steps (CQVHabViewDisplay.cpp) ----
  void NotifyDisplayEnded();
  // Code 0 for the display road, 2 for the view modes.
  void NotifyNoResources(int code = 0);
  void SetStatus(UINT code);
  // A developer message box, shown in Debug mode only.
  void DebugMessage(LPCSTR text);
  // A string of the resource library in the program's message box.
  void ShowString(UINT id);
  // The sound rule for a new renderer of class clsid; FALSE when it refuses
  // the renderer (which the caller then releases).
  BOOL ApplySoundRule(REFCLSID clsid, LONG kind);
  // The preferred size grows the frame when it is larger; then the window
  // is created at the client size. The creation's result.
  HRESULT MountRenderer();
  CWnd* NotifyTarget() const;
  void DestroyFlash();
  BOOL IsTypeIndex(LONG base, std::initializer_list<int> indexes) const;
  // ---- View modes' steps ----
  // The shown renderer's resource needs (percentage + 5) are free.
  BOOL HasResourcesForRenderer();
  // Creates the renderer of a role into m_pHabilleur; FALSE when it cannot.
  BOOL CreateRoleRenderer(LPCSTR role, CLSID* clsid = nullptr);
  void AddModeHistory(int typeIndex, LONG idArticle = 0);
  void ShowAtlasMode();
  void SendTitle(const CString& title);
};
