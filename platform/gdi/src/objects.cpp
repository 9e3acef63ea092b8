// Handle tables, stock objects and the object functions (SelectObject,
// DeleteObject, GetObject, ...), pens and brushes.

#include "objects.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/winerror.h"
#include "gdi/gdi.h"

namespace qv::gdi {

qv::HandleTable& table(qv::HandleKind kind) {
  static qv::HandleTable dcs(qv::HandleKind::DC), bitmaps(qv::HandleKind::Bitmap),
      brushes(qv::HandleKind::Brush), pens(qv::HandleKind::Pen), regions(qv::HandleKind::Region),
      palettes(qv::HandleKind::Palette), none(qv::HandleKind::Other);
  switch (kind) {
    case qv::HandleKind::DC: return dcs;
    case qv::HandleKind::Bitmap: return bitmaps;
    case qv::HandleKind::Brush: return brushes;
    case qv::HandleKind::Pen: return pens;
    case qv::HandleKind::Region: return regions;
    case qv::HandleKind::Palette: return palettes;
    default: return none;
  }
}


size_t dib_stride(int width, int bpp) { return ((size_t(width) * size_t(bpp) + 31) / 32) * 4; }
size_t ddb_stride(int width, int bpp) { return ((size_t(width) * size_t(bpp) + 15) / 16) * 2; }

LONG Bitmap::width_bytes() const {
  return static_cast<LONG>(dib ? dib_stride(surf.width, surf.bpp) : ddb_stride(surf.width, surf.bpp));
}

namespace {

bool check_size(int width, int height, size_t stride) {
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (stride * size_t(height) > kMaxBitmapBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

bool allocate(Bitmap& b, size_t bytes, uint8_t fill = 0) {
  try {
    b.storage.assign(bytes, fill);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<Bitmap> make_ddb(int width, int height, int bpp, uint8_t fill) {
  if (bpp != 1 && bpp != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t stride = ddb_stride(width, bpp);
  if (!check_size(width, height, stride)) return nullptr;
  auto b = std::make_shared<Bitmap>();
  if (!allocate(*b, stride * size_t(height), fill)) return nullptr;
  b->surf.bits = b->storage.data();
  b->surf.width = width;
  b->surf.height = height;
  b->surf.stride = static_cast<ptrdiff_t>(stride);
  b->surf.bpp = bpp;
  if (bpp == 1) {
    b->colors.assign(kMonoColors, kMonoColors + 2);
    b->surf.colors = b->colors.data();
    b->surf.ncolors = 2;
  }
  return b;
}

std::shared_ptr<Bitmap> make_dib(int width, int height, bool top_down, int bpp,
                                 const std::vector<RGBQUAD>& colors, const uint32_t* masks) {
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t stride = dib_stride(width, bpp);
  if (!check_size(width, height, stride)) return nullptr;
  auto b = std::make_shared<Bitmap>();
  if (!allocate(*b, stride * size_t(height))) return nullptr;
  b->dib = true;
  b->top_down = top_down;
  Surface& s = b->surf;
  s.width = width;
  s.height = height;
  s.bpp = bpp;
  if (top_down) {
    s.bits = b->storage.data();
    s.stride = static_cast<ptrdiff_t>(stride);
  } else {
    s.bits = b->storage.data() + stride * size_t(height - 1);
    s.stride = -static_cast<ptrdiff_t>(stride);
  }
  if (bpp <= 8) {
    b->colors = colors;
    b->colors.resize(size_t(1) << bpp, RGBQUAD{0, 0, 0, 0});
    s.colors = b->colors.data();
    s.ncolors = static_cast<int>(b->colors.size());
  }
  if (bpp == 16) {
    s.masks[0] = 0x7C00;
    s.masks[1] = 0x03E0;
    s.masks[2] = 0x001F;
  }
  if (masks && (bpp == 16 || bpp == 32)) std::memcpy(s.masks, masks, sizeof(s.masks));
  BITMAPINFOHEADER& h = b->dib_header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = top_down ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = masks ? BI_BITFIELDS : BI_RGB;
  h.biSizeImage = static_cast<DWORD>(stride * size_t(height));
  h.biClrUsed = bpp <= 8 ? (1u << bpp) : 0;
  return b;
}

std::shared_ptr<Bitmap> clone_bitmap(const Bitmap& src) {
  auto b = std::make_shared<Bitmap>();
  try {
    b->storage = src.storage;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b->colors = src.colors;
  b->dib = src.dib;
  b->top_down = src.top_down;
  b->dib_header = src.dib_header;
  b->dimension = src.dimension;
  b->surf = src.surf;
  b->surf.bits = b->storage.data() + (src.surf.bits - src.storage.data());
  b->surf.colors = b->colors.empty() ? nullptr : b->colors.data();
  return b;
}

namespace {

struct Stock {
  HGDIOBJ objects[STOCK_LAST + 1] = {};
  std::shared_ptr<Palette> palette;
  std::shared_ptr<Bitmap> bitmap;
  HBITMAP bitmap_handle = nullptr;
};

HBRUSH add_stock_brush(UINT style, COLORREF c) {
  auto b = std::make_shared<Brush>();
  b->stock = true;
  b->lb.lbStyle = style;
  b->lb.lbColor = c;
  return add_object<HBRUSH>(qv::HandleKind::Brush, b);
}
HPEN add_stock_pen(UINT style, COLORREF c) {
  auto p = std::make_shared<Pen>();
  p->stock = true;
  p->lp.lopnStyle = style;
  p->lp.lopnWidth.x = 1;
  p->lp.lopnColor = c;
  return add_object<HPEN>(qv::HandleKind::Pen, p);
}

// The 20 reserved colours of the system palette.
const PALETTEENTRY kSystemColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

Stock& stock() {
  static Stock* s = [] {
    auto* st = new Stock;
    st->objects[WHITE_BRUSH] = add_stock_brush(BS_SOLID, RGB(255, 255, 255));
    st->objects[LTGRAY_BRUSH] = add_stock_brush(BS_SOLID, RGB(192, 192, 192));
    st->objects[GRAY_BRUSH] = add_stock_brush(BS_SOLID, RGB(128, 128, 128));
    st->objects[DKGRAY_BRUSH] = add_stock_brush(BS_SOLID, RGB(64, 64, 64));
    st->objects[BLACK_BRUSH] = add_stock_brush(BS_SOLID, RGB(0, 0, 0));
    st->objects[NULL_BRUSH] = add_stock_brush(BS_NULL, 0);
    st->objects[WHITE_PEN] = add_stock_pen(PS_SOLID, RGB(255, 255, 255));
    st->objects[BLACK_PEN] = add_stock_pen(PS_SOLID, RGB(0, 0, 0));
    st->objects[NULL_PEN] = add_stock_pen(PS_NULL, 0);
    // DC_BRUSH and DC_PEN take the DC's colour when drawing.
    st->objects[DC_BRUSH] = add_stock_brush(BS_SOLID, RGB(255, 255, 255));
    st->objects[DC_PEN] = add_stock_pen(PS_SOLID, RGB(0, 0, 0));
    st->palette = std::make_shared<Palette>();
    st->palette->stock = true;
    st->palette->entries.assign(kSystemColors, kSystemColors + 20);
    st->objects[DEFAULT_PALETTE] = add_object<HPALETTE>(qv::HandleKind::Palette, st->palette);
    st->bitmap = make_ddb(1, 1, 1);
    st->bitmap->stock = true;
    st->bitmap_handle = add_object<HBITMAP>(qv::HandleKind::Bitmap, st->bitmap);
    return st;
  }();
  return *s;
}

}  // namespace

std::shared_ptr<Palette> default_palette() { return stock().palette; }
HPALETTE default_palette_handle() { return static_cast<HPALETTE>(stock().objects[DEFAULT_PALETTE]); }
HBITMAP default_bitmap_handle() { return stock().bitmap_handle; }
std::shared_ptr<Bitmap> default_bitmap() { return stock().bitmap; }

}  // namespace qv::gdi

using namespace qv::gdi;
using qv::HandleKind;

HGDIOBJ GetStockObject(int i) {
  if (i < 0 || i > STOCK_LAST) return nullptr;
  switch (i) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
      return qv::gdi::stock_font(i);
    default:
      return stock().objects[i];
  }
}

DWORD GetObjectType(HGDIOBJ h) {
  uint32_t v = qv::handle_value(h);
  switch (qv::handle_kind(v)) {
    case HandleKind::Pen:
      if (auto p = get_pen(static_cast<HPEN>(h))) return p->ext ? OBJ_EXTPEN : OBJ_PEN;
      break;
    case HandleKind::Brush:
      if (get_brush(static_cast<HBRUSH>(h))) return OBJ_BRUSH;
      break;
    case HandleKind::Bitmap:
      if (get_bitmap(static_cast<HBITMAP>(h))) return OBJ_BITMAP;
      break;
    case HandleKind::Region:
      if (get_region(static_cast<HRGN>(h))) return OBJ_REGION;
      break;
    case HandleKind::Palette:
      if (get_palette(static_cast<HPALETTE>(h))) return OBJ_PAL;
      break;
    case HandleKind::Font:
      if (qv::gdi::is_font(h)) return OBJ_FONT;
      break;
    case HandleKind::DC:
      if (auto dc = table(HandleKind::DC).get_as<DC>(v)) return dc->type == DC::Type::Memory ? OBJ_MEMDC : OBJ_DC;
      break;
    default:
      break;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

namespace {

template <class T>
int copy_out(const T& value, int c, LPVOID pv) {
  if (!pv) return static_cast<int>(sizeof(T));
  if (c <= 0) return 0;
  size_t n = std::min(size_t(c), sizeof(T));
  std::memcpy(pv, &value, n);
  return static_cast<int>(n);
}

BITMAP bitmap_info(const Bitmap& b) {
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = b.surf.width;
  bm.bmHeight = b.surf.height;
  bm.bmWidthBytes = b.width_bytes();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(b.surf.bpp);
  bm.bmBits = b.dib ? const_cast<uint8_t*>(b.storage.data()) : nullptr;
  return bm;
}

}  // namespace

int GetObject(HANDLE h, int c, LPVOID pv) {
  uint32_t v = qv::handle_value(h);
  switch (qv::handle_kind(v)) {
    case HandleKind::Pen:
      if (auto p = get_pen(static_cast<HPEN>(h))) {
        if (p->ext) {
          EXTLOGPEN e{};
          e.elpPenStyle = p->lp.lopnStyle;
          e.elpWidth = static_cast<DWORD>(p->lp.lopnWidth.x);
          e.elpBrushStyle = BS_SOLID;
          e.elpColor = p->lp.lopnColor;
          return copy_out(e, c, pv);
        }
        return copy_out(p->lp, c, pv);
      }
      break;
    case HandleKind::Brush:
      if (auto b = get_brush(static_cast<HBRUSH>(h))) {
        LOGBRUSH lb = b->lb;
        return copy_out(lb, c, pv);
      }
      break;
    case HandleKind::Bitmap:
      if (auto b = get_bitmap(static_cast<HBITMAP>(h))) {
        if (b->dib && pv && c >= static_cast<int>(sizeof(DIBSECTION))) {
          DIBSECTION ds{};
          ds.dsBm = bitmap_info(*b);
          ds.dsBmih = b->dib_header;  // biHeight negative for a top-down DIB
          if (b->surf.bpp == 16 || b->surf.bpp == 32)
            for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = b->surf.masks[i];
          return copy_out(ds, c, pv);
        }
        return copy_out(bitmap_info(*b), c, pv);
      }
      break;
    case HandleKind::Palette:
      if (auto p = get_palette(static_cast<HPALETTE>(h))) {
        WORD n = static_cast<WORD>(p->entries.size());
        return copy_out(n, c, pv);
      }
      break;
    case HandleKind::Font:
      if (qv::gdi::is_font(h)) return qv::gdi::font_get_object(h, c, pv);
      break;
    default:
      break;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

namespace {

// Whether a bitmap is the surface of a live memory DC. SelectObject keeps a
// bitmap in one DC at a time and records which; DeleteDC and a new selection
// clear the record, so the DC it names is the only one to look at.
bool selected_somewhere(const void* obj_handle, const Bitmap& bitmap) {
  if (!bitmap.selected_in) return false;
  auto dc = table(HandleKind::DC).get_as<DC>(bitmap.selected_in);
  return dc && dc->bitmap == obj_handle;
}

}  // namespace

BOOL DeleteObject(HGDIOBJ h) {
  uint32_t v = qv::handle_value(h);
  HandleKind kind = qv::handle_kind(v);
  if (kind == HandleKind::Font) return qv::gdi::font_delete_object(h);
  if (kind != HandleKind::Pen && kind != HandleKind::Brush && kind != HandleKind::Bitmap &&
      kind != HandleKind::Region && kind != HandleKind::Palette) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto obj = table(kind).get_as<GdiObject>(v);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (obj->stock) return TRUE;
  // A bitmap selected into a DC is its drawing surface: refuse, as Windows does.
  if (kind == HandleKind::Bitmap) {
    auto* bitmap = dynamic_cast<const Bitmap*>(obj.get());
    if (bitmap && selected_somewhere(h, *bitmap)) return FALSE;
  }
  table(kind).remove(v);
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ h) {
  uint32_t v = qv::handle_value(h);
  HandleKind k = qv::handle_kind(v);
  if ((k == HandleKind::Brush || k == HandleKind::Palette) && table(k).get(v)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

// Pens -----------------------------------------------------------------------

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  UINT style = lp->lopnStyle & PS_STYLE_MASK;
  if (style > PS_ALTERNATE || style == PS_USERSTYLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Pen>();
  p->lp = *lp;
  p->lp.lopnStyle = style;
  p->lp.lopnWidth.x = std::max<LONG>(0, lp->lopnWidth.x);
  p->lp.lopnWidth.y = 0;
  // Wide pens are always solid.
  if (p->lp.lopnWidth.x > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) p->lp.lopnStyle = PS_SOLID;
  return add_object<HPEN>(HandleKind::Pen, p);
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
  LOGPEN lp{};
  lp.lopnStyle = static_cast<UINT>(iStyle);
  lp.lopnWidth.x = cWidth;
  lp.lopnColor = color;
  return CreatePenIndirect(&lp);
}

HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle) {
  (void)pstyle;
  if (!plbrush || plbrush->lbStyle != BS_SOLID || cStyle != 0 || (iPenStyle & PS_STYLE_MASK) == PS_USERSTYLE) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  LOGPEN lp{};
  lp.lopnStyle = iPenStyle & PS_STYLE_MASK;
  lp.lopnWidth.x = static_cast<LONG>(std::min<DWORD>(cWidth, 1u << 16));
  lp.lopnColor = plbrush->lbColor;
  HPEN h = CreatePenIndirect(&lp);
  if (auto p = get_pen(h)) p->ext = true;
  return h;
}

// Brushes --------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->lb.lbStyle = BS_SOLID;
  b->lb.lbColor = color;
  return add_object<HBRUSH>(HandleKind::Brush, b);
}

HBRUSH qv::gdi::create_stock_brush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->stock = true;
  b->lb.lbStyle = BS_SOLID;
  b->lb.lbColor = color;
  return add_object<HBRUSH>(HandleKind::Brush, b);
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
  if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<Brush>();
  b->lb.lbStyle = BS_HATCHED;
  b->lb.lbColor = color;
  b->lb.lbHatch = static_cast<ULONG_PTR>(iHatch);
  return add_object<HBRUSH>(HandleKind::Brush, b);
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
  auto bm = get_bitmap(hbm);
  if (!bm) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto copy = clone_bitmap(*bm);
  if (!copy) return nullptr;
  auto b = std::make_shared<Brush>();
  b->lb.lbStyle = BS_PATTERN;
  b->lb.lbHatch = reinterpret_cast<ULONG_PTR>(hbm);
  b->pattern = std::move(copy);
  return add_object<HBRUSH>(HandleKind::Brush, b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED:
      return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
      return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), LOWORD(lb->lbColor));
    default:
      SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
      return nullptr;
  }
}
