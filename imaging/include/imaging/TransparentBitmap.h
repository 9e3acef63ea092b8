#pragma once
// Skin bitmaps drawn with a key colour left out, and window regions cut from
// bitmaps. The skins' key colour is magenta, RGB(255, 0, 255).

#include "base/windef.h"
#include "gdi/wingdi.h"

void DrawTransparentBitmap(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, int xSrc,
                           int ySrc, COLORREF transparent, HPALETTE palette);
void StretchTransparentBitmap(HDC hdc, int x, int y, int destWidth, int destHeight, HBITMAP bitmap,
                              int xSrc, int ySrc, int srcWidth, int srcHeight, COLORREF transparent,
                              HPALETTE palette);
// Every pixel whose red, green and blue do not all lie within
// [transparent, transparent + tolerance] (per channel, capped at 255). The
// caller owns the region; null for a null bitmap or when GDI fails.
HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent, COLORREF tolerance);
