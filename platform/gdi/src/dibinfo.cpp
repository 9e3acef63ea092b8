/*
 * Turns a DIB header in memory into a checked DibFormat and lays a Surface over the pixels that
 * belong to it. Parsing comes first, since the format it fills in drives the other steps.
 * Uncompressed pixels are wrapped where they lie, while RLE data is first expanded into a vector
 * that is then wrapped the same way. Palette indexes are resolved during parsing, so later code
 * sees plain RGB tables. A surface borrows both the pixels and the format's colour table, so both
 * must outlive it.
 */
#include "dibinfo.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/winerror.h"
#include "gdi/dibrle.h"
#include "objects.h"

namespace qv::gdi {

namespace {

bool fail(DWORD err) {
  SetLastError(err);
  return false;
}

}  // namespace

bool parse_bitmapinfo(const void* bmi, size_t avail, UINT usage, const Palette* pal, DibFormat& out) {
  // Starts from defaults so nothing survives from an earlier use. After a failure out may be
  // partly filled and must not be used.
  out = DibFormat{};
  if (!bmi || avail < 12) return fail(ERROR_INVALID_PARAMETER);
  const uint8_t* p = static_cast<const uint8_t*>(bmi);
  const DWORD size = ByteReader(p, 4).u32();
  // Without a length (a BITMAPINFO handed to the DIB functions) the header
  // vouches for itself: at most its own size, the masks and 256 colours.
  ByteReader r(p, avail != SIZE_MAX ? avail : size_t{size} + 12 + 256 * 4);
  DWORD clr_used = 0;
  bool core = false;
  if (size == sizeof(BITMAPCOREHEADER)) {
    core = true;
    // Core sizes are unsigned 16-bit values, so such a DIB has no way to ask for top-down rows.
    out.width = r.u16_at(4);
    out.height = r.u16_at(6);
    out.bpp = r.u16_at(10);
    out.compression = BI_RGB;
  } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 4096) {
    if (avail < size) return fail(ERROR_INVALID_PARAMETER);
    LONG w = static_cast<LONG>(r.u32_at(4)), h = static_cast<LONG>(r.u32_at(8));
    out.bpp = r.u16_at(14);
    out.compression = r.u32_at(16);
    out.size_image = r.u32_at(20);
    clr_used = r.u32_at(32);
    // INT32_MIN is refused because its negation does not fit in a LONG.
    if (w <= 0 || h == 0 || h == INT32_MIN) return fail(ERROR_INVALID_PARAMETER);
    out.width = w;
    out.top_down = h < 0;
    out.height = h < 0 ? -h : h;
  } else {
    return fail(ERROR_INVALID_PARAMETER);
  }
  // Also catches the zero sizes a core header can hold, and bounds both sides before they are
  // multiplied.
  if (out.width <= 0 || out.height <= 0 || out.width > kMaxBitmapSide || out.height > kMaxBitmapSide)
    return fail(ERROR_INVALID_PARAMETER);
  switch (out.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return fail(ERROR_INVALID_PARAMETER);
  }
  switch (out.compression) {
    case BI_RGB:
      break;
    case BI_BITFIELDS:
      if (out.bpp != 16 && out.bpp != 32) return fail(ERROR_INVALID_PARAMETER);
      break;
    case BI_RLE8:
      // RLE data is defined for bottom-up images only, which decode_rle relies on.
      if (out.bpp != 8 || out.top_down) return fail(ERROR_INVALID_PARAMETER);
      break;
    case BI_RLE4:
      if (out.bpp != 4 || out.top_down) return fail(ERROR_INVALID_PARAMETER);
      break;
    default:
      return fail(ERROR_INVALID_PARAMETER);
  }
  out.stride = dib_stride(out.width, out.bpp);
  out.image_bytes = out.stride * size_t(out.height);
  if (out.image_bytes > kMaxBitmapBytes) return fail(ERROR_NOT_ENOUGH_MEMORY);

  size_t off = size;
  if (out.bpp == 16) {
    out.masks[0] = 0x7C00;
    out.masks[1] = 0x03E0;
    out.masks[2] = 0x001F;
  } else if (out.bpp == 32 || out.bpp == 24) {
    out.masks[0] = 0x00FF0000;
    out.masks[1] = 0x0000FF00;
    out.masks[2] = 0x000000FF;
  }
  if (out.compression == BI_BITFIELDS) {
    // The masks follow a plain BITMAPINFOHEADER; the V4/V5 headers hold them.
    size_t at = size == sizeof(BITMAPINFOHEADER) ? off : 40;
    if (avail < at + 12) return fail(ERROR_INVALID_PARAMETER);
    for (int i = 0; i < 3; ++i) out.masks[i] = r.u32_at(at + 4 * size_t(i));
    if (!out.masks[0] || !out.masks[1] || !out.masks[2]) return fail(ERROR_INVALID_DATA);
    out.has_masks = true;
    // The masks sit at offset 40 in both layouts, but only behind a plain header do they push the
    // colour table on, from 40 to 52. Larger headers already count them in their size.
    if (size == sizeof(BITMAPINFOHEADER)) off += 12;
  }

  size_t max_colors = out.bpp <= 8 ? (size_t(1) << out.bpp) : 0;
  // A zero count means a full table: 16 entries at 4 bpp. Above 8 bpp a given count describes an
  // optional table, which is not read but still has to be stepped over to reach the pixels.
  size_t ncolors = clr_used ? size_t(clr_used) : max_colors;
  if (out.bpp > 8 && !clr_used) ncolors = 0;
  if (ncolors > 256 && out.bpp <= 8) return fail(ERROR_INVALID_DATA);
  if (ncolors > (1u << 16)) return fail(ERROR_INVALID_DATA);
  // A stored entry is a 2-byte palette index, a 3-byte triple in core DIBs or a 4-byte quad.
  size_t entry = usage == DIB_PAL_COLORS ? 2 : (core ? 3 : 4);
  size_t table_bytes = ncolors * entry;
  if (avail != SIZE_MAX && off + table_bytes > avail) return fail(ERROR_INVALID_PARAMETER);
  if (out.bpp <= 8) {
    // Sized for the depth and not for the stored count, so a pixel index always finds an entry.
    // With 5 colours at 4 bpp the other 11 stay black.
    out.colors.assign(max_colors, RGBQUAD{0, 0, 0, 0});
    const Palette* pl = pal ? pal : default_palette().get();
    for (size_t i = 0; i < std::min(ncolors, max_colors); ++i) {
      r.seek(off + i * entry);
      RGBQUAD q{};
      if (usage == DIB_PAL_COLORS) {
        WORD idx = r.u16();
        if (!pl->entries.empty()) {
          // An index beyond the palette falls back to entry 0.
          const PALETTEENTRY& pe = pl->entries[idx < pl->entries.size() ? idx : 0];
          q = RGBQUAD{pe.peBlue, pe.peGreen, pe.peRed, 0};
        }
      } else {
        const uint8_t blue = r.u8(), green = r.u8(), red = r.u8();
        q = RGBQUAD{blue, green, red, 0};
      }
      out.colors[i] = q;
    }
    if (!r.ok()) return fail(ERROR_INVALID_PARAMETER);
  }
  out.header_bytes = off + table_bytes;
  return true;
}

Surface surface_over(const DibFormat& f, const void* bits) {
  Surface s;
  s.width = f.width;
  s.height = f.height;
  s.bpp = f.bpp;
  uint8_t* b = static_cast<uint8_t*>(const_cast<void*>(bits));
  if (f.top_down) {
    s.bits = b;
    s.stride = static_cast<ptrdiff_t>(f.stride);
  } else {
    // Starts at the last stored row and walks backwards, so row 0 is the top of the picture. With
    // stride 8 and height 3 the rows lie at offsets 16, 8 and 0.
    s.bits = b + f.stride * size_t(f.height - 1);
    s.stride = -static_cast<ptrdiff_t>(f.stride);
  }
  if (f.bpp <= 8) {
    s.colors = f.colors.data();
    s.ncolors = static_cast<int>(f.colors.size());
  }
  // At 24 bpp the surface keeps the masks it was created with.
  if (f.bpp == 16 || f.bpp == 32) std::memcpy(s.masks, f.masks, sizeof(s.masks));
  return s;
}

bool decode_rle(const DibFormat& f, const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  // A run covers at most 255 pixels per 2 bytes and a delta skips rows, so
  // legitimate data is far below this ratio; beyond it the picture would be
  // mostly undefined pixels conjured from a few bytes.
  constexpr uint64_t kMaxPixelsPerByte = 1024;
  // The extra 1 lets a size of 0 cover up to 1024 pixels, which decode to zeroed rows. A 100 by
  // 100 picture needs at least 9 bytes, since 10 * 1024 covers 10000 and 9 * 1024 does not.
  if (uint64_t(f.width) * uint64_t(f.height) > (uint64_t(size) + 1) * kMaxPixelsPerByte) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  try {
    out.assign(f.image_bytes, 0);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  decode_dib_rle({data, size}, f.compression == BI_RLE4, f.width, f.height, f.stride, out.data());
  return true;
}

std::vector<RGBQUAD> default_color_table(int bpp) {
  std::vector<RGBQUAD> t;
  auto sys = default_palette()->entries;
  if (bpp == 1) return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  if (bpp == 4) {
    // The 16 VGA colours.
    const uint8_t vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // The list above is in red, green, blue order and RGBQUAD starts with blue, hence the reversed
    // indexes.
    for (auto& c : vga) t.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    return t;
  }
  // 8 bpp: the 20 system colours around a 6x6x6 cube and a grey ramp.
  for (int i = 0; i < 10; ++i) t.push_back(RGBQUAD{sys[size_t(i)].peBlue, sys[size_t(i)].peGreen, sys[size_t(i)].peRed, 0});
  // The cube takes entries 10 to 225, at 10 + 36r + 6g + b, with levels 0, 51 and so on up to 255.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        t.push_back(RGBQUAD{uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0});
  for (int i = 1; i <= 20; ++i) {
    // Runs from 12 to 242, leaving out black and white, which the cube already has. These are
    // entries 226 to 245, and the last ten system colours bring the table to 256.
    uint8_t v = uint8_t(i * 255 / 21);
    t.push_back(RGBQUAD{v, v, v, 0});
  }
  for (int i = 10; i < 20; ++i) t.push_back(RGBQUAD{sys[size_t(i)].peBlue, sys[size_t(i)].peGreen, sys[size_t(i)].peRed, 0});
  return t;
}

}  // namespace qv::gdi
