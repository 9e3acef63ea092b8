#include "RichDocument.h"

#include <algorithm>
#include <cstddef>

namespace qv::richtext {

namespace {

char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

}  // namespace

uint64_t CharFormat::Key() const {
  return uint64_t(bold) | uint64_t(italic) << 1 | uint64_t(underline) << 2 | uint64_t(uint8_t(vert) & 3) << 3 |
         uint64_t(font) << 5 | uint64_t(halfPoints) << 21 | uint64_t(color & 0xFFFFFF) << 37;
}

RichDocument::RichDocument() { Clear(); }

void RichDocument::Clear() {
  elems.clear();
  formats.clear();
  fonts.assign(1, "Arial");
  pictures.clear();
  rows.clear();
  m_formatIndex.clear();
  FormatIndex(CharFormat{});
}

uint16_t RichDocument::FormatIndex(const CharFormat& f) {
  const uint64_t key = f.Key();
  auto it = m_formatIndex.find(key);
  if (it != m_formatIndex.end()) return it->second;
  // Past 65,535 formats the last one stands for the rest.
  if (formats.size() >= 0xFFFF) return static_cast<uint16_t>(formats.size() - 1);
  formats.push_back(f);
  const auto index = static_cast<uint16_t>(formats.size() - 1);
  m_formatIndex.emplace(key, index);
  return index;
}

uint16_t RichDocument::FontIndex(const std::string& face) {
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i].size() == face.size() &&
        std::equal(face.begin(), face.end(), fonts[i].begin(), [](char a, char b) {
          return Fold(static_cast<unsigned char>(a)) == Fold(static_cast<unsigned char>(b));
        }))
      return static_cast<uint16_t>(i);
  }
  if (fonts.size() >= 0xFFFF) return 0;
  fonts.push_back(face);
  return static_cast<uint16_t>(fonts.size() - 1);
}

char16_t RichDocument::PlainChar(const Elem& e) {
  switch (e.kind) {
    case Kind::Char: return e.ch;
    case Kind::Par:
    case Kind::RowEnd: return u'\n';
    case Kind::Line: return u'\v';
    case Kind::Pict: return 0xFFFC;
    case Kind::Cell: return u'\t';
    case Kind::RowStart: return 0xFEFF;
  }
  return 0;
}

std::u16string RichDocument::Text(size_t from, size_t count) const {
  std::u16string out;
  if (from >= elems.size()) return out;
  count = std::min(count, elems.size() - from);
  out.reserve(count);
  for (size_t i = from; i < from + count; ++i) out.push_back(PlainChar(elems[i]));
  return out;
}

long RichDocument::Find(const std::u16string& text, size_t from, bool matchCase) const {
  if (text.empty() || from >= elems.size() || text.size() > elems.size() - from) return -1;
  const size_t last = elems.size() - text.size();
  const char16_t first = matchCase ? text[0] : Fold(text[0]);
  for (size_t i = from; i <= last; ++i) {
    char16_t c = PlainChar(elems[i]);
    if ((matchCase ? c : Fold(c)) != first) continue;
    size_t k = 1;
    for (; k < text.size(); ++k) {
      char16_t a = PlainChar(elems[i + k]);
      if (matchCase ? a != text[k] : Fold(a) != Fold(text[k])) break;
    }
    if (k == text.size()) return static_cast<long>(i);
  }
  return -1;
}

void RichDocument::Erase(size_t from, size_t count) {
  if (from >= elems.size()) return;
  count = std::min(count, elems.size() - from);
  elems.erase(elems.begin() + static_cast<ptrdiff_t>(from), elems.begin() + static_cast<ptrdiff_t>(from + count));
}

void RichDocument::InsertPicture(size_t at, Picture picture) {
  at = std::min(at, elems.size());
  Elem e;
  if (at > 0) e = elems[at - 1];
  else if (!elems.empty()) e = elems[0];
  e.kind = Kind::Pict;
  e.ch = 0;
  e.ref = static_cast<uint32_t>(pictures.size());
  pictures.push_back(std::move(picture));
  elems.insert(elems.begin() + static_cast<ptrdiff_t>(at), e);
}

void RichDocument::InsertText(size_t at, const std::u16string& text) {
  at = std::min(at, elems.size());
  Elem base;
  if (at > 0) base = elems[at - 1];
  else if (!elems.empty()) base = elems[0];
  base.ref = 0;
  std::vector<Elem> add;
  add.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\r') continue;
    Elem e = base;
    if (c == u'\n') {
      e.kind = Kind::Par;
      e.ch = 0;
    } else if (c == u'\v') {
      e.kind = Kind::Line;
      e.ch = 0;
    } else {
      e.kind = Kind::Char;
      e.ch = c;
    }
    add.push_back(e);
  }
  elems.insert(elems.begin() + static_cast<ptrdiff_t>(at), add.begin(), add.end());
}

}  // namespace qv::richtext
