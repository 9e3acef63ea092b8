#pragma once
// The registry as a tree in memory, and the text file that stores it: the
// REGEDIT4 export format in Windows-1252, with CRLF line ends.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Brevanix\Vorna_medical]
//   "GUI_PATH"="C:\\Program Files\\Vorna\\DATA\\GUI\\"
//   @="default value"
//   "Debug"=dword:00000000
//   "Preferences"=hex:01,01,01,00,01,00
//   "Path"=hex(2):25,53,59,53,54,45,4d,52,4f,4f,54,25,00
//
// read_regfile accepts what write_regfile writes and what a person editing
// the file is likely to type; a line it cannot read is skipped (counted in
// ReadResult) and the rest of the file still counts.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"

namespace qv::reg {

// Names compare as the registry compares them: case-insensitively, with the
// Windows-1252 letters folded to upper case.
uint8_t fold_char(uint8_t c);
std::string fold(std::string_view name);
bool names_equal(std::string_view a, std::string_view b);
// The order in which sub-keys enumerate: by the Unicode values of the folded names.
bool folded_less(std::string_view a, std::string_view b);

enum class Root : uint8_t { LocalMachine = 0, CurrentUser = 1, Users = 2 };
inline constexpr size_t kRootCount = 3;
const char* root_name(Root root);

// The limits of Windows NT: name lengths in characters, depth of the key tree.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;
inline constexpr size_t kMaxDepth = 512;

// A key name is 1 to 255 characters, none of them a backslash or a control character.
bool valid_key_name(std::string_view name);
// A value name is up to 16383 characters without line breaks ("" is the default value).
bool valid_value_name(std::string_view name);

struct Value {
  std::string name;  // as created
  DWORD type = 0;
  std::vector<BYTE> data;
};

class Key {
 public:
  explicit Key(std::string name) : m_name(std::move(name)) {}
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  const std::string& name() const { return m_name; }

  Key* child(std::string_view name);
  const Key* child(std::string_view name) const;
  // The existing sub-key of that name, or a new one named as given.
  Key& add_child(std::string_view name, bool* created = nullptr);
  bool remove_child(std::string_view name);
  size_t child_count() const { return m_children.size(); }
  // Sub-key number index in enumeration order, or null. Constant time: the
  // order is listed on the first call after a change (listing by index
  // calls this once per sub-key).
  const Key* child_at(size_t index) const;

  const Value* value(std::string_view name) const;
  // Sets the value; an existing one keeps its place in the enumeration order.
  // Returns true when the value is new.
  bool set_value(std::string_view name, DWORD type, const BYTE* data, size_t size);
  bool remove_value(std::string_view name);
  // In creation order, as the registry enumerates them.
  const std::vector<Value>& values() const { return m_values; }

  template <class F>
  void for_each_child(F&& f) const {
    for (const auto& [folded, key] : m_children) f(*key);
  }

 private:
  struct FoldedLess {
    bool operator()(const std::string& a, const std::string& b) const { return folded_less(a, b); }
  };
  std::string m_name;
  std::map<std::string, std::unique_ptr<Key>, FoldedLess> m_children;  // by folded name
  // m_children in order, for child_at; emptied by every change of them.
  // Callers of a tree serialise their calls (the store's mutex).
  mutable std::vector<const Key*> m_childOrder;
  std::vector<Value> m_values;
  std::map<std::string, size_t> m_valueIndex;  // folded name -> position in m_values
};

class Tree {
 public:
  Tree();
  Key& root(Root r) { return *m_roots[static_cast<size_t>(r)]; }
  const Key& root(Root r) const { return *m_roots[static_cast<size_t>(r)]; }
  void clear();
  bool empty() const;

 private:
  std::unique_ptr<Key> m_roots[kRootCount];
};

struct ReadLimits {
  size_t max_keys = 100000;
  size_t max_values = 500000;
};

struct ReadResult {
  bool header = false;         // the first line is "REGEDIT4"
  size_t bad_lines = 0;        // lines skipped as unreadable
  bool limit_reached = false;  // keys or values beyond ReadLimits were dropped
  bool clean() const { return header && bad_lines == 0 && !limit_reached; }
};

// Adds the keys and values of text to tree.
ReadResult read_regfile(std::string_view text, Tree& tree, const ReadLimits& limits = {});
std::string write_regfile(const Tree& tree);

}  // namespace qv::reg
