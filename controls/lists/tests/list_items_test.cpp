// Items, batches, find, sort and selection bookkeeping (no window needed).
#include <algorithm>
#include <string>
#include <vector>

#include "list_fixture.h"

namespace qv::lists::test {
namespace {

using Items = ListTest;

// Reads by position, from 1 to the count. A missing text becomes "<null>", so it shows up as a
// mismatch instead of building a string from a null pointer.
std::vector<std::string> Texts(const CQVList& list) {
  std::vector<std::string> out;
  for (UINT p = 1; p <= list.GetItemCount(); ++p) {
    LPCSTR t = list.GetItemText(p);
    out.push_back(t ? t : "<null>");
  }
  return out;
}

// Lists the ids in position order, to be compared side by side with Texts.
std::vector<int> Ids(const CQVList& list) {
  std::vector<int> out;
  for (UINT p = 1; p <= list.GetItemCount(); ++p) out.push_back(list.GetItemId(p));
  return out;
}

std::vector<UINT> Selection(CQVList& list) {
  std::vector<UINT> out;
  for (INT_PTR i = 0; i < list.GetSelection().GetSize(); ++i) out.push_back(list.GetSelection().GetAt(i));
  std::sort(out.begin(), out.end());
  return out;
}

// Without a capacity the list is exactly full afterwards; a larger one leaves unused slots behind
// the items.
void AddAll(CQVList& list, const std::vector<const char*>& texts, UINT capacity = 0) {
  list.SetItemCount(capacity ? capacity : static_cast<UINT>(texts.size()));
  for (const char* t : texts) list.AddItem(t, 0xFF, 0xFF, 0, nullptr, 0, 0);
}

TEST_F(Items, AddStopsAtCapacityAndStoresEmptyTextAsSpace) {
  TestList list(TRUE);
  // AddItem answers the new item's number, counted from 1, and 0 once all three slots are taken.
  list.SetItemCount(3);
  EXPECT_EQ(list.AddItem("a", 0xFF, 0xFF, 1, "x", 0, 0), 1);
  EXPECT_EQ(list.AddItem("", 0xFF, 0xFF, 2, nullptr, 0, 0), 2);
  EXPECT_EQ(list.AddItem("c", 0xFF, 0xFF, 3, nullptr, 0, 0), 3);
  EXPECT_EQ(list.AddItem("d", 0xFF, 0xFF, 4, nullptr, 0, 0), 0);
  EXPECT_EQ(list.GetItemCount(), 3u);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", " ", "c"}));
  EXPECT_STREQ(list.GetItemText2(1), "x");
  // The second text has no such replacement: a null stays null.
  EXPECT_EQ(list.GetItemText2(2), nullptr);
  EXPECT_EQ(list.GetItemText(4), nullptr);
  EXPECT_EQ(list.GetItemData(3), 3);
  // Outside the items each getter has its own answer: null for a text, 0 for data, -1 for an id.
  EXPECT_EQ(list.GetItemData(0), 0);
  EXPECT_EQ(list.GetItemId(9), -1);
}

TEST_F(Items, DeleteItemCases) {
  // The result alone does not tell success: deleting item 1 answers 0, and so does asking for the
  // missing item 5. The remaining texts show which it was. Id 0 answers -1.
  struct Case {
    UINT id;
    int result;
    std::vector<std::string> left;
  } cases[] = {
      {2, 1, {"a", "c"}},
      {5, 0, {"a", "b", "c"}},
      {0, -1, {"a", "b", "c"}},
      {1, 0, {"b", "c"}},
  };
  for (const Case& c : cases) {
    TestList list(TRUE);
    AddAll(list, {"a", "b", "c"});
    // Gives the list a current item, so that a successful delete can be seen to clear it.
    list.SelectItem(3);
    EXPECT_EQ(list.DeleteItem(c.id), c.result) << c.id;
    EXPECT_EQ(Texts(list), c.left) << c.id;
    std::vector<int> ids;
    for (size_t i = 1; i <= c.left.size(); ++i) ids.push_back(static_cast<int>(i));
    EXPECT_EQ(Ids(list), ids) << c.id;
    // Two texts left means that an item really went; the missing id 5 also answers 0 but leaves
    // three.
    if (c.result >= 0 && c.left.size() == 2) {
      EXPECT_EQ(list.m_nCurrent, -1) << c.id;
    }
  }
}

TEST_F(Items, DeleteRenumbersTheSelection) {
  TestList list(TRUE);
  list.SetMultiSelect(TRUE);
  AddAll(list, {"a", "b", "c", "d"});
  list.SelectItem(1);
  list.SelectItem(3);
  // TRUE stores the selection and FALSE, further down, brings it back. The stored copy has to go
  // through both deletes as well: {1, 3} becomes {1, 2} and then {1}.
  list.SaveSelection(TRUE);
  ASSERT_EQ(list.DeleteItem(2), 1);
  // "c" is now item 2 and still the one selected; nothing else is.
  EXPECT_EQ(Selection(list), (std::vector<UINT>{1, 2}));
  EXPECT_STREQ(list.GetItemText(2), "c");
  // Deleting a selected item drops it from the selection.
  ASSERT_EQ(list.DeleteItem(1), 0);
  EXPECT_EQ(Selection(list), (std::vector<UINT>{1}));
  EXPECT_STREQ(list.GetItemText(1), "c");
  // The saved copy followed as well.
  list.SaveSelection(FALSE);
  EXPECT_EQ(Selection(list), (std::vector<UINT>{1}));
}

TEST_F(Items, FindItemCases) {
  // start is a position. Without exact, the text may be a prefix: "Ab" from 1 finds "Abc", from 2
  // it finds "Ab", and the empty text matches the first item. Starts 0 and 4 lie outside the three
  // items and find nothing.
  struct Case {
    UINT start;
    const char* text;
    BOOL exact;
    int id;
  } cases[] = {
      {1, "Ab", FALSE, 1}, {1, "Ab", TRUE, 2}, {2, "Ab", FALSE, 2}, {1, "Abcd", FALSE, 0},
      {1, "", FALSE, 1},   {0, "Ab", FALSE, 0}, {4, "Ab", FALSE, 0}, {1, "b", TRUE, 3},
  };
  TestList list(TRUE);
  AddAll(list, {"Abc", "Ab", "b"}, 6);  // room left: unused slots are never met
  for (const Case& c : cases) {
    int id = 0;
    list.FindItem(c.start, c.text, &id, c.exact);
    EXPECT_EQ(id, c.id) << c.start << " " << c.text << " " << c.exact;
  }
  EXPECT_EQ(list.FindItemId("b", TRUE), 3);
  EXPECT_EQ(list.FindItemId("zz", FALSE), 0);
  EXPECT_EQ(list.FindItemId(nullptr, FALSE), 0);
}

TEST_F(Items, SortIsByUnsignedBytesAndMovesIds) {
  TestList list(TRUE);
  // 0xE9 is 233 unsigned but -23 as a signed char, which would sort it first instead of last.
  // Capital B (66) comes before a (97).
  AddAll(list, {"b", "\xE9t\xE9", "a", "B"}, 8);
  list.SortItems();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"B", "a", "b", "\xE9t\xE9"}));
  EXPECT_EQ(Ids(list), (std::vector<int>{4, 3, 1, 2}));
  // Id 2 still belongs to the accented text, now at position 4.
  EXPECT_EQ(list.FindItemPos(2), 4);
}

TEST_F(Items, SwapKeepsIds) {
  TestList list(TRUE);
  AddAll(list, {"a", "b", "c"});
  // Contents change places while the ids stay with their positions, unlike a sort, where the ids
  // travel with the items.
  list.SwapItems(1, 3);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
  // A position of 0 or past the end makes the whole call do nothing.
  list.SwapItems(0, 2);
  list.SwapItems(2, 9);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(Items, BatchInsertCases) {
  struct Case {
    const char* name;
    UINT capacity;  // items 1..5 added
    UINT position;
    std::vector<std::string> texts;
    std::vector<int> ids;
  } cases[] = {
      // A full list: the moved items' ids rise by the batch size.
      {"full", 5, 3, {"1", "2", "3", "x", "y", "4", "5"}, {1, 2, 3, 4, 5, 6, 7}},
      {"full at end", 5, 5, {"1", "2", "3", "4", "5", "x", "y"}, {1, 2, 3, 4, 5, 6, 7}},
      // Not full: only the used records are copied; a position past the
      // count inserts after the last item.
      {"room, inside", 8, 2, {"1", "2", "x", "y", "3", "4", "5"}, {1, 2, 3, 4, 5, 6, 7}},
      {"room, past count", 8, 7, {"1", "2", "3", "4", "5", "x", "y"}, {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    TestList list(TRUE);
    list.SetItemCount(c.capacity);
    for (const char* t : {"1", "2", "3", "4", "5"}) list.AddItem(t, 0xFF, 0xFF, 0, nullptr, 0, 0);
    // Opens a batch of two after the given position. Each InsertItem answers how many are still to
    // come, and the one that answers 0 puts the batch into the list.
    list.BeginInsert(2, c.position, 0);
    EXPECT_EQ(list.InsertItem("x", 2, 3, 0, nullptr, 0, 0), 1) << c.name;
    EXPECT_EQ(list.InsertItem("y", 2, 3, 0, nullptr, 0, 0), 0) << c.name;
    EXPECT_EQ(list.GetItemCount(), 7u) << c.name;
    // Capacity grows by the batch size. 5 becomes 7, all used, so "z" below is refused with 0; 8
    // becomes 10 with 7 used, so "z" is item 8.
    EXPECT_EQ(list.GetCapacity(), c.capacity + 2) << c.name;
    EXPECT_EQ(Texts(list), c.texts) << c.name;
    EXPECT_EQ(Ids(list), c.ids) << c.name;
    // Every item has a text: find, sort and text access work over them all.
    EXPECT_EQ(list.FindItemId("y", TRUE), list.GetItemId(static_cast<UINT>(list.FindItemPos(
                                              list.FindItemId("y", TRUE)))))
        << c.name;
    list.SortItems();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"1", "2", "3", "4", "5", "x", "y"})) << c.name;
    // The room left still takes items.
    EXPECT_EQ(list.AddItem("z", 0xFF, 0xFF, 0, nullptr, 0, 0), c.capacity > 5 ? 8 : 0) << c.name;
  }
}

TEST_F(Items, BatchIgnoredOrRefused) {
  TestList list(TRUE);
  AddAll(list, {"a", "b"});
  list.BeginInsert(1, 0, 0);  // position out of range: ignored
  EXPECT_EQ(list.InsertItem("x", 2, 3, 0, nullptr, 0, 0), 0);
  // Position 3 is beyond the capacity of 2. The batch test above accepts 7 with only five items,
  // because there the capacity is 8.
  list.BeginInsert(1, 3, 0);
  EXPECT_EQ(list.InsertItem("x", 2, 3, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(list.GetItemCount(), 2u);
  list.BeginInsert(2, 1, 0);
  // A null text is refused without using up a place: the next insert still answers 1, one of two
  // to come.
  EXPECT_EQ(list.InsertItem(nullptr, 2, 3, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(list.InsertItem("x", 2, 3, 0, nullptr, 0, 0), 1);
  // Never committed: freed with the list.
}

TEST_F(Items, BatchMovesTheSelectionWithItsItems) {
  TestList list(TRUE);
  list.SetMultiSelect(TRUE);
  AddAll(list, {"a", "b", "c"});
  list.SelectItem(3);
  // One item goes in after position 1, so "c" moves from 3 to 4 and the selection must move with
  // it.
  list.BeginInsert(1, 1, 0);
  list.InsertItem("x", 2, 3, 0, nullptr, 0, 0);
  EXPECT_EQ(Selection(list), (std::vector<UINT>{4}));
  EXPECT_STREQ(list.GetItemText(4), "c");
}

TEST_F(Items, SelectionRules) {
  TestList list(TRUE);
  list.SetItemCount(4);
  list.AddItem("a", 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.AddItem("b", 0xFF, 0xFF, 0, nullptr, QVLI_DISABLED, 0);
  list.AddItem("c", 0xFF, 0xFF, 0, nullptr, 0, 0);
  // Item 2 is disabled, so neither SetSel nor SelectItem may select it.
  list.SetSel(TRUE, 2, FALSE);
  EXPECT_EQ(list.GetCurSel(), 1);  // construction value: untouched
  list.SelectItem(2);
  EXPECT_EQ(list.GetCurSel(), 1);
  list.SelectItem(3);
  EXPECT_EQ(list.GetCurSel(), 3);
  list.DeselectItem(3);
  EXPECT_EQ(list.GetCurSel(), -1);
  list.SetMultiSelect(TRUE);
  list.SelectItem(1);
  list.SelectItem(3);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(Selection(list), (std::vector<UINT>{1, 3}));
  list.SetSel(FALSE, 1, FALSE);
  EXPECT_EQ(Selection(list), (std::vector<UINT>{3}));
  // There is no item 7, so the selection stays as it was.
  list.SelectItem(7);
  EXPECT_EQ(Selection(list), (std::vector<UINT>{3}));
}

TEST_F(Items, ReadsTheGuiFolderOrTheDefault) {
  TestList list(TRUE);
  EXPECT_EQ(std::string(list.GetGuiFolder()), kGuiFolder);
  // This key does not exist under the test prefix, so the list falls back to its built-in folder.
  TestList other("SOFTWARE\\Nowhere", nullptr, nullptr);
  EXPECT_EQ(std::string(other.GetGuiFolder()), "C:\\Program Files\\Dalvigne\\Vorna\\Data\\Gui\\");
  EXPECT_NE(other.GetScrollBar(), nullptr);
  EXPECT_EQ(list.GetIconStrip(), nullptr);  // no strip file
}

TEST_F(Items, LoadsTheIconStrip) {
  // Written before the list is constructed, because the strip is loaded without any window being
  // made. At 16 pixels an icon, a width of 48 gives three images.
  WriteBmp("GE\\ENiconlist.bmp", 48, 15, [](int x, int) { return x < 16 ? 0xC0C0C0 : 0x0000FF; });
  TestList list(TRUE);
  ASSERT_NE(list.GetIconStrip(), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list.GetIconStrip()->GetSafeHandle()), 3);
}

}  // namespace
}  // namespace qv::lists::test
