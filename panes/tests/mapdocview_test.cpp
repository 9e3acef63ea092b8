// The associated-documents panel: the groups, merges and sections of tab 0
// for each kind of document and world, and the path list of tab 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bars/CQVTabCtrl.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/QVResultRecords.h"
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

std::string Formatted(UINT id, const char* insert) {
  CString s;
  s.FormatMessage(id, insert);
  return std::string(s);
}

// Type indexes.
constexpr int kArticle = 11, kMotivia = 25, kImage = 22, kFlashFixe = 33, kActuFlashFixe = 68, kAtlas = 28;
constexpr int kChrono = 29, kCitation = 30, kUrl = 31, kChiffres = 19, kCartes = 32, kCopilote = 0;

class MapDocViewTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    CreatePanes();
    view = m_frame->m_panes.GetMapDocView();
    list = view->GetAssocList();
    tabs = view->GetTabCtrl();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(tabs, nullptr);
  }
  void Show(BOOL display = TRUE) {
    view->ShowAssociatedDocuments(m_records, display);
    Pump();
  }
  std::string Title(UINT id) { return "4:1:" + Text(id); }
  CQVMapDocView* view = nullptr;
  CQVResultList* list = nullptr;
  CQVTabCtrl* tabs = nullptr;
};

TEST_F(MapDocViewTest, EmptyArrayMessageByWorld) {
  struct Case {
    int world;
    UINT message;
    BOOL tab0;
  };
  for (const Case& c : {Case{0, 61412, FALSE}, Case{4, 61414, TRUE}, Case{5, 61416, TRUE}, Case{7, 61415, TRUE},
                        Case{2, 61412, FALSE}}) {
    m_frame->SetWorld(c.world);
    m_frame->m_statuses.clear();
    Show();
    EXPECT_EQ(Lines(*list), (Strings{"4:2:" + Text(c.message)})) << c.world;
    EXPECT_FALSE(list->IsGrouped());
    EXPECT_TRUE(list->IsWindowVisible());
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(tabs->IsTabEnabled(0), c.tab0) << c.world;
    EXPECT_EQ(view->GetCurrentTab(), 1);
    EXPECT_EQ(m_frame->m_statuses, (std::vector<UINT>{V2_ISASSOCSEARCHING, V2_ISREADY})) << c.world;
    EXPECT_EQ(view->ShowsMessage(61412), c.message == 61412);
  }
}

// Three chronology records give one line with their count; the first keeps
// every IdArticle in its label, the two others are deleted.
TEST_F(MapDocViewTest, ChronologyRecordsMergeIntoOneLine) {
  m_records.Add(Record("1628", 3301, 11, kChrono, 0));
  m_records.Add(Record("Article", 1001, 1001, kArticle, 0));
  m_records.Add(Record("1895", 3302, 12, kChrono, 0));
  m_records.Add(Record("1967", 3303, 13, kChrono, 0));
  Show();
  EXPECT_EQ(Lines(*list), (Strings{Title(61309), "0:2:Article", Title(61305), "0:2:" + Formatted(61420, "3")}));
  ASSERT_EQ(m_records.GetSize(), 4);
  const auto* chrono = static_cast<const CQVDocRef*>(m_records[3]);
  EXPECT_EQ(std::string(chrono->m_strTitle), "1628");
  EXPECT_EQ(std::string(chrono->m_strLabel), "11|12|13");
  EXPECT_EQ(Titles(m_records), (Strings{"Ghost", "Article", "Ghost", "1628"}));
  EXPECT_EQ(list->GetItem(3)->GetIcon(), 11);
}

// A link without an article opens in the browser: its own line; the other
// links merge, wherever they stand.
TEST_F(MapDocViewTest, LinksWithAndWithoutAnArticle) {
  m_records.Add(Record("Site A", 2980, 21, kUrl, 0));
  m_records.Add(Record("Open site", 2981, 0, kUrl, 0));
  m_records.Add(Record("Site B", 2982, 22, kUrl, 0));
  Show();
  EXPECT_EQ(Lines(*list), (Strings{Title(61308), "0:2:" + Formatted(61421, "2"), "1:2:" + Formatted(61425, "Open site")}));
  EXPECT_EQ(Titles(m_records), (Strings{"Ghost", "Site A", "Open site"}));
  EXPECT_EQ(std::string(static_cast<const CQVDocRef*>(m_records[1])->m_strLabel), "21|22");
  EXPECT_EQ(list->GetItem(2)->GetIcon(), 13);

  // The article-less link first: the order of the array stays.
  QVDeleteRecords(m_records);
  m_records.Add(Record("Open site", 2981, 0, kUrl, 0));
  m_records.Add(Record("Site A", 2980, 21, kUrl, 0));
  Show();
  EXPECT_EQ(Lines(*list), (Strings{Title(61308), "1:2:" + Formatted(61425, "Open site"), "0:2:" + Formatted(61421, "1")}));
}

// The quotations world shows no quotations section, and its maps section
// has no sub-title.
TEST_F(MapDocViewTest, QuotationsWorldRules) {
  m_frame->m_client.SetAssociatedSource(5010, nullptr);
  auto fill = [&] {
    QVDeleteRecords(m_records);
    m_records.Add(Record("Quote", 3476, 31, kCitation, 0));
    m_records.Add(Record("Quote 2", 3477, 32, kCitation, 0));
    m_records.Add(Record("Own map", 5010, 5010, kCartes, 0));
    m_records.Add(Record("Other map", 5011, 5011, kCartes, 0));
  };
  fill();
  Show();
  EXPECT_EQ(Lines(*list), (Strings{Title(61306), "0:2:" + Formatted(61422, "2"), Title(61315), "0:2:Own map",
                                   "10:1:     " + Text(61311), "0:2:Other map"}));
  m_frame->SetWorld(5);
  fill();
  Show();
  EXPECT_EQ(Lines(*list), (Strings{Title(61315), "0:2:Own map", "0:2:Other map"}));
  EXPECT_EQ(Titles(m_records), (Strings{"Ghost", "Own map", "Other map"}));
  // Another document's maps all come under the sub-title.
  m_frame->SetWorld(0);
  m_frame->m_client.SetAssociatedSource(1, nullptr);
  fill();
  Show();
  EXPECT_EQ(Lines(*list), (Strings{Title(61306), "0:2:" + Formatted(61422, "2"), Title(61315),
                                   "10:1:     " + Text(61311), "0:2:Own map", "0:2:Other map"}));
}

// ACTU-FLASHFIXE has no place in the panel; FLASHFIXE is a media document.
// Media records add one title line and follow every other record.
TEST_F(MapDocViewTest, MediaGoLastAndNewsAnimationsAreDropped) {
  m_records.Add(Record("Picture", 4001, 4001, kImage, 0));
  m_records.Add(Record("News animation", 4100, 4100, kActuFlashFixe, 0));
  m_records.Add(Record("Animation", 4101, 4101, kFlashFixe, 0));
  m_records.Add(Record("Copilot", 1, 1, kCopilote, 0));
  m_records.Add(Record("Atlas page", 68501, 68501, kAtlas, 0));
  m_records.Add(Record("Figure", 3001, 3001, kChiffres, 0));
  m_records.Add(Record("Motivia", 1200, 1200, kMotivia, 0));
  Show();
  EXPECT_EQ(Lines(*list), (Strings{Title(61309), "0:2:Motivia", Title(61303), "0:2:Atlas page", Title(61304),
                                   "0:2:Figure", Title(61302)}));
  EXPECT_EQ(Titles(m_records),
            (Strings{"Ghost", "Motivia", "Ghost", "Atlas page", "Ghost", "Figure", "Ghost", "Picture", "Animation"}));
  EXPECT_EQ(list->GetItem(3)->GetIcon(), 10);
}

TEST_F(MapDocViewTest, ArticlesThenMotiviaUnderItsSubTitle) {
  m_records.Add(Record("Motivia", 1200, 1200, kMotivia, 0));
  m_records.Add(Record("Article", 1001, 1001, kArticle, 0));
  Show();
  EXPECT_EQ(Lines(*list), (Strings{Title(61309), "0:2:Article", "10:1:     " + Text(61310), "0:2:Motivia"}));
}

// Without display the array comes back in group order with its merges
// made, and the list stays hidden.
TEST_F(MapDocViewTest, WithoutDisplayTheArrayIsRegrouped) {
  m_records.Add(Record("Quote", 3476, 31, kCitation, 0));
  m_records.Add(Record("1628", 3301, 11, kChrono, 0));
  m_records.Add(Record("Picture", 4001, 4001, kImage, 0));
  m_records.Add(Record("1895", 3302, 12, kChrono, 0));
  m_records.Add(Record("Article", 1001, 1001, kArticle, 0));
  Show(FALSE);
  EXPECT_EQ(Titles(m_records), (Strings{"Article", "Picture", "1628", "Quote"}));
  EXPECT_EQ(std::string(static_cast<const CQVDocRef*>(m_records[2])->m_strLabel), "11|12");
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_FALSE(list->IsWindowVisible());
  EXPECT_EQ(m_frame->m_statuses.back(), V2_ISREADY);
}

// A path hand-over: the target and the legend in the path list, tab 1
// selected; TRUE only with a target.
TEST_F(MapDocViewTest, PathHandOver) {
  view->SetDocumentText(u"Images > Le c\u0153ur", u"Sch\u00e9ma <B id=1>du</B> c\u0153ur");
  EXPECT_EQ(std::string(view->GetLegend()), "Sch\xE9ma <B ID=1>du</B> c\x9Cur");
  EXPECT_TRUE(view->BuildDocumentMap());
  CQVResultList* paths = view->GetPathList();
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(Lines(*paths), (Strings{"4:1:" + Text(61407), "3:2:Images > Le c\x9Cur", "4:1:" + Text(61408),
                                    "3:2:Sch\xE9ma du c\x9Cur"}));
  EXPECT_EQ(view->GetCurrentTab(), 2);
  EXPECT_TRUE(tabs->IsTabEnabled(1));
  EXPECT_TRUE(paths->IsWindowVisible());
  EXPECT_EQ(std::string(tabs->GetTabText(1)).find(Text(61407)) != std::string::npos, true);

  // An empty target with a legend: filled and selected, but FALSE.
  view->SetDocumentText(CString(), CString("Une l\xE9gende"));
  EXPECT_FALSE(view->BuildDocumentMap());
  EXPECT_EQ(Lines(*paths), (Strings{"4:1:" + Text(61408), "3:2:Une l\xE9gende"}));
  EXPECT_EQ(view->GetCurrentTab(), 2);

  // Nothing at all: tab 0.
  view->SetDocumentText(CString(), CString());
  EXPECT_FALSE(view->BuildDocumentMap());
  EXPECT_EQ(paths->GetItemCount(), 0);
  EXPECT_EQ(view->GetCurrentTab(), 1);
}

TEST_F(MapDocViewTest, TabsFollowTheListAndTheMap) {
  m_records.Add(Record("Article", 1001, 1001, kArticle, 0));
  Show();
  view->SetDocumentText(CString("Images"), CString());
  view->BuildDocumentMap();
  EXPECT_TRUE(view->GetPathList()->IsWindowVisible());
  EXPECT_FALSE(list->IsWindowVisible());
  view->SelectTab(1);
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_FALSE(view->GetPathList()->IsWindowVisible());
  view->SelectTab(0);
  EXPECT_EQ(view->GetCurrentTab(), 1);
  view->ResetTabs();
  EXPECT_EQ(view->GetCurrentTab(), 1);
  view->ClearAssociatedDocuments();
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(MapDocViewTest, ClearingKeepsTheShownListWithoutARepaint) {
  m_records.Add(Record("Article", 1001, 1001, kArticle, 0));
  Show();
  view->SetDocumentText(CString("Images"), CString());
  view->BuildDocumentMap();
  view->SelectTab(1);
  ASSERT_TRUE(list->IsWindowVisible());
  view->ClearAssociatedDocuments();
  Pump();
  EXPECT_EQ(list->GetItemCount(), 0);
  // Cleared again, as at every display: the list stays up and nothing
  // around it is to be painted again.
  view->ClearAssociatedDocuments();
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_FALSE(view->GetPathList()->IsWindowVisible());
  EXPECT_FALSE(::GetUpdateRect(view->GetSafeHwnd(), nullptr, FALSE));
  EXPECT_FALSE(::GetUpdateRect(list->GetSafeHwnd(), nullptr, FALSE));
  // From the other tab the list comes back in place of the path list.
  view->BuildDocumentMap();
  ASSERT_TRUE(view->GetPathList()->IsWindowVisible());
  view->ClearAssociatedDocuments();
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_FALSE(view->GetPathList()->IsWindowVisible());
}

}  // namespace
}  // namespace qv::panes::test
