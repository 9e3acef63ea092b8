// BMP bytes through the packed-DIB loader, then made into a bitmap and back
// into a DIB.
#include <cstddef>
#include <cstdint>

#include "imaging/DibHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL dib = qv::imaging::LoadDibBytes(data, size);
  if (!dib) return 0;
  BITMAPINFOHEADER h;
  GetDibHeader(dib, &h);
  HBITMAP bm = CreateBitmapFromDib(dib, nullptr);
  if (bm) {
    HGLOBAL again = CreateDibFromBitmap(bm, BI_RGB, 0, nullptr);
    if (again) GlobalFree(again);
    DeleteObject(bm);
  }
  GlobalFree(dib);
  return 0;
}
