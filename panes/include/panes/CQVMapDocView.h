#pragma once
// CQVMapDocView: the second navigation panel ("MapDocView"), beside the
// displayed article. Tab 0 lists the documents associated with it, grouped
// under title lines (articles, atlas pages, chronology, quotations, figures,
// maps, web links) with chronology, quotations and web links merged into one
// line each, and the associated pictures as a vertical strip of thumbnails
// below the lines. Tab 1 shows the document's map: the outline of its
// headings when the renderer handed over its markup ("<PLAN>"), else a
// short list of path texts.
//
// Line i of the associated-documents list shows record i of the array the
// panel was filled from; title lines hold one shared placeholder, and the
// media records come last, behind the lines.

#include <memory>
#include <vector>

#include "docref/QVDocRefArray.h"
#include "mfc/CGdiObject.h"
#include "mfc/afxwin.h"

class CQVNavPanes;
class CQVSkin;
class CQVTabCtrl;
class CQVResultList;
class CQVMediaBar;
class QVKeptBitmaps;
class CQVOutline;
struct IQVtexte;
namespace qv::panes {
struct QVAssocGroups;
}

class CQVMapDocView : public CWnd {
 public:
  static constexpr UINT kAssocListId = 147;
  static constexpr UINT kPathListId = 3003;
  static constexpr UINT kOutlineId = 3004;
  static constexpr UINT kMediaBarId = 1234;
  static constexpr int kTabHeight = 23;
  // The band below the associated-documents list.
  static constexpr int kGap = 6;

  explicit CQVMapDocView(CQVNavPanes* pPanes);
  ~CQVMapDocView() override;
  CQVMapDocView(const CQVMapDocView&) = delete;
  CQVMapDocView& operator=(const CQVMapDocView&) = delete;

  void SetSkin(CQVSkin* pSkin);
  void Layout(int cx, int cy, BOOL bRedraw);
  // For the main frame's wheel handler (screen coordinates).
  void HandleMouseWheel(UINT flags, short delta, CPoint point);

  // ---- Tab 0 ----
  // Fills the list from records (rewritten in place: merged records
  // removed, display order with the placeholder at title lines and the
  // media last). Without bDisplay the records are only grouped and merged
  // and the list stays hidden.
  void ShowAssociatedDocuments(CQVDocRefArray& records, BOOL bDisplay);
  void ClearAssociatedDocuments();

  // ---- Tab 1 ----
  // Keeps the texts of a legend hand-over for BuildDocumentMap.
  void SetDocumentText(LPCWSTR target, LPCWSTR legend);
  void SetDocumentText(const CString& target, const CString& legend);
  // Fills tab 1 from the last hand-over: TRUE when the right panel should
  // open (an outline of more than three headings, or a path).
  BOOL BuildDocumentMap();
  void ClearPathList();
  void ClearOutline();

  // ---- Tabs ----
  void ResetTabs();
  void SetTabText(const CString& text, int tab, CString tip);
  // n counted from 1; nothing for n <= 0.
  void SelectTab(int n);
  // The selected tab counted from 1 (0 without a tab strip).
  int GetCurrentTab() const;
  // Message 1801 of the tab strip.
  void OnTabChanged(int tab);

  // The associated-documents list shows only the message of string id.
  BOOL ShowsMessage(UINT id) const;

  CQVResultList* GetAssocList() const { return m_pAssocList; }
  CQVResultList* GetPathList() const { return m_pPathList; }
  CQVOutline* GetOutline() const { return m_pOutline; }
  CQVMediaBar* GetMediaBar() const { return m_pMediaBar; }
  CQVTabCtrl* GetTabCtrl() const { return m_pTabs; }
  const CString& GetTarget() const { return m_strTarget; }
  const CString& GetLegend() const { return m_strLegend; }
  CRect GetPanelRect() const { return m_rcPanel; }

  // Hands its children's notifications to the results panel.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateAssocList();
  // The lines of the filled groups, the records in line order into records
  // (the media last); TRUE when a media strip was made.
  BOOL FillAssocList(qv::panes::QVAssocGroups& groups, CQVDocRefArray& records, int world);
  // A new media strip of the media records, appended to records; TRUE when
  // made.
  BOOL FillMediaBar(const std::vector<CQVDocRef*>& media, CQVDocRefArray& records);
  void CreateMediaBarWindow();
  void LoadListIcons();
  // The strip's place in the list: the list's client area below its lines;
  // empty when the lines fill the list.
  CRect MediaBarRect();
  void PlaceMediaBar();
  void DestroyMediaBar();
  BOOL BuildOutlineMap();
  BOOL BuildPathMap();

  CQVNavPanes* m_pPanes;
  CQVSkin* m_pSkin = nullptr;
  CRect m_rcPanel;
  CFont* m_pTabFont = nullptr;      // owned
  CFont* m_pBoldTabFont = nullptr;  // owned
  CQVTabCtrl* m_pTabs = nullptr;          // owned
  CQVResultList* m_pAssocList = nullptr;  // owned
  CQVMediaBar* m_pMediaBar = nullptr;     // owned
  // The strips' skin bitmaps, handed from one strip to the next until the
  // skin is set again.
  std::shared_ptr<QVKeptBitmaps> m_pStripBitmaps;
  CQVOutline* m_pOutline = nullptr;       // owned
  CQVResultList* m_pPathList = nullptr;   // owned
  IQVtexte* m_pText = nullptr;            // one reference
  CString m_strTarget;
  CString m_strLegend;
};
