/*
 * Turns RTF text into the elements, formats, fonts, rows and pictures of a rich-text document in
 * one forward pass, with no token list in between. Run walks the bytes and keeps a stack with one
 * State per open group; control words go through ControlWord to Apply, other bytes through Byte,
 * and the destination on top of the stack decides what they mean. Text, breaks and pictures all
 * reach the document through Place, which also opens and closes table rows. Font and colour
 * numbers are looked up the moment they are used, so both tables have to stand before the text
 * that refers to them.
 */
#include "RichRtfReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/codepage.h"

namespace qv::richtext {

namespace {

// What the bytes of a group are read as. FontTable is the space between entries, where bytes are
// ignored; a group opened inside it becomes a FontEntry.
enum class Dest : uint8_t { Text, FontTable, FontEntry, ColourTable, Picture, Skip };

struct State {
  CharFormat format;
  Align align = Align::Left;
  bool inTable = false;
  int uc = 1;
  Dest dest = Dest::Text;
};

// Counts the base state too, so 999 groups may be open at once; one more fails the whole text.
constexpr size_t kMaxDepth = 1000;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class RtfReader {
 public:
  RtfReader(std::string_view rtf, RichDocument& doc) : m_rtf(rtf), m_doc(doc) {}

  bool Run() {
    // Emptied before the signature is checked, so the former content is gone even when the text
    // turns out not to be RTF.
    m_doc.Clear();
    m_doc.fonts.clear();
    if (m_rtf.substr(0, 5) != "{\\rtf") return false;
    // A base state below the document's own group: Top() stays valid after the last closing brace,
    // and a stack size of 1 means that all groups are closed.
    m_stack.push_back(State{});
    size_t i = 0;
    const size_t n = m_rtf.size();
    while (i < n) {
      const char c = m_rtf[i];
      if (c == '{') {
        if (m_stack.size() >= kMaxDepth) return Fail();
        m_stack.push_back(m_stack.back());
        // Only a group directly inside the font table starts an entry. A group nested in an entry
        // inherits FontEntry, and so leaves the number and name gathered so far alone.
        if (Top().dest == Dest::FontTable) {
          Top().dest = Dest::FontEntry;
          m_fontNumber = -1;
          m_fontName.clear();
        }
        ++i;
      } else if (c == '}') {
        if (m_stack.size() <= 1) return Fail();
        EndGroup();
        ++i;
        if (m_stack.size() == 1) break;  // the document's group ends
      } else if (c == '\\') {
        i = ControlWord(i + 1);
      } else if (c == '\r' || c == '\n' || c == 0) {
        ++i;
      } else {
        Byte(static_cast<unsigned char>(c));
        ++i;
      }
    }
    // Text that ends with groups still open is refused, and what was read of it is cleared.
    if (m_stack.size() != 1) return Fail();
    if (m_doc.fonts.empty()) m_doc.fonts.push_back("Arial");
    if (m_inRow) EndRow();
    for (CharFormat& f : m_doc.formats)
      if (f.font >= m_doc.fonts.size()) f.font = 0;
    return true;
  }

 private:
  State& Top() { return m_stack.back(); }

  bool Fail() {
    m_doc.Clear();
    return false;
  }

  // A font or picture is finished when its outermost group closes, not at the end of a group
  // nested in it. The state is popped first, so a picture's element takes the format and alignment
  // of the text around it.
  void EndGroup() {
    const State ending = m_stack.back();
    m_stack.pop_back();
    if (ending.dest == Dest::FontEntry && Top().dest != Dest::FontEntry) FinishFont();
    if (ending.dest == Dest::Picture && Top().dest != Dest::Picture) FinishPicture();
  }

  // Reads a control word or symbol after the backslash; returns where the
  // text goes on.
  size_t ControlWord(size_t i) {
    const size_t n = m_rtf.size();
    if (i >= n) return n;
    const char c = m_rtf[i];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      if (c == '\'') {
        int hi = i + 1 < n ? HexValue(m_rtf[i + 1]) : -1;
        int lo = i + 2 < n ? HexValue(m_rtf[i + 2]) : -1;
        if (hi < 0 || lo < 0) return i + 1;
        if (m_skipChars > 0) --m_skipChars;
        else Byte(static_cast<unsigned char>(hi * 16 + lo), true);
        return i + 3;
      }
      if (c == '*') {
        // Set before the destination's own word is read, so Apply ignores that word and the rest
        // of the group, nested groups included.
        Top().dest = Dest::Skip;
        return i + 1;
      }
      if (c == '~') Char(0xA0);
      else if (c == '_') Char(u'-');
      else if (c == '\\' || c == '{' || c == '}') Char(static_cast<char16_t>(c));
      else if (c == '\r' || c == '\n') Paragraph();
      return i + 1;
    }
    // A word is cut at 32 letters, but its remaining letters are still consumed, or they would
    // show up as text.
    std::string word;
    while (i < n && std::isalpha(static_cast<unsigned char>(m_rtf[i])) && word.size() < 32) word.push_back(m_rtf[i++]);
    while (i < n && std::isalpha(static_cast<unsigned char>(m_rtf[i]))) ++i;
    bool hasValue = false;
    bool negative = false;
    long value = 0;
    if (i < n && m_rtf[i] == '-') {
      negative = true;
      ++i;
    }
    int digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(m_rtf[i]))) {
      // Nine digits fit a 32-bit long; later ones are consumed without effect, so 12345678901
      // reads as 123456789.
      if (++digits <= 9) value = value * 10 + (m_rtf[i] - '0');
      hasValue = true;
      ++i;
    }
    if (negative) value = -value;
    // One space belongs to the control word; a second one is text.
    if (i < n && m_rtf[i] == ' ') ++i;
    Apply(word, hasValue, value);
    return i;
  }

  void Apply(const std::string& w, bool hasValue, long v) {
    State& s = Top();
    if (s.dest == Dest::Skip) return;
    if (w == "u") {
      if (s.dest == Dest::Text || s.dest == Dest::FontEntry) Char(static_cast<char16_t>(static_cast<int16_t>(v)), true);
      m_skipChars = s.uc;
      return;
    }
    if (w == "uc") {
      s.uc = static_cast<int>(std::clamp(v, 0L, 10L));
      return;
    }
    // Picture words end here, so none of them can change the text format. A word naming another
    // picture kind marks the picture as unusable, and FinishPicture then drops it.
    if (s.dest == Dest::Picture) {
      Picture& p = m_picture;
      if (w == "pngblip") m_pictureKind = 1;
      else if (w == "jpegblip") m_pictureKind = 2;
      else if (w == "picw") p.width = static_cast<int>(v);
      else if (w == "pich") p.height = static_cast<int>(v);
      else if (w == "picwgoal") p.goalWidth = static_cast<int>(v);
      else if (w == "pichgoal") p.goalHeight = static_cast<int>(v);
      else if (w == "picscalex") p.scaleX = static_cast<int>(std::clamp(v, 1L, 1000L));
      else if (w == "picscaley") p.scaleY = static_cast<int>(std::clamp(v, 1L, 1000L));
      else if (w != "bin") m_pictureOther = m_pictureOther || w.find("blip") != std::string::npos || w == "wmetafile" ||
                                                w == "emfblip" || w == "dibitmap" || w == "wbitmap" || w == "macpict";
      return;
    }
    if (w == "fonttbl") {
      s.dest = Dest::FontTable;
      return;
    }
    if (w == "colortbl") {
      s.dest = Dest::ColourTable;
      m_red = m_green = m_blue = 0;
      return;
    }
    if (w == "pict") {
      s.dest = Dest::Picture;
      m_picture = Picture{};
      m_pictureKind = 0;
      m_pictureOther = false;
      m_hex = -1;
      return;
    }
    if (w == "stylesheet" || w == "info" || w == "header" || w == "footer" || w == "headerl" || w == "headerr" ||
        w == "footerl" || w == "footerr" || w == "fldinst" || w == "pntext" || w == "listtable" ||
        w == "listoverridetable" || w == "rsidtbl" || w == "generator" || w == "xmlnstbl" || w == "filetbl" ||
        w == "revtbl" || w == "footnote" || w == "object" || w == "shppict" || w == "nonshppict") {
      // The group of \shppict is read on as text, so that a \pict inside it is found; the other
      // words here skip their group.
      s.dest = w == "shppict" ? Dest::Text : Dest::Skip;
      return;
    }
    if (s.dest == Dest::FontEntry) {
      if (w == "f") m_fontNumber = v;
      return;
    }
    if (s.dest == Dest::ColourTable) {
      if (w == "red") m_red = static_cast<uint32_t>(std::clamp(v, 0L, 255L));
      else if (w == "green") m_green = static_cast<uint32_t>(std::clamp(v, 0L, 255L));
      else if (w == "blue") m_blue = static_cast<uint32_t>(std::clamp(v, 0L, 255L));
      return;
    }
    if (s.dest != Dest::Text) return;
    CharFormat& f = s.format;
    // A switch without a number is on: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasValue || v != 0;
    if (w == "par") Paragraph();
    else if (w == "line") Push(Kind::Line);
    else if (w == "tab") Char(u'\t');
    else if (w == "plain") f = CharFormat{};
    else if (w == "b") f.bold = on;
    else if (w == "i") f.italic = on;
    else if (w == "ul") f.underline = on;
    else if (w == "ulnone") f.underline = false;
    else if (w == "super") f.vert = 1;
    else if (w == "sub") f.vert = -1;
    else if (w == "nosupersub") f.vert = 0;
    else if (w == "up") f.vert = on ? 1 : 0;
    else if (w == "dn") f.vert = on ? -1 : 0;
    else if (w == "f") f.font = static_cast<uint16_t>(FontSlot(v));
    else if (w == "fs") f.halfPoints = static_cast<uint16_t>(std::clamp(hasValue ? v : 24L, 2L, 3276L));
    else if (w == "cf") f.color = v >= 0 && static_cast<size_t>(v) < m_colours.size() ? m_colours[static_cast<size_t>(v)] : 0;
    else if (w == "pard") s.align = Align::Left, s.inTable = false;
    else if (w == "ql") s.align = Align::Left;
    else if (w == "qc") s.align = Align::Center;
    else if (w == "qr") s.align = Align::Right;
    else if (w == "qj") s.align = Align::Justify;
    else if (w == "intbl") s.inTable = true;
    else if (w == "trowd") m_rowFormat.cellRight.clear(), m_rowPending = true;
    else if (w == "cellx") {
      // Right cell edges in twips, held to 64 cells and to 31680, which is 22 inches. They stay
      // until the next \trowd, so a row without one takes the edges of the row before.
      if (m_rowFormat.cellRight.size() < 64) m_rowFormat.cellRight.push_back(static_cast<int>(std::clamp(v, 0L, 31680L)));
    } else if (w == "cell") Cell();
    else if (w == "row") EndRow();
    else if (w == "emdash") Char(0x2014);
    else if (w == "endash") Char(0x2013);
    else if (w == "bullet") Char(0x2022);
    else if (w == "lquote") Char(0x2018);
    else if (w == "rquote") Char(0x2019);
    else if (w == "ldblquote") Char(0x201C);
    else if (w == "rdblquote") Char(0x201D);
    else if (w == "paperw" || w == "paperh") return;
  }

  // The font table's numbers become indexes of the document's faces.
  size_t FontSlot(long number) {
    // The k-th number belongs to the k-th face of the document, since FinishFont appends to both
    // lists together. An unknown number falls back to the first face.
    for (size_t k = 0; k < m_fontNumbers.size(); ++k)
      if (m_fontNumbers[k] == number) return k;
    return 0;
  }

  void FinishFont() {
    std::string name = m_fontName;
    while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
    // An entry without \f is dropped, as no text could refer to it. The limit keeps each slot
    // within the 16 bits of a format's font index.
    if (m_fontNumber >= 0 && m_doc.fonts.size() < 0xFFFF) {
      m_doc.fonts.push_back(name.empty() ? "Arial" : name);
      m_fontNumbers.push_back(m_fontNumber);
    }
    m_fontNumber = -1;
    m_fontName.clear();
  }

  void FinishPicture() {
    if (m_pictureKind && !m_pictureOther && !m_picture.data.empty()) {
      m_picture.jpeg = m_pictureKind == 2;
      Elem e = Make(Kind::Pict);
      // The index is taken before the picture is appended, so it is the place the picture is about
      // to get.
      e.SetRef(static_cast<uint32_t>(m_doc.pictures.size()));
      m_doc.pictures.push_back(std::move(m_picture));
      Place(e);
    }
    m_picture = Picture{};
  }

  void Byte(unsigned char c, bool escaped = false) {
    State& s = Top();
    if (!escaped && m_skipChars > 0) {
      --m_skipChars;
      return;
    }
    switch (s.dest) {
      case Dest::Text:
        if (escaped || c >= 32) Char(cp1252_to_unicode(c));
        break;
      case Dest::FontEntry:
        if (m_fontName.size() < 256) m_fontName.push_back(static_cast<char>(c));
        break;
      case Dest::ColourTable:
        if (c == ';') {
          // Red is the low byte: 255, 128, 0 becomes 0x0080FF. The lone semicolon that usually
          // opens the table stores colour 0 as entry 0, which makes \cf1 the first listed colour.
          m_colours.push_back(m_red | m_green << 8 | m_blue << 16);
          m_red = m_green = m_blue = 0;
        }
        break;
      case Dest::Picture:
        // Two digits make a byte, 8 and then 9 giving 0x89. Other characters are passed over, so
        // line breaks may fall even between the two digits.
        if (int h = HexValue(static_cast<char>(c)); h >= 0) {
          if (m_hex < 0) m_hex = h;
          else {
            m_picture.data.push_back(static_cast<uint8_t>(m_hex * 16 + h));
            m_hex = -1;
          }
        }
        break;
      default:
        break;
    }
  }

  Elem Make(Kind kind, char16_t ch = 0) {
    Elem e{};
    e.kind = kind;
    e.ch = ch;
    e.format = m_doc.FormatIndex(Top().format);
    e.align = Top().align;
    return e;
  }

  // Places an element, opening the table row its paragraph belongs to.
  void Place(const Elem& e) {
    // A row opens with its first element, not at \trowd, and copies the edges known by then;
    // \cellx words therefore have to come before the cell's content. An element outside the table
    // closes a row that is still open.
    if (Top().inTable && !m_inRow) {
      m_doc.rows.push_back(m_rowFormat);
      Elem row = Make(Kind::RowStart);
      row.SetRef(static_cast<uint32_t>(m_doc.rows.size() - 1));
      m_doc.elems.push_back(row);
      m_inRow = true;
    } else if (!Top().inTable && m_inRow) {
      EndRow();
    }
    m_doc.elems.push_back(e);
  }

  void Push(Kind kind) { Place(Make(kind)); }

  void Char(char16_t c, bool unicode = false) {
    State& s = Top();
    if (s.dest == Dest::FontEntry) {
      if (!unicode && c < 0x100 && m_fontName.size() < 256) m_fontName.push_back(static_cast<char>(c));
      return;
    }
    if (s.dest != Dest::Text) return;
    if (c < 32 && c != u'\t') return;
    Place(Make(Kind::Char, c));
  }

  void Paragraph() {
    // Inside an open row a \par becomes a line break, so the cell goes on until \cell.
    if (m_inRow && Top().inTable) Push(Kind::Line);
    else Push(Kind::Par);
  }

  void Cell() {
    // Without this, Place would take a \cell lacking \intbl for text after the table and close the
    // row.
    if (!Top().inTable) Top().inTable = true;
    Push(Kind::Cell);
  }

  void EndRow() {
    // With no row open, \row counts only after a \trowd and then gives an empty row; a stray or
    // repeated \row adds nothing.
    if (!m_inRow) {
      if (!m_rowPending) return;
      // A row whose cells hold nothing.
      m_doc.rows.push_back(m_rowFormat);
      Elem row = Make(Kind::RowStart);
      row.SetRef(static_cast<uint32_t>(m_doc.rows.size() - 1));
      m_doc.elems.push_back(row);
    }
    Elem end = Make(Kind::RowEnd);
    m_doc.elems.push_back(end);
    m_inRow = false;
    m_rowPending = false;
  }

  std::string_view m_rtf;
  RichDocument& m_doc;
  std::vector<State> m_stack;
  std::vector<uint32_t> m_colours;
  std::vector<long> m_fontNumbers;
  uint32_t m_red = 0, m_green = 0, m_blue = 0;
  long m_fontNumber = -1;
  std::string m_fontName;
  Picture m_picture;
  int m_pictureKind = 0;
  bool m_pictureOther = false;
  // The first digit of a picture byte while its second is awaited, otherwise -1.
  int m_hex = -1;
  int m_skipChars = 0;
  RowFormat m_rowFormat;
  // A \trowd was read and no row has ended since; m_inRow says that a RowStart is in the document
  // without its RowEnd.
  bool m_rowPending = false;
  bool m_inRow = false;
};

}  // namespace

bool ReadRtf(std::string_view rtf, RichDocument& doc) { return RtfReader(rtf, doc).Run(); }

}  // namespace qv::richtext
