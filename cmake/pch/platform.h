// Precompiled header of the platform's libraries: what the lowest of them
// may include.
#pragma once

#include "std.h"

#include "base/windef.h"
#include "base/winerror.h"
