#include "imaging/DibHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BmpFormat.h"
#include "FileBytes.h"
#include "user/usergdi.h"

using qv::imaging::BmpLayout;

namespace {

std::function<WORD(WORD)>& FreeResourcesQuery() {
  static std::function<WORD(WORD)> query;
  return query;
}

// The free-resources percentage of one kind (0 system, 1 GDI, 2 user). The
// 16-bit user module that answers it exists only on Windows 9x; elsewhere
// the answer is 99.
WORD GetFreeResources(WORD kind) {
  if (FreeResourcesQuery()) return FreeResourcesQuery()(kind);
  return 99;
}

uint64_t DibStride(LONG width, WORD bpp) { return ((uint64_t(width) * bpp + 31) / 32) * 4; }

}  // namespace

WORD DibNumColors(const void* header) {
  if (!header) return 0;
  DWORD size;
  std::memcpy(&size, header, 4);
  WORD bits;
  if (size == sizeof(BITMAPCOREHEADER)) {
    bits = static_cast<const BITMAPCOREHEADER*>(header)->bcBitCount;
  } else {
    const auto* h = static_cast<const BITMAPINFOHEADER*>(header);
    if (h->biClrUsed) return WORD(std::min<DWORD>(h->biClrUsed, 256));
    bits = h->biBitCount;
  }
  return bits <= 8 ? WORD(1u << bits) : 0;
}

WORD DibPaletteSize(const void* header) {
  if (!header) return 0;
  DWORD size;
  std::memcpy(&size, header, 4);
  WORD colors = DibNumColors(header);
  if (size == sizeof(BITMAPCOREHEADER)) return WORD(colors * sizeof(RGBTRIPLE));
  if (static_cast<const BITMAPINFOHEADER*>(header)->biCompression == BI_BITFIELDS)
    return WORD(colors * sizeof(RGBQUAD) + 12);
  return WORD(colors * sizeof(RGBQUAD));
}

namespace qv::imaging {

HGLOBAL LoadDibBytes(const uint8_t* data, size_t size) {
  BmpLayout l;
  // Core and 40-byte headers only; CImage also reads the version 4 and 5 ones.
  if (!ParseBmpLayout(data, size, l, false)) return nullptr;
  const bool rle = l.compression == BI_RLE4 || l.compression == BI_RLE8;
  const size_t pixels = rle ? l.compressedSize : size_t(l.imageSize);
  const size_t masks = l.hasMasks ? 12 : 0;
  const size_t head = sizeof(BITMAPINFOHEADER) + masks + size_t(l.colors) * sizeof(RGBQUAD);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, head + pixels);
  if (!block) return nullptr;
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  if (!h) {
    GlobalFree(block);
    return nullptr;
  }
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = l.width;
  h->biHeight = l.topDown ? -l.height : l.height;
  h->biPlanes = 1;
  h->biBitCount = WORD(l.bpp);
  h->biCompression = l.compression;
  h->biSizeImage = DWORD(pixels);
  h->biClrUsed = DWORD(l.colors);
  h->biClrImportant = l.core ? DWORD(l.colors) : std::min<DWORD>(l.clrImportant, DWORD(l.colors));
  BYTE* p = reinterpret_cast<BYTE*>(h) + sizeof(BITMAPINFOHEADER);
  if (l.hasMasks) std::memcpy(p, l.masks, 12);
  ReadBmpColors(data, l, reinterpret_cast<RGBQUAD*>(p + masks));
  std::memcpy(reinterpret_cast<BYTE*>(h) + head, data + l.bitsOffset, pixels);
  GlobalUnlock(block);
  return block;
}

void SetFreeResourcesQuery(std::function<WORD(WORD kind)> query) { FreeResourcesQuery() = std::move(query); }

}  // namespace qv::imaging

HGLOBAL LoadDibFile(LPCSTR fileName) {
  std::vector<uint8_t> bytes;
  if (!qv::imaging::ReadFileBytes(fileName, bytes)) return nullptr;
  return qv::imaging::LoadDibBytes(bytes.data(), bytes.size());
}

BOOL GetDibHeader(HGLOBAL dib, BITMAPINFOHEADER* out) {
  if (!dib || !out) return FALSE;
  if (GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return FALSE;
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
  if (!h) return FALSE;
  *out = *h;
  if (out->biSize != sizeof(BITMAPCOREHEADER)) {
    if (out->biSizeImage == 0)
      out->biSizeImage = DWORD(DibStride(out->biWidth, out->biBitCount) * uint64_t(std::abs(out->biHeight)));
    if (out->biClrUsed == 0) out->biClrUsed = DibNumColors(out);
  }
  GlobalUnlock(dib);
  return TRUE;
}

HGLOBAL CreateDibFromBitmap(HBITMAP bitmap, DWORD compression, WORD bitsPerPixel, HPALETTE palette) {
  if (!bitmap) return nullptr;
  if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof(bm), &bm)) return nullptr;
  if (bitsPerPixel == 0) bitsPerPixel = WORD(bm.bmPlanes * bm.bmBitsPixel);
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof(bi);
  bi.biWidth = bm.bmWidth;
  bi.biHeight = bm.bmHeight;
  bi.biPlanes = 1;
  bi.biBitCount = bitsPerPixel;
  bi.biCompression = compression;

  HDC dc = GetDC(nullptr);
  HPALETTE oldPal = SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  HGLOBAL result = nullptr;
  const size_t pal = DibPaletteSize(&bi);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(bi) + pal);
  if (block) {
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    *h = bi;
    GetDIBits(dc, bitmap, 0, UINT(bi.biHeight), nullptr, reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS);
    bi = *h;
    GlobalUnlock(block);
    uint64_t image = bi.biSizeImage;
    if (image == 0) {
      image = DibStride(bi.biWidth, bi.biBitCount) * uint64_t(std::abs(bi.biHeight));
      // Compressed rows may come out larger than plain ones.
      if (compression != BI_RGB) image = image * 3 / 2;
      bi.biSizeImage = DWORD(image);
    }
    // Plain rows are written whole, padding included; compressed ones may
    // leave the end of the block.
    const UINT grow = compression == BI_RGB ? GMEM_MOVEABLE : GMEM_MOVEABLE | GMEM_ZEROINIT;
    HGLOBAL grown = image <= (256u << 20) ? GlobalReAlloc(block, SIZE_T(sizeof(bi) + pal + image), grow) : nullptr;
    if (!grown) {
      GlobalFree(block);
    } else {
      block = grown;
      h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
      *h = bi;
      int lines = GetDIBits(dc, bitmap, 0, UINT(bi.biHeight), reinterpret_cast<BYTE*>(h) + sizeof(bi) + pal,
                            reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS);
      GlobalUnlock(block);
      if (lines > 0)
        result = block;
      else
        GlobalFree(block);
    }
  }
  if (oldPal) SelectPalette(dc, oldPal, FALSE);
  ReleaseDC(nullptr, dc);
  return result;
}

HBITMAP CreateBitmapFromDib(HGLOBAL dib, HPALETTE palette) {
  if (!dib) return nullptr;
  const SIZE_T blockSize = GlobalSize(dib);
  if (blockSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
  if (!h) return nullptr;
  // The rows must lie inside the block.
  const size_t offset = h->biSize + DibPaletteSize(h);
  uint64_t need = h->biCompression == BI_RLE4 || h->biCompression == BI_RLE8
                      ? h->biSizeImage
                      : DibStride(h->biWidth, h->biBitCount) * uint64_t(std::abs(int64_t(h->biHeight)));
  if (h->biSize != sizeof(BITMAPINFOHEADER) || offset + need > blockSize) {
    GlobalUnlock(dib);
    return nullptr;
  }
  HDC dc = GetDC(nullptr);
  HPALETTE oldPal = nullptr;
  if (palette) {
    oldPal = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  HBITMAP bitmap = CreateDIBitmap(dc, h, CBM_INIT, reinterpret_cast<BYTE*>(h) + offset,
                                  reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS);
  if (oldPal) SelectPalette(dc, oldPal, FALSE);
  ReleaseDC(nullptr, dc);
  GlobalUnlock(dib);
  return bitmap;
}

BOOL HasFreeSystemResources(WORD minimumPercent) {
  GetFreeResources(0);
  WORD gdi = GetFreeResources(1);
  GetFreeResources(2);
  return gdi >= minimumPercent;
}
