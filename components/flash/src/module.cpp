// The library QVFlash.dll: the Flash control stand-in's class object and
// exports. Its registration adds the version key hosts check before they
// rely on the control.

#include <string>

#include "CQVFlashPlayer.h"
#include "registry/winreg.h"

namespace {

// Both exports build the key's path here, so unregistering deletes the same key that registering
// wrote.
std::string VersionKey() {
  return "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\" + qv::com::GuidToString(CLSID_QVFlashPlayer);
}

}  // namespace

QV_COMPONENT_MODULE(qv::com::ComponentClass::Of<CQVFlashPlayer>(CLSID_QVFlashPlayer, QVFLASH_PROGID, "Shockwave Flash",
                                                                 "Apartment"))

QV_COMPONENT_EXPORT HRESULT DllRegisterServer() {
  // The class goes first; if it fails, its own code is passed on and no version key is written.
  // Registry failures below become SELFREG_E_CLASS.
  HRESULT hr = qv_component_module.RegisterServer();
  if (FAILED(hr)) return hr;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, VersionKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  static const char kVersion[] = QVFLASH_VERSION;
  // sizeof counts the terminating zero, which REG_SZ data must include.
  const LONG rc = RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kVersion), sizeof kVersion);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

QV_COMPONENT_EXPORT HRESULT DllUnregisterServer() {
  const HRESULT hr = qv_component_module.UnregisterServer();
  // The version key is deleted even when unregistering the class failed; that failure is then the
  // one reported. A key already gone counts as success.
  const LONG rc = RegDeleteKeyA(HKEY_LOCAL_MACHINE, VersionKey().c_str());
  if (FAILED(hr)) return hr;
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
