#pragma once
// An XML document read into a tree with expat. Names and texts are kept as
// UTF-8. The reader takes UTF-8, UTF-16, ISO-8859-1, US-ASCII and
// Windows-1252 (declared as "windows-1252"); it refuses what a
// configuration file never needs and a hostile one could abuse: any entity
// declaration (so no entity expansion and no external entity is ever
// fetched), a document type naming an outside file, a reference to an
// entity not declared, more than kMaxDepth nested elements, more than
// kMaxBytes of input.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::xml {

inline constexpr size_t kMaxDepth = 256;
inline constexpr size_t kMaxBytes = 16 * 1024 * 1024;

struct Node {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;  // the character data directly inside, concatenated
  std::vector<std::unique_ptr<Node>> children;
  Node* parent = nullptr;

  // The value of an attribute, compared by exact name as XML does.
  const std::string* attribute(std::string_view name) const;
};

struct Document {
  std::unique_ptr<Node> root;
  std::string version;   // of the XML declaration, "1.0" when none
  std::string encoding;  // as declared, upper case ("" when none)
};

// The document, or nullopt with a message ("line 3: mismatched tag").
std::optional<Document> parse(std::string_view bytes, std::string* error = nullptr);

}  // namespace qv::xml
