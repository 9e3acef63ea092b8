// The tree's item model: linking by level, batch insertion of a branch's
// children, expanding and collapsing, searching and the accessors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree_fixture.h"

namespace qv::navcontrols::test {
namespace {

// The links of every item, as "parent/first child/next sibling".
std::vector<std::string> Links(const CQVTree& tree, int count) {
  // 0 stands for no link: "0/3/2" is a top-level item whose first child is item 3 and whose next
  // sibling is item 2.
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i)
    out.push_back(std::to_string(tree.GetParentItem(i)) + "/" + std::to_string(tree.GetChildItem(i)) + "/" +
                  std::to_string(tree.GetNextSiblingItem(i)));
  return out;
}

// A null text is spelled "(null)" because a std::string cannot be built from a null pointer, and
// so that it shows up in a failed comparison.
std::vector<std::string> Labels(const CQVTree& tree, int count) {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back(tree.GetItemText(i) ? tree.GetItemText(i) : "(null)");
  return out;
}

using Model = TreeTest;

// An item's sibling link comes from the nearest earlier item of the same level, whatever its
// parent. In "A B A1 B1 A2" item 5 has parent 1, yet it is item 4, a child of item 2, that links
// to it. Given depth first, as in the last case, the links follow the real branches.
TEST_F(Model, ItemsAreLinkedByLevelInTheOrderTheyCome) {
  struct Case {
    const char* name;
    std::vector<Node> nodes;
    std::vector<std::string> links;
    std::vector<int> levels;
  } cases[] = {
      {"A B A1", {{"A", 0, "a"}, {"B", 0, "b"}, {"A1", 1, "a1"}}, {"0/3/2", "0/0/0", "1/0/0"}, {0, 0, 1}},
      // The backward scan finds B1 first at level 1: A2 follows it.
      {"A B A1 B1 A2",
       {{"A", 0, "a"}, {"B", 0, "b"}, {"A1", 1, "a1"}, {"B1", 2, "b1"}, {"A2", 1, "a2"}},
       {"0/3/2", "0/4/0", "1/0/0", "2/0/5", "1/0/0"},
       {0, 0, 1, 1, 1}},
      {"depth first",
       {{"A", 0, "a"}, {"A1", 1, "a1"}, {"A11", 2, "a11"}, {"A2", 1, "a2"}, {"B", 0, "b"}},
       {"0/2/5", "1/3/4", "2/0/0", "1/0/0", "0/0/0"},
       {0, 1, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVSkinTree tree;
    Fill(tree, c.nodes);
    const int n = static_cast<int>(c.nodes.size());
    EXPECT_EQ(tree.GetItemCount(), n);
    EXPECT_EQ(Links(tree, n), c.links);
    // Items are numbered from 1, the arrays from 0.
    for (int i = 1; i <= n; ++i) EXPECT_EQ(tree.GetItemLevel(i), c.levels[static_cast<size_t>(i - 1)]);
    // Top-level items are displayed, children not yet.
    int top = 0;
    for (const Node& node : c.nodes) top += node.parent == 0;
    EXPECT_EQ(tree.GetDisplayedCount(), top);
    EXPECT_TRUE(tree.HasChildren(1));
    EXPECT_TRUE(tree.GetItemArray()[0].nState & QVTI_HASCHILDREN);
  }
}

// The capacity is set once, by the first AllocateItems: the later request for 10 leaves room for
// 3. A refused item returns 0 and uses no room, so "trois" still becomes item 3 after two refusals
// and only "quatre" finds the tree full.
TEST_F(Model, AddingCopiesAndRefusesWhatDoesNotFit) {
  CQVSkinTree tree;
  EXPECT_EQ(tree.AddItem("x", -1, -1, 0, 0, nullptr), 0) << "no capacity";
  tree.AllocateItems(3);
  tree.AllocateItems(10);  // a second allocation does nothing
  std::string label = "étiquette";
  EXPECT_EQ(tree.AddItem(label.c_str(), 200, 5, 0, 42, nullptr), 1);
  // Changes the caller's buffer after the call; a tree that kept the pointer would now show the X.
  label[0] = 'X';
  EXPECT_STREQ(tree.GetItemText(1), "étiquette") << "copied";
  EXPECT_EQ(tree.GetItemKey(1), nullptr) << "a null key stays null";
  EXPECT_EQ(tree.GetItemData(1), 42u);
  EXPECT_EQ(tree.GetItemArray()[0].nImage, -1) << "200 does not fit the image byte";
  EXPECT_EQ(tree.GetItemArray()[0].nSelectedImage, 5);
  EXPECT_EQ(tree.AddItem("", -1, -1, 1, 0, "k"), 2);
  EXPECT_STREQ(tree.GetItemText(2), " ") << "an empty label is one blank";
  EXPECT_EQ(tree.AddItem("parent trop loin", -1, -1, 7, 0, nullptr), 0);
  EXPECT_EQ(tree.AddItem("parent négatif", -1, -1, -1, 0, nullptr), 0);
  EXPECT_EQ(tree.AddItem("trois", -1, -1, 0, 0, nullptr), 3);
  EXPECT_EQ(tree.AddItem("quatre", -1, -1, 0, 0, nullptr), 0) << "full";
  EXPECT_EQ(tree.GetItemCount(), 3);
}

TEST_F(Model, AccessorsAnswerNothingForIndexesOutsideTheItems) {
  CQVSkinTree tree;
  Fill(tree, {{"A", 0, "a"}, {"A1", 1, "a1"}});
  // The tree has two items, so 3 is the first number past the end. The level answers -1 because 0
  // is a valid level, while the links answer 0, which is no item's number. The setters must leave
  // the tree as it was.
  for (int bad : {0, -1, 3, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(tree.GetItemText(bad), nullptr);
    EXPECT_EQ(tree.GetItemKey(bad), nullptr);
    EXPECT_EQ(tree.GetItemData(bad), 0u);
    EXPECT_EQ(tree.GetItemLevel(bad), -1);
    EXPECT_EQ(tree.GetParentItem(bad), 0);
    EXPECT_EQ(tree.GetChildItem(bad), 0);
    EXPECT_EQ(tree.GetNextSiblingItem(bad), 0);
    EXPECT_FALSE(tree.HasChildren(bad));
    EXPECT_FALSE(tree.IsItemExpanded(bad));
    EXPECT_FALSE(tree.IsLoaded(bad));
    tree.SetItemText(bad, "x");
    tree.SetItemKey(bad, "x");
    tree.SetLoaded(bad, TRUE);
    tree.SetSelection(bad);
    EXPECT_EQ(tree.GetSelectedItem(), -1);
  }
  // The setters follow the rules of AddItem: an empty label becomes one blank and a null key stays
  // null.
  tree.SetItemText(2, "");
  EXPECT_STREQ(tree.GetItemText(2), " ");
  tree.SetItemKey(2, nullptr);
  EXPECT_EQ(tree.GetItemKey(2), nullptr);
  tree.SetLoaded(1, TRUE);
  EXPECT_TRUE(tree.IsLoaded(1));
  tree.SetLoaded(1, FALSE);
  EXPECT_FALSE(tree.IsLoaded(1));
}

// The lowest matching item wins, and without the exact flag the text only has to be the beginning.
// "ID" finds item 3 (ID12) before item 6 (ID7); "COEUR@" passes over the shorter "COEUR" and finds
// item 2. An empty text begins every string, so it finds item 1. "SANG@" asked for exactly misses
// "SANG@3@", and the null key of item 4 matches nothing.
TEST_F(Model, SearchingByKeyAndLabel) {
  CQVSkinTree tree;
  Fill(tree, {{"Cœur", 0, "COEUR"},
              {"Valves", 1, "COEUR@VALVES"},
              {"Mitrale", 2, "ID12"},
              {"Sans clé", 1, nullptr},
              {"Sang", 0, "SANG@3@"},
              {"Plaquettes", 5, "ID7"}});
  struct Case {
    const char* text;
    BOOL exact;
    int key, label;
  } cases[] = {
      {"COEUR", TRUE, 1, 0},        {"COEUR@", FALSE, 2, 0},  {"ID7", TRUE, 6, 0},   {"ID", FALSE, 3, 0},
      {"SANG@3@", TRUE, 5, 0},      {"SANG@", TRUE, 0, 0},    {"Mitrale", TRUE, 0, 3}, {"Sans", FALSE, 0, 4},
      {"Plaquettes", TRUE, 0, 6},   {"", FALSE, 1, 1},        {"inconnu", FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tree.FindItemByKey(c.text, c.exact), c.key);
    EXPECT_EQ(tree.FindItemByLabel(c.text, c.exact), c.label);
  }
  EXPECT_EQ(tree.FindItemByKey(nullptr, FALSE), 0);
  int found = -1;
  // The search begins at item 5 and does not wrap round: "Valves" is item 2 and stays unfound.
  EXPECT_TRUE(tree.FindItemByLabelFrom(5, "Plaquettes", &found, TRUE));
  EXPECT_EQ(found, 6);
  EXPECT_FALSE(tree.FindItemByLabelFrom(5, "Valves", &found, TRUE)) << "before the start";
}

TEST_F(Model, OneItemTree) {
  CQVSkinTree tree;
  Fill(tree, {{"Seul", 0, "SEUL"}});
  EXPECT_EQ(tree.FindItemByKey("SEUL", TRUE), 1);
  // No selection is -1, not 0.
  EXPECT_EQ(tree.GetSelectedItem(), -1);
  tree.SetSelection(1);
  EXPECT_EQ(tree.GetSelectedItem(), 1);
}

TEST_F(Model, SearchOfAVeryDeepPlanUsesNoRecursion) {
  // A crafted plan 200,000 levels deep: the search must not overflow the stack.
  constexpr int kDepth = 200000;
  CQVSkinTree tree;
  tree.AllocateItems(kDepth);
  // Each item is the child of the one before it: i is both the parent's number and the count so
  // far, so the new item gets i + 1.
  for (int i = 0; i < kDepth; ++i) ASSERT_EQ(tree.AddItem("n", -1, -1, i, 0, ("K" + std::to_string(i)).c_str()), i + 1);
  EXPECT_EQ(tree.GetItemLevel(kDepth), kDepth - 1) << "levels are not cut to a byte";
  EXPECT_EQ(tree.FindItemByKey(("K" + std::to_string(kDepth - 1)).c_str(), TRUE), kDepth);
  EXPECT_EQ(tree.FindItemByKey("absent", TRUE), 0);
  // Opens items 1 to 199,999, which brings the whole chain into view; the last item has no
  // children to open.
  tree.ExpandAncestors(kDepth);
  EXPECT_EQ(tree.GetDisplayedCount(), kDepth);
  EXPECT_TRUE(tree.IsItemExpanded(kDepth - 1));
}

// The 10-item tree of the batch cases:
//   1 un, 2 deux (1), 3 trois (1), 4 quatre, 5 cinq (4), 6 six (4), 7 sept,
//   8 huit (7), 9 neuf (8), 10 dix.
std::vector<Node> TenItems() {
  return {{"un", 0, "1"},   {"deux", 1, "2"}, {"trois", 1, "3"}, {"quatre", 0, "4"}, {"cinq", 4, "5"},
          {"six", 4, "6"},  {"sept", 0, "7"}, {"huit", 7, "8"},  {"neuf", 8, "9"},   {"dix", 0, "10"}};
}

// A batch collects its children outside the tree and merges them in one go when the announced
// number is reached. Item 5 is a leaf, so the three children take numbers 6 to 8 and what followed
// moves up by three: "six" goes from 6 to 9, and the sibling link of "quatre" from 7 to 10.
// Numbers obtained before a merge are stale after it.
TEST_F(Model, ABatchUnderALeafIsMergedAsOneBlock) {
  CQVSkinTree tree;
  Fill(tree, TenItems());
  tree.BeginInsert(3, 5, TRUE);
  // The parent's number plus the children given so far: 5 + 1 = 6.
  EXPECT_EQ(tree.InsertChild("a", -1, -1, 100, "IDa"), 6) << "provisional: parent + given";
  EXPECT_EQ(tree.InsertChild("b", -1, -1, 101, "IDb"), 7);
  EXPECT_EQ(tree.GetItemCount(), 10) << "not merged before the last child";
  EXPECT_EQ(tree.InsertChild("c", -1, -1, 102, "IDc"), 8) << "the final index of the last child";
  EXPECT_EQ(tree.GetItemCount(), 13);
  EXPECT_EQ(Labels(tree, 13), (std::vector<std::string>{"un", "deux", "trois", "quatre", "cinq", "a", "b", "c",
                                                         "six", "sept", "huit", "neuf", "dix"}));
  EXPECT_EQ(Links(tree, 13), (std::vector<std::string>{"0/2/4", "1/0/3", "1/0/0", "0/5/10", "4/6/9", "5/0/7",
                                                        "5/0/8", "5/0/0", "4/0/0", "0/11/13", "10/12/0", "11/0/0",
                                                        "0/0/0"}));
  EXPECT_EQ(tree.GetItemData(7), 101u);
  EXPECT_STREQ(tree.GetItemKey(8), "IDc");
  EXPECT_EQ(tree.GetItemLevel(6), 2);
  EXPECT_TRUE(tree.GetItemArray()[4].nState & QVTI_HASCHILDREN);
  // The stored index must be renumbered with the move, and the merge must not open any item.
  for (int i = 1; i <= 13; ++i) {
    EXPECT_EQ(tree.GetItemArray()[i - 1].nIndex, i);
    EXPECT_FALSE(tree.IsItemExpanded(i)) << i;
  }
  // Items 1, 4, 10 and 13. The new children sit below a closed parent and add nothing to the
  // displayed count.
  EXPECT_EQ(tree.GetDisplayedCount(), 4) << "only the top-level items";
  EXPECT_EQ(tree.InsertChild("d", -1, -1, 0, nullptr), 0) << "the batch is complete";
  tree.EndInsert();
  EXPECT_EQ(tree.GetItemCount(), 13);
}

// Item 4 has children 5 and 6. At the front the new pair takes 5 and 6 and pushes the old children
// to 7 and 8; at the end it takes 7 and 8. The shape is the same either way, so the expected links
// are equal and only the labels tell the two apart.
TEST_F(Model, BatchesAtTheFrontAndAtTheEndOfExistingChildren) {
  struct Case {
    BOOL atFront;
    std::vector<std::string> labels;
    std::vector<std::string> links;
  } cases[] = {
      {TRUE,
       {"un", "deux", "trois", "quatre", "x", "y", "cinq", "six", "sept", "huit", "neuf", "dix"},
       {"0/2/4", "1/0/3", "1/0/0", "0/5/9", "4/0/6", "4/0/7", "4/0/8", "4/0/0", "0/10/12", "9/11/0", "10/0/0",
        "0/0/0"}},
      {FALSE,
       {"un", "deux", "trois", "quatre", "cinq", "six", "x", "y", "sept", "huit", "neuf", "dix"},
       {"0/2/4", "1/0/3", "1/0/0", "0/5/9", "4/0/6", "4/0/7", "4/0/8", "4/0/0", "0/10/12", "9/11/0", "10/0/0",
        "0/0/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atFront ? "front" : "end");
    CQVSkinTree tree;
    Fill(tree, TenItems());
    tree.BeginInsert(2, 4, c.atFront);
    tree.InsertChild("x", -1, -1, 0, "X");
    EXPECT_EQ(tree.InsertChild("y", -1, -1, 0, "Y"), c.atFront ? 6 : 8);
    EXPECT_EQ(Labels(tree, 12), c.labels);
    EXPECT_EQ(Links(tree, 12), c.links);
  }
}

TEST_F(Model, BatchAfterADeepSubtreeGoesBeforeTheNextSiblingOfAnAncestor) {
  CQVSkinTree tree;
  Fill(tree, TenItems());
  // Item 7's subtree ends with 9, whose ancestors' next sibling is 10.
  tree.BeginInsert(1, 7, FALSE);
  // Item 7 has the descendants 8 and 9, so the new child goes in behind both as item 10, and "dix"
  // moves to 11. It is still linked as the sibling of 8, the last direct child, and not of 9.
  EXPECT_EQ(tree.InsertChild("z", -1, -1, 0, "Z"), 10);
  EXPECT_EQ(Labels(tree, 11), (std::vector<std::string>{"un", "deux", "trois", "quatre", "cinq", "six", "sept",
                                                         "huit", "neuf", "z", "dix"}));
  EXPECT_EQ(tree.GetNextSiblingItem(8), 10);
  EXPECT_EQ(tree.GetParentItem(10), 7);
  EXPECT_EQ(tree.GetNextSiblingItem(7), 11);
}

TEST_F(Model, PartialDiscardedAndRefusedBatches) {
  {
    SCOPED_TRACE("2 of 3");
    CQVSkinTree tree;
    Fill(tree, TenItems());
    tree.BeginInsert(3, 10, TRUE);
    tree.InsertChild("a", -1, -1, 0, "A");
    tree.InsertChild("b", -1, -1, 0, nullptr);
    // Closing a batch early merges what it holds: the two children become items 11 and 12 under
    // item 10.
    tree.EndInsert();
    EXPECT_EQ(tree.GetItemCount(), 12);
    EXPECT_EQ(Links(tree, 12).back(), "10/0/0");
    EXPECT_EQ(tree.GetChildItem(10), 11);
    EXPECT_EQ(tree.GetItemKey(12), nullptr);
    EXPECT_EQ(tree.InsertChild("c", -1, -1, 0, "C"), 0) << "the batch was closed";
  }
  {
    SCOPED_TRACE("discarded");
    CQVSkinTree tree;
    Fill(tree, TenItems());
    tree.BeginInsert(3, 5, TRUE);
    tree.InsertChild("a", -1, -1, 0, "A");
    // Opening a batch drops the pending one unmerged, and a count of 0 opens none. This is the way
    // to cancel, since EndInsert would merge "a".
    tree.BeginInsert(0, 5, TRUE);
    EXPECT_EQ(tree.InsertChild("b", -1, -1, 0, "B"), 0);
    tree.EndInsert();
    EXPECT_EQ(tree.GetItemCount(), 10);
  }
  // The tree has items 1 to 10. Parent 0 is refused here as well; it is accepted only while the
  // tree is empty.
  for (int parent : {0, -3, 11, 500}) {
    SCOPED_TRACE(parent);
    CQVSkinTree tree;
    Fill(tree, TenItems());
    tree.BeginInsert(2, parent, TRUE);
    EXPECT_EQ(tree.InsertChild("a", -1, -1, 0, "A"), 0) << "a parent outside the items opens no batch";
    EXPECT_EQ(tree.GetItemCount(), 10);
  }
  {
    SCOPED_TRACE("null label, no batch");
    CQVSkinTree tree;
    Fill(tree, TenItems());
    EXPECT_EQ(tree.InsertChild("a", -1, -1, 0, "A"), 0);
    tree.BeginInsert(1, 2, TRUE);
    // A null label is refused and not stored, so EndInsert finds an empty batch and adds nothing.
    EXPECT_EQ(tree.InsertChild(nullptr, -1, -1, 0, "A"), 0);
    tree.EndInsert();
    EXPECT_EQ(tree.GetItemCount(), 10);
  }
}

// No AllocateItems is needed, because the batch brings its own room. With parent 0 the children
// become siblings at the top level, merged when the second one arrives.
TEST_F(Model, OnAnEmptyTreeABatchMakesTopLevelItems) {
  CQVSkinTree tree;
  tree.BeginInsert(2, 0, TRUE);
  EXPECT_EQ(tree.InsertChild("un", -1, -1, 0, "U"), 1);
  EXPECT_EQ(tree.InsertChild("", -1, -1, 0, "D"), 2);
  EXPECT_EQ(tree.InsertChild("trois", -1, -1, 0, "T"), 0) << "no room";
  EXPECT_EQ(Links(tree, 2), (std::vector<std::string>{"0/0/2", "0/0/0"}));
  EXPECT_STREQ(tree.GetItemText(2), " ");
}

TEST_F(Model, AMergeCountsFromTheItemsNotTheCapacity) {
  // Room for 6, 3 items (as a plan whose count promised more entries than it
  // held): the merged tree holds 5 items and no empty record among them.
  CQVSkinTree tree;
  tree.AllocateItems(6);
  tree.AddItem("A", -1, -1, 0, 0, "A");
  tree.AddItem("A1", -1, -1, 1, 0, "A1");
  tree.AddItem("B", -1, -1, 0, 0, "B");
  // B is item 3, so its children must land on 4 and 5, right behind the three items in use, and
  // not behind the six places allocated.
  tree.BeginInsert(2, 3, TRUE);
  tree.InsertChild("B1", -1, -1, 0, "B1");
  tree.InsertChild("B2", -1, -1, 0, "B2");
  EXPECT_EQ(tree.GetItemCount(), 5);
  EXPECT_EQ(Labels(tree, 5), (std::vector<std::string>{"A", "A1", "B", "B1", "B2"}));
  // The room left after the items stays usable.
  EXPECT_EQ(tree.AddItem("C", -1, -1, 0, 0, "C"), 6);
  EXPECT_EQ(tree.GetNextSiblingItem(3), 6);
}

TEST_F(Model, SelectionFollowsItsItemThroughAMerge) {
  CQVSkinTree tree;
  Fill(tree, TenItems());
  tree.SetSelection(9);
  // The two children of item 5 go in at 6 and 7, ahead of the selected item 9, which therefore
  // becomes 11. The selection is kept as a number, so the merge has to move it along.
  tree.BeginInsert(2, 5, TRUE);
  tree.InsertChild("a", -1, -1, 0, "A");
  tree.InsertChild("b", -1, -1, 0, "B");
  EXPECT_EQ(tree.GetSelectedItem(), 11);
  EXPECT_STREQ(tree.GetItemText(11), "neuf");
}

// LinkItem stores the caller's pointers where AddItem copies, so the buffers must outlive the
// items. The tree must not free them either: here they are arrays on the stack.
TEST_F(Model, ItemsThatReferToTheCallersBuffers) {
  char a[] = "A", a1[] = "A1", key[] = "KA";
  CQVSkinTree tree;
  tree.AllocateItems(2);
  EXPECT_EQ(tree.LinkItem(a, 0, 1, 0, 0, key), 1);
  EXPECT_EQ(tree.LinkItem(a1, -1, -1, 1, 0, nullptr), 2);
  EXPECT_EQ(tree.GetItemText(1), a) << "not copied";
  EXPECT_EQ(tree.GetItemKey(1), key);
  // A batch copies its keys even then (they are made for the call).
  tree.BeginInsert(1, 2, TRUE);
  std::string made = "ID" + std::to_string(77);
  char label[] = "enfant";
  EXPECT_EQ(tree.InsertChild(label, -1, -1, 0, made.c_str()), 3);
  // Overwrites the string the key came from; a kept pointer would no longer read "ID77".
  made.assign("xxxxx");
  EXPECT_STREQ(tree.GetItemKey(3), "ID77");
  // Only the key is copied: in a tree of linked items the label of a batch child still points to
  // the caller's buffer.
  EXPECT_EQ(tree.GetItemText(3), label);
  tree.DeleteAllItems();
  EXPECT_STREQ(a, "A") << "the caller's buffers are left alone";
}

TEST_F(Model, DeletingAllItemsEmptiesTheTree) {
  CQVSkinTree tree;
  Fill(tree, TenItems());
  tree.SetSelection(4);
  tree.BeginInsert(2, 1, TRUE);
  tree.InsertChild("pending", -1, -1, 0, "P");
  // Takes the selection and the open batch away with the items. The batch names item 1 as its
  // parent, which no longer exists, so it must not be merged later.
  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetItemCount(), 0);
  EXPECT_EQ(tree.GetDisplayedCount(), 0);
  EXPECT_EQ(tree.GetSelectedItem(), -1);
  EXPECT_EQ(tree.GetItemArray(), nullptr);
  EXPECT_EQ(tree.InsertChild("x", -1, -1, 0, "X"), 0) << "no capacity and no batch";
  tree.AllocateItems(1);
  EXPECT_EQ(tree.AddItem("x", -1, -1, 0, 0, nullptr), 1) << "allocatable again";
}

TEST_F(Model, ExpandingAncestorsShowsThePathAndWhatOpenBranchesHold) {
  CQVSkinTree tree;
  Fill(tree, {{"A", 0, "a"}, {"A1", 1, "a1"}, {"A11", 2, "a11"}, {"A111", 3, "a111"}, {"A12", 2, "a12"},
              {"B", 0, "b"}});
  // Opens items 3, 2 and 1 but not item 4 itself. A12 comes into view as well, because it hangs
  // under the opened A1.
  tree.ExpandAncestors(4);
  for (int i : {1, 2, 3}) EXPECT_TRUE(tree.IsItemExpanded(i)) << i;
  // A, A1, A11, A111, A12, B.
  EXPECT_EQ(tree.GetDisplayedCount(), 6);
  // Branches already open must not be counted again, and item 1 has no ancestors, so the count
  // stays at 6.
  tree.ExpandAncestors(4);
  EXPECT_EQ(tree.GetDisplayedCount(), 6) << "counted once";
  tree.ExpandAncestors(1);
  EXPECT_EQ(tree.GetDisplayedCount(), 6);
}

}  // namespace
}  // namespace qv::navcontrols::test
