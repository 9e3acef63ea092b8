// CQVArchiveFile over containers made by the writer and by hand: look-up,
// reading streams back, the open flags, write-back of the directory, and
// damaged directories.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveMessage.h"
#include "archive/CQVArchiveFile.h"
#include "archive/writer/ContainerWriter.h"
#include "kernel/test_prefix.h"
#include "mfc/CArchive.h"
#include "dialogs/msgbox.h"

namespace {

using qv::archive::BuildContainer;
using qv::archive::ContainerLayout;
using qv::archive::ContainerStream;
using qv::archive::PutEntry;
using qv::archive::PutI32;

constexpr const char* kPath = "C:\\data\\test.qv";

std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return s;
}

std::string ReadAll(CFile& f, int n) {
  std::string s(static_cast<size_t>(n), '\0');
  UINT got = n ? f.Read(s.data(), static_cast<UINT>(n)) : 0;
  s.resize(got);
  return s;
}

int32_t I32At(const std::string& s, size_t at) {
  return static_cast<int32_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
                              static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

class ArchiveFile : public ::testing::Test {
 protected:
  void SetUp() override { qv::dialogs::clear_answered_message_boxes(); }
  void Write(const std::string& bytes) { prefix.write(kPath, bytes); }
  std::string Messages() {
    std::string all;
    for (auto& m : qv::dialogs::answered_message_boxes()) all += m.text + "\n";
    return all;
  }
  qv::ScopedTestPrefix prefix;
};

std::vector<ContainerStream> SampleStreams() {
  return {{"F1.GIF", Bytes(300, 1)}, {"EMPTY", ""}, {"T12.HTM", Bytes(5000, 2)},
          {std::string(51, 'N'), Bytes(17, 3)}, {"\xC9T\xC9", Bytes(64, 4)}, {"f1.gif", Bytes(9, 5)}};
}

TEST_F(ArchiveFile, EveryStreamReadsBackByteForByte) {
  const std::vector<ContainerLayout> layouts = {{0, 0}, {1, 0}, {2, 3}, {4, 1}, {0, 5}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.entries_per_block);
    std::string bytes;
    ASSERT_TRUE(BuildContainer(SampleStreams(), layout, bytes));
    Write(bytes);
    CQVArchiveFile f;
    ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
    const size_t entries = SampleStreams().size() + layout.free_entries;
    const size_t per = layout.entries_per_block ? layout.entries_per_block : entries;
    EXPECT_EQ(f.GetBlockCount(), static_cast<int>((entries + per - 1) / per));
    for (const auto& s : SampleStreams()) {
      SCOPED_TRACE(s.name);
      ASSERT_EQ(f.OpenStream(s.name.c_str()), static_cast<int>(s.data.size()));
      EXPECT_EQ(ReadAll(f, static_cast<int>(s.data.size())), s.data);
      EXPECT_TRUE(f.CloseStream(s.name.c_str()));
    }
    // Read through a CArchive on the same file, as the callers do.
    ASSERT_EQ(f.OpenStream("T12.HTM"), 5000);
    {
      CArchive ar(&f, CArchive::load);
      std::string got(5000, '\0');
      EXPECT_EQ(ar.Read(got.data(), 5000), 5000u);
      EXPECT_EQ(got, Bytes(5000, 2));
    }
    f.CloseArchive();
    EXPECT_EQ(f.GetOpenResult(), 0);
    EXPECT_EQ(f.GetBlockCount(), 0);
  }
  EXPECT_EQ(Messages(), "");
}

TEST_F(ArchiveFile, NamesMatchExactlyAndOnlyWrittenEntries) {
  // First block: three entries, the second written with an upper-case name;
  // the third has the right name but is free.
  std::string b = "QVF";
  const int32_t data = 3 + 4 + 3 * 64 + 4;
  PutI32(b, 3);
  PutEntry(b, "", -1, -1, QV_ARCHIVE_FREE);
  PutEntry(b, "F12.GIF", data, 5, QV_ARCHIVE_WRITTEN);
  PutEntry(b, "FREE.GIF", data, 5, QV_ARCHIVE_FREE);
  PutI32(b, -1);
  b += "ABCDE";
  Write(b);
  CQVArchiveFile f;
  ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
  EXPECT_EQ(f.OpenStream("f12.gif"), -1);
  EXPECT_EQ(f.OpenStream("F12.GI"), -1);
  EXPECT_EQ(f.OpenStream("F12.GIFX"), -1);
  EXPECT_EQ(f.OpenStream("FREE.GIF"), -1);
  EXPECT_EQ(f.OpenStream(""), -1);
  // A length given by the caller bounds the streams as the file's own does.
  EXPECT_EQ(f.OpenStream("F12.GIF", static_cast<uint64_t>(data) + 4), -1);
  EXPECT_EQ(f.OpenStream("f12.gif", static_cast<uint64_t>(data) + 5), -1);
  ASSERT_EQ(f.OpenStream("F12.GIF", static_cast<uint64_t>(data) + 5), 5);
  ASSERT_EQ(f.OpenStream("F12.GIF"), 5);
  EXPECT_EQ(f.GetPosition(), static_cast<DWORD>(data));
  EXPECT_EQ(ReadAll(f, 5), "ABCDE");
}

// Two chained blocks with the second block before the first's data and its
// next offset pointing back at the first block.
std::string TwoBlocksWithCycle(int32_t* second) {
  std::string b = "QVF";
  const int32_t block2 = 3 + 4 + 2 * 64 + 4;
  const int32_t data = block2 + 4 + 2 * 64 + 4;
  PutI32(b, 2);
  PutEntry(b, "A", data, 4, QV_ARCHIVE_WRITTEN);
  PutEntry(b, "SAME", data + 4, 4, QV_ARCHIVE_WRITTEN);
  PutI32(b, block2);
  PutI32(b, 2);
  PutEntry(b, "SAME", data + 8, 4, QV_ARCHIVE_WRITTEN);
  PutEntry(b, "B", data + 12, 4, QV_ARCHIVE_WRITTEN);
  PutI32(b, 3);  // back to the first block
  b += "aaaassssSSSSbbbb";
  *second = block2;
  return b;
}

TEST_F(ArchiveFile, ChainedBlocksAreSearchedInOrderAndACycleStops) {
  int32_t block2 = 0;
  Write(TwoBlocksWithCycle(&block2));
  CQVArchiveFile f;
  ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
  ASSERT_EQ(f.GetBlockCount(), 2);
  EXPECT_EQ(f.GetBlock(0)->nOffset, 3);
  EXPECT_EQ(f.GetBlock(1)->nOffset, block2);
  ASSERT_EQ(f.OpenStream("SAME"), 4);
  EXPECT_EQ(ReadAll(f, 4), "ssss");  // the first block's entry wins
  ASSERT_EQ(f.OpenStream("B"), 4);
  EXPECT_EQ(ReadAll(f, 4), "bbbb");
}

TEST_F(ArchiveFile, WriteOpenRewritesTheChainAndStreamSizes) {
  int32_t block2 = 0;
  const std::string before = TwoBlocksWithCycle(&block2);
  Write(before);
  {
    CQVArchiveFile f;
    ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_WRITE), 1);
    EXPECT_EQ(f.GetFlags(), QV_ARCHIVE_READ | QV_ARCHIVE_WRITE);
    ASSERT_EQ(f.OpenStream("B"), 4);
    EXPECT_EQ(ReadAll(f, 3), "bbb");
    EXPECT_TRUE(f.CloseStream("ignored"));
    EXPECT_FALSE(f.CloseStream("B"));
    f.CloseArchive();
  }
  const std::string after = prefix.read(kPath);
  ASSERT_EQ(after.size(), before.size());
  const size_t next1 = 3 + 4 + 2 * 64, next2 = block2 + 4 + 2 * 64;
  EXPECT_EQ(I32At(after, next1), block2);
  EXPECT_EQ(I32At(after, next2), -1);  // the cycle is cut
  const size_t bSize = block2 + 4 + 64 + 56;
  EXPECT_EQ(I32At(after, bSize), 3);
  // Nothing else changed.
  std::string expected = before;
  expected.replace(next2, 4, after.substr(next2, 4));
  expected.replace(bSize, 4, after.substr(bSize, 4));
  EXPECT_EQ(after, expected);

  // A read-open never writes.
  {
    CQVArchiveFile f;
    ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
    ASSERT_EQ(f.OpenStream("A"), 4);
    EXPECT_EQ(ReadAll(f, 1), "a");
    EXPECT_TRUE(f.CloseStream("A"));
    f.CloseArchive();
  }
  EXPECT_EQ(prefix.read(kPath), after);
}

TEST_F(ArchiveFile, OpenFlags) {
  // Read of a missing file: 0, nothing made.
  {
    CQVArchiveFile f;
    EXPECT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 0);
    EXPECT_FALSE(std::filesystem::exists(prefix.host(kPath)));
    EXPECT_EQ(f.OpenStream("A"), 0);
  }
  // Read and write of a missing file: read without create asks for an
  // existing file.
  {
    CQVArchiveFile f;
    EXPECT_EQ(f.Open(kPath, QV_ARCHIVE_WRITE | QV_ARCHIVE_READ), 0);
    EXPECT_FALSE(std::filesystem::exists(prefix.host(kPath)));
  }
  // Write alone of a missing file: created with the magic only.
  std::filesystem::create_directories(prefix.host("C:\\data"));
  {
    {
      CQVArchiveFile f;
      EXPECT_EQ(f.Open(kPath, QV_ARCHIVE_WRITE), 1);
      EXPECT_EQ(f.GetFlags(), QV_ARCHIVE_CREATE | QV_ARCHIVE_READ | QV_ARCHIVE_WRITE);
      EXPECT_EQ(f.GetBlockCount(), 0);
      EXPECT_EQ(f.OpenStream("A"), -1);
      f.CloseArchive();
    }
    EXPECT_EQ(prefix.read(kPath), "QVF");
    CQVArchiveFile f;
    ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
    EXPECT_EQ(f.GetBlockCount(), 0);
    EXPECT_EQ(f.OpenStream("A"), -1);
  }
  // Create and write on a present file: emptied to the magic.
  std::string bytes;
  ASSERT_TRUE(BuildContainer(SampleStreams(), {}, bytes));
  for (int flags : {5, 7}) {
    Write(bytes);
    CQVArchiveFile f;
    EXPECT_EQ(f.Open(kPath, flags), 1);
    EXPECT_EQ(f.GetBlockCount(), 0);
    f.CloseArchive();
    EXPECT_EQ(prefix.read(kPath), "QVF");
  }
  // Write on a present file: directory read, streams found.
  for (int flags : {4, 6}) {
    Write(bytes);
    CQVArchiveFile f;
    EXPECT_EQ(f.Open(kPath, flags), 1);
    EXPECT_EQ(f.GetFlags(), 6);
    EXPECT_EQ(f.OpenStream("T12.HTM"), 5000);
    f.CloseArchive();
    EXPECT_EQ(prefix.read(kPath), bytes);
  }
  // Create without write would write the magic into a read-only file: refused.
  for (int flags : {1, 3}) {
    std::filesystem::remove(prefix.host(kPath));
    CQVArchiveFile f;
    EXPECT_EQ(f.Open(kPath, flags), 0);
    EXPECT_FALSE(std::filesystem::exists(prefix.host(kPath)));
  }
  EXPECT_EQ(Messages(), "");
}

TEST_F(ArchiveFile, WrongMagicIsRefused) {
  for (const std::string& bytes : {std::string(""), std::string("QV"), std::string("QVX\x01\0\0\0", 7),
                                   std::string("qvf"), std::string("GIF89a")}) {
    SCOPED_TRACE(bytes);
    qv::dialogs::clear_answered_message_boxes();
    Write(bytes);
    CQVArchiveFile f;
    EXPECT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 0);
    EXPECT_EQ(f.GetOpenResult(), 0);
    EXPECT_EQ(Messages(), "Ce n'est pas un fichier de type Brevanix !!!\n");
    EXPECT_NE(f.m_hFile, CFile::hFileNull);  // left open until closed
    EXPECT_EQ(f.GetBlockCount(), 0);
    EXPECT_EQ(f.OpenStream("A"), -1);
    f.CloseArchive();
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
  }
}

TEST_F(ArchiveFile, MagicOnlyHasNoStreams) {
  Write("QVF");
  CQVArchiveFile f;
  ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
  EXPECT_EQ(f.GetBlockCount(), 0);
  EXPECT_EQ(f.OpenStream("A"), -1);
  EXPECT_FALSE(f.CloseStream("A"));
}

TEST_F(ArchiveFile, OpenAgainReplacesTheDirectory) {
  std::string bytes;
  ASSERT_TRUE(BuildContainer(SampleStreams(), {2, 0}, bytes));
  Write(bytes);
  prefix.write("C:\\data\\empty.qv", "QVF");
  CQVArchiveFile f;
  ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
  ASSERT_EQ(f.OpenStream("F1.GIF"), 300);
  ASSERT_EQ(f.Open("C:\\data\\empty.qv", QV_ARCHIVE_READ), 1);
  EXPECT_EQ(f.GetBlockCount(), 0);
  EXPECT_EQ(f.GetCurrentEntry(), nullptr);
  EXPECT_EQ(f.OpenStream("F1.GIF"), -1);
}

TEST_F(ArchiveFile, StreamCallsBeforeOpen) {
  CQVArchiveFile f;
  EXPECT_EQ(f.OpenStream("A"), 0);
  EXPECT_EQ(f.OpenStream("A", 100), 0);
  EXPECT_FALSE(f.CloseStream("A"));
  f.CloseArchive();  // harmless on a closed container
  EXPECT_EQ(f.GetOpenResult(), 0);
}

// A valid first block (stream "GOOD") whose next offset leads to a damaged
// second block.
struct Damage {
  const char* what;
  std::string second;   // bytes of the second block (at the end of the file)
  int blocks;           // blocks read
  std::string lookup;   // a name of the second block
};

std::string WithSecond(const std::string& second, int32_t nextOverride = 0) {
  std::string b = "QVF";
  const int32_t data = 3 + 4 + 64 + 4;
  PutI32(b, 1);
  PutEntry(b, "GOOD", data, 4, QV_ARCHIVE_WRITTEN);
  PutI32(b, nextOverride ? nextOverride : data + 4);
  b += "good";
  b += second;
  return b;
}

std::string Block(int32_t count, const std::string& entries, int32_t next, bool withNext = true) {
  std::string b;
  PutI32(b, count);
  b += entries;
  if (withNext) PutI32(b, next);
  return b;
}

std::string Entry(const std::string& name, int32_t offset, int32_t size, uint8_t state = QV_ARCHIVE_WRITTEN) {
  std::string e;
  PutEntry(e, name, offset, size, state);
  return e;
}

TEST_F(ArchiveFile, DamagedDirectoriesReadWhatIsValid) {
  const int32_t second = 3 + 4 + 64 + 4 + 4;
  const std::string name52(52, 'L');
  const std::vector<Damage> cases = {
      {"count beyond the file", Block(1000, Entry("X", 0, 1), -1), 1, "X"},
      {"huge count", Block(0x7FFFFFFF, Entry("X", 0, 1), -1), 1, "X"},
      {"negative count", Block(-2, Entry("X", 0, 1), -1), 1, "X"},
      {"count one past the entries", Block(2, Entry("X", 0, 1), -1), 1, "X"},
      {"zero count", Block(0, "", -1), 2, "X"},
      {"next offset missing", Block(1, Entry("X", 0, 4), -1, false), 2, "X"},
      {"next offset cut short", Block(1, Entry("X", 0, 4), -1, false) + "\x01\x02", 2, "X"},
      {"count cut short", "\x01\x00", 1, "X"},
      {"offset past the end", Block(1, Entry("X", 1 << 20, 4), -1), 2, "X"},
      {"size past the end", Block(1, Entry("X", 3, 1 << 20), -1), 2, "X"},
      {"offset plus size wraps", Block(1, Entry("X", 0x7FFFFFF0, 0x7FFFFFF0), -1), 2, "X"},
      {"negative offset", Block(1, Entry("X", -8, 4), -1), 2, "X"},
      {"negative size", Block(1, Entry("X", 3, -4), -1), 2, "X"},
      {"name without terminator", Block(1, Entry(name52, 3, 4), -1), 2, name52},
      {"name of 51 bytes of it", Block(1, Entry(name52, 3, 4), -1), 2, name52.substr(0, 51)},
      {"next offset past the end", Block(1, Entry("X", 0, 4), 1 << 24), 2, "X"},
      {"next offset into the magic", Block(1, Entry("X", 0, 4), 1), 2, "X"},
      {"next offset negative", Block(1, Entry("X", 0, 4), -77), 2, "X"},
      {"next offset to itself", Block(1, Entry("X", 0, 4), second), 2, "X"},
      {"next offset to the first block", Block(1, Entry("X", 0, 4), 3), 2, "X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(WithSecond(c.second));
    CQVArchiveFile f;
    ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
    EXPECT_EQ(f.GetBlockCount(), c.blocks);
    ASSERT_EQ(f.OpenStream("GOOD"), 4);
    EXPECT_EQ(ReadAll(f, 4), "good");
    if (std::string(c.what) == "zero count") continue;
    if (c.blocks == 2 && std::string(c.what).rfind("next offset", 0) == 0) {
      // A valid entry of a block whose chain goes wrong afterwards.
      ASSERT_EQ(f.OpenStream(c.lookup.c_str()), 4);
      EXPECT_EQ(ReadAll(f, 4), "QVF\x01");
    } else {
      EXPECT_EQ(f.OpenStream(c.lookup.c_str()), -1);
    }
  }
  // The damaged second blocks lie where a valid next offset points; a first
  // next offset straight past the end stops as well.
  Write(WithSecond("", 1 << 30));
  CQVArchiveFile f;
  ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
  EXPECT_EQ(f.GetBlockCount(), 1);
  EXPECT_EQ(Messages(), "");
}

// A long chain of small blocks is read whole.
TEST_F(ArchiveFile, LongChainOfEmptyBlocks) {
  std::string b = "QVF";
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    PutI32(b, 0);
    PutI32(b, i + 1 < n ? static_cast<int32_t>(b.size() + 4) : -1);
  }
  Write(b);
  CQVArchiveFile f;
  ASSERT_EQ(f.Open(kPath, QV_ARCHIVE_READ), 1);
  EXPECT_EQ(f.GetBlockCount(), n);
  EXPECT_EQ(f.GetBlock(n - 1)->nOffset, static_cast<int>(b.size()) - 8);
  EXPECT_EQ(f.GetBlock(n - 1)->pEntries, nullptr);
}

}  // namespace
