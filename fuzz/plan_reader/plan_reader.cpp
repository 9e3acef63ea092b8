// A plan file is outside data: any bytes are read and loaded into the tree,
// whose links must then hold together; the tree is searched by the keys it
// holds, takes its media images from them, opens the path to its last item
// and takes a batch of children under its middle item.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/test_prefix.h"
#include "navcontrols/CQVSkinTree.h"
#include "navcontrols/CQVTreePlanFile.h"

namespace {

// Every link points forward to an item, levels follow parents, and the
// displayed count is what the items say.
void CheckLinks(const CQVSkinTree& tree) {
  const int count = tree.GetItemCount();
  const QV_TREEITEM* items = tree.GetItemArray();
  int displayed = 0;
  for (int i = 1; i <= count; ++i) {
    const QV_TREEITEM& item = items[i - 1];
    if (item.nIndex != i || !item.pszLabel) __builtin_trap();
    if (item.nParent < 0 || item.nParent >= i) __builtin_trap();
    if (item.nLevel != (item.nParent ? items[item.nParent - 1].nLevel + 1 : 0)) __builtin_trap();
    if (item.nFirstChild && (item.nFirstChild <= i || item.nFirstChild > count)) __builtin_trap();
    if (item.nFirstChild && items[item.nFirstChild - 1].nParent != i) __builtin_trap();
    if (item.nNextSibling && (item.nNextSibling <= i || item.nNextSibling > count)) __builtin_trap();
    if (item.nNextSibling && items[item.nNextSibling - 1].nParent != item.nParent) __builtin_trap();
    displayed += (item.nState & QVTI_DISPLAYED) != 0;
  }
  if (displayed != tree.GetDisplayedCount()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::ScopedTestPrefix* prefix = new qv::ScopedTestPrefix;
  const char* path = "C:\\f.PLA";
  prefix->write(path, std::string(reinterpret_cast<const char*>(data), size));
  CQVSkinTree tree(FALSE);
  const BOOL loaded = tree.LoadPlanFile(path);
  const CQVTreePlanFile* reader = tree.GetPlanFile();
  if (!reader || (!loaded && tree.GetItemCount() != 0)) __builtin_trap();
  if (loaded && tree.GetItemCount() != reader->GetCount()) __builtin_trap();
  CheckLinks(tree);
  const int count = tree.GetItemCount();
  for (int i = 1; i <= count; i += 7) {
    const char* key = tree.GetItemKey(i);
    if (!key) __builtin_trap();  // plan entries always have a key, if empty
    const int found = tree.FindItemByKey(key, TRUE);
    if (found < 1 || found > i || std::string(tree.GetItemKey(found)) != key) __builtin_trap();
    tree.FindItemByLabel(tree.GetItemText(i), FALSE);
  }
  tree.SetImagesFromKeys();
  for (int i = 0; i < count; ++i)
    if (tree.GetItemArray()[i].nImage < -1) __builtin_trap();
  if (count > 0) {
    tree.ExpandAncestors(count);
    tree.ToggleItem(count);  // no rows without a window: nothing changes
    CheckLinks(tree);
    tree.BeginInsert(3, (count + 1) / 2, count % 2 == 0);
    tree.InsertChild("un", -1, -1, 0, "ID1");
    tree.InsertChild("", 4, 4, 0, nullptr);
    tree.EndInsert();
    if (tree.GetItemCount() != count + 2) __builtin_trap();
    CheckLinks(tree);
  }
  return 0;
}
