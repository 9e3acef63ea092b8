// The resource container: look-ups by type, name and language, and damaged
// blobs.

#include <gtest/gtest.h>

#include "resource/container.h"

using namespace qv::resource;

namespace {

std::vector<uint8_t> sample() {
  ContainerWriter w;
  EXPECT_TRUE(w.add(ResourceId::from(6), ResourceId::from(1), 0x040c, {1, 2, 3}));
  EXPECT_TRUE(w.add(ResourceId::from(6), ResourceId::from(1), 0x0409, {4}));
  EXPECT_TRUE(w.add(ResourceId::from(4), ResourceId{0, "MAINMENU"}, 0, {5, 6}));
  EXPECT_TRUE(w.add(ResourceId{0, "CUSTOM"}, ResourceId::from(7), 0x040c, {}));
  EXPECT_FALSE(w.add(ResourceId::from(6), ResourceId::from(1), 0x040c, {9}));
  return w.finish();
}

}  // namespace

TEST(Container, FindsByTypeNameAndLanguage) {
  auto blob = sample();
  auto view = ContainerView::parse(blob);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->entries().size(), 4u);
  auto fr = view->find(ResourceId::from(6), ResourceId::from(1), 0x040c);
  ASSERT_TRUE(fr);
  EXPECT_EQ(std::vector<uint8_t>(fr->data.begin(), fr->data.end()), (std::vector<uint8_t>{1, 2, 3}));
  auto en = view->find(ResourceId::from(6), ResourceId::from(1), 0x0409);
  ASSERT_TRUE(en);
  EXPECT_EQ(en->data.size(), 1u);
  // Another French sub-language falls back on the primary language.
  auto ca = view->find(ResourceId::from(6), ResourceId::from(1), 0x0c0c);
  ASSERT_TRUE(ca);
  EXPECT_EQ(ca->language, 0x040c);
  // Any language: the first one.
  EXPECT_EQ(view->find(ResourceId::from(6), ResourceId::from(1))->language, 0x040c);
  EXPECT_TRUE(view->find(ResourceId::from(4), *ResourceId::from_string("mainmenu")));
  EXPECT_TRUE(view->find(ResourceId{0, "CUSTOM"}, ResourceId::from(7)));
  EXPECT_FALSE(view->find(ResourceId::from(4), ResourceId::from(1)));
}

TEST(Container, IdsFromStrings) {
  EXPECT_EQ(ResourceId::from_string("#136"), ResourceId::from(136));
  EXPECT_EQ(ResourceId::from_string("abé")->name, "ABÉ");
  EXPECT_FALSE(ResourceId::from_string(""));
  EXPECT_FALSE(ResourceId::from_string("#0"));
  EXPECT_FALSE(ResourceId::from_string("#70000"));
  EXPECT_FALSE(ResourceId::from_string("#12a"));
}

TEST(Container, DamagedBlobsFail) {
  auto blob = sample();
  for (size_t n = 0; n < blob.size(); ++n) EXPECT_FALSE(ContainerView::parse(std::span(blob).first(n))) << n;
  auto bad = blob;
  bad[0] = 'X';
  EXPECT_FALSE(ContainerView::parse(bad));
  bad = blob;
  bad[8] = 0xFF;  // entry count beyond the blob
  EXPECT_FALSE(ContainerView::parse(bad));
  bad = blob;
  bad[16 + 12] = 0xF0;  // first entry's offset out of range
  EXPECT_FALSE(ContainerView::parse(bad));
  bad = blob;
  bad[16 + 16] = 0xF0;  // first entry's size out of range
  EXPECT_FALSE(ContainerView::parse(bad));
  bad = blob;
  bad[16 + 2 * 20 + 4] = 0xF0;  // third entry's name string offset
  bad[16 + 2 * 20 + 7] = 0x80;
  EXPECT_FALSE(ContainerView::parse(bad));
  // Trailing bytes beyond the recorded size are not part of it.
  auto longer = blob;
  longer.resize(blob.size() + 10);
  EXPECT_TRUE(ContainerView::parse(longer));
}
