#pragma once
// CQVResultView: the first navigation panel ("ResultView"). It holds the
// plan tree of the current world (child 145), the grouped search-results
// list with one button per band (child 146, buttons 200 + k) and the keyword
// list (child 148); the pane mode of its controller chooses which is in
// view. It fills the two lists from the search client's arrays, leaving each
// array in display order (line i of a list shows record i; title lines hold
// one shared placeholder), loads branches of the general plan from the
// content server, and hands the plan tree's and the map panel's
// notifications on to the main frame.

#include <map>
#include <vector>

#include "docref/QVDocRefArray.h"
#include "mfc/CGdiObject.h"
#include "mfc/afxwin.h"

class CQVNavPanes;
class CQVSkin;
class CQVSkinTree;
class CQVResultList;
class CQVListButton;

class CQVResultView : public CWnd {
 public:
  static constexpr UINT kTreeId = 145;
  static constexpr UINT kResultsId = 146;
  static constexpr UINT kKeywordsId = 148;
  static constexpr UINT kFirstButtonId = 200;
  static constexpr UINT kLastButtonId = 210;
  // The map panel's children whose notifications it hands here.
  static constexpr UINT kPathListId = 3003;
  static constexpr UINT kOutlineId = 3004;
  static constexpr int kButtonHeight = 20;
  // The band under the open group's button.
  static constexpr int kGap = 6;

  explicit CQVResultView(CQVNavPanes* pPanes);
  ~CQVResultView() override;
  CQVResultView(const CQVResultView&) = delete;
  CQVResultView& operator=(const CQVResultView&) = delete;

  void SetSkin(CQVSkin* pSkin);
  CQVSkin* GetSkin() const { return m_pSkin; }
  void Layout(int cx, int cy, BOOL bRedraw);
  // For the main frame's wheel handler (screen coordinates).
  void HandleMouseWheel(UINT flags, short delta, CPoint point);

  // ---- The plan tree ----
  // Shows the tree when there is one, else builds it for the current world.
  void LoadPlanTree();
  // Rebuilds the tree for world (nothing without a skin, a window and a
  // controller); visible only in tree mode.
  void LoadWorldTree(int world);
  void DestroyPlanTree();
  void ShowTree(BOOL bShow);
  // Loads a branch's children from the content server, once.
  void ExpandBranch(int node);
  // Makes the record of a plan leaf (its number after the key's second
  // "@"); FALSE when there is none.
  BOOL OpenTreeItem(int node);
  // Worlds 0 and 2: the selected node (1-based, -1 when none or when it
  // holds no document) and its record; other worlds: -1 and the record of
  // the leaf last opened. *data is null when there is no record.
  int GetSelection(void** data);
  CQVSkinTree* GetPlanTree() const { return m_pTree; }

  // ---- The lists ----
  // The search client's results in up to seven bands (the keyword results
  // in two groups); the array is rewritten in display order.
  void ShowResults(CQVDocRefArray& records);
  void ShowKeywordResults(CQVDocRefArray& records);
  void ShowList(CWnd* pList, BOOL bShow);
  void ShowResultsList();
  void HideResultList();
  void ShowKeywordList();
  void HideKeywordList();
  void ClearResults();
  void ClearKeywordList();
  // A group button: opens band ordinal id - 200 (ignored for a button that
  // does not exist).
  void OnResultGroup(UINT id);
  void SetQueryText(const CString& text) { m_strQuery = text; }
  const CString& GetQueryText() const { return m_strQuery; }

  CQVResultList* GetResultsList() const { return m_pResults; }
  CQVResultList* GetKeywordList() const { return m_pKeywords; }
  // The buttons of the bands shown.
  int GetButtonCount() const { return m_nButtons; }
  CQVListButton* GetButton(int k) const;
  CRect GetPanelRect() const { return m_rcPanel; }

  // The notifications of the plan tree and of the map panel's path list
  // and outline (the map panel hands its own here).
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

 private:
  CQVResultList* CreateList(UINT id);
  // Button k of band title text.
  void AddGroupButton(int k, const CString& text);
  // Gives button k of the pool its pictures for its size.
  void SkinButton(int k);
  // Hides the buttons in use: they wait for the next search.
  void ReleaseGroupButtons();
  void DestroyGroupButtons();
  // Puts buttons 0 to open at the top and the others at the bottom.
  void PlaceButtons(int open);
  void SelectButton(int k);
  // The message line of an empty result (kind 4, level 2), ungrouped.
  void AddEmptyMessage(CQVResultList* pList, const CString& worldName);
  // The plan tree's notifications (id 145).
  BOOL OnTreeNotify(NMHDR* pHeader);
  // Sends the header (with its world field) to the main frame as WM_NOTIFY.
  void SendToFrame(NMHDR* pHeader, UINT id);
  // The world field of a tree notification, when the header is the tree's.
  static void SetWorldField(NMHDR* pHeader, int world);
  // Rebuilds the plan tree of world; bShow: visible at once.
  void BuildTree(int world, LPCSTR text, BOOL bShow);

  CQVNavPanes* m_pPanes;
  CRect m_rcPanel;
  CQVSkin* m_pSkin = nullptr;
  CQVSkinTree* m_pTree = nullptr;
  CQVResultList* m_pResults = nullptr;
  CQVResultList* m_pKeywords = nullptr;
  // The group buttons made so far, owned; the first m_nButtons are in use.
  // Buttons are kept between searches: making and skinning them anew for
  // each search would cost more than listing the results.
  std::vector<CQVListButton*> m_buttons;
  // The group and band titles, read from the resources once.
  std::map<UINT, CString> m_titles;
  int m_nButtons = 0;
  // The width the pool's pictures were fitted to.
  int m_nButtonWidth = 0;
  CFont m_buttonFont;
  CString m_strQuery;
  // The open group's button, -1 when none.
  int m_nOpenButton = -1;
};
