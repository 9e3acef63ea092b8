/*
 * Keeps the registry in memory as a tree of keys under fixed roots, with lookups that ignore case.
 * Names are folded through code page 1252 to serve as map keys, while each key or value keeps the
 * spelling it was created with. Values sit in a vector in creation order beside an index from
 * folded name to position, and the two must change together. Adding does not check names, so
 * callers run the valid_ functions first.
 */
#include "base/codepage.h"
#include "registry/regfile.h"

namespace qv::reg {

namespace {

const char* const kRootNames[kRootCount] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_USERS"};

}  // namespace

uint8_t fold_char(uint8_t c) { return qv::cp1252_upper(c); }

std::string fold(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(fold_char(static_cast<uint8_t>(c)));
  return out;
}

bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_char(static_cast<uint8_t>(a[i])) != fold_char(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

// Orders by Unicode value, not by byte: 0x80 (U+20AC) sorts after 0xC9 (U+00C9), though its byte
// is smaller. A name that is a prefix of another comes first.
bool folded_less(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t ca = qv::cp1252_to_unicode(fold_char(static_cast<uint8_t>(a[i])));
    char16_t cb = qv::cp1252_to_unicode(fold_char(static_cast<uint8_t>(b[i])));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

const char* root_name(Root root) { return kRootNames[static_cast<size_t>(root)]; }

bool valid_key_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxKeyNameLength) return false;
  for (char c : name)
    if (c == '\\' || static_cast<uint8_t>(c) < 0x20) return false;
  return true;
}

// Unlike a key name, a value name may be empty, which is the default value, and may contain
// backslashes.
bool valid_value_name(std::string_view name) {
  if (name.size() > kMaxValueNameLength) return false;
  return name.find_first_of("\r\n") == std::string_view::npos;
}

Key* Key::child(std::string_view name) {
  auto it = m_children.find(fold(name));
  return it == m_children.end() ? nullptr : it->second.get();
}

const Key* Key::child(std::string_view name) const {
  auto it = m_children.find(fold(name));
  return it == m_children.end() ? nullptr : it->second.get();
}

// An existing child is returned with its old spelling, and created is set to false.
Key& Key::add_child(std::string_view name, bool* created) {
  auto [it, inserted] = m_children.try_emplace(fold(name));
  if (inserted) {
    it->second = std::make_unique<Key>(std::string(name));
    m_childOrder.clear();
  }
  if (created) *created = inserted;
  return *it->second;
}

bool Key::remove_child(std::string_view name) {
  if (m_children.erase(fold(name)) == 0) return false;
  // Removing one child and adding another restores the old count, so the size test in child_at()
  // would miss the change without this.
  m_childOrder.clear();
  return true;
}

const Key* Key::child_at(size_t index) const {
  if (index >= m_children.size()) return nullptr;
  // The list is built on the first indexed access after a change, which makes a walk by index
  // cheap.
  if (m_childOrder.size() != m_children.size()) {
    m_childOrder.clear();
    m_childOrder.reserve(m_children.size());
    for (const auto& [folded, key] : m_children) m_childOrder.push_back(key.get());
  }
  return m_childOrder[index];
}

// The pointer goes into m_values and may dangle once a value is added or removed.
const Value* Key::value(std::string_view name) const {
  auto it = m_valueIndex.find(fold(name));
  return it == m_valueIndex.end() ? nullptr : &m_values[it->second];
}

bool Key::set_value(std::string_view name, DWORD type, const BYTE* data, size_t size) {
  // The index entry takes the current size as its position, so the push_back must follow directly.
  auto [it, inserted] = m_valueIndex.try_emplace(fold(name), m_values.size());
  if (inserted) m_values.push_back(Value{std::string(name), type, {}});
  Value& v = m_values[it->second];
  v.type = type;
  v.data.assign(data, data + size);
  return inserted;
}

bool Key::remove_value(std::string_view name) {
  auto it = m_valueIndex.find(fold(name));
  if (it == m_valueIndex.end()) return false;
  size_t pos = it->second;
  m_valueIndex.erase(it);
  m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(pos));
  // Later values have moved down one place: with positions 0, 1 and 2, removing 1 turns 2 into 1.
  for (auto& [folded, index] : m_valueIndex)
    if (index > pos) --index;
  return true;
}

Tree::Tree() { clear(); }

// Replaces the root keys, so pointers to earlier keys die here.
void Tree::clear() {
  for (size_t i = 0; i < kRootCount; ++i) m_roots[i] = std::make_unique<Key>(kRootNames[i]);
}

bool Tree::empty() const {
  for (const auto& r : m_roots)
    if (r->child_count() != 0 || !r->values().empty()) return false;
  return true;
}

}  // namespace qv::reg
