// Reading and writing the REGEDIT4 text of the registry.
//
// Accepted on reading:
// - an optional first line "REGEDIT4"; blank lines; comment lines starting with ';';
// - "\n" or "\r\n" line ends; blanks and tabs around a line;
// - sections "[HKEY_LOCAL_MACHINE\...]", "[HKEY_CURRENT_USER\...]", "[HKEY_USERS\...]"
//   and "[HKEY_CLASSES_ROOT\...]" (stored under HKEY_LOCAL_MACHINE\SOFTWARE\Classes);
//   root names in any case, a trailing backslash ignored; a section that appears
//   twice adds to the same key;
// - values "Name"=data or @=data (the default value), blanks allowed around '=';
//   in the quoted name and in string data \\ stands for \ and \" for ", and any
//   other backslash is taken as it stands;
// - data "text" (REG_SZ), dword:1 to 8 hex digits (REG_DWORD), hex:bytes
//   (REG_BINARY), hex(N):bytes (type N in hex, such as hex(2) for REG_EXPAND_SZ
//   and hex(7) for REG_MULTI_SZ); bytes are 1 or 2 hex digits separated by commas,
//   and a hex line ending with a backslash continues on the next line.
// A value set twice keeps its first place and its last data.

#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "registry/regfile.h"
#include "registry/winreg.h"

namespace qv::reg {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_char(static_cast<uint8_t>(a[i])) != fold_char(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Physical lines of the text, without their line ends.
class Lines {
 public:
  explicit Lines(std::string_view text) : m_text(text) {}
  bool next(std::string_view& line) {
    if (m_pos >= m_text.size()) return false;
    size_t end = m_text.find('\n', m_pos);
    if (end == std::string_view::npos) end = m_text.size();
    line = m_text.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    return true;
  }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
};

// A quoted text starting at s[0] == '"': unescapes into out and returns the
// length consumed including both quotes, or 0 when the closing quote is missing.
size_t read_quoted(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return i + 1;
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out.push_back(s[++i]);
      continue;
    }
    out.push_back(c);
  }
  return 0;
}

bool read_hex_bytes(std::string_view s, std::vector<BYTE>& out) {
  out.clear();
  s = trim(s);
  if (s.empty()) return true;
  size_t pos = 0;
  for (;;) {
    size_t comma = s.find(',', pos);
    std::string_view token = trim(s.substr(pos, comma == std::string_view::npos ? s.npos : comma - pos));
    if (token.empty()) {
      // Only a trailing comma may leave an empty token.
      return comma == std::string_view::npos && !out.empty();
    }
    if (token.size() > 2) return false;
    int value = 0;
    for (char c : token) {
      int d = hex_digit(c);
      if (d < 0) return false;
      value = value * 16 + d;
    }
    out.push_back(static_cast<BYTE>(value));
    if (comma == std::string_view::npos) return true;
    pos = comma + 1;
  }
}

bool parse_root(std::string_view name, Root& root, bool& classes) {
  classes = false;
  if (iequals_ascii(name, "HKEY_LOCAL_MACHINE")) root = Root::LocalMachine;
  else if (iequals_ascii(name, "HKEY_CURRENT_USER")) root = Root::CurrentUser;
  else if (iequals_ascii(name, "HKEY_USERS")) root = Root::Users;
  else if (iequals_ascii(name, "HKEY_CLASSES_ROOT")) root = Root::LocalMachine, classes = true;
  else return false;
  return true;
}

class Reader {
 public:
  Reader(Tree& tree, const ReadLimits& limits) : m_tree(tree), m_limits(limits) {}

  ReadResult run(std::string_view text) {
    Lines lines(text);
    std::string_view line;
    bool first = true;
    while (lines.next(line)) {
      line = trim(line);
      if (first) {
        first = false;
        if (line == "REGEDIT4") {
          m_result.header = true;
          continue;
        }
      }
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        m_current = section(line);
        if (!m_current) ++m_result.bad_lines;
      } else if (line.front() == '"' || line.front() == '@') {
        if (!value_line(line, lines)) ++m_result.bad_lines;
      } else {
        ++m_result.bad_lines;
      }
    }
    return m_result;
  }

 private:
  Key* section(std::string_view line) {
    if (line.size() < 2 || line.back() != ']') return nullptr;
    std::string_view path = line.substr(1, line.size() - 2);
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    size_t slash = path.find('\\');
    Root root;
    bool classes;
    if (!parse_root(path.substr(0, slash), root, classes)) return nullptr;
    // Check the whole path before creating anything.
    size_t depth = classes ? 2 : 0;
    for (size_t pos = slash; pos != std::string_view::npos;) {
      size_t next = path.find('\\', pos + 1);
      std::string_view name = path.substr(pos + 1, next == std::string_view::npos ? path.npos : next - pos - 1);
      if (!valid_key_name(name) || ++depth > kMaxDepth) return nullptr;
      pos = next;
    }
    Key* key = &m_tree.root(root);
    if (classes) {
      key = add(*key, "SOFTWARE");
      if (key) key = add(*key, "Classes");
    }
    for (size_t pos = slash; key && pos != std::string_view::npos;) {
      size_t next = path.find('\\', pos + 1);
      key = add(*key, path.substr(pos + 1, next == std::string_view::npos ? path.npos : next - pos - 1));
      pos = next;
    }
    return key;
  }

  Key* add(Key& parent, std::string_view name) {
    if (Key* k = parent.child(name)) return k;
    if (m_keys >= m_limits.max_keys) {
      m_result.limit_reached = true;
      return nullptr;
    }
    ++m_keys;
    return &parent.add_child(name);
  }

  bool value_line(std::string_view line, Lines& lines) {
    size_t pos;
    if (line.front() == '@') {
      m_name.clear();
      pos = 1;
    } else {
      pos = read_quoted(line, m_name);
      if (pos == 0) return false;
    }
    std::string_view rest = trim(line.substr(pos));
    if (rest.empty() || rest.front() != '=') return false;
    rest = trim(rest.substr(1));

    // Hex data may continue over the following lines.
    bool hex = rest.size() >= 3 && iequals_ascii(rest.substr(0, 3), "hex");
    if (hex && !rest.empty() && rest.back() == '\\') {
      m_joined.assign(rest.substr(0, rest.size() - 1));
      std::string_view more;
      while (lines.next(more)) {
        more = trim(more);
        bool cont = !more.empty() && more.back() == '\\';
        m_joined.append(cont ? more.substr(0, more.size() - 1) : more);
        if (!cont) break;
      }
      rest = m_joined;
    }

    if (!m_current || !valid_value_name(m_name)) return false;
    DWORD type;
    if (!data(rest, type)) return false;
    if (!m_current->value(m_name)) {
      if (m_values >= m_limits.max_values) {
        m_result.limit_reached = true;
        return true;
      }
      ++m_values;
    }
    m_current->set_value(m_name, type, m_data.data(), m_data.size());
    return true;
  }

  bool data(std::string_view s, DWORD& type) {
    if (!s.empty() && s.front() == '"') {
      size_t used = read_quoted(s, m_text);
      if (used == 0 || !trim(s.substr(used)).empty()) return false;
      type = REG_SZ;
      m_data.assign(m_text.begin(), m_text.end());
      m_data.push_back(0);
      return true;
    }
    if (s.size() >= 6 && iequals_ascii(s.substr(0, 6), "dword:")) {
      std::string_view digits = trim(s.substr(6));
      if (digits.empty() || digits.size() > 8) return false;
      uint32_t v = 0;
      for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
      }
      type = REG_DWORD;
      m_data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                static_cast<BYTE>(v >> 24)};
      return true;
    }
    if (s.size() >= 4 && iequals_ascii(s.substr(0, 4), "hex:")) {
      type = REG_BINARY;
      return read_hex_bytes(s.substr(4), m_data);
    }
    if (s.size() >= 5 && iequals_ascii(s.substr(0, 4), "hex(")) {
      size_t close = s.find(')');
      if (close == std::string_view::npos || close == 4 || close > 12 || close + 1 >= s.size() ||
          s[close + 1] != ':')
        return false;
      uint32_t t = 0;
      for (char c : s.substr(4, close - 4)) {
        int d = hex_digit(c);
        if (d < 0) return false;
        t = t * 16 + static_cast<uint32_t>(d);
      }
      type = t;
      return read_hex_bytes(s.substr(close + 2), m_data);
    }
    return false;
  }

  Tree& m_tree;
  const ReadLimits& m_limits;
  ReadResult m_result;
  Key* m_current = nullptr;  // the key of the current section; null after a bad one
  size_t m_keys = 0;
  size_t m_values = 0;
  std::string m_name, m_text, m_joined;
  std::vector<BYTE> m_data;
};

// Writing.

void append_escaped(std::string& out, std::string_view s) {
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
}

// A REG_SZ that reads back the same from "text": one final NUL, no other NUL, no line break.
bool plain_string(const Value& v) {
  if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0) return false;
  for (size_t i = 0; i + 1 < v.data.size(); ++i) {
    BYTE b = v.data[i];
    if (b == 0 || b == '\r' || b == '\n') return false;
  }
  return true;
}

void append_value(std::string& out, const Value& v) {
  size_t lineStart = out.size();
  if (v.name.empty()) {
    out += '@';
  } else {
    out += '"';
    append_escaped(out, v.name);
    out += '"';
  }
  out += '=';
  if (plain_string(v)) {
    out += '"';
    append_escaped(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    out += "\"\r\n";
    return;
  }
  char buf[32];
  if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t d = qv::ByteReader(v.data.data(), v.data.size()).u32();
    std::snprintf(buf, sizeof buf, "dword:%08x\r\n", d);
    out += buf;
    return;
  }
  if (v.type == REG_BINARY) {
    out += "hex:";
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
    out += buf;
  }
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < v.data.size(); ++i) {
    // Lines stay within 80 columns, as the registry editor writes them.
    if (i != 0 && out.size() - lineStart > 74) {
      out += "\\\r\n  ";
      lineStart = out.size() - 2;
    }
    out += kDigits[v.data[i] >> 4];
    out += kDigits[v.data[i] & 15];
    if (i + 1 < v.data.size()) out += ',';
  }
  out += "\r\n";
}

void append_key(std::string& out, std::string& path, const Key& key, bool root) {
  if (!root || !key.values().empty()) {
    out += '[';
    out += path;
    out += "]\r\n";
    for (const Value& v : key.values()) append_value(out, v);
    out += "\r\n";
  }
  key.for_each_child([&](const Key& child) {
    size_t len = path.size();
    path += '\\';
    path += child.name();
    append_key(out, path, child, false);
    path.resize(len);
  });
}

}  // namespace

ReadResult read_regfile(std::string_view text, Tree& tree, const ReadLimits& limits) {
  return Reader(tree, limits).run(text);
}

std::string write_regfile(const Tree& tree) {
  std::string out = "REGEDIT4\r\n\r\n";
  std::string path;
  for (size_t i = 0; i < kRootCount; ++i) {
    path = root_name(static_cast<Root>(i));
    append_key(out, path, tree.root(static_cast<Root>(i)), true);
  }
  return out;
}

}  // namespace qv::reg
