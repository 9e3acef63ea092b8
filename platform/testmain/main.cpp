#include <gtest/gtest.h>

#include <cstdlib>

// Message boxes that no test script answers are answered at once and
// recorded (qv::dialogs), so no test waits for a user. The reference is
// weak: a test without message boxes does not link the dialogs layer.
namespace qv::dialogs {
void set_unattended_message_boxes(bool on) __attribute__((weak));
}

int main(int argc, char** argv) {
  // Tests find the tree and the build (sample installation, scratch prefixes)
  // through these; the environment may point them elsewhere.
  setenv("QV_SOURCE_DIR", QV_DEFAULT_SOURCE_DIR, 0);
  setenv("QV_BINARY_DIR", QV_DEFAULT_BINARY_DIR, 0);
  if (qv::dialogs::set_unattended_message_boxes) qv::dialogs::set_unattended_message_boxes(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
