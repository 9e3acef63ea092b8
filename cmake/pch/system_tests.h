// Precompiled header of the tests above the platform (and of the fuzz
// targets' replays).
#pragma once

#include <gtest/gtest.h>

#include "system.h"
#include "kernel/test_prefix.h"
