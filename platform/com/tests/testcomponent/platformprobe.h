#pragma once
// The interface of the test component library qvtestprobe: it answers from
// the platform state it sees, which must be its host's.

#include "com/objbase.h"
#include "user/winuser.h"

// {6A3F2C10-5B1E-4D7A-9C21-0E4F8B9D1B01}
QV_DEFINE_GUID(CLSID_PlatformProbe, 0x6A3F2C10, 0x5B1E, 0x4D7A, 0x9C, 0x21, 0x0E, 0x4F, 0x8B, 0x9D, 0x1B, 0x01);
// {6A3F2C10-5B1E-4D7A-9C21-0E4F8B9D1B10}
QV_DEFINE_GUID(IID_IPlatformProbe, 0x6A3F2C10, 0x5B1E, 0x4D7A, 0x9C, 0x21, 0x0E, 0x4F, 0x8B, 0x9D, 0x1B, 0x10);

struct IPlatformProbe : public IUnknown {
  // GetWindowText of a window.
  virtual HRESULT WindowText(HWND window, LPSTR text, int size) = 0;
  // A child window of `parent` of the window class `cls`, with `text`.
  virtual HRESULT CreateChild(HWND parent, LPCSTR cls, LPCSTR text, HWND* child) = 0;
  // A REG_DWORD value under HKEY_CURRENT_USER.
  virtual HRESULT ReadDword(LPCSTR key, LPCSTR name, DWORD* value) = 0;
  // RegisterWindowMessage.
  virtual HRESULT RegisterMessage(LPCSTR name, UINT* number) = 0;

 protected:
  ~IPlatformProbe() = default;
};
