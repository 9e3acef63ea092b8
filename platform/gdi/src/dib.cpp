// DIB sections and the DIB transfer functions.

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "base/winerror.h"
#include "blit.h"
#include "dibinfo.h"
#include "draw.h"
#include "objects.h"
#include "printer_internal.h"
#include "raster.h"

using namespace qv::gdi;

namespace {

// The pointer is borrowed: it stays good while the DC keeps that palette. Null is a normal result,
// for no DC, a bad handle or no palette, and parse_bitmapinfo then resolves indexes through the
// default palette.
const Palette* dc_palette(HDC hdc) {
  if (!hdc) return nullptr;
  auto dc = dc_from_handle(hdc);
  return dc && dc->palette_obj ? dc->palette_obj.get() : nullptr;
}

// Packs 0x00RRGGBB pixels into blue, green, red bytes as far as whole
// groups of pixels go; returns how many pixels were packed. A printed page
// goes through here whole, so the byte shuffle is worth its own path.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) int pack_32_to_24_ssse3(const uint32_t* in, uint8_t* out, int width) {
  // Picks the blue, green and red bytes of four pixels and drops the fourth byte of each. The -1
  // entries make the top four bytes zero, so the results can be joined below with a plain OR.
  const __m128i shuffle = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int i = 0;
  // Sixteen pixels are 64 bytes in and 48 bytes out, exactly three full stores, so nothing is
  // written past the packed pixels. With width 20 there is one pass, and the return value of 16
  // leaves four pixels to the caller.
  for (; i + 16 <= width; i += 16, out += 48) {
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), shuffle);
    const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4)), shuffle);
    const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8)), shuffle);
    const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 12)), shuffle);
    // Each shuffled register holds 12 useful bytes, so the three stores are filled as 12 of a and
    // 4 of b, then 8 of b and 8 of c, then 4 of c and 12 of d.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
  }
  return i;
}
#endif

// Leaves up to three pixels at the end of the row for the caller to finish. For width 23 it
// returns 20, whether as 16 wide plus 4 here or as five groups of four.
int pack_32_to_24(const uint32_t* in, uint8_t* out, int width) {
  int i = 0;
#if defined(__x86_64__) || defined(__i386__)
  // The wide routine is built for SSSE3 whatever the rest of the program targets, so the processor
  // has to be asked before calling it. The static keeps the answer, and the question is asked
  // once.
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    i = pack_32_to_24_ssse3(in, out, width);
    // The wide routine moved its own copy of out, so the pointer has to be advanced here. The
    // input is indexed by i and needs no such step.
    out += 3 * size_t(i);
  }
#endif
  // Four pixels as two stores built in registers (an array built on the
  // stack and copied out stalled every store on its reload).
  for (; i + 4 <= width; i += 4, out += 12) {
    // The top byte has to go, because it would otherwise be ORed into the blue byte of the next
    // pixel.
    const uint64_t a = in[i] & 0xFFFFFFu, b = in[i + 1] & 0xFFFFFFu, c = in[i + 2] & 0xFFFFFFu,
                   d = in[i + 3] & 0xFFFFFFu;
    // Twelve bytes split as 8 and 4: low takes a, b and the blue and green bytes of c, whose red
    // byte falls off the top. High picks that red byte up with c >> 16 and puts d above it. Stored
    // little-endian, a pixel 0x112233 becomes the bytes 33 22 11.
    const uint64_t low = a | b << 24 | c << 48;
    const uint32_t high = static_cast<uint32_t>(c >> 16 | d << 8);
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 4);
  }
  return i;
}

// Copies rows between two surfaces of the same size range, converting
// colours through RGB unless the formats are the same.
void convert_rows(const Surface& from, int from_row, const Surface& to, int to_row, int rows, int width) {
  // When this holds, a raw pixel value means the same colour on both sides and can be copied as it
  // is. Up to 8 bpp the values are indexes, so the colour tables must match too. The comparison is
  // bytewise and includes the reserved byte, which parse_bitmapinfo and SetDIBColorTable both
  // store as 0.
  bool same = from.bpp == to.bpp && std::memcmp(from.masks, to.masks, sizeof(from.masks)) == 0 &&
              (from.bpp > 8 || (from.ncolors == to.ncolors &&
                                std::memcmp(from.colors, to.colors, sizeof(RGBQUAD) * size_t(from.ncolors)) == 0));
  // Between 24 and 32 bpp with the standard masks the raw pixels are the
  // same 0x00RRGGBB: no colour conversion.
  const auto direct = [](const Surface& x) {
    return (x.bpp == 24 || x.bpp == 32) && x.masks[0] == 0x00FF0000 && x.masks[1] == 0x0000FF00 &&
           x.masks[2] == 0x000000FF;
  };
  if (direct(from) && direct(to)) same = true;
  // The common case of a 32 bpp surface going to a 24 bpp buffer, done without the intermediate
  // row buffer. The byte loop finishes the pixels that pack_32_to_24 left over.
  if (same && from.bpp == 32 && to.bpp == 24) {
    for (int r = 0; r < rows; ++r) {
      const uint32_t* in = reinterpret_cast<const uint32_t*>(from.row(from_row + r));
      uint8_t* out = to.row(to_row + r);
      int i = pack_32_to_24(in, out, width);
      out += 3 * size_t(i);
      for (; i < width; ++i, out += 3) {
        const uint32_t v = in[i];
        out[0] = uint8_t(v);
        out[1] = uint8_t(v >> 8);
        out[2] = uint8_t(v >> 16);
      }
    }
    return;
  }
  // Holds one row of raw pixels, which is loaded, converted in place and stored before the next
  // row is read.
  uint32_t* buf = scratch(0, size_t(width));
  for (int r = 0; r < rows; ++r) {
    load_row(from, 0, from_row + r, width, buf);
    if (!same) {
      // Remembers the last conversion, since neighbouring pixels are often equal. It is seeded
      // with the conversion of raw value 0, so the first comparison is already valid. A row 0 0 5
      // 5 5 0 converts three times: the seed, the 5 and the return to 0.
      uint32_t last_in = 0, last_out = to.pixel_of_rgb(from.rgb_of_pixel(0));
      for (int i = 0; i < width; ++i) {
        if (buf[i] != last_in) {
          last_in = buf[i];
          last_out = to.pixel_of_rgb(from.rgb_of_pixel(buf[i]));
        }
        buf[i] = last_out;
      }
    }
    store_row(to, 0, to_row + r, width, buf);
  }
}

// Parses a BITMAPINFO and gets a readable surface over bits (RLE decoded
// into tmp).
bool source_surface(const BITMAPINFO* bmi, const void* bits, UINT usage, const Palette* pal, DibFormat& f,
                    std::vector<uint8_t>& tmp, Surface& s) {
  if (!bits || !parse_bitmapinfo(bmi, SIZE_MAX, usage, pal, f)) {
    // parse_bitmapinfo sets its own error, but it is not called when bits is null, so that case
    // needs one here.
    if (!bits) SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (f.compression == BI_RLE4 || f.compression == BI_RLE8) {
    // The compressed size is biSizeImage; without it nothing is read.
    if (!decode_rle(f, static_cast<const uint8_t*>(bits), f.size_image, tmp)) return false;
    // The surface owns nothing. Its bits point into tmp here, and up to 8 bpp its colour table
    // points into f, so callers must keep both alive and unchanged for as long as they use s.
    s = surface_over(f, tmp.data());
  } else {
    s = surface_over(f, bits);
  }
  return true;
}

}  // namespace

// Parses the header, allocates the bitmap, registers the handle, and only then hands out the
// address of the pixels. That address points into the bitmap's own storage and is of no use once
// the bitmap is gone.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                         DWORD offset) {
  (void)offset;
  // Cleared before the checks, so each failure below leaves the caller with a null pointer and not
  // a stale one.
  if (ppvBits) *ppvBits = nullptr;
  if (hSection) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DibFormat f;
  if (!parse_bitmapinfo(pbmi, SIZE_MAX, usage, dc_palette(hdc), f)) return nullptr;
  // The parser accepts RLE headers, but the caller writes pixels straight into a section, which
  // needs rows of a fixed length.
  if (f.compression != BI_RGB && f.compression != BI_BITFIELDS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = make_dib(f.width, f.height, f.top_down, f.bpp, f.colors, f.has_masks ? f.masks : nullptr);
  if (!b) return nullptr;
  // A BITMAPCOREHEADER has only 12 bytes and none of these fields, so reading them would run past
  // it. DibFormat does not carry them either, so they are taken from the caller's header.
  if (pbmi->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER)) {
    b->dib_header.biXPelsPerMeter = pbmi->bmiHeader.biXPelsPerMeter;
    b->dib_header.biYPelsPerMeter = pbmi->bmiHeader.biYPelsPerMeter;
    b->dib_header.biClrImportant = pbmi->bmiHeader.biClrImportant;
  }
  HBITMAP h = add_object<HBITMAP>(qv::HandleKind::Bitmap, b);
  if (!h) return nullptr;
  if (ppvBits) *ppvBits = b->storage.data();
  return h;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits, const BITMAPINFO* lpbmi,
              UINT usage) {
  auto bm = get_bitmap(hbm);
  if (!bm) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  DibFormat f;
  std::vector<uint8_t> tmp;
  Surface src;
  if (!source_surface(lpbmi, lpBits, usage, dc_palette(hdc), f, tmp, src)) return 0;
  const Surface& dst = bm->surf;
  // Besides answering a start beyond the image, this keeps the unsigned subtraction on the next
  // line from wrapping to a huge count.
  if (start >= UINT(f.height)) return 0;
  int lines = static_cast<int>(std::min<UINT>(cLines, UINT(f.height) - start));
  int width = std::min(f.width, dst.width);
  int copied = 0;
  for (int i = 0; i < lines; ++i) {
    int line = static_cast<int>(start) + i;  // scan line number in the DIB
    // Surface rows count from the top while scan lines of a bottom-up DIB count from the bottom,
    // so both row numbers are flipped, each by its own height.
    int src_row = f.top_down ? line : f.height - 1 - line;
    int dst_row = f.top_down ? line : dst.height - 1 - line;
    if (dst_row < 0 || dst_row >= dst.height) continue;
    convert_rows(src, src_row, dst, dst_row, 1, width);
    ++copied;
  }
  return copied;
}

// The size comes from pbmih, the depth from the DC, and the pixels, if wanted, from pbmi and
// pjBits. The two headers are read independently of each other.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const VOID* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage) {
  if (!pbmih) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int w, h;
  // The core header keeps its sizes as 16-bit fields at other offsets, so it has to be read
  // through its own type.
  if (pbmih->biSize == sizeof(BITMAPCOREHEADER)) {
    auto core = reinterpret_cast<const BITMAPCOREHEADER*>(pbmih);
    w = core->bcWidth;
    h = core->bcHeight;
  } else {
    w = pbmih->biWidth;
    h = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
  }
  // Compatible with the DC: monochrome when its surface is a monochrome
  // device bitmap (a fresh memory DC), else the 32 bpp device format.
  int bpp = 32;
  if (hdc) {
    auto dc = dc_from_handle(hdc);
    if (!dc) return nullptr;
    // A 1 bpp DIB section in the DC does not count as monochrome here and still gives a 32 bpp
    // bitmap.
    if (dc->surface().bpp == 1 && dc->target && !dc->target->dib) bpp = 1;
  }
  auto b = make_ddb(w, h, bpp);
  if (!b) return nullptr;
  HBITMAP hb = add_object<HBITMAP>(qv::HandleKind::Bitmap, b);
  if (!hb) return nullptr;
  if ((flInit & CBM_INIT) && pjBits && pbmi) {
    DibFormat f;
    // The header is parsed here for the DIB's height, which SetDIBits takes as the line count. The
    // handle is already registered at this point, so a bad header has to delete it again.
    if (!parse_bitmapinfo(pbmi, SIZE_MAX, iUsage, dc_palette(hdc), f)) {
      DeleteObject(hb);
      return nullptr;
    }
    SetDIBits(hdc, hb, 0, static_cast<UINT>(f.height), pjBits, pbmi, iUsage);
  }
  return hb;
}

// Works in three modes. A biBitCount of 0 asks for the bitmap's own format. A null lpvBits with a
// depth completes the header and colour table for that depth. With a buffer the rows are converted
// as well. The first two return the bitmap's height, the last the number of lines written.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
  auto bm = get_bitmap(hbm);
  if (!bm || !dc_from_handle(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The code below writes fields of a full BITMAPINFOHEADER, so a smaller structure must be turned
  // away first. The core header passes this test just to get its own error code next.
  if (!lpbmi || (lpbmi->bmiHeader.biSize != sizeof(BITMAPCOREHEADER) &&
                 lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lpbmi->bmiHeader.biSize == sizeof(BITMAPCOREHEADER)) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
  }
  const Surface& src = bm->surf;
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  if (h.biBitCount == 0) {
    // Header completion: the bitmap's own format.
    if (lpvBits) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    h.biWidth = src.width;
    h.biHeight = src.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(src.bpp);
    h.biCompression = bm->dib ? bm->dib_header.biCompression : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(dib_stride(src.width, src.bpp) * size_t(src.height));
    h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    // The three masks land directly behind the 40-byte header, so the caller needs room for 12
    // more bytes there.
    if (bm->dib && h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) {
      DWORD* m = reinterpret_cast<DWORD*>(lpbmi->bmiColors);
      for (int i = 0; i < 3; ++i) m[i] = src.masks[i];
    }
    return src.height;
  }
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Only the sign of the caller's biHeight matters: it chooses the row order of the output.
  bool top_down = h.biHeight < 0;
  // The output format.
  std::vector<RGBQUAD> table;
  // A DIB section asked for its own depth keeps its own colours, so convert_rows can copy the
  // indexes unchanged. Otherwise the pixels are matched against a default table.
  if (bpp <= 8) {
    if (bm->dib && src.bpp == bpp)
      table.assign(src.colors, src.colors + src.ncolors);
    else if (!bm->dib && src.bpp == 1 && bpp == 1)
      table = default_color_table(1);
    else
      table = default_color_table(bpp);
  }
  uint32_t masks[3];
  if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else {
    masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
  }
  // Three nonzero masks from the caller are honoured. If one of them is zero, the defaults are
  // used and written back, so the header describes what the buffer will hold. The caller's mask
  // fields are read here and must therefore be initialised.
  if (h.biCompression == BI_BITFIELDS) {
    DWORD* m = reinterpret_cast<DWORD*>(lpbmi->bmiColors);
    if (m[0] && m[1] && m[2])
      for (int i = 0; i < 3; ++i) masks[i] = m[i];
    else
      for (int i = 0; i < 3; ++i) m[i] = masks[i];
  }
  h.biWidth = src.width;
  h.biPlanes = 1;
  h.biSizeImage = static_cast<DWORD>(dib_stride(src.width, bpp) * size_t(src.height));
  if (bpp <= 8) {
    // Zero stands for a full table of 1 << bpp entries, so the caller's bmiColors needs room for
    // that many.
    h.biClrUsed = 0;
    if (usage == DIB_PAL_COLORS) {
      WORD* idx = reinterpret_cast<WORD*>(lpbmi->bmiColors);
      for (size_t i = 0; i < table.size(); ++i) idx[i] = static_cast<WORD>(i);
    } else {
      std::memcpy(lpbmi->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    }
  }
  if (!lpvBits) return src.height;
  if (start >= UINT(src.height)) return 0;
  int lines = static_cast<int>(std::min<UINT>(cLines, UINT(src.height) - start));
  // Describes the caller's buffer, which holds just the requested lines and not the whole bitmap.
  // For ten rows, bottom-up, start 2 and three lines, the loop reads surface rows 7, 6, 5 and
  // writes out rows 2, 1, 0, which lie first to last in memory.
  DibFormat f;
  f.width = src.width;
  f.height = lines;
  f.top_down = top_down;
  f.bpp = bpp;
  f.colors = table;
  std::memcpy(f.masks, masks, sizeof(masks));
  f.stride = dib_stride(src.width, bpp);
  Surface out = surface_over(f, lpvBits);
  for (int i = 0; i < lines; ++i) {
    int line = static_cast<int>(start) + i;
    int src_row = top_down ? line : src.height - 1 - line;
    // Row i of the output buffer in memory order; surface rows count from the top.
    int out_row = top_down ? i : lines - 1 - i;
    // Every byte of the row is written, padding and the unused bits of a
    // last byte included: callers need not clear the buffer.
    const size_t used = bpp < 8 ? 0 : size_t(src.width) * size_t(bpp / 8);
    // Must come before convert_rows, since below 8 bpp it clears the pixels' own bytes too. At 24
    // bpp and width 5, 15 bytes are used and the one padding byte of a 16-byte row is cleared.
    if (f.stride > used) std::memset(out.row(out_row) + used, 0, f.stride - used);
    convert_rows(src, src_row, out, out_row, 1, src.width);
  }
  return lines;
}

// Offers the picture to keep_picture first and falls back to blit when that declines. On success
// the result is the height of the source rectangle without its sign, whatever part of it was
// visible.
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return 0;
  uint8_t r = rop_index(rop);
  BlitSource src;
  DibFormat f;
  std::vector<uint8_t> tmp;
  Surface s;
  int sy = ySrc;
  // A raster operation without a source never looks at lpBits or lpbmi, so they may be null for
  // it.
  if (rop_uses_source(r)) {
    if (!source_surface(lpbmi, lpBits, iUsage, dc->palette_obj.get(), f, tmp, s)) return 0;
    src.surf = &s;
    src.bk_color = dc->bk_color;
    // Bottom-up DIBs count source rows from the bottom.
    if (!f.top_down) sy = f.height - ySrc - SrcHeight;
  }
  POINT dp = to_surface(*dc, xDest, yDest);
  if (!(src.surf && keep_picture(*dc, dp.x, dp.y, DestWidth, DestHeight, s, xSrc, sy, SrcWidth, SrcHeight, rop)) &&
      !blit(*dc, dp.x, dp.y, DestWidth, DestHeight, src, xSrc, sy, SrcWidth, SrcHeight, rop))
    return 0;
  return SrcHeight < 0 ? -SrcHeight : SrcHeight;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const VOID* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return 0;
  DibFormat f;
  if (!lpvBits || !parse_bitmapinfo(lpbmi, SIZE_MAX, ColorUse, dc->palette_obj.get(), f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The sizes arrive unsigned and are cast to int further down. The limit keeps those casts from
  // turning negative.
  if (w > DWORD(kMaxBitmapSide) || h > DWORD(kMaxBitmapSide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<uint8_t> tmp;
  const void* bits = lpvBits;
  // Compressed data is decoded as a whole image, so the caller's band no longer applies and is
  // replaced by the full range of lines.
  if (f.compression == BI_RLE4 || f.compression == BI_RLE8) {
    if (!decode_rle(f, static_cast<const uint8_t*>(lpvBits), f.size_image, tmp)) return 0;
    bits = tmp.data();
    StartScan = 0;
    cLines = static_cast<UINT>(f.height);
  }
  if (StartScan >= UINT(f.height) || cLines == 0) return 0;
  cLines = std::min<UINT>(cLines, UINT(f.height) - StartScan);
  // The bits hold scan lines [StartScan, StartScan + cLines) only.
  DibFormat band = f;
  // For bottom-up rows surface_over finds the top row from the height. With the full height it
  // would point beyond the band that the caller supplied.
  band.height = static_cast<int>(cLines);
  Surface s = surface_over(band, bits);
  int sy;
  if (f.top_down)
    sy = ySrc - static_cast<int>(StartScan);
  else
    sy = static_cast<int>(StartScan + cLines) - ySrc - static_cast<int>(h);
  BlitSource src;
  src.surf = &s;
  src.bk_color = dc->bk_color;
  POINT dp = to_surface(*dc, xDest, yDest);
  blit(*dc, dp.x, dp.y, static_cast<int>(w), static_cast<int>(h), src, xSrc, sy, static_cast<int>(w),
       static_cast<int>(h), SRCCOPY);
  // Reports the scan lines taken from the buffer after clamping, not the rows that reached the
  // surface.
  return static_cast<int>(cLines);
}

UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq) {
  auto dc = dc_from_handle(hdc);
  if (!dc || !prgbq) return 0;
  const Surface& s = dc->surface();
  // A table exists for the caller only when a DIB section of at most 8 bpp is selected. Device
  // bitmaps report 0 entries.
  if (!dc->target || !dc->target->dib || s.bpp > 8) return 0;
  if (iStart >= UINT(s.ncolors)) return 0;
  UINT n = std::min<UINT>(cEntries, UINT(s.ncolors) - iStart);
  std::memcpy(prgbq, s.colors + iStart, n * sizeof(RGBQUAD));
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq) {
  auto dc = dc_from_handle(hdc);
  if (!dc || !prgbq) return 0;
  Bitmap* b = dc->target.get();
  if (!b || !b->dib || b->surf.bpp > 8) return 0;
  if (iStart >= b->colors.size()) return 0;
  UINT n = std::min<UINT>(cEntries, UINT(b->colors.size()) - iStart);
  // Overwrites entries in place, so the table keeps its size and address. The reserved byte is
  // forced to 0 so that convert_rows can compare tables bytewise.
  for (UINT i = 0; i < n; ++i) b->colors[iStart + i] = RGBQUAD{prgbq[i].rgbBlue, prgbq[i].rgbGreen, prgbq[i].rgbRed, 0};
  return n;
}

// The packed form has its pixels right behind the colour table, at header_bytes. There is no DC to
// ask, so palette indexes are resolved through the default palette.
HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT iUsage) {
  DibFormat f;
  if (!parse_bitmapinfo(packed, SIZE_MAX, iUsage, nullptr, f)) return nullptr;
  if (f.compression != BI_RGB && f.compression != BI_BITFIELDS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const uint8_t* bits = static_cast<const uint8_t*>(packed) + f.header_bytes;
  Surface src = surface_over(f, bits);
  auto b = make_dib(f.width, f.height, true, f.bpp, f.colors, f.has_masks ? f.masks : nullptr);
  if (!b) return nullptr;
  // The copy is top-down while the source may run either way, so the rows go one by one through
  // row(). A single block copy would turn a bottom-up pattern upside down.
  for (int y = 0; y < f.height; ++y) std::memcpy(b->surf.row(y), src.row(y), f.stride);
  auto brush = std::make_shared<Brush>();
  brush->lb.lbStyle = BS_DIBPATTERNPT;
  brush->lb.lbColor = iUsage;
  // Keeps the caller's address as a value for the LOGBRUSH. The pattern itself was copied above.
  brush->lb.lbHatch = reinterpret_cast<ULONG_PTR>(packed);
  brush->pattern = std::move(b);
  brush->dib_pal_colors = iUsage == DIB_PAL_COLORS;
  return add_object<HBRUSH>(qv::HandleKind::Brush, brush);
}
