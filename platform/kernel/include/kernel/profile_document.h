#pragma once
// An ini file held as its lines, so that edits keep every other line
// (comments, blank lines, odd spellings) as it was. Names are cp1252 and
// compared case-insensitively. The parser accepts any bytes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::profile {

class Document {
 public:
  enum class Encoding { Ansi, Utf16Le };

  // Reads the bytes of a file: a UTF-16LE byte-order mark selects that
  // encoding (the text is turned into cp1252), else the bytes are cp1252 (a
  // UTF-8 mark is three cp1252 characters, as Windows reads it). Lines end
  // with CRLF, LF or CR. Blanks are space, tab and vertical tab; a line
  // starting with ';' after blanks is a comment; a section name ends at the
  // first ']' and the rest of its line is ignored.
  static Document parse(std::string_view bytes);
  // The file's bytes, every line ended with CRLF, in the original encoding.
  std::string serialize() const;
  // The same bytes into out, replacing its text and keeping its room (a
  // writer of large files again and again reuses one buffer).
  void serialize_to(std::string& out) const;

  // Section names in file order; a name that appears twice is listed twice.
  // Lookups use the first section of a name only. Names passed in lose
  // surrounding spaces.
  std::vector<std::string> section_names() const;
  bool has_section(std::string_view section) const;
  // Key names of the first section of that name, in order, duplicates
  // included.
  std::vector<std::string> key_names(std::string_view section) const;
  // The section's lines as GetPrivateProfileSection returns them: "key=value"
  // with blanks around both trimmed, lines without '=' trimmed, comments and
  // blank lines left out.
  std::vector<std::string> section_lines(std::string_view section) const;
  // The value of a key, trimmed, with one pair of surrounding quotes removed;
  // "" for a key line without '='. nullopt when the key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // Every entry of the first section of each name, in file order, in one
  // pass: visit(section, key, value), the value as value() gives it. For
  // readers of many sections, which a lookup each would scan from the top.
  void for_each_entry(
      const std::function<void(std::string_view section, std::string_view key, std::string_view value)>& visit) const;

  // Sets key=value, adding the section (at the end) or the key (after the
  // section's last entry) when missing.
  void set(std::string_view section, std::string_view key, std::string_view value);
  // Removes every line of that key in the section; false when there was none.
  bool remove_key(std::string_view section, std::string_view key);
  // Removes every section of that name with its lines; false when none.
  bool remove_section(std::string_view section);
  // Replaces the section's entries with `lines` (as written), adding the
  // section when missing.
  void replace_section(std::string_view section, const std::vector<std::string>& lines);
  // Adds a section at the end with `lines` (as written), after a blank line
  // when the last line is not blank, without looking for one of that name:
  // a writer of many new sections spends no lookup on each.
  void append_section(std::string_view section, const std::vector<std::string>& lines);
  // The same, taking the lines' text instead of copying it.
  void append_section(std::string_view section, std::vector<std::string>&& lines);

  size_t line_count() const { return m_lines.size(); }
  // Room for that many lines, for a writer that knows how many it adds.
  void reserve(size_t lines) { m_lines.reserve(lines); }

 private:
  enum class Kind : uint8_t { Other, Section, Entry };
  // Name and value are spans of the raw text: a line costs one string
  // (history entries hold tens of thousands of lines).
  struct Line {
    std::string raw;
    Kind kind = Kind::Other;
    bool has_equals = false;
    size_t name_at = 0, name_size = 0;
    size_t value_at = 0, value_size = 0;
    // `part` is a piece of `text`, the line's raw text before it moves in.
    void set_name(const std::string& text, std::string_view part) {
      name_at = static_cast<size_t>(part.data() - text.data());
      name_size = part.size();
    }
    void set_value(const std::string& text, std::string_view part) {
      value_at = static_cast<size_t>(part.data() - text.data());
      value_size = part.size();
    }
    // Section or key name, trimmed.
    std::string_view name() const { return std::string_view(raw).substr(name_at, name_size); }
    // Entry value, trimmed (quotes kept).
    std::string_view value() const { return std::string_view(raw).substr(value_at, value_size); }
  };
  static Line classify(std::string raw);
  // Index of the first header line of the section, or npos.
  size_t find_section(std::string_view section) const;
  // One past the last line of the section starting at header index h.
  size_t section_end(size_t h) const;
  // Where a new entry of the section at h goes: after its last non-blank line.
  size_t insertion_point(size_t h) const;

  std::vector<Line> m_lines;
  Encoding m_encoding = Encoding::Ansi;
};

}  // namespace qv::profile
