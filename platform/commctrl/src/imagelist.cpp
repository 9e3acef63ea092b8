// Image lists: equally sized images with an optional mask, kept as 32-bit
// pixels inside the list and drawn through GDI blits, so a destination DC's
// origin, clipping and format apply as for any other drawing.

#include <cstring>
#include <memory>
#include <vector>

#include "base/handles.h"
#include "common.h"
#include "gdi/gdi.h"

namespace {

constexpr int kMaxSide = 4096;       // one image is at most this wide or high
constexpr int kMaxImages = 1 << 16;  // and a list holds at most this many

struct Image {
  std::vector<uint32_t> px;    // BGRA, top-down, cx * cy
  std::vector<uint8_t> mask;   // 1 = transparent, cx * cy (empty without ILC_MASK)
};

struct ImageListObject : qv::HandleObject {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 4;
  COLORREF bk = CLR_NONE;
  std::vector<Image> images;
  // Strip bitmaps handed out by ImageList_GetImageInfo, rebuilt after changes.
  HBITMAP info_image = nullptr, info_mask = nullptr;
  bool info_dirty = true;

  bool masked() const { return (flags & ILC_MASK) != 0; }
  ~ImageListObject() override { drop_info(); }
  void drop_info() {
    if (info_image) DeleteObject(info_image);
    if (info_mask) DeleteObject(info_mask);
    info_image = info_mask = nullptr;
    info_dirty = true;
  }
};

qv::HandleTable& table() {
  static qv::HandleTable t(qv::HandleKind::ImageList);
  return t;
}

std::shared_ptr<ImageListObject> get(HIMAGELIST h) {
  auto o = table().get_as<ImageListObject>(qv::handle_value(h));
  if (!o) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}

// The 32-bit pixels of a bitmap (top-down), or false.
bool read_bitmap(HBITMAP hbm, int& w, int& h, std::vector<uint32_t>& out) {
  BITMAP bm{};
  if (!hbm || !GetObject(hbm, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  w = bm.bmWidth;
  h = std::abs(bm.bmHeight);
  if (w > kMaxSide * 64 || h > kMaxSide) return false;
  BITMAPINFO bi = qv::gdi::dib_info_32bpp(w, h);
  out.assign(static_cast<size_t>(w) * h, 0);
  HDC dc = GetDC(nullptr);
  int got = GetDIBits(dc, hbm, 0, static_cast<UINT>(h), out.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return got == h;
}

// Cuts a bitmap (and a mask bitmap, or a mask colour) into images.
bool cut_images(const ImageListObject& il, HBITMAP hbm, HBITMAP hmask, COLORREF key, bool use_key,
                std::vector<Image>& out) {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  if (!read_bitmap(hbm, w, h, px)) return false;
  std::vector<uint32_t> mpx;
  int mw = 0, mh = 0;
  bool have_mask = il.masked() && hmask && read_bitmap(hmask, mw, mh, mpx);
  int n = w / il.cx;
  if (n <= 0) return false;
  uint32_t keypx = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
  for (int k = 0; k < n; ++k) {
    Image img;
    img.px.assign(static_cast<size_t>(il.cx) * il.cy, 0);
    if (il.masked()) img.mask.assign(img.px.size(), 0);
    for (int y = 0; y < il.cy && y < h; ++y)
      for (int x = 0; x < il.cx; ++x) {
        int sx = k * il.cx + x;
        uint32_t p = px[static_cast<size_t>(y) * w + sx] & 0xFFFFFF;
        size_t d = static_cast<size_t>(y) * il.cx + x;
        img.px[d] = p;
        if (!il.masked()) continue;
        if (use_key) {
          img.mask[d] = p == keypx;
        } else if (have_mask && sx < mw && y < mh) {
          img.mask[d] = (mpx[static_cast<size_t>(y) * mw + sx] & 0xFFFFFF) != 0;  // white = transparent
        }
      }
    // Masked pixels are black in the image, as the list's own blits expect.
    if (use_key)
      for (size_t i = 0; i < img.px.size(); ++i)
        if (img.mask[i]) img.px[i] = 0;
    out.push_back(std::move(img));
  }
  return true;
}

HBITMAP make_dib(int w, int h, const uint32_t* px) {
  BITMAPINFO bi = qv::gdi::dib_info_32bpp(w, h);
  void* bits = nullptr;
  HBITMAP hbm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (hbm && bits) std::memcpy(bits, px, static_cast<size_t>(w) * h * 4);
  return hbm;
}

// A monochrome bitmap of a mask (1 = transparent = white).
HBITMAP make_mask(int w, int h, const std::vector<uint8_t>& mask, int stride_px, int x0) {
  int row = ((w + 15) / 16) * 2;
  std::vector<uint8_t> bits(static_cast<size_t>(row) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mask.empty() || mask[static_cast<size_t>(y) * stride_px + x0 + x])
        bits[static_cast<size_t>(y) * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return CreateBitmap(w, h, 1, 1, bits.data());
}

uint32_t blend(uint32_t p, COLORREF fg, int percent) {
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  r = (r * (100 - percent) + GetRValue(fg) * percent) / 100;
  g = (g * (100 - percent) + GetGValue(fg) * percent) / 100;
  b = (b * (100 - percent) + GetBValue(fg) * percent) / 100;
  return static_cast<uint32_t>((r << 16) | (g << 8) | b);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) {
  if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide || cInitial < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = std::make_shared<ImageListObject>();
  o->cx = cx;
  o->cy = cy;
  o->flags = flags;
  o->grow = std::max(cGrow, 1);
  o->images.reserve(static_cast<size_t>(std::min(cInitial, 256)));
  uint32_t v = table().add(o);
  if (!v) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return qv::make_handle<HIMAGELIST>(v);
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
  if (!table().remove(qv::handle_value(himl))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
  auto o = get(himl);
  return o ? static_cast<int>(o->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT n) {
  auto o = get(himl);
  if (!o || n > static_cast<UINT>(kMaxImages)) return FALSE;
  Image blank;
  blank.px.assign(static_cast<size_t>(o->cx) * o->cy, 0);
  if (o->masked()) blank.mask.assign(blank.px.size(), 0);
  o->images.resize(n, blank);
  o->drop_info();
  return TRUE;
}

static int add_images(HIMAGELIST himl, HBITMAP hbm, HBITMAP hmask, COLORREF key, bool use_key) {
  auto o = get(himl);
  if (!o) return -1;
  std::vector<Image> imgs;
  if (!cut_images(*o, hbm, hmask, key, use_key, imgs)) return -1;
  if (o->images.size() + imgs.size() > static_cast<size_t>(kMaxImages)) return -1;
  int first = static_cast<int>(o->images.size());
  for (auto& i : imgs) o->images.push_back(std::move(i));
  o->drop_info();
  return first;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  return add_images(himl, hbmImage, hbmMask, 0, false);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  auto o = get(himl);
  if (!o) return -1;
  return add_images(himl, hbmImage, nullptr, crMask, o->masked());
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
  auto o = get(himl);
  if (!o || i < 0 || i >= static_cast<int>(o->images.size())) return FALSE;
  std::vector<Image> imgs;
  if (!cut_images(*o, hbmImage, hbmMask, 0, false, imgs) || imgs.empty()) return FALSE;
  o->images[static_cast<size_t>(i)] = std::move(imgs[0]);
  o->drop_info();
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  auto o = get(himl);
  if (!o) return FALSE;
  if (i == -1) {
    o->images.clear();
  } else {
    if (i < 0 || i >= static_cast<int>(o->images.size())) return FALSE;
    o->images.erase(o->images.begin() + i);
  }
  o->drop_info();
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  auto o = get(himl);
  if (!o) return CLR_NONE;
  COLORREF old = o->bk;
  o->bk = clrBk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
  auto o = get(himl);
  return o ? o->bk : CLR_NONE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  auto o = get(himl);
  if (!o || !cx || !cy) return FALSE;
  *cx = o->cx;
  *cy = o->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
  auto o = get(himl);
  if (!o || cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide) return FALSE;
  o->cx = cx;
  o->cy = cy;
  o->images.clear();  // as on Windows, a new size removes every image
  o->drop_info();
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info) {
  auto o = get(himl);
  if (!o || !info || i < 0 || i >= static_cast<int>(o->images.size())) return FALSE;
  if (o->info_dirty || !o->info_image) {
    o->drop_info();
    int n = static_cast<int>(o->images.size());
    int w = o->cx * n;
    std::vector<uint32_t> strip(static_cast<size_t>(w) * o->cy);
    std::vector<uint8_t> mstrip(o->masked() ? strip.size() : 0);
    for (int k = 0; k < n; ++k)
      for (int y = 0; y < o->cy; ++y)
        for (int x = 0; x < o->cx; ++x) {
          size_t s = static_cast<size_t>(y) * o->cx + x, d = static_cast<size_t>(y) * w + k * o->cx + x;
          strip[d] = o->images[static_cast<size_t>(k)].px[s];
          if (o->masked()) mstrip[d] = o->images[static_cast<size_t>(k)].mask[s];
        }
    o->info_image = make_dib(w, o->cy, strip.data());
    if (o->masked()) o->info_mask = make_mask(w, o->cy, mstrip, w, 0);
    o->info_dirty = false;
  }
  info->hbmImage = o->info_image;
  info->hbmMask = o->info_mask;
  info->Unused1 = info->Unused2 = 0;
  info->rcImage = RECT{i * o->cx, 0, (i + 1) * o->cx, o->cy};
  return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC dc, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT style) {
  auto o = get(himl);
  if (!o || !dc || i < 0 || i >= static_cast<int>(o->images.size())) return FALSE;
  const Image& img = o->images[static_cast<size_t>(i)];
  int w = (dx <= 0 || dx > o->cx) ? o->cx : dx;
  int h = (dy <= 0 || dy > o->cy) ? o->cy : dy;
  if (rgbBk == CLR_DEFAULT) rgbBk = o->bk;
  bool transparent = o->masked() && ((style & ILD_TRANSPARENT) || rgbBk == CLR_NONE);

  COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF old_bk = SetBkColor(dc, RGB(255, 255, 255));
  HDC mem = CreateCompatibleDC(dc);
  BOOL ok = TRUE;

  if (style & ILD_MASK) {
    HBITMAP m = make_mask(w, h, o->masked() ? img.mask : std::vector<uint8_t>(static_cast<size_t>(o->cx) * o->cy, 0),
                          o->cx, 0);
    HGDIOBJ old = SelectObject(mem, m);
    ok = BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(m);
  } else {
    // The pixels to put down: masked ones black (transparent) or the background.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    int percent = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
    COLORREF fg = (rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE) ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg;
    uint32_t bkpx = rgbBk == CLR_NONE ? 0 : (GetRValue(rgbBk) << 16) | (GetGValue(rgbBk) << 8) | GetBValue(rgbBk);
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        size_t s = static_cast<size_t>(yy) * o->cx + xx;
        uint32_t p = img.px[s];
        bool masked = o->masked() && img.mask[s];
        if (masked) p = transparent ? 0 : bkpx;
        else if (percent) p = blend(p, fg, percent);
        px[static_cast<size_t>(yy) * w + xx] = p;
      }
    HBITMAP colour = make_dib(w, h, px.data());
    if (transparent) {
      HBITMAP m = make_mask(w, h, img.mask, o->cx, 0);
      HGDIOBJ old = SelectObject(mem, m);
      ok = BitBlt(dc, x, y, w, h, mem, 0, 0, SRCAND);
      SelectObject(mem, colour);
      ok = ok && BitBlt(dc, x, y, w, h, mem, 0, 0, SRCPAINT);
      SelectObject(mem, old);
      DeleteObject(m);
    } else {
      HGDIOBJ old = SelectObject(mem, colour);
      ok = BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
    }
    DeleteObject(colour);
  }
  DeleteDC(mem);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_bk);
  return ok;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(himl, i, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE hi, LPCSTR name, int cx, int cGrow, COLORREF crMask, UINT type,
                                UINT flags) {
  if (type != IMAGE_BITMAP) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  // A module's bitmap resource or a file (the windowing layer's LoadImage).
  HBITMAP hbm = static_cast<HBITMAP>(LoadImageA(hi, name, IMAGE_BITMAP, 0, 0, flags | LR_CREATEDIBSECTION));
  if (!hbm) return nullptr;
  BITMAP bm{};
  GetObject(hbm, sizeof(bm), &bm);
  if (cx <= 0) cx = std::abs(bm.bmHeight);
  UINT ilc = (crMask == CLR_NONE ? 0 : ILC_MASK) | ILC_COLOR24;
  int count = cx > 0 ? bm.bmWidth / cx : 0;
  HIMAGELIST himl = ImageList_Create(cx, std::abs(bm.bmHeight), ilc, count, cGrow);
  if (himl && (crMask == CLR_NONE ? ImageList_Add(himl, hbm, nullptr) : ImageList_AddMasked(himl, hbm, crMask)) < 0) {
    ImageList_Destroy(himl);
    himl = nullptr;
  }
  DeleteObject(hbm);
  return himl;
}
