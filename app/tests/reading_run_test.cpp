// A person reads, with the real program under Xvfb: types "cœur" in the
// search field with the keyboard, presses Enter, sees the grouped results,
// clicks the first document and reads it with the query's word highlighted.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "run_script_fixture.h"

namespace qv::app::test {
namespace {

}  // namespace
}  // namespace qv::app::test
