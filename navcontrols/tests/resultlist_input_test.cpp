// The result list answering the reader: clicks and notifications, the
// delayed tooltip, word look-up, keys, the wheel, word highlighting and the
// markup export.

#include <gtest/gtest.h>

#include "basic/CQVToolTip.h"
#include "resultlist_fixture.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"
#include "textengine/CQVTextEngine.h"

namespace qv::navcontrols::test {
namespace {

using namespace qv::testkit;

class ResultInputTest : public ResultListTest {
 protected:
  void SetUp() override {
    ResultListTest::SetUp();
    // After the prefix: the list reads the installation's registry.
    list = std::make_unique<CQVResultList>();
    list->SetSkin(&Skin());
  }
  void Click(int i) {
    const POINT p = ItemPoint(*list, i);
    click(p.x, p.y);
  }
  std::unique_ptr<CQVResultList> list;
};

TEST_F(ResultInputTest, ClickSelectsAndNotifiesTheFrameWithTheRecord) {
  list->AddItem("zéro", 0, 2, -1, nullptr);
  list->AddItem("un", 1, 2, -1, nullptr);
  list->AddItem("deux", 2, 2, -1, nullptr);
  list->AddItem("trois", 3, 2, -1, nullptr);
  list->AddItem("titre", 4, 1, -1, nullptr);
  CreateList(*list, 200, 200);
  PaintNow(*list);

  struct ClickCase {
    int entry;
    int selected;  // -1: the click clears the selection and sends nothing
  };
  const ClickCase cases[] = {{1, 1}, {0, 0}, {2, 2}, {3, -1}, {1, 1}, {4, -1}};
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.entry);
    m_frame.heard.clear();
    Click(c.entry);
    EXPECT_EQ(list->GetCurSel(), c.selected);
    for (int i = 0; i < list->GetItemCount(); ++i) EXPECT_EQ(list->GetItem(i)->IsSelected(), i == c.selected) << i;
    if (c.selected < 0) {
      EXPECT_TRUE(m_frame.codes().empty());
      continue;
    }
    ASSERT_EQ(m_frame.codes(), std::vector<UINT>{static_cast<UINT>(NM_CLICK)});
    const Heard& h = m_frame.heard[0];
    EXPECT_EQ(h.wParam, kListId);
    EXPECT_EQ(h.from, list->GetSafeHwnd());
    EXPECT_EQ(h.id, kListId);
    EXPECT_EQ(h.selection, c.selected);
    EXPECT_EQ(h.reserved, 0);
  }
  // Empty space below the entries clears the selection.
  const POINT below = At(*list, 100, 195);
  click(below.x, below.y);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_TRUE(m_parent.codes().empty()) << "the frame hears, not the parent";
}

TEST_F(ResultInputTest, ParentNotifyGoesToTheParentWithDoubleClicks) {
  list->EnableParentNotify(TRUE);
  list->AddItem("un", 1, 2, -1, nullptr);
  list->AddItem("deux", 1, 2, -1, nullptr);
  CreateList(*list, 200, 200);
  PaintNow(*list);
  Click(1);
  advance(1000);  // not the first half of a double-click
  const POINT p = ItemPoint(*list, 1);
  double_click(p.x, p.y);
  run_until_idle();
  EXPECT_TRUE(m_frame.codes().empty());
  // The click, the double-click's first click, then the double-click.
  const std::vector<UINT> expected = {static_cast<UINT>(NM_CLICK), static_cast<UINT>(NM_CLICK),
                                      static_cast<UINT>(NM_DBLCLK)};
  EXPECT_EQ(m_parent.codes(), expected);
  for (const Heard& h : m_parent.heard) {
    EXPECT_EQ(h.from, list->GetSafeHwnd());
    EXPECT_EQ(h.id, kListId);
    EXPECT_EQ(h.selection, 1);
  }
  // Without parent notification a double-click is not notified.
  list->EnableParentNotify(FALSE);
  m_frame.heard.clear();
  list->DoLButtonDblClk(0, CPoint(50, 5));
  EXPECT_TRUE(m_frame.codes().empty());
}

TEST_F(ResultInputTest, ChildNotificationsBecomePopupRequestsToTheFrame) {
  CreateList(*list, 200, 100);
  NMHDR hdr{m_parent.GetSafeHwnd(), 5, 1234};
  EXPECT_TRUE(list->SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr)) == 0);
  ASSERT_EQ(m_frame.count(WM_POPUPWITHIDL), 1);
  EXPECT_EQ(m_frame.heard.back().wParam, 1234u);
  EXPECT_EQ(m_frame.heard.back().lParam, 0);
}

TEST_F(ResultInputTest, TooltipShowsTheCutTextAfterHalfASecond) {
  const char* kLong = "un titre beaucoup trop long pour tenir sur une seule ligne de la liste";
  list->AddItem(kLong, 0, 2, -1, nullptr);
  list->AddItem("court", 0, 2, -1, nullptr);
  list->AddItem(kLong, 1, 2, -1, nullptr);
  CreateList(*list, 200, 200);
  PaintNow(*list);
  EXPECT_TRUE(list->GetItem(0)->m_bTruncated);
  EXPECT_FALSE(list->GetItem(1)->m_bTruncated);

  // A text that fits never gets a tooltip; nor does a wrapped entry.
  for (int i : {1, 2}) {
    const POINT p = ItemPoint(*list, i);
    move_to(p.x, p.y);
    advance(1000);
    EXPECT_EQ(list->GetToolTip(), nullptr) << i;
  }
  const POINT p = ItemPoint(*list, 0);
  move_to(p.x, p.y);
  advance(499);
  EXPECT_EQ(list->GetToolTip(), nullptr);
  advance(2);
  ASSERT_NE(list->GetToolTip(), nullptr);
  CQVToolTip* tip = list->GetToolTip();
  EXPECT_EQ(tip->GetTipText(), kLong);
  CRect r;
  tip->GetWindowRect(&r);
  EXPECT_GE(r.Width(), CQVResultList::kMinTipWidth);
  // It stays while the pointer stays (no auto-hide), and only one is made.
  advance(6000);
  EXPECT_EQ(list->GetToolTip(), tip);
  // Moving to another entry closes it.
  const POINT q = ItemPoint(*list, 1);
  move_to(q.x, q.y);
  EXPECT_EQ(list->GetToolTip(), nullptr);
  // Back, then a key: closed and the delay stopped.
  move_to(p.x, p.y);
  advance(600);
  ASSERT_NE(list->GetToolTip(), nullptr);
  list->SendMessage(WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_EQ(list->GetToolTip(), nullptr);
  advance(1000);
  EXPECT_EQ(list->GetToolTip(), nullptr);
  // Leaving the list closes it too.
  const POINT r2 = ItemPoint(*list, 0);
  move_to(r2.x + 1, r2.y);
  advance(600);
  ASSERT_NE(list->GetToolTip(), nullptr);
  const POINT outside = At(*list, 100, 300);
  move_to(outside.x, outside.y);
  EXPECT_EQ(list->GetToolTip(), nullptr);
}

TEST_F(ResultInputTest, TooltipKeepsInsideTheList) {
  const char* kLong = "un titre beaucoup trop long pour tenir sur une seule ligne de la liste";
  list->AddItem(kLong, 0, 2, -1, nullptr);
  CreateList(*list, 200, 200);
  PaintNow(*list);
  ASSERT_TRUE(list->GetItem(0)->m_bTruncated);
  // Near the list's right edge: a tooltip placed at the pointer would run
  // past it; the list, as its owner, keeps it inside.
  const CRect entry = list->GetItem(0)->GetRect();
  const POINT p = At(*list, entry.right - 5, (entry.top + entry.bottom) / 2);
  move_to(p.x, p.y);
  advance(501);
  ASSERT_NE(list->GetToolTip(), nullptr);
  CRect tip, window;
  list->GetToolTip()->GetWindowRect(&tip);
  list->GetWindowRect(&window);
  EXPECT_GE(tip.Width(), CQVResultList::kMinTipWidth);
  EXPECT_LE(tip.right, window.right);
  EXPECT_GE(tip.left, window.left);
}

TEST_F(ResultInputTest, DoubleClickOnAWordLooksItUp) {
  list->AddItem("cardiologie pédiatrique", 3, 2, -1, nullptr);
  list->AddItem("ailleurs", 1, 2, -1, nullptr);
  CreateList(*list, 300, 200);
  PaintNow(*list);
  // The first word of the kind-3 entry: its text starts at x = 2 + 2 of the entry.
  const CRect r = list->GetItem(0)->GetRect();
  const POINT p = At(*list, r.left + 8, r.top + r.Height() / 2);
  double_click(p.x, p.y);
  run_until_idle();
  ASSERT_EQ(m_frame.count(WM_DOHYPERTEXT), 1);
  const Heard& h = m_frame.heard.back();
  EXPECT_EQ(h.wParam, 0u);
  EXPECT_EQ(h.word, "cardiologie");
  // The word's selection is gone afterwards.
  EXPECT_EQ(list->GetItem(0)->GetEngine()->m_nSelEnd, -1);
  // Not on a kind-1 entry, not in empty space, never in grouped display.
  m_frame.heard.clear();
  for (POINT q : {ItemPoint(*list, 1), At(*list, 150, 190)}) double_click(q.x, q.y);
  list->SetGrouped(TRUE);
  double_click(p.x, p.y);
  run_until_idle();
  EXPECT_EQ(m_frame.count(WM_DOHYPERTEXT), 0);
}

TEST_F(ResultInputTest, KeysMoveTheHotEntryAndEnterSelects) {
  // 0 header, 1..3 entries, 4 band, 5 entry.
  const int kinds[] = {4, 0, 0, 0, 10, 0};
  for (int k : kinds) list->AddItem("ligne", k, 2, -1, nullptr);
  CreateList(*list, 200, 300);
  PaintNow(*list);
  list->SetFocus();

  // Enter without a hot entry sends nothing.
  press_key(VK_RETURN);
  EXPECT_TRUE(m_frame.codes().empty());
  // Up from nothing: nothing.
  press_key(VK_UP);
  EXPECT_EQ(list->GetHotItem(), -1);

  struct KeyCase {
    UINT key;
    int hot;
  };
  const KeyCase walk[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 3}, {VK_DOWN, 5}, {VK_DOWN, 5},
                          {VK_UP, 3},   {VK_UP, 2},   {VK_UP, 1},   {VK_UP, 1}};
  for (const KeyCase& k : walk) {
    press_key(k.key);
    EXPECT_EQ(list->GetHotItem(), k.hot) << k.key;
  }
  press_key(VK_RETURN);
  EXPECT_EQ(list->GetCurSel(), 1);
  ASSERT_EQ(m_frame.codes(), std::vector<UINT>{static_cast<UINT>(NM_CLICK)});
  EXPECT_EQ(m_frame.heard[0].selection, 1);
  // Page Down: the last entry that shows; Page Up: the first.
  press_key(VK_NEXT);
  EXPECT_EQ(list->GetHotItem(), 5);
  press_key(VK_PRIOR);
  EXPECT_EQ(list->GetHotItem(), 1);
}

TEST_F(ResultInputTest, DownArrowScrollsTheHotEntryIntoView) {
  for (int i = 0; i < 20; ++i) list->AddItem("ligne", 0, 2, -1, nullptr);
  CreateList(*list, 200, 100);  // 5 entries and a bit show
  PaintNow(*list);
  list->SetFocus();
  for (int i = 0; i < 8; ++i) press_key(VK_DOWN);
  EXPECT_EQ(list->GetHotItem(), 7);
  EXPECT_EQ(list->GetScrollOffset(), 8 * 17 - 100);
  press_key(VK_RETURN);
  EXPECT_EQ(list->GetCurSel(), 7) << "Enter selects the hot entry while scrolled";
  for (int i = 0; i < 7; ++i) press_key(VK_UP);
  EXPECT_EQ(list->GetHotItem(), 0);
  EXPECT_EQ(list->GetScrollOffset(), 0);
  // Page Down from the top: the hot entry's top becomes the offset.
  press_key(VK_DOWN);
  press_key(VK_NEXT);
  EXPECT_EQ(list->GetScrollOffset(), 17);
  EXPECT_EQ(list->GetHotItem(), 5) << "the last entry whose bottom shows";
}

TEST_F(ResultInputTest, SetCurSelRefusesHeadersAndOutsideIndexes) {
  list->AddItem("titre", 4, 1, -1, nullptr);
  for (int i = 0; i < 20; ++i) list->AddItem("ligne", 0, 2, -1, nullptr);
  CreateList(*list, 200, 100);
  for (int bad : {-1, 0, 21, 1000}) EXPECT_FALSE(list->SetCurSel(bad, TRUE)) << bad;
  EXPECT_TRUE(m_frame.codes().empty());
  // Before any paint: the entries are measured first, and the list scrolls.
  ASSERT_TRUE(list->SetCurSel(15, FALSE));
  EXPECT_EQ(list->GetCurSel(), 15);
  EXPECT_TRUE(m_frame.codes().empty());
  const CRect r = list->GetItem(15)->GetRect();
  EXPECT_EQ(list->GetScrollOffset(), r.bottom - 100);
  // Upwards too.
  ASSERT_TRUE(list->SetCurSel(2, TRUE));
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(list->GetScrollOffset(), list->GetItem(2)->GetRect().top);
  ASSERT_EQ(m_frame.codes(), std::vector<UINT>{static_cast<UINT>(NM_CLICK)});
  EXPECT_EQ(m_frame.heard[0].selection, 2);
}

TEST_F(ResultInputTest, WheelMovesThirtyPixelsPerNotch) {
  for (int i = 0; i < 30; ++i) list->AddItem("ligne", 0, 2, -1, nullptr);
  CreateList(*list, 200, 100);
  PaintNow(*list);
  const POINT in = At(*list, 100, 50);
  struct WheelCase {
    short delta;
    int offset;
  };
  const WheelCase cases[] = {{-120, 30}, {-240, 90}, {-60, 90}, {120, 60}, {60, 60}, {1200, 0}, {-32000, 410}};
  for (const WheelCase& c : cases) {
    list->HandleMouseWheel(0, c.delta, in.x, in.y);
    run_until_idle();
    EXPECT_EQ(list->GetScrollOffset(), c.offset) << c.delta;
  }
  // Outside the list's window: nothing.
  const POINT out = At(*list, 100, 150);
  list->HandleMouseWheel(0, 120, out.x, out.y);
  EXPECT_EQ(list->GetScrollOffset(), 410);
}

TEST_F(ResultInputTest, WheelNeedsEntriesAndAScrollBar) {
  list->AddItem("ligne", 0, 2, -1, nullptr);
  CreateList(*list, 200, 100);
  PaintNow(*list);
  const POINT in = At(*list, 100, 50);
  list->HandleMouseWheel(0, -120, in.x, in.y);
  EXPECT_EQ(list->GetScrollOffset(), 0);
  CQVResultList bare;
  bare.HandleMouseWheel(0, -120, in.x, in.y);  // no window
}

TEST_F(ResultInputTest, HighlightWordMarksEveryWholeWord) {
  EXPECT_FALSE(list->HighlightWord("coeur"));
  list->AddItem("le coeur et les coeurs du coeur", 1, 2, -1, nullptr);
  list->AddItem("rien ici", 1, 2, -1, nullptr);
  list->AddItem("", 1, 2, -1, nullptr);  // no engine
  EXPECT_TRUE(list->HighlightWord("absent")) << "searched, though found nowhere";
  EXPECT_EQ(list->GetItem(0)->GetEngine()->m_arrLights.GetSize(), 0);
  EXPECT_TRUE(list->HighlightWord("coeur"));
  const auto& lights = list->GetItem(0)->GetEngine()->m_arrLights;
  ASSERT_EQ(lights.GetSize(), 2);
  EXPECT_EQ(list->GetItem(1)->GetEngine()->m_arrLights.GetSize(), 0);
  EXPECT_FALSE(list->HighlightWord("")) << "an empty word searches nothing";
}

TEST_F(ResultInputTest, HtmlTextJoinsTheEntries) {
  list->AddItem("a", 0, 2, -1, nullptr);
  list->AddItem("b", 1, 2, -1, nullptr);
  list->AddItem("c", 2, 2, -1, nullptr);
  list->AddItem("d", 4, 1, -1, nullptr);
  list->AddItem("e", 10, 1, -1, nullptr);
  list->AddItem("", 1, 2, -1, nullptr);
  const std::string expected =
      "a<BR>"
      "<SPAN STYLE=\"Font-family: Symbol\">\xB7</SPAN> b<BR>"
      "<BR><FONT SIZE=4>c</FONT><BR>"
      "<BR><FONT SIZE=4><B>d</B></FONT><BR>"
      "<BR><HR SIZE=1 WIDTH=1500 COLOR=\"#CCCCCC\"><FONT SIZE=2><B>     <B>e</B><B></FONT><BR><BR><BR>"
      "<SPAN STYLE=\"Font-family: Symbol\">\xB7</SPAN> <BR>";
  EXPECT_EQ(std::string(list->GetHtmlText()), expected);
}

}  // namespace
}  // namespace qv::navcontrols::test
