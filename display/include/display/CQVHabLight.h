#pragma once
// CQVHabLight: the light viewer, a top-level skinned tool window "HabLight"
// beside the main window that shows one document through one renderer: its
// own caption with a close button, a 22-pixel tool band (copy, print, and
// the legend button once a legend came), the renderer's window, and a legend
// band at the foot with the legend text and two text buttons. The main
// frame makes a new one for every request (a document, the converter, the
// conjugation table, a table or script file) and destroys the old one.
//
// It talks to its parent window (the main frame) only through
//   WM_NOTIFY (wParam 3000, NMHDR {viewer, 3000, code}):
//     -10  a display attempt ended (not after a resource shortage),
//       1  the open-in-view button: show the document in the central view,
//      -1  a close button: destroy the viewer;
//   WM_NOTIFY (wParam WM_NORESOURCES, NMHDR {viewer, WM_NORESOURCES, 1})
//       the renderer needs more system resources than are free;
//   WM_COMMAND posted for the commands 1012 to 1060 of its children (copy
//       1012, print 1013), after telling the host that the next copy or
//       print is meant for it ("LIGHTHABVIEW").
// After sending 1 or -1 the viewer touches nothing of its own: the frame
// must destroy it from a message it posts to itself, never inside the
// notification (a button of the viewer is still in its click then).
//
// The display roads (CQVHabLightDisplay.cpp) reach the application through
// the display host (IQVDisplayHost.h).

#include <initializer_list>

#include "base/windef.h"
#include "basic/QVBitmapButton.h"
#include "com/unknwn.h"
#include "mfc/CGdiObject.h"
#include "mfc/CImageList.h"
#include "mfc/afxwin.h"

class CQVDocRef;
class CQVDocRefArray;
class CQVResultList;
class CQVSkin;
class CQVTextEngine;
struct IQVHabilleur;
struct IQVViewerAutomation;

class CQVHabLight : public CWnd {
 public:
  // The notifications' id and codes.
  static constexpr UINT kNotifyId = 3000;
  static constexpr int kDisplayEnded = -10;
  static constexpr int kOpenInView = 1;
  static constexpr int kClosed = -1;
  // Command ids.
  static constexpr UINT kCopy = 1012;
  static constexpr UINT kPrint = 1013;
  static constexpr UINT kFirstForwarded = 1012;
  static constexpr UINT kLastForwarded = 1060;
  static constexpr UINT kLegendPanel = 1061;
  static constexpr UINT kOpenInViewButton = 3002;
  static constexpr UINT kCloseButton = 3006;
  static constexpr UINT kLegendListId = 12345;
  // Heights of the tool band and, at least, of the legend band.
  static constexpr int kToolBand = 22;
  static constexpr int kLegendMin = 50;
  // The legend panel's size, below the legend button.
  static constexpr int kPanelWidth = 250;
  static constexpr int kPanelHeight = 270;
  // Smallest renderer the display road makes.
  static constexpr int kMinRenderer = 350;

  CQVHabLight();
  ~CQVHabLight() override;
  CQVHabLight(const CQVHabLight&) = delete;
  CQVHabLight& operator=(const CQVHabLight&) = delete;

  // Creates the hidden window over the parent (its owner), 700 x 700 at
  // (100, 100), or 85 % of a wider parent's client size at (0, 0).
  BOOL Create(CWnd* parent, CQVSkin* skin);
  using CWnd::Create;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void SetSkin(CQVSkin* skin);
  // Keeps the viewer's automation object (not owned); null is ignored.
  void SetBrowserObject(IQVViewerAutomation* browser);
  // The sound rule of the next display from the central view's flags.
  void InheritCapabilities(BOOL soundGiven, BOOL exclusive);

  // Shows a document: 0 when shown, the renderer's failure when its window
  // could not be made, E_POINTER (negative) on any other failure. An empty
  // title is filled with the title the road found; the state is not used.
  HRESULT DisplayReference(const CQVDocRef& ref, CString& title, CString& state);
  HRESULT DisplayElement(CQVDocRefArray& refs, int index, CString& title, CString& state);
  // The fixed renderers: the converter (preset with text), the conjugation
  // table, and a table or script file (FALSE when the file cannot be read or
  // the renderer made).
  void OpenConverter(const CString& text);
  void OpenConjugation();
  BOOL OpenTableFile(const CString& path);

  // A legend a renderer sets ("popup|" + legend as target): the text after
  // the target's first "|" and a second text for the legend panel. The
  // caller then posts WM_SETLOADLEGEND.
  void SetLegend(BSTR target, BSTR legend);
  void ApplyDisplayOptions();
  // The caption's title text, as a renderer names its document.
  void SetCaptionText(const CString& text);
  // A wheel turn at a screen point: to the legend panel when it is open,
  // else to the direct children, when the point lies in the client area.
  void RouteMouseWheel(WORD keys, short delta, int x, int y);
  void ReleaseRenderer();

  // What the main frame and the tests read.
  IQVHabilleur* GetRenderer() const { return m_pHabilleur; }
  const CQVDocRef& GetDocRef() const { return *m_pDocRef; }
  const CString& GetCaptionText() const { return m_strCaption; }
  const CString& GetLegendText() const { return m_strLegend; }
  const CString& GetSecondLegendText() const { return m_strLegend2; }
  CRect GetRendererRect() const { return m_rcRenderer; }
  int GetLegendHeight() const { return m_nLegendHeight; }
  CRect GetCloseRect() const { return m_rcClose; }
  int GetCloseState() const { return m_nCloseState; }
  CQVResultList* GetLegendPanel() const { return m_pLegendList; }
  BOOL IsLegendPanelShown() const { return m_bLegendShown; }
  BOOL IsWordRenderer() const { return m_pHabilleur && !m_bNotWordRenderer; }
  QVBitmapButton& GetCopyButton() { return m_btnCopy; }
  QVBitmapButton& GetPrintButton() { return m_btnPrint; }
  QVBitmapButton& GetOpenInViewButton() { return m_btnOpenInView; }
  QVBitmapButton& GetCloseButton() { return m_btnClose; }
  QVBitmapButton& GetLegendButton() { return m_btnLegend; }
  // The renderer's window (null without one).
  HWND RendererWindow() const;

  BOOL m_bSoundGiven = FALSE;      // the shown renderer received the sound manager
  BOOL m_bExclusiveSound = FALSE;  // ... and holds it alone
  int m_nSoundRule = 1;            // 1 free, 0 shared, -1 held alone elsewhere

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  void OnNcPaint() override;
  BOOL OnNcActivate(BOOL active) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnNcLButtonDown(UINT hitTest, CPoint point) override;
  void OnNcLButtonUp(UINT hitTest, CPoint point) override;
  void OnSetFocus(CWnd* old) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSizing(UINT side, LPRECT rect) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // ---- The roads' steps (CQVHabLightDisplay.cpp) ----
  void Notify(int code);
  void NotifyNoResources();
  void SetStatus(UINT code);
  void DebugMessage(LPCSTR text);
  void ShowString(UINT id);
  // The sound rule and the sound manager for a new renderer of class clsid;
  // FALSE when the renderer is refused (the caller releases it).
  BOOL ApplySoundRule(REFCLSID clsid, LONG kind);
  // Creates the renderer of a role; FALSE (with the developer message) when
  // it cannot be made.
  BOOL CreateRole(LPCSTR role, LPCSTR failure);
  // The fixed roads' end: the window at the renderer's preferred size
  // (extra height below it), centred, the focus to the renderer.
  void MountFixed(int extraHeight);
  // The two text buttons of the legend band, made again, and their places.
  void MakeTextButtons();
  void PlaceTextButtons(int cx, int cy);
  BOOL IsTypeIndex(LONG base, std::initializer_list<int> indexes) const;
  void GiveSkinFolder();

  // ---- Window parts (CQVHabLight.cpp) ----
  void PaintCaption();
  BOOL OnCaptionClose(CPoint screen) const;
  void SetCloseState(int state);
  void SkinToolButtons(BOOL shapeFromPrintPicture);
  void SkinTextButton(QVBitmapButton& button);
  LRESULT OnLoadLegend();
  void ToggleLegendPanel();
  // The renderer's region: everything but the legend panel's place while
  // the panel is shown.
  void ApplyRendererRegion();
  // The legend panel's left edge in client coordinates.
  int PanelLeft() const;

  CString m_strCaption;
  CString m_strLegend;
  CString m_strLegend2;
  IQVHabilleur* m_pHabilleur = nullptr;  // one reference held
  QVBitmapButton m_btnClose;
  QVBitmapButton m_btnOpenInView;
  CQVResultList* m_pLegendList = nullptr;  // owned
  CRect m_rcRenderer;
  CQVDocRef* m_pDocRef;                       // owned
  IQVViewerAutomation* m_pBrowser = nullptr;  // not owned
  CQVSkin* m_pSkin = nullptr;                 // not owned
  HWND m_hParent = nullptr;
  HBITMAP m_hCaption = nullptr;
  HBITMAP m_hToolBand = nullptr;
  CSize m_szCaption;
  int m_bFirstPaint = 1;
  int m_bLegendShown = 0;
  int m_bNotWordRenderer = 0;
  CImageList m_imlClose;
  int m_nCloseState = 0;  // 0 normal, 2 pressed
  CRect m_rcClose;
  CQVTextEngine* m_pCaptionEngine;  // owned
  CFont* m_pFont;                   // owned
  QVBitmapButton m_btnCopy;
  QVBitmapButton m_btnPrint;
  QVBitmapButton m_btnLegend;
  // The legend band's height: 50, or more for a legend that needs it. Kept
  // per viewer, so that a new viewer never starts with an old legend's band.
  int m_nLegendHeight = kLegendMin;
};
