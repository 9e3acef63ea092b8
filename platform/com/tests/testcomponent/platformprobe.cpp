// A component library that reports what it sees of the platform, for the
// tests of one platform per process.

#include "platformprobe.h"

#include "com/component.h"
#include "registry/winreg.h"

namespace {

class CPlatformProbe : public IPlatformProbe {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() {
    static constexpr qv::com::InterfaceEntry table[] = {
        qv::com::Interface<CPlatformProbe, IPlatformProbe>(IID_IPlatformProbe)};
    return table;
  }
  virtual ~CPlatformProbe() = default;

  HRESULT WindowText(HWND window, LPSTR text, int size) override {
    if (!text || size <= 0) return E_POINTER;
    if (!IsWindow(window)) return E_HANDLE;
    GetWindowTextA(window, text, size);
    return S_OK;
  }
  HRESULT CreateChild(HWND parent, LPCSTR cls, LPCSTR text, HWND* child) override {
    if (!child) return E_POINTER;
    *child = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    return *child ? S_OK : E_FAIL;
  }
  HRESULT ReadDword(LPCSTR key, LPCSTR name, DWORD* value) override {
    if (!value) return E_POINTER;
    HKEY hkey = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &hkey);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    DWORD type = 0, size = sizeof *value;
    rc = RegQueryValueExA(hkey, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(hkey);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    return type == REG_DWORD ? S_OK : E_UNEXPECTED;
  }
  HRESULT RegisterMessage(LPCSTR name, UINT* number) override {
    if (!number) return E_POINTER;
    *number = RegisterWindowMessageA(name);
    return *number ? S_OK : E_FAIL;
  }
};

}  // namespace

QV_COMPONENT(qv::com::ComponentClass::Of<CPlatformProbe>(CLSID_PlatformProbe, nullptr, "QV platform probe",
                                                         "Apartment"))
