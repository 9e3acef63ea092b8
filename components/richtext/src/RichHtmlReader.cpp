#include "RichHtmlReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/codepage.h"

namespace qv::richtext {

namespace {

// Latin-1 entity names from U+00A0 on.
// Views, so that each comparison checks the length before any byte.
constexpr std::string_view kLatin1[96] = {
    "nbsp",   "iexcl", "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",  "ordf",
    "laquo",  "not",   "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute", "micro",
    "para",   "middot", "cedil", "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc", "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml",
    "Igrave", "Iacute", "Icirc", "Iuml",  "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml",  "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",  "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",  "igrave",
    "iacute", "icirc", "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",  "divide",
    "oslash", "ugrave", "uacute", "ucirc", "uuml",   "yacute", "thorn",  "yuml"};

struct NamedChar {
  std::string_view name;
  char16_t ch;
};
const NamedChar kOther[] = {{"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},
                            {"apos", u'\''},   {"euro", 0x20AC},  {"OElig", 0x152},  {"oelig", 0x153},
                            {"Scaron", 0x160}, {"scaron", 0x161}, {"Yuml", 0x178},   {"bull", 0x2022},
                            {"hellip", 0x2026}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018},
                            {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"trade", 0x2122},
                            {"dagger", 0x2020}, {"permil", 0x2030}};

// A character reference's character, 0 when the name is unknown.
char16_t EntityChar(std::string_view name) {
  if (name.size() > 1 && name[0] == '#') {
    long v = 0;
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7) return 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return 0;
      v = v * (hex ? 16 : 10) + d;
    }
    // Characters outside the basic plane and controls are refused.
    if (v < 32 || v > 0xFFFD || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    if (v >= 0x80 && v < 0xA0) return cp1252_to_unicode(static_cast<unsigned char>(v));
    return static_cast<char16_t>(v);
  }
  // One look-up: long articles hold thousands of references.
  static const auto* const named = [] {
    auto* map = new std::unordered_map<std::string_view, char16_t>;
    for (int i = 0; i < 96; ++i) map->emplace(kLatin1[i], static_cast<char16_t>(0xA0 + i));
    for (const NamedChar& n : kOther) map->emplace(n.name, n.ch);
    return map;
  }();
  const auto it = named->find(name);
  return it == named->end() ? 0 : it->second;
}

// ASCII upper case: tag and attribute names, without the locale's call.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// The C locale's letters, as isalpha gives them, without the call.
bool IsAsciiLetter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The upper-case copy of a name.
void AssignUpper(std::string& out, std::string_view name) {
  out.assign(name);
  for (char& c : out) c = Upper(c);
}

// The value of the first attribute named upper (upper case) in the part of a
// tag after its name, empty when there is none.
std::string_view AttributeValue(std::string_view body, std::string_view upper) {
  const size_t n = body.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && (IsSpace(body[i]) || body[i] == '/')) ++i;
    size_t from = i;
    while (i < n && !IsSpace(body[i]) && body[i] != '=' && body[i] != '/') ++i;
    const std::string_view name = body.substr(from, i - from);
    while (i < n && IsSpace(body[i])) ++i;
    std::string_view value;
    if (i < n && body[i] == '=') {
      ++i;
      while (i < n && IsSpace(body[i])) ++i;
      if (i < n && (body[i] == '"' || body[i] == '\'')) {
        const char q = body[i++];
        from = i;
        while (i < n && body[i] != q) ++i;
        value = body.substr(from, i - from);
        if (i < n) ++i;
      } else {
        from = i;
        while (i < n && !IsSpace(body[i])) ++i;
        value = body.substr(from, i - from);
      }
    }
    if (!name.empty()) {
      if (IEquals(name, upper)) return value;
    } else if (i < n && value.empty()) {
      ++i;
    }
  }
  return {};
}

// A tag's name, upper case, and the rest of it: the few tags that have
// attributes the reader uses read them from the rest when asked, the others
// (most of an article's markup) are never looked at past their names.
struct Tag {
  bool closing = false;
  std::string name;       // upper case
  std::string_view rest;  // after the name
  std::string Attr(std::string_view upper) const { return std::string(AttributeValue(rest, upper)); }
};

// The tag is one the reader keeps, so its name keeps its room from one tag
// to the next.
void ParseTag(std::string_view body, Tag& tag) {
  tag.closing = false;
  const size_t n = body.size();
  size_t i = 0;
  while (i < n && IsSpace(body[i])) ++i;
  if (i < n && body[i] == '/') {
    tag.closing = true;
    ++i;
  }
  const size_t from = i;
  while (i < n && !IsSpace(body[i]) && body[i] != '/' && body[i] != '=') ++i;
  AssignUpper(tag.name, body.substr(from, i - from));
  tag.rest = body.substr(i);
}

// "#RRGGBB", "RRGGBB" or a few colour names; -1 when not understood.
long ParseColor(std::string v) {
  struct Named {
    const char* name;
    long bgr;
  };
  static const Named kNames[] = {{"BLACK", 0x000000}, {"WHITE", 0xFFFFFF}, {"RED", 0x0000FF},   {"GREEN", 0x008000},
                                 {"BLUE", 0xFF0000},  {"YELLOW", 0x00FFFF}, {"GRAY", 0x808080}, {"GREY", 0x808080},
                                 {"NAVY", 0x800000},  {"MAROON", 0x000080}, {"PURPLE", 0x800080}, {"TEAL", 0x808000},
                                 {"SILVER", 0xC0C0C0}, {"LIME", 0x00FF00}, {"AQUA", 0xFFFF00}, {"FUCHSIA", 0xFF00FF},
                                 {"OLIVE", 0x008080}};
  for (const Named& n : kNames)
    if (IEquals(v, n.name)) return n.bgr;
  if (!v.empty() && v[0] == '#') v.erase(0, 1);
  if (v.size() != 6) return -1;
  unsigned long rgb = 0;
  for (char c : v) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return -1;
    rgb = rgb << 4 | static_cast<unsigned long>(d);
  }
  return static_cast<long>((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

// HTML font sizes 1 to 7 in half-points.
const uint16_t kSizes[7] = {16, 20, 24, 28, 36, 48, 72};

constexpr size_t kMaxNesting = 256;

class HtmlReader {
 public:
  HtmlReader(std::string_view html, RichDocument& doc) : m_html(html), m_doc(doc) {}

  void Run() {
    m_doc.Clear();
    // Markup gives at most one element per byte, and a few around tables.
    m_doc.elems.reserve(m_html.size() + 64);
    m_format = m_doc.FormatIndex(CharFormat{});
    m_stack.push_back({0, CharFormat{}, m_format});
    size_t i = 0;
    const size_t n = m_html.size();
    while (i < n) {
      const char c = m_html[i];
      if (c == '<' && i + 3 < n && m_html[i + 1] == '!' && m_html[i + 2] == '-' && m_html[i + 3] == '-') {
        size_t end = m_html.find("-->", i + 4);
        i = end == std::string_view::npos ? n : end + 3;
      } else if (c == '<' && i + 1 < n && (IsAsciiLetter(m_html[i + 1]) || m_html[i + 1] == '/' || m_html[i + 1] == '!')) {
        size_t end = m_html.find('>', i + 1);
        if (end == std::string_view::npos) {
          Text(c);
          ++i;
          continue;
        }
        ParseTag(m_html.substr(i + 1, end - i - 1), m_tag);
        OnTag(m_tag);
        i = end + 1;
      } else if (c == '&') {
        size_t end = i + 1;
        while (end < n && end - i <= 10 && m_html[end] != ';' && !IsSpace(m_html[end]) && m_html[end] != '&') ++end;
        char16_t ch = end < n && m_html[end] == ';' ? EntityChar(m_html.substr(i + 1, end - i - 1)) : 0;
        if (ch) {
          Char(ch);
          i = end + 1;
        } else {
          Text(c);
          ++i;
        }
      } else if (!m_skip) {
        TextRun(i);
      } else {
        ++i;
      }
    }
    while (m_tableDepth > 0) CloseTable();
  }

 private:
  void Text(char c) {
    if (m_skip) return;
    if (IsSpace(c)) {
      m_space = true;
      return;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u < 32) return;
    Char(u < 0x80 ? static_cast<char16_t>(u) : cp1252_to_unicode(u));
  }

  // The text up to the next tag or reference, as Text gives it character by
  // character, with the element's format and alignment taken once. Room for
  // the longest the run can give (each byte one element, and a space held
  // from before it) is taken first and written in place.
  void TextRun(size_t& i) {
    const size_t start = i, n = m_html.size();
    // The first byte is text whatever it is (a '<' that opens no tag).
    size_t end = n;
    if (start + 1 < n) {
      const void* lt = std::memchr(m_html.data() + start + 1, '<', n - start - 1);
      if (lt) end = static_cast<size_t>(static_cast<const char*>(lt) - m_html.data());
      // References are rare: the next one is looked for again only once
      // the reading has passed it.
      if (m_nextAmp <= start) {
        const void* amp = std::memchr(m_html.data() + start + 1, '&', n - start - 1);
        m_nextAmp = amp ? static_cast<size_t>(static_cast<const char*>(amp) - m_html.data()) : n;
      }
      end = std::min(end, m_nextAmp);
    }
    // Kept in locals for the run: after its first character, no line starts.
    bool space = m_space;
    bool lineStart = AtLineStart();
    Elem e{};
    e.kind = Kind::Char;
    e.format = m_format;
    e.align = Current();
    auto& elems = m_doc.elems;
    const size_t before = elems.size();
    elems.resize(before + (end - start) + 1);
    Elem* const first = elems.data() + before;
    Elem* out = first;
    for (const char* p = m_html.data() + start, *last = m_html.data() + end; p != last; ++p) {
      const auto u = static_cast<unsigned char>(*p);
      if (u <= ' ') {
        // Spaces join; other controls have no place in the text.
        if (IsSpace(static_cast<char>(u))) space = true;
        continue;
      }
      if (space) {
        if (!lineStart) {
          e.ch = u' ';
          *out++ = e;
        }
        space = false;
      }
      // Only 0x80 to 0x9F differ from Latin-1.
      e.ch = u < 0x80 || u >= 0xA0 ? static_cast<char16_t>(u) : cp1252_to_unicode(u);
      *out++ = e;
      lineStart = false;
    }
    elems.resize(before + static_cast<size_t>(out - first));
    m_space = space;
    i = end;
  }

  void Char(char16_t ch) {
    if (m_skip) return;
    if (m_space && !AtLineStart()) Push(Kind::Char, u' ');
    m_space = false;
    Push(Kind::Char, ch);
  }

  bool AtLineStart() const {
    if (m_doc.elems.empty()) return true;
    Kind k = m_doc.elems.back().kind;
    return k != Kind::Char && k != Kind::Pict;
  }
  bool ParagraphEmpty() const {
    if (m_doc.elems.empty()) return true;
    Kind k = m_doc.elems.back().kind;
    return k == Kind::Par || k == Kind::RowEnd;
  }

  void Push(Kind kind, char16_t ch = 0, uint32_t ref = 0) {
    Elem e{};
    e.kind = kind;
    e.ch = ch;
    e.format = m_format;
    e.align = m_align.empty() ? Align::Left : m_align.back();
    if (kind != Kind::Char) e.SetRef(ref);
    m_doc.elems.push_back(e);
  }

  void Break() {
    m_space = false;
    if (m_cellOpen) Push(Kind::Line);
    else Push(Kind::Par);
  }
  void EndParagraph() {
    m_space = false;
    if (!ParagraphEmpty() && !(m_cellOpen && AtLineStart())) Break();
  }

  // A pushed format's name (one of the reader's own, eight letters at most)
  // as a number: pushing and popping compare it without a string.
  static uint64_t NameKey(std::string_view name) {
    uint64_t key = 0;
    for (size_t k = 0; k < name.size(); ++k) key |= uint64_t(static_cast<unsigned char>(name[k])) << (8 * k);
    return key;
  }

  void PushFormat(std::string_view name, const CharFormat& f) {
    // Nesting deeper than any real text keeps the format it has.
    if (m_stack.size() >= kMaxNesting) return;
    m_format = m_doc.FormatIndex(f);
    m_stack.push_back({NameKey(name), f, m_format});
  }
  void PopFormat(std::string_view name) {
    // Longer names were never pushed.
    if (name.empty() || name.size() > 8) return;
    const uint64_t key = NameKey(name);
    for (size_t k = m_stack.size(); k-- > 1;) {
      if (m_stack[k].key == key) {
        m_stack.resize(k);
        m_format = m_stack.back().index;
        return;
      }
    }
  }

  void OnFont(const Tag& t, CharFormat f) {
    std::string face = t.Attr("FACE");
    if (size_t comma = face.find(','); comma != std::string::npos) face.resize(comma);
    while (!face.empty() && IsSpace(face.back())) face.pop_back();
    if (!face.empty()) f.font = m_doc.FontIndex(face);
    std::string size = t.Attr("SIZE");
    if (!size.empty()) {
      int base = 3;
      long v = std::strtol(size.c_str(), nullptr, 10);
      int s = (size[0] == '+' || size[0] == '-') ? base + static_cast<int>(v) : static_cast<int>(v);
      if (s >= 1 || size[0] == '+' || size[0] == '-') f.halfPoints = kSizes[std::clamp(s, 1, 7) - 1];
    }
    long color = ParseColor(t.Attr("COLOR"));
    if (color >= 0) f.color = static_cast<uint32_t>(color);
    PushFormat("FONT", f);
  }

  static Align AlignOf(std::string_view v, Align fallback) {
    if (IEquals(v, "CENTER") || IEquals(v, "MIDDLE")) return Align::Center;
    if (IEquals(v, "RIGHT")) return Align::Right;
    if (IEquals(v, "JUSTIFY")) return Align::Justify;
    if (IEquals(v, "LEFT")) return Align::Left;
    return fallback;
  }
  Align Current() const { return m_align.empty() ? Align::Left : m_align.back(); }

  void OpenRow() {
    CloseRow();
    m_doc.rows.emplace_back();
    m_row = m_doc.rows.size() - 1;
    m_column = 0;
    m_space = false;
    Push(Kind::RowStart, 0, static_cast<uint32_t>(m_row));
    m_rowOpen = true;
  }
  void CloseCell() {
    if (!m_cellOpen) return;
    Push(Kind::Cell);
    m_cellOpen = false;
    m_space = false;
  }
  void CloseRow() {
    if (!m_rowOpen) return;
    CloseCell();
    if (m_doc.rows[m_row].cellRight.empty()) {
      // A row without cells still holds one empty cell.
      OpenCell(Tag{});
      CloseCell();
    }
    Push(Kind::RowEnd);
    m_previousRow = m_doc.rows[m_row].cellRight;
    m_rowOpen = false;
  }
  void OpenCell(const Tag& t) {
    if (!m_rowOpen) OpenRow();
    CloseCell();
    std::vector<int>& right = m_doc.rows[m_row].cellRight;
    const int left = right.empty() ? 0 : right.back();
    int width = 0;
    std::string w = t.Attr("WIDTH");
    if (!w.empty()) {
      long v = std::strtol(w.c_str(), nullptr, 10);
      if (w.back() == '%') width = static_cast<int>(std::clamp(v, 1L, 100L) * 96);  // of a 9,600-twip line
      else width = static_cast<int>(std::clamp(v, 1L, 2000L) * 15);                  // pixels at 96 dpi
    }
    if (width <= 0) {
      const size_t k = right.size();
      width = k < m_previousRow.size() ? m_previousRow[k] - (k ? m_previousRow[k - 1] : 0) : 1800;
    }
    right.push_back(std::min(left + width, 31680));
    m_cellOpen = true;
    m_space = false;
    ++m_column;
  }
  void OpenTable() {
    if (++m_tableDepth > 1) return;
    EndParagraph();
    m_previousRow.clear();
  }
  void CloseTable() {
    if (m_tableDepth == 0) return;
    if (--m_tableDepth > 0) return;
    CloseRow();
  }

  void OnTag(const Tag& t) {
    // Compared as a view: a size check first, no length of each literal.
    const std::string_view n = t.name;
    if (n == "HEAD" || n == "TITLE" || n == "SCRIPT" || n == "STYLE") {
      m_skip = t.closing ? 0 : 1;
      return;
    }
    if (m_skip) return;
    const CharFormat current = m_stack.back().format;
    if (n == "TABLE") {
      t.closing ? CloseTable() : OpenTable();
      return;
    }
    if (m_tableDepth == 1 && (n == "TR" || n == "TD" || n == "TH")) {
      if (n == "TR") t.closing ? CloseRow() : OpenRow();
      else if (t.closing) CloseCell();
      else OpenCell(t);
      if (n == "TH" && !t.closing) {
        CharFormat f = current;
        f.bold = true;
        PushFormat("TH", f);
      } else if (n == "TH") {
        PopFormat("TH");
      }
      return;
    }
    if (m_tableDepth > 1 && (n == "TR" || n == "TD" || n == "TH")) {
      if (!t.closing) m_space = true;
      return;
    }
    if (n == "BR") {
      m_space = false;
      Push(Kind::Line);
      return;
    }
    if (n == "P") {
      if (t.closing) return;
      if (!m_doc.elems.empty()) Break();
      return;
    }
    if (n == "DIV" || n == "CENTER" || (n.size() == 2 && n[0] == 'H' && n[1] >= '1' && n[1] <= '6')) {
      EndParagraph();
      if (!t.closing) {
        Align a = n == "CENTER" ? Align::Center : AlignOf(t.Attr("ALIGN"), Current());
        if (m_align.size() < kMaxNesting) m_align.push_back(a);
        if (n[0] == 'H') {
          CharFormat f = current;
          f.bold = true;
          f.halfPoints = kSizes[std::min(6, 7 - (n[1] - '0'))];
          PushFormat(n, f);
        }
      } else {
        if (n[0] == 'H') PopFormat(n);
        if (!m_align.empty()) m_align.pop_back();
      }
      return;
    }
    if (t.closing) {
      const std::string_view name = n == "STRONG" ? "B" : n == "EM" ? "I" : n;
      PopFormat(name);
      return;
    }
    CharFormat f = current;
    if (n == "B" || n == "STRONG") f.bold = true, PushFormat("B", f);
    else if (n == "I" || n == "EM") f.italic = true, PushFormat("I", f);
    else if (n == "U") f.underline = true, PushFormat("U", f);
    else if (n == "SUP") f.vert = 1, PushFormat("SUP", f);
    else if (n == "SUB") f.vert = -1, PushFormat("SUB", f);
    else if (n == "FONT") OnFont(t, f);
  }

  std::string_view m_html;
  RichDocument& m_doc;
  Tag m_tag;  // the tag being read
  struct Pushed {
    uint64_t key;        // NameKey of the tag that pushed it, 0 for the base
    CharFormat format;
    uint16_t index;      // the format's index in the document
  };
  std::vector<Pushed> m_stack;
  std::vector<Align> m_align;
  std::vector<int> m_previousRow;
  uint16_t m_format = 0;
  bool m_space = false;
  int m_skip = 0;
  int m_tableDepth = 0;
  bool m_rowOpen = false, m_cellOpen = false;
  size_t m_row = 0;
  int m_column = 0;
  size_t m_nextAmp = 0;  // the next '&' after the last run's start, or the end
};

}  // namespace

void ReadHtml(std::string_view html, RichDocument& doc) { HtmlReader(html, doc).Run(); }

}  // namespace qv::richtext
