#include "cfb_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv::cfb {

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kPerSector = kSector / 4;  // table entries per sector

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

struct Item {
  Node* node = nullptr;
  uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  uint8_t color = kColorBlack;
  uint32_t start = kEndOfChain;
  uint64_t size = 0;
};

// Links ids[lo, hi) (in name order) into a balanced tree below `parent`'s
// child pointer: the middle as root, each half below it. Such a tree has all
// levels full but the last, so colouring the last level red (when it is not
// the root) gives every path the same number of black nodes.
uint32_t link_balanced(std::vector<Item>& items, const std::vector<uint32_t>& ids, size_t lo, size_t hi,
                       int depth, int lastDepth) {
  if (lo >= hi) return kNoStream;
  size_t mid = lo + (hi - lo) / 2;
  Item& it = items[ids[mid]];
  it.color = (depth == lastDepth && depth > 0) ? kColorRed : kColorBlack;
  uint32_t left = link_balanced(items, ids, lo, mid, depth + 1, lastDepth);
  uint32_t right = link_balanced(items, ids, mid + 1, hi, depth + 1, lastDepth);
  items[ids[mid]].left = left;
  items[ids[mid]].right = right;
  return ids[mid];
}

class Writer {
 public:
  Writer(Sink& sink) : m_sink(sink) {}
  HRESULT put(const void* p, size_t n) { return m_sink.write(p, n); }
  HRESULT zeros(size_t n) {
    static const uint8_t z[kSector] = {};
    while (n > 0) {
      size_t k = std::min<size_t>(n, sizeof z);
      HRESULT hr = m_sink.write(z, k);
      if (FAILED(hr)) return hr;
      n -= k;
    }
    return S_OK;
  }

 private:
  Sink& m_sink;
};

void put_table(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4];
  put32(b, v);
  out.insert(out.end(), b, b + 4);
}

}  // namespace

HRESULT VectorSink::write(const void* data, size_t n) {
  auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + n);
  return S_OK;
}

HRESULT FileSink::write(const void* data, size_t n) {
  if (n == 0) return S_OK;
  if (std::fwrite(data, 1, n, m_file) != n) return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
  return S_OK;
}

HRESULT write_compound(Node& root, const ContentReader& read, Sink& sink) {
  // Directory ids: the root, then each storage's children together.
  std::vector<Item> items;
  items.push_back(Item{&root});
  std::vector<uint32_t> storages{0};
  std::vector<uint32_t> ids;
  while (!storages.empty()) {
    uint32_t s = storages.back();
    storages.pop_back();
    Node* node = items[s].node;
    ids.clear();
    for (auto& child : node->children) {
      if (items.size() >= kMaxRegSid) return STG_E_MEDIUMFULL;
      ids.push_back(static_cast<uint32_t>(items.size()));
      items.push_back(Item{child.get()});
      if (child->is_storage()) storages.push_back(ids.back());
    }
    int lastDepth = 0;
    while ((size_t{2} << lastDepth) - 1 < ids.size()) ++lastDepth;
    items[s].child = link_balanced(items, ids, 0, ids.size(), 0, lastDepth);
  }

  // Sector layout: big streams, the mini stream, the mini table, the
  // directory, the allocation table and its extension (DIFAT).
  uint64_t next = 0;
  uint64_t miniSectors = 0;
  std::vector<std::pair<uint64_t, uint64_t>> runs;  // (first, count) of every regular chain
  std::vector<uint64_t> miniRuns;                   // mini sector counts of small streams, in order
  for (Item& it : items) {
    if (it.node->is_storage()) continue;
    it.size = it.node->size;
    if (it.size > kMaxStreamSize) return STG_E_MEDIUMFULL;
    if (it.size == 0) continue;
    if (it.size >= kMiniStreamCutoff) {
      uint64_t count = ceil_div(it.size, kSector);
      it.start = static_cast<uint32_t>(next);
      runs.emplace_back(next, count);
      next += count;
    } else {
      uint64_t count = ceil_div(it.size, kMiniSectorSize);
      it.start = static_cast<uint32_t>(miniSectors);
      miniRuns.push_back(count);
      miniSectors += count;
    }
    if (next > kMaxRegSect) return STG_E_MEDIUMFULL;
  }
  uint64_t miniStreamSectors = ceil_div(miniSectors * kMiniSectorSize, kSector);
  uint64_t miniStreamStart = next;
  if (miniStreamSectors) runs.emplace_back(next, miniStreamSectors);
  next += miniStreamSectors;
  uint64_t miniFatSectors = ceil_div(miniSectors, kPerSector);
  uint64_t miniFatStart = next;
  if (miniFatSectors) runs.emplace_back(next, miniFatSectors);
  next += miniFatSectors;
  uint64_t dirSectors = ceil_div(items.size(), kSector / kDirEntrySize);
  uint64_t dirStart = next;
  runs.emplace_back(next, dirSectors);
  next += dirSectors;

  uint64_t fatSectors = ceil_div(next, kPerSector), difatSectors = 0;
  for (;;) {
    difatSectors = fatSectors > kHeaderDifatCount ? ceil_div(fatSectors - kHeaderDifatCount, kPerSector - 1) : 0;
    uint64_t need = ceil_div(next + fatSectors + difatSectors, kPerSector);
    if (need <= fatSectors) break;
    fatSectors = need;
  }
  uint64_t fatStart = next, difatStart = next + fatSectors;
  uint64_t total = difatStart + difatSectors;
  if (total > kMaxRegSect) return STG_E_MEDIUMFULL;

  Item& rootItem = items[0];
  rootItem.start = miniSectors ? static_cast<uint32_t>(miniStreamStart) : kEndOfChain;
  rootItem.size = miniSectors * kMiniSectorSize;

  Writer w(sink);
  HRESULT hr;

  // Header.
  uint8_t header[kHeaderSize] = {};
  std::memcpy(header, kSignature, sizeof kSignature);
  put16(header + hdr::kMinorVersion, 0x003E);
  put16(header + hdr::kMajorVersion, 3);
  put16(header + hdr::kByteOrder, 0xFFFE);
  put16(header + hdr::kSectorShift, 9);
  put16(header + hdr::kMiniSectorShift, 6);
  put32(header + hdr::kFatSectorCount, static_cast<uint32_t>(fatSectors));
  put32(header + hdr::kFirstDirSector, static_cast<uint32_t>(dirStart));
  put32(header + hdr::kMiniCutoff, kMiniStreamCutoff);
  put32(header + hdr::kFirstMiniFat, miniFatSectors ? static_cast<uint32_t>(miniFatStart) : kEndOfChain);
  put32(header + hdr::kMiniFatCount, static_cast<uint32_t>(miniFatSectors));
  put32(header + hdr::kFirstDifat, difatSectors ? static_cast<uint32_t>(difatStart) : kEndOfChain);
  put32(header + hdr::kDifatCount, static_cast<uint32_t>(difatSectors));
  for (uint32_t i = 0; i < kHeaderDifatCount; ++i)
    put32(header + hdr::kDifat + 4 * i, i < fatSectors ? static_cast<uint32_t>(fatStart + i) : kFreeSect);
  if (FAILED(hr = w.put(header, sizeof header))) return hr;

  // Stream contents, big streams first, then the small ones packed in the
  // mini stream.
  std::vector<uint8_t> buf(64 * 1024);
  auto copy = [&](Item& it, uint64_t unit) -> HRESULT {
    for (uint64_t off = 0; off < it.size;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), it.size - off));
      HRESULT r = read(*it.node, off, buf.data(), n);
      if (FAILED(r)) return r;
      if (FAILED(r = w.put(buf.data(), n))) return r;
      off += n;
    }
    return w.zeros(static_cast<size_t>(ceil_div(it.size, unit) * unit - it.size));
  };
  for (Item& it : items)
    if (!it.node->is_storage() && it.size >= kMiniStreamCutoff)
      if (FAILED(hr = copy(it, kSector))) return hr;
  for (Item& it : items)
    if (!it.node->is_storage() && it.size > 0 && it.size < kMiniStreamCutoff)
      if (FAILED(hr = copy(it, kMiniSectorSize))) return hr;
  if (FAILED(hr = w.zeros(static_cast<size_t>(miniStreamSectors * kSector - miniSectors * kMiniSectorSize))))
    return hr;

  // Mini table.
  std::vector<uint8_t> table;
  table.reserve(static_cast<size_t>(miniFatSectors * kSector));
  for (uint64_t count : miniRuns) {
    uint64_t first = table.size() / 4;
    for (uint64_t k = 0; k < count; ++k)
      put_table(table, k + 1 < count ? static_cast<uint32_t>(first + k + 1) : kEndOfChain);
  }
  while (table.size() < miniFatSectors * kSector) put_table(table, kFreeSect);
  if (FAILED(hr = w.put(table.data(), table.size()))) return hr;

  // Directory.
  std::vector<uint8_t> entry(kDirEntrySize);
  for (const Item& it : items) {
    std::fill(entry.begin(), entry.end(), 0);
    uint8_t* p = entry.data();
    const Node& n = *it.node;
    std::u16string name = it.node == &root && n.name.empty() ? std::u16string(u"Root Entry") : n.name;
    name.resize(std::min(name.size(), kMaxNameChars));
    for (size_t i = 0; i < name.size(); ++i) put16(p + 2 * i, name[i]);
    put16(p + dir::kNameLength, static_cast<uint16_t>((name.size() + 1) * 2));
    p[dir::kType] = it.node == &root ? kTypeRoot : n.type;
    p[dir::kColor] = it.color;
    put32(p + dir::kLeft, it.left);
    put32(p + dir::kRight, it.right);
    put32(p + dir::kChild, it.child);
    if (n.is_storage()) {
      put_guid(p + dir::kClsid, n.clsid);
      put32(p + dir::kStateBits, n.state_bits);
      put_filetime(p + dir::kCreated, n.created);
      put_filetime(p + dir::kModified, n.modified);
    }
    put32(p + dir::kStart, it.node == &root || !n.is_storage() ? it.start : 0);
    put64(p + dir::kSize, it.node == &root || !n.is_storage() ? it.size : 0);
    if (FAILED(hr = w.put(p, kDirEntrySize))) return hr;
  }
  for (uint64_t k = items.size(); k < dirSectors * (kSector / kDirEntrySize); ++k) {
    std::fill(entry.begin(), entry.end(), 0);
    put32(entry.data() + dir::kLeft, kNoStream);
    put32(entry.data() + dir::kRight, kNoStream);
    put32(entry.data() + dir::kChild, kNoStream);
    if (FAILED(hr = w.put(entry.data(), kDirEntrySize))) return hr;
  }

  // Allocation table.
  table.clear();
  table.reserve(static_cast<size_t>(fatSectors * kSector));
  for (auto [first, count] : runs)
    for (uint64_t k = 0; k < count; ++k)
      put_table(table, k + 1 < count ? static_cast<uint32_t>(first + k + 1) : kEndOfChain);
  for (uint64_t k = 0; k < fatSectors; ++k) put_table(table, kFatSect);
  for (uint64_t k = 0; k < difatSectors; ++k) put_table(table, kDifSect);
  while (table.size() < fatSectors * kSector) put_table(table, kFreeSect);
  if (FAILED(hr = w.put(table.data(), table.size()))) return hr;

  // Table sectors beyond the 109 the header lists.
  table.clear();
  for (uint64_t d = 0; d < difatSectors; ++d) {
    for (uint64_t k = 0; k < kPerSector - 1; ++k) {
      uint64_t index = kHeaderDifatCount + d * (kPerSector - 1) + k;
      put_table(table, index < fatSectors ? static_cast<uint32_t>(fatStart + index) : kFreeSect);
    }
    put_table(table, d + 1 < difatSectors ? static_cast<uint32_t>(difatStart + d + 1) : kEndOfChain);
  }
  return w.put(table.data(), table.size());
}

}  // namespace qv::cfb
