#pragma once
// Skin bitmaps drawn with a key colour left out, and window regions cut from
// bitmaps, and the size of a bitmap.

#include <cstdint>

#include "base/windef.h"
#include "gdi/wingdi.h"

// The skins' key colour: their pictures leave out what is magenta.
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Width and height of a bitmap (the height positive for top-down DIBs too);
// (0, 0) for null or a handle that is no bitmap.
SIZE BitmapSize(HBITMAP bitmap);

void DrawTransparentBitmap(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, int xSrc,
                           int ySrc, COLORREF transparent, HPALETTE palette);
void StretchTransparentBitmap(HDC hdc, int x, int y, int destWidth, int destHeight, HBITMAP bitmap,
                              int xSrc, int ySrc, int srcWidth, int srcHeight, COLORREF transparent,
                              HPALETTE palette);
// A whole picture drawn as StretchTransparentBitmap(hdc, x, y, width,
// height, bitmap, 0, 0, its width, its height, transparent, nullptr) draws
// it, with the stretched picture and its mask kept for the next draw of the
// same picture at the same size. The owner calls Reset when the picture's
// handle may name another bitmap (it was deleted or replaced).
class QVMaskedPicture {
 public:
  QVMaskedPicture() = default;
  QVMaskedPicture(const QVMaskedPicture&) = delete;
  QVMaskedPicture& operator=(const QVMaskedPicture&) = delete;
  // Hands the kept face over; the source is left empty.
  QVMaskedPicture(QVMaskedPicture&& other) noexcept;
  QVMaskedPicture& operator=(QVMaskedPicture&& other) noexcept;
  ~QVMaskedPicture();
  // A face is kept (made by a draw, not reset since).
  bool IsMade() const { return m_image != nullptr; }

  void Draw(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, COLORREF transparent);
  // The same for a part of the picture, as StretchTransparentBitmap(hdc, x,
  // y, width, height, bitmap, xSrc, ySrc, srcWidth, srcHeight, transparent,
  // nullptr) draws it.
  void Draw(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, int xSrc, int ySrc, int srcWidth,
            int srcHeight, COLORREF transparent);
  void Reset();

 private:
  // From the 32-bit mask's pixels (black opaque, white key).
  void MakeOpaqueRegion(const uint32_t* mask, int width, int height);

  HDC m_image = nullptr;
  HDC m_mask = nullptr;
  HBITMAP m_imageBm = nullptr;
  HBITMAP m_maskBm = nullptr;
  HBITMAP m_bitmap = nullptr;
  RECT m_source{};
  int m_width = 0, m_height = 0, m_depth = 0;
  COLORREF m_transparent = 0;
  // The face's opaque pixels, where a 32-bit mask was made: a draw copies
  // the image through it in one blit. m_opaqueAt: where it lies now, in
  // device units (it is moved, not made again, for each draw).
  HRGN m_opaque = nullptr;
  POINT m_opaqueAt{};
  bool m_anyKey = true;
};

// Every pixel whose red, green and blue do not all lie within
// [transparent, transparent + tolerance] (per channel, capped at 255). The
// caller owns the region; null for a null bitmap or when GDI fails.
HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent, COLORREF tolerance);
