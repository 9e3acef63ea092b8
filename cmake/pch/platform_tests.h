// Precompiled header of the platform's tests.
#pragma once

#include <gtest/gtest.h>

#include "platform.h"
