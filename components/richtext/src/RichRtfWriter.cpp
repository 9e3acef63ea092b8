#include "RichRtfWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "base/codepage.h"

namespace qv::richtext {

namespace {

const char kHex[] = "0123456789abcdef";

// An element's bytes as a little-endian word: the kind (byte 2) and the
// format (bytes 4 and 5).
static_assert(std::endian::native == std::endian::little);
static_assert(offsetof(Elem, ch) == 0 && offsetof(Elem, kind) == 2 && offsetof(Elem, format) == 4);
constexpr uint64_t kKindAndFormat = 0x0000FFFF00FF0000ULL;

// The codes below 256 that RtfWriter::Simple takes, by code.
constexpr std::array<bool, 256> kSimpleByte = [] {
  std::array<bool, 256> simple{};
  for (int c = 0; c < 256; ++c)
    simple[c] = (c >= 32 && c < 0x80 && c != '\\' && c != '{' && c != '}') || (c >= 0xA0 && c <= 0xFF);
  return simple;
}();

class RtfWriter {
 public:
  RtfWriter(const RichDocument& doc, const RtfPage& page) : m_doc(doc), m_page(page) {}

  std::string Run() {
    // The body first: the colour table lists the colours it uses.
    m_out.reserve(m_doc.Length() * 2 + 512);
    Body();
    Raw("}");
    Newline();
    // The header goes in front of the body, in the body's own buffer.
    std::string body = std::move(m_out);
    m_out.clear();
    m_out.reserve(4096);
    m_lineStart = 0;
    Raw("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1");
    Newline();
    Raw("{\\fonttbl");
    for (size_t i = 0; i < m_doc.fonts.size(); ++i) {
      Word("{\\f", static_cast<long>(i));
      Raw("\\fnil\\fcharset0 ");
      std::u16string face;
      for (char c : m_doc.fonts[i]) {
        char16_t u = cp1252_to_unicode(static_cast<unsigned char>(c));
        if (u != u';' && u != u'{' && u != u'}' && u >= 32) face.push_back(u);
      }
      AppendRtfText(m_out, face);
      Raw(";}");
      Newline();
    }
    Raw("}");
    Newline();
    Raw("{\\colortbl;");
    for (uint32_t c : m_colours) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "\\red%u\\green%u\\blue%u;", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
      Raw(buf);
    }
    Raw("}");
    Newline();
    if (m_page.width > 0) Word("\\paperw", m_page.width);
    if (m_page.height > 0) Word("\\paperh", m_page.height);
    if (m_page.margin > 0) {
      Word("\\margl", m_page.margin);
      Word("\\margr", m_page.margin);
      Word("\\margt", m_page.margin);
      Word("\\margb", m_page.margin);
    }
    Raw("\\viewkind4");
    Newline();
    body.insert(0, m_out);
    return body;
  }

 private:
  int ColourIndex(uint32_t c) {
    c &= 0xFFFFFF;
    auto it = std::find(m_colours.begin(), m_colours.end(), c);
    if (it == m_colours.end()) it = m_colours.insert(m_colours.end(), c);
    return static_cast<int>(it - m_colours.begin()) + 1;
  }

  // Characters written as they are, or as a cp1252 escape of the same code.
  static bool Simple(char16_t c) {
    return (c >= 32 && c < 0x80 && c != u'\\' && c != u'{' && c != u'}') || (c >= 0xA0 && c <= 0xFF);
  }
  void Raw(std::string_view s) { m_out.append(s); }
  void Word(std::string_view word, long value) {
    m_out.append(word);
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_out.append(buf, r.ptr);
  }
  void Newline() {
    if (m_out.size() == m_lineStart && m_lineStart > 0) return;
    m_out += "\r\n";
    m_lineStart = m_out.size();
  }
  // Long lines are cut after a complete token: readers ignore CR and LF.
  void MaybeWrap() {
    if (m_out.size() - m_lineStart > 200) Newline();
  }

  void Format(uint16_t index) {
    if (index == m_current) return;
    m_current = index;
    const CharFormat& f = index < m_doc.formats.size() ? m_doc.formats[index] : m_doc.formats[0];
    Raw("\\plain");
    Word("\\f", f.font < m_doc.fonts.size() ? f.font : 0);
    Word("\\fs", f.halfPoints);
    Word("\\cf", ColourIndex(f.color));
    if (f.bold) Raw("\\b");
    if (f.italic) Raw("\\i");
    if (f.underline) Raw("\\ul");
    if (f.vert > 0) Raw("\\up6");
    if (f.vert < 0) Raw("\\sub");
    Raw(" ");
  }

  void StartParagraph(const Elem& e) {
    Raw("\\pard");
    if (m_inRow) Raw("\\intbl");
    switch (e.align) {
      case Align::Center: Raw("\\qc"); break;
      case Align::Right: Raw("\\qr"); break;
      case Align::Justify: Raw("\\qj"); break;
      case Align::Left: break;
    }
    Raw(" ");
    m_paragraphOpen = true;
  }

  void StartRow(uint32_t ref) {
    if (m_inRow) EndRow();
    m_cells = 0;
    m_columns = 0;
    Newline();
    Raw("\\trowd\\trgaph108");
    if (ref < m_doc.rows.size()) {
      int previous = 0;
      for (int right : m_doc.rows[ref].cellRight) {
        right = std::max(right, previous + 1);
        Word("\\cellx", right);
        previous = right;
        ++m_columns;
      }
    }
    if (m_columns == 0) {
      Raw("\\cellx1800");
      m_columns = 1;
    }
    Newline();
    m_inRow = true;
    m_paragraphOpen = false;
  }
  void EndRow() {
    if (!m_inRow) return;
    // Missing cells are written as the cells the reader will see.
    while (m_cells < m_columns) {
      if (!m_paragraphOpen) StartParagraph(Elem{});
      Raw("\\cell ");
      ++m_cells;
      m_paragraphOpen = false;
      MaybeWrap();
    }
    Raw("\\row");
    Newline();
    m_inRow = false;
    m_paragraphOpen = false;
  }

  void WritePicture(const Picture& p) {
    Raw("{\\pict");
    Raw(p.jpeg ? "\\jpegblip" : "\\pngblip");
    Word("\\picw", p.width);
    Word("\\pich", p.height);
    Word("\\picwgoal", p.goalWidth);
    Word("\\pichgoal", p.goalHeight);
    Word("\\picscalex", p.scaleX);
    Word("\\picscaley", p.scaleY);
    Newline();
    // The bytes in hex, 64 to a line, each line made whole before it goes out.
    const size_t n = p.data.size();
    for (size_t at = 0; at < n; at += 64) {
      char line[128];
      const size_t count = std::min<size_t>(64, n - at);
      const uint8_t* bytes = p.data.data() + at;
      for (size_t k = 0; k < count; ++k) {
        line[2 * k] = kHex[bytes[k] >> 4];
        line[2 * k + 1] = kHex[bytes[k] & 15];
      }
      m_out.append(line, 2 * count);
      Newline();
    }
    Raw("}");
  }

  // Writes the run of plain or Latin-1 characters in one format that starts
  // at i and returns the run's last position. Lines are cut where MaybeWrap
  // after each character would cut them: a line's length is kept here.
  // Each stretch of elements is measured first, then written: the test of
  // each element and the writing of its bytes do not wait on each other.
  size_t SimpleRun(size_t i, size_t n, uint16_t format) {
    char chunk[512];
    size_t k = 0;
    size_t line = m_out.size() - m_lineStart;
    // The run's first character follows its paragraph and format words
    // without a cut, and is the one the caller found simple.
    bool first = true;
    for (;;) {
      size_t left = 0;
      const Elem* e = m_doc.Stretch(i, &left);
      left = std::min(left, n - i);
      size_t count = first ? 1 : 0;
      // A character of the run: its kind and format as one masked word
      // (the alignment and the index's low half left out), then its code.
      const uint64_t expected = uint64_t(format) << 32 | uint64_t(static_cast<uint8_t>(Kind::Char)) << 16;
      for (; count < left; ++count) {
        uint64_t word;
        std::memcpy(&word, e + count, sizeof word);
        if ((word & kKindAndFormat) != expected || !kSimpleByte[static_cast<uint8_t>(word)] || (word & 0xFF00) != 0) break;
      }
      for (const Elem *p = e, *end = e + count; p != end;) {
        if ((!first && line > 200) || k > sizeof chunk - 8) {
          m_out.append(chunk, k);
          k = 0;
          if (!first && line > 200) {
            Newline();
            line = 0;
          }
        }
        first = false;
        // Plain characters go in a batch: as many as the line takes before
        // its cut (one when it is already long: the run's first character)
        // and the chunk before it is written out.
        const size_t fit = std::min({static_cast<size_t>(end - p), line > 200 ? size_t{1} : 201 - line,
                                     sizeof chunk - 7 - k});
        const Elem* q = p;
        for (const Elem* stop = p + fit; q != stop && q->ch < 0x80; ++q) chunk[k++] = static_cast<char>(q->ch);
        line += static_cast<size_t>(q - p);
        if (q == p) {
          // Latin-1 letters are the same bytes in cp1252.
          const char16_t c = q->ch;
          chunk[k++] = '\\';
          chunk[k++] = '\'';
          chunk[k++] = kHex[c >> 4];
          chunk[k++] = kHex[c & 15];
          line += 4;
          ++q;
        }
        p = q;
      }
      i += count;
      // The run ends inside this stretch or with the document.
      if (count < left || i >= n) break;
    }
    m_out.append(chunk, k);
    return i - 1;
  }

  void Body() {
    m_paragraphOpen = false;
    for (size_t i = 0, n = m_doc.Length(); i < n; ++i) {
      const Elem& e = m_doc.At(i);
      if (e.kind == Kind::RowStart) {
        StartRow(e.Ref());
        continue;
      }
      if (e.kind == Kind::RowEnd) {
        if (m_inRow) EndRow();
        else if (m_paragraphOpen) EndParagraph();
        continue;
      }
      if (!m_paragraphOpen) StartParagraph(e);
      switch (e.kind) {
        case Kind::Char:
          Format(e.format);
          // Plain ASCII, most of any text, needs no escape.
          if (Simple(e.ch)) {
            i = SimpleRun(i, n, e.format);
          } else {
            AppendRtfText(m_out, std::u16string_view(&e.ch, 1));
          }
          break;
        case Kind::Line:
          Raw("\\line ");
          break;
        case Kind::Pict:
          Format(e.format);
          if (e.Ref() < m_doc.pictures.size()) WritePicture(m_doc.pictures[e.Ref()]);
          break;
        case Kind::Cell:
          if (m_inRow && m_cells < m_columns) {
            Raw("\\cell ");
            ++m_cells;
            m_paragraphOpen = false;
          } else {
            // A cell past the row's cells is read back as a tab.
            Format(e.format);
            Raw("\\tab ");
          }
          break;
        case Kind::Par:
          if (m_inRow) Raw("\\line ");
          else EndParagraph();
          break;
        default:
          break;
      }
      MaybeWrap();
    }
    if (m_inRow) EndRow();
    if (m_paragraphOpen) EndParagraph();
  }

  void EndParagraph() {
    Raw("\\par");
    Newline();
    m_paragraphOpen = false;
  }

  const RichDocument& m_doc;
  RtfPage m_page;
  std::string m_out;
  std::vector<uint32_t> m_colours;
  size_t m_lineStart = 0;
  int m_current = -1;
  bool m_paragraphOpen = false;
  bool m_inRow = false;
  int m_cells = 0, m_columns = 0;
};

}  // namespace

void AppendRtfText(std::string& out, std::u16string_view text) {
  for (char16_t c : text) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == u'\t') {
      out += "\\tab ";
    } else if (c < 32) {
      // Controls have no place in the text.
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (int b = unicode_to_cp1252(c); b >= 0) {
      out += "\\'";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u%d?", static_cast<int>(static_cast<int16_t>(c)));
      out += buf;
    }
  }
}

std::string WriteRtf(const RichDocument& doc, const RtfPage& page) { return RtfWriter(doc, page).Run(); }

}  // namespace qv::richtext
