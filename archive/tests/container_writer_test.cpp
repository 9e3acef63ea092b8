// The container writer: its exact layout and the names it refuses.

#include <gtest/gtest.h>

#include "archive/writer/ContainerWriter.h"

namespace {

using qv::archive::BuildContainer;
using qv::archive::ContainerLayout;
using qv::archive::ContainerStream;
using qv::archive::PutEntry;
using qv::archive::PutI32;

// Pins the container's bytes by building the expected string by hand with PutI32 and PutEntry and
// comparing it whole with what BuildContainer gives. Later tests cover an empty container, refused
// names and the cut of an entry's name.
TEST(ContainerWriter, LaysOutBlocksFollowedByTheirData) {
  std::string out;
  ASSERT_TRUE(BuildContainer({{"A", "xy"}, {"B", "z"}, {"C", ""}}, {2, 1}, out));
  std::string want = "QVF";
  // The magic (3), the first block's count and next-block offset (8), two 64-byte entries and the
  // data "xy" and "z" (3): 142.
  const int32_t block2 = 3 + 8 + 2 * 64 + 3;
  PutI32(want, 2);
  PutEntry(want, "A", 3 + 8 + 128, 2, 2);
  PutEntry(want, "B", 3 + 8 + 128 + 2, 1, 2);
  PutI32(want, block2);
  want += "xyz";
  PutI32(want, 2);
  PutEntry(want, "C", block2 + 8 + 128, 0, 2);
  // Three streams and one free entry at two per block make two full blocks.
  PutEntry(want, "", -1, -1, 1);
  PutI32(want, -1);
  EXPECT_EQ(out, want);
}

TEST(ContainerWriter, NoStreamsGivesOneEmptyBlock) {
  std::string out;
  ASSERT_TRUE(BuildContainer({}, {}, out));
  std::string want = "QVF";
  PutI32(want, 0);
  PutI32(want, -1);
  EXPECT_EQ(out, want);
}

TEST(ContainerWriter, RefusesBadNames) {
  // A 52-byte name fills its field and leaves no room for a terminating NUL; 51 is the longest
  // accepted.
  const std::vector<std::vector<ContainerStream>> bad = {
      {{"", "x"}},
      {{std::string(52, 'N'), "x"}},
      {{std::string("A\0B", 3), "x"}},
      {{"SAME", "x"}, {"SAME", "y"}},
  };
  for (const auto& streams : bad) {
    std::string out, error;
    EXPECT_FALSE(BuildContainer(streams, {}, out, &error));
    EXPECT_FALSE(error.empty());
  }
  std::string out;
  EXPECT_TRUE(BuildContainer({{std::string(51, 'N'), "x"}}, {}, out));
}

TEST(ContainerWriter, EntryNamesAreCutAt52Bytes) {
  std::string e;
  PutEntry(e, std::string(60, 'L'), 1, 2, 2);
  ASSERT_EQ(e.size(), 64u);
  EXPECT_EQ(e.substr(0, 52), std::string(52, 'L'));
}

}  // namespace
