#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Tests find the tree and the build (sample installation, scratch prefixes)
  // through these; the environment may point them elsewhere.
  setenv("QV_SOURCE_DIR", QV_DEFAULT_SOURCE_DIR, 0);
  setenv("QV_BINARY_DIR", QV_DEFAULT_BINARY_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
