// Region algebra: result sets and result codes.

#include <gtest/gtest.h>

#include <vector>

#include "gdi/wingdi.h"

namespace {

std::vector<RECT> rects_of(HRGN h) {
  DWORD n = GetRegionData(h, 0, nullptr);
  std::vector<char> buf(n);
  auto* d = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(h, n, d), n);
  std::vector<RECT> out(d->rdh.nCount);
  if (!out.empty()) memcpy(out.data(), d->Buffer, out.size() * sizeof(RECT));
  return out;
}

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct CombineCase {
  const char* name;
  int mode;
  RECT a, b;
  int code;
  std::vector<RECT> rects;
};

const CombineCase kCases[] = {
    {"and", RGN_AND, {0, 0, 10, 10}, {5, 5, 15, 15}, SIMPLEREGION, {{5, 5, 10, 10}}},
    {"and_disjoint", RGN_AND, {0, 0, 10, 10}, {10, 0, 20, 10}, NULLREGION, {}},
    {"or", RGN_OR, {0, 0, 10, 10}, {5, 5, 15, 15}, COMPLEXREGION,
     {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
    {"or_adjacent_merges", RGN_OR, {0, 0, 10, 10}, {10, 0, 20, 10}, SIMPLEREGION, {{0, 0, 20, 10}}},
    {"xor", RGN_XOR, {0, 0, 10, 10}, {5, 5, 15, 15}, COMPLEXREGION,
     {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
    {"xor_same", RGN_XOR, {0, 0, 10, 10}, {0, 0, 10, 10}, NULLREGION, {}},
    {"diff", RGN_DIFF, {0, 0, 10, 10}, {5, 5, 15, 15}, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
    {"diff_all", RGN_DIFF, {2, 2, 4, 4}, {0, 0, 10, 10}, NULLREGION, {}},
    {"copy", RGN_COPY, {3, 4, 5, 6}, {0, 0, 1, 1}, SIMPLEREGION, {{3, 4, 5, 6}}},
};

class CombineTest : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineTest, ResultSetAndCode) {
  const CombineCase& c = GetParam();
  HRGN a = CreateRectRgnIndirect(&c.a), b = CreateRectRgnIndirect(&c.b), d = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.code);
  auto got = rects_of(d);
  ASSERT_EQ(got.size(), c.rects.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == c.rects[i]) << i;
  // The destination may also be a source.
  EXPECT_EQ(CombineRgn(a, a, b, c.mode), c.code);
  EXPECT_TRUE(EqualRgn(a, d));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(d);
}

INSTANTIATE_TEST_SUITE_P(All, CombineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegionTest, RightAndBottomEdgesAreExclusive) {
  HRGN r = CreateRectRgn(10, 20, 0, 0);  // given in any order
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_TRUE(box == RECT({0, 0, 10, 20}));
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  EXPECT_TRUE(PtInRegion(r, 9, 19));
  EXPECT_FALSE(PtInRegion(r, 10, 5));
  EXPECT_FALSE(PtInRegion(r, 5, 20));
  RECT touching{10, 0, 20, 5}, overlapping{9, 19, 30, 30};
  EXPECT_FALSE(RectInRegion(r, &touching));
  EXPECT_TRUE(RectInRegion(r, &overlapping));
  EXPECT_EQ(OffsetRgn(r, 5, -5), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(r, 5, -5));
  EXPECT_FALSE(PtInRegion(r, 4, 0));
  EXPECT_TRUE(SetRectRgn(r, 0, 0, 0, 0));
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  DeleteObject(r);
}

TEST(RegionTest, ExtCreateRegionRoundTripAndEmpty) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(20, 5, 30, 15);
  CombineRgn(a, a, b, RGN_OR);
  DWORD n = GetRegionData(a, 0, nullptr);
  std::vector<char> buf(n);
  GetRegionData(a, n, reinterpret_cast<RGNDATA*>(buf.data()));
  HRGN c = ExtCreateRegion(nullptr, n, reinterpret_cast<RGNDATA*>(buf.data()));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(EqualRgn(a, c));

  // A header with no rectangles (and the inverted bounds a builder starts
  // with) gives an empty region; the buffer may be larger than needed.
  std::vector<char> empty(sizeof(RGNDATAHEADER) + 100 * sizeof(RECT));
  auto* h = reinterpret_cast<RGNDATAHEADER*>(empty.data());
  h->dwSize = 32;
  h->iType = RDH_RECTANGLES;
  h->nCount = 0;
  h->rcBound = RECT{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  HRGN e = ExtCreateRegion(nullptr, DWORD(empty.size()), reinterpret_cast<RGNDATA*>(empty.data()));
  ASSERT_NE(e, nullptr);
  RECT box;
  EXPECT_EQ(GetRgnBox(e, &box), NULLREGION);

  // More rectangles than the buffer holds: refused.
  h->nCount = 101;
  EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(empty.size()), reinterpret_cast<RGNDATA*>(empty.data())), nullptr);
  EXPECT_EQ(ExtCreateRegion(nullptr, 10, reinterpret_cast<RGNDATA*>(empty.data())), nullptr);
  // Overlapping rectangles are merged.
  h->nCount = 2;
  RECT* rc = reinterpret_cast<RECT*>(empty.data() + 32);
  rc[0] = RECT{0, 0, 10, 10};
  rc[1] = RECT{5, 0, 15, 10};
  HRGN m = ExtCreateRegion(nullptr, DWORD(empty.size()), reinterpret_cast<RGNDATA*>(empty.data()));
  EXPECT_EQ(GetRgnBox(m, &box), SIMPLEREGION);
  EXPECT_TRUE(box == RECT({0, 0, 15, 10}));
  for (HRGN x : {a, b, c, e, m}) DeleteObject(x);
}

TEST(RegionTest, PolygonFillModes) {
  // A square traced twice in the same direction: ALTERNATE leaves it empty,
  // WINDING fills it.
  POINT twice[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  HRGN alt = CreatePolygonRgn(twice, 8, ALTERNATE), wind = CreatePolygonRgn(twice, 8, WINDING);
  RECT box;
  EXPECT_EQ(GetRgnBox(alt, &box), NULLREGION);
  EXPECT_EQ(GetRgnBox(wind, &box), SIMPLEREGION);
  EXPECT_TRUE(box == RECT({0, 0, 10, 10}));
  // A rectangle polygon is the rectangle region.
  POINT sq[] = {{2, 3}, {8, 3}, {8, 7}, {2, 7}};
  HRGN poly = CreatePolygonRgn(sq, 4, ALTERNATE), rect = CreateRectRgn(2, 3, 8, 7);
  EXPECT_TRUE(EqualRgn(poly, rect));
  // A triangle: pixels whose centres are inside.
  POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN t = CreatePolygonRgn(tri, 3, WINDING);
  EXPECT_TRUE(PtInRegion(t, 0, 0));
  EXPECT_TRUE(PtInRegion(t, 8, 0));
  EXPECT_TRUE(PtInRegion(t, 4, 4));
  EXPECT_FALSE(PtInRegion(t, 5, 5));
  EXPECT_FALSE(PtInRegion(t, 9, 1));
  for (HRGN x : {alt, wind, poly, rect, t}) DeleteObject(x);
}

TEST(RegionTest, EllipseAndRoundRectAreSymmetric) {
  for (RECT r : {RECT{0, 0, 21, 15}, RECT{3, 4, 13, 24}, RECT{0, 0, 2, 2}, RECT{0, 0, 1, 7}}) {
    HRGN e = CreateEllipticRgnIndirect(&r);
    RECT box;
    GetRgnBox(e, &box);
    EXPECT_TRUE(box == r) << r.right;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        int mx = r.left + r.right - 1 - x, my = r.top + r.bottom - 1 - y;
        EXPECT_EQ(PtInRegion(e, x, y), PtInRegion(e, mx, y)) << x << "," << y;
        EXPECT_EQ(PtInRegion(e, x, y), PtInRegion(e, x, my)) << x << "," << y;
      }
    DeleteObject(e);
  }
  HRGN rr = CreateRoundRectRgn(0, 0, 20, 10, 6, 6);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_FALSE(PtInRegion(rr, 19, 9));
  EXPECT_TRUE(PtInRegion(rr, 0, 5));
  EXPECT_TRUE(PtInRegion(rr, 10, 0));
  DeleteObject(rr);
}

TEST(RegionTest, BadHandlesAndHugeShapesFail) {
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(r);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), ERROR);
  EXPECT_EQ(CombineRgn(r, r, r, RGN_OR), ERROR);
  EXPECT_EQ(CreateEllipticRgn(0, 0, 100, 100000000), nullptr);
  POINT tall[] = {{0, 0}, {1, 100000000}, {2, 0}};
  EXPECT_EQ(CreatePolygonRgn(tall, 3, ALTERNATE), nullptr);
}

}  // namespace
