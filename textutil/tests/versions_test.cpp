// Version texts compared as the Flash check and the installation tools do.

#include <gtest/gtest.h>

#include "textutil/QVVersions.h"

namespace {

TEST(CompareVersions, Table) {
  struct Case {
    const char* first;
    const char* second;
    int expected;
  } cases[] = {
      {"8,0,22,0", "8", 0},    {"6,0,79,0", "8", 1},  {"", "", 2},          {"1.2", "1.10", 1},
      {"2", "10", 1},          {"8.0", "8", 0},       {"10", "8", 0},       {"7,0,19,0", "8", 1},
      {"8", "8.0", 1},         {"8,0", "8.0", 2},     {"9.1.5", "9.1.5", 2}, {"abc", "0", 2},
      {"", "1", 1},            {"1", "", 0},          {"8.", "8", 2},       {"2.1", "1.15", 0},
      {" 3.1", "3.1", 2},      {"-1", "0", 1},
      // Fields beyond int are clamped, never overflow.
      {"99999999999999999999", "1", 0}, {"1.99999999999999999999", "1.99999999999999999998", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, CompareVersions(c.first, c.second)) << c.first << " / " << c.second;
  EXPECT_EQ(-1, CompareVersions(nullptr, "8"));
  EXPECT_EQ(-1, CompareVersions("8", nullptr));
  EXPECT_EQ(-1, CompareVersions(nullptr, nullptr));
}

}  // namespace
