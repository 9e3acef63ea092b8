// DLGTEMPLATE and DLGTEMPLATEEX: items start on DWORD boundaries from the
// template's start, strings are NUL-terminated UTF-16, and a 0xFFFF word
// introduces an ordinal.

#include <algorithm>

#include "base/codepage.h"
#include "base/bytes.h"
#include "resource/templates.h"

namespace qv::resource {


namespace {

bool read_text(qv::ByteReader& r, std::string& out) {
  std::u16string s;
  if (!r.utf16z(s)) return false;
  out = utf16_to_cp1252(s);
  return true;
}

bool read_name(qv::ByteReader& r, NameOrOrdinal& out) {
  uint16_t first = r.u16();
  if (!r.ok()) return false;
  if (first == 0) {
    out = NameOrOrdinal::none();
    return true;
  }
  if (first == 0xFFFF) {
    uint16_t id = r.u16();
    out = NameOrOrdinal::of(id);
    return r.ok();
  }
  std::u16string s(1, static_cast<char16_t>(first));
  std::u16string rest;
  if (!r.utf16z(rest)) return false;
  s += rest;
  out = NameOrOrdinal::of(utf16_to_cp1252(s));
  return true;
}

void write_name(qv::ByteWriter& w, const NameOrOrdinal& n) {
  switch (n.kind) {
    case NameOrOrdinal::Kind::None:
      w.u16(0);
      break;
    case NameOrOrdinal::Kind::Ordinal:
      w.u16(0xFFFF);
      w.u16(n.ordinal);
      break;
    case NameOrOrdinal::Kind::String:
      w.utf16z(cp1252_to_utf16(n.text));
      break;
  }
}

}  // namespace

std::optional<DialogTemplate> parse_dialog_template(std::span<const uint8_t> bytes) {
  qv::ByteReader r(bytes);
  DialogTemplate t;
  uint16_t count = 0;
  if (bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF) {
    t.extended = true;
    r.u32();
    t.help_id = r.u32();
    t.ex_style = r.u32();
    t.style = r.u32();
  } else {
    t.style = r.u32();
    t.ex_style = r.u32();
  }
  count = r.u16();
  t.x = r.i16();
  t.y = r.i16();
  t.cx = r.i16();
  t.cy = r.i16();
  if (!r.ok() || !read_name(r, t.menu) || !read_name(r, t.window_class) || !read_text(r, t.title)) return std::nullopt;
  if (t.style & kDsSetFont) {
    t.point_size = r.u16();
    if (t.extended) {
      t.weight = r.u16();
      t.italic = r.u8();
      t.charset = r.u8();
    }
    if (!r.ok() || !read_text(r, t.face)) return std::nullopt;
  }
  // Each item takes at least 18 bytes: the count cannot ask for more than that.
  t.items.reserve(std::min<size_t>(count, r.left() / 18 + 1));
  for (uint16_t i = 0; i < count; ++i) {
    r.align(4);
    DialogItem item;
    if (t.extended) {
      item.help_id = r.u32();
      item.ex_style = r.u32();
      item.style = r.u32();
    } else {
      item.style = r.u32();
      item.ex_style = r.u32();
    }
    item.x = r.i16();
    item.y = r.i16();
    item.cx = r.i16();
    item.cy = r.i16();
    item.id = t.extended ? r.u32() : r.u16();
    if (!r.ok() || !read_name(r, item.window_class) || !read_name(r, item.title)) return std::nullopt;
    // An item's title has no "absent": a zero word is the empty text.
    if (item.title.kind == NameOrOrdinal::Kind::None) item.title = NameOrOrdinal::of(std::string());
    uint16_t extra = r.u16();
    if (!r.ok()) return std::nullopt;
    // The classic form counts its own size word; the extended form does not.
    size_t data_size = extra;
    if (!t.extended && extra) {
      if (extra < 2) return std::nullopt;
      data_size = extra - 2u;
    }
    auto data = r.bytes(data_size);
    if (!r.ok()) return std::nullopt;
    item.creation_data.assign(data.begin(), data.end());
    t.items.push_back(std::move(item));
  }
  return t;
}

std::vector<uint8_t> write_dialog_template(const DialogTemplate& t) {
  qv::ByteWriter w;
  if (t.extended) {
    w.u16(1);
    w.u16(0xFFFF);
    w.u32(t.help_id);
    w.u32(t.ex_style);
    w.u32(t.style);
  } else {
    w.u32(t.style);
    w.u32(t.ex_style);
  }
  w.u16(static_cast<uint16_t>(t.items.size()));
  w.u16(static_cast<uint16_t>(t.x));
  w.u16(static_cast<uint16_t>(t.y));
  w.u16(static_cast<uint16_t>(t.cx));
  w.u16(static_cast<uint16_t>(t.cy));
  write_name(w, t.menu);
  write_name(w, t.window_class);
  w.utf16z(cp1252_to_utf16(t.title));
  if (t.style & kDsSetFont) {
    w.u16(t.point_size);
    if (t.extended) {
      w.u16(t.weight);
      w.u8(t.italic);
      w.u8(t.charset);
    }
    w.utf16z(cp1252_to_utf16(t.face));
  }
  for (const DialogItem& item : t.items) {
    w.align(4);
    if (t.extended) {
      w.u32(item.help_id);
      w.u32(item.ex_style);
      w.u32(item.style);
    } else {
      w.u32(item.style);
      w.u32(item.ex_style);
    }
    w.u16(static_cast<uint16_t>(item.x));
    w.u16(static_cast<uint16_t>(item.y));
    w.u16(static_cast<uint16_t>(item.cx));
    w.u16(static_cast<uint16_t>(item.cy));
    if (t.extended)
      w.u32(item.id);
    else
      w.u16(static_cast<uint16_t>(item.id));
    write_name(w, item.window_class);
    write_name(w, item.title);
    if (item.creation_data.empty()) {
      w.u16(0);
    } else {
      w.u16(static_cast<uint16_t>(item.creation_data.size() + (t.extended ? 0 : 2)));
      w.bytes(item.creation_data);
    }
  }
  return std::move(w.data());
}

}  // namespace qv::resource
