// The script lexer and its small preprocessor.

#include "lexer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace qv::rc {

namespace {

constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxExpansionDepth = 32;
constexpr size_t kMaxPending = 1 << 16;
// Replacements over the whole script: nested #defines can grow exponentially.
constexpr size_t kMaxExpanded = 1 << 18;

bool ident_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

std::string path_name(const std::filesystem::path& p) { return p.generic_string(); }

}  // namespace

CompileError::CompileError(std::string file, int line, const std::string& message)
    : std::runtime_error(file + "(" + std::to_string(line) + "): " + message),
      m_file(std::move(file)),
      m_line(line),
      m_message(message) {}

Lexer::Lexer(std::string_view text, const std::filesystem::path& path, const Options& options) : m_options(options) {
  auto s = std::make_unique<Source>();
  s->text = std::string(text);
  s->name = path_name(path);
  s->folder = path.parent_path();
  m_sources.push_back(std::move(s));
}

void Lexer::fail(const Token& at, const std::string& message) const { throw CompileError(at.file, at.line, message); }

void Lexer::fail(const std::string& message) {
  if (m_sources.empty()) throw CompileError("", 0, message);
  throw CompileError(top().name, top().line, message);
}

std::optional<std::string> Lexer::find_file(const std::string& name, std::filesystem::path& found) {
  std::string fixed = name;
  for (char& c : fixed)
    if (c == '\\') c = '/';
  std::vector<std::filesystem::path> candidates;
  std::filesystem::path p(fixed);
  if (p.is_absolute()) {
    candidates.push_back(p);
  } else {
    candidates.push_back(m_sources.empty() ? p : top().folder / p);
    for (const auto& dir : m_options.include_dirs) candidates.push_back(dir / p);
  }
  for (const auto& c : candidates) {
    std::optional<std::string> data;
    if (m_options.read_file) {
      data = m_options.read_file(c);
    } else {
      std::ifstream in(c, std::ios::binary);
      if (in) {
        std::ostringstream ss;
        ss << in.rdbuf();
        data = ss.str();
      }
    }
    if (data) {
      found = c;
      if (m_options.dependencies) m_options.dependencies->push_back(c);
      return data;
    }
  }
  return std::nullopt;
}

std::string Lexer::read_resource_file(const Token& at, const std::string& name) {
  std::filesystem::path found;
  auto data = find_file(name, found);
  if (!data) fail(at, "cannot open file \"" + name + "\"");
  return *data;
}

void Lexer::skip_to_eol(Source& s) {
  while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
}

// Tokens up to the end of the line (a directive's arguments).
std::vector<Token> Lexer::line_tokens(Source& s) {
  std::vector<Token> out;
  for (;;) {
    while (s.pos < s.text.size() && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t' || s.text[s.pos] == '\r')) ++s.pos;
    if (s.pos >= s.text.size() || s.text[s.pos] == '\n') break;
    if (s.text.compare(s.pos, 2, "//") == 0) {
      skip_to_eol(s);
      break;
    }
    if (s.text[s.pos] == '\\' && s.pos + 1 < s.text.size() && (s.text[s.pos + 1] == '\n' || s.text[s.pos + 1] == '\r')) {
      // A continued line.
      while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
      if (s.pos < s.text.size()) {
        ++s.pos;
        ++s.line;
      }
      continue;
    }
    out.push_back(lex_one(s));
  }
  return out;
}

// Handles the directive at s.pos (after '#'); true when it was one.
bool Lexer::directive(Source& s) {
  int line = s.line;
  ++s.pos;
  size_t start = s.pos;
  while (s.pos < s.text.size() && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t')) ++s.pos;
  start = s.pos;
  while (s.pos < s.text.size() && ident_char(s.text[s.pos])) ++s.pos;
  std::string name = s.text.substr(start, s.pos - start);
  bool active = std::find(m_conditions.begin(), m_conditions.end(), false) == m_conditions.end();
  if (name == "ifdef" || name == "ifndef") {
    auto args = line_tokens(s);
    if (args.size() != 1 || args[0].kind != Token::Kind::Ident) throw CompileError(s.name, line, "#" + name + " needs a name");
    bool defined = m_defines.count(args[0].text) != 0;
    m_conditions.push_back(name == "ifdef" ? defined : !defined);
    return true;
  }
  if (name == "else") {
    if (m_conditions.empty()) throw CompileError(s.name, line, "#else without #ifdef");
    m_conditions.back() = !m_conditions.back();
    line_tokens(s);
    return true;
  }
  if (name == "endif") {
    if (m_conditions.empty()) throw CompileError(s.name, line, "#endif without #ifdef");
    m_conditions.pop_back();
    line_tokens(s);
    return true;
  }
  if (!active) {
    skip_to_eol(s);
    return true;
  }
  if (name == "define") {
    auto args = line_tokens(s);
    if (args.empty() || args[0].kind != Token::Kind::Ident) throw CompileError(s.name, line, "#define needs a name");
    std::string key = args[0].text;
    args.erase(args.begin());
    m_defines[key] = std::move(args);
    return true;
  }
  if (name == "undef") {
    auto args = line_tokens(s);
    if (args.size() != 1 || args[0].kind != Token::Kind::Ident) throw CompileError(s.name, line, "#undef needs a name");
    m_defines.erase(args[0].text);
    return true;
  }
  if (name == "include") {
    while (s.pos < s.text.size() && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t')) ++s.pos;
    std::string file;
    if (s.pos < s.text.size() && (s.text[s.pos] == '"' || s.text[s.pos] == '<')) {
      char close = s.text[s.pos] == '"' ? '"' : '>';
      size_t end = s.text.find(close, s.pos + 1);
      size_t eol = s.text.find('\n', s.pos);
      if (end == std::string::npos || (eol != std::string::npos && end > eol))
        throw CompileError(s.name, line, "#include: unterminated file name");
      file = s.text.substr(s.pos + 1, end - s.pos - 1);
      s.pos = end + 1;
    }
    if (file.empty()) throw CompileError(s.name, line, "#include needs a file name");
    if (!line_tokens(s).empty()) throw CompileError(s.name, line, "#include: unexpected text after the file name");
    if (m_sources.size() >= kMaxIncludeDepth) throw CompileError(s.name, line, "#include nested too deeply");
    std::filesystem::path found;
    auto data = find_file(file, found);
    if (!data) throw CompileError(s.name, line, "cannot open include file \"" + file + "\"");
    auto inc = std::make_unique<Source>();
    inc->text = std::move(*data);
    inc->name = path_name(found);
    inc->folder = found.parent_path();
    m_sources.push_back(std::move(inc));
    return true;
  }
  if (name == "pragma") {
    // #pragma code_page(...) and the like: scripts are cp1252 in any case.
    skip_to_eol(s);
    return true;
  }
  throw CompileError(s.name, line, "unknown directive #" + name);
}

Token Lexer::lex_one(Source& s) {
  Token t;
  t.file = s.name;
  t.line = s.line;
  char c = s.text[s.pos];
  if (ident_start(c)) {
    // L"..." is a string like any other.
    if (c == 'L' && s.pos + 1 < s.text.size() && s.text[s.pos + 1] == '"') {
      ++s.pos;
      return lex_one(s);
    }
    size_t start = s.pos;
    while (s.pos < s.text.size() && ident_char(s.text[s.pos])) ++s.pos;
    t.kind = Token::Kind::Ident;
    t.text = s.text.substr(start, s.pos - start);
    return t;
  }
  if (c >= '0' && c <= '9') {
    uint64_t v = 0;
    if (c == '0' && s.pos + 1 < s.text.size() && (s.text[s.pos + 1] == 'x' || s.text[s.pos + 1] == 'X')) {
      s.pos += 2;
      size_t digits = 0;
      while (s.pos < s.text.size() && std::isxdigit(static_cast<unsigned char>(s.text[s.pos]))) {
        char d = s.text[s.pos++];
        v = v * 16 + static_cast<uint64_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        if (v > 0xFFFFFFFFu) throw CompileError(s.name, s.line, "number too large");
        ++digits;
      }
      if (!digits) throw CompileError(s.name, s.line, "bad hexadecimal number");
    } else {
      while (s.pos < s.text.size() && s.text[s.pos] >= '0' && s.text[s.pos] <= '9') {
        v = v * 10 + static_cast<uint64_t>(s.text[s.pos++] - '0');
        if (v > 0xFFFFFFFFu) throw CompileError(s.name, s.line, "number too large");
      }
    }
    while (s.pos < s.text.size() && (s.text[s.pos] == 'L' || s.text[s.pos] == 'l' || s.text[s.pos] == 'U' || s.text[s.pos] == 'u'))
      ++s.pos;
    if (s.pos < s.text.size() && ident_char(s.text[s.pos])) throw CompileError(s.name, s.line, "bad number");
    t.kind = Token::Kind::Number;
    t.value = static_cast<uint32_t>(v);
    return t;
  }
  if (c == '"') {
    ++s.pos;
    t.kind = Token::Kind::String;
    for (;;) {
      if (s.pos >= s.text.size() || s.text[s.pos] == '\n') throw CompileError(s.name, t.line, "unterminated string");
      char ch = s.text[s.pos++];
      if (ch == '"') {
        if (s.pos < s.text.size() && s.text[s.pos] == '"') {
          t.text.push_back('"');
          ++s.pos;
          continue;
        }
        break;
      }
      if (ch == '\r') continue;
      if (ch != '\\') {
        t.text.push_back(ch);
        continue;
      }
      if (s.pos >= s.text.size()) throw CompileError(s.name, t.line, "unterminated string");
      char e = s.text[s.pos++];
      switch (e) {
        case 'n': t.text.push_back('\n'); break;
        case 't': t.text.push_back('\t'); break;
        case 'r': t.text.push_back('\r'); break;
        case 'a': t.text.push_back('\b'); break;  // rc's \a is the right-align marker 0x08
        case '\\': t.text.push_back('\\'); break;
        case '"': t.text.push_back('"'); break;
        case '0': t.text.push_back('\0'); break;
        case 'x':
        case 'X': {
          unsigned v = 0;
          int digits = 0;
          while (digits < 2 && s.pos < s.text.size() && std::isxdigit(static_cast<unsigned char>(s.text[s.pos]))) {
            char d = s.text[s.pos++];
            v = v * 16 + static_cast<unsigned>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
            ++digits;
          }
          if (!digits) throw CompileError(s.name, t.line, "bad \\x escape");
          t.text.push_back(static_cast<char>(v));
          break;
        }
        default:
          throw CompileError(s.name, t.line, std::string("unknown escape \\") + e);
      }
    }
    return t;
  }
  if (std::string_view(",|{}()+-~&").find(c) != std::string_view::npos) {
    ++s.pos;
    t.kind = Token::Kind::Punct;
    t.text = std::string(1, c);
    return t;
  }
  throw CompileError(s.name, s.line, std::string("unexpected character '") + c + "'");
}

// The next token of the sources, before #define replacement.
Token Lexer::raw() {
  while (!m_sources.empty()) {
    Source& s = top();
    bool active = std::find(m_conditions.begin(), m_conditions.end(), false) == m_conditions.end();
    if (s.pos >= s.text.size()) {
      if (m_sources.size() == 1 && !m_conditions.empty()) throw CompileError(s.name, s.line, "missing #endif");
      if (m_sources.size() == 1) break;
      m_sources.pop_back();
      continue;
    }
    char c = s.text[s.pos];
    if (c == '\n') {
      ++s.line;
      ++s.pos;
      s.line_start = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++s.pos;
      continue;
    }
    if (s.text.compare(s.pos, 2, "//") == 0) {
      skip_to_eol(s);
      continue;
    }
    if (s.text.compare(s.pos, 2, "/*") == 0) {
      size_t end = s.text.find("*/", s.pos + 2);
      if (end == std::string::npos) throw CompileError(s.name, s.line, "unterminated comment");
      for (size_t i = s.pos; i < end; ++i)
        if (s.text[i] == '\n') ++s.line;
      s.pos = end + 2;
      continue;
    }
    if (c == '#' && s.line_start) {
      directive(s);
      continue;
    }
    s.line_start = false;
    if (!active) {
      // Inside an inactive #ifdef branch: skip the rest of the line.
      skip_to_eol(s);
      continue;
    }
    return lex_one(s);
  }
  Token end;
  end.kind = Token::Kind::End;
  end.file = m_sources.empty() ? "" : top().name;
  end.line = m_sources.empty() ? 0 : top().line;
  return end;
}

const Token& Lexer::peek() {
  if (!m_has_peek) {
    m_peek = next();
    m_has_peek = true;
  }
  return m_peek;
}

Token Lexer::next() {
  if (m_has_peek) {
    m_has_peek = false;
    return std::move(m_peek);
  }
  for (;;) {
    Token t;
    if (!m_pending.empty()) {
      t = std::move(m_pending.front());
      m_pending.pop_front();
    } else {
      t = raw();
    }
    if (t.kind != Token::Kind::Ident) return t;
    auto it = m_defines.find(t.text);
    if (it == m_defines.end()) return t;
    if (t.depth >= kMaxExpansionDepth) fail(t, "#define of " + t.text + " refers to itself");
    m_expanded += it->second.size();
    if (m_pending.size() + it->second.size() > kMaxPending || m_expanded > kMaxExpanded)
      fail(t, "#define expansion too large");
    for (auto r = it->second.rbegin(); r != it->second.rend(); ++r) {
      Token copy = *r;
      copy.file = t.file;
      copy.line = t.line;
      copy.depth = t.depth + 1;
      m_pending.push_front(std::move(copy));
    }
  }
}

}  // namespace qv::rc
