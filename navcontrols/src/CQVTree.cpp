// CQVTree: the item model (records, adding, batch insertion, expanding and
// collapsing, searching, accessors) and the plan-file loader.
#include "navcontrols/CQVTree.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "mfc/CWaitCursor.h"
#include "navcontrols/CQVTreePlanFile.h"
#include "scroll/CQVScrollBar.h"

// ---- Strings ------------------------------------------------------------------------------

// The strings the tree copies live in a few large chunks, freed together
// with the items: a plan is copied without one allocation per string.
BOOL CQVTree::ReserveStrings(size_t bytes) {
  // m_nPoolSize and m_nPoolUsed describe the newest chunk alone. When a new one is started, the
  // rest of the one before stays unused, but strings already in it keep their addresses.
  if (bytes <= m_nPoolSize - m_nPoolUsed) return TRUE;
  char* chunk = new (std::nothrow) char[bytes];
  if (!chunk) return FALSE;
  m_pool.emplace_back(chunk);
  m_nPoolSize = bytes;
  m_nPoolUsed = 0;
  return TRUE;
}

char* CQVTree::CopyText(LPCSTR text) {
  const size_t n = std::strlen(text) + 1;
  // Chunks double from 4096 bytes up to 1 MB: after one of 4096 comes one of 8192. A string longer
  // than that gets a chunk of its own length. If the large chunk cannot be had, one of exactly n
  // bytes is tried before giving up. An empty pool has no room for even the terminator, so a chunk
  // exists before back() is used.
  if (n > m_nPoolSize - m_nPoolUsed &&
      !ReserveStrings(std::max(n, std::clamp<size_t>(2 * m_nPoolSize, 4096, 1 << 20))) && !ReserveStrings(n))
    throw std::bad_alloc();
  char* copy = m_pool.back().get() + m_nPoolUsed;
  std::memcpy(copy, text, n);
  m_nPoolUsed += n;
  return copy;
}

// A null or empty label is stored as one space, so the record does not hold an empty string.
char* CQVTree::CopyLabel(LPCSTR label) { return CopyText(label && *label ? label : " "); }

signed char CQVTree::ImageByte(long image) {
  // Values from -1 to 127 are kept; others, such as 200, become -1 instead of wrapping round in
  // the signed byte.
  return image >= -1 && image <= SCHAR_MAX ? static_cast<signed char>(image) : static_cast<signed char>(-1);
}

// ---- Records ------------------------------------------------------------------------------

void CQVTree::AllocateItems(int count) {
  // Works only while the capacity is 0, so a list in use is not replaced; DeleteAllItems makes it
  // possible again.
  if (m_nCapacity != 0 || count <= 0) return;
  auto* items = new (std::nothrow) QV_TREEITEM[static_cast<size_t>(count)]();
  if (!items) return;
  delete[] m_pItems;
  m_pItems = items;
  m_nCapacity = count;
  FreeRows();
}

int CQVTree::LastAtLevel(int level) {
  // m_lastAtLevel holds the index of the last record at each level, 0 for none. It is rebuilt on
  // demand after the records were moved or deleted, and LinkItem keeps it current from then on, so
  // adding many items needs no search for the previous sibling.
  if (!m_bLevelsKnown) {
    m_lastAtLevel.clear();
    for (int i = 0; i < m_nCount; ++i) NoteLevel(m_pItems[i].nLevel, i + 1);
    m_bLevelsKnown = TRUE;
  }
  return level >= 0 && level < static_cast<int>(m_lastAtLevel.size()) ? m_lastAtLevel[static_cast<size_t>(level)] : 0;
}

void CQVTree::NoteLevel(int level, int index) {
  if (level < 0) return;
  if (level >= static_cast<int>(m_lastAtLevel.size())) m_lastAtLevel.resize(static_cast<size_t>(level) + 1, 0);
  m_lastAtLevel[static_cast<size_t>(level)] = index;
}

int CQVTree::LinkItem(LPSTR label, int image, int selectedImage, int parent, DWORD_PTR data, LPSTR key) {
  // The parent has to be in the list already, so its index is lower than the child's; the walks up
  // and down the tree rely on that. 0 means the item was refused, as indexes start at 1.
  if (m_nCount + 1 > m_nCapacity || parent < 0 || parent > m_nCount) return 0;
  QV_TREEITEM& item = m_pItems[m_nCount];
  item = QV_TREEITEM{};
  item.nIndex = m_nCount + 1;
  item.nParent = parent;
  item.dwData = data;
  item.nImage = ImageByte(image);
  item.nSelectedImage = ImageByte(selectedImage);
  // The pointers are stored as given: the caller provides text that lives as long as the record.
  item.pszLabel = label;
  item.pszKey = key;
  if (parent) {
    QV_TREEITEM& p = Item(parent);
    p.nState |= QVTI_HASCHILDREN;
    item.nLevel = p.nLevel + 1;
    // Listed at once under an open branch: the next paint counts it.
    if (p.nState & QVTI_EXPANDED) m_bCountDue = TRUE;
  } else {
    // A top-level item has no branch that could hide it, so it counts as displayed at once.
    item.nState = QVTI_DISPLAYED;
    ++m_nDisplayed;
  }
  // The new item follows the last record of its level: its previous sibling
  // when items come in depth-first order.
  if (parent && Item(parent).nFirstChild == 0) {
    Item(parent).nFirstChild = item.nIndex;
  } else if (const int previous = LastAtLevel(item.nLevel)) {
    // With A = 1 and its child B = 2, adding C = 3 under A finds B as the last record of level 1
    // and sets its next sibling to 3.
    Item(previous).nNextSibling = item.nIndex;
  }
  // Counted and noted after the links are made; before that, LastAtLevel could return the new item
  // as its own predecessor.
  ++m_nCount;
  if (m_bLevelsKnown) NoteLevel(item.nLevel, item.nIndex);
  return item.nIndex;
}

int CQVTree::AddItem(LPCSTR label, int image, int selectedImage, int parent, DWORD_PTR data, LPCSTR key) {
  m_bOwnsStrings = TRUE;
  // Repeats the test in LinkItem so that a refused item leaves no copied strings in the pool.
  if (m_nCount + 1 > m_nCapacity || parent < 0 || parent > m_nCount) return 0;
  return LinkItem(CopyLabel(label), image, selectedImage, parent, data, key ? CopyText(key) : nullptr);
}

void CQVTree::FreeItems() {
  // Every string the tree copied, owned labels and keys and the keys a
  // batch copied for a tree that does not own its strings, is in the pool.
  m_pool.clear();
  // With size and use at 0, the next CopyText has to make a chunk. The item counts are not touched
  // here; DeleteAllItems resets them.
  m_nPoolSize = 0;
  m_nPoolUsed = 0;
  delete[] m_pItems;
  m_pItems = nullptr;
}

void CQVTree::DeleteAllItems() {
  CWaitCursor wait;
  DiscardBatch();
  FreeItems();
  // After a plan was loaded the records point into this object's block, so the records go first.
  delete m_pPlanFile;
  m_pPlanFile = nullptr;
  RemoveTip();
  FreeRows();
  m_nCapacity = 0;
  m_nCount = 0;
  m_nDisplayed = 0;
  m_bCountDue = FALSE;
  m_nFirstLine = 0;
  m_nSelection = -1;
  m_nSelectedRow = 0;
  m_selectionPath.clear();
  m_bOwnsStrings = FALSE;
  m_lastAtLevel.clear();
  m_bLevelsKnown = FALSE;
  if (m_hWnd && IsWindowVisible()) Invalidate(FALSE);
}

// ---- Batch insertion -------------------------------------------------------------------

void CQVTree::DiscardBatch() {
  // Its copied strings stay in the pool until the items go.
  delete[] m_batch.pItems;
  m_batch = Batch{};
}

void CQVTree::BeginInsert(int count, int parent, BOOL atFront) {
  // A count of 0 cancels a batch that has been started.
  if (count == 0) {
    DiscardBatch();
    return;
  }
  if (count < 0) return;
  if (m_nCount == 0) {
    // No parent to insert under: the children become top-level items.
    DiscardBatch();
    AllocateItems(count);
    // The first InsertChild makes m_nCount non-zero. This flag keeps the children after it at the
    // top level until EndInsert.
    m_batch.bTopLevel = TRUE;
    return;
  }
  if (!IsValid(parent)) return;
  DiscardBatch();
  auto* buffer = new (std::nothrow) QV_TREEITEM[static_cast<size_t>(count)]();
  // Without a buffer the InsertChild calls that follow return 0.
  if (!buffer) return;
  m_batch.nCount = count;
  m_batch.nParent = parent;
  m_batch.bAtFront = atFront;
  m_batch.pItems = buffer;
}

int CQVTree::InsertChild(LPCSTR label, int image, int selectedImage, DWORD_PTR data, LPCSTR key) {
  if (!label) return 0;
  if (m_nCount == 0 || m_batch.bTopLevel) return AddItem(label, image, selectedImage, 0, data, key);
  // Refuses children when no batch is open or beyond the number promised to BeginInsert.
  if (!m_batch.pItems || m_batch.nGiven >= m_batch.nCount || !IsValid(m_batch.nParent)) return 0;
  QV_TREEITEM& child = m_batch.pItems[m_batch.nGiven];
  child = QV_TREEITEM{};
  child.dwData = data;
  child.nParent = m_batch.nParent;
  child.nLevel = Item(m_batch.nParent).nLevel + 1;
  child.nImage = ImageByte(image);
  child.nSelectedImage = ImageByte(selectedImage);
  // A tree that does not own its strings keeps the caller's pointer, so the label has to outlive
  // the item.
  child.pszLabel = m_bOwnsStrings ? CopyLabel(label) : const_cast<char*>(label);
  // The key is always copied: owners pass keys they make for the call.
  child.pszKey = key ? CopyText(key) : nullptr;
  ++m_batch.nGiven;
  // The last promised child merges the batch at once, and the result is then its real index.
  if (m_batch.nGiven == m_batch.nCount) return MergeBatch();
  // A provisional index, counted as if the block followed its parent directly: parent 3 with two
  // children given returns 5. The records join m_pItems in MergeBatch, which may place them
  // further back.
  return m_batch.nParent + m_batch.nGiven;
}

void CQVTree::EndInsert() {
  m_batch.bTopLevel = FALSE;
  // Merges a batch that got fewer children than promised. A full one was merged by InsertChild,
  // which left no buffer.
  if (m_batch.pItems && m_batch.nGiven > 0 && m_batch.nGiven < m_batch.nCount) MergeBatch();
}

// Builds a new array with the block at pos and renumbers the links on both sides of it, then
// collapses the tree. Indexes and record pointers held from before are out of date afterwards.
int CQVTree::MergeBatch() {
  const int n = m_batch.nGiven;
  const int parent = m_batch.nParent;
  const QV_TREEITEM& p = Item(parent);
  // Where the block goes: right after the parent when it has no children or
  // at the front; else after the parent's subtree, that is before the next
  // sibling of the nearest of its last child and its ancestors that has one.
  int pos = parent;
  int lastChild = 0;
  const int formerFirst = p.nFirstChild;
  const BOOL atEnd = formerFirst != 0 && !m_batch.bAtFront;
  if (atEnd) {
    lastChild = formerFirst;
    // Follows forward links only, so a wrong link cannot keep the walk going for ever.
    while (IsValid(Item(lastChild).nNextSibling) && Item(lastChild).nNextSibling > lastChild)
      lastChild = Item(lastChild).nNextSibling;
    // Stays at the end of the list when neither the last child nor an ancestor has a next sibling.
    pos = m_nCount;
    for (int a = lastChild; IsValid(a); a = Item(a).nParent) {
      if (Item(a).nNextSibling > a && IsValid(Item(a).nNextSibling)) {
        // With A = 1, its child B = 2 and C = 3 at the top level, a block added at the end of A
        // finds A's next sibling 3 and sets pos to 2. The new children start at index 3 and C
        // moves behind them.
        pos = Item(a).nNextSibling - 1;
        break;
      }
      if (Item(a).nParent >= a) break;
    }
  }
  auto* items = new (std::nothrow) QV_TREEITEM[static_cast<size_t>(m_nCapacity) + static_cast<size_t>(n)]();
  // Nothing has been changed so far: the tree stays as it was and the batch is dropped.
  if (!items) {
    DiscardBatch();
    return 0;
  }
  const int first = pos + 1;  // index of the first new child
  // Links to records behind the insertion point move by n. With first = 3 and n = 2, link 3
  // becomes 5 and link 2 stays. A link of 0 is not moved, as first is at least 2.
  const auto shift = [first, n](int link) { return link >= first ? link + n : link; };
  // The parent links of these records need no shift: parents come before their children, so they
  // lie in front of the block as well.
  for (int i = 0; i < pos; ++i) {
    QV_TREEITEM r = m_pItems[i];
    r.nFirstChild = shift(r.nFirstChild);
    r.nNextSibling = shift(r.nNextSibling);
    items[i] = r;
  }
  for (int k = 0; k < n; ++k) {
    QV_TREEITEM r = m_batch.pItems[k];
    r.nIndex = first + k;
    // The new children are chained to one another. The last one leads to the former first child
    // when the block went to the front, and otherwise ends the chain.
    r.nNextSibling = k + 1 < n ? first + k + 1 : (formerFirst && !atEnd ? shift(formerFirst) : 0);
    items[pos + k] = r;
  }
  for (int i = pos; i < m_nCount; ++i) {
    QV_TREEITEM r = m_pItems[i];
    r.nIndex += n;
    r.nParent = shift(r.nParent);
    r.nFirstChild = shift(r.nFirstChild);
    r.nNextSibling = shift(r.nNextSibling);
    items[i + n] = r;
  }
  QV_TREEITEM& merged = items[parent - 1];
  // The parent and its last child both lie in front of the block, so one of them now gets the link
  // to the first new child.
  if (atEnd)
    items[shift(lastChild) - 1].nNextSibling = first;
  else
    merged.nFirstChild = first;
  merged.nState |= QVTI_HASCHILDREN;
  delete[] m_pItems;
  m_pItems = items;
  // The records past the old count are empty: the count grows from itself.
  m_nCapacity += n;
  m_nCount += n;
  delete[] m_batch.pItems;  // its strings now belong to the records
  m_batch = Batch{};
  // m_nSelection counts from 0, so position pos is the record that had index first. With pos = 2
  // and n = 2, a selection at 2 moves to 4, and one at 1 stays.
  if (m_nSelection >= pos) m_nSelection += n;
  // The indexes noted for each level belong to the old numbering.
  m_bLevelsKnown = FALSE;
  RemoveTip();
  FreeRows();

  // Every branch collapsed, only the top-level items displayed.
  m_nDisplayed = 0;
  for (int i = 0; i < m_nCount; ++i) {
    QV_TREEITEM& r = m_pItems[i];
    // Only the loaded flag survives; the child and displayed flags are set anew below.
    r.nState &= QVTI_LOADED;
    // Links that do not lead forward within the list are cut, which keeps the walks along children
    // and siblings finite.
    if (r.nFirstChild <= r.nIndex || r.nFirstChild > m_nCount) r.nFirstChild = 0;
    if (r.nNextSibling <= r.nIndex || r.nNextSibling > m_nCount) r.nNextSibling = 0;
    if (r.nFirstChild) r.nState |= QVTI_HASCHILDREN;
    if (r.nParent == 0) {
      r.nState |= QVTI_DISPLAYED;
      ++m_nDisplayed;
    }
  }
  // The next layout makes the scroll bar's window again.
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
  if (m_hWnd) Repaint();
  return first + n - 1;
}

// ---- Expanding and collapsing -----------------------------------------------------------

BOOL CQVTree::IsListed(int position) const {
  const QV_TREEITEM& item = m_pItems[position];
  // A top-level item is judged by its own flag, any other by its parent, which must be both
  // expanded and displayed.
  if (item.nParent == 0) return (item.nState & QVTI_DISPLAYED) != 0;
  if (!IsValid(item.nParent)) return FALSE;
  const BYTE parentState = Item(item.nParent).nState;
  return (parentState & QVTI_EXPANDED) && (parentState & QVTI_DISPLAYED);
}

// Marks what the expanded branches below index make visible and returns how many items that adds.
// The item itself is neither marked nor tested, so callers see to its state first. The explicit
// stack spares recursion in deep trees.
int CQVTree::ShowDescendants(int index) {
  int shown = 0;
  m_stack.clear();
  m_stack.push_back(index);
  while (!m_stack.empty()) {
    const int q = m_stack.back();
    m_stack.pop_back();
    for (int c = Item(q).nFirstChild; IsValid(c); c = Item(c).nNextSibling) {
      QV_TREEITEM& child = Item(c);
      // Items already displayed are not counted again, so a second call does not upset
      // m_nDisplayed.
      if (!(child.nState & QVTI_DISPLAYED)) {
        child.nState |= QVTI_DISPLAYED;
        ++shown;
      }
      if ((child.nState & QVTI_EXPANDED) && child.nFirstChild > c) m_stack.push_back(c);
      if (child.nNextSibling <= c) break;
    }
  }
  m_nDisplayed += shown;
  return shown;
}

int CQVTree::HideDescendants(int index) {
  int hidden = 0;
  m_stack.clear();
  // Starts at the first child and not at the item, whose own siblings would otherwise be hidden
  // too.
  if (Item(index).nFirstChild > index) m_stack.push_back(Item(index).nFirstChild);
  while (!m_stack.empty()) {
    const int c = m_stack.back();
    m_stack.pop_back();
    if (!IsValid(c)) continue;
    QV_TREEITEM& item = Item(c);
    if (item.nState & QVTI_DISPLAYED) {
      // The expanded flag stays, so opening the branch again shows its inner branches as they
      // were.
      item.nState &= static_cast<BYTE>(~QVTI_DISPLAYED);
      ++hidden;
    }
    if (item.nNextSibling > c) m_stack.push_back(item.nNextSibling);
    if (item.nFirstChild > c) m_stack.push_back(item.nFirstChild);
  }
  m_nDisplayed -= hidden;
  return hidden;
}

BOOL CQVTree::IsDescendant(int index, int ancestor) const {
  // An item is not its own descendant. An index of 0, as from an empty selection of -1, gives
  // FALSE.
  for (int a = IsValid(index) ? Item(index).nParent : 0; IsValid(a); a = Item(a).nParent) {
    if (a == ancestor) return TRUE;
    if (Item(a).nParent >= a) break;
  }
  return FALSE;
}

void CQVTree::ExpandAncestors(int index) {
  if (!IsValid(index)) return;
  int root = 0;
  // Expands each branch above the item but not the item itself, and remembers the topmost one.
  for (int a = Item(index).nParent; IsValid(a); a = Item(a).nParent) {
    Item(a).nState |= QVTI_EXPANDED;
    root = a;
    if (Item(a).nParent >= a) break;
  }
  if (!root) return;
  // The top ancestor is displayed; what its expanded branches show follows.
  if (!(Item(root).nState & QVTI_DISPLAYED)) {
    Item(root).nState |= QVTI_DISPLAYED;
    ++m_nDisplayed;
  }
  ShowDescendants(root);
}

void CQVTree::ExpandSubtree(int index) {
  if (!IsValid(index)) return;
  PaintHold hold(*this);
  // Descendants have higher indexes than their ancestor, so nothing before index is looked at.
  for (int i = index; i <= m_nCount; ++i) {
    if (i != index && !IsDescendant(i, index)) continue;
    if (Item(i).nState & QVTI_HASCHILDREN) Item(i).nState |= QVTI_EXPANDED;
  }
  // Under a hidden item only the flags change; the descendants are counted when a branch above is
  // opened.
  if (Item(index).nState & QVTI_DISPLAYED) ShowDescendants(index);
  UpdateScrollRange();
  if (m_hWnd) Repaint();
}

// Returns 1 when the item was expanded, and 0 when it was collapsed, has no children or could not
// be toggled.
int CQVTree::ToggleItem(int index) {
  if (!IsValid(index)) return 0;
  PaintHold hold(*this);
  // Without rows there is no row number to adjust, so the tree is painted and the item stays as it
  // is.
  if (!m_bRowsMade) {
    if (m_hWnd) Repaint();
    return 0;
  }
  if (!(Item(index).nState & QVTI_DISPLAYED)) EnsureVisible(index);
  QV_TREEITEM& item = Item(index);
  const int row = RowOf(index - 1);
  // A branch above the selection moves the selected row when it opens or closes; one below leaves
  // it alone.
  const BOOL above = row >= 0 && row < m_nSelectedRow;
  int result = 0;
  if (item.nState & QVTI_EXPANDED) {
    const BOOL selectionHidden = IsDescendant(m_nSelection + 1, index);
    item.nState &= static_cast<BYTE>(~QVTI_EXPANDED);
    const int hidden = HideDescendants(index);
    // With the selection in row 7, collapsing row 2 with 3 displayed descendants moves it to row
    // 4. If the selected item was inside the branch, the branch itself becomes the selection in
    // row 2.
    if (above) {
      if (selectionHidden) {
        m_nSelection = index - 1;
        m_nSelectedRow = row;
      } else {
        m_nSelectedRow -= hidden;
      }
    }
  } else if (item.nState & QVTI_HASCHILDREN) {
    item.nState |= QVTI_EXPANDED;
    const int shown = ShowDescendants(index);
    if (above) m_nSelectedRow += shown;
    result = 1;
  } else {
    return 0;
  }
  UpdateScrollRange();
  if (m_hWnd) Repaint();
  return result;
}

// ---- Searching ----------------------------------------------------------------------------

int CQVTree::SearchFrom(int start, LPCSTR text, BOOL exact, BOOL byKey) {
  // Walks depth first from start, then through its later siblings and what lies below them; it
  // does not climb to start's parent. Without exact, text matches as a prefix: "ab" finds "abc".
  if (!text || !IsValid(start)) return 0;
  const size_t length = std::strlen(text);
  m_stack.clear();
  int current = start;
  // Links only point forward, so each item is visited once at most.
  for (int visits = 0; IsValid(current) && visits < m_nCount; ++visits) {
    const QV_TREEITEM& item = Item(current);
    const char* s = byKey ? item.pszKey : item.pszLabel;
    if (s && (exact ? std::strcmp(s, text) == 0 : std::strncmp(s, text, length) == 0)) return current;
    const int next = item.nNextSibling > current ? item.nNextSibling : 0;
    if (item.nFirstChild > current) {
      // The sibling waits while the children are searched. With A = 1 holding B = 2 and C = 3, and
      // D = 4 beside A, 4 is stacked at A and the order is 1, 2, 3, 4.
      if (next) m_stack.push_back(next);
      current = item.nFirstChild;
    } else if (next) {
      current = next;
    } else if (!m_stack.empty()) {
      current = m_stack.back();
      m_stack.pop_back();
    } else {
      current = 0;
    }
  }
  return 0;
}

int CQVTree::FindItemByKey(LPCSTR key, BOOL exact) { return SearchFrom(1, key, exact, TRUE); }

int CQVTree::FindItemByLabel(LPCSTR label, BOOL exact) {
  int result = 0;
  FindItemByLabelFrom(1, label, &result, exact);
  return result;
}

BOOL CQVTree::FindItemByLabelFrom(int start, LPCSTR label, int* pResult, BOOL exact) {
  const int found = SearchFrom(start, label, exact, FALSE);
  // Also written when nothing is found, so the caller reads 0 and not an old value.
  if (pResult) *pResult = found;
  return found != 0;
}

// ---- Accessors ----------------------------------------------------------------------------

void CQVTree::SetLoaded(int index, BOOL bLoaded) {
  if (!IsValid(index)) return;
  if (bLoaded)
    Item(index).nState |= QVTI_LOADED;
  else
    Item(index).nState &= static_cast<BYTE>(~QVTI_LOADED);
}

BOOL CQVTree::IsLoaded(int index) const { return IsValid(index) && (Item(index).nState & QVTI_LOADED) != 0; }

LPCSTR CQVTree::GetItemText(int index) const { return IsValid(index) ? Item(index).pszLabel : nullptr; }

void CQVTree::SetItemText(int index, LPCSTR text) {
  if (!IsValid(index)) return;
  if (m_bOwnsStrings) {
    // The former text stays in the pool until the items are freed, so pointers from GetItemText
    // remain readable. A null text becomes a space here, while a tree that does not own its
    // strings ignores it.
    Item(index).pszLabel = CopyLabel(text);
  } else if (text) {
    Item(index).pszLabel = const_cast<char*>(text);
  }
  if (m_hWnd) Invalidate(FALSE);
}

LPCSTR CQVTree::GetItemKey(int index) const { return IsValid(index) ? Item(index).pszKey : nullptr; }

void CQVTree::SetItemKey(int index, LPCSTR key) {
  if (!IsValid(index)) return;
  if (m_bOwnsStrings) {
    Item(index).pszKey = key ? CopyText(key) : nullptr;
  } else {
    // Just the pointer is kept: the key has to live as long as the item uses it.
    Item(index).pszKey = const_cast<char*>(key);
  }
}

DWORD_PTR CQVTree::GetItemData(int index) const { return IsValid(index) ? Item(index).dwData : 0; }

void CQVTree::SetItemData(int index, DWORD_PTR data) {
  if (IsValid(index)) Item(index).dwData = data;
}

// -1 marks an invalid index, because 0 is the level of top-level items.
int CQVTree::GetItemLevel(int index) const { return IsValid(index) ? Item(index).nLevel : -1; }

int CQVTree::GetParentItem(int index) const { return IsValid(index) ? Item(index).nParent : 0; }

int CQVTree::GetChildItem(int index) const { return IsValid(index) ? Item(index).nFirstChild : 0; }

int CQVTree::GetNextSiblingItem(int index) const { return IsValid(index) ? Item(index).nNextSibling : 0; }

// Looks at the link and not at the flag that IsItemExpanded tests.
BOOL CQVTree::HasChildren(int index) const { return IsValid(index) && Item(index).nFirstChild != 0; }

BOOL CQVTree::IsItemExpanded(int index) const {
  return IsValid(index) && (Item(index).nState & (QVTI_HASCHILDREN | QVTI_EXPANDED)) ==
                               (QVTI_HASCHILDREN | QVTI_EXPANDED);
}

// ---- Plan files -----------------------------------------------------------------------------

BOOL CQVTree::LoadPlanFile(LPCSTR path) {
  CWaitCursor wait;
  // Drops the old plan with its items, and resets the capacity to 0. If reading fails, the tree
  // stays empty.
  DeleteAllItems();
  m_pPlanFile = new CQVTreePlanFile;
  if (!m_pPlanFile->Read(path)) return FALSE;
  const int count = m_pPlanFile->GetCount();
  // Not zero-filled: LinkItem writes every record, one for each entry.
  if (count > 0) {
    // All fields are undefined until LinkItem assigns the record, so nothing may read past
    // m_nCount.
    m_pItems = new (std::nothrow) QV_TREEITEM[static_cast<size_t>(count)];
    if (!m_pItems) return FALSE;
    m_nCapacity = count;
  }
  // The items point into the reader's block, which lives as long as they
  // do: a plan is not copied. Later texts set on them go to the pool.
  m_bOwnsStrings = TRUE;
  int previous = 0;
  for (int i = 0; i < count; ++i) {
    const QV_PLANENTRY* entry = m_pPlanFile->GetEntry(i);
    // The parent is the previous entry or one of its ancestors; a key that
    // names none of them makes a top-level item. First letters are compared
    // in place: most candidates differ there.
    int parent = 0;
    if (const char* wanted = entry->pszParent; wanted[0]) {
      // With A, then B under A, then C under A in the file, C starts at B, whose key differs, and
      // goes up to A, which matches. Searching just this path means that an equal key elsewhere in
      // the plan is not taken.
      for (int a = previous; a; a = Item(a).nParent) {
        const char* key = Item(a).pszKey;
        if (key && key[0] == wanted[0] && std::strcmp(key, wanted) == 0) {
          parent = a;
          break;
        }
      }
    }
    // A key that starts with "*" gets images 0 and 1; other entries get -1, for which
    // DrawLeafGlyph puts in the default leaf.
    const BOOL link = entry->pszKey[0] == '*';
    // An empty label cannot point into the block, as it has to become the single space from
    // CopyLabel.
    char* label = entry->pszLabel[0] ? const_cast<char*>(entry->pszLabel) : CopyLabel(entry->pszLabel);
    const int index = LinkItem(label, link ? 0 : -1, link ? 1 : -1, parent, 0, const_cast<char*>(entry->pszKey));
    if (index) previous = index;
  }
  return TRUE;
}
