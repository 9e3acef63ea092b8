#include "registry/winreg.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/handles.h"
#include "kernel/settings.h"
#include "registry/aclapi.h"
#include "registry/regfile.h"
#include "store.h"

using qv::reg::Key;
using qv::reg::Root;
using qv::reg::Store;
using qv::reg::Tree;
using qv::reg::Value;

namespace {

// Standard and generic rights, as winnt.h numbers them.
constexpr DWORD kDelete = 0x00010000;
constexpr DWORD kWriteDac = 0x00040000;
constexpr DWORD kWriteOwner = 0x00080000;
constexpr DWORD kMaximumAllowed = 0x02000000;
constexpr DWORD kGenericAll = 0x10000000;
constexpr DWORD kGenericExecute = 0x20000000;
constexpr DWORD kGenericWrite = 0x40000000;
constexpr DWORD kGenericRead = 0x80000000;
constexpr DWORD kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | kDelete | kWriteDac | kWriteOwner;

// Values beyond this size belong in files; refusing them keeps the registry
// file small enough to rewrite on every change.
constexpr DWORD kMaxValueSize = 1u << 20;

// What a key handle refers to: a path from a root, re-resolved in the latest
// tree by every call (another process may have changed it).
struct KeyRef : qv::HandleObject {
  Root root = Root::LocalMachine;
  std::vector<std::string> path;
  REGSAM access = 0;
  bool always_exists = false;  // HKEY_CLASSES_ROOT opened again: exists before its key does
  std::atomic<bool> deleted{false};
};

qv::HandleTable& key_table() {
  static qv::HandleTable table(qv::HandleKind::Key);
  return table;
}

bool read_only(Root root) { return root == Root::LocalMachine && qv::settings::get_int("ReadOnlyHKLM", 0) != 0; }
// For a user without administrator rights, a key whose rights let Everyone
// (or Users) do what is asked is writable all the same.
bool read_only(Root root, const std::vector<std::string>& path, REGSAM rights) {
  return read_only(root) && !qv::security::may_write_key(path, rights);
}

REGSAM map_access(REGSAM sam, Root root) {
  if (sam & kGenericRead) sam |= KEY_READ;
  if (sam & kGenericWrite) sam |= KEY_WRITE;
  if (sam & kGenericExecute) sam |= KEY_EXECUTE;
  if (sam & kGenericAll) sam |= KEY_ALL_ACCESS;
  if (sam & kMaximumAllowed) sam |= read_only(root) ? KEY_READ : KEY_ALL_ACCESS;
  return sam & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll | kMaximumAllowed |
                 KEY_WOW64_32KEY | KEY_WOW64_64KEY);
}

// A key as a call sees it: a predefined root or an open handle.
struct Target {
  Root root = Root::LocalMachine;
  std::vector<std::string> path;
  REGSAM access = KEY_ALL_ACCESS;
  bool always_exists = true;  // missing reads as empty; writing creates it
  std::shared_ptr<KeyRef> ref;
};

bool predefined(uint32_t v) { return v >= 0x80000000u && v <= 0x80000006u; }

LONG resolve(HKEY hKey, Target& t) {
  uint32_t v = qv::handle_value(hKey);
  switch (v) {
    case 0x80000000u:
      t.root = Root::LocalMachine;
      t.path = {"SOFTWARE", "Classes"};
      return ERROR_SUCCESS;
    case 0x80000001u:
      t.root = Root::CurrentUser;
      return ERROR_SUCCESS;
    case 0x80000002u:
      t.root = Root::LocalMachine;
      return ERROR_SUCCESS;
    case 0x80000003u:
      t.root = Root::Users;
      return ERROR_SUCCESS;
    default:
      if (predefined(v)) return ERROR_CALL_NOT_IMPLEMENTED;
  }
  auto ref = key_table().get_as<KeyRef>(v);
  if (!ref) return ERROR_INVALID_HANDLE;
  if (ref->deleted) return ERROR_KEY_DELETED;
  t.root = ref->root;
  t.path = ref->path;
  t.access = ref->access;
  t.always_exists = ref->always_exists;
  t.ref = std::move(ref);
  return ERROR_SUCCESS;
}

// Splits a sub-key path into names; empty names ("a\\b", a trailing '\') are skipped.
LONG split_path(LPCSTR sub, std::vector<std::string>& out) {
  out.clear();
  if (!sub) return ERROR_SUCCESS;
  std::string_view s(sub);
  if (!s.empty() && s.front() == '\\') return ERROR_BAD_PATHNAME;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t next = s.find('\\', pos);
    if (next == std::string_view::npos) next = s.size();
    std::string_view name = s.substr(pos, next - pos);
    if (!name.empty()) {
      if (!qv::reg::valid_key_name(name)) return ERROR_INVALID_PARAMETER;
      if (out.size() >= qv::reg::kMaxDepth) return ERROR_INVALID_PARAMETER;
      out.emplace_back(name);
    }
    pos = next + 1;
  }
  return ERROR_SUCCESS;
}

template <class K>
K* walk(K* key, const std::vector<std::string>& path, size_t count) {
  for (size_t i = 0; key && i < count; ++i) key = key->child(path[i]);
  return key;
}

const Key& empty_key() {
  static const Key key("");
  return key;
}

// The key of a target in tree, or null when it was deleted.
const Key* locate(const Tree& tree, const Target& t) {
  const Key* k = walk(&tree.root(t.root), t.path, t.path.size());
  return (!k && t.always_exists) ? &empty_key() : k;
}

// The same for writing: a predefined key that does not exist yet is made.
Key* locate_for_write(Tree& tree, const Target& t, bool& changed) {
  Key* k = walk(&tree.root(t.root), t.path, t.path.size());
  if (!k && t.always_exists) {
    k = &tree.root(t.root);
    for (const auto& name : t.path) k = &k->add_child(name);
    changed = true;
  }
  return k;
}

LONG add_handle(std::shared_ptr<KeyRef> ref, PHKEY out) {
  uint32_t v = key_table().add(std::move(ref));
  if (v == 0) return ERROR_NOT_ENOUGH_MEMORY;
  *out = qv::make_handle<HKEY>(v);
  return ERROR_SUCCESS;
}

// Handles of this process to a deleted key or below it fail from now on,
// even when a key of the same name is made again.
void mark_deleted(Root root, const std::vector<std::string>& path) {
  for (uint32_t v : key_table().handles()) {
    auto ref = key_table().get_as<KeyRef>(v);
    if (!ref || ref->root != root || ref->always_exists || ref->path.size() < path.size()) continue;
    bool under = true;
    for (size_t i = 0; under && i < path.size(); ++i) under = qv::reg::names_equal(ref->path[i], path[i]);
    if (under) ref->deleted = true;
  }
}

LONG copy_data(const Value& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpType) *lpType = v.type;
  DWORD size = static_cast<DWORD>(v.data.size());
  if (lpData) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(lpData, v.data.data(), size);
  }
  if (lpcbData) *lpcbData = size;
  return ERROR_SUCCESS;
}

// Copies name with its NUL into a buffer of *cch characters; ERROR_MORE_DATA
// (buffer untouched) when it does not fit.
LONG copy_name(const std::string& name, LPSTR buf, DWORD cch, DWORD* copied) {
  if (name.size() + 1 > cch) return ERROR_MORE_DATA;
  std::memcpy(buf, name.c_str(), name.size() + 1);
  if (copied) *copied = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LONG empty_class(LPSTR lpClass, LPDWORD lpcchClass) {
  if (lpClass) {
    if (!lpcchClass) return ERROR_INVALID_PARAMETER;
    if (*lpcchClass < 1) return ERROR_MORE_DATA;
    lpClass[0] = '\0';
  }
  if (lpcchClass) *lpcchClass = 0;
  return ERROR_SUCCESS;
}

// RegDeleteKey and SHDeleteKey.
LONG delete_key(HKEY hKey, LPCSTR lpSubKey, bool recursive) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  Target t;
  if (LONG rc = resolve(hKey, t)) return rc;
  std::vector<std::string> names;
  if (LONG rc = split_path(lpSubKey, names)) return rc;
  std::vector<std::string> path = t.path;
  path.insert(path.end(), names.begin(), names.end());
  // A root, or HKEY_CLASSES_ROOT itself, cannot be deleted.
  if (path.empty() || (names.empty() && !t.ref) || (names.empty() && t.always_exists)) return ERROR_ACCESS_DENIED;

  LONG rc = Store::instance().write([&](Tree& tree, bool& changed) -> LONG {
    Key* parent = walk(&tree.root(t.root), path, path.size() - 1);
    Key* key = parent ? parent->child(path.back()) : nullptr;
    if (!key) {
      bool gone = t.ref && !walk(&tree.root(t.root), t.path, t.path.size());
      return gone ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
    }
    if (read_only(t.root, path, DELETE)) return ERROR_ACCESS_DENIED;
    if (!recursive && key->child_count() != 0) return ERROR_ACCESS_DENIED;
    parent->remove_child(path.back());
    changed = true;
    return ERROR_SUCCESS;
  });
  if (rc == ERROR_SUCCESS) mark_deleted(t.root, path);
  return rc;
}

}  // namespace

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Target base;
  if (LONG rc = resolve(hKey, base)) return rc;
  std::vector<std::string> names;
  if (LONG rc = split_path(lpSubKey, names)) return rc;

  auto ref = std::make_shared<KeyRef>();
  ref->root = base.root;
  ref->access = map_access(samDesired, base.root);
  ref->always_exists = base.always_exists && names.empty();
  LONG rc = Store::instance().read([&](const Tree& tree) -> LONG {
    const Key* k = locate(tree, base);
    if (!k) return ERROR_KEY_DELETED;
    ref->path = base.path;
    for (const auto& name : names) {
      k = k->child(name);
      if (!k) return ERROR_FILE_NOT_FOUND;
      ref->path.push_back(k->name());
    }
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  if ((ref->access & kWriteRights) && read_only(base.root, ref->path, ref->access & kWriteRights))
    return ERROR_ACCESS_DENIED;
  return add_handle(std::move(ref), phkResult);
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (!lpSubKey || !*lpSubKey) {
    // As documented: the same handle comes back.
    Target t;
    if (LONG rc = resolve(hKey, t)) return rc;
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegOpenKeyExA(hKey, lpSubKey, 0, kMaximumAllowed, phkResult);
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if ((lpClass && *lpClass) || dwOptions != REG_OPTION_NON_VOLATILE) return ERROR_CALL_NOT_IMPLEMENTED;
  Target base;
  if (LONG rc = resolve(hKey, base)) return rc;
  std::vector<std::string> names;
  if (LONG rc = split_path(lpSubKey, names)) return rc;
  if (base.path.size() + names.size() > qv::reg::kMaxDepth) return ERROR_INVALID_PARAMETER;

  auto ref = std::make_shared<KeyRef>();
  ref->root = base.root;
  ref->access = map_access(samDesired, base.root);
  ref->always_exists = base.always_exists && names.empty();
  std::vector<std::string> full = base.path;
  full.insert(full.end(), names.begin(), names.end());
  // Creating asks the deepest key given for the right to add keys; using
  // the new key asks it for the rights requested.
  bool ro = read_only(base.root, full, KEY_CREATE_SUB_KEY);
  if ((ref->access & kWriteRights) && read_only(base.root, full, ref->access & kWriteRights))
    return ERROR_ACCESS_DENIED;

  DWORD disposition = REG_OPENED_EXISTING_KEY;
  LONG rc = Store::instance().write([&](Tree& tree, bool& changed) -> LONG {
    Key* k = walk(&tree.root(base.root), base.path, base.path.size());
    if (!k && !base.always_exists) return ERROR_KEY_DELETED;
    size_t existing = 0;
    if (k) {
      for (; existing < names.size(); ++existing) {
        Key* c = k->child(names[existing]);
        if (!c) break;
        k = c;
      }
    }
    if (!k || existing < names.size()) {
      if (ro || !(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      k = locate_for_write(tree, base, changed);
      for (const auto& name : names) k = &k->add_child(name);
      changed = true;
      disposition = REG_CREATED_NEW_KEY;
    }
    ref->path = base.path;
    const Key* p = &tree.root(base.root);
    for (size_t i = 0; i < base.path.size(); ++i) p = p->child(base.path[i]);
    for (const auto& name : names) {
      p = p->child(name);
      ref->path.push_back(p->name());
    }
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (lpdwDisposition) *lpdwDisposition = disposition;
  return add_handle(std::move(ref), phkResult);
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (!lpSubKey || !*lpSubKey) {
    Target t;
    if (LONG rc = resolve(hKey, t)) return rc;
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kMaximumAllowed, nullptr, phkResult,
                         nullptr);
}

LONG RegCloseKey(HKEY hKey) {
  uint32_t v = qv::handle_value(hKey);
  if (predefined(v)) return ERROR_SUCCESS;
  return key_table().remove(v) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY hKey) {
  // Every change reached the disk before its call returned.
  Target t;
  return resolve(hKey, t);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  Target t;
  if (LONG rc = resolve(hKey, t)) return rc;
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  std::string_view name = lpValueName ? lpValueName : "";
  return Store::instance().read([&](const Tree& tree) -> LONG {
    const Key* k = locate(tree, t);
    if (!k) return ERROR_KEY_DELETED;
    const Value* v = k->value(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return copy_data(*v, lpType, lpData, lpcbData);
  });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
  Target t;
  if (LONG rc = resolve(hKey, t)) return rc;
  if (!(t.access & KEY_SET_VALUE) || read_only(t.root, t.path, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string_view name = lpValueName ? lpValueName : "";
  if (!qv::reg::valid_value_name(name) || cbData > kMaxValueSize) return ERROR_INVALID_PARAMETER;
  if (!lpData && cbData) return ERROR_NOACCESS;
  return Store::instance().write([&](Tree& tree, bool& changed) -> LONG {
    Key* k = locate_for_write(tree, t, changed);
    if (!k) return ERROR_KEY_DELETED;
    k->set_value(name, dwType, lpData, cbData);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  Target t;
  if (LONG rc = resolve(hKey, t)) return rc;
  if (!(t.access & KEY_SET_VALUE) || read_only(t.root, t.path, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string_view name = lpValueName ? lpValueName : "";
  return Store::instance().write([&](Tree& tree, bool& changed) -> LONG {
    Key* k = walk(&tree.root(t.root), t.path, t.path.size());
    if (!k) return t.always_exists ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    if (!k->remove_value(name)) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) { return delete_key(hKey, lpSubKey, false); }

LSTATUS SHDeleteKeyA(HKEY hKey, LPCSTR pszSubKey) { return delete_key(hKey, pszSubKey, true); }

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  Target t;
  if (LONG rc = resolve(hKey, t)) return rc;
  if (!lpName) return ERROR_INVALID_PARAMETER;
  if (!(t.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  return Store::instance().read([&](const Tree& tree) -> LONG {
    const Key* k = locate(tree, t);
    if (!k) return ERROR_KEY_DELETED;
    const Key* c = k->child_at(dwIndex);
    if (!c) return ERROR_NO_MORE_ITEMS;
    return copy_name(c->name(), lpName, cchName, nullptr);
  });
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  Target t;
  if (LONG rc = resolve(hKey, t)) return rc;
  if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  if (!(t.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  LONG rc = Store::instance().read([&](const Tree& tree) -> LONG {
    const Key* k = locate(tree, t);
    if (!k) return ERROR_KEY_DELETED;
    const Key* c = k->child_at(dwIndex);
    if (!c) return ERROR_NO_MORE_ITEMS;
    if (LONG r = copy_name(c->name(), lpName, *lpcchName, lpcchName)) return r;
    return empty_class(lpClass, lpcchClass);
  });
  if (rc == ERROR_SUCCESS && lpftLastWriteTime) *lpftLastWriteTime = Store::instance().last_write_time();
  return rc;
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  Target t;
  if (LONG rc = resolve(hKey, t)) return rc;
  if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  return Store::instance().read([&](const Tree& tree) -> LONG {
    const Key* k = locate(tree, t);
    if (!k) return ERROR_KEY_DELETED;
    if (dwIndex >= k->values().size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k->values()[dwIndex];
    if (LONG r = copy_name(v.name, lpValueName, *lpcchValueName, lpcchValueName)) return r;
    return copy_data(v, lpType, lpData, lpcbData);
  });
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      PFILETIME lpftLastWriteTime) {
  Target t;
  if (LONG rc = resolve(hKey, t)) return rc;
  if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  LONG rc = Store::instance().read([&](const Tree& tree) -> LONG {
    const Key* k = locate(tree, t);
    if (!k) return ERROR_KEY_DELETED;
    if (LONG r = empty_class(lpClass, lpcchClass)) return r;
    DWORD maxKey = 0, maxName = 0, maxData = 0;
    k->for_each_child([&](const Key& c) { maxKey = std::max<DWORD>(maxKey, static_cast<DWORD>(c.name().size())); });
    for (const Value& v : k->values()) {
      maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
      maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
    }
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(k->child_count());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxKey;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = static_cast<DWORD>(k->values().size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
    // Keys carry no security descriptor here.
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    return ERROR_SUCCESS;
  });
  if (rc == ERROR_SUCCESS && lpftLastWriteTime) *lpftLastWriteTime = Store::instance().last_write_time();
  return rc;
}
