#pragma once
#include <memory>

#include "dc.h"

namespace qv::gdi {
// The system bitmap OBM_x, drawn in code; null (ERROR_RESOURCE_NAME_NOT_FOUND)
// for one we do not draw.
std::shared_ptr<Bitmap> make_system_bitmap(int obm);
}  // namespace qv::gdi
