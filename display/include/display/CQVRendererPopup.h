#pragma once
// CQVRendererPopup: the content of the word look-up popup. On the left a
// result list of the documents found for the word, grouped by the flags of
// each result; on the right the selected document shown by its renderer in
// a host window; between them a collapsible splitter; below, an
// open-in-view button and a close button. 500 ms after it is filled the
// first document is shown.
//
// The references array holds the records themselves, in list order: list
// row k + 1 shows entry k (row 0 is the header). Heading rows stand for one
// shared placeholder record (CQVDocRef::MakeGhost). The popup owns every
// record it was given and deletes each distinct record once.
//
// The buttons tell the popup frame (WM_NOTIFY, wParam 3011, code 1 open in
// view, -1 close); a click on a row reaches the main frame as the list's
// notification (id 3009), which answers with ShowReference.

#include "docref/QVDocRefArray.h"
#include "basic/QVBitmapButton.h"
#include "mfc/CGdiObject.h"
#include "skin/CQVSkinWnd.h"

class CQVCollapsibleSplitter;
class CQVDocRef;
class CQVPopupFrame;
class CQVPopupHost;
class CQVResultList;
struct IQVViewerAutomation;

class CQVRendererPopup : public CQVSkinWnd {
 public:
  static constexpr UINT kListId = 3009;
  static constexpr UINT kHostId = 3010;
  static constexpr UINT kNotifyId = 3011;
  static constexpr UINT kOpenInViewButton = 3002;
  static constexpr UINT kCloseButton = 3006;
  static constexpr UINT_PTR kFirstTimer = 157;
  static constexpr UINT kFirstDelay = 500;
  static constexpr int kGroups = 12;
  static constexpr int kStripHeight = 30;
  static constexpr int kSplitterWidth = 5;

  CQVRendererPopup(CQVSkin* skin, CQVPopupFrame* owner);
  ~CQVRendererPopup() override;
  CQVRendererPopup(const CQVRendererPopup&) = delete;
  CQVRendererPopup& operator=(const CQVRendererPopup&) = delete;

  // Takes the records of refs (the array is left empty) in place of the
  // ones held, which are deleted. Returns the count given.
  int SetReferences(CQVDocRefArray& refs);
  void SetWord(const CString& word) { m_strWord = word; }
  const CString& GetWord() const { return m_strWord; }
  // Keeps the viewer's automation object for the renderers (AddRef).
  void SetBrowserObject(IQVViewerAutomation* browser);
  // Makes the children again and fills the list from the references.
  void RecreateChildren();
  // Row n - 1's record shown, when it is a document.
  void ShowReference(int n);
  // FALSE for an index outside the array or a heading; else the record is
  // copied out and becomes the current reference.
  BOOL SelectReference(int index, CQVDocRef& out);
  // The popup's display road: 0 when shown, 1 on a failure before the
  // renderer's window, else the renderer's window-creation failure.
  HRESULT MountRenderer(const CQVDocRef& reference, CString& title, CString& state);
  void SetSkin(CQVSkin* skin) override;
  void ApplyDisplayOptions();
  void RouteMouseWheel(WORD keys, short delta, int x, int y);

  // What the main frame and the tests read.
  const CQVDocRef* GetCurrentReference() const { return m_pCurrent; }
  const CQVDocRefArray& GetReferences() const { return m_arRefs; }
  CQVResultList* GetList() const { return m_pList; }
  CQVPopupHost* GetHost() const { return m_pHost; }
  CQVCollapsibleSplitter* GetSplitter() const { return m_pSplitter; }
  QVBitmapButton& GetOpenInViewButton() { return m_btnOpenInView; }
  QVBitmapButton& GetCloseButton() { return m_btnClose; }
  const CRect& GetSize() const { return m_rcSize; }
  void SetSize(const CRect& size) { m_rcSize = size; }
  const CRect& GetPreferredSize() const { return m_rcPreferred; }
  // The smallest window a drag may leave, the preferred size grown by extra.
  void KeepMinimum(UINT side, LPRECT rect, CSize extra) const;
  // The group (0 to 11) of a result's flags.
  static int GroupOf(LONG flags);
  // A title without its tags.
  static CString StripTags(const CString& title);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSizing(UINT side, LPRECT rect) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void BuildChildren(const CRect& client);
  void Layout(const CRect& client);
  void FillList();
  void ClearReferences();
  void SkinTextButtons();
  void SkinSplitter();
  void NotifyOwner(int code);
  void DebugMessage(LPCSTR text);

  BYTE m_bRebuild = 0;
  CQVDocRef* m_pCurrent = nullptr;  // owned
  CString m_strWord;
  CQVDocRefArray m_arRefs;          // records owned (see above)
  CQVResultList* m_pList = nullptr; // owned child
  CRect m_rcSize{0, 0, 600, 500};
  CRect m_rcStrip, m_rcList, m_rcHost, m_rcSplitter;
  CRect m_rcPreferred{0, 0, 600, 500};
  CQVPopupHost* m_pHost = nullptr;  // owned child
  CQVPopupFrame* m_pOwner;
  QVBitmapButton m_btnOpenInView;
  QVBitmapButton m_btnClose;
  IQVViewerAutomation* m_pBrowser = nullptr;  // one reference held
  CQVCollapsibleSplitter* m_pSplitter = nullptr;  // owned child
  int m_bLayoutFrozen = 1;
  CFont* m_pFont;  // owned
};
