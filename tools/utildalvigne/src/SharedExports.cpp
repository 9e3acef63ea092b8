// The exports that remove the shared components or ask the remaining
// products to re-register them, and those that clear read-only attributes.

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "CFolderHelper.h"
#include "base/crt.h"
#include "folderwalk/QVFolderWalk.h"
#include "kernel/processapi.h"
#include "kernel/synchapi.h"
#include "kernel/winbase.h"
#include "user/winuser.h"
#include "registry/COXRegistry.h"
#include "utildalvigne/UtilDalvigneExports.h"

namespace {

constexpr REGSAM kKeyAccess = 0x2001F;  // KEY_READ | KEY_WRITE
constexpr char kMakerKey[] = "SOFTWARE\\Brevanix";
// How long an unregistering server may take before its folder goes.
constexpr DWORD kUnregisterWaitMs = 10000;

// The value the count is written back as: one product fewer, never below
// 0, whatever the stored text (missing, not a number, out of range).
int DecrementedCount(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value <= 1) return 0;
  return value > INT_MAX ? INT_MAX - 1 : static_cast<int>(value - 1);
}

void AskEveryProductToRegister() {
  COXRegistry maker;
  if (!maker.Open(HKEY_LOCAL_MACHINE, kMakerKey, KEY_READ)) return;
  std::string name;
  for (DWORD i = 0; maker.EnumSubKey(i, name); ++i) {
    COXRegistry product;
    if (!product.Open(HKEY_LOCAL_MACHINE, (std::string(kMakerKey) + "\\" + name).c_str(), kKeyAccess)) continue;
    product.SetDWORDValue("RegisterDLL", 1);
    product.SetDWORDValue("RegisterDLL3", 1);
  }
}

// Runs a command line and waits (bounded) for it, so that the files it uses
// are free before the folder is deleted.
void Run(std::string line) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  ::WaitForSingleObject(pi.hProcess, kUnregisterWaitMs);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
}

// A program of the installation: "x.exe" is the Linux program "x" beside it.
bool ProgramExists(const std::string& path) {
  if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return path.size() > 4 && _stricmp(path.c_str() + path.size() - 4, ".exe") == 0 &&
         ::GetFileAttributesA(path.substr(0, path.size() - 4).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each library unregisters in a process of its own (the system's
// registration program, waited for): a library loaded here could stay
// mapped in the installer after FreeLibrary, and its file could then not be
// deleted with the shared folder.
void UnregisterLibraries(const std::string& bin) {
  std::vector<std::string> libraries;
  WIN32_FIND_DATAA data{};
  HANDLE find = ::FindFirstFileA((bin + "*.dll").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) libraries.push_back(bin + data.cFileName);
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
  }
  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, MAX_PATH);
  for (const std::string& path : libraries)
    Run("\"" + std::string(system) + "\\regsvr32.exe\" /u /s \"" + path + "\"");
}

void DeleteMakerKeyWhenEmpty() {
  COXRegistry maker;
  if (!maker.Open(HKEY_LOCAL_MACHINE, kMakerKey, KEY_READ)) return;
  DWORD keys = 1, values = 1;
  const bool empty = maker.GetCounts(&keys, &values) && keys == 0 && values == 0;
  maker.Close();
  if (!empty) return;
  COXRegistry software;
  if (software.Open(HKEY_LOCAL_MACHINE, "SOFTWARE", kKeyAccess)) software.DeleteSubKey("Brevanix");
}

// The last product goes: the shared servers are unregistered and the
// shared folder and key removed.
void RemoveShared(COXRegistry& shared, const std::string& uninstallFolder) {
  std::string bin;
  shared.GetStringValue("BIN_PATH", bin);
  shared.SetDWORDValue("RegisterDLL", 0);
  shared.Close();
  if (!bin.empty()) {
    if (bin.back() != '\\') bin += '\\';
    for (const char* program : {"qvsrv.exe", "qvsrv3.exe", "QVSrv_MTA.exe"})
      if (ProgramExists(bin + program)) Run("\"" + bin + program + "\" -UnregServer");
    UnregisterLibraries(bin);
  }
  // The guard refuses a drive root, a system folder, a link or an empty
  // value: the key still goes, the folder stays.
  CFolderHelper helper;
  bool enterable;
  {
    CKeepCurrentFolder keep;
    enterable = !uninstallFolder.empty() && helper.Enter(uninstallFolder.c_str());
  }
  if (enterable) qv::folderwalk::RemoveFolder(uninstallFolder.c_str(), qv::folderwalk::DotFolders::Keep);
  COXRegistry maker;
  if (maker.Open(HKEY_LOCAL_MACHINE, kMakerKey, kKeyAccess)) maker.DeleteSubKey("Shared");
  maker.Close();
  DeleteMakerKeyWhenEmpty();
}

void ClearInSubFolders(const char* folder, bool alwaysAddBackslash, std::initializer_list<const char*> subFolders) {
  if (!folder || !*folder) return;
  CString base = folder;
  if (alwaysAddBackslash || base.Right(1) != "\\") base += "\\";
  qv::folderwalk::ClearReadOnlyInFolder(base);
  for (const char* sub : subFolders) qv::folderwalk::ClearReadOnlyInFolder(base + sub);
}

}  // namespace

extern "C" {

void UninstallShared() {
  COXRegistry shared;
  if (!shared.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", kKeyAccess)) return;
  std::string count, folder;
  shared.GetStringValue("COUNT_SHARED", count);
  shared.GetStringValue("UNINSTALL_SHARED", folder);
  if (count != "1") {
    shared.SetStringValue("COUNT_SHARED", std::to_string(DecrementedCount(count)).c_str());
    shared.Close();
    AskEveryProductToRegister();
    return;
  }
  RemoveShared(shared, folder);
}

void NoReadOnlyFileInShared(const char* folder) {
  ClearInSubFolders(folder, false,
                    {"bin\\", "data\\", "conf\\", "res\\", "data\\cache\\", "data\\gui\\", "data\\gui\\at\\",
                     "data\\gui\\at\\tb\\", "data\\index\\", "data\\install\\", "data\\install tag.cat 2000\\",
                     "data\\install tag.cat 9598nt\\"});
}

void NoReadOnlyFileInVORNAData(const char* folder) {
  ClearInSubFolders(folder, true,
                    {"director\\", "flash\\", "image\\", "musique\\", "qtvr\\", "satellite\\", "video\\", "vrml\\"});
}

void NoReadOnlyFileInPath(const char* folder) { ClearInSubFolders(folder, true, {}); }

void RemoveAllReadOnlyAttributes(const char* folder) {
  if (!folder || !*folder) return;
  CFolderHelper helper;
  bool enterable;
  {
    CKeepCurrentFolder keep;
    enterable = helper.Enter(folder);
  }
  if (enterable) qv::folderwalk::ClearReadOnlyInTree(folder);
}

}  // extern "C"
