#pragma once
// Picture files for tests that write skins or icon strips into a test
// prefix: a 24-bit bottom-up BMP built from a colour function.

#include <functional>
#include <string>

#include "base/windef.h"

namespace qv::testkit {

// The bytes of a 24-bit BMP file of w x h whose pixel (x, y), counted from
// the top, is colour(x, y).
std::string MakeBmp(int w, int h, const std::function<COLORREF(int, int)>& colour);

}  // namespace qv::testkit
