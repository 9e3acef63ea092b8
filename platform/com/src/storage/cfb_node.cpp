#include "cfb_node.h"

#include <algorithm>

namespace qv::cfb {

namespace {

auto lower_bound_name(const std::vector<std::shared_ptr<Node>>& v, std::u16string_view name) {
  return std::lower_bound(v.begin(), v.end(), name,
                          [](const std::shared_ptr<Node>& n, std::u16string_view k) {
                            return compare_names(n->name, k) < 0;
                          });
}

}  // namespace

Node::~Node() {
  std::vector<std::shared_ptr<Node>> pending = std::move(children);
  while (!pending.empty()) {
    std::shared_ptr<Node> n = std::move(pending.back());
    pending.pop_back();
    if (!n) continue;  // moved out of a node freed earlier
    n->parent = nullptr;
    // The last owner of n: take its children before it goes.
    if (n.use_count() == 1)
      for (auto& c : n->children) pending.push_back(std::move(c));
  }
}

std::shared_ptr<Node> Node::find(std::u16string_view key) const {
  auto it = lower_bound_name(children, key);
  if (it != children.end() && compare_names((*it)->name, key) == 0) return *it;
  return nullptr;
}

bool Node::insert(std::shared_ptr<Node> child) {
  auto it = lower_bound_name(children, child->name);
  if (it != children.end() && compare_names((*it)->name, child->name) == 0) return false;
  child->parent = this;
  children.insert(it, std::move(child));
  return true;
}

void Node::erase(const Node* child) {
  auto it = std::find_if(children.begin(), children.end(), [&](const auto& n) { return n.get() == child; });
  if (it != children.end()) {
    (*it)->parent = nullptr;
    children.erase(it);
  }
}

void Node::reorder() {
  std::sort(children.begin(), children.end(),
            [](const auto& a, const auto& b) { return compare_names(a->name, b->name) < 0; });
}

bool Node::open_within() const {
  std::vector<const Node*> todo{this};
  while (!todo.empty()) {
    const Node* n = todo.back();
    todo.pop_back();
    if (n->open_count > 0) return true;
    for (const auto& c : n->children) todo.push_back(c.get());
  }
  return false;
}

std::shared_ptr<Node> build_tree(const Image& image) {
  const auto& entries = image.entries();
  const auto& kids = image.children();
  auto make = [&](uint32_t index) {
    const DirEntry& e = entries[index];
    auto n = std::make_shared<Node>();
    n->name = e.name;
    n->type = e.type;
    n->clsid = e.clsid;
    n->state_bits = e.state_bits;
    n->created = e.created;
    n->modified = e.modified;
    if (e.type == kTypeStream) {
      n->size = e.size;
      n->start = e.start;
      n->in_image = true;
    }
    return n;
  };
  auto root = make(0);
  std::vector<std::pair<uint32_t, Node*>> todo{{0, root.get()}};
  std::vector<std::pair<uint32_t, std::shared_ptr<Node>>> list;
  auto order = [](const auto& a, const auto& b) { return compare_names(a.second->name, b.second->name) < 0; };
  auto same = [](const auto& a, const auto& b) { return compare_names(a.second->name, b.second->name) == 0; };
  while (!todo.empty()) {
    auto [index, node] = todo.back();
    todo.pop_back();
    list.clear();
    for (uint32_t k : kids[index]) list.emplace_back(k, make(k));
    std::stable_sort(list.begin(), list.end(), order);
    list.erase(std::unique(list.begin(), list.end(), same), list.end());
    node->children.reserve(list.size());
    for (auto& [k, child] : list) {
      child->parent = node;
      if (child->is_storage()) todo.emplace_back(k, child.get());
      node->children.push_back(std::move(child));
    }
  }
  return root;
}

}  // namespace qv::cfb
