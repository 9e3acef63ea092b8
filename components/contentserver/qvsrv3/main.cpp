// qvsrv3: the content server's registration program, started as
// "qvsrv3.exe -regserver" and "qvsrv3.exe -UnregServer" by the viewer's
// start-up and the installation tools. It loads the server's library
// (QVContentServer.dll, beside the program) and calls its registration.
//
//   qvsrv3 -regserver | -unregserver    (case does not matter; "/" also starts a switch)
//
// Exit codes: 0 done, 1 bad arguments, 2 COM could not start, 3 the library
// did not load, 4 its entry point is missing, 5 the registration failed.

#include <cstdio>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "com/ole2.h"
#include "kernel/winbase.h"

namespace {

enum Exit { kOk = 0, kFailArgs = 1, kFailOle = 2, kFailLoad = 3, kFailEntry = 4, kFailReg = 5 };

template <class F>
F proc_as(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

bool IsSwitch(std::string_view arg, std::string_view name) {
  if (arg.size() != name.size() + 1 || (arg[0] != '-' && arg[0] != '/')) return false;
  return qv::cp1252_iequals(arg.substr(1), name);
}

// The library beside this program, in its Windows form.
std::string LibraryPath() {
  char self[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n);
  const size_t cut = path.find_last_of("\\/");
  return (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + "QVContentServer.dll";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qvsrv3 -regserver | -unregserver\n");
    return kFailArgs;
  }
  const std::string_view arg = argv[1];
  const bool reg = IsSwitch(arg, "regserver");
  if (!reg && !IsSwitch(arg, "unregserver")) {
    std::fprintf(stderr, "qvsrv3: unknown switch %s\n", argv[1]);
    return kFailArgs;
  }
  if (FAILED(OleInitialize(nullptr))) {
    std::fprintf(stderr, "qvsrv3: OleInitialize failed\n");
    return kFailOle;
  }
  const std::string library = LibraryPath();
  int result = kOk;
  HMODULE module = LoadLibraryA(library.c_str());
  if (!module) {
    std::fprintf(stderr, "qvsrv3: LoadLibrary(\"%s\") failed (error %u)\n", library.c_str(),
                 static_cast<unsigned>(GetLastError()));
    result = kFailLoad;
  } else {
    const char* entry = reg ? "DllRegisterServer" : "DllUnregisterServer";
    auto function = proc_as<LPFNDLLREGISTERSERVER>(GetProcAddress(module, entry));
    if (!function) {
      std::fprintf(stderr, "qvsrv3: %s has no entry point %s\n", library.c_str(), entry);
      result = kFailEntry;
    } else if (HRESULT hr = function(); FAILED(hr)) {
      std::fprintf(stderr, "qvsrv3: %s failed (0x%08X)\n", entry, static_cast<unsigned>(hr));
      result = kFailReg;
    }
    FreeLibrary(module);
  }
  OleUninitialize();
  return result;
}
