/*
 * Draws bitmaps with one key colour left out, and builds a region from a bitmap's pixels outside a
 * colour range. The one-shot draws pass a fill step to PaintThroughClip, which copies the picture
 * once under a clip region; if that returns false, the same fill runs in PaintThroughMask, which
 * uses a mask with an AND and an OR blit. QVMaskedPicture keeps the prepared image, mask and
 * region between draws and rebuilds them when the source, size, key colour or depth changes.
 * RegionBuilder makes the regions from runs of pixels, and a failure in it means the two blits or,
 * in CreateRegionFromBitmap, a null result.
 */
#include "imaging/TransparentBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/globalmem.h"
#include "gdi/gdi.h"

namespace {

// Rectangles collected in blocks of 100 and merged into the result every
// 2000 so that no single ExtCreateRegion call grows without bound.
class RegionBuilder {
 public:
  RegionBuilder() { Reset(); }
  ~RegionBuilder() {
    // Still set when Take was not called, or when it refused because a batch failed, so a partly
    // built region is freed here.
    if (m_result) DeleteObject(m_result);
  }

  void Add(int left, int top, int right, int bottom) {
    if (m_rects.size() == m_rects.capacity()) m_rects.reserve(m_rects.size() + 100);
    m_rects.push_back(RECT{left, top, right, bottom});
    m_bounds.left = std::min<LONG>(m_bounds.left, left);
    m_bounds.top = std::min<LONG>(m_bounds.top, top);
    m_bounds.right = std::max<LONG>(m_bounds.right, right);
    m_bounds.bottom = std::max<LONG>(m_bounds.bottom, bottom);
    // The return value is dropped here because a failure stays recorded in m_failed and makes Take
    // return null later.
    if (m_rects.size() == 2000) Merge();
  }

  // Turns the pending rectangles into a region and ORs it into m_result. Callers need one more
  // call after their last Add, or the final batch of fewer than 2000 is left out.
  bool Merge() {
    // The header and the rectangles form one block, as ExtCreateRegion reads them: a full batch
    // takes 32 + 2000 * 16 = 32032 bytes.
    std::vector<BYTE> block(sizeof(RGNDATAHEADER) + m_rects.size() * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(block.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(m_rects.size());
    data->rdh.nRgnSize = 0;
    data->rdh.rcBound = m_bounds;
    if (!m_rects.empty())
      std::copy(m_rects.begin(), m_rects.end(), reinterpret_cast<RECT*>(data->Buffer));
    HRGN part = ExtCreateRegion(nullptr, DWORD(block.size()), data);
    // Runs before the failure check, so the batch is dropped either way and the next Add starts a
    // new one.
    Reset();
    if (!part) {
      m_failed = true;
      return false;
    }
    if (!m_result) {
      // The first part becomes the result itself and must not be deleted; later parts are combined
      // into it and then freed.
      m_result = part;
    } else {
      CombineRgn(m_result, m_result, part, RGN_OR);
      DeleteObject(part);
    }
    return true;
  }

  // Passes ownership to the caller, who has to delete the region. One failed batch makes this null
  // even if other batches worked, since the region would lack that batch's rectangles.
  HRGN Take() {
    if (m_failed) return nullptr;
    HRGN r = m_result;
    m_result = nullptr;
    return r;
  }

 private:
  void Reset() {
    // clear() keeps the capacity, so later batches reuse the memory that the first one grew.
    m_rects.clear();
    m_bounds = RECT{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  }
  std::vector<RECT> m_rects;
  RECT m_bounds{};
  HRGN m_result = nullptr;
  bool m_failed = false;
};

// Steps 5 and 6: the mask from the image (1 where the key colour is), and
// transparent pixels of the image to black. Depends on the image alone.
void MakeMask(int w, int h, HDC image, HDC mask, COLORREF transparent) {
  // A colour to monochrome copy gives 1 where the pixel equals the source DC's background colour,
  // so the key must be set before the blit.
  COLORREF oldImageBk = SetBkColor(image, transparent);
  BitBlt(mask, 0, 0, w, h, image, 0, 0, SRCCOPY);
  // Copied back to colour, 1 bits take the background colour and 0 bits the text colour. Key
  // pixels are therefore ANDed with black and become 0, while the others are ANDed with white and
  // keep their colour.
  SetBkColor(image, RGB(0, 0, 0));
  COLORREF oldImageText = SetTextColor(image, RGB(255, 255, 255));
  BitBlt(image, 0, 0, w, h, mask, 0, 0, SRCAND);
  SetBkColor(image, oldImageBk);
  SetTextColor(image, oldImageText);
}

// Steps 7 and 8: the destination cleared where opaque, the image ORed in.
void PaintMasked(HDC hdc, int x, int y, int w, int h, HDC image, HDC mask) {
  // These colours make a monochrome mask white at the key and black elsewhere. An opaque pixel
  // gives (D AND 0) OR C = C, the image's colour; a key pixel gives (D AND FFFFFF) OR 0 = D, the
  // old destination. A mask already in colour is not changed by them.
  COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
  COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
  BitBlt(hdc, x, y, w, h, mask, 0, 0, SRCAND);
  BitBlt(hdc, x, y, w, h, image, 0, 0, SRCPAINT);
  SetBkColor(hdc, oldBk);
  SetTextColor(hdc, oldText);
}

// The order matters: the OR in PaintMasked leaves the destination alone only where MakeMask has
// already turned the image black. The image is altered on the way, so a second mask made from it
// would no longer find the key colour.
void MaskAndPaint(HDC hdc, int x, int y, int w, int h, HDC image, HDC mask, COLORREF transparent) {
  MakeMask(w, h, image, mask, transparent);
  PaintMasked(hdc, x, y, w, h, image, mask);
}

// The same picture as MaskAndPaint gives, in one copy clipped to the
// image's pixels that are not the key colour: fill(image, source) puts the
// picture into a w x h 32-bit section, whose pixels are read in place. False
// (nothing drawn) where that would not be the same picture or a scratch
// object cannot be made: a key that is no plain colour, a destination of
// another depth or mapping mode.
template <class Fill>
bool PaintThroughClip(HDC hdc, int x, int y, int w, int h, COLORREF transparent, Fill fill) {
  if ((transparent & 0xFF000000) != 0 || GetDeviceCaps(hdc, BITSPIXEL) != 32 || GetMapMode(hdc) != MM_TEXT)
    return false;
  const BITMAPINFO bi = qv::gdi::dib_info_32bpp(w, h);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC image = CreateCompatibleDC(hdc);
  HDC source = CreateCompatibleDC(hdc);
  bool done = false;
  if (section && bits && image && source) {
    HGDIOBJ oldImage = SelectObject(image, section);
    // Runs before any pixel is read. If this function later returns false the caller's fallback
    // runs fill a second time, so fill must be repeatable.
    fill(image, source);
    // Clip rectangles are in device units: the destination's origins move them.
    POINT window{}, viewport{};
    GetWindowOrgEx(hdc, &window);
    GetViewportOrgEx(hdc, &viewport);
    // In MM_TEXT a device position is the logical one minus the window origin plus the viewport
    // origin: x 10 with window 4 and viewport 20 gives 26.
    const int dx = x - window.x + viewport.x, dy = y - window.y + viewport.y;
    const BYTE kr = GetRValue(transparent), kg = GetGValue(transparent), kb = GetBValue(transparent);
    RegionBuilder opaque;
    bool anyKey = false, anyOpaque = false;
    for (int row = 0; row < h; ++row) {
      // Row 0 is taken as the top of the picture, so the section has to be stored top-down. Rows
      // of 4-byte pixels need no padding, which makes w * 4 the full stride.
      const BYTE* p = static_cast<const BYTE*>(bits) + static_cast<size_t>(row) * static_cast<size_t>(w) * 4;
      // Pixels lie in memory as blue, green, red and a fourth byte that the comparison ignores.
      auto key = [&](int px) { return p[px * 4 + 2] == kr && p[px * 4 + 1] == kg && p[px * 4] == kb; };
      // Each pass takes one opaque run, then one key run. For opaque, opaque, key, key, opaque it
      // adds columns 0 to 2 and 4 to 5, right edges excluded.
      for (int px = 0; px < w;) {
        const int from = px;
        while (px < w && !key(px)) ++px;
        if (px > from) {
          opaque.Add(dx + from, dy + row, dx + px, dy + row + 1);
          anyOpaque = true;
        }
        const int keyFrom = px;
        while (px < w && key(px)) ++px;
        anyKey = anyKey || px > keyFrom;
      }
    }
    // Without a key pixel the picture is a plain rectangle and needs no clip region.
    if (!anyKey) {
      done = BitBlt(hdc, x, y, w, h, image, 0, 0, SRCCOPY) != FALSE;
    } else if (!anyOpaque) {
      // Nothing is visible, yet this counts as done; false would send the caller through the mask
      // blits for no change.
      done = true;
    } else if (opaque.Merge()) {
      if (HRGN region = opaque.Take()) {
        // RGN_AND narrows the clip the caller already set instead of replacing it, and RestoreDC
        // brings that clip back afterwards.
        const int saved = SaveDC(hdc);
        if (ExtSelectClipRgn(hdc, region, RGN_AND) != ERROR)
          done = BitBlt(hdc, x, y, w, h, image, 0, 0, SRCCOPY) != FALSE;
        RestoreDC(hdc, saved);
        DeleteObject(region);
      }
    }
    // The section must be out of the DC before DeleteObject can free it.
    SelectObject(image, oldImage);
  }
  if (source) DeleteDC(source);
  if (image) DeleteDC(image);
  if (section) DeleteObject(section);
  return done;
}

// The scratch objects of both blits: an image DC with an imageCx x imageCy
// bitmap, a DC with a w x h monochrome mask, and a DC for the source bitmap.
// fill(image, source) puts the picture into the image's first w x h pixels
// (and leaves source as it found it); MaskAndPaint then draws it at (x, y).
// Nothing is drawn when a scratch object cannot be made.
template <class Fill>
void PaintThroughMask(HDC hdc, int x, int y, int w, int h, int imageCx, int imageCy, COLORREF transparent,
                      Fill fill) {
  HDC image = CreateCompatibleDC(hdc);
  HDC mask = CreateCompatibleDC(hdc);
  HDC source = CreateCompatibleDC(hdc);
  // Made from hdc and not from image: a new memory DC holds a monochrome bitmap, so a bitmap
  // compatible with it would be monochrome too.
  HBITMAP imageBm = CreateCompatibleBitmap(hdc, imageCx, imageCy);
  HBITMAP maskBm = CreateBitmap(w, h, 1, 1, nullptr);
  if (image && mask && source && imageBm && maskBm) {
    HGDIOBJ oldImage = SelectObject(image, imageBm);
    fill(image, source);
    HGDIOBJ oldMask = SelectObject(mask, maskBm);
    MaskAndPaint(hdc, x, y, w, h, image, mask, transparent);
    SelectObject(mask, oldMask);
    SelectObject(image, oldImage);
  }
  if (source) DeleteDC(source);
  if (mask) DeleteDC(mask);
  if (image) DeleteDC(image);
  if (imageBm) DeleteObject(imageBm);
  if (maskBm) DeleteObject(maskBm);
}

}  // namespace

void DrawTransparentBitmap(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, int xSrc,
                           int ySrc, COLORREF transparent, HPALETTE palette) {
  if (!hdc || width <= 0 || height <= 0) return;
  // The lambda captures by reference and is used only during this call. It may run twice, once for
  // the clip path and once for the mask path.
  auto fill = [&](HDC image, HDC source) {
    if (palette) {
      SelectPalette(hdc, palette, TRUE);
      RealizePalette(hdc);
      SelectPalette(image, palette, TRUE);
      RealizePalette(image);
    }
    HGDIOBJ oldSource = bitmap ? SelectObject(source, bitmap) : nullptr;
    BitBlt(image, 0, 0, width, height, source, xSrc, ySrc, SRCCOPY);
    if (oldSource) SelectObject(source, oldSource);
  };
  if (PaintThroughClip(hdc, x, y, width, height, transparent, fill)) return;
  PaintThroughMask(hdc, x, y, width, height, width, height, transparent, fill);
}

QVMaskedPicture::~QVMaskedPicture() { Reset(); }

// The assignment calls Reset first, so this relies on the handle members being null before the
// body runs.
QVMaskedPicture::QVMaskedPicture(QVMaskedPicture&& other) noexcept { *this = std::move(other); }

QVMaskedPicture& QVMaskedPicture::operator=(QVMaskedPicture&& other) noexcept {
  // Without this check Reset would free the very handles that are about to be taken over.
  if (this == &other) return *this;
  Reset();
  // Every handle taken is replaced by null in other, so each object is freed once. With m_image
  // null, other builds everything anew on its next Draw.
  m_image = std::exchange(other.m_image, nullptr);
  m_mask = std::exchange(other.m_mask, nullptr);
  m_imageBm = std::exchange(other.m_imageBm, nullptr);
  m_maskBm = std::exchange(other.m_maskBm, nullptr);
  m_bitmap = std::exchange(other.m_bitmap, nullptr);
  m_source = std::exchange(other.m_source, RECT{});
  m_width = std::exchange(other.m_width, 0);
  m_height = std::exchange(other.m_height, 0);
  m_depth = std::exchange(other.m_depth, 0);
  m_transparent = std::exchange(other.m_transparent, 0);
  m_opaque = std::exchange(other.m_opaque, nullptr);
  m_opaqueAt = std::exchange(other.m_opaqueAt, POINT{});
  m_anyKey = std::exchange(other.m_anyKey, true);
  return *this;
}

// The DCs go first because Draw leaves the bitmaps selected in them, and a selected bitmap cannot
// be deleted.
void QVMaskedPicture::Reset() {
  if (m_image) DeleteDC(m_image);
  if (m_mask) DeleteDC(m_mask);
  if (m_imageBm) DeleteObject(m_imageBm);
  if (m_maskBm) DeleteObject(m_maskBm);
  if (m_opaque) DeleteObject(m_opaque);
  m_opaque = nullptr;
  m_opaqueAt = POINT{};
  // With m_opaque null, true here means that no shortcut is known and Draw uses the two blits.
  m_anyKey = true;
  m_image = m_mask = nullptr;
  m_imageBm = m_maskBm = nullptr;
  m_bitmap = nullptr;
  m_source = RECT{};
  m_width = m_height = m_depth = 0;
}

void QVMaskedPicture::Draw(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, COLORREF transparent) {
  const SIZE pic = BitmapSize(bitmap);
  Draw(hdc, x, y, width, height, bitmap, 0, 0, pic.cx, pic.cy, transparent);
}

void QVMaskedPicture::Draw(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, int xSrc, int ySrc,
                           int srcWidth, int srcHeight, COLORREF transparent) {
  if (!hdc || width <= 0 || height <= 0) return;
  const int depth = GetDeviceCaps(hdc, BITSPIXEL);
  // Right and bottom hold the source width and height, not edges; the comparison with m_source
  // below uses the same layout.
  const RECT from{xSrc, ySrc, srcWidth, srcHeight};
  // The position is not part of the key, so moving the picture reuses everything. The bitmap is
  // compared by handle only: new pixels under the same handle do not cause a rebuild.
  if (!m_image || bitmap != m_bitmap || width != m_width || height != m_height || transparent != m_transparent ||
      depth != m_depth || from.left != m_source.left || from.top != m_source.top || from.right != m_source.right ||
      from.bottom != m_source.bottom) {
    Reset();
    // As StretchTransparentBitmap makes its scratch image and mask.
    m_image = CreateCompatibleDC(hdc);
    m_mask = CreateCompatibleDC(hdc);
    HDC source = CreateCompatibleDC(hdc);
    m_imageBm = CreateCompatibleBitmap(hdc, std::max(srcWidth, width), std::max(srcHeight, height));
    m_maskBm = CreateBitmap(width, height, 1, 1, nullptr);
    if (!m_image || !m_mask || !source || !m_imageBm || !m_maskBm) {
      if (source) DeleteDC(source);
      // Leaves m_image null, so the next Draw tries again.
      Reset();
      return;
    }
    SelectObject(m_image, m_imageBm);
    SelectObject(m_mask, m_maskBm);
    // Gives a defined white to pixels that the stretch does not write.
    PatBlt(m_image, 0, 0, width, height, WHITENESS);
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    StretchBlt(m_image, 0, 0, width, height, source, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY);
    if (oldSource) SelectObject(source, oldSource);
    DeleteDC(source);
    MakeMask(width, height, m_image, m_mask, transparent);
    // The mask kept in the destination's format, white where the key colour
    // is and black elsewhere, as the monochrome one is read onto it: each
    // draw then ANDs it without converting it.
    HDC colourDc = CreateCompatibleDC(hdc);
    // At 32 bits the mask is a section whose pixels give the opaque region.
    void* bits = nullptr;
    const BITMAPINFO bi = qv::gdi::dib_info_32bpp(width, height);
    HBITMAP colour = depth == 32 ? CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0)
                                 : CreateCompatibleBitmap(hdc, width, height);
    if (colourDc && colour) {
      SelectObject(colourDc, colour);
      SetBkColor(colourDc, RGB(255, 255, 255));
      SetTextColor(colourDc, RGB(0, 0, 0));
      BitBlt(colourDc, 0, 0, width, height, m_mask, 0, 0, SRCCOPY);
      if (bits) MakeOpaqueRegion(static_cast<const uint32_t*>(bits), width, height);
      // The monochrome mask is given up only once its replacement is filled. If that could not be
      // made, the old mask stays and PaintMasked converts it on each draw.
      DeleteDC(m_mask);
      DeleteObject(m_maskBm);
      m_mask = colourDc;
      m_maskBm = colour;
    } else {
      if (colourDc) DeleteDC(colourDc);
      if (colour) DeleteObject(colour);
    }
    m_bitmap = bitmap;
    m_source = from;
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_transparent = transparent;
  }
  if (m_opaque || !m_anyKey) {
    // The image is black where the mask is white, and the mask only black
    // or white: copying the opaque pixels is what the AND and OR give.
    POINT window{}, viewport{};
    if (GetMapMode(hdc) == MM_TEXT && GetWindowOrgEx(hdc, &window) && GetViewportOrgEx(hdc, &viewport)) {
      if (!m_anyKey) {
        BitBlt(hdc, x, y, width, height, m_image, 0, 0, SRCCOPY);
        return;
      }
      const POINT at{x - window.x + viewport.x, y - window.y + viewport.y};
      // The region is moved in place by the difference: from (10, 10) to (25, 10) it shifts by
      // (15, 0). m_opaqueAt must follow each shift, or the next one would start from the wrong
      // place.
      if (at.x != m_opaqueAt.x || at.y != m_opaqueAt.y) {
        OffsetRgn(m_opaque, at.x - m_opaqueAt.x, at.y - m_opaqueAt.y);
        m_opaqueAt = at;
      }
      const int saved = SaveDC(hdc);
      // The clip is set only if SaveDC worked, as it could not be undone otherwise. When clipping
      // fails, control falls through to the two blits.
      const bool clipped = saved != 0 && ExtSelectClipRgn(hdc, m_opaque, RGN_AND) != ERROR;
      if (clipped) BitBlt(hdc, x, y, width, height, m_image, 0, 0, SRCCOPY);
      if (saved) RestoreDC(hdc, saved);
      if (clipped) return;
    }
  }
  PaintMasked(hdc, x, y, width, height, m_image, m_mask);
}

// Leaves its answer in m_opaque and m_anyKey: a region to clip to, no key pixel at all, or the
// values from Reset, which mean two blits. Draw calls it right after Reset, so no older region is
// overwritten.
void QVMaskedPicture::MakeOpaqueRegion(const uint32_t* mask, int width, int height) {
  RegionBuilder opaque;
  bool anyKey = false, anyOpaque = false, other = false;
  for (int row = 0; row < height && !other; ++row) {
    const uint32_t* p = mask + static_cast<size_t>(row) * static_cast<size_t>(width);
    for (int px = 0; px < width;) {
      const int from = px;
      while (px < width && (p[px] & 0xFFFFFF) == 0) ++px;
      if (px > from) {
        opaque.Add(from, row, px, row + 1);
        anyOpaque = true;
      }
      const int keyFrom = px;
      while (px < width && (p[px] & 0xFFFFFF) == 0xFFFFFF) ++px;
      anyKey = anyKey || px > keyFrom;
      // Neither run moved on, so this pixel has a third value; without the break the loop would
      // never end.
      if (px == keyFrom && px < width) {
        other = true;  // neither black nor white: the two blits stay
        break;
      }
    }
  }
  if (other) return;
  m_opaqueAt = POINT{};
  m_anyKey = anyKey;
  if (!anyKey) return;
  if (!anyOpaque) {
    // An empty region, not null: null would send Draw to the two blits, while this one clips
    // everything away.
    m_opaque = CreateRectRgn(0, 0, 0, 0);
  } else if (opaque.Merge()) {
    m_opaque = opaque.Take();
  }
}

void StretchTransparentBitmap(HDC hdc, int x, int y, int destWidth, int destHeight, HBITMAP bitmap,
                              int xSrc, int ySrc, int srcWidth, int srcHeight, COLORREF transparent,
                              HPALETTE palette) {
  if (!hdc || destWidth <= 0 || destHeight <= 0) return;
  auto fill = [&](HDC image, HDC source) {
    PatBlt(image, 0, 0, destWidth, destHeight, WHITENESS);
    // The palette matters only on a device that has one; on others it is left unselected.
    if (palette && (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE)) {
      SelectPalette(hdc, palette, FALSE);
      RealizePalette(hdc);
      SelectPalette(image, palette, FALSE);
    }
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    StretchBlt(image, 0, 0, destWidth, destHeight, source, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY);
    if (oldSource) SelectObject(source, oldSource);
  };
  if (PaintThroughClip(hdc, x, y, destWidth, destHeight, transparent, fill)) return;
  // The image is at least as large as both the source and the target size, though fill and the
  // mask use only the target's part.
  PaintThroughMask(hdc, x, y, destWidth, destHeight, std::max(srcWidth, destWidth), std::max(srcHeight, destHeight),
                   transparent, fill);
}


// Gives a region, relative to the bitmap's top left corner, of the pixels outside the key range.
// The caller owns it. Null comes back for a null or unreadable bitmap and when a GDI object or a
// batch fails.
HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent, COLORREF tolerance) {
  if (!bitmap) return nullptr;
  HDC mem = CreateCompatibleDC(nullptr);
  if (!mem) return nullptr;
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    DeleteDC(mem);
    return nullptr;
  }
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof(bih);
  bih.biWidth = bm.bmWidth;
  bih.biHeight = bm.bmHeight;
  bih.biPlanes = 1;
  bih.biBitCount = 32;
  bih.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, reinterpret_cast<BITMAPINFO*>(&bih), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) {
    if (dib) DeleteObject(dib);
    DeleteDC(mem);
    return nullptr;
  }
  HGDIOBJ oldDib = SelectObject(mem, dib);
  HDC src = CreateCompatibleDC(mem);
  if (!src) {
    SelectObject(mem, oldDib);
    DeleteObject(dib);
    DeleteDC(mem);
    return nullptr;
  }
  HGDIOBJ oldSrc = SelectObject(src, bitmap);
  BitBlt(mem, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);

  const int lr = GetRValue(transparent), lg = GetGValue(transparent), lb = GetBValue(transparent);
  // The tolerance reaches upwards only: key 100 with tolerance 16 matches 100 to 116, but not 99.
  // The sum is an int, so 250 + 16 = 266 is cut to 255 and does not wrap.
  const int hr = std::min(lr + GetRValue(tolerance), 255);
  const int hg = std::min(lg + GetGValue(tolerance), 255);
  const int hb = std::min(lb + GetBValue(tolerance), 255);
  const size_t stride = size_t(bm.bmWidth) * 4;
  const int w = bm.bmWidth;
  RegionBuilder builder;
  for (int y = 0; y < bm.bmHeight; ++y) {
    // Picture row y is store row height - 1 - y of the bottom-up section.
    const BYTE* row = static_cast<const BYTE*>(bits) + size_t(bm.bmHeight - 1 - y) * stride;
    int x = 0;
    while (x < w) {
      auto isTransparent = [&](int px) {
        const BYTE* p = row + size_t(px) * 4;
        // All three channels must be in range; one channel outside makes the pixel opaque.
        return p[2] >= lr && p[2] <= hr && p[1] >= lg && p[1] <= hg && p[0] >= lb && p[0] <= hb;
      };
      int x0 = x;
      while (x < w && !isTransparent(x)) ++x;
      if (x > x0) builder.Add(x0, y, x, y + 1);
      while (x < w && isTransparent(x)) ++x;
    }
  }
  // Adds the last batch. Its result needs no check, since Take returns null after a failure.
  builder.Merge();
  HRGN result = builder.Take();

  // Selecting the old object back releases the caller's bitmap, which can be in only one DC at a
  // time.
  SelectObject(src, oldSrc);
  DeleteDC(src);
  SelectObject(mem, oldDib);
  DeleteObject(dib);
  DeleteDC(mem);
  return result;
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  // The type check keeps out handles of other GDI objects, for which GetObject fills in a
  // different structure. The answer is then 0 x 0, as for null.
  if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP || !GetObject(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
}
