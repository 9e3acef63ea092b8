// Menu templates, accelerator tables, string table blocks and icon groups.

#include "base/codepage.h"
#include "base/bytes.h"
#include "resource/templates.h"

namespace qv::resource {


// ------------------------------------------------------------------ menus

namespace {

bool read_menu_items(qv::ByteReader& r, std::vector<MenuItem>& out, int depth) {
  if (depth > kMaxMenuDepth) return false;
  for (;;) {
    MenuItem item;
    uint16_t flags = r.u16();
    if (!r.ok()) return false;
    item.popup = (flags & kMenuPopup) != 0;
    if (!item.popup) item.id = r.u16();
    std::u16string text;
    if (!r.utf16z(text)) return false;
    item.text = utf16_to_cp1252(text);
    item.flags = static_cast<uint16_t>(flags & ~(kMenuPopup | kMenuEnd));
    if (item.popup && !read_menu_items(r, item.children, depth + 1)) return false;
    out.push_back(std::move(item));
    if (flags & kMenuEnd) return true;
  }
}

void write_menu_items(qv::ByteWriter& w, const std::vector<MenuItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    uint16_t flags = item.flags;
    if (item.popup) flags |= kMenuPopup;
    if (i + 1 == items.size()) flags |= kMenuEnd;
    w.u16(flags);
    if (!item.popup) w.u16(item.id);
    w.utf16z(cp1252_to_utf16(item.text));
    if (item.popup) write_menu_items(w, item.children);
  }
}

}  // namespace

std::optional<MenuTemplate> parse_menu_template(std::span<const uint8_t> bytes) {
  qv::ByteReader r(bytes);
  uint16_t version = r.u16();
  uint16_t offset = r.u16();
  if (!r.ok() || version != 0) return std::nullopt;
  r.bytes(offset);
  MenuTemplate m;
  // An empty menu is a header alone.
  if (r.ok() && r.at_end()) return m;
  if (!read_menu_items(r, m.items, 0)) return std::nullopt;
  return m;
}

std::vector<uint8_t> write_menu_template(const MenuTemplate& m) {
  qv::ByteWriter w;
  w.u16(0);
  w.u16(0);
  write_menu_items(w, m.items);
  return std::move(w.data());
}

// ----------------------------------------------------------- accelerators

std::optional<std::vector<Accelerator>> parse_accelerators(std::span<const uint8_t> bytes) {
  if (bytes.size() % 8) return std::nullopt;
  qv::ByteReader r(bytes);
  std::vector<Accelerator> out;
  out.reserve(bytes.size() / 8);
  while (!r.at_end()) {
    uint16_t flags = r.u16();
    Accelerator a;
    a.key = r.u16();
    a.cmd = r.u16();
    r.u16();
    a.flags = static_cast<uint8_t>(flags & 0x7F);
    out.push_back(a);
    if (flags & 0x80) break;
  }
  return out;
}

std::vector<uint8_t> write_accelerators(const std::vector<Accelerator>& table) {
  qv::ByteWriter w;
  for (size_t i = 0; i < table.size(); ++i) {
    w.u16(static_cast<uint16_t>(table[i].flags | (i + 1 == table.size() ? 0x80 : 0)));
    w.u16(table[i].key);
    w.u16(table[i].cmd);
    w.u16(0);
  }
  return std::move(w.data());
}

// ---------------------------------------------------------- string blocks

std::vector<uint8_t> write_string_block(const std::u16string (&strings)[16]) {
  qv::ByteWriter w;
  for (const std::u16string& s : strings) {
    w.u16(static_cast<uint16_t>(s.size()));
    w.utf16(s);
  }
  return std::move(w.data());
}

std::optional<std::u16string_view> string_in_block(std::span<const uint8_t> block, unsigned index) {
  if (index > 15) return std::nullopt;
  qv::ByteReader r(block);
  for (unsigned i = 0;; ++i) {
    uint16_t len = r.u16();
    auto chars = r.bytes(size_t{len} * 2);
    if (!r.ok()) return std::nullopt;
    if (i == index) {
      // The block is 2-aligned inside the container, and char16_t needs no
      // more than that.
      if (reinterpret_cast<uintptr_t>(chars.data()) % alignof(char16_t)) return std::nullopt;
      return std::u16string_view(reinterpret_cast<const char16_t*>(chars.data()), len);
    }
  }
}

// ------------------------------------------------------------ icon groups

std::optional<std::vector<IconGroupEntry>> parse_icon_group(std::span<const uint8_t> bytes, bool cursor) {
  qv::ByteReader r(bytes);
  uint16_t reserved = r.u16();
  uint16_t type = r.u16();
  uint16_t count = r.u16();
  if (!r.ok() || reserved != 0 || type != (cursor ? 2 : 1) || count > r.left() / 14) return std::nullopt;
  std::vector<IconGroupEntry> out(count);
  for (IconGroupEntry& e : out) {
    if (cursor) {
      e.width = r.u16();
      e.height = r.u16();
    } else {
      e.width = r.u8();
      e.height = r.u8();
      e.color_count = r.u8();
      r.u8();
    }
    e.planes = r.u16();
    e.bit_count = r.u16();
    e.bytes = r.u32();
    e.id = r.u16();
  }
  if (!r.ok()) return std::nullopt;
  return out;
}

std::vector<uint8_t> write_icon_group(const std::vector<IconGroupEntry>& entries, bool cursor) {
  qv::ByteWriter w;
  w.u16(0);
  w.u16(cursor ? 2 : 1);
  w.u16(static_cast<uint16_t>(entries.size()));
  for (const IconGroupEntry& e : entries) {
    if (cursor) {
      w.u16(e.width);
      w.u16(e.height);
    } else {
      w.u8(static_cast<uint8_t>(e.width));
      w.u8(static_cast<uint8_t>(e.height));
      w.u8(e.color_count);
      w.u8(0);
    }
    w.u16(e.planes);
    w.u16(e.bit_count);
    w.u32(e.bytes);
    w.u16(e.id);
  }
  return std::move(w.data());
}

}  // namespace qv::resource
