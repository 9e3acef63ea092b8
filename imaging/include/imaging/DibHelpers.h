#pragma once
// Packed DIBs in movable global memory (unlocked between calls): a 40-byte
// BITMAPINFOHEADER, the colour table (and the BI_BITFIELDS masks) and the
// rows. Moves pictures between BMP files, such DIBs and device bitmaps.
// Also the free-resources test.

#include <functional>

#include "base/globalmem.h"
#include "base/windef.h"
#include "gdi/wingdi.h"

// The DIB of a BMP file (or a bare DIB file), or null. Only 12- and 40-byte
// headers are read.
HGLOBAL LoadDibFile(LPCSTR fileName);
// The header, with biSizeImage and biClrUsed completed when 0.
BOOL GetDibHeader(HGLOBAL dib, BITMAPINFOHEADER* out);
HGLOBAL CreateDibFromBitmap(HBITMAP bitmap, DWORD compression, WORD bitsPerPixel, HPALETTE palette);
HBITMAP CreateBitmapFromDib(HGLOBAL dib, HPALETTE palette);
// TRUE when the free GDI resources are at least minimumPercent. Systems
// without the Windows 9x query answer 99 %.
BOOL HasFreeSystemResources(WORD minimumPercent);

WORD DibNumColors(const void* header);
WORD DibPaletteSize(const void* header);

namespace qv::imaging {
// The packed DIB of BMP bytes in memory (LoadDibFile's reader).
HGLOBAL LoadDibBytes(const uint8_t* data, size_t size);
// Replaces the free-resources query (kind 0 system, 1 GDI, 2 user); an empty
// function restores the built-in answer.
void SetFreeResourcesQuery(std::function<WORD(WORD kind)> query);
}  // namespace qv::imaging
