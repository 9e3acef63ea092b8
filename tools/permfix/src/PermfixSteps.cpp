// The steps of the repair that stop, start and register programs.

#include <algorithm>
#include <string>
#include <vector>

#include "PermfixRepair.h"
#include "base/crt.h"
#include "com/objbase.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/QVSrvMTA.h"
#include "kernel/processapi.h"
#include "kernel/synchapi.h"
#include "kernel/tlhelp32.h"
#include "kernel/winbase.h"
#include "registry/COXRegistry.h"
#include "resource/winver.h"
#include "user/winuser.h"

namespace {

// How long a started command may take before the repair goes on anyway.
constexpr DWORD kCommandWaitMs = 30000;

// "x.exe" of the installation is the Linux program "x" beside it.
bool FileExists(const CString& path) {
  if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return true;
  // The length test keeps a bare ".exe" from turning into an empty path. "C:\Bin\qvsrv3.exe" is
  // also tried as "C:\Bin\qvsrv3".
  return path.GetLength() > 4 && path.Right(4).CompareNoCase(".exe") == 0 &&
         ::GetFileAttributesA(path.Left(path.GetLength() - 4)) != INVALID_FILE_ATTRIBUTES;
}

CString InFolder(const CString& folder, LPCSTR file) {
  // An empty folder must not give "\name", a path on the current drive's root.
  if (folder.IsEmpty()) return CString();
  return folder.Right(1) == "\\" ? folder + file : folder + "\\" + file;
}

// A file to register, with the write time that decides its turn.
struct Module {
  CString path;
  FILETIME modified;
};

// Adds to the list instead of replacing it, so one list can take several patterns; paths that
// differ only in case count as the same file.
void Collect(const CString& folder, LPCSTR pattern, std::vector<Module>& modules) {
  WIN32_FIND_DATAA data{};
  HANDLE find = ::FindFirstFileA(InFolder(folder, pattern), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const CString path = InFolder(folder, data.cFileName);
    // A file is listed once.
    if (std::none_of(modules.begin(), modules.end(), [&](const Module& m) { return m.path.CompareNoCase(path) == 0; }))
      modules.push_back({path, data.ftLastWriteTime});
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
}

}  // namespace

// TRUE means that the program was started; its exit code is not read, and after 30000 ms the
// caller goes on even if it still runs.
BOOL RunHidden(const CString& commandLine, UINT show) {
  // CreateProcessA may write into the command line, so it gets a copy of its own.
  std::string line = static_cast<LPCSTR>(commandLine);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return FALSE;
  ::WaitForSingleObject(pi.hProcess, kCommandWaitMs);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return TRUE;
}

BOOL PulseNamedEvent(LPCSTR name) {
  // Kept open until the program ends, as the viewer's watcher expects.
  HANDLE event = ::CreateEventA(nullptr, TRUE, TRUE, name);
  // An event that another program already created is opened as it stands and the initial state is
  // ignored, so SetEvent is still needed; waiters then have 200 ms before the reset.
  if (!event) return FALSE;
  ::SetEvent(event);
  ::Sleep(200);
  ::ResetEvent(event);
  return TRUE;
}

BOOL PulseUpdateEvents() {
  const BOOL network = PulseNamedEvent("AUTORUNNETWORK_IN_PROGRESS");
  // The second pulse runs even when the first failed, because its call stands left of &&.
  return PulseNamedEvent("UPDATEVORNA_IN_PROGRESS") && network;
}

// Both answer whether NET could be started, not whether the service changed its state.
BOOL StopWebService() { return RunHidden("NET STOP W3SVC /Y", SW_HIDE); }
BOOL StartWebService() { return RunHidden("NET START W3SVC /Y", SW_HIDE); }

BOOL EnableDebugPrivilege() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return FALSE;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges reports success even when the account lacks the privilege; only
  // GetLastError tells, so it is read right after.
  BOOL ok = ::LookupPrivilegeValueA(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid) &&
            ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
            ::GetLastError() == ERROR_SUCCESS;
  ::CloseHandle(token);
  return ok;
}

BOOL KillProcessesByName(LPCSTR image) {
  // The result is ignored: without the privilege, processes that the user may open can still be
  // ended.
  EnableDebugPrivilege();
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return FALSE;
  BOOL killed = FALSE;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  // A match that is opened costs 800 ms before and 600 ms after the kill, so two of them take at
  // least 2.8 seconds. One that cannot be opened is passed over.
  for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
    if (_stricmp(entry.szExeFile, image) != 0 || entry.th32ProcessID == ::GetCurrentProcessId()) continue;
    ::Sleep(800);
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (!process) continue;
    if (::TerminateProcess(process, static_cast<UINT>(-1))) killed = TRUE;
    ::CloseHandle(process);
    ::Sleep(600);
  }
  ::CloseHandle(snapshot);
  return killed;
}

BOOL StopQvsrv3Server(const CString& shared) {
  if (shared.IsEmpty() || !FileExists(InFolder(shared, "qvsrv3.exe"))) return FALSE;
  IQVContentServer* server = nullptr;
  // Asks the server to shut down through COM first. Creating the object can itself start a server
  // that was not running; the kills below go for what is left.
  if (SUCCEEDED(::CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IQVContentServer,
                                   reinterpret_cast<void**>(&server))) &&
      server) {
    server->Shutdown();
    server->Release();
  }
  KillProcessesByName("qvsrv3.exe");
  KillProcessesByName("qvsrv_~1");
  KillProcessesByName("qvsrv_~2");
  // TRUE means that the program file exists, not that a process was ended.
  return TRUE;
}

BOOL UnregisterMtaServer(const CString& shared) {
  const CString program = InFolder(shared, "QVSrv_MTA.exe");
  if (shared.IsEmpty() || !FileExists(program)) return FALSE;
  RunHidden("\"" + program + "\" -UnregServer", SW_HIDE);
  KillProcessesByName("QVSrv_MTA.exe");
  return TRUE;
}

BOOL RegisterQvsrv3Server(const CString& shared) {
  const CString program = InFolder(shared, "qvsrv3.exe");
  if (shared.IsEmpty() || !FileExists(program)) return FALSE;
  RunHidden("\"" + program + "\" -regserver", SW_HIDE);
  IUnknown* server = nullptr;
  // Creating the object tests the registration: the answer is whether COM can reach the class, not
  // how the command ended.
  const HRESULT hr = ::CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IUnknown,
                                        reinterpret_cast<void**>(&server));
  if (SUCCEEDED(hr) && server) server->Release();
  return SUCCEEDED(hr);
}

BOOL InstallMtaService(const CString& shared) {
  const CString program = InFolder(shared, "QVSrv_MTA.exe");
  if (shared.IsEmpty() || !FileExists(program)) return FALSE;
  RunHidden("\"" + program + "\" /service", SW_HIDE);
  COXRegistry service;
  // Start 2 is automatic start, so Windows starts the service at boot.
  if (service.Create(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\QVSrv_MTA"))
    service.SetDWORDValue("Start", 2);
  IUnknown* mta = nullptr;
  const HRESULT hr =
      ::CoCreateInstance(CLSID_QVSrv_MTA, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&mta));
  if (SUCCEEDED(hr) && mta) mta->Release();
  return SUCCEEDED(hr);
}

BOOL RegisterModules(const CString& folder) {
  const DWORD attributes = folder.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
  std::vector<Module> modules;
  Collect(folder, "*.ocx", modules);
  // Collected after the .ocx files, which therefore stay ahead of .dll files with the same time in
  // the stable sort.
  Collect(folder, "*.dll", modules);
  // Oldest first: a component registered later may override an older one.
  std::stable_sort(modules.begin(), modules.end(), [](const Module& a, const Module& b) {
    return ::CompareFileTime(&a.modified, &b.modified) < 0;
  });
  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, MAX_PATH);
  for (const Module& m : modules) {
    CString lower = m.path;
    lower.MakeLower();
    // Controls are registered by regsvr32 in a process of their own, so a crash there does not end
    // the repair. swflash.ocx and the .dll files are loaded into this process instead.
    if (lower.Right(4) == ".ocx" && lower.Find("swflash.ocx") < 0) {
      RunHidden("\"" + CString(system) + "\\regsvr32.exe\" /s \"" + m.path + "\"", SW_SHOW);
      continue;
    }
    // The altered search path makes Windows look for the module's dependencies in the module's own
    // folder first, which needs a full path.
    HMODULE module = ::LoadLibraryExA(m.path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) continue;
    using Register = HRESULT (*)();
    // A library without this entry point is simply freed again; the result of the registration is
    // not looked at.
    if (auto entry = reinterpret_cast<Register>(::GetProcAddress(module, "DllRegisterServer"))) entry();
    ::FreeLibrary(module);
  }
  return TRUE;
}

CString GetVersionCaption() {
  char self[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return CString();
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(self, &handle);
  if (size == 0) return CString();
  // fixed will point into this block, so the block must live as long as fixed is used.
  std::vector<BYTE> block(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!::GetFileVersionInfoA(self, 0, size, block.data()) ||
      !::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
    return CString();
  CString version;
  // The high word is the major and the low word the minor number: 0x0001000F gives "1.15".
  version.Format("%d.%d", HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS));
  // String 106 holds the one insertion "%1!s!".
  CString caption;
  caption.LoadString(106);
  // A text without exactly one insertion gives no caption at all.
  if (caption.Replace("%1!s!", version) != 1) return CString();
  return caption;
}
