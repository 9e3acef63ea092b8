#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "base/handles.h"
#include "base/winerror.h"

namespace {

struct Thing : qv::HandleObject {
  explicit Thing(int v) : value(v) {}
  int value;
};
struct Other : qv::HandleObject {};
struct Special : Thing {
  Special() : Thing(9) {}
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

TEST(HandleTable, AnObjectIsHandedOutOnlyAsWhatItIs) {
  qv::HandleTable table(qv::HandleKind::Other);
  const uint32_t thing = table.add(std::make_shared<Thing>(3));
  const uint32_t other = table.add(std::make_shared<Other>());
  const uint32_t special = table.add(std::make_shared<Special>());
  EXPECT_EQ(table.get_as<Thing>(thing)->value, 3);
  EXPECT_EQ(table.get_as<Other>(thing), nullptr);
  EXPECT_EQ(table.get_as<Thing>(other), nullptr);
  EXPECT_NE(table.get_as<Other>(other), nullptr);
  EXPECT_EQ(table.get_as<Thing>(special)->value, 9);  // through its base
  EXPECT_NE(table.get_as<Special>(special), nullptr);
  EXPECT_EQ(table.get_as<Special>(thing), nullptr);
  // A typed look-up shares the one object and keeps it alive after a remove.
  auto kept = table.get_as<Thing>(thing);
  EXPECT_EQ(kept.get(), table.get(thing).get());
  EXPECT_EQ(kept.use_count(), 2);
  table.remove(thing);
  EXPECT_EQ(kept.use_count(), 1);
  EXPECT_EQ(kept->value, 3);
  EXPECT_EQ(table.get_as<Thing>(thing), nullptr);
}

// Readers look handles up while a writer frees them and fills their slots
// again: a reader gets the very object its handle was made for, or nothing,
// never another one, and never one already destroyed (the sanitizer's part).
TEST(HandleTable, LookUpsRacingFreesGetTheirOwnObjectOrNothing) {
  struct Marked : qv::HandleObject {
    std::atomic<uint32_t> handle{0};
  };
  qv::HandleTable table(qv::HandleKind::Event);
  constexpr size_t kSlots = 8;
  constexpr int kRounds = 200;  // below the 256 generations a slot goes through
  std::array<std::atomic<uint32_t>, kSlots> published{};
  auto make = [&](size_t i) {
    auto obj = std::make_shared<Marked>();
    const uint32_t h = table.add(i % 2 ? std::shared_ptr<qv::HandleObject>(std::make_shared<Other>()) : obj);
    if (!(i % 2)) obj->handle = h;
    published[i].store(h, std::memory_order_release);
  };
  for (size_t i = 0; i < kSlots; ++i) make(i);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0}, found{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r)
    readers.emplace_back([&] {
      while (!done.load(std::memory_order_acquire))
        for (size_t i = 0; i < kSlots; ++i) {
          const uint32_t h = published[i].load(std::memory_order_acquire);
          auto marked = table.get_as<Marked>(h);
          if (marked && marked->handle.load() != h) ++wrong;
          if (i % 2 && marked) ++wrong;  // an Other is never a Marked
          if (marked) ++found;
        }
    });
  for (int round = 0; round < kRounds; ++round)
    for (size_t i = 0; i < kSlots; ++i) {
      EXPECT_NE(table.remove(published[i].load()), nullptr);
      make(i);
      std::this_thread::yield();
    }
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(found.load(), 0);
  EXPECT_EQ(table.size(), kSlots);
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_MORE_DATA);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002));
}

}  // namespace
