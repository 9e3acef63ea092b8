// QVSrv_MTA: the MTA service's program. It registers its class (the library
// QVSrv_MTA.dll beside it) and installs itself as a service of the prefix.
//
//   QVSrv_MTA /service       registers the class and installs the service (demand start)
//   QVSrv_MTA -regserver     registers the class only
//   QVSrv_MTA -UnregServer   unregisters the class and removes the service
//   QVSrv_MTA                runs, as the service does, until it is ended
//
// Switches are case-insensitive and start with '-' or '/'. Exit codes: 0
// done, 1 bad arguments, 2 COM could not start, 3 the library did not load,
// 4 its entry point is missing, 5 the registration failed, 6 the service
// could not be installed or removed.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "com/ole2.h"
#include "interfaces/QVSrvMTA.h"
#include "kernel/winbase.h"
#include "registry/services.h"

namespace {

enum Exit { kOk = 0, kFailArgs = 1, kFailOle = 2, kFailLoad = 3, kFailEntry = 4, kFailReg = 5, kFailService = 6 };

template <class F>
F ProcAs(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

bool IsSwitch(std::string_view arg, std::string_view name) {
  if (arg.size() != name.size() + 1 || (arg[0] != '-' && arg[0] != '/')) return false;
  return qv::cp1252_iequals(arg.substr(1), name);
}

std::string SelfPath() {
  char self[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  return std::string(self, n);
}

std::string Folder(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Calls the library's DllRegisterServer or DllUnregisterServer.
int Registration(bool reg) {
  if (FAILED(OleInitialize(nullptr))) return kFailOle;
  int result = kOk;
  const std::string library = Folder(SelfPath()) + "QVSrv_MTA.dll";
  HMODULE module = LoadLibraryA(library.c_str());
  if (!module) {
    std::fprintf(stderr, "QVSrv_MTA: cannot load %s\n", library.c_str());
    result = kFailLoad;
  } else {
    auto entry = ProcAs<HRESULT (*)()>(GetProcAddress(module, reg ? "DllRegisterServer" : "DllUnregisterServer"));
    if (!entry) result = kFailEntry;
    else if (FAILED(entry())) result = kFailReg;
    FreeLibrary(module);
  }
  OleUninitialize();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    for (;;) pause();
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: QVSrv_MTA /service | -regserver | -UnregServer\n");
    return kFailArgs;
  }
  const std::string_view arg = argv[1];
  if (IsSwitch(arg, "regserver")) return Registration(true);
  if (IsSwitch(arg, "service")) {
    const int rc = Registration(true);
    if (rc != kOk) return rc;
    qv::services::Service s;
    s.name = kQVSrvMTAService;
    s.display_name = kQVSrvMTAService;
    std::string self = SelfPath();
    // The Windows name the service manager would start.
    if (self.size() < 4 || !qv::cp1252_iequals(std::string_view(self).substr(self.size() - 4), ".exe"))
      self += ".exe";
    s.image_path = "\"" + self + "\" -Service";
    s.start_type = SERVICE_DEMAND_START;
    return qv::services::install(s) == ERROR_SUCCESS ? kOk : kFailService;
  }
  if (IsSwitch(arg, "unregserver")) {
    const int rc = Registration(false);
    const DWORD removed = qv::services::remove(kQVSrvMTAService);
    if (rc != kOk) return rc;
    return removed == ERROR_SUCCESS || removed == ERROR_SERVICE_DOES_NOT_EXIST ? kOk : kFailService;
  }
  std::fprintf(stderr, "QVSrv_MTA: unknown switch %s\n", argv[1]);
  return kFailArgs;
}
