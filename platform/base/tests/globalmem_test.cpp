#include <gtest/gtest.h>

#include <cstring>

#include "base/globalmem.h"
#include "base/handles.h"
#include "base/winerror.h"

namespace {

TEST(GlobalMemory, FixedBlockIsItsOwnAddress) {
  size_t before = qv::global_block_count();
  HGLOBAL h = GlobalAlloc(GPTR, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  auto* p = static_cast<unsigned char*>(h);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_EQ(GlobalHandle(h), h);
  EXPECT_TRUE(GlobalUnlock(h));
  // Grows only when allowed to move.
  EXPECT_EQ(GlobalReAlloc(h, 64, 0), nullptr);
  HGLOBAL moved = GlobalReAlloc(h, 64, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), 64u);
  EXPECT_EQ(static_cast<unsigned char*>(moved)[63], 0);
  EXPECT_EQ(GlobalFree(moved), nullptr);
  EXPECT_EQ(qv::global_block_count(), before);
}

TEST(GlobalMemory, MoveableBlockLocksAndMoves) {
  HGLOBAL h = GlobalAlloc(GHND, 8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(qv::handle_kind(qv::handle_value(h)), qv::HandleKind::Global);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abcdefg", 8);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_TRUE(GlobalUnlock(h));
  SetLastError(1234);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), DWORD{NO_ERROR});
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_LOCKED});

  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_ZEROINIT), h);  // same handle, content kept
  auto* q = static_cast<char*>(GlobalLock(h));
  EXPECT_STREQ(q, "abcdefg");
  EXPECT_EQ(q[4095], 0);
  EXPECT_EQ(GlobalSize(h), 4096u);
  GlobalUnlock(h);

  // Reallocated to nothing, the block is discarded but the handle lives.
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DISCARDED});
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  EXPECT_EQ(GlobalFree(h), h);
}

TEST(GlobalMemory, LockedBlockDoesNotMoveUnlessAllowed) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
  void* p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
  EXPECT_EQ(GlobalLock(h), p);
  GlobalUnlock(h);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(GlobalMemory, LocalFamilyAndBadHandles) {
  HLOCAL h = LocalAlloc(LHND, 3);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LocalSize(h), 3u);
  EXPECT_NE(LocalLock(h), nullptr);
  EXPECT_FALSE(LocalUnlock(h));
  EXPECT_EQ(LocalFree(h), nullptr);
  EXPECT_EQ(LocalFlags(h), UINT{LMEM_INVALID_HANDLE});
  int stack = 0;
  EXPECT_EQ(GlobalLock(&stack), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  EXPECT_EQ(GlobalAlloc(0x10000, 4), nullptr);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

}  // namespace
