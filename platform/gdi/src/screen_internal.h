#pragma once
#include <memory>

#include "dc.h"

namespace qv::gdi {
// The current screen framebuffer (32 bpp, top-down).
std::shared_ptr<Bitmap> screen_bitmap();
}  // namespace qv::gdi
