// Device-dependent bitmaps.

#include <algorithm>
#include <cstring>

#include "base/winerror.h"
#include "bmp.h"
#include "gdi/gdi.h"
#include "objects.h"

using namespace qv::gdi;

namespace {

HBITMAP add_bitmap(std::shared_ptr<Bitmap> b) {
  if (!b) return nullptr;
  return add_object<HBITMAP>(qv::HandleKind::Bitmap, std::move(b));
}

}  // namespace

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits) {
  if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || nBitCount == 0 || nBitCount > 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (nWidth == 0 || nHeight == 0) return add_bitmap(make_ddb(1, 1, 1));
  if (nBitCount != 1 && nBitCount != 16 && nBitCount != 24 && nBitCount != 32) {
    // Palette-based device bitmaps have no colour table to read their bits with.
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  auto b = make_ddb(nWidth, nHeight, nBitCount == 1 ? 1 : 32);
  if (!b) return nullptr;
  if (lpBits) {
    const uint8_t* in = static_cast<const uint8_t*>(lpBits);
    size_t in_stride = ddb_stride(nWidth, int(nBitCount));
    for (int y = 0; y < nHeight; ++y) {
      const uint8_t* row = in + in_stride * size_t(y);
      if (nBitCount == 1 || nBitCount == 32) {
        std::memcpy(b->surf.row(y), row, in_stride);
        continue;
      }
      for (int x = 0; x < nWidth; ++x) {
        uint32_t v;
        if (nBitCount == 24) {
          v = uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16);
        } else {
          uint32_t p = uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
          uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, bl = p & 31;
          v = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((bl << 3) | (bl >> 2));
        }
        b->surf.put(x, y, v);
      }
    }
  }
  return add_bitmap(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* pbm) {
  if (!pbm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pbm->bmBits && pbm->bmWidthBytes != LONG(ddb_stride(pbm->bmWidth, pbm->bmBitsPixel))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return nullptr;
  if (cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (cx == 0 || cy == 0) return add_bitmap(make_ddb(1, 1, 1));
  const Bitmap* cur = dc->target.get();
  if (dc->type == DC::Type::Memory && cur && cur->dib) {
    // A DIB section selected: a DIB section of the same format.
    const Surface& s = cur->surf;
    return add_bitmap(make_dib(cx, cy, cur->top_down, s.bpp, cur->colors,
                               cur->dib_header.biCompression == BI_BITFIELDS ? s.masks : nullptr));
  }
  int bpp = (dc->type == DC::Type::Memory && cur && cur->surf.bpp == 1) ? 1 : 32;
  return add_bitmap(make_ddb(cx, cy, bpp));
}

LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
  auto b = get_bitmap(hbit);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  size_t stride = size_t(b->width_bytes());
  size_t total = stride * size_t(b->surf.height);
  if (!lpvBits) return static_cast<LONG>(total);
  if (cb <= 0) return 0;
  size_t n = std::min(total, size_t(cb));
  uint8_t* out = static_cast<uint8_t*>(lpvBits);
  size_t done = 0;
  for (int y = 0; y < b->surf.height && done < n; ++y) {
    size_t k = std::min(stride, n - done);
    std::memcpy(out + done, b->surf.row(y), k);
    done += k;
  }
  return static_cast<LONG>(done);
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const VOID* pvBits) {
  auto b = get_bitmap(hbm);
  if (!b || !pvBits) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  size_t stride = size_t(b->width_bytes());
  size_t total = stride * size_t(b->surf.height);
  size_t n = std::min(total, size_t(cb));
  const uint8_t* in = static_cast<const uint8_t*>(pvBits);
  size_t done = 0;
  for (int y = 0; y < b->surf.height && done < n; ++y) {
    size_t k = std::min(stride, n - done);
    std::memcpy(b->surf.row(y), in + done, k);
    done += k;
  }
  return static_cast<LONG>(done);
}

BOOL GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize) {
  auto b = get_bitmap(hbit);
  if (!b || !lpsize) return FALSE;
  *lpsize = b->dimension;
  return TRUE;
}

BOOL SetBitmapDimensionEx(HBITMAP hbm, int w, int h, LPSIZE lpsz) {
  auto b = get_bitmap(hbm);
  if (!b) return FALSE;
  if (lpsz) *lpsz = b->dimension;
  b->dimension = SIZE{w, h};
  return TRUE;
}

HBITMAP qv::gdi::copy_bitmap(HBITMAP h, int cx, int cy, UINT flags) {
  auto src = get_bitmap(h);
  if (!src || cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const Surface& s = src->surf;
  bool same_size = (cx == 0 || cx == s.width) && (cy == 0 || cy == s.height);
  std::shared_ptr<Bitmap> out;
  if (same_size && !(flags & (LR_MONOCHROME | LR_CREATEDIBSECTION))) {
    out = clone_bitmap(*src);
  } else {
    DibFormat fmt;
    DibFormat* pf = nullptr;
    UINT f = flags;
    if (src->dib) {
      fmt.top_down = src->top_down;
      fmt.bpp = s.bpp;
      fmt.colors = src->colors;
      std::memcpy(fmt.masks, s.masks, sizeof(fmt.masks));
      fmt.has_masks = src->dib_header.biCompression == BI_BITFIELDS;
      pf = &fmt;
      f |= LR_CREATEDIBSECTION;
    } else if (s.bpp == 1) {
      f |= LR_MONOCHROME;
    }
    out = convert_bitmap(s, pf, f, cx, cy);
  }
  return add_bitmap(out);
}
