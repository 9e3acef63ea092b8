// qvregsvr: registers or unregisters a component library, as regsvr32 does.
//
//   qvregsvr [/u] [/s] library
//
// Loads the library (a Windows path in the prefix, or a host path), calls its
// DllRegisterServer (or DllUnregisterServer with /u) and reports the result;
// /s prints nothing. Exit codes follow regsvr32: 0 success, 1 bad arguments,
// 2 OLE could not start, 3 the library did not load, 4 the entry point is
// missing, 5 the entry point failed.

#include <cstdio>
#include <string>
#include <string_view>

#include "com/ole2.h"
#include "kernel/winbase.h"

namespace {

enum Exit { kOk = 0, kFailArgs = 1, kFailOle = 2, kFailLoad = 3, kFailEntry = 4, kFailReg = 5 };

bool is_switch(std::string_view arg, char letter) {
  return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == letter - 'a' + 'A');
}

template <class F>
F proc_as(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool silent = false;
  std::string library;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (is_switch(arg, 'u')) {
      unregister = true;
    } else if (is_switch(arg, 's')) {
      silent = true;
    } else if (!arg.empty() && arg[0] == '/' && arg.size() == 2) {
      if (!silent) std::fprintf(stderr, "qvregsvr: unknown switch %s\n", argv[i]);
      return kFailArgs;
    } else if (library.empty()) {
      library = arg;
    } else {
      if (!silent) std::fprintf(stderr, "qvregsvr: only one library may be given\n");
      return kFailArgs;
    }
  }
  if (library.empty()) {
    if (!silent) std::fprintf(stderr, "usage: qvregsvr [/u] [/s] library\n");
    return kFailArgs;
  }

  if (FAILED(OleInitialize(nullptr))) {
    if (!silent) std::fprintf(stderr, "qvregsvr: OleInitialize failed\n");
    return kFailOle;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  int result = kOk;
  HMODULE module = LoadLibraryA(library.c_str());
  if (!module) {
    if (!silent)
      std::fprintf(stderr, "qvregsvr: LoadLibrary(\"%s\") failed (error %u)\n", library.c_str(),
                   static_cast<unsigned>(GetLastError()));
    result = kFailLoad;
  } else {
    auto function = proc_as<LPFNDLLREGISTERSERVER>(GetProcAddress(module, entry));
    if (!function) {
      if (!silent) std::fprintf(stderr, "qvregsvr: %s has no entry point %s\n", library.c_str(), entry);
      result = kFailEntry;
    } else {
      HRESULT hr = function();
      if (FAILED(hr)) {
        if (!silent)
          std::fprintf(stderr, "qvregsvr: %s in %s failed (0x%08X)\n", entry, library.c_str(),
                       static_cast<unsigned>(hr));
        result = kFailReg;
      } else if (!silent) {
        std::printf("%s in %s succeeded.\n", entry, library.c_str());
      }
    }
    FreeLibrary(module);
  }
  OleUninitialize();
  return result;
}
