// Transparent blits with the magenta key and regions cut from bitmaps.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "imaging/TransparentBitmap.h"
#include "imaging_test_util.h"

using namespace qv::imaging::test;

namespace {

TEST(TransparentBlit, KeyColourLeavesTheDestination) {
  Surface src(4, 3, RGB(10, 20, 30));
  src.set(1, 0, kMagenta);
  src.set(2, 1, kMagenta);
  src.set(3, 2, RGB(255, 255, 255));
  src.set(0, 2, RGB(0, 0, 0));
  Surface dest(6, 5, RGB(200, 100, 50));
  DrawTransparentBitmap(dest.dc(), 1, 1, 4, 3, src.take_out(), 0, 0, kMagenta, nullptr);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      COLORREF want = RGB(200, 100, 50);
      if (x >= 1 && x < 5 && y >= 1 && y < 4) {
        COLORREF s = src.at(x - 1, y - 1);
        if (s != kMagenta) want = s;
      }
      EXPECT_EQ(dest.at(x, y), want) << x << "," << y;
    }
}

TEST(TransparentBlit, SourceOffsetAndAllMagenta) {
  Surface src(4, 4, kMagenta);
  Surface dest(4, 4, RGB(1, 2, 3));
  DrawTransparentBitmap(dest.dc(), 0, 0, 4, 4, src.take_out(), 0, 0, kMagenta, nullptr);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.at(x, y), RGB(1, 2, 3));
  src.set(3, 3, RGB(9, 9, 9));
  DrawTransparentBitmap(dest.dc(), 0, 0, 2, 2, src.take_out(), 2, 2, kMagenta, nullptr);
  EXPECT_EQ(dest.at(1, 1), RGB(9, 9, 9));
  EXPECT_EQ(dest.at(0, 0), RGB(1, 2, 3));
}

TEST(TransparentBlit, StretchedColumn) {
  Surface src(1, 20, RGB(0, 128, 0));
  for (int y = 5; y < 10; ++y) src.set(0, y, kMagenta);
  Surface dest(210, 20, RGB(50, 50, 50));
  StretchTransparentBitmap(dest.dc(), 5, 0, 200, 20, src.take_out(), 0, 0, 1, 20, kMagenta, nullptr);
  for (int y = 0; y < 20; ++y)
    for (int x : {0, 4, 5, 100, 204, 205, 209}) {
      bool inside = x >= 5 && x < 205;
      COLORREF want = inside && (y < 5 || y >= 10) ? RGB(0, 128, 0) : RGB(50, 50, 50);
      EXPECT_EQ(dest.at(x, y), want) << x << "," << y;
    }
}

// A kept mask draws what the blit it stands for draws, at every size and
// place, drawn again, after its picture changes size, and after Reset once
// the picture's pixels changed.
TEST(TransparentBlit, AMaskedPictureDrawsAsTheStretchedBlit) {
  struct Size {
    int w, h;
  };
  for (const Size pic : {Size{1, 20}, Size{7, 5}, Size{30, 12}}) {
    Surface src(pic.w, pic.h, kMagenta);
    const auto noise = Noise(size_t(pic.w * pic.h), 11, 3);
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x)
        if (noise[size_t(y * pic.w + x)] != 0) src.set(x, y, RGB(x * 8, y * 12, 40 + x + y));
    HBITMAP bitmap = src.take_out();
    QVMaskedPicture kept;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        // New pixels under the same handle: Reset makes it read them.
        for (int x = 0; x < pic.w; ++x) src.set(x, 0, RGB(1, 2, 3));
        kept.Reset();
      }
      for (const Size dest : {pic, Size{pic.w * 3 + 1, pic.h + 2}, Size{std::max(pic.w / 2, 1), pic.h / 2 + 1},
                              Size{200, 20}, pic}) {
        for (const int at : {0, 3}) {
          Surface want(220, 40, RGB(90, 60, 30)), got(220, 40, RGB(90, 60, 30));
          const auto back = Noise(220 * 40, 5);
          for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 220; ++x) {
              const BYTE b = back[size_t(y * 220 + x)];
              want.set(x, y, RGB(b, 255 - b, b / 2));
              got.set(x, y, RGB(b, 255 - b, b / 2));
            }
          if (dest.w == pic.w && dest.h == pic.h) {
            // Unstretched, it stands for the plain blit as well.
            DrawTransparentBitmap(want.dc(), at, at, dest.w, dest.h, bitmap, 0, 0, kMagenta, nullptr);
          } else {
            StretchTransparentBitmap(want.dc(), at, at, dest.w, dest.h, bitmap, 0, 0, pic.w, pic.h, kMagenta,
                                     nullptr);
          }
          kept.Draw(got.dc(), at, at, dest.w, dest.h, bitmap, kMagenta);
          for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 220; ++x)
              ASSERT_EQ(got.at(x, y), want.at(x, y))
                  << pic.w << "x" << pic.h << " to " << dest.w << "x" << dest.h << " at " << at << ", pass " << pass
                  << ": " << x << "," << y;
        }
      }
    }
  }
}

// A part of the picture, kept per part: the three slices of a scroll
// bar's thumb, drawn in turns.
TEST(TransparentBlit, AMaskedPartDrawsAsTheStretchedBlitOfThatPart) {
  Surface src(9, 14, kMagenta);
  const auto noise = Noise(9 * 14, 3, 3);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 9; ++x)
      if (noise[size_t(y * 9 + x)] != 0) src.set(x, y, RGB(x * 20, y * 15, 99));
  HBITMAP bitmap = src.take_out();
  struct Part {
    int x, y, w, h;  // in the picture
    int cx, cy;      // drawn
  };
  const Part parts[] = {{0, 0, 9, 7, 12, 5}, {0, 7, 9, 1, 12, 30}, {0, 7, 9, 7, 12, 6}, {0, 7, 9, 1, 12, 11}};
  QVMaskedPicture kept[3];
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < std::size(parts); ++i) {
      const Part& p = parts[i];
      Surface want(20, 40, RGB(1, 2, 3)), got(20, 40, RGB(1, 2, 3));
      StretchTransparentBitmap(want.dc(), 2, 1, p.cx, p.cy, bitmap, p.x, p.y, p.w, p.h, kMagenta, nullptr);
      kept[std::min<size_t>(i, 2)].Draw(got.dc(), 2, 1, p.cx, p.cy, bitmap, p.x, p.y, p.w, p.h, kMagenta);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y)) << i << ": " << x << "," << y;
    }
}

// The destination's origins and clip hold: a piece drawn through a moved
// viewport and window origin lands where the same piece drawn unmoved does,
// only inside the clip; a piece without the key colour is copied whole.
TEST(TransparentBlit, OriginsClipAndOpaquePieces) {
  Surface src(6, 4, RGB(0, 90, 200));
  src.set(0, 0, kMagenta);
  src.set(5, 3, kMagenta);
  for (int x = 2; x < 4; ++x) src.set(x, 1, kMagenta);
  const COLORREF back = RGB(40, 40, 40);
  Surface plain(30, 20, back);
  HBITMAP picture = src.take_out();
  StretchTransparentBitmap(plain.dc(), 7, 5, 12, 8, picture, 0, 0, 6, 4, kMagenta, nullptr);
  Surface moved(30, 20, back);
  SetViewportOrgEx(moved.dc(), 4, 3, nullptr);
  SetWindowOrgEx(moved.dc(), 1, 2, nullptr);
  // Logical (4, 4) to (17, 12): device (7, 5) to (20, 13) less its last column.
  IntersectClipRect(moved.dc(), 4, 4, 16, 12);
  StretchTransparentBitmap(moved.dc(), 4, 4, 12, 8, picture, 0, 0, 6, 4, kMagenta, nullptr);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const COLORREF want = x < 19 ? plain.at(x, y) : back;
      EXPECT_EQ(moved.at(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(plain.at(7, 5), back);
  EXPECT_EQ(plain.at(9, 5), RGB(0, 90, 200));
  EXPECT_EQ(plain.at(11, 7), back);

  // No key pixel in the piece taken: the copy covers its whole rectangle.
  Surface opaque(10, 10, back);
  StretchTransparentBitmap(opaque.dc(), 1, 1, 8, 2, picture, 1, 2, 4, 1, kMagenta, nullptr);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 1 && x < 9 && y >= 1 && y < 3;
      EXPECT_EQ(opaque.at(x, y), inside ? RGB(0, 90, 200) : back) << x << "," << y;
    }
}

// A kept face drawn through moved origins and a clip, then elsewhere, lands
// as the blit it stands for does; a face all of the key colour draws
// nothing and one without it is copied whole.
TEST(TransparentBlit, AKeptFaceHoldsOriginsClipAndPlace) {
  Surface src(6, 4, RGB(0, 90, 200));
  src.set(0, 0, kMagenta);
  src.set(5, 3, kMagenta);
  for (int x = 2; x < 4; ++x) src.set(x, 1, kMagenta);
  src.set(1, 2, RGB(0, 0, 0));
  src.set(4, 2, RGB(255, 255, 255));
  const COLORREF back = RGB(40, 40, 40);
  HBITMAP picture = src.take_out();
  QVMaskedPicture kept;
  struct Case {
    POINT viewport, window;
    RECT clip;  // logical; empty: none
    POINT at;
  };
  const Case cases[] = {{{4, 3}, {1, 2}, {4, 4, 16, 12}, {4, 4}},
                        {{0, 0}, {0, 0}, {}, {7, 5}},
                        {{0, 0}, {0, 0}, {9, 6, 14, 9}, {7, 5}},
                        {{-2, 5}, {3, -1}, {}, {0, 0}},
                        {{0, 0}, {0, 0}, {}, {18, 11}}};
  for (const Case& c : cases) {
    Surface want(30, 20, back), got(30, 20, back);
    for (Surface* s : {&want, &got}) {
      SetViewportOrgEx(s->dc(), c.viewport.x, c.viewport.y, nullptr);
      SetWindowOrgEx(s->dc(), c.window.x, c.window.y, nullptr);
      if (c.clip.right > c.clip.left) IntersectClipRect(s->dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    }
    StretchTransparentBitmap(want.dc(), c.at.x, c.at.y, 12, 8, picture, 0, 0, 6, 4, kMagenta, nullptr);
    kept.Draw(got.dc(), c.at.x, c.at.y, 12, 8, picture, kMagenta);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y)) << c.at.x << "," << c.at.y << ": " << x << "," << y;
  }

  Surface all(3, 2, kMagenta), none(3, 2, RGB(1, 2, 3));
  HBITMAP keyOnly = all.take_out(), opaque = none.take_out();
  QVMaskedPicture empty, whole;
  for (int pass = 0; pass < 2; ++pass) {
    Surface got(12, 8, back);
    empty.Draw(got.dc(), 1 + pass, 1, 6, 4, keyOnly, kMagenta);
    whole.Draw(got.dc(), 5, 2 + pass, 6, 4, opaque, kMagenta);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool inWhole = x >= 5 && x < 11 && y >= 2 + pass && y < 6 + pass;
        EXPECT_EQ(got.at(x, y), inWhole ? RGB(1, 2, 3) : back) << pass << ": " << x << "," << y;
      }
  }
}

// Region answers agree with the pixels at every point.
void ExpectRegionMatches(HRGN rgn, const Surface& bm, COLORREF key, COLORREF tol) {
  ASSERT_NE(rgn, nullptr);
  auto inside = [&](COLORREF c) {
    auto in = [](int v, int lo, int t) { return v >= lo && v <= std::min(lo + t, 255); };
    return in(GetRValue(c), GetRValue(key), GetRValue(tol)) && in(GetGValue(c), GetGValue(key), GetGValue(tol)) &&
           in(GetBValue(c), GetBValue(key), GetBValue(tol));
  };
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x)
      ASSERT_EQ(PtInRegion(rgn, x, y) != FALSE, !inside(bm.at(x, y))) << x << "," << y;
  EXPECT_FALSE(PtInRegion(rgn, bm.width(), 0));
}

TEST(BitmapRegion, MatchesThePixels) {
  Surface bm(37, 23, kMagenta);
  auto noise = Noise(37 * 23, 5, 4);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      if (noise[size_t(y) * 37 + size_t(x)] == 0) bm.set(x, y, RGB(x * 6, y * 10, 7));
  HRGN rgn = CreateRegionFromBitmap(bm.take_out(), kMagenta, 0x101010);
  ExpectRegionMatches(rgn, bm, kMagenta, 0x101010);
  DeleteObject(rgn);
}

TEST(BitmapRegion, ToleranceBoundaries) {
  Surface bm(4, 1, RGB(0xC0, 0xC0, 0xC0));
  bm.set(0, 0, RGB(0xD0, 0xD0, 0xD0));  // both ends count: transparent
  bm.set(1, 0, RGB(0xD1, 0xC0, 0xC0));  // red beyond the range: opaque
  bm.set(2, 0, RGB(0xBF, 0xC0, 0xC0));  // below the range: opaque
  HRGN rgn = CreateRegionFromBitmap(bm.take_out(), RGB(0xC0, 0xC0, 0xC0), 0x101010);
  ASSERT_NE(rgn, nullptr);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_TRUE(PtInRegion(rgn, 1, 0));
  EXPECT_TRUE(PtInRegion(rgn, 2, 0));
  EXPECT_FALSE(PtInRegion(rgn, 3, 0));
  DeleteObject(rgn);

  // Red range capped at 255.
  Surface red(2, 1, RGB(0xFF, 0, 0));
  red.set(1, 0, RGB(0xF7, 0, 0));
  rgn = CreateRegionFromBitmap(red.take_out(), RGB(0xF8, 0, 0), 0x101010);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_TRUE(PtInRegion(rgn, 1, 0));
  DeleteObject(rgn);

  // The key as its own tolerance: magenta exactly.
  Surface m(3, 1, kMagenta);
  m.set(1, 0, RGB(255, 1, 255));
  m.set(2, 0, RGB(254, 0, 255));
  rgn = CreateRegionFromBitmap(m.take_out(), kMagenta, kMagenta);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_TRUE(PtInRegion(rgn, 1, 0));
  EXPECT_TRUE(PtInRegion(rgn, 2, 0));  // red must be 255 exactly
  DeleteObject(rgn);
}

TEST(BitmapRegion, EmptyForAllKeyAndNullForNoBitmap) {
  Surface bm(8, 8, kMagenta);
  HRGN rgn = CreateRegionFromBitmap(bm.take_out(), kMagenta, 0x101010);
  ASSERT_NE(rgn, nullptr);
  RECT box;
  EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
  DeleteObject(rgn);
  EXPECT_EQ(CreateRegionFromBitmap(nullptr, kMagenta, 0), nullptr);
}

TEST(BitmapRegion, WideAlternatingColumns) {
  const int w = 3000, h = 4;
  Surface bm(w, h, kMagenta);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 2) bm.set(x, y, RGB(0, 0, 0));
  HRGN rgn = CreateRegionFromBitmap(bm.take_out(), kMagenta, 0x101010);
  ExpectRegionMatches(rgn, bm, kMagenta, 0x101010);
  // 1500 rectangles per row, merged over several blocks; identical rows
  // make one band.
  DWORD bytes = GetRegionData(rgn, 0, nullptr);
  std::vector<BYTE> data(bytes);
  ASSERT_EQ(GetRegionData(rgn, bytes, reinterpret_cast<RGNDATA*>(data.data())), bytes);
  EXPECT_EQ(reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount, DWORD(1500));
  DeleteObject(rgn);
}

}  // namespace
