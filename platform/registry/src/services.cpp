// Services as registry keys of the prefix.

#include "registry/services.h"

#include "base/codepage.h"
#include "base/winerror.h"
#include "registry/winreg.h"

namespace qv::services {

namespace {

// Keeps services as subkeys of kServicesKey under HKEY_LOCAL_MACHINE, with settings and run state
// stored as values. Starting or stopping one launches and ends no process here: it only rewrites
// the "Status" value. query is the common reader: remove, start, stop and list go through it, and
// the first three then address the key by the spelling it returns. install writes the values
// directly, without asking query first. No handle outlives a call, so every operation sees the
// registry as it is at that moment.
std::string key_of(std::string_view name) { return std::string(kServicesKey) + "\\" + std::string(name); }

// Separators are refused because key_of and query use the name as a path component, where one
// would reach a nested key. The 256 limit also fits the 260-byte enumeration buffers with their
// terminator.
bool valid_name(std::string_view name) {
  return !name.empty() && name.size() <= 256 && name.find_first_of("\\/") == std::string_view::npos;
}

// A value of another type, or one too big for four bytes, counts as missing.
std::optional<DWORD> read_dword(HKEY key, const char* value) {
  DWORD type = 0, data = 0, size = sizeof data;
  if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return data;
}

// Asks for the size first, then for the data. Missing, empty and non-string values all give "",
// and REG_EXPAND_SZ text comes back unexpanded.
std::string read_string(HKEY key, const char* value) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
    return {};
  std::string out(size, '\0');
  if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(out.data()), &size) != ERROR_SUCCESS)
    return {};
  // The size counts a stored terminator: "abc" saved as 4 bytes gives size 4, and the loop below
  // trims it to 3.
  out.resize(size);
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

LONG write_dword(HKEY key, const char* value, DWORD data) {
  return RegSetValueExA(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

LONG write_string(HKEY key, const char* value, const std::string& data) {
  return RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(data.size() + 1));
}

// Starts or stops a service, refusing what the service manager refuses.
DWORD change_state(std::string_view name, bool starting) {
  auto s = query(name);
  if (!s) return ERROR_SERVICE_DOES_NOT_EXIST;
  // Checked only when starting, so a running service that has since been disabled can still be
  // stopped.
  if (starting && s->start_type == SERVICE_DISABLED) return ERROR_SERVICE_DISABLED;
  if (starting && s->state == SERVICE_RUNNING) return ERROR_SERVICE_ALREADY_RUNNING;
  if (!starting && s->state != SERVICE_RUNNING) return ERROR_SERVICE_NOT_ACTIVE;
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_of(s->name).c_str(), 0, KEY_SET_VALUE, &key);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  rc = write_dword(key, "Status", starting ? SERVICE_RUNNING : SERVICE_STOPPED);
  RegCloseKey(key);
  return static_cast<DWORD>(rc);
}

}  // namespace

DWORD install(const Service& service) {
  if (!valid_name(service.name) || service.start_type > SERVICE_DISABLED) return ERROR_INVALID_PARAMETER;
  HKEY key = nullptr;
  DWORD disposition = 0;
  // Also opens a key that already exists, so installing again updates the service; disposition
  // tells the two cases apart.
  LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_of(service.name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  rc = write_dword(key, "Type", SERVICE_WIN32_OWN_PROCESS);
  if (rc == ERROR_SUCCESS) rc = write_dword(key, "Start", service.start_type);
  if (rc == ERROR_SUCCESS) rc = write_dword(key, "ErrorControl", 1);
  // An empty path or display name is not written, so a reinstall keeps the earlier value.
  if (rc == ERROR_SUCCESS && !service.image_path.empty()) rc = write_string(key, "ImagePath", service.image_path);
  if (rc == ERROR_SUCCESS && !service.display_name.empty())
    rc = write_string(key, "DisplayName", service.display_name);
  // A reinstall leaves a readable "Status" alone, so a service marked running stays so.
  if (rc == ERROR_SUCCESS && (disposition == REG_CREATED_NEW_KEY || !read_dword(key, "Status")))
    rc = write_dword(key, "Status", SERVICE_STOPPED);
  RegCloseKey(key);
  return static_cast<DWORD>(rc);
}

DWORD remove(std::string_view name) {
  // A key that query does not accept as a service, such as one without "Start", is not deleted.
  auto s = query(name);
  if (!s) return ERROR_SERVICE_DOES_NOT_EXIST;
  return static_cast<DWORD>(SHDeleteKeyA(HKEY_LOCAL_MACHINE, key_of(s->name).c_str()));
}

DWORD start(std::string_view name) { return change_state(name, true); }
DWORD stop(std::string_view name) { return change_state(name, false); }

std::optional<Service> query(std::string_view name) {
  if (!valid_name(name)) return std::nullopt;
  HKEY services = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_READ, &services) != ERROR_SUCCESS) return std::nullopt;
  HKEY key = nullptr;
  std::string wanted(name);
  LONG rc = RegOpenKeyExA(services, wanted.c_str(), 0, KEY_READ, &key);
  std::optional<Service> out;
  if (rc == ERROR_SUCCESS) {
    // A "Start" DWORD is what makes a subkey a service; without it the result is empty.
    if (auto start_type = read_dword(key, "Start")) {
      Service s;
      // The key's own spelling of the name.
      for (DWORD i = 0;; ++i) {
        char sub[260];
        // Reset on each pass, because the call replaces it with the length of the name found.
        DWORD len = sizeof sub;
        if (RegEnumKeyExA(services, i, sub, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (qv::cp1252_iequals(sub, wanted)) {
          s.name = sub;
          break;
        }
      }
      if (s.name.empty()) s.name = wanted;
      s.start_type = *start_type;
      s.state = read_dword(key, "Status").value_or(SERVICE_STOPPED);
      s.image_path = read_string(key, "ImagePath");
      s.display_name = read_string(key, "DisplayName");
      if (s.display_name.empty()) s.display_name = s.name;
      out = s;
    }
    RegCloseKey(key);
  }
  RegCloseKey(services);
  return out;
}

std::vector<Service> list() {
  std::vector<Service> out;
  HKEY services = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_READ, &services) != ERROR_SUCCESS) return out;
  for (DWORD i = 0;; ++i) {
    char sub[260];
    DWORD len = sizeof sub;
    if (RegEnumKeyExA(services, i, sub, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // Subkeys that are not services are skipped. Each query opens and enumerates the parent key
    // again, so the cost grows with the square of the number of subkeys.
    if (auto s = query(sub)) out.push_back(*s);
  }
  RegCloseKey(services);
  return out;
}

}  // namespace qv::services
