// LoadLibrary and friends over dlopen: "name.dll" is the shared library
// "name.so" (or "libname.so") in the folder the name gives.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"

using namespace qv::kernel;

namespace {

std::atomic<uint64_t> g_loads{0};

struct Module : qv::HandleObject {
  ~Module() override {
    if (dl && !main) dlclose(dl);
  }
  const uint64_t serial = ++g_loads;
  void* dl = nullptr;
  fs::path host;
  std::string key;           // canonical host path
  std::string windows_name;  // file name as asked for, ".dll" added
  unsigned refs = 1;
  bool main = false;
};

std::recursive_mutex g_mutex;
qv::HandleTable& module_table() {
  static qv::HandleTable t(qv::HandleKind::Module);
  return t;
}
std::map<std::string, uint32_t> g_loaded;  // canonical host path -> handle
uint32_t g_main = 0;

fs::path program_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

uint32_t main_module() {
  std::lock_guard lock(g_mutex);
  if (!g_main) {
    auto m = std::make_shared<Module>();
    m->dl = dlopen(nullptr, RTLD_NOW);
    m->host = program_path();
    m->main = true;
    m->windows_name = qv::utf8_to_cp1252(m->host.filename().string());
    g_main = module_table().add(m);
  }
  return g_main;
}

std::shared_ptr<Module> module_of(HMODULE h) {
  uint32_t v = h ? qv::handle_value(h) : main_module();
  if (reinterpret_cast<uintptr_t>(h) > 0xFFFFFFFFu) return nullptr;
  return module_table().get_as<Module>(v);
}

bool is_regular(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name with ".dll" added when it has no extension (a final '.' means
// none and is dropped).
std::string with_extension(std::string name) {
  size_t slash = name.find_last_of("\\/:");
  std::string_view last = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  if (!last.empty() && last.back() == '.') {
    name.pop_back();
  } else if (last.find('.') == std::string_view::npos) {
    name += ".dll";
  }
  return name;
}

// Candidates of one folder (Windows or Linux form, cp1252).
bool find_in(const std::string& dir, const std::string& file, fs::path& found) {
  std::string stem = file;
  if (size_t dot = stem.rfind('.'); dot != std::string::npos) stem.erase(dot);
  std::string sep = dir.empty() || dir.back() == '\\' || dir.back() == '/' ? "" : (dir[0] == '/' ? "/" : "\\");
  for (const std::string& candidate : {stem + ".so", "lib" + stem + ".so", file}) {
    if (candidate.empty()) continue;
    fs::path host;
    if (qv::prefix::to_host(dir + sep + candidate, host) && is_regular(host)) {
      found = host;
      return true;
    }
  }
  return false;
}

bool locate(const std::string& name, fs::path& found) {
  size_t slash = name.find_last_of("\\/");
  bool has_dir = slash != std::string::npos || (name.size() >= 2 && name[1] == ':');
  if (has_dir) {
    std::string full;
    if (!qv::prefix::full_path(name, full)) return false;
    size_t cut = full.find_last_of("\\/");
    return find_in(full.substr(0, cut + 1), full.substr(cut + 1), found);
  }
  std::vector<std::string> dirs;
  fs::path program = program_path();
  if (!program.empty()) dirs.push_back(qv::prefix::to_windows(program.parent_path()));
  dirs.push_back(qv::prefix::current_directory());
  dirs.push_back("C:\\WINDOWS\\system32");
  dirs.push_back("C:\\WINDOWS");
  for (const auto& d : dirs)
    if (find_in(d, name, found)) return true;
  return false;
}

std::string file_name_of(const std::string& name) {
  size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  constexpr DWORD kKnown = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH |
                           LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;
  if (!lpLibFileName || !*lpLibFileName || hFile || (dwFlags & ~kKnown)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool as_data = dwFlags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                            LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE);
  std::string name = with_extension(lpLibFileName);
  fs::path host;
  if (!locate(name, host)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::error_code ec;
  std::string key = fs::weakly_canonical(host, ec).string();
  if (ec) key = host.string();

  std::lock_guard lock(g_mutex);
  if (auto it = g_loaded.find(key); it != g_loaded.end()) {
    if (auto m = module_table().get_as<Module>(it->second)) {
      if (m->dl || as_data) {
        ++m->refs;
        return qv::make_handle<HMODULE>(it->second);
      }
    }
  }
  auto m = std::make_shared<Module>();
  m->host = host;
  m->key = key;
  m->windows_name = file_name_of(name);
  m->dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m->dl && !as_data) {
    const char* why = dlerror();
    std::fprintf(stderr, "LoadLibrary(%s): %s\n", lpLibFileName, why ? why : "not a library");
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  uint32_t h = module_table().add(m);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A data-file module that is now loaded as code is replaced for later
  // look-ups; the data handle stays valid until freed.
  g_loaded[key] = h;
  return qv::make_handle<HMODULE>(h);
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName) { return LoadLibraryExA(lpLibFileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE hLibModule) {
  std::lock_guard lock(g_mutex);
  auto m = hLibModule ? module_of(hLibModule) : nullptr;
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->main) return TRUE;
  if (--m->refs) return TRUE;
  uint32_t h = qv::handle_value(hLibModule);
  if (auto it = g_loaded.find(m->key); it != g_loaded.end() && it->second == h) g_loaded.erase(it);
  module_table().remove(h);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  auto m = module_of(hModule);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000 || !m->dl) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* sym = dlsym(m->dl, lpProcName);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return qv::make_handle<HMODULE>(main_module());
  std::string name = with_extension(lpModuleName);
  bool has_dir = name.find_first_of("\\/:") != std::string::npos;
  fs::path wanted;
  if (has_dir && !locate(name, wanted)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string file = file_name_of(name);
  std::lock_guard lock(g_mutex);
  main_module();
  for (uint32_t h : module_table().handles()) {
    auto m = module_table().get_as<Module>(h);
    if (!m) continue;
    bool match = has_dir ? m->host == wanted : qv::cp1252_iequals(m->windows_name, file);
    if (match) return qv::make_handle<HMODULE>(h);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  auto m = module_of(hModule);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::string path = qv::prefix::to_windows(m->host);
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() < nSize) {
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
  }
  std::memcpy(lpFilename, path.data(), nSize - 1);
  lpFilename[nSize - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return nSize;
}

namespace qv {

std::filesystem::path module_host_path(HMODULE module) {
  auto m = module_of(module);
  return m ? m->host : std::filesystem::path();
}

void* module_dl_handle(HMODULE module) {
  auto m = module_of(module);
  return m ? m->dl : nullptr;
}

void* module_dl_handle(HMODULE module, uint64_t& load_serial) {
  auto m = module_of(module);
  load_serial = m ? m->serial : 0;
  return m ? m->dl : nullptr;
}

}  // namespace qv
