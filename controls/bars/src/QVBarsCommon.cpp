#include "QVBarsCommon.h"

#include "user/usergdi.h"
#include "gdi/wingdi.h"
#include "kernel/winbase.h"
#include "registry/winreg.h"
#include "shell/QVConstants.h"
#include "user/winuser.h"

namespace qv::bars {

DWORD ReadInfoBulle() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0, type = 0, size = sizeof value;
  LONG r = RegQueryValueExA(key, QV_VAL_INFO_BULLE, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return 0;
  return value;
}

HBITMAP LoadBitmapFile(const CString& path) {
  if (path.IsEmpty()) return nullptr;
  DWORD attrs = GetFileAttributesA(path);
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  return static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

bool CursorInClient(HWND hwnd) {
  POINT pt;
  if (!hwnd || !GetCursorPos(&pt)) return false;
  ScreenToClient(hwnd, &pt);
  RECT rc;
  GetClientRect(hwnd, &rc);
  return PtInRect(&rc, pt) != FALSE;
}

}  // namespace qv::bars
