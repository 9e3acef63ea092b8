// The Flash player's set-up stand-in, "FlashPlayer\Setup.Exe": the viewer's
// start-up runs it with "/Q" when its Flash check finds no fit control. It
// registers the control library QVFlash.dll lying beside it (the class, its
// ProgID and the version key the check reads) without asking anything.
//
//   Setup /Q       (case does not matter; "-" also starts the switch)
//
// Exit codes: 0 done, 1 bad arguments (only the silent set-up exists),
// 2 COM could not start, 3 the library did not load, 4 its entry point is
// missing, 5 the registration failed.

#include <cstdio>
#include <string>
#include <string_view>

#include "com/ole2.h"
#include "kernel/winbase.h"

namespace {

enum Exit { kOk = 0, kFailArgs = 1, kFailOle = 2, kFailLoad = 3, kFailEntry = 4, kFailReg = 5 };

template <class F>
F ProcAs(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

// The control library beside this program, in its Windows form.
std::string LibraryPath() {
  char self[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n);
  const size_t cut = path.find_last_of("\\/");
  return (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + "QVFlash.dll";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view arg = argc == 2 ? argv[1] : "";
  if (argc != 2 || arg.size() != 2 || (arg[0] != '/' && arg[0] != '-') || (arg[1] != 'Q' && arg[1] != 'q')) {
    std::fprintf(stderr, "usage: Setup /Q (silent set-up of the Flash player)\n");
    return kFailArgs;
  }
  if (FAILED(OleInitialize(nullptr))) {
    std::fprintf(stderr, "Setup: OleInitialize failed\n");
    return kFailOle;
  }
  const std::string library = LibraryPath();
  int result = kOk;
  HMODULE module = LoadLibraryA(library.c_str());
  if (!module) {
    std::fprintf(stderr, "Setup: LoadLibrary(\"%s\") failed (error %u)\n", library.c_str(),
                 static_cast<unsigned>(GetLastError()));
    result = kFailLoad;
  } else {
    auto registerServer = ProcAs<LPFNDLLREGISTERSERVER>(GetProcAddress(module, "DllRegisterServer"));
    if (!registerServer) {
      std::fprintf(stderr, "Setup: %s has no entry point DllRegisterServer\n", library.c_str());
      result = kFailEntry;
    } else if (HRESULT hr = registerServer(); FAILED(hr)) {
      std::fprintf(stderr, "Setup: DllRegisterServer failed (0x%08X)\n", static_cast<unsigned>(hr));
      result = kFailReg;
    }
    FreeLibrary(module);
  }
  OleUninitialize();
  return result;
}
