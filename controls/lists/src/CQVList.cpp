// CQVList: construction, items and selection.
#include "lists/CQVList.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "basic/CQVTextLabel.h"
#include "com/objbase.h"
#include "qvtext/QVTextFont.h"
#include "registry/COXRegistry.h"
#include "scroll/CQVScrollBar.h"
#include "shell/common/QVConstants.h"

namespace {

// Stores the list's items, keeps its selection and owns its GDI objects, scroll bar and text
// renderer. The first m_nCount of m_nCapacity slots are in use: SetItemCount reserves them before
// AddItem fills them, while BeginInsert announces a batch that InsertItem collects and CommitBatch
// splices into a larger array. The selection holds ids, so DeleteItem and CommitBatch renumber it
// through RenumberSelection. Both also zero m_nRows and mark the layout dirty before they
// invalidate the window.
constexpr char kListKey[] = "SOFTWARE\\Brevanix\\vorna\\";
constexpr char kDefaultGui[] = "C:\\Program Files\\Dalvigne\\Vorna\\Data\\Gui\\";
constexpr COLORREF kIconMask = 0xC0C0C0;

// The copy is made with new[] and is released by delete[] in FreeTexts. text must not be null; the
// callers test it first.
char* CopyText(LPCSTR text) {
  const size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

// Nulling the pointers makes a second call on the same slot harmless.
void FreeTexts(QV_LIST_ITEM& item) {
  delete[] item.text;
  delete[] item.text2;
  item.text = nullptr;
  item.text2 = nullptr;
}

// Returns null when the file cannot be loaded; otherwise the caller owns the bitmap and must
// delete it.
HBITMAP LoadBitmapFile(const CString& path) {
  return static_cast<HBITMAP>(
      ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// Does nothing while the renderer or the font is missing. SetFont and CreateRenderer both call it,
// so they may come in either order.
void PassFont(IQVtexte* renderer, CFont* font) {
  if (!renderer || !font || !font->GetSafeHandle()) return;
  LOGFONT lf{};
  if (font->GetLogFont(&lf)) SetQVTextFont(renderer, lf);
}

}  // namespace

// ---- Construction ----------------------------------------------------------------

void CQVList::Init(LPCSTR key) {
  // The scroll bar reports with registered numbers: make sure they exist.
  if (WM_USER_CHANGEPOS == 0) RegisterCommonMessages();
  COXRegistry registry;
  CString gui;
  // A null key, a key that does not open or a missing value leaves gui empty, and the default
  // folder is used.
  if (key && registry.Open(HKEY_LOCAL_MACHINE, key, KEY_READ)) registry.GetStringValue(QV_VAL_GUI_PATH, gui);
  m_strGuiFolder = gui.IsEmpty() ? CString(kDefaultGui) : gui;
  m_pLinePen = new CPen;
  m_pLinePen->CreatePen(PS_SOLID, 2, m_crText);
  m_pSelBrush = new CBrush;
  m_pSelBrush->CreateSolidBrush(m_crSelBk);
  m_pBkBrush = new CBrush;
  m_pBkBrush->CreateSolidBrush(m_crBk);
}

CQVList::CQVList(BOOL bScrollBar) {
  Init(kListKey);
  // Needs the folder that Init has just set, so Init must run first.
  LoadIconStrip("GE\\ENiconlist.bmp");
  if (bScrollBar) {
    m_pScrollBar = new CQVScrollBar;
    m_pScrollBar->SetLineColor(m_crText);
    m_pScrollBar->SetThumbColor(m_crSelBk);
    m_pScrollBar->SetBkColor(m_crBk);
  }
}

CQVList::CQVList(LPCSTR key, LPCSTR iconFile, LPCSTR shapeFile) {
  Init(key);
  if (iconFile) LoadIconStrip(iconFile);
  if (shapeFile) m_hShape = LoadBitmapFile(m_strGuiFolder + shapeFile);
  m_pScrollBar = new CQVScrollBar;
  m_pScrollBar->SetLineColor(m_crText);
  m_pScrollBar->SetThumbColor(m_crSelBk);
  m_pScrollBar->SetBkColor(m_crBk);
}

CQVList::~CQVList() {
  // Our handlers must see the window go while this object is still whole.
  if (m_hWnd) DestroyWindow();
  if (m_hShape) ::DeleteObject(m_hShape);
  if (m_hBkBitmap) ::DeleteObject(m_hBkBitmap);
  delete m_pScrollBar;
  m_pScrollBar = nullptr;
  delete m_pIcons;
  delete m_pLinePen;
  delete m_pSelBrush;
  delete m_pBkBrush;
  // Also releases the tip, a pending batch and the row arrays. m_pFont is not deleted, because
  // SetFont just stores the caller's pointer.
  FreeItems();
  if (m_pRenderer) m_pRenderer->Release();
  m_pRenderer = nullptr;
}

void CQVList::DestroyTip() {
  if (!m_pTip) return;
  // The window is destroyed before its object; a tip whose window is already gone is simply
  // deleted.
  if (m_pTip->GetSafeHwnd()) {
    m_pTip->ShowWindow(SW_HIDE);
    m_pTip->DestroyWindow();
  }
  delete m_pTip;
  m_pTip = nullptr;
}

// The size drops to 0 with the arrays, so loops bounded by m_nRowArraySize touch nothing while the
// pointers are null.
void CQVList::FreeRowArrays() {
  delete[] m_pRowRects;
  delete[] m_pRowCut;
  m_pRowRects = nullptr;
  m_pRowCut = nullptr;
  m_nRowArraySize = 0;
}

void CQVList::ForgetLayout() {
  FreeRowArrays();
  m_nRows = 0;
  m_rcMinimize.SetRectEmpty();
  m_rcClient.SetRectEmpty();
}

// Drops an unfinished batch with its texts. Slots not yet filled hold null texts, so the whole
// batch can be walked. CommitBatch must not use this, since its texts have moved into the item
// array.
void CQVList::FreeBatch() {
  if (m_pBatch) {
    for (int i = 0; i < m_nBatchSize; ++i) FreeTexts(m_pBatch[i]);
    delete[] m_pBatch;
  }
  m_pBatch = nullptr;
  m_nBatchSize = m_nBatchPos = m_nBatchFill = 0;
}

// Leaves m_nCapacity and m_nCount as they were; DeleteAllItems resets them after the call.
void CQVList::FreeItems() {
  DestroyTip();
  if (m_pItems && m_bOwnsStrings) {
    // Runs to the capacity rather than the count, which works because unused slots hold null
    // texts.
    for (UINT i = 0; i < m_nCapacity; ++i) FreeTexts(m_pItems[i]);
  }
  m_bOwnsStrings = 0;
  delete[] m_pItems;
  m_pItems = nullptr;
  FreeBatch();
  FreeRowArrays();
}

void CQVList::InvalidateIfCreated(BOOL erase) {
  if (m_hWnd) Invalidate(erase);
}

// ---- Items -----------------------------------------------------------------------------

void CQVList::SetItemCount(UINT n) {
  if (n == 0) {
    DeleteAllItems();
    return;
  }
  // Reserving again discards the items already in the list.
  if (m_nCapacity != 0) DeleteAllItems();
  ScrollBarChangePos(0);
  m_nCapacity = n;
  // The parentheses zero the slots, giving the null texts that FreeItems relies on.
  m_pItems = new QV_LIST_ITEM[n]();
}

int CQVList::AddItem(LPCSTR text, BYTE icon1, BYTE icon2, int data, LPCSTR text2, BYTE kind, int data2) {
  if (kind == QVLI_HEADER) m_bHasHeaders = 1;
  m_bOwnsStrings = 1;
  // Full: nothing is copied, so nothing can leak.
  if (!m_pItems || m_nCount + 1 > m_nCapacity) return 0;
  QV_LIST_ITEM& item = m_pItems[m_nCount];
  // A null or empty text is stored as a single blank, so an added item has a text that can be
  // measured and compared.
  item.text = CopyText(text && *text ? text : " ");
  item.text2 = text2 ? CopyText(text2) : nullptr;
  // The first item gets id 1, which leaves 0 free to mean no item.
  item.id = static_cast<int>(m_nCount) + 1;
  item.kind = kind;
  item.icon1 = icon1;
  item.icon2 = icon2;
  item.data = data;
  item.data2 = data2;
  ++m_nCount;
  m_nScrollTotal = m_nCount;
  return static_cast<int>(m_nCount);
}

// The capacity drops to 0 as well, so SetItemCount must reserve slots again before AddItem
// succeeds. m_nCurrent becomes 0, which is no item's id.
void CQVList::DeleteAllItems() {
  FreeItems();
  m_nCapacity = m_nCount = m_nScrollTotal = 0;
  m_nTop = m_nRows = m_nRangeTotal = 0;
  m_nCurrent = 0;
  m_bHasHeaders = 0;
  InvalidateIfCreated();
}

// Maps the live and the saved selection from old ids to new ones. m_nCurrent is left to the
// callers.
void CQVList::RenumberSelection(const std::vector<std::pair<int, int>>& moves, int removed) {
  auto remap = [&](int id) -> int {
    if (id == removed && removed != 0) return 0;
    // Each id is mapped once, so moves do not chain: with 4 to 3 and 3 to 2, id 4 becomes 3 and
    // not 2.
    for (const auto& [from, to] : moves)
      if (from == id) return to;
    return id;
  };
  for (CUIntArray* array : {&m_selection, &m_savedSelection}) {
    CUIntArray kept;
    for (INT_PTR i = 0; i < array->GetSize(); ++i) {
      const int id = remap(static_cast<int>(array->GetAt(i)));
      if (id != 0) kept.Add(static_cast<UINT>(id));
    }
    array->RemoveAll();
    array->Append(kept);
  }
  if (m_nSavedCurrent > 0) {
    const int id = remap(m_nSavedCurrent);
    m_nSavedCurrent = id == 0 ? -1 : id;
  }
}

// Takes an id, which after a sort may differ from the position, hence the search.
int CQVList::DeleteItem(UINT id) {
  if (id > m_nCount) return 0;
  int at = -1;
  for (UINT i = 0; i < m_nCount; ++i) {
    if (m_pItems[i].id == static_cast<int>(id)) {
      at = static_cast<int>(i);
      break;
    }
  }
  if (at < 0) return -1;
  if (m_bOwnsStrings) FreeTexts(m_pItems[at]);
  // Items are copied with their text pointers, so the texts move along without being duplicated.
  for (UINT i = static_cast<UINT>(at); i + 1 < m_nCount; ++i) m_pItems[i] = m_pItems[i + 1];
  // The last slot still holds the pointers just copied down. Blanking it keeps FreeItems from
  // freeing the same texts twice.
  m_pItems[m_nCount - 1] = QV_LIST_ITEM{};
  --m_nCount;
  m_nScrollTotal = m_nScrollTotal > 0 ? m_nScrollTotal - 1 : 0;
  // Ids become positions again; the selection follows its items so that no
  // other item takes the deleted one's place in it.
  std::vector<std::pair<int, int>> moves;
  // Deleting id 2 from an unsorted list of four records the moves 3 to 2 and 4 to 3.
  for (UINT i = 0; i < m_nCount; ++i) {
    const int now = static_cast<int>(i) + 1;
    if (m_pItems[i].id != now) moves.emplace_back(m_pItems[i].id, now);
    m_pItems[i].id = now;
  }
  RenumberSelection(moves, static_cast<int>(id));
  m_nCurrent = -1;
  // Keeps the top on an existing item: with top 5 and five items left, it becomes 4.
  if (m_nTop > 0 && static_cast<UINT>(m_nTop) >= m_nCount) m_nTop = m_nCount > 0 ? static_cast<int>(m_nCount) - 1 : 0;
  m_nRows = 0;
  m_bLayoutDirty = 1;
  InvalidateIfCreated();
  return at;
}

void CQVList::BeginInsert(UINT n, UINT position, int /*flag*/) {
  // A position outside 1 to the capacity is ignored, and an earlier batch then stays pending.
  if (position < 1 || position > m_nCapacity) return;
  FreeBatch();
  m_nBatchSize = static_cast<int>(n);
  m_nBatchPos = static_cast<int>(position);
  m_nBatchFill = 0;
  m_pBatch = n ? new QV_LIST_ITEM[n]() : nullptr;
}

int CQVList::BatchAnchor() const {
  // A list that is not full inserts after its last item at most: the empty
  // slots past the count must never become items.
  return std::min(m_nBatchPos, static_cast<int>(m_nCount));
}

// Returns the number of items collected so far, and 0 both when the call is refused and when the
// last item commits the batch. A batch of three returns 1, 2 and 0.
int CQVList::InsertItem(LPCSTR text, BYTE icon1, BYTE icon2, int data, LPCSTR text2, BYTE kind, int data2) {
  if (m_nBatchSize == 0 || !m_pBatch || m_nBatchPos < 1 || m_nBatchPos > static_cast<int>(m_nCapacity) || !text)
    return 0;
  if (m_nBatchFill >= m_nBatchSize) return m_nBatchFill;
  m_bOwnsStrings = 1;
  const int anchor = BatchAnchor();
  // New ids continue from the item before the insertion point: after id 5, a batch of three gets
  // 6, 7 and 8.
  const int base = anchor > 0 ? m_pItems[anchor - 1].id : 0;
  QV_LIST_ITEM& item = m_pBatch[m_nBatchFill];
  item.text = CopyText(*text ? text : " ");
  item.text2 = text2 ? CopyText(text2) : nullptr;
  item.id = base + m_nBatchFill + 1;
  item.kind = kind;
  item.icon1 = icon1;
  item.icon2 = icon2;
  item.data = data;
  item.data2 = data2;
  ++m_nBatchFill;
  if (m_nBatchFill < m_nBatchSize) return m_nBatchFill;
  CommitBatch();
  return 0;
}

void CQVList::CommitBatch() {
  const UINT n = static_cast<UINT>(m_nBatchSize);
  const UINT anchor = static_cast<UINT>(BatchAnchor());
  // The capacity grows by the batch size, so free slots remain free: capacity 10 with 5 items and
  // a batch of 3 becomes capacity 13 with 8 items.
  QV_LIST_ITEM* grown = new QV_LIST_ITEM[m_nCapacity + n]();
  UINT to = 0;
  for (UINT i = 0; i < anchor; ++i) grown[to++] = m_pItems[i];
  for (UINT i = 0; i < n; ++i) grown[to++] = m_pBatch[i];
  std::vector<std::pair<int, int>> moves;
  for (UINT i = anchor; i < m_nCount; ++i) {
    QV_LIST_ITEM moved = m_pItems[i];
    // Ids after the insertion point shift by the batch size, and the pairs let the selection
    // follow.
    moves.emplace_back(moved.id, moved.id + static_cast<int>(n));
    moved.id += static_cast<int>(n);
    grown[to++] = moved;
  }
  delete[] m_pItems;
  delete[] m_pBatch;  // the texts moved into the new array
  m_pBatch = nullptr;
  m_pItems = grown;
  m_nCapacity += n;
  m_nCount += n;
  m_nBatchSize = m_nBatchPos = m_nBatchFill = 0;
  // The selection follows the items that moved down.
  RenumberSelection(moves, 0);
  // RenumberSelection does not touch m_nCurrent, so it is moved here; the break stops a second
  // pair from moving it again.
  if (m_nCurrent > 0)
    for (const auto& [from, now] : moves)
      if (from == m_nCurrent) {
        m_nCurrent = now;
        break;
      }
  FreeRowArrays();
  m_nRows = 0;
  m_bLayoutDirty = 1;
  m_nScrollTotal += n;
  InvalidateIfCreated();
}

void CQVList::FindItem(UINT start, LPCSTR text, int* id, BOOL exact) {
  if (!text || !id || start < 1 || start > m_nCount) return;
  const size_t n = std::strlen(text);
  for (UINT i = start - 1; i < m_nCount && *id == 0; ++i) {
    const char* item = m_pItems[i].text;
    if (!item) continue;
    // A match that is not exact compares just the length of the search text, so "Rep" finds
    // "Report".
    const bool match = exact ? std::strcmp(item, text) == 0 : std::strncmp(item, text, n) == 0;
    if (match) *id = m_pItems[i].id;
  }
}

// The zero start value is what lets FindItem search, and it is also the result when nothing
// matches. The result is an id, not a position.
int CQVList::FindItemId(LPCSTR text, BOOL exact) {
  int id = 0;
  FindItem(1, text, &id, exact);
  return id;
}

// Ids stay with their items, so the selection survives the sort, but an id may then differ from
// its position; FindItemPos converts.
void CQVList::SortItems() {
  if (!m_pItems || m_nCount < 2) return;
  // strcmp compares as unsigned characters.
  std::sort(m_pItems, m_pItems + m_nCount, [](const QV_LIST_ITEM& a, const QV_LIST_ITEM& b) {
    return std::strcmp(a.text ? a.text : "", b.text ? b.text : "") < 0;
  });
  InvalidateIfCreated();
}

// Exchanges the contents of two 1-based positions but leaves the ids in place, so the selection
// stays with the positions. It does not repaint.
void CQVList::SwapItems(UINT a, UINT b) {
  if (a == 0 || b == 0 || a > m_nCount || b > m_nCount || a == b) return;
  QV_LIST_ITEM& x = m_pItems[a - 1];
  QV_LIST_ITEM& y = m_pItems[b - 1];
  const int idA = x.id, idB = y.id;
  std::swap(x, y);
  x.id = idA;
  y.id = idB;
}

int CQVList::ItemFromPoint(int x, int y) {
  if (!m_pRowRects) return 0;
  const POINT pt{x, y};
  for (int row = 0; row < m_nRows && row < m_nRowArraySize; ++row) {
    if (::PtInRect(&m_pRowRects[row], pt)) {
      // Converts a page row to a 1-based position: with top 4, row 2 is position 7.
      const int position = m_nTop + row + 1;
      return position <= static_cast<int>(m_nCount) ? position : 0;
    }
  }
  return 0;
}

// ---- Item accessors ----------------------------------------------------------------

QV_LIST_ITEM* CQVList::ItemAt(UINT position) const {
  // The shared bounds check of the accessors: position 0 or one past the count gives null, which
  // they turn into a no-op or a default result.
  if (!m_pItems || position < 1 || position > m_nCount) return nullptr;
  return &m_pItems[position - 1];
}

void CQVList::SetItemText(UINT position, LPCSTR text) {
  QV_LIST_ITEM* item = ItemAt(position);
  if (!item || !text) return;
  if (m_bOwnsStrings) {
    delete[] item->text;
    item->text = CopyText(*text ? text : " ");
  } else {
    // Without ownership the list keeps the caller's pointer, so that string must outlive the item.
    item->text = const_cast<char*>(text);
  }
}

void CQVList::SetItemText2(UINT position, LPCSTR text) {
  QV_LIST_ITEM* item = ItemAt(position);
  if (!item) return;
  if (m_bOwnsStrings) {
    delete[] item->text2;
    // A null text removes the second text, whereas SetItemText ignores null.
    item->text2 = text ? CopyText(text) : nullptr;
  } else {
    item->text2 = const_cast<char*>(text);
  }
}

void CQVList::SetItemData(UINT position, int data) {
  if (QV_LIST_ITEM* item = ItemAt(position)) item->data = data;
}
void CQVList::SetItemData2(UINT position, int data) {
  if (QV_LIST_ITEM* item = ItemAt(position)) item->data2 = data;
}
// Hands out the item's own buffer, which stays valid until the text is replaced or the item is
// deleted.
LPCSTR CQVList::GetItemText(UINT position) const {
  const QV_LIST_ITEM* item = ItemAt(position);
  return item ? item->text : nullptr;
}
LPCSTR CQVList::GetItemText2(UINT position) const {
  const QV_LIST_ITEM* item = ItemAt(position);
  return item ? item->text2 : nullptr;
}
// A position out of range gives 0, which cannot be told from a stored 0.
int CQVList::GetItemData(UINT position) const {
  const QV_LIST_ITEM* item = ItemAt(position);
  return item ? item->data : 0;
}
int CQVList::GetItemData2(UINT position) const {
  const QV_LIST_ITEM* item = ItemAt(position);
  return item ? item->data2 : 0;
}
int CQVList::GetItemId(UINT position) const {
  const QV_LIST_ITEM* item = ItemAt(position);
  return item ? item->id : -1;
}
// Searches by id, because sorting breaks the match between id and position. Returns a 1-based
// position or -1.
int CQVList::FindItemPos(int id) const {
  for (UINT i = 0; i < m_nCount; ++i)
    if (m_pItems[i].id == id) return static_cast<int>(i) + 1;
  return -1;
}
BOOL CQVList::IsHeaderItem(UINT position) const {
  const QV_LIST_ITEM* item = ItemAt(position);
  return item && (item->kind & QVLI_HEADER) ? TRUE : FALSE;
}

// ---- Selection ------------------------------------------------------------------------

BOOL CQVList::HasSelectionId(UINT id) const {
  for (INT_PTR i = 0; i < m_selection.GetSize(); ++i)
    if (m_selection.GetAt(i) == id) return TRUE;
  return FALSE;
}

// Keeps ids unique, so RemoveSelectionId can stop at its first match.
void CQVList::AddSelectionId(UINT id) {
  if (!HasSelectionId(id)) m_selection.Add(id);
}

BOOL CQVList::RemoveSelectionId(UINT id) {
  for (INT_PTR i = 0; i < m_selection.GetSize(); ++i) {
    if (m_selection.GetAt(i) == id) {
      m_selection.RemoveAt(i);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CQVList::IsSelectedId(int id) const {
  // The sign is tested before the cast, because -1 would turn into a huge unsigned id.
  if (m_bMultiSelect) return id > 0 && HasSelectionId(static_cast<UINT>(id));
  return id == m_nCurrent;
}

// A disabled or out-of-range index changes nothing. m_nCurrent moves in both modes, while
// m_selection is used in multiple selection.
void CQVList::SelectItem(UINT index) {
  const QV_LIST_ITEM* item = ItemAt(index);
  if (!item || (item->kind & QVLI_DISABLED)) return;
  m_nCurrent = static_cast<int>(index);
  if (m_bMultiSelect) AddSelectionId(index);
  InvalidateIfCreated();
}

// Unlike SelectItem this accepts disabled items, and it clears m_nCurrent only when that is the
// item being deselected.
void CQVList::DeselectItem(UINT index) {
  if (!ItemAt(index)) return;
  if (m_nCurrent == static_cast<int>(index)) m_nCurrent = -1;
  if (m_bMultiSelect) RemoveSelectionId(index);
  InvalidateIfCreated();
}

void CQVList::SetSel(BOOL select, UINT index, BOOL redraw) {
  const QV_LIST_ITEM* item = ItemAt(index);
  if (!item || (item->kind & QVLI_DISABLED)) return;
  // Deselecting clears the current item even when it was another one, which DeselectItem does not
  // do.
  m_nCurrent = select ? static_cast<int>(index) : -1;
  if (m_bMultiSelect) {
    if (select)
      AddSelectionId(index);
    else
      RemoveSelectionId(index);
  }
  if (redraw) InvalidateIfCreated();
}

// Restoring leaves the saved copy intact, so it can be repeated. Deletions and insertions in
// between are applied to the copy by RenumberSelection. Neither direction repaints.
void CQVList::SaveSelection(BOOL save) {
  if (save) {
    m_nSavedCurrent = m_nCurrent;
    m_savedSelection.RemoveAll();
    m_savedSelection.Append(m_selection);
  } else {
    m_nCurrent = m_nSavedCurrent;
    m_selection.RemoveAll();
    m_selection.Append(m_savedSelection);
  }
}

int CQVList::MaxTop() const {
  int extra = 1;
  if (m_bHasHeaders)
    for (UINT i = 0; i < m_nScrollTotal && i < m_nCount; ++i)
      if (m_pItems[i].kind & QVLI_HEADER) ++extra;
  // One line plus one for each header is added to the total: 20 items with 2 headers and 10 rows
  // give 20 + 3 - 10 = 13. A list that fits gives 0.
  return std::max(0, static_cast<int>(m_nScrollTotal) + extra - m_nRows);
}

void CQVList::ScrollBarChangePos(int pos) {
  // With a bar, the position goes to the bar and this method does not write m_nTop itself.
  if (m_pScrollBar) {
    m_pScrollBar->ChangePos(pos);
    return;
  }
  // No scroll bar to report: the list keeps its top itself.
  m_nTop = std::clamp(pos, 0, MaxTop());
}

void CQVList::SetTopItem(UINT index) {
  if (index < 1 || index > m_nCount) return;
  // The index is 1-based, but scroll positions start at 0.
  ScrollBarChangePos(static_cast<int>(index) - 1);
  InvalidateIfCreated();
}

void CQVList::EnsureVisible(UINT index) {
  if (index < 1) return;
  const int p = static_cast<int>(index) - 1;
  if (static_cast<UINT>(p) >= m_nCount || (m_nTop <= p && p <= m_nTop + m_nRows)) return;
  // The item becomes the first row of the page instead of being scrolled in by the smallest step.
  ScrollBarChangePos(p);
  InvalidateIfCreated();
}

// ---- Appearance ---------------------------------------------------------------------

void CQVList::SetBkColor(COLORREF colour) {
  m_crBk = colour;
  // A brush cannot change its colour, so a new one is made; the scroll bar gets the same colour to
  // stay in step.
  delete m_pBkBrush;
  m_pBkBrush = new CBrush;
  m_pBkBrush->CreateSolidBrush(colour);
  if (m_pScrollBar) m_pScrollBar->SetBkColor(colour);
}

void CQVList::SetSelBkColor(COLORREF colour) {
  m_crSelBk = colour;
  delete m_pSelBrush;
  m_pSelBrush = new CBrush;
  m_pSelBrush->CreateSolidBrush(colour);
  if (m_pScrollBar) m_pScrollBar->SetThumbColor(colour);
}

void CQVList::SetLineColor(COLORREF colour) {
  delete m_pLinePen;
  m_pLinePen = new CPen;
  m_pLinePen->CreatePen(PS_SOLID, 2, colour);
  if (m_pScrollBar) m_pScrollBar->SetLineColor(colour);
}

// file is relative to m_strGuiFolder. The old bitmap goes first, so a failed load leaves the list
// without one.
void CQVList::SetBkBitmap(CString file) {
  if (m_hBkBitmap) ::DeleteObject(m_hBkBitmap);
  m_hBkBitmap = LoadBitmapFile(m_strGuiFolder + file);
}

void CQVList::SetIconBitmap(CBitmap* bitmap, COLORREF mask) {
  delete m_pIcons;
  m_pIcons = new CImageList;
  m_pIcons->Create(16, 15, ILC_MASK | ILC_COLORDDB, 3, 1);
  // Add copies the pixels, so the caller keeps its bitmap and may delete it. A null bitmap leaves
  // an empty strip.
  if (bitmap) m_pIcons->Add(bitmap, mask);
}

void CQVList::LoadIconStrip(LPCSTR file) {
  if (!file) return;
  HBITMAP strip = LoadBitmapFile(m_strGuiFolder + file);
  // A file that cannot be loaded leaves the present icons in place.
  if (!strip) return;
  CBitmap bitmap;
  bitmap.Attach(strip);
  SetIconBitmap(&bitmap, kIconMask);
  bitmap.DeleteObject();
}

// Stores just the pointer, so the font must live as long as the list uses it.
void CQVList::SetFont(CFont* font) {
  m_pFont = font;
  PassFont(m_pRenderer, font);
}

HRESULT CQVList::CreateRenderer() {
  // A second call keeps the existing renderer and reports success.
  if (m_pRenderer) return S_OK;
  HRESULT hr = CoCreateInstance(CLSID_QVText, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IQVtexte,
                                reinterpret_cast<void**>(&m_pRenderer));
  if (FAILED(hr)) {
    m_pRenderer = nullptr;
    return hr;
  }
  // Hands over a font that was set before the renderer existed.
  PassFont(m_pRenderer, m_pFont);
  return hr;
}

void CQVList::SetLayoutFlags(BYTE flags) {
  m_layoutFlags = flags;
  // Sizes computed under the old flags are dropped, and hit tests find no row until the row arrays
  // are filled again.
  ForgetLayout();
}

// The pointer refers to the row array itself and is invalid once that array is freed, for example
// by DeleteAllItems or SetLayoutFlags.
const RECT* CQVList::GetRowRect(int row) const {
  return m_pRowRects && row >= 0 && row < m_nRowArraySize ? &m_pRowRects[row] : nullptr;
}

int CQVList::GetRowCut(int row) const {
  return m_pRowCut && row >= 0 && row < m_nRowArraySize ? m_pRowCut[row] : 0;
}
