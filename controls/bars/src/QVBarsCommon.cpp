/*
 * Small helpers for the bars: reading an option from the registry, loading a bitmap file and
 * testing where the cursor is.
 */
#include "QVBarsCommon.h"

#include "user/usergdi.h"
#include "gdi/wingdi.h"
#include "kernel/winbase.h"
#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"
#include "user/winuser.h"

namespace qv::bars {

DWORD ReadInfoBulle() { return qv::shell::ReadMachineDword(QV_KEY_OPTIONS, QV_VAL_INFO_BULLE).value_or(0); }

HBITMAP LoadBitmapFile(const CString& path) {
  if (path.IsEmpty()) return nullptr;
  DWORD attrs = GetFileAttributesA(path);
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  // Zero sizes without LR_DEFAULTSIZE keep the picture's own size. The caller owns the handle and
  // must free it with DeleteObject.
  return static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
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
