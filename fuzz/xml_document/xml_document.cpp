// The XML reader of the document object on arbitrary bytes: a tree or an
// error, never a crash, and a tree that keeps its invariants.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "XmlTree.h"

namespace {

size_t check(const qv::xml::Node& n, size_t depth) {
  if (depth > qv::xml::kMaxDepth) std::abort();
  size_t count = 1;
  for (const auto& c : n.children) {
    if (c->parent != &n) std::abort();
    count += check(*c, depth + 1);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto doc = qv::xml::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (doc) {
    if (!doc->root || doc->root->parent) std::abort();
    check(*doc->root, 1);
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
