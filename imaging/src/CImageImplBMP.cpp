#include "imaging/CImageImplBMP.h"

#include <cstring>
#include <vector>

#include "BmpFormat.h"
#include "FileBytes.h"
#include "base/globalmem.h"
#include "gdi/dibrle.h"
#include "user/usergdi.h"

using qv::imaging::BmpLayout;

namespace {

BITMAPINFOHEADER* LockedBlock(size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!h) return nullptr;
  auto* p = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
  if (!p) GlobalFree(h);
  return p;
}

}  // namespace

void FreeDib(BITMAPINFOHEADER* dib) {
  if (!dib) return;
  HGLOBAL h = GlobalHandle(dib);
  if (!h) return;
  GlobalUnlock(h);
  GlobalFree(h);
}

namespace qv::imaging {

BITMAPINFOHEADER* ReadDibBytes(const uint8_t* data, size_t size) {
  BmpLayout l;
  if (!ParseBmpLayout(data, size, l, true)) return nullptr;
  size_t masks = l.hasMasks ? 12 : 0;
  size_t head = sizeof(BITMAPINFOHEADER) + masks + size_t(l.colors) * sizeof(RGBQUAD);
  // At least a full 256-entry table, so that a palette can be laid over it.
  BITMAPINFOHEADER* dib = LockedBlock(head + size_t(l.imageSize) + (l.bpp <= 8 ? 1024 : 0));
  if (!dib) return nullptr;
  dib->biSize = sizeof(BITMAPINFOHEADER);
  dib->biWidth = l.width;
  dib->biHeight = l.height;  // the store is always bottom-up
  dib->biPlanes = 1;
  dib->biBitCount = WORD(l.bpp);
  dib->biCompression = l.hasMasks ? BI_BITFIELDS : BI_RGB;
  dib->biSizeImage = DWORD(l.imageSize);
  dib->biClrUsed = DWORD(l.colors);
  dib->biClrImportant = l.clrImportant <= DWORD(l.colors) ? l.clrImportant : 0;
  BYTE* p = reinterpret_cast<BYTE*>(dib) + sizeof(BITMAPINFOHEADER);
  if (l.hasMasks) std::memcpy(p, l.masks, 12);
  ReadBmpColors(data, l, reinterpret_cast<RGBQUAD*>(p + masks));
  BYTE* rows = reinterpret_cast<BYTE*>(dib) + head;
  if (l.compression == BI_RLE4 || l.compression == BI_RLE8) {
    qv::gdi::decode_dib_rle({data + l.bitsOffset, l.compressedSize}, l.compression == BI_RLE4, l.width, l.height,
                            size_t(l.stride), rows);
  } else if (l.topDown) {
    for (int y = 0; y < l.height; ++y)
      std::memcpy(rows + size_t(l.height - 1 - y) * l.stride, data + l.bitsOffset + size_t(y) * l.stride,
                  size_t(l.stride));
  } else {
    std::memcpy(rows, data + l.bitsOffset, size_t(l.imageSize));
  }
  return dib;
}

}  // namespace qv::imaging

BITMAPINFOHEADER* ReadDibFile(LPCSTR fileName) {
  std::vector<uint8_t> bytes;
  if (!qv::imaging::ReadFileBytes(fileName, bytes)) return nullptr;
  return qv::imaging::ReadDibBytes(bytes.data(), bytes.size());
}

BOOL WriteDibFile(LPCSTR fileName, const BITMAPINFOHEADER* dib) {
  if (!dib || !fileName) return FALSE;
  size_t table = size_t(CImageImpl::DibColorCount(dib)) * sizeof(RGBQUAD) +
                 (dib->biCompression == BI_BITFIELDS ? 12 : 0);
  size_t pixels = dib->biSizeImage;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfSize = DWORD(sizeof(fh) + dib->biSize + table + pixels);
  fh.bfOffBits = DWORD(sizeof(fh) + dib->biSize + table);
  std::vector<uint8_t> out(sizeof(fh) + dib->biSize + table + pixels);
  std::memcpy(out.data(), &fh, sizeof(fh));
  BITMAPINFOHEADER h = *dib;
  h.biClrUsed = DWORD(CImageImpl::DibColorCount(dib));
  std::memcpy(out.data() + sizeof(fh), &h, sizeof(h));
  std::memcpy(out.data() + sizeof(fh) + dib->biSize, reinterpret_cast<const BYTE*>(dib) + dib->biSize,
              table + pixels);
  return qv::imaging::WriteFileBytes(fileName, out.data(), out.size()) ? TRUE : FALSE;
}

CImageImplBMP::CImageImplBMP(const CString& fileName) : CImageImpl(fileName) {}

CImageImplBMP::CImageImplBMP(HBITMAP bitmap) : CImageImpl(CString()) { InitFromBitmap(bitmap); }

void CImageImplBMP::InitFromBitmap(HBITMAP bitmap) {
  if (!bitmap) return;
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof(bm), &bm)) return;
  Create(bm.bmWidth, bm.bmHeight, bm.bmBitsPixel, -1);
  if (!m_pDib) return;
  const BITMAPINFOHEADER layout = *m_pDib;
  HDC screen = GetDC(nullptr);
  int lines = GetDIBits(screen, bitmap, 0, UINT(m_nHeight), m_pBits, reinterpret_cast<BITMAPINFO*>(m_pDib),
                        DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (lines <= 0) {
    FreeStore();
    m_nWidth = m_nHeight = m_nBitsPerPixel = m_nRowBytes = 0;
    return;
  }
  // GetDIBits may have completed the header; the store keeps its layout.
  *m_pDib = layout;
  AttachDibPalette(CreateDibPalette(m_pDib, 0));
}

BOOL CImageImplBMP::Read(const CString& fileName) {
  SetFileNameIfGiven(fileName);
  FreeStore();
  m_nWidth = m_nHeight = m_nBitsPerPixel = m_nRowBytes = 0;
  m_nColorFlags = 0;
  m_nTransparentIndex = -1;
  BITMAPINFOHEADER* dib = ReadDibFile(m_strFileName);
  if (!dib) return FALSE;
  AdoptDib(dib);
  m_nColorFlags = m_nBitsPerPixel <= 8 ? 0 : 2;
  AttachDibPalette(CreateDibPalette(m_pDib, 0));
  return TRUE;
}

BOOL CImageImplBMP::Write(const CString& fileName) {
  SetFileNameIfGiven(fileName);
  if (!m_pDib) return FALSE;
  // The file holds colours; the store keeps the index form.
  HPALETTE pal = m_pImagePalette ? m_pImagePalette->GetHandle() : nullptr;
  if (pal) MapColorTable(m_pDib, pal, FALSE);
  BOOL ok = WriteDibFile(m_strFileName, m_pDib);
  if (pal) MapColorTable(m_pDib, pal, TRUE);
  return ok;
}
