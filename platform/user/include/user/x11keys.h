#pragma once
// The x11 presenter's keyboard: what an X key symbol types in the layer's
// code page.

#include "base/windef.h"

namespace qv::user {

// The Windows-1252 character an X key symbol types (Latin-1 symbols, the
// Unicode ones and the legacy symbols of the code page's other letters), or
// 0 when it types none the code page holds.
BYTE char_of_keysym(unsigned long keysym);

}  // namespace qv::user
