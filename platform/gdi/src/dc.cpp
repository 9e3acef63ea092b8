// Device contexts: creation, attributes, SaveDC/RestoreDC, coordinates,
// device capabilities and object selection.

#include "dc.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "objects.h"
#include "raster.h"
#include "printer_internal.h"
#include "screen_internal.h"

namespace qv::gdi {

namespace {
// Stands in when a DC has no target. Its bits are null and its size is zero, so valid() is false,
// and callers can test the result instead of handling a null pointer.
const Surface kEmptySurface{};
}

// May build or whiten the printer's page raster as a side effect, so ask for the surface only when
// pixels are really needed. The reference points into target and is good only until another bitmap
// is put there.
const Surface& DC::surface() const {
  // DCs are always made by make_shared, never const objects.
  if (raster_pending) prepare_printer_raster(const_cast<DC&>(*this));
  return target ? target->surf : kEmptySurface;
}

// Rebuilds the cached region after clip_changed(). Whatever changes target, dc_org, vis_rgn or
// clip_rgn must call clip_changed(), or drawing goes on with the old clip.
const Region& DC::clip() {
  if (!m_clip_valid) {
    // A printer's page bounds are known without making its raster.
    if (type == Type::Printer) {
      m_clip.set_rect(0, 0, device.width, device.height);
    } else {
      const Surface& s = surface();
      m_clip.set_rect(0, 0, s.width, s.height);
    }
    // The visible region is already in surface coordinates and is intersected as it stands.
    if (vis_rgn) m_clip.intersect(*vis_rgn);
    if (clip_rgn) {
      // The application's region is in device coordinates. A copy is moved by the DC origin, since
      // clip_rgn itself must stay unmoved for SaveDC and for the next rebuild.
      Region c(*clip_rgn);
      c.offset(dc_org.x, dc_org.y);
      m_clip.intersect(c);
    }
    // An empty clip has a count of 0 and so is not single: clip_rect() then returns null, and the
    // caller goes through the region, which yields no boxes.
    m_clip_single = m_clip.count() == 1;
    if (m_clip_single) m_clip_box = m_clip.box();
    m_clip_valid = true;
  }
  return m_clip;
}

// The top byte selects the form of the colour. Values other than palette indexes keep their low 24
// bits, so 0x02112233 resolves to 0x00112233.
COLORREF DC::resolve(COLORREF c) const {
  switch (c >> 24) {
    case 0x01: {  // PALETTEINDEX
      const Palette* p = palette_obj ? palette_obj.get() : default_palette().get();
      size_t i = c & 0xFFFF;
      // An index past the end falls back to entry 0; an empty palette has no entry 0 either and
      // gives black.
      if (i >= p->entries.size()) i = 0;
      if (p->entries.empty()) return 0;
      const PALETTEENTRY& e = p->entries[i];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    default:
      return c & 0x00FFFFFF;
  }
}

// Gives the value to store in the surface, while resolve() gives a colour to blend with.
uint32_t DC::pixel_of(COLORREF c) const {
  const Surface& s = surface();
  // A DIBINDEX names the raw pixel directly and skips the colour match. The mask cuts it to the
  // depth: 0x10FF0012 on a 4 bpp surface gives 2.
  if ((c & 0xFFFF0000) == 0x10FF0000 && s.bpp <= 8) return c & s.pixel_mask();  // DIBINDEX
  return s.pixel_of_rgb(resolve(c));
}

namespace {

// The DC found last by this thread. A thread calls the GDI many times in a
// row on one DC (a text walk sets colours, modes and fonts around every
// measure), and the table lookup locks a mutex and copies a reference. The
// entry holds a reference, so a DC deleted by another thread stays valid
// memory for a call of this thread that is using it; DeleteDC marks it, and
// a marked entry is never returned.
struct DCCache {
  // Zero marks an empty entry; find_dc never matches a zero handle value against it.
  uint32_t value = 0;
  std::shared_ptr<DC> dc;
};
thread_local DCCache t_dcCache;

// Returns a pointer into the thread's cache entry, so the result changes with the next lookup of
// another handle. A failed lookup leaves the entry as it was and sets the error.
const std::shared_ptr<DC>* find_dc(HDC hdc) {
  DCCache& c = t_dcCache;
  const uint32_t v = qv::handle_value(hdc);
  // The deleted test is needed because another thread's DeleteDC can remove the handle from the
  // table but cannot reach this thread's entry.
  if (v && v == c.value && c.dc && !c.dc->deleted.load(std::memory_order_relaxed)) return &c.dc;
  // The DC table holds nothing but DCs.
  auto obj = table(qv::HandleKind::DC).get(v);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Replacing the entry drops the reference to the previous DC, which may free it. This is why a
  // pointer from dc_for_call must not be used after a lookup of a different handle.
  c.value = v;
  c.dc = std::static_pointer_cast<DC>(std::move(obj));
  return &c.dc;
}

}  // namespace

// Copies the reference, so the DC stays alive for the caller even if the cache entry is replaced
// or the handle is deleted meanwhile.
std::shared_ptr<DC> dc_from_handle(HDC hdc) {
  const std::shared_ptr<DC>* dc = find_dc(hdc);
  return dc ? *dc : nullptr;
}

DC* dc_for_call(HDC hdc) {
  const std::shared_ptr<DC>* dc = find_dc(hdc);
  return dc ? dc->get() : nullptr;
}

namespace {

// Exact (v + 127) / 255 for v <= 255 * 255, without a division.
inline uint32_t div255(uint32_t v) { return ((v + 127) * 0x8081u) >> 23; }

// One row of a glyph mask onto a 32-bpp 0x00RRGGBB surface. Empty groups of
// four pixels are skipped and fully covered ones are plain stores; the rest
// are blended four at a time with the same rounding as the scalar tail.
void blend_row32(uint8_t* dst, const uint8_t* m, int len, uint32_t solid, uint32_t cb, uint32_t cg,
                 uint32_t cr) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi32(-1);
  const __m128i rgb_lanes = _mm_set1_epi32(0x00FFFFFF);
  const __m128i a_lanes = _mm_set1_epi32(int(0xFF000000u));
  // Lanes run from high to low here, so in memory each pixel reads blue, green, red, 0, matching
  // the surface bytes.
  const __m128i c16 = _mm_set_epi16(0, short(cr), short(cg), short(cb), 0, short(cr), short(cg), short(cb));
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i r128 = _mm_set1_epi16(128);
  const __m128i solid4 = _mm_set1_epi32(int(solid));
  for (; i + 4 <= len; i += 4) {
    uint32_t m4;
    // The four coverage bytes are read as one number, so a single compare finds a group that is
    // all 0 or all 255. memcpy allows any alignment of the mask.
    std::memcpy(&m4, m + i, 4);
    if (!m4) continue;
    uint8_t* p = dst + 4 * i;
    if (m4 == 0xFFFFFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), solid4);
      continue;
    }
    __m128i mk = _mm_cvtsi32_si128(int(m4));
    // Doubling bytes and then 16-bit pairs turns coverages a b c d into aaaa bbbb cccc dddd, one
    // 32-bit lane for each pixel.
    mk = _mm_unpacklo_epi8(mk, mk);
    __m128i a32 = _mm_unpacklo_epi16(mk, mk);  // each pixel's coverage in all four bytes
    // The unused byte keeps its value under partial coverage and becomes 0
    // under full coverage, like the scalar path.
    __m128i full = _mm_cmpeq_epi32(a32, ones);
    // Coverage of the unused byte becomes 0 unless the pixel is fully covered. With 0 the blend
    // gives d * 255 / 255 = d; with 255 it gives the colour's zero.
    a32 = _mm_or_si128(_mm_and_si128(a32, rgb_lanes), _mm_and_si128(full, a_lanes));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i alo = _mm_unpacklo_epi8(a32, zero), ahi = _mm_unpackhi_epi8(a32, zero);
    __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    // The two weights add up to 255, so a sum is at most 255 * 255 = 65025 and fits an unsigned
    // 16-bit lane.
    __m128i vlo = _mm_add_epi16(_mm_mullo_epi16(dlo, _mm_sub_epi16(c255, alo)), _mm_mullo_epi16(c16, alo));
    __m128i vhi = _mm_add_epi16(_mm_mullo_epi16(dhi, _mm_sub_epi16(c255, ahi)), _mm_mullo_epi16(c16, ahi));
    // (v + 127) / 255 exactly for v <= 255 * 255.
    vlo = _mm_add_epi16(vlo, r128);
    vhi = _mm_add_epi16(vhi, r128);
    // Divides by 255 with shifts. Colour 255 over 0 at coverage 128 gives 32640, plus 128 is
    // 32768, plus its high byte 128 is 32896, and the shift by 8 leaves 128. The scalar tail gives
    // 32767 / 255 = 128 too.
    vlo = _mm_srli_epi16(_mm_add_epi16(vlo, _mm_srli_epi16(vlo, 8)), 8);
    vhi = _mm_srli_epi16(_mm_add_epi16(vhi, _mm_srli_epi16(vhi, 8)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(vlo, vhi));
  }
#endif
  // Handles the last pixels when len is not a multiple of four, and the whole row without SSE2.
  for (; i < len; ++i) {
    const uint32_t a = m[i];
    if (!a) continue;
    uint8_t* p = dst + 4 * i;
    if (a == 255) {
      std::memcpy(p, &solid, 4);
      continue;
    }
    const uint32_t na = 255 - a;
    p[0] = uint8_t(div255(p[0] * na + cb * a));
    p[1] = uint8_t(div255(p[1] * na + cg * a));
    p[2] = uint8_t(div255(p[2] * na + cr * a));
  }
}

}  // namespace

// Clips the mask rectangle first and then blends what is left, by one of two routes: whole rows
// through blend_row32 on the common 32 bpp layout, or pixel by pixel through get and put on other
// formats.
void blend_mask(DC& dc, int x, int y, const uint8_t* mask, int w, int h, ptrdiff_t pitch, COLORREF c,
                const RECT* extra_clip) {
  const Surface& s = dc.surface();
  if (!s.valid() || !mask || w <= 0 || h <= 0) return;
  // sx and sy stay the unclipped top-left corner in surface coordinates. Mask positions are
  // measured from them, so a glyph cut at the left by 3 pixels starts reading at mask column 3.
  int sx = x + dc.dc_org.x, sy = y + dc.dc_org.y;
  RECT g{sx, sy, sx + w, sy + h};
  if (extra_clip) {
    // A reversed clip rectangle counts as its normalised form, as in Region.
    const RECT& e = *extra_clip;
    g.left = std::max(g.left, std::min(e.left, e.right) + dc.dc_org.x);
    g.top = std::max(g.top, std::min(e.top, e.bottom) + dc.dc_org.y);
    g.right = std::min(g.right, std::max(e.left, e.right) + dc.dc_org.x);
    g.bottom = std::min(g.bottom, std::max(e.top, e.bottom) + dc.dc_org.y);
  }
  if (g.left >= g.right || g.top >= g.bottom) return;
  COLORREF rgb = dc.resolve(c);
  const uint32_t cr = GetRValue(rgb), cg = GetGValue(rgb), cb = GetBValue(rgb);
  // The fast route writes bytes B, G, R, 0 directly, which is right only for these channel masks;
  // other 32 bpp layouts take the general route below.
  bool std32 = s.bpp == 32 && s.masks[0] == 0x00FF0000 && s.masks[1] == 0x0000FF00 && s.masks[2] == 0xFF;
  if (std32) {
    // Little-endian B, G, R, 0 as stored by the full-coverage case.
    const uint8_t solid_bytes[4] = {uint8_t(cb), uint8_t(cg), uint8_t(cr), 0};
    // Built from bytes so that storing the whole word gives the same memory order as the byte
    // writes of the partial case.
    uint32_t solid;
    std::memcpy(&solid, solid_bytes, 4);
    auto blend_box = [&](int x1, int y1, int x2, int y2) {
      for (int py = y1; py < y2; ++py)
        blend_row32(s.row(py) + 4 * x1, mask + (py - sy) * pitch + (x1 - sx), x2 - x1, solid, cb, cg, cr);
    };
    // A glyph is one rectangle; with the usual rectangular clip no region is
    // needed to intersect it.
    if (const RECT* single = dc.clip_rect()) {
      const RECT cb1 = *single;
      const int x1 = std::max(g.left, cb1.left), y1 = std::max(g.top, cb1.top);
      const int x2 = std::min(g.right, cb1.right), y2 = std::min(g.bottom, cb1.bottom);
      if (x1 < x2 && y1 < y2) blend_box(x1, y1, x2, y2);
      return;
    }
    Region r(g);
    r.intersect(dc.clip());
    int n = 0;
    const pixman_box32_t* b = r.boxes(&n);
    for (int i = 0; i < n; ++i) blend_box(b[i].x1, b[i].y1, b[i].x2, b[i].y2);
    return;
  }
  Region r(g);
  r.intersect(dc.clip());
  // The raw value comes from c rather than from rgb, so that a DIBINDEX colour still selects its
  // exact table entry.
  uint32_t raw = dc.pixel_of(c);
  int n = 0;
  const pixman_box32_t* b = r.boxes(&n);
  for (int i = 0; i < n; ++i)
    for (int py = b[i].y1; py < b[i].y2; ++py) {
      const uint8_t* m = mask + (py - sy) * pitch;
      for (int px = b[i].x1; px < b[i].x2; ++px) {
        uint32_t a = m[px - sx];
        if (!a) continue;
        // From 16 bpp up a pixel holds its own channels and can be blended: read as RGB, mixed
        // with rounding, and converted back. Indexed formats have no colours in between, so there
        // coverage is only a threshold at 128.
        if (s.bpp >= 16) {
          if (a == 255) {
            s.put(px, py, raw);
            continue;
          }
          COLORREF d = s.rgb_of_pixel(s.get(px, py));
          COLORREF o = RGB((GetRValue(d) * (255 - a) + cr * a + 127) / 255,
                           (GetGValue(d) * (255 - a) + cg * a + 127) / 255,
                           (GetBValue(d) * (255 - a) + cb * a + 127) / 255);
          s.put(px, py, s.pixel_of_rgb(o));
        } else if (a >= 128) {
          s.put(px, py, raw);
        }
      }
    }
}

// Intersects in device coordinates and only then moves the result by the DC origin, because both
// rectangles arrive in device coordinates.
void fill_device_rect(DC& dc, const RECT& rc, COLORREF c, const RECT* extra_clip) {
  RECT r = rc;
  if (extra_clip) {
    r.left = std::max(r.left, extra_clip->left);
    r.top = std::max(r.top, extra_clip->top);
    r.right = std::min(r.right, extra_clip->right);
    r.bottom = std::min(r.bottom, extra_clip->bottom);
  }
  if (r.left >= r.right || r.top >= r.bottom) return;
  Region rg(r.left + dc.dc_org.x, r.top + dc.dc_org.y, r.right + dc.dc_org.x, r.bottom + dc.dc_org.y);
  paint_region(dc, rg, solid_pattern(dc.pixel_of(c)), kRopPat);
}

// Resets the saved attributes and selects the stock objects. Type, target, device, origin and
// visible region are left alone. The bitmap fields become null, so a caller working on a memory DC
// must set them again.
void init_dc_defaults(DC& dc) {
  DCAttributes fresh;
  // Assigns just the DCAttributes part of the DC, which also drops the clip region and the
  // references to objects selected before.
  static_cast<DCAttributes&>(dc) = fresh;
  dc.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  dc.pen_obj = get_pen(dc.pen);
  dc.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  dc.brush_obj = get_brush(dc.brush);
  dc.font = qv::gdi::stock_font(SYSTEM_FONT);
  dc.palette = default_palette_handle();
  dc.palette_obj = default_palette();
  // Earlier save levels are gone, so the next SaveDC returns 1 again.
  dc.saved.clear();
  dc.clip_changed();
}

// Stores the handle in the DC as well, because set_bitmap marks bitmaps with it. On failure the DC
// has no handle and goes away with the caller's reference.
HDC register_dc(const std::shared_ptr<DC>& dc) {
  HDC h = add_object<HDC>(qv::HandleKind::DC, dc);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->handle = h;
  return h;
}

// Returns the DC without a handle, so a caller can set the origin and visible region before anyone
// can look it up. All display DCs take their target from screen_bitmap().
std::shared_ptr<DC> make_display_dc() {
  auto dc = std::make_shared<DC>();
  dc->type = DC::Type::Display;
  dc->target = screen_bitmap();
  init_dc_defaults(*dc);
  dc->device.width = dc->target->surf.width;
  dc->device.height = dc->target->surf.height;
  return dc;
}

}  // namespace qv::gdi

using namespace qv::gdi;

namespace {

bool equals_nocase(LPCSTR a, const char* b) { return a && strcasecmp(a, b) == 0; }

// Replaces the selected bitmap of a memory DC.
void set_bitmap(DC& dc, HBITMAP h, std::shared_ptr<Bitmap> bm) {
  // The mark is cleared only when it names this DC. This must come before bitmap_obj is replaced,
  // as the old bitmap is not reachable through it afterwards; selecting the same bitmap again
  // clears the mark and sets it anew.
  if (dc.bitmap_obj && dc.bitmap_obj->selected_in == qv::handle_value(dc.handle)) dc.bitmap_obj->selected_in = 0;
  dc.bitmap = h;
  dc.bitmap_obj = std::move(bm);
  // A stock bitmap is never marked as in use, so it can be selected into many DCs at once. bm must
  // not be null, and the DC must already have its handle.
  dc.bitmap_obj->selected_in = dc.bitmap_obj->stock ? 0 : qv::handle_value(dc.handle);
  // Drawing goes through target, not bitmap_obj, so both must change together, and the new size
  // makes the cached clip stale.
  dc.target = dc.bitmap_obj;
  dc.clip_changed();
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
  auto dc = std::make_shared<DC>();
  dc->type = DC::Type::Memory;
  init_dc_defaults(*dc);
  if (hdc) {
    auto ref = dc_from_handle(hdc);
    if (!ref) return nullptr;
    // The device record is copied, so later changes to the reference DC do not reach the memory
    // DC. GetDeviceCaps on it then answers as the reference does, also for a printer.
    dc->device = ref->device;
  } else {
    SIZE sz = screen_size();
    dc->device.width = sz.cx;
    dc->device.height = sz.cy;
  }
  dc->logpixels = dc->device.dpi_y;
  // Registration comes before the bitmap is selected, since set_bitmap needs the handle value for
  // its mark.
  HDC h = register_dc(dc);
  if (!h) return nullptr;
  set_bitmap(*dc, default_bitmap_handle(), default_bitmap());
  return h;
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* pdm) {
  (void)port;
  // DISPLAY may come as the driver, or as the device when the driver is null; the comparison
  // ignores case.
  if (equals_nocase(driver, "DISPLAY") || (!driver && equals_nocase(device, "DISPLAY"))) {
    auto dc = make_display_dc();
    return register_dc(dc);
  }
  // A non-empty device name is enough to ask for a printer, whatever the driver string says. With
  // WINSPOOL the device may be null or empty and is passed on as it is.
  if ((device && *device) || equals_nocase(driver, "WINSPOOL")) {
    auto dc = make_printer_dc(device, pdm, false);
    if (!dc) return nullptr;
    return register_dc(dc);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// Follows the same choice as CreateDC. For the display it returns an ordinary display DC; only the
// printer case differs, by the last argument of make_printer_dc.
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* pdm) {
  if (equals_nocase(driver, "DISPLAY") || (!driver && equals_nocase(device, "DISPLAY")))
    return CreateDC(driver, device, port, pdm);
  if ((device && *device) || equals_nocase(driver, "WINSPOOL")) {
    auto dc = make_printer_dc(device, pdm, true);
    if (!dc) return nullptr;
    return register_dc(dc);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

BOOL DeleteDC(HDC hdc) {
  // Holds its own reference: the table entry and the cache entry are both dropped below, while dc
  // is still in use.
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  if (dc->job) abort_print_job(*dc);
  // Releases the bitmap so that it can be selected into another DC; a mark left behind would make
  // SelectObject refuse it.
  if (dc->bitmap_obj && dc->bitmap_obj->selected_in == qv::handle_value(hdc)) dc->bitmap_obj->selected_in = 0;
  for (auto& s : dc->saved)
    if (s.bitmap_obj && s.bitmap_obj->selected_in == qv::handle_value(hdc)) s.bitmap_obj->selected_in = 0;
  // Marked before removal from the table, so a cached entry in another thread is turned down on
  // its next lookup.
  dc->deleted = true;
  table(qv::HandleKind::DC).remove(qv::handle_value(hdc));
  // Free it now when this thread's cache was the last to hold it.
  if (t_dcCache.dc == dc) t_dcCache = DCCache{};
  return TRUE;
}

BOOL GdiFlush() { return TRUE; }

// Pushes a copy of the attributes and returns the new depth, which is the 1-based level RestoreDC
// takes. The copy holds references, so saved pens, brushes and bitmaps outlive their deselection.
// Origin, visible region and target are not part of it.
int SaveDC(HDC hdc) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return 0;
  dc->saved.push_back(static_cast<const DCAttributes&>(*dc));
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int n) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  int count = static_cast<int>(dc->saved.size());
  // With three saved levels, -1 gives 3 + 1 - 1 = 3, the latest, and -3 gives 1. Zero stays 0 and
  // is rejected by the range check, as is a level deeper than the stack.
  int level = n < 0 ? count + 1 + n : n;  // the level to go back to (1-based)
  if (level < 1 || level > count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Copied out before the resize, which destroys this level and those above it.
  DCAttributes state = dc->saved[size_t(level - 1)];
  dc->saved.resize(size_t(level - 1));
  HBITMAP old_bm = dc->bitmap;
  auto old_obj = dc->bitmap_obj;
  static_cast<DCAttributes&>(*dc) = state;
  // The assignment has already overwritten the bitmap fields. The old ones are put back first so
  // that set_bitmap can clear the old bitmap's mark, then mark the restored one and switch target
  // to it.
  if (dc->type == DC::Type::Memory && dc->bitmap != old_bm) {
    dc->bitmap = old_bm;
    dc->bitmap_obj = old_obj;
    set_bitmap(*dc, state.bitmap, state.bitmap_obj);
  }
  // The restored clip region may differ even when the bitmap did not change.
  dc->clip_changed();
  return TRUE;
}

// Answers from the DC's device record and constants, without touching the surface, so asking a
// printer DC for its size makes no page raster. An unknown index gives 0, as does a bad handle.
int GetDeviceCaps(HDC hdc, int index) {
  const DC* dc = dc_for_call(hdc);
  if (!dc) return 0;
  const DC::Device& d = dc->device;
  bool printer = d.printer;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // Pixels to millimetres at 25.4 per inch, rounded to nearest by adding half the divisor. For
    // 1920 pixels at 96 dpi this is (487680 + 480) / 960 = 508.
    case HORZSIZE: return static_cast<int>((d.width * 254L + d.dpi_x * 5L) / (d.dpi_x * 10L));
    case VERTSIZE: return static_cast<int>((d.height * 254L + d.dpi_y * 5L) / (d.dpi_y * 10L));
    case HORZRES: return d.width;
    case VERTRES: return d.height;
    case DESKTOPHORZRES: return printer ? 0 : d.width;
    case DESKTOPVERTRES: return printer ? 0 : d.height;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMMARKERS:
    case NUMFONTS: return 0;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_ROUNDRECT;
    case LINECAPS: return LC_POLYLINE | LC_WIDE | LC_STYLED;
    case POLYGONALCAPS: return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE;
    case TEXTCAPS: return TC_OP_CHARACTER | TC_CR_ANY | TC_RA_ABLE;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
             RC_STRETCHDIB | (printer ? 0 : RC_DEVBITS);
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return d.dpi_x;
    case LOGPIXELSY: return d.dpi_y;
    case SIZEPALETTE:
    case NUMRESERVED: return printer ? 0 : 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return printer ? d.phys_width : 0;
    case PHYSICALHEIGHT: return printer ? d.phys_height : 0;
    case PHYSICALOFFSETX: return printer ? d.offset_x : 0;
    case PHYSICALOFFSETY: return printer ? d.offset_y : 0;
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    case VREFRESH: return printer ? 0 : 60;
    case BLTALIGNMENT: return 0;
    case SHADEBLENDCAPS: return 0;
    case COLORMGMTCAPS: return 0;
    default: return 0;
  }
}

// Mapping ---------------------------------------------------------------------

int SetMapMode(HDC hdc, int mode) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return 0;
  // The coordinate code has no scaling, so a mode that needs it is refused rather than accepted
  // and ignored. With one mode possible, nothing is stored.
  if (mode != MM_TEXT) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
  }
  return MM_TEXT;
}

int GetMapMode(HDC hdc) { return dc_from_handle(hdc) ? MM_TEXT : 0; }

namespace {
// Common body of the origin setters; the member pointer picks the point. The old value is written
// before the change and old may be null. The clip cache stays valid because clip regions are in
// device coordinates, which these origins do not move.
BOOL set_point(HDC hdc, POINT DCAttributes::*field, int x, int y, LPPOINT old, bool offset) {
  DC* dc = dc_for_call(hdc);
  if (!dc) return FALSE;
  POINT& p = (*dc).*field;
  if (old) *old = p;
  if (offset) {
    p.x += x;
    p.y += y;
  } else {
    p.x = x;
    p.y = y;
  }
  return TRUE;
}
BOOL get_point(HDC hdc, POINT DCAttributes::*field, LPPOINT out) {
  const DC* dc = dc_for_call(hdc);
  // The handle is looked up first, so a bad one sets the error; a null out only returns FALSE.
  if (!dc || !out) return FALSE;
  *out = (*dc).*field;
  return TRUE;
}
}  // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return set_point(hdc, &DCAttributes::window_org, x, y, lppt, false);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) { return get_point(hdc, &DCAttributes::window_org, lppt); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return set_point(hdc, &DCAttributes::viewport_org, x, y, lppt, false);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) { return get_point(hdc, &DCAttributes::viewport_org, lppt); }
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return set_point(hdc, &DCAttributes::viewport_org, x, y, lppt, true);
}
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return set_point(hdc, &DCAttributes::window_org, x, y, lppt, true);
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return set_point(hdc, &DCAttributes::brush_org, x, y, lppt, false);
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt) { return get_point(hdc, &DCAttributes::brush_org, lppt); }
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt) { return get_point(hdc, &DCAttributes::cur_pos, lppt); }

BOOL GetWindowExtEx(HDC hdc, LPSIZE s) {
  if (!dc_from_handle(hdc) || !s) return FALSE;
  *s = SIZE{1, 1};
  return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE s) { return GetWindowExtEx(hdc, s); }

BOOL LPtoDP(HDC hdc, LPPOINT pts, int c) {
  auto dc = dc_from_handle(hdc);
  if (!dc || (c > 0 && !pts)) return FALSE;
  // Converts in place. A count of zero or less converts nothing and still succeeds, even with a
  // null pointer.
  for (int i = 0; i < c; ++i) pts[i] = dc->to_device(pts[i].x, pts[i].y);
  return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int c) {
  auto dc = dc_from_handle(hdc);
  if (!dc || (c > 0 && !pts)) return FALSE;
  for (int i = 0; i < c; ++i) {
    // The inverse of to_device. With window origin 10 and viewport origin 100, device 150 becomes
    // 60, and to_device turns 60 back into 150. The two must be changed together.
    pts[i].x = pts[i].x - dc->viewport_org.x + dc->window_org.x;
    pts[i].y = pts[i].y - dc->viewport_org.y + dc->window_org.y;
  }
  return TRUE;
}

BOOL GetDCOrgEx(HDC hdc, LPPOINT lppt) {
  auto dc = dc_from_handle(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->dc_org;
  return TRUE;
}

// Attributes ------------------------------------------------------------------

namespace {
// Stores a value and returns the one before. V is deduced apart from T, so the argument may differ
// in type from the field. Values are not checked here; setters with a limited range test them
// first.
template <class T, class V>
T swap_attr(HDC hdc, T DCAttributes::*field, V value, T fail) {
  DC* dc = dc_for_call(hdc);
  if (!dc) return fail;
  T old = (*dc).*field;
  (*dc).*field = static_cast<T>(value);
  return old;
}
template <class T>
T get_attr(HDC hdc, T DCAttributes::*field, T fail) {
  const DC* dc = dc_for_call(hdc);
  return dc ? (*dc).*field : fail;
}
}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF c) { return swap_attr(hdc, &DCAttributes::text_color, c, CLR_INVALID); }
COLORREF GetTextColor(HDC hdc) { return get_attr(hdc, &DCAttributes::text_color, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF c) { return swap_attr(hdc, &DCAttributes::bk_color, c, CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return get_attr(hdc, &DCAttributes::bk_color, CLR_INVALID); }
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) {
  return swap_attr(hdc, &DCAttributes::dc_brush_color, c, CLR_INVALID);
}
COLORREF GetDCBrushColor(HDC hdc) { return get_attr(hdc, &DCAttributes::dc_brush_color, CLR_INVALID); }
COLORREF SetDCPenColor(HDC hdc, COLORREF c) { return swap_attr(hdc, &DCAttributes::dc_pen_color, c, CLR_INVALID); }
COLORREF GetDCPenColor(HDC hdc) { return get_attr(hdc, &DCAttributes::dc_pen_color, CLR_INVALID); }

int SetBkMode(HDC hdc, int mode) {
  // Checked before the handle, so a wrong mode reports a bad parameter even when the DC is bad
  // too. The failure result 0 is not one of the accepted modes, so callers can tell it from an old
  // value.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return swap_attr(hdc, &DCAttributes::bk_mode, mode, 0);
}
int GetBkMode(HDC hdc) { return get_attr(hdc, &DCAttributes::bk_mode, 0); }
int SetROP2(HDC hdc, int rop2) {
  // The codes from R2_BLACK to R2_WHITE are consecutive, so a range check covers them all.
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return swap_attr(hdc, &DCAttributes::rop2, rop2, 0);
}
int GetROP2(HDC hdc) { return get_attr(hdc, &DCAttributes::rop2, 0); }
int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return swap_attr(hdc, &DCAttributes::stretch_mode, mode, 0);
}
int GetStretchBltMode(HDC hdc) { return get_attr(hdc, &DCAttributes::stretch_mode, 0); }
int SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return swap_attr(hdc, &DCAttributes::poly_fill_mode, mode, 0);
}
int GetPolyFillMode(HDC hdc) { return get_attr(hdc, &DCAttributes::poly_fill_mode, 0); }

// Object selection --------------------------------------------------------------

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  // The clip region case looks up the same DC again, which keeps it cached.
  DC* dc = dc_for_call(hdc);
  if (!dc) return nullptr;
  uint32_t v = qv::handle_value(h);
  // The kind is read from the handle value, then each case looks the object up. A handle whose
  // object is not found breaks out of the switch and ends in ERROR_INVALID_HANDLE with the old
  // selection kept.
  switch (qv::handle_kind(v)) {
    case qv::HandleKind::Pen:
      if (auto p = get_pen(static_cast<HPEN>(h))) {
        HPEN old = dc->pen;
        dc->pen = static_cast<HPEN>(h);
        // Handle and object reference are replaced together: GetCurrentObject reports the handle,
        // and the reference keeps the pen alive while it is selected.
        dc->pen_obj = std::move(p);
        return old;
      }
      break;
    case qv::HandleKind::Brush:
      if (auto b = get_brush(static_cast<HBRUSH>(h))) {
        HBRUSH old = dc->brush;
        dc->brush = static_cast<HBRUSH>(h);
        dc->brush_obj = std::move(b);
        return old;
      }
      break;
    case qv::HandleKind::Font:
      // Only the handle is kept for a font, since DCAttributes has no object reference for it; the
      // check is that h is a font now.
      if (qv::gdi::is_font(h)) {
        HFONT old = dc->font;
        dc->font = static_cast<HFONT>(h);
        return old;
      }
      break;
    case qv::HandleKind::Bitmap:
      if (auto b = get_bitmap(static_cast<HBITMAP>(h))) {
        if (dc->type != DC::Type::Memory) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
        // A bitmap may be in one DC at a time. Selecting it again into the DC that already has it
        // is allowed.
        if (b->selected_in && b->selected_in != qv::handle_value(hdc)) {
          SetLastError(ERROR_INVALID_PARAMETER);  // selected into another DC
          return nullptr;
        }
        // Read before set_bitmap, which overwrites the field.
        HBITMAP old = dc->bitmap;
        set_bitmap(*dc, static_cast<HBITMAP>(h), std::move(b));
        return old;
      }
      break;
    case qv::HandleKind::Region:
      if (get_region(static_cast<HRGN>(h))) {
        int r = SelectClipRgn(hdc, static_cast<HRGN>(h));
        // For a region the result is the number SelectClipRgn returns, cast to a handle. It is not
        // a previous object and must not be selected back.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
      }
      break;
    default:
      break;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  const DC* dc = dc_for_call(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    case OBJ_PAL: return dc->palette;
    // Other DC types have no selected bitmap to report and give null without setting an error.
    case OBJ_BITMAP: return dc->type == DC::Type::Memory ? static_cast<HGDIOBJ>(dc->bitmap) : nullptr;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

// Display DCs for the windowing layer ---------------------------------------------

HDC qv::gdi::create_display_dc(POINT org, HRGN vis) {
  auto dc = make_display_dc();
  dc->dc_org = org;
  if (vis) {
    auto r = get_region(vis);
    if (!r) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // The region is copied, so the caller may change or delete vis afterwards.
    dc->vis_rgn = r->rgn;
  }
  return register_dc(dc);
}

// Moves an existing display DC to another place on the screen, keeping its attributes and handle.
// Here the clip may already be cached, so it must be invalidated after both values change.
bool qv::gdi::set_display_dc_area(HDC hdc, POINT org, const Region& vis) {
  auto dc = dc_from_handle(hdc);
  if (!dc || dc->type != DC::Type::Display) return false;
  dc->vis_rgn = vis;
  dc->dc_org = org;
  dc->clip_changed();
  return true;
}

// The box is in surface coordinates. It is left untouched when the result is false, which includes
// a DC with no visible region.
bool qv::gdi::display_dc_bounds(HDC hdc, RECT& box) {
  auto dc = dc_from_handle(hdc);
  if (!dc || dc->type != DC::Type::Display || !dc->vis_rgn) return false;
  box = dc->vis_rgn->box();
  return true;
}

// Returns a DC to its defaults under the same handle, dropping its save levels but keeping its
// origin and visible region.
BOOL qv::gdi::reset_dc(HDC hdc) {
  auto dc = dc_from_handle(hdc);
  if (!dc) return FALSE;
  auto bm = dc->bitmap_obj;
  HBITMAP bh = dc->bitmap;
  init_dc_defaults(*dc);
  // Only the two fields cleared by init_dc_defaults need putting back: target and the bitmap's
  // mark were not touched, so set_bitmap is not required.
  if (dc->type == DC::Type::Memory) {
    dc->bitmap = bh;
    dc->bitmap_obj = bm;
  }
  return TRUE;
}
