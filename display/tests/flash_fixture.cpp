/*
 * Copies the compression module into the test prefix, then registers the Flash control and that
 * module through their own DllRegisterServer entry points.
 */
#include "flash_fixture.h"

#include <filesystem>

#include "com/objbase.h"
#include "kernel/winbase.h"
#include "mfc/afxdisp.h"

namespace qv::display::test {

const char kBinPath[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\bin\\";

namespace {

const char kSharedBin[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\";

// False when the library does not load, lacks the export or returns a failure code; once loaded,
// it is released either way.
bool Register(const std::string& library) {
  HMODULE lib = LoadLibraryA(library.c_str());
  if (!lib) return false;
  auto proc = reinterpret_cast<LPFNDLLREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(lib, "DllRegisterServer")));
  const bool ok = proc && SUCCEEDED(proc());
  FreeLibrary(lib);
  return ok;
}

}  // namespace

void RegisterFlashPlayer() {
  AfxEnableControlContainer();
  // The static keeps the result for the whole process, so a false one is not retried and fails the
  // assertion below on each later call.
  static const bool registered = [] {
    // The compression component, which start-up registers with the shared
    // components.
    const auto& prefix = DisplayEnvironment::Get().Prefix();
    // Without overwrite_existing, a copy already in the prefix would make this throw.
    std::filesystem::copy_file(QVZIPUNZIP_MODULE, prefix.host(std::string(kSharedBin) + "QVZipUnzip.so"),
                               std::filesystem::copy_options::overwrite_existing);
    return Register(std::string(kBinPath) + "FlashPlayer\\QVFlash.dll") &&
           Register(std::string(kSharedBin) + "QVZipUnzip.dll");
  }();
  ASSERT_TRUE(registered) << "the Flash control's and the compression component's registration";
}

}  // namespace qv::display::test
