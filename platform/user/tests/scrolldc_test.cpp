// ScrollDC on a memory DC: the bits move, the update area is what they left.

#include "wintest.h"

namespace {

TEST(ScrollDC, MovesBitsAndReportsTheUncoveredArea) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(20, 20, 1, 32, nullptr);
  ASSERT_TRUE(dc && bmp);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, 20, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetPixel(dc, 5, 5, RGB(255, 0, 0));
  SetPixel(dc, 12, 12, RGB(0, 0, 255));

  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  RECT rc{};
  RECT scroll{0, 0, 10, 10};
  ASSERT_TRUE(ScrollDC(dc, 3, 2, &scroll, nullptr, upd, &rc));
  EXPECT_EQ(GetPixel(dc, 8, 7), RGB(255, 0, 0));      // moved inside the scroll rectangle
  EXPECT_EQ(GetPixel(dc, 12, 12), RGB(0, 0, 255));    // outside it: untouched
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, 0);
  EXPECT_EQ(rc.right, 10);
  EXPECT_EQ(rc.bottom, 10);
  // The uncovered strips: the left 3 columns and the top 2 rows.
  EXPECT_TRUE(PtInRegion(upd, 1, 8));
  EXPECT_TRUE(PtInRegion(upd, 8, 1));
  EXPECT_FALSE(PtInRegion(upd, 5, 5));

  // The whole clip box scrolled up: the bottom rows are left.
  ASSERT_TRUE(ScrollDC(dc, 0, -4, nullptr, nullptr, nullptr, &rc));
  EXPECT_EQ(GetPixel(dc, 12, 8), RGB(0, 0, 255));
  EXPECT_EQ(rc.top, 16);
  EXPECT_EQ(rc.bottom, 20);
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.right, 20);
  // Bits scrolled into the clip rectangle from outside it are painted; the
  // clip rectangle is all covered, nothing to update.
  SetPixel(dc, 2, 17, RGB(0, 255, 0));
  RECT clip{0, 0, 20, 15};
  ASSERT_TRUE(ScrollDC(dc, 0, -4, nullptr, &clip, nullptr, &rc));
  EXPECT_EQ(GetPixel(dc, 2, 13), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 2, 17), RGB(0, 255, 0));  // outside the clip rectangle: kept
  EXPECT_TRUE(IsRectEmpty(&rc));

  EXPECT_FALSE(ScrollDC(nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr));
  SelectObject(dc, old);
  DeleteObject(upd);
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace
