/*
 * Keeps a document as one array of fixed-size elements with a movable gap, so that edits close
 * together move few elements. Erasing widens the gap and inserting fills it from the front, both
 * after MoveGap has brought it to the position. Reading and searching count positions as if the
 * gap were not there. Elements hold only indexes into the format, picture and row tables, which
 * edits never shrink; Clear empties them all together.
 */
#include "RichDocument.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qv::richtext {

namespace {

// Lower case for ASCII and Latin-1 letters, 0xC9 becoming 0xE9. 0xD7 is left out because it is the
// multiplication sign, and adding 32 would make it the division sign.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

}  // namespace

uint64_t CharFormat::Key() const {
  // Each field has its own bits: flags 0 to 2, vert 3 and 4 (-1 is stored as 3), font from 5, size
  // from 21, colour from 37. A wider field would run into the next one.
  return uint64_t(bold) | uint64_t(italic) << 1 | uint64_t(underline) << 2 | uint64_t(uint8_t(vert) & 3) << 3 |
         uint64_t(font) << 5 | uint64_t(halfPoints) << 21 | uint64_t(color & 0xFFFFFF) << 37;
}

RichDocument::RichDocument() { Clear(); }

void RichDocument::Clear() {
  elems.clear();
  m_gapAt = 0;
  m_gapLength = 0;
  formats.clear();
  fonts.assign(1, "Arial");
  pictures.clear();
  rows.clear();
  m_formatIndex.clear();
  // Puts the default format at index 0, which a cleared element refers to. The index map must be
  // empty by now, or the old key would be found and nothing added to formats.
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
          // Without the unsigned cast, a signed char above 0x7F would widen to 0xFFxx and miss
          // Fold's Latin-1 range.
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
  const size_t length = Length();
  if (from >= length) return out;
  // Clamped by subtraction, as from + count could wrap for a very large count.
  count = std::min(count, length - from);
  out.reserve(count);
  for (size_t i = from; i < from + count; ++i) out.push_back(PlainChar(At(i)));
  return out;
}

long RichDocument::Find(const std::u16string& text, size_t from, bool matchCase) const {
  const size_t length = Length();
  if (text.empty() || from >= length || text.size() > length - from) return -1;
  const size_t last = length - text.size();
  const char16_t first = matchCase ? text[0] : Fold(text[0]);
  auto plain = [matchCase](const Elem& e) {
    const char16_t c = e.kind == Kind::Char ? e.ch : PlainChar(e);
    return matchCase ? c : Fold(c);
  };
  // A first character no other element stands for, and its upper case
  // when the case does not count.
  const bool charOnly = first != u'\n' && first != u'\v' && first != u'\t' && first != 0xFFFC && first != 0xFEFF;
  char16_t other = first;
  if (!matchCase && ((first >= u'a' && first <= u'z') || (first >= 0xE0 && first <= 0xFE && first != 0xF7)))
    other = static_cast<char16_t>(first - 32);
  // The first character is looked for in each stretch before or after the
  // gap, element by element without the gap's test.
  for (size_t i = from; i <= last;) {
    const bool before = i < m_gapAt;
    // Shifted so that base[i] is position i on either side: with a gap of 3 at position 5,
    // position 5 reads elems[8].
    const Elem* base = before ? elems.data() : elems.data() + m_gapLength;
    const size_t end = before ? std::min(m_gapAt, last + 1) : last + 1;
    if (charOnly) {
      // Only a character element can match: its code against the one or two
      // it may be, the code first (it rules out nearly every element).
      while (i < end && !((base[i].ch == first || base[i].ch == other) && base[i].kind == Kind::Char)) ++i;
    } else {
      while (i < end && plain(base[i]) != first) ++i;
    }
    // Either the gap was reached, and the next pass goes on behind it, or i has passed last and
    // the loop ends.
    if (i == end) continue;
    // The rest is read through At, since a match may begin before the gap and end after it.
    size_t k = 1;
    while (k < text.size() && plain(At(i + k)) == (matchCase ? text[k] : Fold(text[k]))) ++k;
    if (k == text.size()) return static_cast<long>(i);
    ++i;
  }
  return -1;
}

// Needs at to be no more than Length(). With a gap of 4 at 10, moving to 7 copies slots 7 to 9
// into 11 to 13.
void RichDocument::MoveGap(size_t at) {
  if (m_gapLength == 0) {
    m_gapAt = at;
    return;
  }
  Elem* data = elems.data();
  if (at < m_gapAt) {
    // Elements [at, gap) go behind the gap.
    std::memmove(data + at + m_gapLength, data + at, (m_gapAt - at) * sizeof(Elem));
  } else if (at > m_gapAt) {
    // Elements after the gap up to at come before it.
    std::memmove(data + m_gapAt, data + m_gapAt + m_gapLength, (at - m_gapAt) * sizeof(Elem));
  }
  m_gapAt = at;
}

// The caller must fill all count elements, which already belong to the document, before elems
// changes again and the pointer goes stale.
Elem* RichDocument::Open(size_t at, size_t count) {
  MoveGap(at);
  if (m_gapLength < count) {
    // A larger gap: the elements after it move once.
    const size_t grow = std::max(count - m_gapLength, elems.size() / 8 + 16);
    elems.insert(elems.begin() + static_cast<ptrdiff_t>(m_gapAt + m_gapLength), grow, Elem{});
    m_gapLength += grow;
  }
  Elem* room = elems.data() + m_gapAt;
  m_gapAt += count;
  m_gapLength -= count;
  return room;
}

void RichDocument::Erase(size_t from, size_t count) {
  const size_t length = Length();
  if (from >= length) return;
  count = std::min(count, length - from);
  MoveGap(from);
  m_gapLength += count;
}

void RichDocument::InsertPicture(size_t at, Picture picture) {
  at = std::min(at, Length());
  Elem e{};
  if (at > 0) e = At(at - 1);
  else if (Length() > 0) e = At(0);
  e.kind = Kind::Pict;
  e.ch = 0;
  // The index is taken before the push, so it names the slot the picture is about to get.
  e.SetRef(static_cast<uint32_t>(pictures.size()));
  pictures.push_back(std::move(picture));
  *Open(at, 1) = e;
}

void RichDocument::InsertText(size_t at, const std::u16string& text) {
  at = std::min(at, Length());
  Elem base{};
  if (at > 0) base = At(at - 1);
  else if (Length() > 0) base = At(0);
  // The neighbour may be a picture or row start, whose index must not be carried into the new
  // text.
  base.SetRef(0);
  size_t count = 0;
  // Must leave out the same characters as the loop below, which writes exactly this many elements.
  for (char16_t c : text) count += c != u'\r';
  if (count == 0) return;
  Elem* out = Open(at, count);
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
      // A tab stays a character here and does not become a cell end.
      e.kind = Kind::Char;
      e.ch = c;
    }
    *out++ = e;
  }
}

}  // namespace qv::richtext
