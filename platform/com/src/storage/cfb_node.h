#pragma once
// The in-memory tree of a compound file: storages with their children, and
// streams whose content is either still in the file image or held in memory
// once it has been written to.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cfb_format.h"
#include "cfb_image.h"

namespace qv::cfb {

struct Node {
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Frees the subtree without recursion, however deep it is.
  ~Node();

  std::u16string name;
  uint8_t type = kTypeStream;  // kTypeRoot, kTypeStorage or kTypeStream
  GUID clsid{};
  uint32_t state_bits = 0;
  FILETIME created{}, modified{};
  Node* parent = nullptr;
  // Sorted by compare_names; names are unique among siblings.
  std::vector<std::shared_ptr<Node>> children;
  // Interface objects open on this element.
  int open_count = 0;

  // Stream content: in the image (in_image, at start) or in data.
  uint64_t size = 0;
  bool in_image = false;
  uint32_t start = kEndOfChain;
  bool chain_ready = false;
  Chain chain;
  std::vector<uint8_t> data;

  bool is_storage() const { return type != kTypeStream; }
  std::shared_ptr<Node> find(std::u16string_view name) const;
  // Inserts in order; false when a sibling already has the name.
  bool insert(std::shared_ptr<Node> child);
  void erase(const Node* child);
  // Puts a renamed child back in order.
  void reorder();
  // Whether this element or one inside it is open.
  bool open_within() const;
};

// The tree of an image, root first. Siblings with a name seen before are dropped.
std::shared_ptr<Node> build_tree(const Image& image);

}  // namespace qv::cfb
