/*
 * Decides from the registry whether the installed Flash control is recent enough, and runs the
 * bundled set-up when it is not. CheckFlashPlayer ties the steps together: test, run the set-up
 * and wait, then test again. The second test gives the answer, since the set-up's exit code is not
 * read.
 */
#include "app/QVFlashCheck.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/processapi.h"
#include "kernel/synchapi.h"
#include "kernel/winbase.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"

namespace {

// The default value of a key of HKEY_LOCAL_MACHINE ("" when the key or
// value cannot be read).
std::string DefaultValue(const std::string& key) {
  COXRegistry reg;
  std::string value;
  if (!reg.Open(HKEY_LOCAL_MACHINE, key.c_str(), KEY_QUERY_VALUE) || !reg.GetStringValue("", value)) return {};
  return value;
}

std::string StringValue(const std::string& key, const char* name) {
  COXRegistry reg;
  std::string value;
  if (!reg.Open(HKEY_LOCAL_MACHINE, key.c_str(), KEY_QUERY_VALUE) || !reg.GetStringValue(name, value)) return {};
  return value;
}

}  // namespace

// Returns 1 when first is older, 0 when it is newer, 2 when they are equal and -1 when either is
// null. Commas count as dots.
int CompareVersions(const char* first, const char* second) {
  if (!first || !second) return -1;
  std::string a = first, b = second;
  for (char& c : a)
    if (c == ',') c = '.';
  for (char& c : b)
    if (c == ',') c = '.';
  if (a == b) return 2;
  for (;;) {
    if (a.empty() && b.empty()) return 2;
    // The version that runs out of parts first is the older: "8" against "8.0" gives 1.
    if (a.empty()) return 1;
    if (b.empty()) return 0;
    const size_t da = a.find('.'), db = b.find('.');
    // Parts compare as numbers, so "1.2" is older than "1.10" (2 < 10); text without leading
    // digits counts as 0.
    const int ha = std::atoi(a.substr(0, da).c_str()), hb = std::atoi(b.substr(0, db).c_str());
    if (ha != hb) return ha < hb ? 1 : 0;
    // Without the npos case, da + 1 would wrap to 0 and the last part would be compared for ever.
    a = da == std::string::npos ? std::string() : a.substr(da + 1);
    b = db == std::string::npos ? std::string() : b.substr(db + 1);
  }
}

BOOL IsFlashPlayerFit(const char* minimum) {
  const std::string clsid = DefaultValue(QV_KEY_FLASH_CLSID);
  if (clsid.empty()) return FALSE;
  const std::string version = StringValue(std::string(QV_KEY_ACTIVE_SETUP) + clsid, "Version");
  if (version.empty() || CompareVersions(version.c_str(), minimum) == 1) return FALSE;
  std::string server = DefaultValue(std::string(QV_KEY_CLASSES_CLSID) + clsid + QV_KEY_INPROCSERVER);
  // Lower-cased so that the search below matches any spelling, such as "SWFLASH.OCX".
  for (char& c : server) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The old control file kept its name across versions: it is never fit.
  return server.find("swflash.ocx") == std::string::npos;
}

BOOL RunAndWait(LPCSTR commandLine) {
  if (!commandLine) return FALSE;
  // CreateProcessA takes a writable command line, so it gets a copy.
  std::string line = commandLine;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si,
                        &pi))
    return FALSE;
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return TRUE;
}

CString QVProgramFolder() {
  char self[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  // A result of MAX_PATH means the path was cut short; it is treated as empty, like a failure.
  const std::string path(self, n < MAX_PATH ? n : 0);
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? CString() : CString(path.substr(0, cut + 1).c_str());
}

BOOL CheckFlashPlayer(const char* minimum, const CString& programFolder) {
  if (IsFlashPlayerFit(minimum)) return TRUE;
  // Relative to the program, not to whatever the current folder is.
  const CString folder = programFolder.IsEmpty() ? QVProgramFolder() : programFolder;
  const bool host = !folder.IsEmpty() && folder[0] == '/';
  // The quotes keep a folder with blanks in one piece.
  const CString line = "\"" + folder + (host ? "FlashPlayer/Setup.Exe" : "FlashPlayer\\Setup.Exe") + "\" /Q";
  if (!RunAndWait(line)) return FALSE;
  ::Sleep(200);
  return IsFlashPlayerFit(minimum);
}
