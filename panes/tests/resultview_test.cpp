// The results panel: grouped results with their band buttons, the band to
// open, the empty and refused messages, the approximate hits of dotted
// queries, the media display, the keyword list, layout and paint.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/CQVListButton.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/QVResultRecords.h"
#include "scroll/CQVSkinScrollBar.h"
#include "panes_fixture.h"
#include "shell/common/QVConstants.h"

namespace qv::panes::test {
namespace {

const bool g_environment = UsePanesEnvironment(false);

using Strings = std::vector<std::string>;

std::string Text(UINT id) {
  CString s;
  s.LoadString(id);
  return std::string(s);
}

CRect InParent(CWnd* wnd) {
  CRect r;
  wnd->GetWindowRect(&r);
  wnd->GetParent()->ScreenToClient(&r);
  return r;
}

class ResultViewTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    CreatePanes();
    view = m_frame->m_panes.GetResultView();
    list = view->GetResultsList();
    ASSERT_NE(list, nullptr);
    // Searches other than full text ask for the grouped display.
    list->SetGrouped(TRUE);
  }
  void Show() {
    view->ShowResults(m_records);
    Pump();
  }
  CQVResultView* view = nullptr;
  CQVResultList* list = nullptr;
};

// Bands 0, 2 and 3 are shown: band 2 is the first whose own group has
// documents, and it has the second button.
TEST_F(ResultViewTest, FirstFilledBandOpensByItsButton) {
  view->SetQueryText("c\x9Cur");
  m_records.Add(Record("near", 1, 1, 11, 0x102));
  m_records.Add(Record("work", 2, 2, 11, 0x400));
  m_records.Add(Record("place", 3, 3, 11, 0x600));
  Show();
  EXPECT_EQ(Lines(*list), (Strings{"4:1:" + Text(61501), "0:2:near", "4:1:" + Text(61503), "0:2:work",
                                  "4:1:" + Text(61504), "0:2:place"}));
  EXPECT_EQ(Titles(m_records), (Strings{"Ghost", "near", "Ghost", "work", "Ghost", "place"}));
  // One placeholder stands at every title line.
  EXPECT_EQ(m_records[0], m_records[2]);
  ASSERT_EQ(view->GetButtonCount(), 3);
  EXPECT_EQ(list->GetOpenGroup(), 1);
  EXPECT_EQ(InParent(list).top, 2 * 20 + 6);
  EXPECT_EQ(InParent(view->GetButton(0)).top, 0);
  EXPECT_EQ(InParent(view->GetButton(1)).top, 20);
  EXPECT_EQ(InParent(view->GetButton(2)).top, 400 - 20);
  EXPECT_FALSE(view->GetButton(0)->m_bDropped);
  EXPECT_TRUE(view->GetButton(1)->m_bDropped);
  CString caption;
  view->GetButton(2)->GetWindowText(caption);
  EXPECT_EQ(std::string(caption), Text(61504));
  EXPECT_EQ(m_frame->m_statuses.back(), V2_ISREADY);
}

TEST_F(ResultViewTest, BestScoreOpensItsBand) {
  m_records.Add(Record("a", 1, 1, 11, 0x10000));
  m_records.Add(Record("person", 2, 2, 15, 0x1F0000));
  m_records.Add(Record("other", 3, 3, 4, 0x70000));
  Show();
  EXPECT_EQ(list->GetOpenGroup(), 1);
  EXPECT_TRUE(view->GetButton(1)->m_bDropped);
}

// Only second sub-bands: the first band is opened in the list, then the
// first band with near titles.
TEST_F(ResultViewTest, NearTitlesOnlyOpenTheFallback) {
  m_records.Add(Record("full text", 1, 1, 11, 0x20));
  m_records.Add(Record("near work", 2, 2, 13, 0x10002));
  Show();
  ASSERT_EQ(view->GetButtonCount(), 2);
  EXPECT_EQ(Lines(*list), (Strings{"4:1:" + Text(61501), "0:2:full text", "4:1:" + Text(61503), "0:2:near work"}));
  EXPECT_EQ(list->GetOpenGroup(), 1);
  EXPECT_EQ(InParent(list).top, 2 * 20 + 6);
}

TEST_F(ResultViewTest, ClickOnAButtonOpensItsBand) {
  m_records.Add(Record("a", 1, 1, 11, 0x70000));
  m_records.Add(Record("person", 2, 2, 15, 0x10000));
  m_records.Add(Record("place", 3, 3, 14, 0x10000));
  Show();
  ASSERT_EQ(list->GetOpenGroup(), 0);
  const CRect r = InParent(view->GetButton(2));
  const POINT at = qv::testkit::client_point(view->GetSafeHwnd(), r.left + 40, r.top + 10);
  qv::testkit::click(at.x, at.y);
  EXPECT_EQ(list->GetOpenGroup(), 2);
  EXPECT_EQ(InParent(view->GetButton(2)).top, 40);
  EXPECT_EQ(InParent(list).top, 66);
  EXPECT_TRUE(view->GetButton(2)->m_bDropped);
  EXPECT_FALSE(view->GetButton(0)->m_bDropped);
  // A group that has no button is refused.
  view->OnResultGroup(CQVResultView::kFirstButtonId + 3);
  EXPECT_EQ(list->GetOpenGroup(), 2);
}

TEST_F(ResultViewTest, EmptyResultsSayWhatWasSearched) {
  view->SetQueryText("xyz");
  Show();
  EXPECT_EQ(Lines(*list), (Strings{"4:2:Aucun document ne correspond \xE0 \xAB xyz \xBB dans " + Text(61301) + "."}));
  EXPECT_FALSE(list->IsGrouped());
  EXPECT_EQ(view->GetButtonCount(), 0);
  EXPECT_EQ(m_records.GetSize(), 0);

  // The reader refused the long list.
  m_frame->m_bCancelled = TRUE;
  list->SetGrouped(TRUE);
  Show();
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(Lines(*list)[0].rfind("4:2:Recherche de \xAB xyz \xBB interrompue", 0), 0u) << Lines(*list)[0];
}

// A query made of letters and full stops (or blanks) drops the approximate
// hits; another query shows them.
TEST_F(ResultViewTest, DottedQueryDropsApproximateHits) {
  view->SetQueryText("S.I.D.A.");
  m_records.Add(Record("Sida", 1, 1, 11, 0xFF0000));
  m_records.Add(Record("Side", 2, 2, 11, 0x10100));
  Show();
  EXPECT_EQ(Titles(m_records), (Strings{"Ghost", "Sida"}));

  // The array shown again, with one more record: its placeholders are no
  // documents.
  view->SetQueryText("sida");
  m_records.Add(Record("Side", 2, 2, 11, 0x10100));
  Show();
  EXPECT_EQ(Titles(m_records), (Strings{"Ghost", "Sida", "Ghost", "Side"}));

  // Nothing left: the empty message.
  view->SetQueryText("s i d a");
  QVDeleteRecords(m_records);
  m_records.Add(Record("Side", 2, 2, 11, 0x10100));
  Show();
  EXPECT_EQ(m_records.GetSize(), 0);
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItem(0)->GetKind(), 4);
}

TEST_F(ResultViewTest, MissingTitlesNameTheirBase) {
  m_records.Add(Record("", 1, 1, 12, 0x10000));
  Show();
  EXPECT_EQ(Titles(m_records)[1], "Base : VADOVUR de Dalvigne, libell\xE9 inexistant.");
}

// The media world's plain display: bands by media type.
TEST_F(ResultViewTest, MediaDisplayGroupsByMediaType) {
  m_frame->m_nWorld = 1;
  list->SetGrouped(FALSE);
  m_records.Add(Record("satellite", 1, 1, 24, 0x10000));
  m_records.Add(Record("film", 2, 2, 26, 0x10002));
  m_records.Add(Record("picture", 3, 3, 22, 0x10000));
  Show();
  EXPECT_EQ(Lines(*list), (Strings{"4:1:" + Text(61604), "0:2:film", "4:1:" + Text(61605), "0:2:satellite",
                                  "0:2:picture"}));
  EXPECT_EQ(view->GetButtonCount(), 0);
  EXPECT_EQ(InParent(list), CRect(0, 0, 250, 400));
}

TEST_F(ResultViewTest, NothingInTreeMode) {
  m_frame->m_panes.SetMode(CQVNavPanes::kModeTree);
  m_records.Add(Record("a", 1, 1, 11, 0x10000));
  Show();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(Titles(m_records), (Strings{"a"}));
}

TEST_F(ResultViewTest, KeywordResultsInTwoGroups) {
  m_frame->m_panes.SetMode(CQVNavPanes::kModeKeywords);
  m_records.Add(Record("own map", 1, 1, 32, 1));
  m_records.Add(Record("other map", 2, 2, 32, 2));
  m_records.Add(Record("second own", 3, 3, 32, 1));
  view->ShowKeywordResults(m_records);
  Pump();
  CQVResultList* keywords = view->GetKeywordList();
  EXPECT_EQ(Lines(*keywords),
            (Strings{"4:1: ", "0:2:own map", "0:2:second own", "10:1:     " + Text(61311), "0:2:other map"}));
  EXPECT_EQ(Titles(m_records), (Strings{"Ghost", "own map", "second own", "Ghost", "other map"}));
  EXPECT_TRUE(keywords->IsWindowVisible());
  EXPECT_FALSE(list->IsWindowVisible());
  // Shown again, the array gives the same lines.
  view->ShowKeywordResults(m_records);
  EXPECT_EQ(Titles(m_records), (Strings{"Ghost", "own map", "second own", "Ghost", "other map"}));
  EXPECT_EQ(keywords->GetItemCount(), 5);
}

TEST_F(ResultViewTest, LayoutAndTheBandUnderTheOpenButton) {
  m_records.Add(Record("a", 1, 1, 11, 0x70000));
  m_records.Add(Record("person", 2, 2, 15, 0x10000));
  Show();
  m_frame->m_panes.GetResultView()->MoveWindow(CRect(0, 0, 240, 300));
  Pump();
  EXPECT_EQ(InParent(list).Height(), 300 - 2 * 20 - 6);
  EXPECT_EQ(InParent(list).Width(), 240);
  EXPECT_EQ(InParent(view->GetButton(1)).top, 300 - 20);
  // The 6-pixel band under the open band's button takes the control colour.
  view->Invalidate(TRUE);
  view->UpdateWindow();
  const COLORREF band = m_frame->m_skin.GetColor(32);
  EXPECT_EQ(qv::testkit::client_pixel(view->GetSafeHwnd(), 100, 22), band);
  EXPECT_EQ(qv::testkit::client_pixel(view->GetSafeHwnd(), 100, 25), band);
}

// The wheel scrolls whichever list is in view, and only under the pointer.
TEST_F(ResultViewTest, WheelGoesToTheListInView) {
  for (int i = 0; i < 80; ++i) m_records.Add(Record("article", i + 1, i + 1, 11, 0x10000));
  Show();
  ASSERT_NE(list->GetScrollBar(), nullptr);
  CRect r;
  list->GetWindowRect(&r);
  const CPoint inside = r.CenterPoint();
  view->HandleMouseWheel(0, -120, CPoint(r.right + 50, inside.y));
  EXPECT_EQ(list->GetScrollBar()->GetPos(), 0);
  view->HandleMouseWheel(0, -120, inside);
  const int scrolled = list->GetScrollBar()->GetPos();
  EXPECT_GT(scrolled, 0);

  // In the keyword mode the keyword list takes it; the results keep their place.
  m_frame->m_panes.SetMode(CQVNavPanes::kModeKeywords);
  for (int i = 0; i < 80; ++i) m_records.Add(Record("map", 200 + i, 200 + i, 32, 1));
  view->ShowKeywordResults(m_records);
  Pump();
  CQVResultList* keywords = view->GetKeywordList();
  keywords->GetWindowRect(&r);
  view->HandleMouseWheel(0, -120, r.CenterPoint());
  ASSERT_NE(keywords->GetScrollBar(), nullptr);
  EXPECT_GT(keywords->GetScrollBar()->GetPos(), 0);
  EXPECT_EQ(list->GetScrollBar()->GetPos(), scrolled);
}

TEST_F(ResultViewTest, ClearResultsEmptiesTheListAndItsButtons) {
  m_records.Add(Record("a", 1, 1, 11, 0x70000));
  m_records.Add(Record("person", 2, 2, 15, 0x10000));
  Show();
  view->ClearResults();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(view->GetButtonCount(), 0);
  EXPECT_EQ(InParent(list), CRect(0, 0, 250, 400));
}

TEST_F(ResultViewTest, SettingTheModeItHasDoesNothing) {
  EXPECT_FALSE(m_frame->m_panes.SetMode(CQVNavPanes::kModeResults));
  EXPECT_TRUE(m_frame->m_panes.SetMode(CQVNavPanes::kModeKeywords));
  EXPECT_TRUE(view->GetKeywordList()->IsWindowVisible());
  EXPECT_FALSE(list->IsWindowVisible());
  EXPECT_FALSE(m_frame->m_panes.SetMode(CQVNavPanes::kModeKeywords));
  EXPECT_FALSE(m_frame->m_panes.SetMode(7));
  EXPECT_TRUE(m_frame->m_panes.SetMode(CQVNavPanes::kModeResults));
  EXPECT_TRUE(list->IsWindowVisible());
}

}  // namespace
}  // namespace qv::panes::test
