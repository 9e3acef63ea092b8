#pragma once
// A cheap test of whether the prefix root changed, for code that maps paths
// below it on every call.

#include <cstdint>

namespace qv::prefix {

// Changes whenever set_root sets another root; 0 while no root is set (the
// root then follows the environment, and root() must be asked each time).
uint64_t root_generation();

}  // namespace qv::prefix
