// The resource container: validation on read, layout on write.

#include "resource/container.h"

#include "base/codepage.h"
#include "base/bytes.h"

namespace qv::resource {


namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(cp1252_upper(static_cast<unsigned char>(c)));
  return out;
}

bool read_ref(std::span<const uint8_t> blob, uint32_t ref, ResourceId& out) {
  if (!(ref & 0x80000000u)) {
    if (ref == 0 || ref > 0xFFFF) return false;
    out = ResourceId::from(static_cast<uint16_t>(ref));
    return true;
  }
  uint32_t at = ref & 0x7FFFFFFFu;
  if (at > blob.size()) return false;
  qv::ByteReader r(blob.subspan(at));
  uint16_t len = r.u16();
  auto text = r.bytes(len);
  if (!r.ok() || len == 0) return false;
  out.ordinal = 0;
  out.name = upper(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  return true;
}

}  // namespace

std::optional<ResourceId> ResourceId::from_string(std::string_view s) {
  if (s.empty()) return std::nullopt;
  if (s[0] == '#') {
    uint32_t v = 0;
    if (s.size() < 2 || s.size() > 6) return std::nullopt;
    for (char c : s.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v == 0 || v > 0xFFFF) return std::nullopt;
    return from(static_cast<uint16_t>(v));
  }
  return ResourceId{0, upper(s)};
}

std::optional<ContainerView> ContainerView::parse(std::span<const uint8_t> blob) {
  qv::ByteReader r(blob);
  uint32_t magic = r.u32();
  uint16_t version = r.u16();
  r.u16();
  uint32_t count = r.u32();
  uint32_t total = r.u32();
  if (!r.ok() || magic != kContainerMagic || version != 1 || total > blob.size() || total < kHeaderSize)
    return std::nullopt;
  blob = blob.first(total);
  if (count > (total - kHeaderSize) / kEntrySize) return std::nullopt;
  ContainerView view;
  view.m_entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ResourceEntry e;
    uint32_t type_ref = r.u32();
    uint32_t name_ref = r.u32();
    e.language = r.u16();
    r.u16();
    uint32_t offset = r.u32();
    uint32_t size = r.u32();
    if (!r.ok() || offset > total || size > total - offset) return std::nullopt;
    if (!read_ref(blob, type_ref, e.type) || !read_ref(blob, name_ref, e.name)) return std::nullopt;
    e.data = blob.subspan(offset, size);
    view.m_entries.push_back(std::move(e));
  }
  return view;
}

const ResourceEntry* ContainerView::find(const ResourceId& type, const ResourceId& name, int language) const {
  const ResourceEntry* neutral = nullptr;
  const ResourceEntry* primary = nullptr;
  const ResourceEntry* first = nullptr;
  for (const ResourceEntry& e : m_entries) {
    if (!(e.type == type) || !(e.name == name)) continue;
    if (language >= 0 && e.language == language) return &e;
    if (!neutral && e.language == 0) neutral = &e;
    if (!primary && language > 0 && (e.language & 0x3FF) == (language & 0x3FF)) primary = &e;
    if (!first) first = &e;
  }
  if (neutral) return neutral;
  if (primary) return primary;
  return first;
}

bool ContainerWriter::contains(const ResourceId& type, const ResourceId& name, uint16_t language) const {
  for (const Item& it : m_items)
    if (it.type == type && it.name == name && it.language == language) return true;
  return false;
}

bool ContainerWriter::add(const ResourceId& type, const ResourceId& name, uint16_t language,
                          std::vector<uint8_t> data) {
  if (contains(type, name, language)) return false;
  m_items.push_back(Item{type, name, language, std::move(data)});
  return true;
}

std::vector<uint8_t> ContainerWriter::finish() const {
  qv::ByteWriter w;
  w.u32(kContainerMagic);
  w.u16(1);
  w.u16(0);
  w.u32(static_cast<uint32_t>(m_items.size()));
  w.u32(0);  // total, patched below
  size_t table = w.size();
  for (size_t i = 0; i < m_items.size(); ++i)
    for (size_t k = 0; k < kEntrySize; ++k) w.u8(0);
  auto put_string = [&](const ResourceId& id) -> uint32_t {
    if (id.ordinal) return id.ordinal;
    uint32_t at = static_cast<uint32_t>(w.size());
    w.u16(static_cast<uint16_t>(id.name.size()));
    w.bytes(std::span(reinterpret_cast<const uint8_t*>(id.name.data()), id.name.size()));
    return 0x80000000u | at;
  };
  for (size_t i = 0; i < m_items.size(); ++i) {
    const Item& it = m_items[i];
    uint32_t type_ref = put_string(it.type);
    uint32_t name_ref = put_string(it.name);
    w.align(4);
    uint32_t offset = static_cast<uint32_t>(w.size());
    w.bytes(it.data);
    size_t e = table + i * kEntrySize;
    w.put_u32_at(e, type_ref);
    w.put_u32_at(e + 4, name_ref);
    w.put_u32_at(e + 8, it.language);
    w.put_u32_at(e + 12, offset);
    w.put_u32_at(e + 16, static_cast<uint32_t>(it.data.size()));
  }
  w.align(4);
  w.put_u32_at(12, static_cast<uint32_t>(w.size()));
  return std::move(w.data());
}

}  // namespace qv::resource
