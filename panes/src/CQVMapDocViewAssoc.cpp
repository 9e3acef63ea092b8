// CQVMapDocView: tab 0, the associated documents and their media strip.
#include <unordered_set>

#include "QVPaneText.h"
#include "bars/CQVTabCtrl.h"
#include "com/oleauto.h"
#include "interfaces/IQVContentServer.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVNavPanes.h"
#include "panes/IQVPanesHost.h"
#include "panes/QVAssocGrouping.h"
#include "panes/QVResultGrouping.h"
#include "search/CQVSearchClient.h"
#include "search/IQVSearchHost.h"
#include "shell/common/QVConstants.h"

using namespace qv::panes;

namespace {

constexpr UINT kNoDocuments = 61412;
constexpr UINT kNoChrono = 61414;
constexpr UINT kNoUrl = 61415;
constexpr UINT kNoCitation = 61416;
constexpr UINT kArticlesTitle = 61309;
constexpr UINT kMotiviaTitle = 61310;
constexpr UINT kAtlasTitle = 61303;
constexpr UINT kChronoTitle = 61305;
constexpr UINT kCitationTitle = 61306;
constexpr UINT kChiffresTitle = 61304;
constexpr UINT kCartesTitle = 61315;
constexpr UINT kOtherMapsTitle = 61311;
constexpr UINT kUrlTitle = 61308;
constexpr UINT kMediaTitle = 61302;
constexpr UINT kChronoCount = 61420;
constexpr UINT kUrlCount = 61421;
constexpr UINT kCitationCount = 61422;
constexpr UINT kUrlLink = 61425;
// Icons of the list's strip.
constexpr int kIconAtlas = 10;
constexpr int kIconChrono = 11;
constexpr int kIconCitation = 12;
constexpr int kIconUrl = 13;

// Filled with Replace, not Format, so a percent sign in a base name stays plain text. The \xE9
// escape ends at the full stop, which is not a hex digit.
constexpr char kDroppedMessage[] = " Il vous informe que le moteur renvoie : %s, alors qu'il ne lui est point autoris\xE9.";

// Gives an empty name when there is no host or server, or when the call fails. The length comes
// from the BSTR itself, not from a scan for a null, and SysFreeString accepts a null pointer.
CString BaseName(LONG base) {
  IQVSearchHost* host = QVGetSearchHost();
  IQVContentServer* server = host ? host->GetContentServer() : nullptr;
  BSTR text = nullptr;
  CString name;
  if (server && SUCCEEDED(server->GetBaseName(base, &text)) && text)
    name = CString(text, static_cast<int>(SysStringLen(text)));
  SysFreeString(text);
  return name;
}

CString Number(int n) {
  CString text;
  text.Format("%d", n);
  return text;
}

// The wrapping the list gives a kind-4 entry of level 2.
CString MessageMarkup(const CString& text) { return "<BR><FONT SIZE=3>" + text + "</FONT>"; }

}  // namespace

// Looks at item 0 because an empty result is shown as a single line. The comparison is exact, so
// MessageMarkup must match the list's own wrapping character for character.
BOOL CQVMapDocView::ShowsMessage(UINT id) const {
  if (!m_pAssocList || m_pAssocList->GetItemCount() == 0) return FALSE;
  CString markup;
  m_pAssocList->GetItem(0)->GetPlainText(markup);
  return markup == MessageMarkup(LoadText(id));
}

// The array is rewritten: QVGroupAssociated empties it into the groups, then FillAssocList, or
// QVAppendGroupedOrder when bDisplay is FALSE, puts records back. Without display the array gets
// no title placeholders, and the list stays empty and hidden. Both ways out turn redraw on again
// and set V2_ISREADY; a new early return must do the same.
void CQVMapDocView::ShowAssociatedDocuments(CQVDocRefArray& records, BOOL bDisplay) {
  SetStatus(V2_ISASSOCSEARCHING);
  if (m_hWnd) SetRedraw(FALSE);
  if (m_pPanes) m_pPanes->SetLastNode(0);
  CreateAssocList();
  ClearOutline();
  ClearPathList();
  ClearAssociatedDocuments();
  // This has to follow ClearAssociatedDocuments, which disables tab 0; in the other order the tab
  // would stay off.
  if (m_pTabs) {
    m_pTabs->SetCurSel(0);
    m_pTabs->EnableTab(0, 1, TRUE);
    m_pTabs->EnableTab(1, 1, TRUE);
  }
  if (m_pAssocList->GetSafeHwnd()) m_pAssocList->ShowWindow(SW_HIDE);
  const int world = m_pPanes ? m_pPanes->GetWorld() : 0;
  CQVResultList& list = *m_pAssocList;

  BOOL hasStrip = FALSE;
  if (records.GetSize() == 0) {
    UINT message = kNoDocuments;
    if (world == 5) {
      message = kNoCitation;
    } else if (world == 4) {
      message = kNoChrono;
    } else if (world == 7) {
      message = kNoUrl;
    } else if (m_pTabs) {
      m_pTabs->EnableTab(0, 0, TRUE);
    }
    list.SetGrouped(FALSE);
    list.AddItem(LoadText(message), 4, 2, -1, nullptr);
  } else {
    IQVSearchHost* host = QVGetSearchHost();
    const QVTypeTable types(host);
    QVAssocGroups groups;
    QVGroupAssociated(records, types, groups);
    if (host && host->IsDebug()) {
      for (LONG base : groups.dropped) {
        CString text = kDroppedMessage;
        text.Replace("%s", BaseName(base));
        DebugMessage(text);
      }
    }
    if (!bDisplay) {
      QVAppendGroupedOrder(groups, records);
      if (m_hWnd) {
        SetRedraw(TRUE);
        // Children too: their paints were dropped while redraw was off.
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      SetStatus(V2_ISREADY);
      return;
    }
    hasStrip = FillAssocList(groups, records, world);
  }

  // The end, also for the empty array.
  if (m_hWnd) UpdateWindow();
  list.Refresh();
  if (m_hWnd) {
    SetRedraw(TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  if (list.GetSafeHwnd()) {
    list.ShowWindow(SW_SHOW);
    list.Invalidate(TRUE);
    list.UpdateWindow();
  }
  if (hasStrip) CreateMediaBarWindow();
  SetStatus(V2_ISREADY);
}

// The lambdas add to the list and the array together, so index i means the same in both; adding to
// one alone would shift the records after it. Titles put the one shared placeholder P in the
// array: articles A and B with a MOTIVIA record M give P, A, B, P, M. P must therefore be freed
// just once, as QVGroupAssociated does at the next filling.
BOOL CQVMapDocView::FillAssocList(QVAssocGroups& groups, CQVDocRefArray& records, int world) {
  CQVResultList& list = *m_pAssocList;
  auto* placeholder = new CQVDocRef;
  placeholder->MakeGhost();
  BOOL titled = FALSE;
  list.SetGrouped(FALSE);
  auto title = [&](UINT id) {
    list.AddItem(LoadText(id), 4, 1, -1, nullptr);
    records.Add(placeholder);
    titled = TRUE;
  };
  auto subTitle = [&](UINT id) {
    list.AddItem(LoadText(id), 10, 1, -1, nullptr);
    records.Add(placeholder);
    titled = TRUE;
  };
  auto line = [&](const CString& text, int kind, int icon, CQVDocRef* record) {
    list.AddItem(text, kind, 2, icon, nullptr);
    records.Add(record);
  };

  if (!groups.Empty(kAssocArticles) || !groups.Empty(kAssocMotivia)) {
    title(kArticlesTitle);
    for (CQVDocRef* r : groups[kAssocArticles]) line(r->m_strTitle, 0, -1, r);
    if (!groups.Empty(kAssocArticles) && !groups.Empty(kAssocMotivia)) subTitle(kMotiviaTitle);
    for (CQVDocRef* r : groups[kAssocMotivia]) line(r->m_strTitle, 0, -1, r);
  }
  if (!groups.Empty(kAssocAtlas)) {
    title(kAtlasTitle);
    for (CQVDocRef* r : groups[kAssocAtlas]) line(r->m_strTitle, 0, kIconAtlas, r);
  }
  if (!groups.Empty(kAssocChrono)) {
    title(kChronoTitle);
    // The group was merged into one record, so three chronology records give a single line with
    // the count 3.
    for (CQVDocRef* r : groups[kAssocChrono]) line(FormatText(kChronoCount, Number(groups.nChrono)), 0, kIconChrono, r);
  }
  if (!groups.Empty(kAssocCitation)) {
    // These records left the array during grouping and are not added back here, so they are
    // deleted on the spot.
    if (world == 5) {
      // The quotations world shows them itself.
      for (CQVDocRef* r : groups[kAssocCitation]) delete r;
    } else {
      title(kCitationTitle);
      for (CQVDocRef* r : groups[kAssocCitation])
        line(FormatText(kCitationCount, Number(groups.nCitation)), 0, kIconCitation, r);
    }
  }
  if (!groups.Empty(kAssocChiffres)) {
    title(kChiffresTitle);
    for (CQVDocRef* r : groups[kAssocChiffres]) line(r->m_strTitle, 0, -1, r);
  }
  if (!groups.Empty(kAssocCartes)) {
    title(kCartesTitle);
    const auto& maps = groups[kAssocCartes];
    IQVPanesHost* host = QVGetPanesHost();
    CQVSearchClient* client = host ? host->GetSearchClient() : nullptr;
    // Only maps[0] is compared with the current id. The record is passed as maps[0], not
    // maps[next], because the order of evaluating arguments is unspecified and next++ may run
    // first. The sub-title needs maps left over: outside world 5, the own map and two others give
    // title, map, sub-title, two maps.
    size_t next = 0;
    // The current document's own map first.
    if (client && maps[0]->m_nIDL == client->GetCurrentId()) line(maps[next++]->m_strTitle, 0, -1, maps[0]);
    if (next < maps.size()) {
      if (world != 5) subTitle(kOtherMapsTitle);
      for (; next < maps.size(); ++next) line(maps[next]->m_strTitle, 0, -1, maps[next]);
    }
  }
  if (!groups.Empty(kAssocUrl)) {
    title(kUrlTitle);
    for (CQVDocRef* r : groups[kAssocUrl]) {
      // A link without an IdArticle was not merged and keeps its own line and title; the merged
      // ones share one record, whose line shows their count.
      if (r->m_nIdArticle == 0) {
        line(FormatText(kUrlLink, r->m_strTitle), 1, kIconUrl, r);
      } else {
        line(FormatText(kUrlCount, Number(groups.nUrl)), 0, kIconUrl, r);
      }
    }
  }
  BOOL hasStrip = FALSE;
  if (!groups.Empty(kAssocMedia)) {
    title(kMediaTitle);
    hasStrip = FillMediaBar(groups[kAssocMedia], records);
  }
  // Without a title the array never received the placeholder, so it is freed here, for example
  // when world 5 gets quotations alone. Once a title is added the array holds it, and deleting it
  // would leave dangling entries.
  if (!titled) delete placeholder;
  if (list.GetSafeHwnd())
    list.SetWindowPos(nullptr, 0, 0, m_rcPanel.Width(), std::max(m_rcPanel.Height() - kGap, 0),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return hasStrip;
}

// Empties the view only; the records stay in the caller's array. The list gets back its full place
// and height, which FillAssocList shortens by kGap. The destructor calls this with a null m_pTabs,
// so the test on it must stay.
void CQVMapDocView::ClearAssociatedDocuments() {
  DestroyMediaBar();
  if (m_pAssocList) {
    if (m_pAssocList->GetItemCount() > 0) m_pAssocList->DeleteAllItems();
    if (m_pAssocList->GetSafeHwnd())
      m_pAssocList->SetWindowPos(nullptr, m_rcPanel.left, m_rcPanel.top, m_rcPanel.Width(), m_rcPanel.Height(),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_pTabs) {
    m_pTabs->SetCurSel(0);
    m_pTabs->EnableTab(0, 0, TRUE);
  }
}
