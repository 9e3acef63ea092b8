#pragma once
// Tokens of a resource script, with #include, #define and #ifdef handled as
// the tokens are read: a defined name is replaced by its tokens.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rc/compiler.h"

namespace qv::rc {

struct Token {
  enum class Kind { End, Ident, Number, String, Punct };
  Kind kind = Kind::End;
  std::string text;  // identifier, string contents (escapes applied), or the punctuation
  uint32_t value = 0;
  std::string file;
  int line = 0;
  int depth = 0;  // #define expansion depth
};

class Lexer {
 public:
  Lexer(std::string_view text, const std::filesystem::path& path, const Options& options);

  const Token& peek();
  Token next();
  [[noreturn]] void fail(const Token& at, const std::string& message) const;
  [[noreturn]] void fail(const std::string& message);

  // Reads a file for ICON/CURSOR/BITMAP statements, relative to the folder
  // of the script that names it.
  std::string read_resource_file(const Token& at, const std::string& name);

 private:
  struct Source {
    std::string text;
    std::string name;
    std::filesystem::path folder;
    size_t pos = 0;
    int line = 1;
    bool line_start = true;
  };

  Token raw();
  bool directive(Source& s);
  void skip_to_eol(Source& s);
  std::vector<Token> line_tokens(Source& s);
  Token lex_one(Source& s);
  std::optional<std::string> find_file(const std::string& name, std::filesystem::path& found);
  Source& top() { return *m_sources.back(); }

  const Options& m_options;
  std::vector<std::unique_ptr<Source>> m_sources;
  std::map<std::string, std::vector<Token>> m_defines;
  std::deque<Token> m_pending;
  std::vector<bool> m_conditions;  // #ifdef stack: true while active
  size_t m_expanded = 0;
  bool m_has_peek = false;
  Token m_peek;
};

}  // namespace qv::rc
