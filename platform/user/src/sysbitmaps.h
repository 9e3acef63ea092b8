#pragma once
#include "user/usergdi.h"

namespace qv::user {
// The system bitmap OBM_x, drawn in code; null (ERROR_RESOURCE_NAME_NOT_FOUND)
// for one we do not draw.
HBITMAP make_system_bitmap(int obm);
}  // namespace qv::user
