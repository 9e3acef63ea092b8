// The tree window: rows and the scroll bar, scrolling to an item, the keys,
// the hover tip, clicks, minimizing and the notifications. A 200 x 200 tree
// with the 16-pixel test face has 9 rows of 20 pixels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/CQVTextLabel.h"
#include "scroll/CQVScrollBar.h"
#include "shell/common/QVConstants.h"
#include "tree_fixture.h"

namespace qv::navcontrols::test {
namespace {

namespace tk = qv::testkit;

// n top-level items "L0" ... with keys "K0" ...
std::vector<Node> Flat(int n) {
  // The nodes are built from c_str() pointers, so the strings must outlive the call. A static
  // vector does that, but the next call of Flat clears it: Fill a tree from one list before asking
  // for another.
  static std::vector<std::string> names;
  names.clear();
  names.reserve(static_cast<size_t>(2 * n));
  std::vector<Node> nodes;
  for (int i = 0; i < n; ++i) {
    names.push_back("L" + std::to_string(i));
    names.push_back("K" + std::to_string(i));
  }
  // Pointers are taken only once names has stopped growing, since a reallocation could move short
  // strings and leave earlier pointers dangling. Label and key of item i sit at 2i and 2i + 1.
  for (int i = 0; i < n; ++i)
    nodes.push_back({names[static_cast<size_t>(2 * i)].c_str(), 0, names[static_cast<size_t>(2 * i + 1)].c_str()});
  return nodes;
}

// Being a call, it keeps the commas of the list inside parentheses, so EXPECT_EQ still sees two
// arguments.
std::vector<std::string> Labels(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// Fixture with a tree that has no items and no window yet: a test fills it, then calls Create, and
// only then reads rows or sends input. Methods number items from 1, while GetItemArray() is
// indexed from 0, so item 2 is element 1. The middle field of a Node is the number of its parent,
// 0 for a top-level item.
class TreeWindow : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    tree = MakeTree();
  }
  // The bar may not exist, or may have no window yet; both count as not shown. IsWindowVisible
  // also needs the parents to be visible.
  BOOL BarShown() const {
    CQVScrollBar* bar = tree->GetScrollBar();
    return bar && bar->GetSafeHwnd() && bar->IsWindowVisible();
  }
  // Keystrokes go to the window with the focus, so the tree takes it first. Running until idle
  // lets the tree handle the key and what follows from it before the caller checks anything.
  void Key(UINT vk) {
    tree->SetFocus();
    tk::press_key(vk);
    tk::run_until_idle();
  }
  std::unique_ptr<CQVSkinTree> tree;
};

TEST_F(TreeWindow, RowsAndTheScrollBarFollowTheDisplayedLines) {
  // Items: A is 1, its fifteen children are 2 to 16, B is 17. Closed they make 2 lines, open 17,
  // which is more than the 9 rows.
  std::vector<Node> nodes = {{"A", 0, "A"}};
  for (int i = 0; i < 15; ++i) nodes.push_back({"enfant", 1, "E"});
  nodes.push_back({"B", 0, "B"});
  Fill(*tree, nodes);
  Create(*tree);
  EXPECT_EQ(tree->GetRowCount(), 9);
  EXPECT_EQ(tree->GetRowHeight(), 20);
  // The area starts at x = 18 even while no bar is shown, so labels do not shift sideways when the
  // bar appears.
  EXPECT_EQ(tree->GetTreeArea(), CRect(18, 0, 200, 200));
  EXPECT_EQ(Rows(*tree), Labels({"A", "B"}));
  EXPECT_FALSE(BarShown());
  tree->ToggleItem(1);
  PaintNow(*tree);
  EXPECT_EQ(tree->GetDisplayedCount(), 17);
  EXPECT_TRUE(BarShown());
  EXPECT_EQ(tree->GetScrollBar()->GetMaximum(), 17 - 9);
  // Scrolled down, then collapsed until everything fits: back to the top
  // and no bar.
  tree->GetScrollBar()->ChangePos(5);
  tk::run_until_idle();
  EXPECT_EQ(tree->GetFirstLine(), 5);
  EXPECT_EQ(Rows(*tree).front(), "enfant");
  tree->ToggleItem(1);
  PaintNow(*tree);
  EXPECT_EQ(tree->GetFirstLine(), 0);
  EXPECT_EQ(Rows(*tree), Labels({"A", "B"}));
  EXPECT_FALSE(BarShown());
}

TEST_F(TreeWindow, TogglingALeafChangesNothingAndCollapsingHidesEveryDescendant) {
  Fill(*tree, {{"A", 0, "A"}, {"A1", 1, "A1"}, {"A11", 2, "A11"}, {"A111", 3, "A111"}, {"A2", 1, "A2"},
               {"B", 0, "B"}});
  Create(*tree);
  // Showing the deepest item opens A, A1 and A11, so all six items are lines before anything is
  // toggled.
  tree->EnsureVisible(4);
  EXPECT_EQ(tree->GetDisplayedCount(), 6);
  // The whole state byte is kept, so a change of any flag on any item would be noticed.
  std::vector<BYTE> before;
  for (int i = 0; i < 6; ++i) before.push_back(tree->GetItemArray()[i].nState);
  EXPECT_EQ(tree->ToggleItem(4), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tree->GetItemArray()[i].nState, before[static_cast<size_t>(i)]) << i;
  // ToggleItem returns 1 when it has opened a branch and 0 when it has closed one; the leaf above
  // gave 0 as well, so 0 alone does not mean that something closed.
  EXPECT_EQ(tree->ToggleItem(1), 0);
  EXPECT_EQ(tree->GetDisplayedCount(), 2);
  // Items 2 to 5 are A's descendants at three depths. Each loses its displayed flag, not just the
  // direct children.
  for (int i = 2; i <= 5; ++i) EXPECT_FALSE(tree->GetItemArray()[i - 1].nState & QVTI_DISPLAYED) << i;
  EXPECT_TRUE(tree->IsItemExpanded(2)) << "inner branches keep their state";
  // Opening A again shows what its open branches hold.
  EXPECT_EQ(tree->ToggleItem(1), 1);
  EXPECT_EQ(tree->GetDisplayedCount(), 6);
}

TEST_F(TreeWindow, ThePartialLastRowIsNotCountedAsARow) {
  // 200 pixels hold 9 whole rows of 20 below the 2-pixel margin, not 10: the
  // tenth item must be reached by scrolling.
  Fill(*tree, Flat(10));
  Create(*tree, 200, 200);
  EXPECT_EQ(tree->GetRowCount(), 9);
  EXPECT_TRUE(BarShown());
  tree->GetScrollBar()->ChangePos(1);
  tk::run_until_idle();
  EXPECT_EQ(Rows(*tree).back(), "L9");
}

TEST_F(TreeWindow, EnsureVisibleOpensTheAncestorsAndShowsTheItemBelowItsPredecessor) {
  std::vector<Node> nodes = Flat(12);  // 1..12
  nodes.push_back({"P", 0, "P"});      // 13
  nodes.push_back({"P1", 13, "P1"});   // 14
  nodes.push_back({"P11", 14, "P11"}); // 15
  nodes.push_back({"P12", 14, "P12"}); // 16
  nodes.push_back({"Q", 0, "Q"});      // 17
  for (int i = 0; i < 10; ++i) nodes.push_back({"R", 0, "R"});
  Fill(*tree, nodes);
  Create(*tree);
  tree->EnsureVisible(1);
  EXPECT_EQ(tree->GetFirstLine(), 0) << "shown: unchanged";
  tree->GetScrollBar()->ChangePos(3);
  tk::run_until_idle();
  // Item 1 has no predecessor to put above it, so it heads the view itself.
  tree->EnsureVisible(1);
  EXPECT_EQ(tree->GetFirstLine(), 0) << "scrolled away: brought back into view";
  tree->EnsureVisible(16);
  EXPECT_TRUE(tree->IsItemExpanded(13));
  EXPECT_TRUE(tree->IsItemExpanded(14));
  EXPECT_EQ(tree->GetDisplayedCount(), 27);
  PaintNow(*tree);
  // P11 (item 15) heads the view, P12 right below it.
  EXPECT_EQ(Rows(*tree)[0], "P11");
  EXPECT_EQ(Rows(*tree)[1], "P12");
  EXPECT_EQ(tree->GetFirstLine(), 14);
}

TEST_F(TreeWindow, EnsureVisibleShowsTheItemWhenItsPredecessorIsInAClosedBranch) {
  std::vector<Node> nodes = Flat(12);   // 1..12
  nodes.push_back({"P", 0, "P"});       // 13, stays closed
  nodes.push_back({"fermé", 13, "F"});  // 14
  nodes.push_back({"T", 0, "T"});       // 15
  for (int i = 0; i < 10; ++i) nodes.push_back({"R", 0, "R"});
  Fill(*tree, nodes);
  Create(*tree);
  // The item before T in the array is hidden in P. It cannot head the view, and P must not be
  // opened for its sake, so T takes the first row.
  tree->EnsureVisible(15);
  PaintNow(*tree);
  EXPECT_EQ(Rows(*tree)[0], "T");
  EXPECT_FALSE(tree->IsItemExpanded(13));
}

TEST_F(TreeWindow, PageKeysStopWithTheLastItemOnTheLastRow) {
  Fill(*tree, Flat(20));
  Create(*tree);
  tree->SelectItem(3);
  PaintNow(*tree);
  EXPECT_EQ(tree->GetSelectedRow(), 2);
  Key(VK_NEXT);
  EXPECT_EQ(tree->GetFirstLine(), 9);
  EXPECT_EQ(tree->GetSelectedItem(), 12) << "the item now on the selected row";
  // 9 + 9 = 18 is past the end, so the view stops at 20 - 9 = 11 and the last row is never left
  // empty.
  Key(VK_NEXT);
  EXPECT_EQ(tree->GetFirstLine(), 11);
  EXPECT_EQ(Rows(*tree).back(), "L19");
  EXPECT_EQ(static_cast<int>(Rows(*tree).size()), 9);
  Key(VK_NEXT);
  EXPECT_EQ(tree->GetFirstLine(), 11);
  EXPECT_EQ(tree->GetScrollBar()->GetPos(), 11);
  // Going back from the clamped position gives 11 - 9 = 2; the next page up would give -7 and
  // stops at 0, where row 2 is item 3 again.
  Key(VK_PRIOR);
  EXPECT_EQ(tree->GetFirstLine(), 2);
  Key(VK_PRIOR);
  EXPECT_EQ(tree->GetFirstLine(), 0);
  EXPECT_EQ(tree->GetSelectedItem(), 3);
}

TEST_F(TreeWindow, ArrowKeysWalkTheLinesAndScrollAtTheEdges) {
  Fill(*tree, {{"A", 0, "A"}, {"A1", 1, "A1"}, {"A2", 1, "A2"}, {"B", 0, "B"}});
  // 2 pixels of margin and 3 rows of 20 make 62, so the four lines of the open tree need one
  // scroll step.
  Create(*tree, 200, 62);  // three rows
  ASSERT_EQ(tree->GetRowCount(), 3);
  tree->SelectItem(1);  // opens A
  PaintNow(*tree);
  Key(VK_DOWN);
  EXPECT_EQ(tree->GetSelectedItem(), 2);
  Key(VK_DOWN);
  EXPECT_EQ(tree->GetSelectedItem(), 3);
  EXPECT_EQ(tree->GetSelectedRow(), 2);
  Key(VK_DOWN);  // the last row: scrolls
  EXPECT_EQ(tree->GetSelectedItem(), 4);
  EXPECT_EQ(tree->GetFirstLine(), 1);
  Key(VK_DOWN);  // the very last item: nothing
  EXPECT_EQ(tree->GetSelectedItem(), 4);
  EXPECT_EQ(tree->GetFirstLine(), 1);
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(tree->GetSelectedItem(), 2);
  EXPECT_EQ(tree->GetSelectedRow(), 0);
  Key(VK_UP);  // the first row: scrolls back
  EXPECT_EQ(tree->GetSelectedItem(), 1);
  EXPECT_EQ(tree->GetFirstLine(), 0);
}

TEST_F(TreeWindow, KeypadPlusAndMinusOpenCloseAndMoveAlongTheBranch) {
  Fill(*tree, {{"A", 0, "A"}, {"A1", 1, "A1"}, {"A11", 2, "A11"}, {"B", 0, "B"}});
  Create(*tree);
  // SetSelection leaves A closed, where SelectItem would open it, so the first plus has a branch
  // to open. Plus opens a closed branch and goes to the first child of an open one; minus closes
  // an open branch and goes from a closed one to its parent.
  tree->SetSelection(1);
  Key(VK_ADD);
  EXPECT_TRUE(tree->IsItemExpanded(1));
  EXPECT_EQ(tree->GetSelectedItem(), 1);
  Key(VK_ADD);
  EXPECT_EQ(tree->GetSelectedItem(), 2) << "to the first child";
  Key(VK_ADD);
  EXPECT_TRUE(tree->IsItemExpanded(2));
  Key(VK_SUBTRACT);
  EXPECT_FALSE(tree->IsItemExpanded(2));
  Key(VK_SUBTRACT);
  EXPECT_EQ(tree->GetSelectedItem(), 1) << "to the parent";
  Key(VK_SUBTRACT);
  EXPECT_FALSE(tree->IsItemExpanded(1));
  // B has neither children nor a parent, so neither key has anywhere to go.
  tree->SetSelection(4);
  Key(VK_ADD);
  Key(VK_SUBTRACT);
  EXPECT_EQ(tree->GetSelectedItem(), 4) << "leaves are not affected";
  Key(VK_RETURN);
  // The notes were not cleared during the test: opening, closing and moving with the keypad told
  // the owner nothing, and only Return did.
  EXPECT_EQ(m_parent.codes(), std::vector<UINT>{static_cast<UINT>(NM_CLICK)});
}

TEST_F(TreeWindow, CollapsingAboveTheSelectionKeepsTheSelectedRowOnIt) {
  Fill(*tree, {{"A", 0, "A"}, {"A1", 1, "A1"}, {"A2", 1, "A2"}, {"B", 0, "B"}, {"B1", 4, "B1"}});
  Create(*tree);
  tree->ToggleItem(1);
  tree->ToggleItem(4);
  tree->SetSelection(5);
  PaintNow(*tree);
  EXPECT_EQ(tree->GetSelectedRow(), 4);
  tree->ToggleItem(1);
  EXPECT_EQ(tree->GetSelectedRow(), 2) << "two lines went above it";
  EXPECT_EQ(tree->GetSelectedItem(), 5);
  // Collapsing the branch that holds the selection selects the branch.
  tree->ToggleItem(4);
  EXPECT_EQ(tree->GetSelectedItem(), 4);
  EXPECT_EQ(tree->GetSelectedRow(), 1);
}

TEST_F(TreeWindow, MoreThan127Rows) {
  // 150 rows, a 160-deep chain: rows and paths are not cut to a byte.
  std::vector<Node> nodes;
  // Static for the same reason as in Flat: the nodes are built from pointers into these strings.
  static std::vector<std::string> keys;
  keys.clear();
  for (int i = 0; i < 160; ++i) keys.push_back("K" + std::to_string(i));
  // Node i + 1 has node i as parent and the first has 0, which makes a single chain.
  for (int i = 0; i < 160; ++i) nodes.push_back({"n", i, keys[static_cast<size_t>(i)].c_str()});
  Fill(*tree, nodes);
  Create(*tree, 200, 3002);
  ASSERT_EQ(tree->GetRowCount(), 150);
  tree->EnsureVisible(160);
  tree->SetSelection(140);
  PaintNow(*tree);
  const int row = tree->GetSelectedRow();
  EXPECT_GT(row, 127);
  // nItem counts from 0, unlike the numbers given to SetSelection: item 140 is stored as 139.
  EXPECT_EQ(tree->GetRow(row)->nItem, 139);
  ASSERT_EQ(tree->GetSelectionPath().size(), 139u);
  // The path runs from the nearest ancestor to the top and leaves out the selected item itself,
  // hence 139 entries for item 140.
  EXPECT_EQ(tree->GetSelectionPath().front(), 139);
  EXPECT_EQ(tree->GetSelectionPath().back(), 1);
  Key(VK_DOWN);
  EXPECT_EQ(tree->GetSelectedItem(), 141);
  EXPECT_EQ(tree->GetSelectedRow(), row + 1);
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(tree->GetSelectedItem(), 139);
}

TEST_F(TreeWindow, ATipShowsOnlyForCutLabelsAndGoesWithThePointer) {
  const std::string longLabel(40, 'x');
  Fill(*tree, {{"court", 0, "C"}, {longLabel.c_str(), 0, "L"}});
  Create(*tree);
  ASSERT_FALSE(tree->GetRow(0)->bTruncated);
  ASSERT_TRUE(tree->GetRow(1)->bTruncated);
  // Row 0's label fits: no tip however long the pointer rests.
  const POINT shortLabel = LabelPoint(*tree, 0);
  tk::move_to(shortLabel.x, shortLabel.y);
  tk::advance(50);
  EXPECT_EQ(tree->GetTip(), nullptr);
  // The longer delay makes the waiting state observable: the tip object exists as soon as the
  // pointer is on the cut label, but IsTipShown stays false until 800 have passed.
  tree->m_nTipDelay = 800;
  const POINT cut = LabelPoint(*tree, 1);
  tk::move_to(cut.x, cut.y);
  ASSERT_NE(tree->GetTip(), nullptr);
  tk::advance(790);
  EXPECT_FALSE(tree->IsTipShown()) << "not before the delay";
  tk::advance(10);
  ASSERT_TRUE(tree->IsTipShown());
  CQVTextLabel* tip = tree->GetTip();
  ASSERT_TRUE(tip->GetSafeHwnd() && tip->IsWindowVisible());
  CRect r;
  tip->GetWindowRect(&r);
  // 40 * 8 is 320 pixels, more than the 200 of the tree, so the tip is not limited to the tree's
  // width.
  EXPECT_GT(r.Width(), 40 * 8) << "the whole label";
  // Away from the tip: it goes at the next watch.
  tk::move_to(1, 1);
  tk::advance(10);
  EXPECT_EQ(tree->GetTip(), nullptr);
  EXPECT_FALSE(tree->IsTipShown());
}

TEST_F(TreeWindow, AKeyRemovesTheTip) {
  const std::string longLabel(40, 'y');
  Fill(*tree, {{longLabel.c_str(), 0, "L"}});
  Create(*tree);
  const POINT cut = LabelPoint(*tree, 0);
  tk::move_to(cut.x, cut.y);
  tk::advance(10);
  ASSERT_TRUE(tree->IsTipShown());
  // The pointer still rests on the cut label, so it is the key and not a move that takes the tip
  // away.
  Key(VK_DOWN);
  EXPECT_EQ(tree->GetTip(), nullptr);
}

TEST_F(TreeWindow, RightClicksActivateARowAndNothingElse) {
  Fill(*tree, {{"A", 0, "A"}, {"A1", 1, "A1"}, {"B", 0, "B"}});
  Create(*tree);
  // y = 150 falls on row 7, while the closed tree has only two lines: the click hits the tree but
  // no item.
  const POINT below = At(*tree, 100, 150);
  tk::click(below.x, below.y, tk::MouseButton::Right);
  EXPECT_TRUE(m_parent.notes.empty());
  EXPECT_EQ(tree->GetSelectedItem(), -1);
  const POINT a = LabelPoint(*tree, 0);
  tk::click(a.x, a.y, tk::MouseButton::Right);
  EXPECT_EQ(tree->GetSelectedItem(), 1);
  EXPECT_TRUE(tree->IsItemExpanded(1));
  // The same codes in the same order as for a left click on a closed branch's label.
  EXPECT_EQ(m_parent.codes(), (std::vector<UINT>{WM_EXPAND, static_cast<UINT>(NM_RCLICK)}));
}

TEST_F(TreeWindow, DoubleClicksFollowLinksOrReachTheParent) {
  // A key that starts with * is a link to the item whose key is the rest: *CIBLE leads to item 4,
  // and *ABSENT to none.
  Fill(*tree, {{"Lien", 0, "*CIBLE"}, {"Lien perdu", 0, "*ABSENT"}, {"Autre", 0, "X"}, {"Cible", 0, "CIBLE"}});
  Create(*tree);
  struct Case {
    int row;
    int selected;
    std::vector<UINT> codes;
  } cases[] = {
      {0, 4, {static_cast<UINT>(NM_RCLICK)}},
      {1, 2, {static_cast<UINT>(NM_RCLICK)}},
      {2, 3, {static_cast<UINT>(NM_RCLICK), static_cast<UINT>(NM_DBLCLK)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    m_parent.notes.clear();
    const POINT p = LabelPoint(*tree, c.row);
    tk::double_click(p.x, p.y);
    EXPECT_EQ(tree->GetSelectedItem(), c.selected);
    EXPECT_EQ(m_parent.codes(), c.codes);
  }
}

TEST_F(TreeWindow, AnEmptyTreeMinimizesAndRestoresThroughItsButton) {
  Create(*tree, 150, 120);
  const CRect button = tree->GetMinimizeButton();
  // The button is 13 pixels square, its left edge 17 from the right side of the window. At the
  // minimized width of 20 that puts it at x = 3, so it can still be clicked to restore.
  EXPECT_EQ(button, CRect(150 - 17, 2, 150 - 17 + 13, 15));
  const POINT p = At(*tree, button.left + 5, button.top + 5);
  tk::click(p.x, p.y);
  CRect r;
  tree->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(20, 20));
  EXPECT_TRUE(tree->IsMinimized());
  PaintNow(*tree);
  const CRect small = tree->GetMinimizeButton();
  EXPECT_EQ(small, CRect(3, 2, 16, 15));
  const POINT q = At(*tree, small.left + 5, small.top + 5);
  tk::click(q.x, q.y);
  tree->GetWindowRect(&r);
  // The size from before minimizing comes back, so the tree must remember it while it is small.
  EXPECT_EQ(r.Size(), CSize(150, 120));
  EXPECT_FALSE(tree->IsMinimized());
  EXPECT_EQ(m_parent.codes(), (std::vector<UINT>{WM_MINIMIZE_TREE, WM_MAXIMIZE_TREE}));
}

TEST_F(TreeWindow, EveryNotificationCarriesTheHeaderAndTheWorldField) {
  // A is both a branch and a link to B, so one double click on it gives the notes for opening and
  // for the click, then follows the link.
  Fill(*tree, {{"A", 0, "*B"}, {"A1", 1, "A1"}, {"B", 0, "B"}, {"B1", 3, "B1"}});
  Create(*tree);
  tree->SetSelection(2);
  Key(VK_RETURN);  // NM_CLICK
  tree->RestoreSelection(4, 3);  // WM_EXPAND, -1
  const POINT a = LabelPoint(*tree, 0);
  tk::double_click(a.x, a.y);  // WM_EXPAND, NM_RCLICK, then the link is followed
  // Without this count the loop below would pass on an empty list.
  ASSERT_GE(m_parent.notes.size(), 5u);
  for (const TreeNote& n : m_parent.notes) {
    EXPECT_EQ(n.world, 0);
    EXPECT_EQ(n.id, kTreeId);
    EXPECT_EQ(n.from, tree->GetSafeHwnd());
  }
  EXPECT_EQ(m_parent.codes(), (std::vector<UINT>{static_cast<UINT>(NM_CLICK), WM_EXPAND, static_cast<UINT>(-1),
                                                 WM_EXPAND, static_cast<UINT>(NM_RCLICK)}));
}

TEST_F(TreeWindow, AChildAddedUnderAnOpenBranchIsCountedAtTheNextPaint) {
  // Room for A2 is reserved now, as it is added only after the window exists and A is open.
  tree->AllocateItems(3);
  tree->AddItem("A", -1, -1, 0, 0, "A");
  tree->AddItem("A1", -1, -1, 1, 0, "A1");
  Create(*tree);
  tree->ToggleItem(1);
  EXPECT_EQ(tree->GetDisplayedCount(), 2);
  tree->AddItem("A2", -1, -1, 1, 0, "A2");
  EXPECT_FALSE(tree->GetItemArray()[2].nState & QVTI_DISPLAYED) << "not marked when added";
  PaintNow(*tree);
  EXPECT_EQ(Rows(*tree), Labels({"A", "A1", "A2"}));
  EXPECT_TRUE(tree->GetItemArray()[2].nState & QVTI_DISPLAYED);
  EXPECT_EQ(tree->GetDisplayedCount(), 3) << "the scroll range counts it";
  // A state an owner overwrites (has children alone) is counted again too.
  tree->GetItemArray()[1].nState = QVTI_HASCHILDREN;
  tree->ActivateItem(2, FALSE);
  PaintNow(*tree);
  EXPECT_EQ(tree->GetDisplayedCount(), 3);
}

// A paint reads the records only down to its last row; the lines below it
// are counted again when they may have changed: a child added under an open
// branch below the rows, or states an owner wrote. The scroll range follows.
TEST_F(TreeWindow, LinesBelowTheRowsAreCountedAgainWhenTheyMayHaveChanged) {
  tree->AllocateItems(14);
  tree->AddItem("A", -1, -1, 0, 0, "A");
  // With A this makes 13 lines, 4 more than the rows, so the end of the branch lies where a paint
  // does not need to read.
  for (int i = 1; i <= 12; ++i) tree->AddItem(("A" + std::to_string(i)).c_str(), -1, -1, 1, 0, "E");
  Create(*tree);
  tree->ToggleItem(1);
  PaintNow(*tree);
  EXPECT_EQ(tree->GetDisplayedCount(), 13);
  EXPECT_EQ(tree->GetScrollBar()->GetMaximum(), 13 - 9);
  EXPECT_EQ(tree->AddItem("A13", -1, -1, 1, 0, "E"), 14);
  EXPECT_EQ(tree->GetDisplayedCount(), 13) << "counted at the next paint";
  PaintNow(*tree);
  EXPECT_EQ(tree->GetDisplayedCount(), 14);
  EXPECT_EQ(tree->GetScrollBar()->GetMaximum(), 14 - 9);
  const QV_TREEITEM* items = tree->GetItemArray();
  EXPECT_TRUE(items[13].nState & QVTI_DISPLAYED) << "marked though below the rows";
  tree->GetScrollBar()->ChangePos(5);
  tk::run_until_idle();
  EXPECT_EQ(Rows(*tree).back(), "A13");
  // Closing the branch hides the new child at once.
  tree->ToggleItem(1);
  EXPECT_EQ(tree->GetDisplayedCount(), 1);
  PaintNow(*tree);
  EXPECT_EQ(tree->GetDisplayedCount(), 1);
  EXPECT_FALSE(BarShown());
  // Opened, then closed by the owner writing the state: counted at the paint.
  tree->ToggleItem(1);
  PaintNow(*tree);
  EXPECT_EQ(tree->GetDisplayedCount(), 14);
  EXPECT_TRUE(BarShown());
  // This closes A without ToggleItem: the expanded flag is gone, the displayed one kept. The next
  // paint must notice it, drop the 13 children from the count and hide the bar.
  tree->GetItemArray()[0].nState = QVTI_HASCHILDREN | QVTI_DISPLAYED;
  PaintNow(*tree);
  EXPECT_EQ(tree->GetDisplayedCount(), 1);
  EXPECT_EQ(Rows(*tree).front(), "A");
  EXPECT_FALSE(BarShown());
}

TEST_F(TreeWindow, ResizingLaysTheRowsOutAgain) {
  Fill(*tree, Flat(20));
  Create(*tree);
  EXPECT_EQ(tree->GetRowCount(), 9);
  tree->SetWindowPos(nullptr, 0, 0, 200, 102, SWP_NOMOVE | SWP_NOZORDER);
  // Called between the resize and the paint, while the tree has no rows laid out, so ToggleItem
  // must not rely on having any.
  EXPECT_EQ(tree->ToggleItem(1), 0) << "no rows until the next paint";
  PaintNow(*tree);
  // 102 - 2 pixels of margin hold 5 rows of 20.
  EXPECT_EQ(tree->GetRowCount(), 5);
}

}  // namespace
}  // namespace qv::navcontrols::test
