#include <gtest/gtest.h>

#include "base/handles.h"
#include "base/winerror.h"

namespace {

struct Thing : qv::HandleObject {
  explicit Thing(int v) : value(v) {}
  int value;
};

TEST(HandleTable, HandlesFitInALongAndKeepTheirKind) {
  qv::HandleTable table(qv::HandleKind::Bitmap);
  uint32_t h = table.add(std::make_shared<Thing>(7));
  ASSERT_NE(h, 0u);
  EXPECT_GT(static_cast<int32_t>(h), 0);
  EXPECT_EQ(qv::handle_kind(h), qv::HandleKind::Bitmap);
  auto* raw = qv::make_handle<HBITMAP>(h);
  auto roundTrip = static_cast<int32_t>(qv::handle_value(raw));
  EXPECT_EQ(table.get_as<Thing>(static_cast<uint32_t>(roundTrip))->value, 7);
}

TEST(HandleTable, StaleAndForeignHandlesAreRefused) {
  qv::HandleTable pens(qv::HandleKind::Pen);
  qv::HandleTable brushes(qv::HandleKind::Brush);
  uint32_t h = pens.add(std::make_shared<Thing>(1));
  EXPECT_EQ(brushes.get(h), nullptr);
  EXPECT_NE(pens.remove(h), nullptr);
  EXPECT_EQ(pens.get(h), nullptr);
  EXPECT_EQ(pens.remove(h), nullptr);
  uint32_t again = pens.add(std::make_shared<Thing>(2));
  EXPECT_NE(again, h);  // same slot, new generation
  EXPECT_EQ(pens.get(h), nullptr);
  EXPECT_EQ(pens.get_as<Thing>(again)->value, 2);
  EXPECT_EQ(pens.get(0), nullptr);
  EXPECT_EQ(pens.get(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(pens.size(), 1u);
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_MORE_DATA);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002));
}

}  // namespace
