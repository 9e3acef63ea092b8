// Plan files: the reader, the loader's parent rule and images, and damaged
// files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcontrols/CQVTreePlanFile.h"
#include "tree_fixture.h"

namespace qv::navcontrols::test {
namespace {

constexpr char kPlan[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\TEST.PLA";

using PlanFile = TreeTest;

// Entries name their parent by key, and the loader turns that into item numbers. The item with the
// starred key carries images 0 and 1, the two plain ones carry -1 for none.
TEST_F(PlanFile, ThreeEntriesMakeALinkWithTwoChildren) {
  WritePlan(kPlan, PlanBytes({{"*A", "Atlas", ""}, {"B1", "Bel", "*A"}, {"B2", "Cap", "*A"}}));
  CQVSkinTree tree;
  ASSERT_TRUE(tree.LoadPlanFile(kPlan));
  ASSERT_EQ(tree.GetItemCount(), 3);
  const QV_TREEITEM* items = tree.GetItemArray();
  EXPECT_EQ(items[0].nParent, 0);
  EXPECT_EQ(items[0].nImage, 0) << "a link";
  EXPECT_EQ(items[0].nSelectedImage, 1);
  EXPECT_EQ(items[1].nImage, -1);
  EXPECT_EQ(items[2].nSelectedImage, -1);
  EXPECT_EQ(tree.GetParentItem(2), 1);
  EXPECT_EQ(tree.GetParentItem(3), 1) << "found by walking up from B1";
  EXPECT_EQ(tree.GetChildItem(1), 2);
  EXPECT_EQ(tree.GetNextSiblingItem(2), 3);
  EXPECT_STREQ(tree.GetItemText(3), "Cap");
  EXPECT_STREQ(tree.GetItemKey(1), "*A");
  // A plan entry has only a key, a label and a parent, so the item data stays 0.
  EXPECT_EQ(tree.GetItemData(2), 0u);
  ASSERT_NE(tree.GetPlanFile(), nullptr);
  EXPECT_EQ(tree.GetPlanFile()->GetError(), QV_PLAN_OK);
}

// The loader compares the parent key with the previous item, then with that item's parent, and so
// on up. For A2 it passes A11 and A1 before it reaches A. B1 names A1, which exists, but the walk
// starts at B and ends there, so B1 lands on the top level. An entry's place therefore depends on
// the order of the file.
TEST_F(PlanFile, TheParentIsThePreviousEntryOrOneOfItsAncestors) {
  WritePlan(kPlan, PlanBytes({{"A", "A", ""},
                              {"A1", "A1", "A"},
                              {"A11", "A11", "A1"},
                              {"A2", "A2", "A"},       // up two from A11
                              {"B", "B", ""},
                              {"B1", "B1", "A1"},      // A1 is not on B's chain: top level
                              {"C", "C", "absent"},    // no such key: top level
                              {"C1", "C1", "C"}}));
  CQVSkinTree tree;
  ASSERT_TRUE(tree.LoadPlanFile(kPlan));
  const std::vector<int> parents = {0, 1, 2, 1, 0, 0, 0, 7};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(tree.GetParentItem(i), parents[static_cast<size_t>(i - 1)]) << i;
  // The top-level items: A, B, B1 and C.
  EXPECT_EQ(tree.GetDisplayedCount(), 4);
  EXPECT_EQ(tree.GetNextSiblingItem(1), 5);
  EXPECT_EQ(tree.GetNextSiblingItem(5), 6);
}

TEST_F(PlanFile, DamagedFilesNeverReadPastTheirEnd) {
  const std::string two = PlanBytes({{"K1", "Un", ""}, {"K2", "Deux", "K1"}});
  // Loading fails only when the four bytes of the count are not there. Otherwise the complete
  // entries are kept and the error tells whether the file ended early. An entry needs at least
  // three bytes, its three terminators: eight zero bytes give two blank entries, and the two bytes
  // left over make no third. An entry without its last terminator is dropped whole, so cutting a
  // single byte off the end leaves only "Un".
  struct Case {
    const char* name;
    std::string bytes;
    BOOL loaded;
    QV_PLANERROR error;
    std::vector<std::string> labels;
  } cases[] = {
      {"empty file", "", FALSE, QV_PLAN_NO_COUNT, {}},
      {"half a count", std::string("\x02\x00", 2), FALSE, QV_PLAN_NO_COUNT, {}},
      {"count 0", PlanBytes({{"K1", "Un", ""}}, 0), TRUE, QV_PLAN_OK, {}},
      {"count 0xFFFFFFFF", PlanBytes({{"K1", "Un", ""}, {"K2", "Deux", "K1"}}, 0xFFFFFFFFLL), TRUE,
       QV_PLAN_TRUNCATED, {"Un", "Deux"}},
      {"count beyond three bytes an entry", PlanBytes({}, 5) + std::string(8, '\0'), TRUE, QV_PLAN_TRUNCATED,
       {" ", " "}},
      {"truncated in the second entry", two.substr(0, two.size() - 4), TRUE, QV_PLAN_TRUNCATED, {"Un"}},
      {"unterminated last string", two.substr(0, two.size() - 1), TRUE, QV_PLAN_TRUNCATED, {"Un"}},
      {"only the count", PlanBytes({}, 3), TRUE, QV_PLAN_TRUNCATED, {}},
      {"count below the entries", PlanBytes({{"K1", "Un", ""}, {"K2", "Deux", "K1"}}, 1), TRUE, QV_PLAN_OK,
       {"Un"}},
      {"empty strings", PlanBytes({{"", "", ""}}), TRUE, QV_PLAN_OK, {" "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePlan(kPlan, c.bytes);
    CQVSkinTree tree;
    EXPECT_EQ(tree.LoadPlanFile(kPlan), c.loaded);
    // The plan file object is kept after a failed load too, because it holds the error.
    ASSERT_NE(tree.GetPlanFile(), nullptr);
    EXPECT_EQ(tree.GetPlanFile()->GetError(), c.error);
    std::vector<std::string> labels;
    for (int i = 1; i <= tree.GetItemCount(); ++i) {
      ASSERT_NE(tree.GetItemText(i), nullptr) << i;
      labels.emplace_back(tree.GetItemText(i));
    }
    EXPECT_EQ(labels, c.labels);
  }
}

TEST_F(PlanFile, AMissingFileLeavesTheTreeEmpty) {
  WritePlan(kPlan, PlanBytes({{"K1", "Un", ""}}));
  CQVSkinTree tree;
  ASSERT_TRUE(tree.LoadPlanFile(kPlan));
  // The old plan is dropped before the new one is known to be readable, so a failed load leaves an
  // empty tree rather than the previous one.
  EXPECT_FALSE(tree.LoadPlanFile("C:\\nulle part\\ABSENT.PLA"));
  EXPECT_EQ(tree.GetItemCount(), 0) << "the previous plan is gone";
  EXPECT_EQ(tree.GetPlanFile()->GetError(), QV_PLAN_MISSING);
  EXPECT_FALSE(tree.LoadPlanFile(nullptr));
}

// The entries are pointers into the one block that was read, not copies, so they are used here
// only before Clear.
TEST_F(PlanFile, TheReaderCutsTheBlockInPlace) {
  WritePlan(kPlan, PlanBytes({{"K1", "Un", ""}, {"K2", "Deux", "K1"}}));
  CQVTreePlanFile reader;
  ASSERT_TRUE(reader.Read(kPlan));
  ASSERT_EQ(reader.GetCount(), 2);
  EXPECT_EQ(reader.GetStatedCount(), 2u);
  const QV_PLANENTRY* first = reader.GetEntry(0);
  const QV_PLANENTRY* second = reader.GetEntry(1);
  EXPECT_STREQ(second->pszParent, "K1");
  // One string after the other in the block.
  EXPECT_EQ(first->pszLabel, first->pszKey + 3);
  EXPECT_EQ(second->pszKey, first->pszParent + 1);
  EXPECT_EQ(reader.GetEntry(2), nullptr);
  EXPECT_EQ(reader.GetEntry(-1), nullptr);
  reader.Clear();
  EXPECT_EQ(reader.GetCount(), 0);
}

TEST_F(PlanFile, ADeepPlanLoadsAndIsSearched) {
  constexpr int kDepth = 50000;
  std::vector<PlanEntry> entries;
  // Each entry names the one before it as its parent, so the chain gains a level with every entry;
  // the first has an empty parent and is the root.
  for (int i = 0; i < kDepth; ++i)
    entries.push_back({"K" + std::to_string(i), "n", i ? "K" + std::to_string(i - 1) : std::string()});
  WritePlan(kPlan, PlanBytes(entries));
  CQVSkinTree tree;
  ASSERT_TRUE(tree.LoadPlanFile(kPlan));
  EXPECT_EQ(tree.GetItemCount(), kDepth);
  EXPECT_EQ(tree.GetItemLevel(kDepth), kDepth - 1);
  EXPECT_EQ(tree.FindItemByKey(("K" + std::to_string(kDepth - 1)).c_str(), TRUE), kDepth);
}

// ToggleItem answers 0 and leaves the item closed until the tree has been painted. The window is
// therefore created directly and without WS_VISIBLE, since the fixture's Create would paint at
// once. After ShowWindow and PaintNow the same call opens the item and answers 1.
TEST_F(PlanFile, TogglingBeforeTheFirstPaintChangesNothing) {
  WritePlan(kPlan, PlanBytes({{"A", "A", ""}, {"A1", "A1", "A"}}));
  auto tree = MakeTree();
  ASSERT_TRUE(tree->LoadPlanFile(kPlan));
  EXPECT_EQ(tree->ToggleItem(1), 0);
  EXPECT_FALSE(tree->IsItemExpanded(1));
  EXPECT_EQ(tree->GetDisplayedCount(), 1);
  // Created but not painted yet: the same.
  ASSERT_TRUE(tree->Create(nullptr, "Arbre", WS_CHILD, CRect(0, 0, 100, 100), &m_parent, kTreeId));
  EXPECT_EQ(tree->ToggleItem(1), 0);
  EXPECT_FALSE(tree->IsItemExpanded(1));
  tree->ShowWindow(SW_SHOW);
  PaintNow(*tree);
  EXPECT_EQ(tree->ToggleItem(1), 1);
  EXPECT_TRUE(tree->IsItemExpanded(1));
}

}  // namespace
}  // namespace qv::navcontrols::test
