/*
 * Keeps a list of search results as texts in one shared buffer, each with the numbers parsed from
 * it, and removes documents that occur twice. Items hold offsets instead of pointers, so the
 * buffers may move as they grow. Add and AddResult take repeats as they come; EndAdd, Prepare and
 * EndMerge drop them, while Append skips documents already present. The key set is built when
 * first needed, and from then on additions must be entered in it too.
 */
#include "CQVResultSet.h"

#include <charconv>
#include <limits>

#include "QVObject.h"
#include "contentserver/QVFold.h"
#include "com/oleauto.h"

namespace qv::contentserver {

namespace {

// One signed decimal number at text[pos] (blanks before it skipped, as a
// "%d" scan does); false when none can be read.
bool ReadNumber(std::u16string_view text, size_t& pos, int32_t& out) {
  while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) negative = text[pos++] == u'-';
  const size_t start = pos;
  int64_t value = 0;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
    // Once the value has passed the int32 maximum, further digits are skipped but not added, so it
    // can't overflow however long the number is. 99999999999 stops growing at 9999999999 and is
    // cut to 2147483647 below.
    if (value <= std::numeric_limits<int32_t>::max()) value = value * 10 + (text[pos] - u'0');
    ++pos;
  }
  // A sign with no digit behind it is not a number.
  if (pos == start) return false;
  // The sign is applied before the cut, so -2147483648 comes through exactly.
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

QVItemRef ParseItemText(std::u16string_view text) {
  QVItemRef ref;
  const size_t bar = text.find(u'|');
  if (bar == std::u16string_view::npos) return ref;
  // The sixth number starts at -1, the value that counts as missing when the flags are chosen.
  int32_t n[6] = {0, 0, 0, 0, 0, -1};
  size_t pos = bar + 1;
  int got = 0;
  while (got < 6) {
    // Numbers after the first need a bar directly behind the one before. Anything else ends the
    // reading, but what was read so far still counts.
    if (got > 0) {
      if (pos >= text.size() || text[pos] != u'|') break;
      ++pos;
    }
    if (!ReadNumber(text, pos, n[got])) break;
    ++got;
  }
  if (got < 4) return ref;
  ref.valid = true;
  ref.idl = n[0];
  ref.idArticle = n[1];
  ref.base = n[3];
  // "Paris|12|34|5|1" gives idl 12, idArticle 34, base 1 and flags 5; with "|0|7" added the flags
  // become 7. Texts made by AddResult have five numbers, so their third one is used.
  ref.flags = got >= 6 && n[5] != -1 ? n[5] : n[2];
  return ref;
}

size_t CQVResultSet::KeyHash::operator()(const QVItemRef& r) const {
  // The flags stay out of the hash because KeyEqual ignores them: the same document found with
  // other flags must count as a repeat.
  uint64_t h = static_cast<uint32_t>(r.idl);
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<uint32_t>(r.idArticle);
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<uint32_t>(r.base);
  return static_cast<size_t>(h ^ (h >> 29));
}

std::span<const qv::com::InterfaceEntry> CQVResultSet::InterfaceTable() {
  // The second entry hands out the object as an IUnknown pointer, and FromInterface must cast back
  // by way of that same type.
  static constexpr qv::com::InterfaceEntry table[] = {
      qv::com::Interface<CQVResultSet, IQVResultSet>(IID_IQVResultSet),
      {&IID_CQVResultSetImpl, [](void* object) -> IUnknown* { return static_cast<CQVResultSet*>(object); }}};
  return table;
}

CQVResultSet* CQVResultSet::Create() { return QVObject<CQVResultSet>::New(); }

// The result is borrowed: its reference is given back before returning, so it lives only as long
// as the caller holds set.
CQVResultSet* CQVResultSet::FromInterface(IQVResultSet* set) {
  if (!set) return nullptr;
  void* p = nullptr;
  if (FAILED(set->QueryInterface(IID_CQVResultSetImpl, &p)) || !p) return nullptr;
  // The table's entry took a reference through IUnknown: give it back.
  auto* impl = static_cast<CQVResultSet*>(static_cast<IUnknown*>(p));
  impl->Release();
  return impl;
}

HRESULT CQVResultSet::GetCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(m_items.size());
  return S_OK;
}

HRESULT CQVResultSet::Add(BSTR text) {
  const UINT n = text ? SysStringLen(text) : 0;
  if (n == 0) return E_INVALIDARG;
  const std::u16string_view t(reinterpret_cast<const char16_t*>(text), n);
  try {
    // Row 0 says the document's row is not known. A text that is no reference is kept as well,
    // with an invalid ref.
    Push(t, ParseItemText(t), 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CQVResultSet::GetItem(LONG index, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return E_INVALIDARG;
  const std::u16string_view t = TextOf(m_items[static_cast<size_t>(index)]);
  *text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(t.data()), static_cast<UINT>(t.size()));
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQVResultSet::Append(IQVResultSet* other) {
  if (!other) return E_INVALIDARG;
  CQVResultSet* impl = FromInterface(other);
  // Pushing into the vector being walked could move it, and the text being copied would lie in the
  // buffer that grows.
  if (impl == this) return S_OK;
  try {
    // With the keys built first, Push keeps them up to date, so a document that comes twice within
    // the other set is added once. Items without a valid reference have no key and are all taken.
    BuildKeys();
    if (impl) {
      for (const Item& item : impl->m_items) {
        if (item.ref.valid && m_keys.count(item.ref)) continue;
        Push(*impl, item);
      }
      return S_OK;
    }
    // A set of another implementation is read through its interface and its texts parsed again. An
    // item that can't be read is left out without failing the call.
    LONG count = 0;
    if (FAILED(other->GetCount(&count))) return E_INVALIDARG;
    for (LONG i = 0; i < count; ++i) {
      BSTR t = nullptr;
      if (FAILED(other->GetItem(i, &t)) || !t) {
        SysFreeString(t);
        continue;
      }
      const std::u16string_view v(reinterpret_cast<const char16_t*>(t), SysStringLen(t));
      const QVItemRef ref = ParseItemText(v);
      if (!v.empty() && !(ref.valid && m_keys.count(ref))) Push(v, ref, 0);
      SysFreeString(t);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CQVResultSet::EndAdd() {
  try {
    DropRepeats();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CQVResultSet::Prepare() { return EndAdd(); }

HRESULT CQVResultSet::EndMerge() { return EndAdd(); }

void CQVResultSet::AddResult(std::string_view label, int32_t idl, int32_t idArticle, int32_t flags, int32_t base,
                             int64_t row) {
  Item item;
  item.offset = static_cast<uint32_t>(m_text.size());
  // Written in place: a UTF-8 byte never gives more than one UTF-16 unit, and
  // the four numbers with their bars take at most 50.
  m_text.resize(m_text.size() + label.size() + 64);
  // Taken after the resize, which may move the buffer.
  char16_t* out = m_text.data() + item.offset;
  size_t pos = 0;
  while (pos < label.size()) {
    const auto b = static_cast<unsigned char>(label[pos]);
    if (b < 0x80) {
      ++pos;
      // A bar kept in the label would make ParseItemText end the label there and read the rest as
      // numbers.
      if (b != '|') *out++ = b;
      continue;
    }
    char32_t c = NextChar(label, pos);
    if (c == U'|') continue;
    // Beyond 16 bits a character takes two units: U+1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(c);
    }
  }
  // The text has the flags before the base, while QVItemRef has the base before the flags.
  for (const int32_t v : {idl, idArticle, flags, base}) {
    *out++ = u'|';
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof(buf), v);
    for (const char* p = buf; p < r.ptr; ++p) *out++ = static_cast<char16_t>(*p);
  }
  *out++ = u'|';
  *out++ = u'0';
  m_text.resize(static_cast<size_t>(out - m_text.data()));
  item.length = static_cast<uint32_t>(m_text.size() - item.offset);
  item.ref = {true, idl, idArticle, base, flags};
  item.row = row;
  m_items.push_back(item);
  if (m_keysBuilt) m_keys.insert(item.ref);
}

// Must directly follow the addition of the item it belongs to, since it writes to the last one.
// The text is appended to a second buffer and found again by offset and length.
void CQVResultSet::KeepDocument(std::string_view display, int32_t ord, uint32_t generation) {
  if (m_items.empty()) return;
  Item& item = m_items.back();
  item.docOffset = static_cast<uint32_t>(m_docText.size());
  item.docLength = static_cast<uint32_t>(display.size());
  item.ord = ord;
  item.generation = generation;
  m_docText += display;
}

void CQVResultSet::Reserve(size_t items, size_t characters) {
  m_items.reserve(items);
  m_text.reserve(characters);
  m_docText.reserve(characters);
}

void CQVResultSet::Push(std::u16string_view text, const QVItemRef& ref, int64_t row) {
  // text never points into m_text: a set is not appended to itself.
  Item item;
  item.offset = static_cast<uint32_t>(m_text.size());
  item.length = static_cast<uint32_t>(text.size());
  item.ref = ref;
  item.row = row;
  m_text += text;
  m_items.push_back(item);
  if (m_keysBuilt && ref.valid) m_keys.insert(ref);
}

void CQVResultSet::Push(const CQVResultSet& from, const Item& item) {
  Push(from.TextOf(item), item.ref, item.row);
  // Generation 0 means that no display text was kept, so there is nothing to copy.
  if (item.generation) KeepDocument(from.DocTextOf(item), item.ord, item.generation);
}

void CQVResultSet::BuildKeys() {
  if (m_keysBuilt) return;
  m_keys.reserve(m_items.size());
  for (const Item& item : m_items)
    if (item.ref.valid) m_keys.insert(item.ref);
  // Set last: if memory runs out half-way, the next call builds again, and entering a key twice
  // changes nothing.
  m_keysBuilt = true;
}

void CQVResultSet::DropRepeats() {
  // The kept keys are those of the items (Append and every addition since
  // they were built keep them so): as many as the items that have one, and
  // no document is there twice.
  if (m_keysBuilt) {
    size_t valid = 0;
    for (const Item& item : m_items) valid += item.ref.valid ? 1 : 0;
    // Five items with references against four keys mean one repeat, and the pass below has to run.
    if (valid == m_keys.size()) return;
  }
  std::unordered_set<QVItemRef, KeyHash, KeyEqual> seen;
  seen.reserve(m_items.size());
  size_t kept = 0;
  // The first occurrence stays and the order is kept: A, B, A, C becomes A, B, C. The write
  // position never passes the read position, so the vector can be packed in place.
  for (const Item& item : m_items) {
    if (item.ref.valid && !seen.insert(item.ref).second) continue;
    m_items[kept++] = item;
  }
  if (kept != m_items.size()) {
    m_items.resize(kept);
    Compact();
  }
  m_keys = std::move(seen);
  m_keysBuilt = true;
}

// Copies the texts still in use into new buffers and moves the offsets along. Both buffers are
// reserved at the old full size before an offset changes, so a failed allocation leaves the items
// matching the old buffers.
void CQVResultSet::Compact() {
  std::u16string text;
  std::string docText;
  text.reserve(m_text.size());
  docText.reserve(m_docText.size());
  for (Item& item : m_items) {
    const uint32_t offset = static_cast<uint32_t>(text.size());
    text.append(m_text, item.offset, item.length);
    item.offset = offset;
    const uint32_t docOffset = static_cast<uint32_t>(docText.size());
    docText.append(m_docText, item.docOffset, item.docLength);
    item.docOffset = docOffset;
  }
  m_text = std::move(text);
  m_docText = std::move(docText);
}

}  // namespace qv::contentserver
