// BMP data as LoadImage reads it from a file (or a packed DIB, as resources
// hold it), then drawn: a damaged picture must fail or draw what is valid.
#include <cstddef>
#include <cstdint>

#include "gdi/gdi.h"
#include "gdi/wingdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HDC dc = [] {
    HDC d = CreateCompatibleDC(nullptr);
    SelectObject(d, CreateBitmap(16, 16, 1, 32, nullptr));
    return d;
  }();
  for (UINT flags : {UINT(LR_CREATEDIBSECTION), UINT(0), UINT(LR_MONOCHROME)}) {
    HBITMAP b = qv::gdi::create_bitmap_from_bmp(data, size, flags, flags == 0 ? 5 : 0, flags == 0 ? 3 : 0);
    if (!b) continue;
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, b);
    BITMAP bm{};
    GetObject(b, sizeof(bm), &bm);
    StretchBlt(dc, 0, 0, 16, 16, src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(b);
  }
  return 0;
}
