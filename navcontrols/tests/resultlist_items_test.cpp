// The result list's entries: markup by kind and level, heights, stacking,
// grouping, deletion, skin colours, and the record arrays beside the list.

#include <gtest/gtest.h>

#include "docref/QVDocRef.h"
#include "mfc/CDC.h"
#include "navcontrols/QVResultRecords.h"
#include "resultlist_fixture.h"
#include "scroll/CQVSkinScrollBar.h"
#include "textengine/CQVTextEngine.h"

namespace qv::navcontrols::test {
namespace {

using qv::testkit::run_until_idle;

// Builds result lists in memory or under the fixture's parent window, then checks what the list
// stores and where it places things: markup, colours, heights, stacking, groups and scroll
// offsets. Entries go in through AddItem; rectangles mean something only after a layout, so tests
// that read them first paint, refresh and pump messages, or call LayoutItems. Lists are created
// inside the test bodies because they need the registry prefix that SetUp installs, and they are
// gone before TearDown. The last test covers the record array that owners keep in step with the
// list, line by line.
class ResultItemsTest : public ResultListTest {};

// One AddItem call and the markup it must leave in the entry. Level 1 adds the bold tags, level 2
// leaves them out, and the kind decides what goes around them.
struct MarkupCase {
  int kind;
  int level;
  const char* text;
  const char* stored;
};

TEST_F(ResultItemsTest, KindsAndLevelsWrapTheText) {
  const MarkupCase cases[] = {
      {0, 2, "abc", "abc"},
      {0, 1, "abc", "<B>abc</B>"},
      {1, 2, "abc", "abc"},
      {1, 1, "abc", "<B>abc</B>"},
      {2, 2, "abc", "<BR><FONT SIZE=3>abc</FONT>"},
      {3, 1, "abc", "<B>abc</B>"},
      {4, 2, "abc", "<BR><FONT SIZE=3>abc</FONT>"},
      {4, 1, "abc", "<BR><FONT SIZE=3><B>abc</B></FONT>"},
      {10, 1, "abc",
       "<BR><HR SIZE=1 WIDTH=1500 COLOR=\"#CCCCCC\"><FONT SIZE=2><B>     <B>abc</B><B></FONT><BR><BR>"},
      {7, 2, "abc", "abc"},  // an unknown kind keeps the text
  };
  CQVResultList list;
  for (const MarkupCase& c : cases) list.AddItem(c.text, c.kind, c.level, -1, nullptr);
  // Must stop the test on a mismatch, since the loop below uses the entry index to read the cases
  // table.
  ASSERT_EQ(list.GetItemCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < list.GetItemCount(); ++i) {
    SCOPED_TRACE(i);
    // This is the stored markup, not the export: a kind 2 text is kept here with FONT SIZE=3,
    // while GetHtmlText writes SIZE=4 for the same kind.
    EXPECT_EQ(Markup(list, i), cases[i].stored);
    EXPECT_EQ(list.GetItem(i)->GetKind(), cases[i].kind);
    EXPECT_EQ(list.GetItem(i)->GetLevel(), cases[i].level);
  }
}

// Follows the life of a list used as a skin chooser: allocated on the heap, given its skin before
// its window, filled after Create, then deleted through a CWnd pointer.
TEST_F(ResultItemsTest, ConstructionAndTheSkinChoosersUses) {
  auto* list = new CQVResultList(0);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_FALSE(list->m_bNotifyParent);
  // The skin works before the window exists; a null skin is ignored.
  list->SetSkin(nullptr);
  EXPECT_EQ(list->GetSkin(), nullptr);
  list->SetSkin(&Skin());
  EXPECT_EQ(list->GetSkin(), &Skin());
  list->EnableParentNotify();
  EXPECT_TRUE(list->m_bNotifyParent);
  ASSERT_TRUE(list->Create(nullptr, "Skin", WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 80), &m_parent, 100));
  // A null font handle is a valid WM_SETFONT argument; the list must accept it and still take
  // entries afterwards.
  list->SendMessage(WM_SETFONT, 0, 0);
  list->AddItem("<B>Défaut</B>", 1, 0, -1, nullptr);
  list->AddItem("Océan", 1, 0, -1, nullptr);
  run_until_idle();
  // Starts with a wrong value so that the check proves GetPlainText wrote to it. An entry with
  // empty text leaves the argument alone, as EmptyTextMakesAnEntryWithoutEngine shows.
  CString text = "unchanged";
  list->GetItem(1)->GetPlainText(text);
  EXPECT_EQ(text, "Océan");
  EXPECT_EQ(list->GetCurSel(), -1);
  CWnd* base = list;
  delete base;  // through the virtual destructor, window and all
  run_until_idle();
}

TEST_F(ResultItemsTest, SkinColoursReachListAndEntries) {
  CQVResultList list;
  list.AddItem("doc", 1, 2, -1, nullptr);
  list.AddItem("title", 4, 1, -1, nullptr);
  // Highlighted before the skin arrives, so SetSkin has to recolour the engine of an already
  // selected entry with the selected colour, not only store the new values.
  list.GetItem(0)->SetHighlight(TRUE);
  list.SetSkin(&Skin());
  // The numbers index the skin's colour table. Ordinary entries take 28 and headers 26, and each
  // entry holds its own copy, which is why both the list and the entries are checked.
  EXPECT_EQ(list.m_crText, Skin().GetColor(28));
  EXPECT_EQ(list.m_crHeaderText, Skin().GetColor(26));
  EXPECT_EQ(list.m_crSelText, Skin().GetColor(29));
  EXPECT_EQ(list.m_crSelBk, Skin().GetColor(33));
  EXPECT_EQ(list.m_crWordHighlight, Skin().GetColor(25));
  LOGBRUSH lb{};
  ASSERT_TRUE(list.m_pBkBrush->GetLogBrush(&lb));
  EXPECT_EQ(lb.lbColor, Skin().GetColor(32));
  CQVResultItem* doc = list.GetItem(0);
  EXPECT_EQ(doc->m_crText, Skin().GetColor(28));
  EXPECT_EQ(doc->m_crSelText, Skin().GetColor(29));
  EXPECT_EQ(doc->m_crSelBk, Skin().GetColor(33));
  EXPECT_EQ(list.GetItem(1)->m_crText, Skin().GetColor(26));
  // The selected entry's engine draws in the selected colour.
  EXPECT_EQ(doc->GetEngine()->m_crText, Skin().GetColor(29));
  EXPECT_EQ(list.GetItem(1)->GetEngine()->m_crText, Skin().GetColor(26));
  // The text colour applies to entries added later only.
  list.SetTextColor(0x010203);
  // Added after SetTextColor, so it copies the new colour; entry 0 must still hold skin colour 28.
  list.AddItem("later", 1, 2, -1, nullptr);
  EXPECT_EQ(list.GetItem(2)->m_crText, 0x010203u);
  EXPECT_EQ(list.GetItem(0)->m_crText, Skin().GetColor(28));
}

// Here the skin is set before the entries exist, so they pick up its colours when added. Kind 3 is
// the last kind whose engine colour follows the highlight; kind 4 records the selection but keeps
// header colour 26.
TEST_F(ResultItemsTest, HighlightSwitchesTheEngineColourForKindsUpTo3) {
  CQVResultList list;
  list.SetSkin(&Skin());
  list.AddItem("doc", 3, 2, -1, nullptr);
  list.AddItem("head", 4, 2, -1, nullptr);
  for (int i = 0; i < 2; ++i) list.GetItem(i)->SetHighlight(TRUE);
  EXPECT_EQ(list.GetItem(0)->GetEngine()->m_crText, Skin().GetColor(29));
  EXPECT_EQ(list.GetItem(1)->GetEngine()->m_crText, Skin().GetColor(26));
  EXPECT_TRUE(list.GetItem(1)->IsSelected());
  list.GetItem(0)->SetHighlight(FALSE);
  EXPECT_EQ(list.GetItem(0)->GetEngine()->m_crText, Skin().GetColor(28));
}

TEST_F(ResultItemsTest, EmptyTextMakesAnEntryWithoutEngine) {
  CQVResultList list;
  list.AddItem("", 0, 2, -1, "data");
  list.AddItem("", 1, 2, -1, nullptr);
  list.AddItem("", 4, 2, -1, nullptr);
  EXPECT_EQ(list.GetItem(0)->GetEngine(), nullptr);
  EXPECT_EQ(list.GetItem(0)->m_strData, "data");
  CString out = "kept";
  list.GetItem(0)->GetPlainText(out);
  EXPECT_EQ(out, "kept");
  CreateList(list, 200, 150);
  PaintNow(list);
  // Kind 0 has a fixed height of 17 even without text. The other kinds measure their text, so an
  // empty one shrinks to the 4 pixels of margin; the kind 4 entry does not get a line for its
  // break either.
  EXPECT_EQ(list.GetItem(0)->m_rcItem.Height(), 17);
  EXPECT_EQ(list.GetItem(1)->m_rcItem.Height(), 4);
  EXPECT_EQ(list.GetItem(2)->m_rcItem.Height(), 4);
}

TEST_F(ResultItemsTest, HeightsByKindAndStacking) {
  CQVResultList list;
  const char* kLong =
      "un texte assez long pour passer sur plusieurs lignes dans une liste de deux cents pixels de large";
  list.AddItem(kLong, 0, 2, -1, nullptr);  // 0: one line, however long
  list.AddItem("court", 1, 2, -1, nullptr);  // 1: one line
  list.AddItem(kLong, 1, 2, -1, nullptr);  // 2: wraps
  list.AddItem("court", 2, 2, -1, nullptr);  // 3: a break, then the line
  list.AddItem("court", 10, 1, -1, nullptr);  // 4: rule band
  list.AddItem("court", 3, 2, -1, nullptr);  // 5: as kind 1
  CreateList(list, 200, 400);
  PaintNow(list);
  // Reads the rectangle filled in by the last layout, so it is valid only after PaintNow.
  const auto height = [&](int i) { return list.GetItem(i)->m_rcItem.Height(); };
  EXPECT_EQ(height(0), CQVResultItem::kOneLineHeight);
  EXPECT_GT(height(1), 4);
  // Taking off the 4 pixels of margin leaves the height of one text line; more than twice that
  // means at least three lines, or two with extra spacing.
  EXPECT_GT(height(2), 2 * (height(1) - 4)) << "the long text wraps";
  EXPECT_GT(height(3), height(1)) << "the break adds a line";
  EXPECT_GT(height(4), height(3));
  EXPECT_EQ(height(5), height(1));
  // The text area starts after the icon box for kinds 0 and 1, at 4 after that.
  EXPECT_EQ(list.GetItem(1)->m_rcIcon, CRect(2, 0, 18, 16));
  // Right and bottom of 0 lie before left and top of 2, so a kind 2 entry has no icon area.
  EXPECT_EQ(list.GetItem(3)->m_rcIcon, CRect(2, 2, 0, 0));
  // Entries touch, 15 pixels from the left edge, and fill the content width.
  int top = 0;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    SCOPED_TRACE(i);
    const CRect r = list.GetItem(i)->GetRect();
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.right, 200);
    top = r.bottom;
  }
  // After the loop, top is the bottom of the last entry, so the content height has no extra space
  // below it.
  EXPECT_EQ(list.GetContentHeight(), top);
  EXPECT_EQ(list.GetScrollOffset(), 0);
}

TEST_F(ResultItemsTest, GroupedDisplayShowsOneGroupAndNeverAHeader) {
  CQVResultList list;
  // Lines: 0 before, [1 header] 2 3, [4 header] 5, 6 band (kind 10, not a header), 7.
  const int kinds[] = {1, 4, 1, 0, 4, 1, 10, 1};
  for (int k : kinds) list.AddItem("ligne", k, 2, -1, nullptr);
  EXPECT_EQ(list.GetGroupCount(), 2);
  list.SetGrouped(TRUE);
  EXPECT_TRUE(list.IsGrouped());
  EXPECT_EQ(list.GetOpenGroup(), -1);
  CreateList(list, 200, 400);

  struct GroupCase {
    int group;
    std::vector<int> shown;
  };
  // Group 0 again last: the entries of group 1 keep their places from its
  // display, over those of group 0, and must still not answer.
  const GroupCase cases[] = {{-1, {0}}, {0, {2, 3}}, {1, {5, 6, 7}}, {0, {2, 3}}};
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.group);
    // The first case opens -1 while -1 is already open, so reopening the current group must also
    // return TRUE.
    ASSERT_TRUE(list.SetOpenGroup(c.group));
    // The rectangles read below belong to the new group only after this refresh and the pumping
    // that follows it.
    list.Refresh();
    run_until_idle();
    int top = 0;
    for (int i : c.shown) {
      EXPECT_EQ(list.GetItem(i)->GetRect().top, top) << i;
      top = list.GetItem(i)->GetRect().bottom;
    }
    EXPECT_EQ(list.GetContentHeight(), top);
    // Only shown entries answer the pointer.
    for (int i = 0; i < list.GetItemCount(); ++i) {
      // A point above the first entry, whose top is 0, so that a hot entry left from the previous
      // round cannot satisfy the check below.
      list.HotTrackItem(20, -1, FALSE);
      const bool shown = std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end();
      if (!shown || kinds[i] >= 3) continue;
      const CRect r = list.GetItem(i)->GetRect();
      list.HotTrackItem(r.left + 5, r.top + 2, FALSE);
      EXPECT_EQ(list.GetHotItem(), i);
      // With TRUE as last argument the same point selects the entry instead of only making it hot.
      EXPECT_TRUE(list.HotTrackItem(r.left + 5, r.top + 2, TRUE));
      EXPECT_EQ(list.GetCurSel(), i);
      for (int j : c.shown) {
        if (j == i) continue;
        EXPECT_FALSE(list.GetItem(j)->IsSelected()) << j;
      }
    }
  }
}

TEST_F(ResultItemsTest, OpenGroupStaysWithinTheGroups) {
  CQVResultList list;
  list.AddItem("a", 4, 1, -1, nullptr);
  list.AddItem("b", 1, 2, -1, nullptr);
  list.AddItem("c", 4, 1, -1, nullptr);
  list.AddItem("d", 1, 2, -1, nullptr);
  list.SetGrouped(TRUE);
  CreateList(list, 200, 100);
  EXPECT_TRUE(list.SetOpenGroup(1));
  // With two groups the valid range is -1 to 1, so 2 and -2 are the nearest refused values. A
  // refusal must leave the open group as it was.
  for (int bad : {2, 3, 1000, -2, -1000}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(list.SetOpenGroup(bad));
    EXPECT_EQ(list.GetOpenGroup(), 1);
  }
  // A selection and a hot entry are dropped with the group.
  list.Refresh();
  run_until_idle();
  // Entry 3 belongs to group 1, the open one, so it can be selected before the switch to group 0.
  ASSERT_TRUE(list.SetCurSel(3, FALSE));
  EXPECT_EQ(list.GetCurSel(), 3);
  EXPECT_TRUE(list.SetOpenGroup(0));
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.GetHotItem(), -1);
  EXPECT_EQ(list.GetScrollOffset(), 0);
  // SetGrouped opens the entries before the first header.
  list.SetGrouped(TRUE);
  EXPECT_EQ(list.GetOpenGroup(), -1);
}

TEST_F(ResultItemsTest, DeleteItemChecksItsIndexAndForgetsSelectionAndHotEntry) {
  CQVResultList list;
  for (int i = 0; i < 4; ++i) list.AddItem("ligne", 1, 2, -1, nullptr);
  CreateList(list, 200, 300);
  PaintNow(list);
  ASSERT_TRUE(list.SetCurSel(3, FALSE));
  const CRect r = list.GetItem(3)->GetRect();
  list.HotTrackItem(r.left + 3, r.top + 3, FALSE);
  ASSERT_EQ(list.GetHotItem(), 3);
  // The last valid index is 3, so 4 is the first one past the end. None of these calls may disturb
  // the selection.
  for (int bad : {-1, 4, 100}) list.DeleteItem(bad);
  EXPECT_EQ(list.GetItemCount(), 4);
  EXPECT_EQ(list.GetCurSel(), 3);
  // Entry 3 is both selected and hot. Removing from the end keeps the remaining indexes unchanged,
  // so the second call removes the original entry 2.
  list.DeleteItem(3);
  list.DeleteItem(2);
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.GetHotItem(), -1);
  // The keys walk from the hot entry: nothing may name a removed entry.
  for (UINT key : {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_RETURN}) list.DoKeyDown(key, 1, 0);
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
  // The count covers the whole process, so 0 shows that the entries freed their engines and that
  // no earlier test left one behind.
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 0);
}

TEST_F(ResultItemsTest, LayoutForOwnersMeasuresWithoutAWindow) {
  CQVResultList list;
  for (int i = 0; i < 3; ++i) list.AddItem("ligne", 0, 2, -1, nullptr);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  // Three one-line entries of 17 pixels give 51 in all, and the third spans 34 to 51. The
  // rectangle's width of 120 sets the right edge; its height of 500 does not stretch the content.
  list.LayoutItems(&dc, CRect(0, 0, 120, 500));
  EXPECT_EQ(list.GetContentHeight(), 3 * 17);
  EXPECT_EQ(list.GetItem(2)->GetRect(), CRect(15, 34, 120, 51));
}

TEST_F(ResultItemsTest, ScrollStepsMoveOnlyInTheirDirection) {
  CQVResultList list;
  struct StepCase {
    bool down;
    int to;
    BOOL moved;
    int offset;
  };
  // The cases share one list, so each starts from the offset the previous one left. At 10, going
  // down to 5 or up to 20 would reverse the direction and is refused; going up to 4 moves.
  const StepCase cases[] = {{true, 10, TRUE, 10}, {true, 10, FALSE, 10}, {true, 5, FALSE, 10},
                            {false, 20, FALSE, 10}, {false, 4, TRUE, 4}, {false, 4, FALSE, 4}};
  for (const StepCase& c : cases) {
    EXPECT_EQ(c.down ? list.ScrollDownTo(c.to) : list.ScrollUpTo(c.to), c.moved) << c.down << " " << c.to;
    EXPECT_EQ(list.GetScrollOffset(), c.offset);
  }
}

TEST_F(ResultItemsTest, SharedPlaceholderIsDeletedOnce) {
  // As the panes fill them: the placeholder at every title line.
  CQVDocRefArray records;
  auto* ghost = new CQVDocRef;
  ghost->MakeGhost();
  CQVResultList list;
  const struct {
    const char* text;
    int kind;
    bool title;
  } lines[] = {{"Band", 4, true}, {"doc 1", 0, false}, {"Sub", 10, true}, {"doc 2", 0, false}, {"Band 2", 4, true}};
  for (const auto& line : lines) {
    list.AddItem(line.text, line.kind, line.title ? 1 : 2, -1, nullptr);
    // Records and entries are added in pairs, so a list index can be used directly as a record
    // index. The label is the text before the first bar: "doc 2|1|2|3|4|5|6" gives "doc 2".
    records.Add(line.title ? ghost : new CQVDocRef(CString(line.text) + "|1|2|3|4|5|6"));
  }
  ASSERT_EQ(records.GetSize(), list.GetItemCount());
  EXPECT_EQ(QVRecordAtLine(records, 0), nullptr);
  EXPECT_EQ(QVRecordAtLine(records, 2), nullptr);
  ASSERT_NE(QVRecordAtLine(records, 1), nullptr);
  EXPECT_EQ(QVRecordAtLine(records, 3)->m_strLabel, "doc 2");
  for (int bad : {-1, 5, 99}) EXPECT_EQ(QVRecordAtLine(records, bad), nullptr);
  records.Add(nullptr);  // an empty slot is passed over
  // Three title lines share one placeholder: the sanitizer catches a second delete.
  QVDeleteRecords(records);
  EXPECT_EQ(records.GetSize(), 0);
  // The array was emptied by the first call, so a repeated call finds nothing to delete.
  QVDeleteRecords(records);
}

}  // namespace
}  // namespace qv::navcontrols::test
