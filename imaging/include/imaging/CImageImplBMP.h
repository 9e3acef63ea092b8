#pragma once
// The BMP body: reads BMP files (and bare DIBs) into the pixel store and
// writes the store as a BMP file; also made from a bitmap.

#include "imaging/CImageImpl.h"

class CBitmap;

class CImageImplBMP : public CImageImpl {
 public:
  explicit CImageImplBMP(const CString& fileName);
  // The pixels of a bitmap (empty without one). The CBitmap form needs the
  // class library's CBitmap.
  explicit CImageImplBMP(CBitmap* bitmap);
  explicit CImageImplBMP(HBITMAP bitmap);

  BOOL Read(const CString& fileName) override;
  BOOL Write(const CString& fileName) override;

 private:
  void InitFromBitmap(HBITMAP bitmap);
};

// BMP file helpers. A DIB here is a locked movable global block holding a
// 40-byte BITMAPINFOHEADER, its colour table (or the three BI_BITFIELDS
// masks) and bottom-up BI_RGB/BI_BITFIELDS rows (RLE files are expanded,
// top-down files turned upright). Files may have core, 40-byte, version 4
// or version 5 headers. Free it with FreeDib.
BITMAPINFOHEADER* ReadDibFile(LPCSTR fileName);
BOOL WriteDibFile(LPCSTR fileName, const BITMAPINFOHEADER* dib);
void FreeDib(BITMAPINFOHEADER* dib);

namespace qv::imaging {
// The same reader over bytes in memory (a BMP file image or a bare DIB).
BITMAPINFOHEADER* ReadDibBytes(const uint8_t* data, size_t size);
}  // namespace qv::imaging
