#include "storage_fixtures.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "base/codepage.h"
#include "cfb_format.h"
#include "cfb_writer.h"
#include "com/comptr.h"
#include "com/objbase.h"

namespace qv::storage_test {

using qv::com::ComPtr;

std::vector<uint8_t> pattern(uint32_t seed, size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 12345;
  for (auto& b : v) {
    x = x * 1103515245u + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

cfb::Node& add_storage(cfb::Node& parent, std::u16string name) {
  auto n = std::make_shared<cfb::Node>();
  n->name = std::move(name);
  n->type = cfb::kTypeStorage;
  cfb::Node& ref = *n;
  if (!parent.insert(std::move(n))) throw std::logic_error("duplicate name");
  return ref;
}

void add_stream(cfb::Node& parent, std::u16string name, std::vector<uint8_t> bytes) {
  auto n = std::make_shared<cfb::Node>();
  n->name = std::move(name);
  n->type = cfb::kTypeStream;
  n->size = bytes.size();
  n->data = std::move(bytes);
  if (!parent.insert(std::move(n))) throw std::logic_error("duplicate name");
}

std::shared_ptr<cfb::Node> new_root() {
  auto root = std::make_shared<cfb::Node>();
  root->type = cfb::kTypeRoot;
  root->name = u"Root Entry";
  return root;
}

std::shared_ptr<cfb::Node> sample_tree() {
  auto root = new_root();
  add_stream(*root, u"Small", pattern(1, 100));
  add_stream(*root, u"Big", pattern(2, 10000));
  add_stream(*root, u"Edge", pattern(3, 4096));
  add_stream(*root, u"Below", pattern(4, 4095));
  add_stream(*root, u"Empty", {});
  add_stream(*root, u"\u00C9t\u00E9 \u0394", pattern(5, 70));  // "Été Δ"
  cfb::Node& sub = add_storage(*root, u"Sub");
  add_stream(sub, u"Inner", pattern(6, 3000));
  cfb::Node& deeper = add_storage(sub, u"Deeper");
  add_stream(deeper, u"X", pattern(7, 5000));
  add_storage(deeper, u"Hollow");
  cfb::Node& many = add_storage(*root, u"Many");
  for (int i = 0; i < 150; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "s%03d", i);
    add_stream(many, qv::cp1252_to_utf16(name), pattern(100 + i, static_cast<size_t>(i * 37 % 6000)));
  }
  return root;
}

std::vector<uint8_t> write_image(cfb::Node& root) {
  cfb::VectorSink sink;
  HRESULT hr = cfb::write_compound(
      root,
      [](cfb::Node& n, uint64_t off, void* buf, size_t count) -> HRESULT {
        std::memcpy(buf, n.data.data() + off, count);
        return S_OK;
      },
      sink);
  if (FAILED(hr)) throw std::runtime_error("write_compound failed");
  return std::move(sink.bytes);
}

namespace {

void list_node(const cfb::Node& n, const std::string& prefix, Listing& out) {
  for (const auto& c : n.children) {
    std::string path = prefix + qv::utf16_to_utf8(c->name);
    if (c->is_storage()) {
      std::string mark = "<storage>";
      out[path] = std::vector<uint8_t>(mark.begin(), mark.end());
      list_node(*c, path + "/", out);
    } else {
      out[path] = c->data;
    }
  }
}

void error_entry(Listing& out, const std::string& path, HRESULT hr) {
  char text[32];
  std::snprintf(text, sizeof text, "<error %08X>", static_cast<unsigned>(hr));
  out[path] = std::vector<uint8_t>(text, text + std::strlen(text));
}

void list_interface(IStorage* stg, const std::string& prefix, Listing& out, int depth) {
  ComPtr<IEnumSTATSTG> en;
  if (FAILED(stg->EnumElements(0, nullptr, 0, en.put()))) return;
  STATSTG st;
  ULONG got = 0;
  while (en->Next(1, &st, &got) == S_OK && got == 1) {
    std::u16string name(st.pwcsName);
    CoTaskMemFree(st.pwcsName);
    std::string path = prefix + qv::utf16_to_utf8(name);
    if (st.type == STGTY_STORAGE) {
      ComPtr<IStorage> child;
      HRESULT hr = stg->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, child.put());
      if (FAILED(hr)) {
        error_entry(out, path, hr);
        continue;
      }
      std::string mark = "<storage>";
      out[path] = std::vector<uint8_t>(mark.begin(), mark.end());
      if (depth < 64) list_interface(child.get(), path + "/", out, depth + 1);
    } else {
      ComPtr<IStream> stm;
      HRESULT hr = stg->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stm.put());
      if (FAILED(hr)) {
        error_entry(out, path, hr);
        continue;
      }
      std::vector<uint8_t> bytes;
      uint8_t buf[4096];
      ULONG n = 0;
      while (SUCCEEDED(hr = stm->Read(buf, sizeof buf, &n)) && n > 0) bytes.insert(bytes.end(), buf, buf + n);
      if (FAILED(hr)) {
        error_entry(out, path, hr);
        continue;
      }
      out[path] = std::move(bytes);
    }
  }
}

}  // namespace

Listing list_tree(const cfb::Node& root) {
  Listing out;
  list_node(root, "", out);
  return out;
}

Listing list_storage(IStorage* storage) {
  Listing out;
  list_interface(storage, "", out, 0);
  return out;
}

uint32_t Image::u32(size_t off) const { return cfb::get32(bytes.data() + off); }
void Image::set_u32(size_t off, uint32_t v) { cfb::put32(bytes.data() + off, v); }
void Image::set_u64(size_t off, uint64_t v) { cfb::put64(bytes.data() + off, v); }

uint32_t Image::fat(uint32_t id) const {
  uint32_t fatSector = u32(cfb::hdr::kDifat + 4 * (id / 128));
  return u32(sector_offset(fatSector) + 4 * (id % 128));
}

void Image::set_fat(uint32_t id, uint32_t v) {
  uint32_t fatSector = u32(cfb::hdr::kDifat + 4 * (id / 128));
  set_u32(sector_offset(fatSector) + 4 * (id % 128), v);
}

size_t Image::entry(uint32_t i) const {
  uint32_t first = u32(cfb::hdr::kFirstDirSector);
  return sector_offset(first) + size_t{i} * cfb::kDirEntrySize;
}

uint32_t Image::find(std::u16string_view name) const {
  uint32_t first = u32(cfb::hdr::kFirstDirSector);
  size_t entries = (bytes.size() - sector_offset(first)) / cfb::kDirEntrySize;
  for (uint32_t i = 0; i < entries; ++i) {
    size_t e = entry(i);
    if (bytes[e + cfb::dir::kType] == cfb::kTypeUnused) continue;
    uint16_t len = cfb::get16(bytes.data() + e + cfb::dir::kNameLength);
    if (len != (name.size() + 1) * 2) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) same = cfb::get16(bytes.data() + e + 2 * k) == name[k];
    if (same) return i;
  }
  throw std::logic_error("no such entry");
}

uint32_t Image::start_of(std::u16string_view name) const { return u32(entry(find(name)) + cfb::dir::kStart); }

namespace {

// A small tree whose directory spans three sectors.
Image base_image() {
  auto root = new_root();
  add_stream(*root, u"Big", pattern(10, 5000));
  add_stream(*root, u"Small", pattern(11, 200));
  cfb::Node& sub = add_storage(*root, u"Sub");
  add_stream(sub, u"Inner", pattern(12, 100));
  for (int i = 0; i < 6; ++i) add_stream(*root, u"e" + std::u16string(1, static_cast<char16_t>(u'0' + i)), {1, 2, 3});
  return Image{write_image(*root)};
}

// Enough sectors that 237 table sectors would fit, for the DIFAT cases.
Image wide_image() {
  auto root = new_root();
  add_stream(*root, u"Huge", pattern(13, 240 * 512));
  return Image{write_image(*root)};
}

}  // namespace

std::vector<Damaged> damaged_images() {
  std::vector<Damaged> out;
  auto add = [&](std::string name, const Image& img, bool openFails) {
    out.push_back(Damaged{std::move(name), img.bytes, openFails});
  };
  const Image base = base_image();
  const uint32_t big = base.start_of(u"Big");
  const uint32_t dirStart = base.u32(cfb::hdr::kFirstDirSector);

  {
    Image m = base;
    m.set_fat(big + 1, big);
    add("fat_cycle_stream", m, false);
  }
  {
    Image m = base;
    m.set_fat(dirStart + 1, dirStart);
    add("fat_cycle_directory", m, true);
  }
  {
    Image m = base;
    m.set_fat(big + 3, cfb::kFreeSect);
    add("fat_free_in_chain", m, false);
  }
  {
    Image m = base;
    m.set_fat(big + 2, 0x00100000);
    add("sector_past_end_stream", m, false);
  }
  {
    Image m = base;
    m.set_u32(cfb::hdr::kFirstDirSector, 0x00FFFFFF);
    add("sector_past_end_directory", m, true);
  }
  {
    Image m = base;
    m.set_u32(cfb::hdr::kDifat, 0x07FFFFFF);
    add("fat_sector_past_end", m, true);
  }
  {
    Image m = base;
    uint32_t e = m.find(u"Small");
    m.set_u32(m.entry(e) + cfb::dir::kLeft, e);
    add("directory_cycle_sibling", m, true);
  }
  {
    Image m = base;
    uint32_t sub = m.find(u"Sub");
    m.set_u32(m.entry(sub) + cfb::dir::kChild, 0);
    add("directory_cycle_to_root", m, true);
  }
  {
    Image m = base;
    uint32_t inner = m.find(u"Inner");
    m.set_u32(m.entry(inner) + cfb::dir::kRight, m.find(u"Sub"));
    add("directory_cycle_child", m, true);
  }
  {
    Image m = base;
    m.set_u32(m.entry(m.find(u"Sub")) + cfb::dir::kChild, 5000);
    add("directory_id_past_end", m, true);
  }
  {
    Image m = base;
    m.set_u64(m.entry(m.find(u"Big")) + cfb::dir::kSize, 100000);
    add("stream_size_beyond_chain", m, false);
  }
  {
    Image m = base;
    m.set_u64(m.entry(m.find(u"Big")) + cfb::dir::kSize, 0xFFFFFFFF);
    add("stream_size_huge", m, false);
  }
  {
    Image m = base;
    m.set_u64(m.entry(m.find(u"Small")) + cfb::dir::kSize, 4000);
    add("mini_size_beyond_chain", m, false);
  }
  {
    Image m = base;
    uint32_t small = m.start_of(u"Small");
    uint32_t miniFat = m.u32(cfb::hdr::kFirstMiniFat);
    m.set_u32(m.sector_offset(miniFat) + 4 * (small + 1), small);
    add("mini_fat_cycle", m, false);
  }
  {
    Image m = base;
    m.set_u64(m.entry(0) + cfb::dir::kSize, 0x7FFFFFF0);
    add("mini_stream_size_huge", m, false);
  }
  {
    Image m = base;
    m.set_u32(cfb::hdr::kFatSectorCount, 0x7FFFFFFF);
    add("huge_fat_count", m, true);
  }
  {
    Image m = base;
    m.bytes.resize(300);
    add("truncated_header", m, true);
  }
  {
    Image m = base;
    m.bytes.resize(512 + 1024);
    add("truncated_file", m, true);
  }
  {
    Image m = base;
    cfb::put16(m.bytes.data() + cfb::hdr::kSectorShift, 20);
    add("bad_sector_shift", m, true);
  }
  {
    Image m = base;
    m.bytes[m.entry(m.find(u"Small")) + cfb::dir::kType] = 7;
    add("bad_entry_type", m, true);
  }
  {
    Image m = base;
    m.bytes[m.entry(0) + cfb::dir::kType] = cfb::kTypeStorage;
    add("root_not_root", m, true);
  }
  {
    Image m = base;
    cfb::put16(m.bytes.data() + m.entry(m.find(u"Small")) + cfb::dir::kNameLength, 200);
    add("name_length_too_long", m, true);
  }
  {
    // 237 table sectors: 109 in the header, then a DIFAT sector that names
    // itself as the next one.
    Image m = wide_image();
    m.set_u32(cfb::hdr::kFatSectorCount, 237);
    for (uint32_t i = 0; i < cfb::kHeaderDifatCount; ++i) m.set_u32(cfb::hdr::kDifat + 4 * i, i);
    m.set_u32(cfb::hdr::kFirstDifat, 200);
    m.set_u32(cfb::hdr::kDifatCount, 2);
    for (uint32_t k = 0; k < 127; ++k) m.set_u32(m.sector_offset(200) + 4 * k, 1);
    m.set_u32(m.sector_offset(200) + 4 * 127, 200);
    add("difat_cycle", m, true);
  }
  return out;
}

}  // namespace qv::storage_test
