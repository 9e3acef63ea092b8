// The compound file format itself: name order, the directory trees and
// tables the writer produces, and reading back what it wrote.

#include <gtest/gtest.h>

#include <functional>

#include "base/codepage.h"
#include "cfb_format.h"
#include "cfb_image.h"
#include "com/comptr.h"
#include "storage_fixtures.h"

namespace {

using namespace qv::storage_test;
using qv::com::ComPtr;
namespace cfb = qv::cfb;

TEST(StorageFormat, NamesCompareByLengthThenUpperCase) {
  struct Case {
    std::u16string a, b;
    int sign;
  } cases[] = {
      {u"abc", u"ABC", 0},
      {u"a", u"B", -1},
      {u"Z", u"aa", -1},           // shorter first, whatever the letters
      {u"\u00E9t\u00E9", u"\u00C9T\u00C9", 0},  // été / ÉTÉ
      {u"\u00FF", u"\u0178", 0},   // ÿ / Ÿ
      {u"\u03B1\u03C2", u"\u0391\u03A3", 0},  // Greek, final sigma
      {u"\u0436", u"\u0416", 0},   // Cyrillic zhe
      {u"Z", u"\u00E9", -1},       // by the upper-cased code: Z < É
      {u"_", u"a", 1},             // '_' (0x5F) > 'A' (0x41)
  };
  for (const auto& c : cases) {
    int r = cfb::compare_names(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    int back = cfb::compare_names(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

TEST(StorageFormat, NewNamesRefuseSeparatorsAndLength) {
  EXPECT_TRUE(cfb::valid_new_name(u"Log_Font"));
  EXPECT_TRUE(cfb::valid_new_name(std::u16string(31, u'x')));
  EXPECT_FALSE(cfb::valid_new_name(std::u16string(32, u'x')));
  EXPECT_FALSE(cfb::valid_new_name(u""));
  for (auto bad : {u"a/b", u"a\\b", u"a:b", u"a!b"}) EXPECT_FALSE(cfb::valid_new_name(bad));
}

TEST(StorageFormat, WrittenSiblingTreesAreOrderedBalancedRedBlackTrees) {
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 33, 100, 150}) {
    auto root = new_root();
    // Names of several lengths, so both rules of the order take part.
    for (int i = 0; i < n; ++i)
      add_stream(*root, std::u16string(1 + i % 3, u'x') + qv::cp1252_to_utf16(std::to_string(i)), {});
    Image img{write_image(*root)};
    // Colours and links straight from the bytes.
    // The writer puts the allocation table right after the directory.
    uint32_t count = (img.u32(cfb::hdr::kDifat) - img.u32(cfb::hdr::kFirstDirSector)) * 4;
    struct Raw {
      uint32_t left, right;
      uint8_t color;
      std::u16string name;
    };
    std::vector<Raw> raw;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* p = img.bytes.data() + img.entry(i);
      Raw r{cfb::get32(p + cfb::dir::kLeft), cfb::get32(p + cfb::dir::kRight), p[cfb::dir::kColor], {}};
      uint16_t len = cfb::get16(p + cfb::dir::kNameLength);
      for (int k = 0; k + 1 < len / 2; ++k) r.name.push_back(cfb::get16(p + 2 * k));
      raw.push_back(r);
    }
    uint32_t top = img.u32(img.entry(0) + cfb::dir::kChild);
    if (n == 0) {
      EXPECT_EQ(top, cfb::kNoStream);
      continue;
    }
    EXPECT_EQ(raw[top].color, cfb::kColorBlack) << n;
    int seen = 0;
    std::function<int(uint32_t, const std::u16string*, const std::u16string*)> walk =
        [&](uint32_t id, const std::u16string* lo, const std::u16string* hi) -> int {
      if (id == cfb::kNoStream) return 1;
      const Raw& r = raw.at(id);
      ++seen;
      if (lo) {
        EXPECT_LT(cfb::compare_names(*lo, r.name), 0);
      }
      if (hi) {
        EXPECT_LT(cfb::compare_names(r.name, *hi), 0);
      }
      if (r.color == cfb::kColorRed) {
        if (r.left != cfb::kNoStream) {
          EXPECT_EQ(raw[r.left].color, cfb::kColorBlack);
        }
        if (r.right != cfb::kNoStream) {
          EXPECT_EQ(raw[r.right].color, cfb::kColorBlack);
        }
      }
      int bl = walk(r.left, lo, &r.name);
      int br = walk(r.right, &r.name, hi);
      EXPECT_EQ(bl, br) << "black height differs, n=" << n;
      return bl + (r.color == cfb::kColorBlack ? 1 : 0);
    };
    walk(top, nullptr, nullptr);
    EXPECT_EQ(seen, n);
  }
}

TEST(StorageFormat, HeaderAndSizeOfAWrittenFile) {
  auto root = sample_tree();
  Image img{write_image(*root)};
  const uint8_t* h = img.bytes.data();
  EXPECT_EQ(0, std::memcmp(h, cfb::kSignature, 8));
  EXPECT_EQ(cfb::get16(h + cfb::hdr::kMinorVersion), 0x3E);
  EXPECT_EQ(cfb::get16(h + cfb::hdr::kMajorVersion), 3);
  EXPECT_EQ(cfb::get16(h + cfb::hdr::kByteOrder), 0xFFFE);
  EXPECT_EQ(cfb::get16(h + cfb::hdr::kSectorShift), 9);
  EXPECT_EQ(cfb::get16(h + cfb::hdr::kMiniSectorShift), 6);
  EXPECT_EQ(cfb::get32(h + cfb::hdr::kMiniCutoff), 4096u);
  EXPECT_EQ(img.bytes.size() % 512, 0u);
  // The table covers every sector and marks its own sectors.
  uint32_t fatCount = cfb::get32(h + cfb::hdr::kFatSectorCount);
  uint32_t sectors = static_cast<uint32_t>(img.bytes.size() / 512 - 1);
  EXPECT_GE(fatCount * 128, sectors);
  for (uint32_t i = 0; i < fatCount; ++i) EXPECT_EQ(img.fat(img.u32(cfb::hdr::kDifat + 4 * i)), cfb::kFatSect);
  // 4096 bytes go to regular sectors, 4095 to the mini stream.
  EXPECT_EQ(img.fat(img.start_of(u"Edge")), img.start_of(u"Edge") + 1);
  EXPECT_LT(img.start_of(u"Below"), 2000u);
  EXPECT_EQ(img.start_of(u"Empty"), cfb::kEndOfChain);
}

TEST(StorageFormat, WhatIsWrittenReadsBack) {
  auto root = sample_tree();
  auto bytes = write_image(*root);
  ComPtr<IStorage> stg;
  ASSERT_EQ(qv::storage::OpenStorageOnMemory(bytes.data(), bytes.size(), stg.put()), S_OK);
  EXPECT_EQ(list_storage(stg.get()), list_tree(*root));
}

TEST(StorageFormat, ManyTableSectorsUseDifatSectors) {
  // More than 109 table sectors: 128 * 109 sectors is about 7 MB.
  auto root = new_root();
  add_stream(*root, u"Large", pattern(9, 8 * 1024 * 1024));
  add_stream(*root, u"Tiny", pattern(8, 10));
  Image img{write_image(*root)};
  EXPECT_GT(img.u32(cfb::hdr::kFatSectorCount), 109u);
  EXPECT_GE(img.u32(cfb::hdr::kDifatCount), 1u);
  ComPtr<IStorage> stg;
  ASSERT_EQ(qv::storage::OpenStorageOnMemory(img.bytes.data(), img.bytes.size(), stg.put()), S_OK);
  EXPECT_EQ(list_storage(stg.get()), list_tree(*root));
}

TEST(StorageFormat, StorageAttributesSurviveAWrite) {
  auto root = new_root();
  cfb::Node& sub = add_storage(*root, u"Sub");
  sub.clsid = GUID{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  sub.state_bits = 0x55;
  sub.created = FILETIME{111, 222};
  sub.modified = FILETIME{333, 444};
  auto bytes = write_image(*root);
  std::shared_ptr<cfb::Image> image;
  ASSERT_EQ(cfb::Image::open(cfb::memory_source(bytes), image), S_OK);
  auto back = cfb::build_tree(*image);
  auto s = back->find(u"SUB");
  ASSERT_TRUE(s);
  EXPECT_TRUE(IsEqualGUID(s->clsid, sub.clsid));
  EXPECT_EQ(s->state_bits, 0x55u);
  EXPECT_EQ(s->created.dwLowDateTime, 111u);
  EXPECT_EQ(s->modified.dwHighDateTime, 444u);
}

TEST(StorageFormat, ReadingAcceptsAnySiblingShape) {
  // Relink the root's children as a chain to the right, in reverse order:
  // not a balanced tree and not ordered, still readable.
  auto root = new_root();
  for (int i = 0; i < 6; ++i) add_stream(*root, std::u16string(1, static_cast<char16_t>(u'a' + i)), pattern(i, 10 + i));
  Image img{write_image(*root)};
  std::vector<uint32_t> ids;
  for (int i = 5; i >= 0; --i) ids.push_back(img.find(std::u16string(1, static_cast<char16_t>(u'a' + i))));
  img.set_u32(img.entry(0) + cfb::dir::kChild, ids[0]);
  for (size_t k = 0; k < ids.size(); ++k) {
    img.set_u32(img.entry(ids[k]) + cfb::dir::kLeft, cfb::kNoStream);
    img.set_u32(img.entry(ids[k]) + cfb::dir::kRight, k + 1 < ids.size() ? ids[k + 1] : cfb::kNoStream);
    img.bytes[img.entry(ids[k]) + cfb::dir::kColor] = cfb::kColorRed;
  }
  ComPtr<IStorage> stg;
  ASSERT_EQ(qv::storage::OpenStorageOnMemory(img.bytes.data(), img.bytes.size(), stg.put()), S_OK);
  EXPECT_EQ(list_storage(stg.get()), list_tree(*root));
}

TEST(StorageFormat, DeepNestingNeedsNoRecursion) {
  // Storages nested 50000 deep are written, read and freed without
  // recursion (the call stack would not hold them).
  auto root = new_root();
  cfb::Node* at = root.get();
  for (int i = 0; i < 50000; ++i) at = &add_storage(*at, u"d");
  add_stream(*at, u"Bottom", pattern(1, 10));
  auto bytes = write_image(*root);
  root.reset();
  std::shared_ptr<cfb::Image> image;
  ASSERT_EQ(cfb::Image::open(cfb::memory_source(bytes), image), S_OK);
  auto back = cfb::build_tree(*image);
  int depth = 0;
  for (const cfb::Node* n = back.get(); !n->children.empty(); n = n->children[0].get()) ++depth;
  EXPECT_EQ(depth, 50001);
}

}  // namespace
