// CQVResultView: the grouped search results with their band buttons, the
// keyword results, and showing and clearing the lists.
#include <algorithm>
#include <map>
#include <unordered_set>

#include "QVPaneText.h"
#include "basic/CQVListButton.h"
#include "com/oleauto.h"
#include "interfaces/IQVContentServer.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVSkinTree.h"
#include "panes/CQVNavPanes.h"
#include "panes/CQVResultView.h"
#include "panes/QVResultGrouping.h"
#include "search/IQVSearchHost.h"
#include "shell/common/QVConstants.h"

using qv::panes::FormatText;
using qv::panes::LoadText;
using qv::panes::SetStatus;

namespace {

constexpr UINT kNothingFound = 3008;
constexpr UINT kSearchRefused = 3029;
// The world number is added to this: world 2 reads string 61303.
constexpr UINT kWorldName = 61301;  // + world
constexpr UINT kMapsName = 61315;
constexpr UINT kOtherMaps = 61311;
constexpr int kTypeVadovur = 12;
constexpr COLORREF kButtonDisabledText = 0x797979;
// The first button's pictures.
constexpr char kFirstNormal[] = "boutonlistpremnor.bmp";
constexpr char kFirstSelected[] = "boutonlistpremsel.bmp";
constexpr char kFirstRollover[] = "boutonlistpremrol.bmp";
constexpr char kFirstDisabled[] = "boutonlistpremdis.bmp";
// An owner-drawn child button (WS_CHILD | BS_OWNERDRAW), shown later.
constexpr DWORD kButtonStyle = 0x4000000B;

// The title of a record the content server gave no label.
CString MissingTitle(const CQVDocRef& record, int typeIndex) {
  // The type and its twin, QV_DOCTYPE_ACTU_OFFSET higher, share a fixed text and need no call to
  // the server.
  if (typeIndex == kTypeVadovur || typeIndex == kTypeVadovur + QV_DOCTYPE_ACTU_OFFSET)
    return "Base : VADOVUR de Dalvigne, libell\xE9 inexistant.";
  CString name;
  IQVSearchHost* host = QVGetSearchHost();
  IQVContentServer* server = host ? host->GetContentServer() : nullptr;
  BSTR text = nullptr;
  if (server && SUCCEEDED(server->GetBaseName(record.m_nBase, &text)) && text)
    name = CString(text, static_cast<int>(SysStringLen(text)));
  // Called on each path: SysFreeString accepts null, so a failed call needs no special case.
  SysFreeString(text);
  return "Base :" + name + ", libell\xE9 inexistant.";
}

BOOL SearchCancelled() {
  IQVSearchHost* host = QVGetSearchHost();
  return host && host->IsSearchCancelled();
}

// By the window's own style: its parent may have its redrawing off.
void HideIfVisible(CWnd* wnd) {
  // WM_SETREDRAW with FALSE clears the parent's visible style, and IsWindowVisible would then
  // report a shown child as hidden and leave it on screen.
  if (wnd && wnd->GetSafeHwnd() && (wnd->GetStyle() & WS_VISIBLE)) wnd->ShowWindow(SW_HIDE);
}

}  // namespace

// ---- Showing and clearing --------------------------------------------------------------

void CQVResultView::ShowList(CWnd* pList, BOOL bShow) {
  if (!pList || !pList->GetSafeHwnd()) return;
  pList->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  // The band buttons belong to the results list and are shown and hidden with it. If no band is
  // open yet, the first one is opened.
  if (pList == m_pResults) {
    for (int k = 0; k < m_nButtons; ++k)
      if (GetButton(k)->GetSafeHwnd()) GetButton(k)->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    if (bShow && m_nButtons > 0 && m_nOpenButton < 0) OnResultGroup(kFirstButtonId);
  }
  // The cast relies on callers passing only the results or the keyword list.
  auto* list = static_cast<CQVResultList*>(pList);
  list->Refresh();
  list->Invalidate(TRUE);
}

void CQVResultView::ShowResultsList() { ShowList(m_pResults, TRUE); }
void CQVResultView::HideResultList() { ShowList(m_pResults, FALSE); }
void CQVResultView::ShowKeywordList() { ShowList(m_pKeywords, TRUE); }
void CQVResultView::HideKeywordList() { ShowList(m_pKeywords, FALSE); }

void CQVResultView::ClearResults() {
  if (m_pResults) {
    m_pResults->DeleteAllItems();
    // A grouped search had moved and shortened the list; it gets the whole panel back before the
    // next one. The records behind its lines are not touched here.
    if (m_pResults->GetSafeHwnd())
      m_pResults->SetWindowPos(nullptr, m_rcPanel.left, m_rcPanel.top, m_rcPanel.Width(), m_rcPanel.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ReleaseGroupButtons();
}

void CQVResultView::ClearKeywordList() {
  if (m_pKeywords) m_pKeywords->DeleteAllItems();
}

void CQVResultView::AddEmptyMessage(CQVResultList* pList, const CString& worldName) {
  const CString text = SearchCancelled() ? FormatText(kSearchRefused, m_strQuery)
                                         : FormatText(kNothingFound, m_strQuery, worldName);
  pList->AddItem(text, 4, 2, -1, nullptr);
  // Ungrouped, the message has the panel to itself: ShowResults then skips the button layout and
  // Layout uses the full height.
  pList->SetGrouped(FALSE);
}

// ---- The grouped results ---------------------------------------------------------------

void CQVResultView::ShowResults(CQVDocRefArray& records) {
  using namespace qv::panes;
  // Nothing is taken over in tree mode: the array and its records stay as the caller passed them.
  // Past this point the array is rebuilt so that record i belongs to line i of the list, and
  // dropped records are deleted.
  if (!m_pPanes || m_pPanes->GetMode() == CQVNavPanes::kModeTree) return;
  SetStatus(V2_ISSEARCHING);
  // The list, its buttons and the panel are painted once, at the end.
  const BOOL redraw = m_hWnd && (GetStyle() & WS_VISIBLE);
  // Done only for a visible view, since switching redrawing back on sets WS_VISIBLE and would show
  // a hidden one.
  if (redraw) SetRedraw(FALSE);
  if (!m_pResults) m_pResults = CreateList(kResultsId);
  ClearResults();
  m_nOpenButton = -1;
  CQVResultList& list = *m_pResults;
  const int world = m_pPanes->GetWorld();
  const CString worldName = LoadText(kWorldName + static_cast<UINT>(world));
  QVGroupedLines grouped;
  if (records.GetSize() == 0) {
    AddEmptyMessage(&list, worldName);
  } else {
    IQVSearchHost* host = QVGetSearchHost();
    QVGroupingRules rules;
    rules.bGrouped = list.IsGrouped();
    // Media bands apply only to an ungrouped list, and look at the search host's world rather than
    // the panes' world used for nWorld.
    rules.bMedia = !list.IsGrouped() && host && host->GetCurrentWorld() == 1;
    rules.nWorld = world;
    rules.bDropNear = QVIsDottedOrSpaced(m_strQuery);
    const QVTypeTable types(host);
    QVGroups groups;
    size_t kept = 0;
    // An array shown before holds its placeholder at every title line: it
    // is no document.
    std::unordered_set<CQVDocRef*> placeholders;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
      auto* record = static_cast<CQVDocRef*>(records[i]);
      if (!record) continue;
      if (record->IsGhost()) {
        // One placeholder stands at several lines, so it is met several times; the set makes sure
        // it is deleted once.
        placeholders.insert(record);
        continue;
      }
      const int type = types.IndexOf(record->m_nBase);
      // Filled in before sorting, so every record that reaches a list line has a text.
      if (record->m_strTitle.IsEmpty()) record->m_strTitle = MissingTitle(*record, type);
      const int g = QVGroupOf(record->m_nFlags, type, rules);
      // A negative group means the rules leave the record out. The array is emptied below, so this
      // is the last chance to free it.
      if (g < 0) {
        delete record;
        continue;
      }
      groups[static_cast<size_t>(g)].push_back(record);
      ++kept;
    }
    // The kept records now live only in the groups, until the line loop puts them back in list
    // order.
    records.RemoveAll();
    for (CQVDocRef* placeholder : placeholders) delete placeholder;
    if (kept == 0) {
      AddEmptyMessage(&list, worldName);
    } else {
      // Shared by all title lines: with three titles, the array holds this same pointer three
      // times.
      auto* placeholder = new CQVDocRef;
      placeholder->MakeGhost();
      QVBuildGroupedLines(groups, rules.bGrouped, rules.bMedia, placeholder, grouped);
      // The titles of this list's lines (a band's button takes its title
      // from there), each read from the resources once in the view's life.
      std::map<UINT, CString> titles;
      records.SetSize(0, static_cast<int>(grouped.lines.size()));
      for (const QVGroupLine& line : grouped.lines) {
        // A line with a title id is a heading; one without takes its text from its record.
        if (line.titleId) {
          auto it = titles.find(line.titleId);
          if (it == titles.end()) {
            // m_titles keeps each text for later searches, while the local map holds just the
            // titles of this list.
            auto kept = m_titles.find(line.titleId);
            if (kept == m_titles.end()) kept = m_titles.emplace(line.titleId, LoadText(line.titleId)).first;
            it = titles.emplace(line.titleId, kept->second).first;
          }
          list.AddItem(it->second, line.kind, line.level, -1, nullptr);
        } else {
          list.AddItem(line.record->m_strTitle, line.kind, line.level, -1, nullptr);
        }
        // Added for headings too, or the index of a clicked line would no longer match its record.
        records.Add(line.record);
      }
      for (size_t k = 0; k < grouped.bands.size(); ++k) {
        // The title must already be among the lines read above: for an id the map does not hold,
        // operator[] would give an empty caption.
        const UINT title = (rules.bMedia ? kMediaBandTitle : kBandTitle) + static_cast<UINT>(grouped.bands[k]);
        AddGroupButton(static_cast<int>(k), titles[title]);
      }
    }
  }
  // The other views are hidden while redrawing is off, so the change of list shows as one step.
  HideIfVisible(m_pTree);
  HideIfVisible(m_pKeywords);

  const int n = GetButtonCount();
  if (list.IsGrouped() && n > 0) {
    const int cx = m_rcPanel.Width(), cy = m_rcPanel.Height();
    // When the first group is not marked filled, band 0 is opened here and the list set below its
    // button. Otherwise only the size is set, and OnResultGroup gives the position.
    if (!grouped.bFirstGroupFilled) {
      list.SetOpenGroup(0);
      m_nOpenButton = 0;
      const int height = cy - kButtonHeight * n - (n > 1 ? kGap : 0);
      list.SetWindowPos(nullptr, 0, 26, cx, std::max(height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      list.SetWindowPos(nullptr, 0, 0, cx, std::max(cy - kButtonHeight * n - kGap, 0),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PlaceButtons(m_nOpenButton);
    for (int k = 0; k < n; ++k) GetButton(k)->ShowWindow(SW_SHOW);
  }
  // The band to open and its fallback are button indexes, checked against
  // the buttons made.
  if (grouped.nOpen >= 0 && grouped.nOpen < n) {
    OnResultGroup(kFirstButtonId + static_cast<UINT>(grouped.nOpen));
  } else if (grouped.nFallback >= 0 && grouped.nFallback < n) {
    OnResultGroup(kFirstButtonId + static_cast<UINT>(grouped.nFallback));
  }
  if (list.GetSafeHwnd()) list.ShowWindow(SW_SHOW);
  SelectButton(m_nOpenButton);
  list.Refresh();
  if (redraw) {
    SetRedraw(TRUE);
    // Nothing was painted while redrawing was off, so the view and all its children are
    // invalidated and painted at once.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  } else if (m_hWnd) {
    Invalidate(TRUE);
    UpdateWindow();
  }
  SetStatus(V2_ISREADY);
}

// ---- Group buttons ---------------------------------------------------------------------

CQVListButton* CQVResultView::GetButton(int k) const {
  // Checked against the buttons in use, not those made: a hidden spare gives null.
  return k >= 0 && k < m_nButtons ? m_buttons[static_cast<size_t>(k)] : nullptr;
}

// m_buttons is a pool that outlives a search. If five buttons exist and three bands are needed, 0
// to 2 are taken up again, 3 and 4 stay hidden and m_nButtons becomes 3. New buttons go at the
// end, so k must rise one by one from 0.
void CQVResultView::AddGroupButton(int k, const CString& text) {
  // Only a first position: button 0 starts at 23 to 43, and PlaceButtons moves it afterwards.
  const CRect rect(0, 23 + kButtonHeight * k, m_rcPanel.Width(), 43 + kButtonHeight * k);
  m_nButtons = k + 1;
  if (static_cast<size_t>(k) < m_buttons.size()) {
    CQVListButton* button = m_buttons[static_cast<size_t>(k)];
    button->m_bDropped = 0;
    if (button->GetSafeHwnd()) {
      button->SetWindowText(text);
      // The size is left alone because Layout keeps spare buttons at the panel's width.
      button->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return;
  }
  auto* button = new CQVListButton;
  if (m_hWnd) button->Create(text, kButtonStyle, rect, this, kFirstButtonId + static_cast<UINT>(k));
  button->SetTextFont(&m_buttonFont);
  button->SetSkin(m_pSkin);
  m_buttons.push_back(button);
  // Remembered so that Layout stretches the buttons again only when the width really changes.
  m_nButtonWidth = m_rcPanel.Width();
  SkinButton(k);
}

void CQVResultView::SkinButton(int k) {
  // Tested against all buttons made, so spares can be skinned too. Without a skin nothing happens;
  // SetSkin comes back here when one is set.
  if (k < 0 || static_cast<size_t>(k) >= m_buttons.size() || !m_pSkin) return;
  CQVListButton* button = m_buttons[static_cast<size_t>(k)];
  button->SetSkin(m_pSkin);
  if (k == 0) {
    button->UpdateSkin(0, kFirstNormal, kFirstSelected, kFirstRollover, kFirstDisabled, kButtonDisabledText);
  } else {
    button->UpdateSkin(0, "", "", "", "", kButtonDisabledText);
  }
}

// Hides the buttons but keeps their windows for the next search. DestroyGroupButtons is the one
// that frees them.
void CQVResultView::ReleaseGroupButtons() {
  for (int k = 0; k < m_nButtons; ++k) {
    CQVListButton* button = m_buttons[static_cast<size_t>(k)];
    button->m_bDropped = 0;
    if (button->GetSafeHwnd()) button->ShowWindow(SW_HIDE);
  }
  m_nButtons = 0;
  m_nOpenButton = -1;
}

void CQVResultView::DestroyGroupButtons() {
  for (CQVListButton* button : m_buttons) {
    if (button->GetSafeHwnd()) button->DestroyWindow();
    delete button;
  }
  m_buttons.clear();
  m_nButtons = 0;
  m_nOpenButton = -1;
}

void CQVResultView::PlaceButtons(int open) {
  const int n = GetButtonCount();
  const int cx = m_rcPanel.Width(), bottom = m_rcPanel.bottom;
  for (int j = 0; j < n; ++j) {
    CQVListButton* button = GetButton(j);
    if (!button->GetSafeHwnd()) continue;
    // Buttons up to the open one stack from the top, the rest against the bottom, leaving room for
    // the list between. With five buttons and band 1 open, 0 and 1 sit at zero and one heights,
    // and 2, 3 and 4 sit three, two and one heights above the bottom. With open at -1 all go to
    // the bottom.
    const int y = j <= open ? kButtonHeight * j : bottom - (n - j) * kButtonHeight;
    button->SetWindowPos(nullptr, 0, y, cx, kButtonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CQVResultView::SelectButton(int k) {
  for (int j = 0; j < GetButtonCount(); ++j) {
    CQVListButton* button = GetButton(j);
    const int dropped = j == k ? 1 : 0;
    // Only a button whose state changes is repainted, which avoids flicker; a k of -1 releases
    // them all.
    if (button->m_bDropped == dropped) continue;
    button->m_bDropped = dropped;
    if (button->GetSafeHwnd()) button->Invalidate(FALSE);
  }
}

void CQVResultView::OnResultGroup(UINT id) {
  const int k = static_cast<int>(id) - static_cast<int>(kFirstButtonId);
  if (k < 0 || k >= GetButtonCount() || !m_pResults) return;
  // Hidden while the buttons move and the open group changes, then shown again in its new place.
  if (m_pResults->GetSafeHwnd()) m_pResults->ShowWindow(SW_HIDE);
  PlaceButtons(k);
  // Only the position changes: whichever band is open, the same buttons and gap surround the list,
  // so its height stays right.
  if (m_pResults->GetSafeHwnd())
    m_pResults->SetWindowPos(nullptr, 0, (k + 1) * kButtonHeight + kGap, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pResults->SetOpenGroup(k);
  m_nOpenButton = k;
  SelectButton(k);
  m_pResults->Refresh();
  if (m_pResults->GetSafeHwnd()) m_pResults->ShowWindow(SW_SHOW);
  if (m_hWnd) Invalidate(TRUE);
}

BOOL CQVResultView::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // lParam is the control's window; it is 0 for menus and accelerators, which are passed on. An id
  // in the range but beyond the buttons in use is refused by OnResultGroup.
  if (HIWORD(wParam) == BN_CLICKED && id >= kFirstButtonId && id <= kLastButtonId && lParam) {
    OnResultGroup(id);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

// ---- The keyword results ---------------------------------------------------------------

void CQVResultView::ShowKeywordResults(CQVDocRefArray& records) {
  if (!m_pPanes || m_pPanes->GetMode() == CQVNavPanes::kModeTree) return;
  SetStatus(V2_ISSEARCHING);
  if (!m_pKeywords) m_pKeywords = CreateList(kKeywordsId);
  ClearKeywordList();
  m_pPanes->ResetTabs();
  CQVResultList& list = *m_pKeywords;
  if (records.GetSize() == 0) {
    AddEmptyMessage(&list, LoadText(kMapsName));
  } else {
    std::vector<CQVDocRef*> first, second;
    std::unordered_set<CQVDocRef*> placeholders;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
      auto* record = static_cast<CQVDocRef*>(records[i]);
      if (record && record->IsGhost()) {
        placeholders.insert(record);
      } else if (record) {
        (record->m_nFlags == 2 ? second : first).push_back(record);
      }
    }
    // The records are held by the two vectors while the array is empty, so the old placeholders
    // can be deleted without leaving pointers behind.
    records.RemoveAll();
    for (CQVDocRef* placeholder : placeholders) delete placeholder;
    auto* placeholder = new CQVDocRef;
    placeholder->MakeGhost();
    // The first heading is blank and always there. Two records in the first part and one in the
    // second give five lines: blank, two records, heading, one record.
    list.AddItem(" ", 4, 1, -1, nullptr);
    records.Add(placeholder);
    for (CQVDocRef* record : first) {
      list.AddItem(record->m_strTitle, 0, 2, -1, nullptr);
      records.Add(record);
    }
    if (!second.empty()) {
      list.AddItem(LoadText(kOtherMaps), 10, 1, -1, nullptr);
      // The same placeholder again, not a second one; the next call collects it once through its
      // set.
      records.Add(placeholder);
      for (CQVDocRef* record : second) {
        list.AddItem(record->m_strTitle, 0, 2, -1, nullptr);
        records.Add(record);
      }
    }
  }
  HideIfVisible(m_pTree);
  HideIfVisible(m_pResults);
  // The buttons are hidden but still counted, so ShowResultsList can bring them back with their
  // list.
  for (int k = 0; k < m_nButtons; ++k) HideIfVisible(GetButton(k));
  if (list.GetSafeHwnd()) list.ShowWindow(SW_SHOW);
  list.Refresh();
  if (m_hWnd) {
    Invalidate(TRUE);
    UpdateWindow();
  }
  SetStatus(V2_ISREADY);
}
