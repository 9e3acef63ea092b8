// The security store of the prefix and the named-object calls over it.
//
// <prefix>/security.txt holds one line per object with explicit entries:
//   R|F <tab> NAME <tab> type:flags:mask:S-1-...,...
// R for registry keys (names under MACHINE, USERS or CURRENT_USER, upper
// case), F for files ("C:\DIR\FILE", upper case). Every change is made under
// a cross-process lock and replaces the file.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "base/codepage.h"
#include "base/globalmem.h"
#include "kernel/installation.h"
#include "kernel/prefix.h"
#include "kernel/settings.h"
#include "registry/winreg.h"
#include "security_internal.h"

namespace fs = std::filesystem;

namespace qv::security {

namespace {

using Store = std::map<std::string, std::vector<Ace>>;

// Keeps this process's threads apart, as StoreLock does for processes. Where both are used, this
// one is taken first.
std::mutex g_mutex;

fs::path store_file() { return qv::prefix::root() / "security.txt"; }

// Locks a separate file because save() replaces security.txt by a rename, and a lock on the store
// itself would stay with the replaced file.
class StoreLock {
 public:
  StoreLock() {
    fs::path lock = qv::prefix::root() / "security.lock";
    m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Waits until other holders are done; closing the descriptor in the destructor releases the
    // lock.
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~StoreLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool ok() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// Lines that do not read are dropped: a damaged line loses its object's own
// entries, which then inherit their ancestors' again.
Store load() {
  Store out;
  std::ifstream in(store_file(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The key is everything before the second tab, kind and first tab included, which is the form
    // Object::key() builds. A missing file simply gives an empty store.
    size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    std::vector<Ace> aces;
    std::stringstream list(line.substr(t2 + 1));
    std::string item;
    // Stays true when nothing follows the second tab: the object then has an explicit empty list,
    // which for a root also replaces the defaults.
    bool good = true;
    while (good && std::getline(list, item, ',')) {
      unsigned type = 0, flags = 0;
      unsigned long mask = 0;
      char sid[160] = {};
      // The width of 159 leaves room for the final NUL in sid. Types 0 and 1 are allow and deny.
      if (std::sscanf(item.c_str(), "%u:%u:%lx:%159s", &type, &flags, &mask, sid) != 4 || type > 1 || flags > 0x1F) {
        good = false;
        break;
      }
      auto s = sid_from_text(sid);
      if (!s) good = false;
      else aces.push_back({static_cast<BYTE>(type), static_cast<BYTE>(flags), static_cast<ACCESS_MASK>(mask), *s});
    }
    // One bad entry drops the whole line, so no object ends up with part of its list. If a key
    // appears twice, the later line wins.
    if (good) out[line.substr(0, t2)] = std::move(aces);
  }
  return out;
}

// Writes a temporary file beside the store and renames it over the old one, so a reader finds
// either the old content or the new, not a mixture. The inner block closes the stream before the
// rename.
bool save(const Store& store) {
  fs::path tmp = store_file();
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const auto& [key, aces] : store) {
      out << key << '\t';
      for (size_t i = 0; i < aces.size(); ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%u:%u:%lx:", aces[i].type, aces[i].flags,
                      static_cast<unsigned long>(aces[i].mask));
        out << (i ? "," : "") << buf << sid_text(aces[i].sid);
      }
      out << '\n';
    }
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, store_file(), ec);
  return !ec;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(qv::cp1252_upper(static_cast<unsigned char>(c)));
  return s;
}

// An object as the store names it: its kind, its components from the root
// down (the root first), and whether it holds others.
struct Object {
  char kind = 'R';
  std::vector<std::string> parts;
  bool container = true;
  // Names the ancestor that has the first depth components: for MACHINE, SOFTWARE, FOO a depth of
  // 2 gives R, a tab and MACHINE\SOFTWARE. The full depth names the object itself.
  std::string key(size_t depth) const {
    std::string k(1, kind);
    k += '\t';
    for (size_t i = 0; i < depth; ++i) k += (i ? "\\" : "") + parts[i];
    return k;
  }
};

// Takes both slashes as separators and drops empty components, so "machine\\Software/" gives
// MACHINE and SOFTWARE. Upper case makes store lookups independent of the caller's spelling.
std::vector<std::string> split(std::string_view s) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t cut = s.find_first_of("\\/", pos);
    std::string_view part = s.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos);
    if (!part.empty()) out.push_back(upper(std::string(part)));
    if (cut == std::string_view::npos) break;
    pos = cut + 1;
  }
  return out;
}

// Resolves an object name; the error when it cannot be used.
DWORD resolve(LPCSTR name, SE_OBJECT_TYPE type, bool for_change, Object& out) {
  if (!name) return ERROR_INVALID_PARAMETER;
  if (type == SE_REGISTRY_KEY) {
    auto parts = split(name);
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    HKEY root = nullptr;
    if (parts[0] == "MACHINE") root = HKEY_LOCAL_MACHINE;
    else if (parts[0] == "USERS") root = HKEY_USERS;
    else if (parts[0] == "CURRENT_USER") root = HKEY_CURRENT_USER;
    else if (parts[0] == "CLASSES_ROOT") {
      // Rewritten to its place under MACHINE, so both ways to name a class key reach the same
      // store line.
      root = HKEY_LOCAL_MACHINE;
      parts.erase(parts.begin());
      parts.insert(parts.begin(), {"MACHINE", "SOFTWARE", "CLASSES"});
    } else {
      return ERROR_INVALID_PARAMETER;
    }
    std::string sub;
    for (size_t i = 1; i < parts.size(); ++i) sub += (i > 1 ? "\\" : "") + parts[i];
    HKEY key = nullptr;
    // Opened only to learn whether the key exists; a failure is passed on as the result.
    LONG rc = RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    // The open may hand back the root itself, which is not ours to close.
    if (key && key != root) RegCloseKey(key);
    if (for_change && root == HKEY_LOCAL_MACHINE && qv::settings::get_int("ReadOnlyHKLM", 0) != 0)
      return ERROR_ACCESS_DENIED;
    out = {'R', std::move(parts), true};
    return ERROR_SUCCESS;
  }
  if (type != SE_FILE_OBJECT) return ERROR_INVALID_PARAMETER;
  fs::path host;
  if (!qv::prefix::to_host(name, host)) return GetLastError();
  if (!qv::prefix::is_inside(host)) return ERROR_ACCESS_DENIED;
  std::error_code ec;
  // Looks at a link itself and not its target, so a dangling link still exists and a link to a
  // directory is no container.
  auto status = fs::symlink_status(host, ec);
  if (ec || !fs::exists(status)) return ERROR_FILE_NOT_FOUND;
  if (for_change && !qv::installation::may_destroy(name, qv::installation::Step::ClearReadOnly))
    return GetLastError();
  // The stored name is built from the host path, not from the caller's text, and must have a drive
  // letter form.
  std::string windows = qv::prefix::to_windows(host);
  if (windows.size() < 2 || windows[1] != ':') return ERROR_ACCESS_DENIED;
  out = {'F', split(windows), fs::is_directory(status)};
  return ERROR_SUCCESS;
}

// What a root carries when nothing is stored for it.
std::vector<Ace> default_root(const Object& o) {
  // With both flags set, the defaults reach keys, directories and files at any depth.
  const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  if (o.kind == 'R' && o.parts[0] == "CURRENT_USER")
    return {{ACCESS_ALLOWED_ACE_TYPE, inherit, GENERIC_ALL, users_sid()},
            {ACCESS_ALLOWED_ACE_TYPE, inherit, GENERIC_ALL, system_sid()}};
  return {{ACCESS_ALLOWED_ACE_TYPE, inherit, GENERIC_ALL, admins_sid()},
          {ACCESS_ALLOWED_ACE_TYPE, inherit, GENERIC_ALL, system_sid()},
          {ACCESS_ALLOWED_ACE_TYPE, inherit, GENERIC_READ | GENERIC_EXECUTE, users_sid()}};
}

// The object's DACL: its own entries, then what its ancestors pass down,
// nearest first.
std::vector<Ace> effective(const Store& store, const Object& o) {
  // Needs at least one component, as depth - 1 would wrap at zero. For a root the loop below does
  // not run.
  const size_t depth = o.parts.size();
  // Entries stored for one level; only the root falls back to defaults when it has none.
  auto own = [&](size_t d) -> std::vector<Ace> {
    auto it = store.find(o.key(d));
    if (it != store.end()) return it->second;
    return d == 1 ? default_root(o) : std::vector<Ace>{};
  };
  std::vector<Ace> out = own(depth);
  for (size_t d = depth - 1; d >= 1; --d) {
    size_t distance = depth - d;
    // Only an ancestor's own entries are looked at, not what it inherited itself, so each one is
    // passed down once, straight from where it was set.
    for (const Ace& a : own(d)) {
      if (!(a.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))) continue;
      // Such an entry reaches direct children only: set on the root, it is skipped for an object
      // two levels below.
      if (distance > 1 && (a.flags & NO_PROPAGATE_INHERIT_ACE)) continue;
      Ace child = a;
      if (o.container && (a.flags & CONTAINER_INHERIT_ACE)) {
        // The inheritance flags stay so that the entry can travel on, while inherit-only is
        // dropped because it takes effect here. Flags 0x0B on the parent become 3, and 0x13 once
        // marked as inherited.
        child.flags = (a.flags & NO_PROPAGATE_INHERIT_ACE) ? 0 : (a.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
      } else if (o.container) {
        // Object-inherit only: kept for the files below, not effective here.
        if (a.flags & NO_PROPAGATE_INHERIT_ACE) continue;
        child.flags = OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE;
      } else if (a.flags & OBJECT_INHERIT_ACE) {
        // A file passes nothing on, so only the inherited mark remains.
        child.flags = 0;
      } else {
        continue;
      }
      child.flags |= INHERITED_ACE;
      out.push_back(std::move(child));
    }
    if (d == 1) break;
  }
  return out;
}

// Adds the specific key rights behind the generic bits, so that masks can be compared with rights
// such as KEY_WRITE.
ACCESS_MASK key_rights(ACCESS_MASK m) {
  if (m & GENERIC_ALL) m |= KEY_ALL_ACCESS | DELETE | WRITE_DAC | WRITE_OWNER;
  if (m & GENERIC_WRITE) m |= KEY_WRITE;
  if (m & GENERIC_READ) m |= KEY_READ;
  return m;
}

}  // namespace

// Answers for an ordinary user: only entries for Everyone and Users count, and a grant to
// Administrators alone does not help. The path starts below MACHINE.
bool may_write_key(const std::vector<std::string>& machine_path, ACCESS_MASK rights) {
  Object o{'R', {"MACHINE"}, true};
  for (const auto& p : machine_path) o.parts.push_back(upper(p));
  std::lock_guard guard(g_mutex);
  // Reads without StoreLock, relying on save() to swap in a complete file.
  Store store = load();
  ACCESS_MASK granted = 0, denied = 0;
  const Sid everyone = everyone_sid(), users = users_sid();
  for (const Ace& a : effective(store, o)) {
    if ((a.flags & INHERIT_ONLY_ACE) || (a.sid != everyone && a.sid != users)) continue;
    (a.type == ACCESS_DENIED_ACE_TYPE ? denied : granted) |= key_rights(a.mask);
  }
  // Every requested right must be granted, and a denial wins wherever it stands in the list. With
  // the defaults alone, KEY_WRITE fails, as Users get only read and execute.
  return (granted & rights) == rights && !(denied & rights);
}

}  // namespace qv::security

using namespace qv::security;

DWORD GetNamedSecurityInfoA(LPCSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID* owner, PSID* group,
                            PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  if (info & SACL_SECURITY_INFORMATION) return ERROR_CALL_NOT_IMPLEMENTED;
  // An output pointer is required for each requested part, and the descriptor pointer in every
  // case, since it is what the caller frees.
  if (((info & OWNER_SECURITY_INFORMATION) && !owner) || ((info & GROUP_SECURITY_INFORMATION) && !group) ||
      ((info & DACL_SECURITY_INFORMATION) && !dacl) || !descriptor)
    return ERROR_INVALID_PARAMETER;
  Object o;
  if (DWORD rc = resolve(name, type, false, o)) return rc;
  std::vector<Ace> aces;
  {
    std::lock_guard guard(g_mutex);
    StoreLock lock;
    aces = effective(load(), o);
  }
  // A self-relative descriptor: header, owner, group, DACL.
  const Sid own = admins_sid(), grp = system_sid();
  // The parts follow each other without gaps: a 16-byte owner and a 12-byte group put the group at
  // 36 and the DACL at 48.
  const size_t header = 20, at_owner = header, at_group = at_owner + own.size(), at_dacl = at_group + grp.size();
  const size_t total = at_dacl + acl_bytes(aces);
  // An ACL stores its size in 16 bits, so a longer list cannot be expressed.
  if (acl_bytes(aces) > 0xFFFF) return ERROR_INVALID_ACL;
  // One block holds everything. The owner, group and DACL pointers handed out point into it, so
  // the caller releases only the descriptor, with LocalFree.
  auto* p = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, total));
  if (!p) return ERROR_NOT_ENOUGH_MEMORY;
  p[0] = 1;
  const WORD control = 0x8000 /* self-relative */ | 0x0004 /* DACL present */;
  std::memcpy(p + 2, &control, 2);
  // In header order: owner, group, SACL, DACL. The zero says there is no SACL.
  const DWORD offsets[4] = {static_cast<DWORD>(at_owner), static_cast<DWORD>(at_group), 0,
                            static_cast<DWORD>(at_dacl)};
  std::memcpy(p + 4, offsets, sizeof offsets);
  std::memcpy(p + at_owner, own.data(), own.size());
  std::memcpy(p + at_group, grp.data(), grp.size());
  write_acl(aces, p + at_dacl);
  if (owner) *owner = (info & OWNER_SECURITY_INFORMATION) ? p + at_owner : nullptr;
  if (group) *group = (info & GROUP_SECURITY_INFORMATION) ? p + at_group : nullptr;
  if (dacl) *dacl = (info & DACL_SECURITY_INFORMATION) ? reinterpret_cast<PACL>(p + at_dacl) : nullptr;
  if (sacl) *sacl = nullptr;
  *descriptor = p;
  return ERROR_SUCCESS;
}

DWORD SetNamedSecurityInfoA(LPSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID, PSID, PACL dacl,
                            PACL) {
  if (info & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION))
    return ERROR_CALL_NOT_IMPLEMENTED;
  // Without a DACL to set there is nothing to do, and the name is not even resolved.
  if (!(info & DACL_SECURITY_INFORMATION)) return ERROR_SUCCESS;
  if (!dacl) return ERROR_INVALID_ACL;
  auto aces = parse_acl(dacl);
  if (!aces) return ERROR_INVALID_ACL;
  Object o;
  if (DWORD rc = resolve(name, type, true, o)) return rc;
  // effective() works out inherited entries afresh at each read. Storing them as well would list
  // them twice after a get followed by a set, and would keep them after the ancestor changed.
  std::erase_if(*aces, [](const Ace& a) { return (a.flags & INHERITED_ACE) != 0; });
  std::lock_guard guard(g_mutex);
  StoreLock lock;
  if (!lock.ok()) return ERROR_ACCESS_DENIED;
  // Loaded under both locks, so that a change made by another process just before is kept and not
  // overwritten.
  Store store = load();
  // Replaces the object's whole list; an empty one is stored as such.
  store[o.key(o.parts.size())] = std::move(*aces);
  return save(store) ? ERROR_SUCCESS : ERROR_WRITE_PROTECT;
}
