#pragma once
// The internal records of the GDI: pixel surfaces, bitmaps and the device
// context, and the primitives text drawing uses to put pixels through a DC's
// clip. Coordinates:
//   logical  what the caller passes (MM_TEXT: pixels, moved by the origins)
//   device   logical - window origin + viewport origin
//   surface  device + the DC's origin in its surface (window DCs)
// Regions given to the clip functions are in device coordinates, as on
// Windows.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/handles.h"
#include "gdi/wingdi.h"
#include "gdi/region.h"

namespace qv::gdi {

// A pixel buffer in one of the DIB formats. Row y (0 = top) starts at
// bits + y * stride; the stride is negative for a bottom-up DIB (bits then
// points at the top row, the last one in memory).
struct Surface {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;
  int bpp = 32;  // 1, 4, 8, 16, 24 or 32
  // Colour table of the 1, 4 and 8 bpp formats (ncolors entries).
  const RGBQUAD* colors = nullptr;
  int ncolors = 0;
  // Channel masks of the 16 and 32 bpp formats (red, green, blue).
  uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};

  uint8_t* row(int y) const { return bits + y * stride; }
  bool valid() const { return bits && width > 0 && height > 0; }
  // The raw pixel value nearest to an RGB colour (0x00BBGGRR), and back.
  uint32_t pixel_of_rgb(COLORREF rgb) const;
  COLORREF rgb_of_pixel(uint32_t pixel) const;
  uint32_t get(int x, int y) const;
  void put(int x, int y, uint32_t pixel) const;
  // Mask of the meaningful bits of a raw pixel (raster operations work on
  // raw pixels and are cut to this).
  uint32_t pixel_mask() const { return bpp >= 32 ? 0x00FFFFFFu : ((1u << bpp) - 1u); }
};

// Base of every GDI object the raster part keeps in a handle table.
struct GdiObject : qv::HandleObject {
  bool stock = false;  // stock objects ignore DeleteObject
};


// A bitmap: a device-dependent bitmap (1 or 32 bpp; bmBits null) or a DIB
// section (direct access to its bits).
struct Bitmap : GdiObject {
  Surface surf;
  std::vector<uint8_t> storage;  // owns the pixels unless external
  std::vector<RGBQUAD> colors;   // colour table (surf.colors points here)
  bool dib = false;
  bool top_down = false;         // DIB sections only
  BITMAPINFOHEADER dib_header{};  // DIB sections only, as created
  SIZE dimension{0, 0};           // SetBitmapDimensionEx
  uint32_t selected_in = 0;       // handle value of the DC it is selected into
  // Width in bytes of a row as GetBitmapBits and BITMAP give it.
  LONG width_bytes() const;
};

struct Pen : GdiObject {
  LOGPEN lp{};
  bool ext = false;
};

struct Brush : GdiObject {
  LOGBRUSH lb{};
  // Pattern brushes: a copy of the pattern bitmap taken at creation.
  std::shared_ptr<Bitmap> pattern;
  bool dib_pal_colors = false;
};

struct Palette : GdiObject {
  std::vector<PALETTEENTRY> entries;
};

struct RegionObject : GdiObject {
  Region rgn;
};

// The attributes SaveDC keeps.
struct DCAttributes {
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  int poly_fill_mode = ALTERNATE;
  UINT text_align = 0;  // TA_*
  int char_extra = 0;
  int break_extra = 0;  // SetTextJustification
  int break_count = 0;
  POINT window_org{0, 0};
  POINT viewport_org{0, 0};
  POINT brush_org{0, 0};
  POINT cur_pos{0, 0};  // logical
  COLORREF dc_brush_color = RGB(255, 255, 255);
  COLORREF dc_pen_color = RGB(0, 0, 0);
  // Selected objects. The DC holds a reference to each, so deleting a
  // selected pen or brush does not pull the object from under it.
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;  // memory DCs
  HPALETTE palette = nullptr;
  std::shared_ptr<Pen> pen_obj;
  std::shared_ptr<Brush> brush_obj;
  std::shared_ptr<Bitmap> bitmap_obj;
  std::shared_ptr<Palette> palette_obj;
  // The application's clip region (device coordinates); none = no clipping.
  std::optional<Region> clip_rgn;
};

struct PrintJob;

struct DC : qv::HandleObject, DCAttributes {
  enum class Type { Memory, Display, Printer, Info };
  Type type = Type::Memory;
  HDC handle = nullptr;
  // Set by DeleteDC: a thread's cached lookup may outlive the handle.
  std::atomic<bool> deleted{false};
  // The surface drawn into: the selected bitmap (memory and printer DCs) or
  // the screen's framebuffer.
  std::shared_ptr<Bitmap> target;
  // Device (0, 0) in surface coordinates (a window DC's client origin).
  POINT dc_org{0, 0};
  // The part of the surface this DC may touch (surface coordinates), set by
  // the windowing layer; none = the whole surface.
  std::optional<Region> vis_rgn;
  // What GetDeviceCaps reports (memory DCs take their reference device's).
  struct Device {
    bool printer = false;
    int width = 0, height = 0;    // HORZRES, VERTRES (printable area)
    int dpi_x = 96, dpi_y = 96;   // LOGPIXELSX, LOGPIXELSY
    int phys_width = 0, phys_height = 0, offset_x = 0, offset_y = 0;  // printers
  } device;
  int logpixels = 96;  // = device.dpi_y
  std::vector<DCAttributes> saved;
  std::shared_ptr<PrintJob> job;  // printer DCs
  ABORTPROC abort_proc = nullptr;
  // Printer DCs make their page raster only when an operation needs pixels:
  // a page of pictures and rules is kept as drawn (see printer.cpp). Pending:
  // the raster is to be made, or whitened (stale), and given what the open
  // page kept so far before it is used.
  bool raster_pending = false;
  bool raster_stale = false;

  // Logical to device coordinates (MM_TEXT).
  POINT to_device(int x, int y) const {
    return POINT{x - window_org.x + viewport_org.x, y - window_org.y + viewport_org.y};
  }
  // The pixels drawn into (a printer DC makes its page raster here).
  const Surface& surface() const;
  // The effective clip in surface coordinates: surface bounds, visible
  // region and clip region combined. Cached; clip_changed() invalidates.
  const Region& clip();
  void clip_changed() { m_clip_valid = false; }
  // The effective clip when it is one rectangle, else null: glyph drawing
  // asks at every glyph.
  const RECT* clip_rect() {
    clip();
    return m_clip_single ? &m_clip_box : nullptr;
  }
  // The raw pixel of the surface for a COLORREF (RGB, PALETTEINDEX through
  // the selected palette, PALETTERGB, DIBINDEX).
  uint32_t pixel_of(COLORREF c) const;
  // The RGB a COLORREF stands for in this DC (PALETTEINDEX resolved).
  COLORREF resolve(COLORREF c) const;

 private:
  Region m_clip;
  bool m_clip_valid = false;
  bool m_clip_single = false;
  RECT m_clip_box{};
};

// Makes a printer DC's page raster ready for drawing (printer.cpp).
void prepare_printer_raster(DC& dc);

// The DC of a handle, or null (also sets ERROR_INVALID_HANDLE).
std::shared_ptr<DC> dc_from_handle(HDC hdc);
// The same without taking a reference, for a call that looks up no other DC
// until it returns: the thread's lookup cache keeps the DC alive until its
// next lookup of another handle.
DC* dc_for_call(HDC hdc);

// Text drawing primitives. (x, y) and rectangles are device coordinates;
// extra_clip (device coordinates) further limits the output when given.
//
// Blends an 8-bit coverage mask (w x h, rows pitch bytes apart; 255 = full)
// in colour c with its top-left pixel at (x, y). On 1, 4 and 8 bpp surfaces
// coverage of 128 or more sets the nearest pixel value, less leaves the pixel.
void blend_mask(DC& dc, int x, int y, const uint8_t* mask, int w, int h, ptrdiff_t pitch,
                COLORREF c, const RECT* extra_clip = nullptr);
// Fills a device rectangle with colour c (ROP2 and brush are not used, as for
// opaque text backgrounds and underlines).
void fill_device_rect(DC& dc, const RECT& rc, COLORREF c, const RECT* extra_clip = nullptr);

}  // namespace qv::gdi
