#pragma once
// The rich-text control's document: one element per position (a character,
// a paragraph end, a line break, a picture, a table cell's end, a row's start
// or end), each with its character format and its paragraph's alignment.
// Positions, selections and searches count elements.

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv::richtext {

enum class Kind : uint8_t { Char, Par, Line, Pict, Cell, RowStart, RowEnd };
enum class Align : uint8_t { Left, Center, Right, Justify };

struct CharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int8_t vert = 0;             // 1 superscript, -1 subscript
  uint16_t font = 0;           // index in the font table
  uint16_t halfPoints = 24;    // size
  uint32_t color = 0;          // 0x00BBGGRR
  uint64_t Key() const;
  bool operator==(const CharFormat&) const = default;
};

struct Picture {
  bool jpeg = false;           // else PNG
  std::vector<uint8_t> data;   // the file's bytes
  int width = 0, height = 0;   // pixels
  int goalWidth = 0, goalHeight = 0;  // twips at 100 %
  int scaleX = 100, scaleY = 100;     // percent
};

struct RowFormat {
  std::vector<int> cellRight;  // right edge of each cell, twips from the left
};

// Declared without member initialisers, so that readers can make room for a
// run of elements without clearing it first: write Elem{} for a cleared one.
// Eight bytes: a picture's or a row format's index (Kind::Pict and
// Kind::RowStart) keeps its high half where a character keeps its code, so
// an element that is no character compares unequal to any text only by its
// kind. Write the index after the code.
struct Elem {
  char16_t ch;                 // Kind::Char; the index's high half otherwise
  Kind kind;
  Align align;
  uint16_t format;
  uint16_t refLow;             // the index's low half
  uint32_t Ref() const { return uint32_t(ch) << 16 | refLow; }
  void SetRef(uint32_t ref) {
    ch = static_cast<char16_t>(ref >> 16);
    refLow = static_cast<uint16_t>(ref);
  }
};
static_assert(sizeof(Elem) == 8);

// Makes room for elements without setting them: a reader that writes a run
// of characters takes room for the longest run first, then gives back what
// the run did not use, and clearing that room first would touch it twice.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using ElemVector = std::vector<Elem, UnsetAllocator<Elem>>;

class RichDocument {
 public:
  RichDocument();
  void Clear();

  uint16_t FormatIndex(const CharFormat& f);
  uint16_t FontIndex(const std::string& face);

  // Elements as positions count them. Edits leave a gap in elems at the
  // last edited position, so a run of edits moving forward through a long
  // document (the pictures put in place of their tags) moves each element
  // once, not once per edit; readers that fill elems start from Clear.
  size_t Length() const { return elems.size() - m_gapLength; }
  const Elem& At(size_t i) const { return i < m_gapAt ? elems[i] : elems[i + m_gapLength]; }
  // The elements from position i (below Length()) that lie together, up to
  // the gap or the end: the first of them, and their count in *count.
  const Elem* Stretch(size_t i, size_t* count) const {
    if (i < m_gapAt) {
      *count = m_gapAt - i;
      return elems.data() + i;
    }
    *count = elems.size() - m_gapLength - i;
    return elems.data() + i + m_gapLength;
  }
  // The plain text of a range (paragraph ends and rows as line feeds, line
  // breaks as vertical tabs, cells as tabs, pictures as U+FFFC).
  std::u16string Text(size_t from, size_t count) const;
  // The first position at or after from where text starts, or -1.
  long Find(const std::u16string& text, size_t from, bool matchCase) const;
  void Erase(size_t from, size_t count);
  // Inserts a picture at a position (clamped to the end) with the format of
  // the element before it.
  void InsertPicture(size_t at, Picture picture);
  // Inserts plain text at a position (line feeds become paragraph ends).
  void InsertText(size_t at, const std::u16string& text);

  static char16_t PlainChar(const Elem& e);

  ElemVector elems;
  std::vector<CharFormat> formats;
  std::vector<std::string> fonts;   // cp1252 face names
  std::vector<Picture> pictures;
  std::vector<RowFormat> rows;

 private:
  // Moves the gap to start at position at.
  void MoveGap(size_t at);
  // Room for count elements at position at (the gap, grown when needed).
  Elem* Open(size_t at, size_t count);

  std::unordered_map<uint64_t, uint16_t> m_formatIndex;
  size_t m_gapAt = 0;      // position where the gap starts
  size_t m_gapLength = 0;  // unused elements in elems there
};

}  // namespace qv::richtext
