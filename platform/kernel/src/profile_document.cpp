/*
 * Holds an ini file as a list of lines, each with its raw text, its kind and the spans of its name
 * and value, so that an edit leaves the text of other lines alone. parse splits the bytes and
 * classify sorts each line; edits build new text and pass it through classify again, and serialize
 * joins the raw texts. Lookups scan the list each time, so a line index holds only until lines are
 * inserted or erased. Reads and set work on the first section of a name and ignore later ones.
 */
#include "kernel/profile_document.h"

#include "base/codepage.h"

namespace qv::profile {

namespace {

constexpr size_t npos = static_cast<size_t>(-1);

// Blanks around names and values in the file: space, tab, vertical tab.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// The result is a view into the same buffer, not a copy, which lets classify pass it to set_name
// and set_value along with the raw line.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Names given by the caller lose surrounding spaces only.
std::string_view trim_param(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Takes off one pair of equal quotes: "'a'" gives a, while a lone quote or a mixed pair stays. The
// raw line keeps its quotes, since only reads through value and for_each_entry come here.
std::string_view strip_quotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::string entry_text(std::string_view key, std::string_view value) {
  std::string s(key);
  s += '=';
  s += value;
  return s;
}

}  // namespace

// "[ Fonts ] x" is a section named Fonts, and "[Fonts" without the bracket is one too. " Color =
// red ; x" is an entry named Color with the value "red ; x": a semicolon starts a comment only at
// the front of a line. The first equals sign splits, so later ones belong to the value.
Document::Line Document::classify(std::string raw) {
  Line line;
  // A NUL ends what the line says; the bytes after it are kept as they were.
  std::string_view text(raw.data(), std::min(raw.size(), raw.find('\0')));
  text = trim(text);
  if (text.empty() || text.front() == ';') {
    line.kind = Kind::Other;
  } else if (text.front() == '[') {
    line.kind = Kind::Section;
    std::string_view name = text.substr(1);
    size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    line.set_name(raw, trim(name));
  } else {
    line.kind = Kind::Entry;
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
      line.set_name(raw, text);
    } else {
      line.has_equals = true;
      line.set_name(raw, trim(text.substr(0, eq)));
      line.set_value(raw, trim(text.substr(eq + 1)));
    }
  }
  // Spans are offsets: they stay right when the text moves.
  line.raw = std::move(raw);
  return line;
}

Document Document::parse(std::string_view bytes) {
  Document doc;
  // Declared out here because bytes is pointed at it below and is read until the end of the
  // function.
  std::string converted;
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    doc.m_encoding = Encoding::Utf16Le;
    std::u16string wide;
    wide.reserve((bytes.size() - 2) / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
    converted = utf16_to_cp1252(wide);
    bytes = converted;
  }
  size_t i = 0;
  while (i < bytes.size()) {
    size_t j = i;
    while (j < bytes.size() && bytes[j] != '\n' && bytes[j] != '\r') ++j;
    doc.m_lines.push_back(classify(std::string(bytes.substr(i, j - i))));
    // CR LF counts as one line end, a CR or LF alone as one each: "a\r\n\nb" gives "a", a blank
    // line and "b". A line end at the close of the file adds no further line.
    if (j < bytes.size() && bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n') ++j;
    i = j + 1;
  }
  return doc;
}

std::string Document::serialize() const {
  std::string out;
  serialize_to(out);
  return out;
}

void Document::serialize_to(std::string& out) const {
  // Sized first: a file of many lines would otherwise be copied as it grows.
  size_t size = 0;
  for (const auto& line : m_lines) size += line.raw.size() + 2;
  std::string wideSource;
  // ANSI text is built straight in out; UTF-16 needs the whole text first, to convert it
  // afterwards.
  std::string& text = m_encoding == Encoding::Ansi ? out : wideSource;
  text.clear();
  text.reserve(size);
  for (const auto& line : m_lines) {
    text += line.raw;
    text += "\r\n";
  }
  if (m_encoding == Encoding::Utf16Le) {
    std::u16string wide = cp1252_to_utf16(text);
    out.assign("\xFF\xFE");
    out.reserve(2 + wide.size() * 2);
    for (char16_t c : wide) {
      // The low byte goes first, as the mark FF FE says: U+20AC is written as AC 20.
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>(c >> 8);
    }
  }
}

size_t Document::find_section(std::string_view section) const {
  std::string_view wanted = trim_param(section);
  for (size_t i = 0; i < m_lines.size(); ++i)
    if (m_lines[i].kind == Kind::Section && cp1252_iequals(m_lines[i].name(), wanted)) return i;
  return npos;
}

size_t Document::section_end(size_t h) const {
  size_t i = h + 1;
  while (i < m_lines.size() && m_lines[i].kind != Kind::Section) ++i;
  return i;
}

// Gives the place after the last line that is not blank, so new entries go above the blank lines
// that part this section from the next. With the header at 3, entries at 4 and 5 and a blank line
// at 6, the result is 6; a section without text gives h + 1.
size_t Document::insertion_point(size_t h) const {
  size_t end = section_end(h);
  size_t at = h + 1;
  for (size_t i = h + 1; i < end; ++i)
    if (!trim(m_lines[i].raw).empty()) at = i + 1;
  return at;
}

std::vector<std::string> Document::section_names() const {
  std::vector<std::string> names;
  for (const auto& line : m_lines)
    if (line.kind == Kind::Section) names.push_back(std::string(line.name()));
  return names;
}

bool Document::has_section(std::string_view section) const { return find_section(section) != npos; }

std::vector<std::string> Document::key_names(std::string_view section) const {
  std::vector<std::string> keys;
  size_t h = find_section(section);
  if (h == npos) return keys;
  for (size_t i = h + 1, end = section_end(h); i < end; ++i)
    if (m_lines[i].kind == Kind::Entry) keys.push_back(std::string(m_lines[i].name()));
  return keys;
}

std::vector<std::string> Document::section_lines(std::string_view section) const {
  std::vector<std::string> lines;
  size_t h = find_section(section);
  if (h == npos) return lines;
  for (size_t i = h + 1, end = section_end(h); i < end; ++i) {
    const Line& l = m_lines[i];
    if (l.kind != Kind::Entry) continue;
    // Rebuilt from the trimmed parts, so "a = 1" is returned as "a=1"; quotes around the value
    // stay.
    lines.push_back(l.has_equals ? entry_text(l.name(), l.value()) : std::string(l.name()));
  }
  return lines;
}

std::optional<std::string> Document::value(std::string_view section, std::string_view key) const {
  size_t h = find_section(section);
  if (h == npos) return std::nullopt;
  std::string_view wanted = trim_param(key);
  for (size_t i = h + 1, end = section_end(h); i < end; ++i) {
    const Line& l = m_lines[i];
    if (l.kind == Kind::Entry && cp1252_iequals(l.name(), wanted)) return std::string(strip_quotes(l.value()));
  }
  return std::nullopt;
}

void Document::append_section(std::string_view section, const std::vector<std::string>& lines) {
  std::vector<std::string> copy(lines);
  // The move picks the overload below; passing copy as it is would call this one again without
  // end.
  append_section(section, std::move(copy));
}

void Document::append_section(std::string_view section, std::vector<std::string>&& lines) {
  if (!m_lines.empty() && !trim(m_lines.back().raw).empty()) m_lines.push_back(classify(""));
  std::string_view name = trim_param(section);
  std::string header;
  header.reserve(name.size() + 2);
  header += '[';
  header += name;
  header += ']';
  m_lines.push_back(classify(std::move(header)));
  for (auto& l : lines) m_lines.push_back(classify(std::move(l)));
}

void Document::for_each_entry(
    const std::function<void(std::string_view, std::string_view, std::string_view)>& visit) const {
  // Sections are few beside their entries: a list of the names met is enough.
  std::vector<std::string_view> seen;
  // Null while the lines belong to no section or to a repeat of one already met. Their entries are
  // skipped, which matches value, where the first section of a name wins. A key repeated within a
  // section is visited each time.
  const Line* header = nullptr;
  for (const auto& line : m_lines) {
    if (line.kind == Kind::Section) {
      header = &line;
      for (std::string_view name : seen)
        if (cp1252_iequals(name, line.name())) {
          header = nullptr;
          break;
        }
      if (header) seen.push_back(line.name());
    } else if (line.kind == Kind::Entry && header) {
      visit(header->name(), line.name(), strip_quotes(line.value()));
    }
  }
}

void Document::set(std::string_view section, std::string_view key, std::string_view value) {
  std::string_view k = trim_param(key);
  size_t h = find_section(section);
  if (h == npos) {
    append_section(section, {entry_text(k, value)});
    return;
  }
  for (size_t i = h + 1, end = section_end(h); i < end; ++i) {
    Line& l = m_lines[i];
    if (l.kind == Kind::Entry && cp1252_iequals(l.name(), k)) {
      // The name is taken from the file, so setting "color" to blue turns "Color = red" into
      // "Color=blue". entry_text copies it before the line it points into is replaced.
      l = classify(entry_text(l.name(), value));
      return;
    }
  }
  size_t at = insertion_point(h);
  m_lines.insert(m_lines.begin() + static_cast<ptrdiff_t>(at), classify(entry_text(k, value)));
}

bool Document::remove_key(std::string_view section, std::string_view key) {
  size_t h = find_section(section);
  if (h == npos) return false;
  std::string_view k = trim_param(key);
  bool removed = false;
  size_t end = section_end(h);
  // Goes on after a match, as a repeated key left behind would become the value that reads find.
  // After an erase the next line has moved to i, so i stays and end shrinks.
  for (size_t i = h + 1; i < end;) {
    if (m_lines[i].kind == Kind::Entry && cp1252_iequals(m_lines[i].name(), k)) {
      m_lines.erase(m_lines.begin() + static_cast<ptrdiff_t>(i));
      --end;
      removed = true;
    } else {
      ++i;
    }
  }
  return removed;
}

bool Document::remove_section(std::string_view section) {
  bool removed = false;
  // Searches again after each erase, because the indexes have shifted and a later section of the
  // same name would otherwise come into view.
  for (size_t h = find_section(section); h != npos; h = find_section(section)) {
    m_lines.erase(m_lines.begin() + static_cast<ptrdiff_t>(h),
                  m_lines.begin() + static_cast<ptrdiff_t>(section_end(h)));
    removed = true;
  }
  return removed;
}

void Document::replace_section(std::string_view section, const std::vector<std::string>& lines) {
  size_t h = find_section(section);
  if (h == npos) {
    append_section(section, lines);
    return;
  }
  // Entries and comments go; blank lines that end the section stay.
  size_t keep_from = insertion_point(h);
  m_lines.erase(m_lines.begin() + static_cast<ptrdiff_t>(h + 1),
                m_lines.begin() + static_cast<ptrdiff_t>(keep_from));
  std::vector<Line> fresh;
  fresh.reserve(lines.size());
  for (const auto& l : lines) fresh.push_back(classify(l));
  m_lines.insert(m_lines.begin() + static_cast<ptrdiff_t>(h + 1), fresh.begin(), fresh.end());
}

}  // namespace qv::profile
