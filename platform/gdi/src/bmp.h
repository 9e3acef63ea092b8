#pragma once
#include <memory>

#include "dc.h"
#include "dibinfo.h"

namespace qv::gdi {
// A new bitmap with the pixels of src: a DIB section (LR_CREATEDIBSECTION;
// in fmt's format when given, else 32 bpp), a monochrome bitmap
// (LR_MONOCHROME) or a 32 bpp device bitmap; stretched to cx x cy when those
// are not 0.
std::shared_ptr<Bitmap> convert_bitmap(const Surface& src, const DibFormat* fmt, UINT flags, int cx, int cy);
}  // namespace qv::gdi
