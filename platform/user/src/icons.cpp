// Icons and cursors of module resources (icon and cursor groups through the
// resource loader) and their drawing with the AND and XOR masks.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "base/bytes.h"
#include "internal.h"
#include "gdi/gdi.h"
#include "resource/resource.h"

namespace qv::user {

namespace {

// Decodes an icon image DIB (header, colours, XOR bits, AND mask; the
// height counts both masks). False for anything damaged or not handled
// (compressed or PNG images).
bool decode_dib(std::span<const uint8_t> b, CursorObject& out) {
  // The fields read below all lie within the first 40 bytes, the size of a BITMAPINFOHEADER.
  if (b.size() < 40) return false;
  qv::ByteReader r(b);
  uint32_t hsize = r.u32_at(0);
  if (hsize < 40 || hsize > b.size()) return false;
  int32_t w = r.i32_at(4);
  int32_t h2 = r.i32_at(8);
  uint16_t bpp = r.u16_at(14);
  uint32_t compression = r.u32_at(16);
  uint32_t used = r.u32_at(32);
  // The height must be even because it covers two masks of equal height. These limits also cap an
  // image at 256 by 256, which keeps the size sums below small.
  if (w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || h2 % 2 || compression != 0) return false;
  int h = h2 / 2;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // A colour count of zero, or one not below the maximum, means a full palette: at 4 bits, 0 gives
  // 16 entries and 10 gives 10. Deeper images have none.
  size_t colors = bpp <= 8 ? (used && used < (1u << bpp) ? used : (1u << bpp)) : 0;
  size_t off = hsize + colors * 4;
  // Rows are padded to 32 bits: a width of 17 at 4 bits is 68 bits, so 12 bytes, while its mask
  // row takes 4.
  size_t xor_stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
  size_t and_stride = (static_cast<size_t>(w) + 31) / 32 * 4;
  // off is tested first so the subtraction cannot wrap. Once this passes, the palette and both
  // masks lie inside the buffer.
  if (off > b.size() || b.size() - off < xor_stride * h + and_stride * h) return false;
  const uint8_t* pal = b.data() + hsize;
  const uint8_t* xb = b.data() + off;
  const uint8_t* ab = xb + xor_stride * h;
  out.width = w;
  out.height = h;
  out.color.assign(static_cast<size_t>(w) * h, 0);
  out.mask.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* xr = xb + xor_stride * (h - 1 - y);  // bottom-up rows
    const uint8_t* ar = ab + and_stride * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0;
      if (bpp <= 8) {
        size_t bit = static_cast<size_t>(x) * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0, taking the high and then the low half of the byte.
        unsigned idx = (xr[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index past a short palette stays black instead of reading pixel data as a colour.
        if (idx < colors) c = pal[idx * 4] | (pal[idx * 4 + 1] << 8) | (pal[idx * 4 + 2] << 16);
      } else {
        const uint8_t* p = xr + static_cast<size_t>(x) * (bpp / 8);
        // The fourth byte of a 32-bit pixel is ignored; transparency comes from the AND mask
        // alone.
        c = p[0] | (p[1] << 8) | (p[2] << 16);
      }
      // 0x00RRGGBB from the DIB's blue, green, red bytes.
      out.color[static_cast<size_t>(y) * w + x] = ((c & 0xFF) << 0) | (c & 0xFF00) | (c & 0xFF0000);
      out.mask[static_cast<size_t>(y) * w + x] = (ar[x / 8] >> (7 - x % 8)) & 1;
    }
  }
  return true;
}

// Guards g_loaded. load_module_image holds it from lookup to insertion, so two threads cannot both
// load the same image.
std::mutex g_loaded_m;
std::map<std::tuple<HINSTANCE, std::string, bool, int, int>, HANDLE> g_loaded;

}  // namespace

bool decode_icon_image(const uint8_t* data, size_t size, int* width, int* height, std::vector<uint32_t>* color,
                       std::vector<uint8_t>* mask) {
  CursorObject c;
  if (!data || !decode_dib(std::span<const uint8_t>(data, size), c)) return false;
  if (width) *width = c.width;
  if (height) *height = c.height;
  if (color) *color = std::move(c.color);
  if (mask) *mask = std::move(c.mask);
  return true;
}

HANDLE load_module_image(HINSTANCE inst, LPCSTR name, bool cursor, int cx, int cy) {
  if (!name) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name;
  // Default sizes are settled before the key is built, so a request for 0 and one for the system
  // size share an entry.
  if (cx <= 0) cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
  if (cy <= 0) cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
  std::lock_guard lock(g_loaded_m);
  auto cache_key = std::make_tuple(inst, key, cursor, cx, cy);
  if (auto it = g_loaded.find(cache_key); it != g_loaded.end()) {
    auto& table = cursor ? cursor_table() : icon_table();
    // A cached handle may have left its table since; such an entry is dropped and the image loaded
    // again.
    if (table.get(handle_value(it->second))) return it->second;
    g_loaded.erase(it);
  }
  auto images = qv::resource::load_icon_group(reinterpret_cast<HMODULE>(inst), name, cursor);
  if (!images) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // The image nearest the size asked for, the deepest colour among equals.
  std::shared_ptr<CursorObject> best;
  long best_score = 0;
  int best_bpp = 0;
  for (auto& img : *images) {
    auto c = std::make_shared<CursorObject>();
    // An image that cannot be decoded, such as a PNG one, is passed over so the rest of the group
    // can still serve.
    if (!decode_dib(img.bits, *c)) continue;
    long score = std::labs(static_cast<long>(c->width) - cx) + std::labs(static_cast<long>(c->height) - cy);
    int bpp = img.entry.bit_count;
    // For 32 by 32, images of 16 by 16 and 48 by 48 both score 32, so the deeper one wins. If
    // depth ties as well, the earlier one stays.
    if (!best || score < best_score || (score == best_score && bpp > best_bpp)) {
      c->hot = POINT{img.hotspot_x, img.hotspot_y};
      best = c;
      best_score = score;
      best_bpp = bpp;
    }
  }
  if (!best) {
    SetLastError(ERROR_INVALID_DATA);  // no image of the group could be read
    return nullptr;
  }
  // Later calls with the same key receive this very handle from the cache.
  best->shared = true;
  uint32_t v = (cursor ? cursor_table() : icon_table()).add(best);
  if (!v) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HANDLE h = make_handle<HANDLE>(v);
  g_loaded[cache_key] = h;
  return h;
}

}  // namespace qv::user

using namespace qv::user;

namespace {

std::shared_ptr<CursorObject> icon_object(HICON h) {
  auto c = icon_table().get_as<CursorObject>(qv::handle_value(h));
  // Falling back to the cursor table lets the drawing functions take cursor handles as well.
  if (!c) c = cursor_table().get_as<CursorObject>(qv::handle_value(h));
  return c;
}

// A 32-bit top-down DIB section holding pixels, selected into a memory DC.
struct ImageDC {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  ImageDC(int w, int h) {
    BITMAPINFO bi = qv::gdi::dib_info_32bpp(w, h);
    void* p = nullptr;
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    // The previous bitmap is remembered because the destructor must select it back before deleting
    // the DC and then the bitmap. Its null checks also cover a constructor that got only part of
    // the way.
    if (dc && bmp) old = SelectObject(dc, bmp);
  }
  ~ImageDC() {
    if (dc && old) SelectObject(dc, old);
    if (dc) DeleteDC(dc);
    if (bmp) DeleteObject(bmp);
  }
  bool ok() const { return dc && bmp && bits; }
};

}  // namespace

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker_free, UINT flags) {
  (void)step;
  auto c = icon_object(icon);
  if (!c) {
    SetLastError(ERROR_INVALID_ICON_HANDLE);
    return FALSE;
  }
  if (c->color.empty()) {
    // System and CreateCursor cursors carry no colour image to draw.
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (flicker_free) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  // A zero size means the system icon size with DI_DEFAULTSIZE and the image's own size without
  // it.
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : c->width;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : c->height;
  // With neither part requested, both are drawn.
  if (!(flags & (DI_MASK | DI_IMAGE))) flags |= DI_NORMAL;
  ImageDC mask(c->width, c->height), color(c->width, c->height);
  if (!mask.ok() || !color.ok()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  size_t n = static_cast<size_t>(c->width) * c->height;
  for (size_t i = 0; i < n; ++i) {
    // White keeps the screen under SRCAND and black clears it. The XOR then puts the colour on
    // cleared pixels, while a kept pixel with a black colour shows the screen unchanged.
    mask.bits[i] = c->mask[i] ? 0x00FFFFFFu : 0;
    color.bits[i] = c->color[i];
  }
  // The screen is ANDed with the mask, then XORed with the image.
  BOOL ok = TRUE;
  // A part drawn alone is copied with SRCCOPY, since there is no other pass to combine it with. If
  // the mask pass fails, the image pass is skipped.
  if (flags & DI_MASK)
    ok = ok && StretchBlt(hdc, x, y, cx, cy, mask.dc, 0, 0, c->width, c->height, (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
  if (flags & DI_IMAGE)
    ok = ok && StretchBlt(hdc, x, y, cx, cy, color.dc, 0, 0, c->width, c->height,
                          (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  return ok;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  // Zero sizes with DI_DEFAULTSIZE make this draw at the system icon size, stretching the image
  // when its own size differs.
  return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
