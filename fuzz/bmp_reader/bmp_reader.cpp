// BMP bytes (file image or bare DIB) through the picture store's reader;
// every pixel of what was read is then visited.
#include <cstddef>
#include <cstdint>

#include "imaging/CImageImpl.h"
#include "imaging/CImageImplBMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BITMAPINFOHEADER* dib = qv::imaging::ReadDibBytes(data, size);
  if (!dib) return 0;
  const BYTE* bits = reinterpret_cast<const BYTE*>(dib) + CImageImpl::DibBitsOffset(dib);
  unsigned sum = 0;
  for (DWORD i = 0; i < dib->biSizeImage; ++i) sum += bits[i];
  HPALETTE pal = CImageImpl::CreateDibPalette(dib, 0);
  if (pal) DeleteObject(pal);
  FreeDib(dib);
  return int(sum & 0);
}
