// Mouse, keyboard, wheel, scroll bar and hover tip, with the notifications
// the parent hears.
#include <algorithm>
#include <string>

#include "basic/CQVTextLabel.h"
#include "list_fixture.h"
#include "lists/CQVCheckList.h"
#include "scroll/CQVScrollBar.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"

namespace qv::lists::test {
namespace {

using Input = ListTest;
namespace tk = qv::testkit;

// NM_CLICK counts down from zero, so as an unsigned value it is very large. The cast gives both
// constants the type of Heard::code, and the comparisons below stay unsigned on both sides.
const UINT kClick = static_cast<UINT>(NM_CLICK);
const UINT kDblClk = static_cast<UINT>(NM_DBLCLK);

// Sorted, so the expectations do not depend on the order in which the items were selected.
std::vector<UINT> Selection(CQVList& list) {
  std::vector<UINT> out;
  for (INT_PTR i = 0; i < list.GetSelection().GetSize(); ++i) out.push_back(list.GetSelection().GetAt(i));
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Input, ClickSelectsAndNotifies) {
  TestList list(TRUE);
  Fill(list, 10);
  CreateList(list);
  PaintNow(list);
  // Rows count from 0 and items from 1: with the list at its top, row 2 shows item 3 and row 4
  // shows item 5.
  tk::click(RowPoint(list, 2).x, RowPoint(list, 2).y);
  EXPECT_EQ(list.GetCurSel(), 3);
  EXPECT_TRUE(m_parent.heard.empty());  // click notify off
  list.EnableClickNotify();
  tk::click(RowPoint(list, 4).x, RowPoint(list, 4).y);
  EXPECT_EQ(list.GetCurSel(), 5);
  ASSERT_EQ(m_parent.heard.size(), 1u);
  EXPECT_EQ(m_parent.heard[0].code, kClick);
  EXPECT_EQ(m_parent.heard[0].id, 77u);
  // WM_NOTIFY passes the control id twice, in wParam and in the header; both must be the 77 given
  // by CreateList.
  EXPECT_EQ(m_parent.heard[0].wParam, 77u);
  EXPECT_EQ(m_parent.heard[0].from, list.GetSafeHwnd());
  m_parent.heard.clear();
  tk::double_click(RowPoint(list, 1).x, RowPoint(list, 1).y);
  // The second press of a double click is no click.
  EXPECT_EQ(m_parent.codes(), (std::vector<UINT>{kClick, kDblClk}));
  // Outside the rows (the scroll column): nothing.
  m_parent.heard.clear();
  POINT column = tk::client_point(list.GetSafeHwnd(), 18, 20);
  tk::click(column.x, column.y);
  EXPECT_TRUE(m_parent.heard.empty());
}

TEST_F(Input, DisabledRowChangesNothing) {
  TestList list(TRUE);
  list.SetItemCount(3);
  list.AddItem("a", 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.AddItem("b", 0xFF, 0xFF, 0, nullptr, QVLI_DISABLED, 0);
  list.AddItem("c", 0xFF, 0xFF, 0, nullptr, 0, 0);
  // Click notices are switched on so that the empty record below proves the disabled row was
  // ignored, not that notices were off.
  list.EnableClickNotify();
  CreateList(list);
  PaintNow(list);
  tk::click(RowPoint(list, 1).x, RowPoint(list, 1).y);
  tk::double_click(RowPoint(list, 1).x, RowPoint(list, 1).y);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_TRUE(m_parent.heard.empty());
}

TEST_F(Input, MultipleSelectionFollowsHeaders) {
  TestList list(TRUE);
  list.SetMultiSelect(TRUE);
  list.SetItemCount(6);
  list.AddItem("Group", 0xFF, 0xFF, 0, nullptr, QVLI_HEADER, 0);
  list.AddItem("a", 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.AddItem("b", 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.AddItem("c", 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.AddItem("Other", 0xFF, 0xFF, 0, nullptr, QVLI_HEADER, 0);
  list.AddItem("d", 0xFF, 0xFF, 0, nullptr, 0, 0);
  CreateList(list, 200, 150);
  PaintNow(list);
  auto clickRow = [&](int row) {
    tk::advance(1000);  // never a double click
    tk::click(RowPoint(list, row).x, RowPoint(list, row).y);
  };
  // The steps share one list, so each starts from the selection the one before left. Items 1 and 5
  // are headers. In the fourth step row 5 is item 6, the sole member of its group, so selecting it
  // completes the group and header 5 joins too.
  struct Step {
    int row;
    std::vector<UINT> selection;
  } steps[] = {
      {0, {1, 2, 3, 4}},  // the header brings its group
      {2, {2, 4}},        // one item off: the header goes too
      {2, {1, 2, 3, 4}},  // the last one back: the header returns
      {5, {1, 2, 3, 4, 5, 6}},
      {0, {5, 6}},  // the header takes its group away
  };
  for (const Step& s : steps) {
    clickRow(s.row);
    EXPECT_EQ(Selection(list), s.selection) << "row " << s.row;
  }
  // With multiple selection on, GetCurSel names no single item, although items 5 and 6 are
  // selected at this point.
  EXPECT_EQ(list.GetCurSel(), -1);
}

TEST_F(Input, HeaderRuleLooksOnlyAtExistingItems) {
  // A page of 6 rows over 2 items: the rule must not read past them.
  TestList list(TRUE);
  list.SetMultiSelect(TRUE);
  // This sets the capacity, not the number of items: 8 slots are reserved and two get filled. A
  // header search that ran on to the end of the page would meet unused slots.
  list.SetItemCount(8);
  list.AddItem("a", 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.AddItem("b", 0xFF, 0xFF, 0, nullptr, 0, 0);
  CreateList(list);
  PaintNow(list);
  tk::click(RowPoint(list, 1).x, RowPoint(list, 1).y);
  EXPECT_EQ(Selection(list), (std::vector<UINT>{2}));
  // Clicking the current item again clears current and toggles it off.
  tk::advance(1000);
  tk::click(RowPoint(list, 1).x, RowPoint(list, 1).y);
  EXPECT_EQ(list.m_nCurrent, -1);
  EXPECT_TRUE(Selection(list).empty());
}

TEST_F(Input, DragOffIsToldOncePerPress) {
  TestList list(TRUE);
  Fill(list, 5);
  list.SetDragFlags(1);
  CreateList(list);
  PaintNow(list);
  // Row 1 holds item 2, whose data is 20. Both moves below belong to one press, so they may
  // produce one message between them.
  POINT p = RowPoint(list, 1);
  tk::move_to(p.x, p.y);
  tk::press();
  tk::move_to(p.x + 5, p.y);
  tk::move_to(p.x + 10, p.y + 20);
  tk::release();
  ASSERT_EQ(m_parent.heard.size(), 1u);
  EXPECT_EQ(m_parent.heard[0].message, static_cast<UINT>(QVLM_DRAGOUT));
  // The drag message has its own wParam, 76, and not the control id 77 that the notifications
  // carry.
  EXPECT_EQ(m_parent.heard[0].wParam, 76u);
  EXPECT_EQ(m_parent.heard[0].dragged, 20);
  // The drag starts on row 3 and ends on row 0. The data reported is 40, that of the pressed item
  // 4, and not the 10 of the item under the release point.
  tk::drag(RowPoint(list, 3), RowPoint(list, 0));
  EXPECT_EQ(m_parent.heard.size(), 2u);
  EXPECT_EQ(m_parent.heard[1].dragged, 40);
}

TEST_F(Input, DragReorderMovesThePressedItem) {
  TestList list(TRUE);
  Fill(list, 4);
  list.SetDragReorder(TRUE);
  CreateList(list);
  PaintNow(list);
  // Item 1 is pressed on row 0 and released on row 2, so it must end up as the third item, and the
  // current item must follow it there.
  tk::drag(RowPoint(list, 0), RowPoint(list, 2), 2);
  EXPECT_STREQ(list.GetItemText(3), "Item 1");
  EXPECT_EQ(list.GetCurSel(), 3);
}

TEST_F(Input, KeysMoveCurrentAndKeepTopInside) {
  // top is a 0-based index, current a 1-based item, and a page is 6 rows. Page down from item 11
  // goes to 17, while the top goes from 10 to 15 instead of 16, since the scroll range is 20 items
  // plus a blank row: 21 - 6 = 15. From item 16 the target 22 does not exist, so nothing moves.
  // Page up from item 8 reaches 2 and the top stops at 0; from item 6 the target would be 0, so it
  // stays. Without a current item, down picks the first visible one: top 4 gives item 5.
  struct Case {
    const char* name;
    int top;      // before (0-based)
    int current;  // before
    UINT key;
    int topAfter;
    int currentAfter;
  } cases[] = {
      {"page down near the end", 10, 11, VK_NEXT, 15, 17},
      {"page down past the end", 14, 16, VK_NEXT, 14, 16},
      {"page up near the top", 0, 7, VK_PRIOR, 0, 1},
      {"page up less than a page below top", 2, 8, VK_PRIOR, 0, 2},
      {"page up on the first page's top item", 0, 6, VK_PRIOR, 0, 6},
      {"up on the first item", 0, 1, VK_UP, 0, 1},
      {"up from the top row", 3, 4, VK_UP, 2, 3},
      {"down on the last item", 14, 20, VK_DOWN, 14, 20},
      {"down from the last row", 0, 6, VK_DOWN, 1, 7},
      {"up without current", 0, -1, VK_UP, 0, -1},
      {"page up without current", 5, -1, VK_PRIOR, 5, -1},
      {"down without current", 4, -1, VK_DOWN, 4, 5},
  };
  // Each case builds a new list, so no current item or scroll position carries over from the case
  // before.
  for (const Case& c : cases) {
    TestList list(TRUE);
    Fill(list, 20);
    CreateList(list);
    PaintNow(list);
    // SetTopItem takes a 1-based item while the table holds the 0-based index, hence the + 1.
    list.SetTopItem(static_cast<UINT>(c.top + 1));
    // A current of -1 in the table means no item is selected before the key is pressed.
    if (c.current > 0) list.SelectItem(static_cast<UINT>(c.current));
    ASSERT_EQ(list.GetTopIndex(), c.top) << c.name;
    list.SetFocus();
    tk::press_key(c.key);
    EXPECT_EQ(list.GetTopIndex(), c.topAfter) << c.name;
    EXPECT_EQ(list.GetCurSel(), c.currentAfter) << c.name;
    // The bar has to follow the keys; if it kept its old position, the next scroll through it
    // would start from the wrong row.
    EXPECT_EQ(list.GetScrollBar()->GetPos(), c.topAfter) << c.name;
    list.DestroyWindow();
  }
}

TEST_F(Input, KeysWithoutScrollBar) {
  // No scroll bar is made here, so the list itself must apply the limits that the bar enforces in
  // the other tests.
  TestList list(FALSE);
  Fill(list, 20);
  CreateList(list);
  PaintNow(list);
  list.SelectItem(11);
  // Item 11 at the top means index 10. Page down then gives item 17 and top 15, the same result as
  // with a bar.
  list.SetTopItem(11);
  list.SetFocus();
  tk::press_key(VK_NEXT);
  EXPECT_EQ(list.GetTopIndex(), 15);
  EXPECT_EQ(list.GetCurSel(), 17);
  // 15 is already the last top for 20 items, so a notch down changes nothing; the notch up below
  // gives 14.
  tk::wheel(-120);
  EXPECT_EQ(list.GetTopIndex(), 15);
  tk::wheel(120);
  EXPECT_EQ(list.GetTopIndex(), 14);
  // With the top at 14, row 0 shows item 15.
  tk::click(RowPoint(list, 0).x, RowPoint(list, 0).y);
  EXPECT_EQ(list.GetCurSel(), 15);
}

TEST_F(Input, WheelScrollsThroughTheBar) {
  TestList list(TRUE);
  Fill(list, 20);
  CreateList(list);
  PaintNow(list);
  POINT p = RowPoint(list, 1);
  tk::move_to(p.x, p.y);
  list.SetFocus();
  // One wheel notch is 120 and moves one row here: two down and one up leave the top at 1, so the
  // click on row 0 below selects item 2.
  tk::wheel(-120);
  tk::wheel(-120);
  EXPECT_EQ(list.GetTopIndex(), 2);
  tk::wheel(120);
  EXPECT_EQ(list.GetTopIndex(), 1);
  PaintNow(list);
  tk::click(RowPoint(list, 0).x, RowPoint(list, 0).y);
  EXPECT_EQ(list.GetCurSel(), 2);
}

TEST_F(Input, SkinnedScrollBarScrollsTheRows) {
  TestList list(TRUE);
  // The bar is exchanged before CreateList, because the assertions below expect the new bar to
  // have a window as soon as the list has one. The old bar is deleted first, since overwriting the
  // pointer would lose it.
  delete list.m_pScrollBar;
  auto* skinned = new CQVSkinScrollBar;
  list.m_pScrollBar = skinned;
  Fill(list, 30);
  CreateList(list);
  PaintNow(list);
  ASSERT_TRUE(skinned->GetSafeHwnd());
  ASSERT_TRUE(skinned->IsWindowVisible());
  // The end arrow steps one line.
  CRect arrow = skinned->GetEndArrowRect();
  POINT at = tk::client_point(skinned->GetSafeHwnd(), arrow.CenterPoint().x, arrow.CenterPoint().y);
  tk::move_to(at.x, at.y);
  tk::press();
  tk::release();
  tk::run_until_idle();
  // List and bar each keep a position, and the two must agree after the step.
  EXPECT_EQ(list.GetTopIndex(), skinned->GetPos());
  EXPECT_GE(list.GetTopIndex(), 1);
  // Dragging the thumb to the bottom shows the last page.
  CRect thumb = skinned->GetThumbRect();
  POINT from = tk::client_point(skinned->GetSafeHwnd(), thumb.CenterPoint().x, thumb.CenterPoint().y);
  // 200 pixels is twice the height of the list, so the thumb is pulled well beyond the end of its
  // travel and must stop at the maximum.
  tk::drag(from, POINT{from.x, from.y + 200}, 6);
  tk::advance(300);
  EXPECT_EQ(list.GetTopIndex(), skinned->GetMaximum());
  // The range is the 30 items plus one blank row, less the 6 rows of a page: 25.
  EXPECT_EQ(skinned->GetMaximum(), 31 - 6);
  PaintNow(list);
  // The last page ends with the blank row the range adds.
  EXPECT_TRUE(::IsRectEmpty(list.GetRowRect(5)));
  // From top 25, rows 0 to 4 show items 26 to 30 and row 5 is empty, so row 4 is the last one that
  // can be clicked.
  tk::click(RowPoint(list, 4).x, RowPoint(list, 4).y);
  EXPECT_EQ(list.GetCurSel(), 30);
}

TEST_F(Input, HoverTipOnCutRowsOnly) {
  TestList list(TRUE);
  list.SetItemCount(2);
  // Eighty wide letters cannot fit a list 200 pixels wide, so this row is cut; "Short" fits and
  // must not get a tip.
  list.AddItem(std::string(80, 'W').c_str(), 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.AddItem("Short", 0xFF, 0xFF, 0, nullptr, 0, 0);
  CreateList(list);
  PaintNow(list);
  POINT fits = RowPoint(list, 1);
  tk::move_to(fits.x, fits.y);
  tk::advance(2000);
  EXPECT_EQ(list.GetTipWindow(), nullptr);
  POINT cut = RowPoint(list, 0);
  tk::move_to(cut.x, cut.y);
  // The tip object exists as soon as the cursor is on a cut row, but its window comes after a
  // delay: it is still missing after 1400 ms and present after 1650. That is why the object and
  // its handle are checked separately.
  ASSERT_NE(list.GetTipWindow(), nullptr);
  EXPECT_EQ(list.GetTipWindow()->GetSafeHwnd(), nullptr);
  tk::advance(1400);
  EXPECT_EQ(list.GetTipWindow()->GetSafeHwnd(), nullptr);
  tk::advance(250);
  ASSERT_NE(list.GetTipWindow()->GetSafeHwnd(), nullptr);
  // The watch shows it only while the cursor is on it; off it, it closes.
  CRect tip;
  list.GetTipWindow()->GetWindowRect(&tip);
  tk::move_to(tip.left + 3, tip.top + 3);
  tk::advance(150);
  ASSERT_NE(list.GetTipWindow(), nullptr);
  EXPECT_TRUE(list.GetTipWindow()->IsWindowVisible());
  // Forty pixels past the corner is clear of the tip, and the 120 ms below give the watch time to
  // notice.
  tk::move_to(tip.right + 40, tip.bottom + 40);
  tk::advance(120);
  EXPECT_EQ(list.GetTipWindow(), nullptr);
  EXPECT_EQ(list.GetHoveredRow(), -1);
}

TEST_F(Input, KeyCloseTheTip) {
  TestList list(TRUE);
  list.SetItemCount(1);
  list.AddItem(std::string(80, 'W').c_str(), 0xFF, 0xFF, 0, nullptr, 0, 0);
  CreateList(list);
  PaintNow(list);
  tk::move_to(RowPoint(list, 0).x, RowPoint(list, 0).y);
  // The tip is still waiting here, with no time advanced since the move.
  ASSERT_NE(list.GetTipWindow(), nullptr);
  list.SetFocus();
  tk::press_key(VK_DOWN);
  EXPECT_EQ(list.GetTipWindow(), nullptr);
  // Waiting longer than the delay shows that the key cancelled the pending tip as well, so it
  // cannot appear late.
  tk::advance(2000);
  EXPECT_EQ(list.GetTipWindow(), nullptr);
}

TEST_F(Input, SelectAtAndDropNeedDragFlagBit1) {
  TestList list(TRUE);
  Fill(list, 3);
  CreateList(list);
  PaintNow(list);
  POINT p = RowPoint(list, 1);
  QV_LIST_DROP drop{0, "Dropped", "two", 99};
  // The message takes a screen point, packed as two 16-bit halves. With no drag flags set, both
  // messages answer 0 and leave the list as it was.
  EXPECT_EQ(list.SendMessage(QVLM_SELECTAT, 0, MAKELPARAM(p.x, p.y)), 0);
  EXPECT_EQ(list.SendMessage(QVLM_DROPITEM, reinterpret_cast<WPARAM>(&drop), MAKELPARAM(p.x, p.y)), 0);
  EXPECT_EQ(list.GetItemCount(), 3u);
  list.SetDragFlags(2);
  EXPECT_EQ(list.SendMessage(QVLM_SELECTAT, 0, MAKELPARAM(p.x, p.y)), 1);
  EXPECT_EQ(list.GetCurSel(), 2);
  // Into a list with items: inserted after the row under the point, no notice.
  EXPECT_EQ(list.SendMessage(QVLM_DROPITEM, reinterpret_cast<WPARAM>(&drop), MAKELPARAM(p.x, p.y)), 0);
  // The drop answers 0 both when it is refused and when it inserts into a list with items, so the
  // count has to show that this one worked: the new item follows item 2 and becomes item 3.
  EXPECT_EQ(list.GetItemCount(), 4u);
  EXPECT_STREQ(list.GetItemText(3), "Dropped");
  EXPECT_STREQ(list.GetItemText2(3), "two");
  EXPECT_TRUE(m_parent.heard.empty());
}

TEST_F(Input, DropIntoAnEmptyListNotifies) {
  TestList list(TRUE);
  list.SetDragFlags(2);
  CreateList(list);
  PaintNow(list);
  QV_LIST_DROP drop{0, "Dropped", "", 5};
  // An empty list has no row to aim at, so a plain client point is used instead of RowPoint.
  POINT p = tk::client_point(list.GetSafeHwnd(), 50, 20);
  // Unlike a drop among existing items, this one answers 1, selects the new item and notifies the
  // parent.
  EXPECT_EQ(list.SendMessage(QVLM_DROPITEM, reinterpret_cast<WPARAM>(&drop), MAKELPARAM(p.x, p.y)), 1);
  EXPECT_EQ(list.GetItemCount(), 1u);
  EXPECT_EQ(list.GetCurSel(), 1);
  ASSERT_EQ(m_parent.heard.size(), 1u);
  EXPECT_EQ(m_parent.heard[0].code, static_cast<UINT>(QVLN_ITEMDROPPED));
  EXPECT_EQ(m_parent.heard[0].position, 1);
}

TEST_F(Input, ScrollReportsSetTheTop) {
  TestList list(TRUE);
  Fill(list, 20);
  CreateList(list);
  PaintNow(list);
  // Puts the bar at position 3, the value a handled report must bring back below.
  list.SetTopItem(4);
  ASSERT_EQ(list.GetTopIndex(), 3);
  struct Case {
    UINT id;
    bool handled;
  } cases[] = {{522, true}, {WM_USER_CHANGEPOS, true}, {WM_USER_CHANGEPAGE, true}, {WM_USER_START, false}};
  for (const Case& c : cases) {
    // Only the list's own top is reset; the bar stays at 3. A handled command copies the 3 back
    // from the bar, an ignored one leaves the 0.
    list.m_nTop = 0;
    list.SendMessage(WM_COMMAND, c.id, reinterpret_cast<LPARAM>(list.GetScrollBar()->GetSafeHwnd()));
    EXPECT_EQ(list.GetTopIndex(), c.handled ? 3 : 0) << c.id;
  }
}

TEST_F(Input, ListWithoutScrollBarKeepsItsOwnTop) {
  TestList list(FALSE);
  Fill(list, 12);
  CreateList(list);
  PaintNow(list);
  ASSERT_EQ(list.GetScrollBar(), nullptr);
  // A scroll command without a bar to come from changes nothing.
  list.SendMessage(WM_COMMAND, WM_USER_CHANGEPOS, 0);
  EXPECT_EQ(list.GetTopIndex(), 0);
  list.SetTopItem(3);
  EXPECT_EQ(list.GetTopIndex(), 2);
  list.EnsureVisible(12);
  // The exact index does not matter here, only that it has risen above 2 and that later calls
  // leave it alone.
  const int bottom = list.GetTopIndex();
  EXPECT_GT(bottom, 2);
  list.EnsureVisible(12);  // already in view
  EXPECT_EQ(list.GetTopIndex(), bottom);
  list.SetTopItem(40);  // no such item
  EXPECT_EQ(list.GetTopIndex(), bottom);
  list.DeleteItem(1);
  EXPECT_EQ(list.GetItemCount(), 11u);
  // Setting the capacity to 0 empties the list and resets the top. The paint below checks that
  // drawing copes with no items.
  list.SetItemCount(0);
  EXPECT_EQ(list.GetItemCount(), 0u);
  EXPECT_EQ(list.GetTopIndex(), 0);
  PaintNow(list);
  // Saved first, because the list no longer holds its handle once the window is destroyed.
  HWND hwnd = list.GetSafeHwnd();
  EXPECT_TRUE(list.DestroyWindow());
  EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(Input, CheckListTipTakesTheListFont) {
  // The same cut row with and without a large list font: the tip is
  // measured in the list's font.
  CSize sizes[2];
  for (int withFont = 0; withFont < 2; ++withFont) {
    // Declared before the list, so the font outlives the list that uses it.
    CFont big;
    big.CreateFont(-30, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    CQVCheckList list(TRUE);
    if (withFont) list.SetFont(&big);
    list.SetItemCount(1);
    list.AddItem(std::string(80, 'W').c_str(), QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, 0, 0);
    ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &m_parent, 77));
    PaintNow(list);
    // Checked first because only a cut row gets a tip; without this, a failure further down could
    // be blamed on the font.
    ASSERT_EQ(list.GetRowCut(0), 1) << withFont;
    const POINT p = RowPoint(list, 0);
    tk::move_to(p.x, p.y);
    // 1600 ms is longer than the delay before the tip's window appears.
    tk::advance(1600);
    auto* label = dynamic_cast<CQVTextLabel*>(list.GetTipWindow());
    ASSERT_TRUE(label && label->GetSafeHwnd()) << withFont;
    sizes[withFont] = label->GetLabelSize();
    list.DestroyWindow();
    // Moves the cursor off the parent, which starts at 100, 100, so that the next pass enters its
    // row afresh.
    tk::move_to(0, 0);
  }
  EXPECT_GT(sizes[1].cx, sizes[0].cx);
}

// A list that gives the minimize box a size, as derived lists do.
class MinimizeList : public TestList {
 public:
  using TestList::TestList;
  // The base layout runs first, so the rectangle set here is the one that remains. In a client
  // area 200 wide it covers x 190 to 199 and y 0 to 9, and the test's click at 195, 5 falls
  // inside.
  void RecalcLayout(CDC* dc, CRect client) override {
    CQVList::RecalcLayout(dc, client);
    m_rcMinimize.SetRect(client.right - 10, client.top, client.right, client.top + 10);
  }
};

TEST_F(Input, MinimizeBoxShrinksTheListAndNotifies) {
  MinimizeList list(TRUE);
  Fill(list, 10);
  CreateList(list);
  PaintNow(list);
  ASSERT_TRUE(list.GetScrollBar()->IsWindowVisible());
  const POINT box = tk::client_point(list.GetSafeHwnd(), 195, 5);
  tk::click(box.x, box.y);
  // Click notices are off, so the minimize notice is the one entry expected.
  EXPECT_EQ(m_parent.codes(), std::vector<UINT>{WM_MINIMIZE_LIST});
  CRect window;
  list.GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 50);
  EXPECT_EQ(window.Height(), 25);
  // Minimized, it draws like an empty list: no rows, no scroll bar.
  PaintNow(list);
  EXPECT_FALSE(list.GetScrollBar()->IsWindowVisible());
}

}  // namespace
}  // namespace qv::lists::test
