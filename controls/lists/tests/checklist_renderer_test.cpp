// The list with marks drawn through the text-drawing component, with the
// sample installation's skin "défaut": marks follow clicks, the renderer's
// widths give the row rectangles room for the mark.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "basic_fixture.h"
#include "lists/CQVCheckList.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace {

using namespace qv::testkit;

constexpr int kListId = 78;

class CheckListRendererTest : public qv::basic::test::BasicTest {
 protected:
  void SetUp() override {
    BasicTest::SetUp();
    ASSERT_TRUE(RegisterCommonMessages());
    skin = std::make_unique<CQVSkin>(CString(SampleSkinFolder().c_str()));
  }
  void TearDown() override {
    list.reset();
    BasicTest::TearDown();
  }

  // The 10 x 10 mark of a page row, as a set of colours.
  std::set<COLORREF> Mark(int row, int indent) {
    const RECT* r = list->GetRowRect(row);
    std::set<COLORREF> colours;
    if (!r) return colours;
    for (int y = 1; y < 9; ++y)
      for (int x = 1; x < 9; ++x) colours.insert(client_pixel(list->m_hWnd, r->left + indent + x, r->top + 3 + y));
    return colours;
  }

  std::unique_ptr<CQVSkin> skin;
  std::unique_ptr<CQVCheckList> list;
};

TEST_F(CheckListRendererTest, MarksFollowClicksWithTheRenderer) {
  list = std::make_unique<CQVCheckList>(TRUE, FALSE);
  list->SetItemCount(4);
  list->AddItem("Tout", QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, 0, 0);
  list->AddItem("Cœur", QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, 0, 0);
  list->AddItem("Organes", QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, QVLI_HEADER, 0);
  list->AddItem("Foie", QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, 0, 0);
  list->SetSkin(skin.get());
  ASSERT_NE(list->GetMarks(), nullptr);
  ASSERT_EQ(list->GetMarks()->GetImageCount(), 2) << "coche.bmp of the sample skin";
  ASSERT_TRUE(list->Create(nullptr, "list", WS_CHILD | WS_VISIBLE, CRect(10, 10, 260, 130), &m_parent, kListId));
  ASSERT_EQ(list->CreateRenderer(), S_OK);
  list->Invalidate();
  list->UpdateWindow();
  run_until_idle();

  // With marks the renderer's width has room for the mark in front.
  const RECT* row1 = list->GetRowRect(1);
  ASSERT_NE(row1, nullptr);
  EXPECT_GT(row1->right - row1->left, 24);

  std::set<COLORREF> unmarked = Mark(1, CQVCheckList::kIndent);
  ASSERT_FALSE(unmarked.empty());
  EXPECT_EQ(Mark(3, CQVCheckList::kIndent), unmarked);
  POINT p = client_point(list->m_hWnd, row1->left + 30, (row1->top + row1->bottom) / 2);
  click(p.x, p.y);
  run_until_idle();
  EXPECT_NE(Mark(1, CQVCheckList::kIndent), unmarked);
  EXPECT_EQ(Mark(3, CQVCheckList::kIndent), unmarked);
  EXPECT_EQ(list->GetCurSel(), 2);
}

}  // namespace
