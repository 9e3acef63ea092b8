#pragma once
// Fonts are shared by every thread: the font objects, the instance cache,
// the glyph caches and FreeType itself are used under one process-wide lock,
// taken once per GDI call (never per character).

#include <mutex>

typedef struct FT_LibraryRec_* FT_Library;

namespace qv::gdi {

std::recursive_mutex& font_mutex();
using FontLock = std::lock_guard<std::recursive_mutex>;

// The process's FreeType library (call under the lock); null when FreeType
// cannot start.
FT_Library ft_library();

}  // namespace qv::gdi
