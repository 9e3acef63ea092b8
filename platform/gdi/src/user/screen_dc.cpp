// GetDC / ReleaseDC for the screen. Window DCs belong to the windowing
// layer, which replaces this file.

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "objects.h"

HDC GetDC(HWND hWnd) {
  if (hWnd) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return qv::gdi::create_display_dc(POINT{0, 0}, nullptr);
}

HDC GetWindowDC(HWND hWnd) { return GetDC(hWnd); }

int ReleaseDC(HWND hWnd, HDC hDC) {
  if (hWnd) return 0;
  auto dc = qv::gdi::dc_from_handle(hDC);
  if (!dc || dc->type != qv::gdi::DC::Type::Display) return 0;
  return DeleteDC(hDC) ? 1 : 0;
}
