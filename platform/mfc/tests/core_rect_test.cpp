#include <gtest/gtest.h>

#include "mfc/CRect.h"

namespace {

void ExpectRect(const RECT& r, int l, int t, int rr, int b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rr);
  EXPECT_EQ(r.bottom, b);
}

TEST(CRect, Basics) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.Size(), CSize(100, 50));
  EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
  EXPECT_EQ(r.BottomRight(), CPoint(110, 70));
  EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
  r.TopLeft() = CPoint(0, 0);
  ExpectRect(r, 0, 0, 110, 70);
  r.BottomRight() += CSize(5, 5);
  ExpectRect(r, 0, 0, 115, 75);
  EXPECT_TRUE(CRect().IsRectNull());
  EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
  EXPECT_TRUE(CRect(5, 9, 8, 2).IsRectEmpty());
  EXPECT_FALSE(CRect(5, 9, 5, 9).IsRectNull());
  EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
  EXPECT_EQ(CRect(CPoint(1, 2), CPoint(3, 4)), CRect(1, 2, 3, 4));
}

TEST(CRect, PtInRectExcludesRightAndBottom) {
  CRect r(0, 0, 10, 10);
  EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
  EXPECT_TRUE(r.PtInRect(CPoint(9, 9)));
  EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));
  EXPECT_FALSE(r.PtInRect(CPoint(5, 10)));
  EXPECT_FALSE(r.PtInRect(CPoint(-1, 5)));
}

TEST(CRect, InflateDeflateOffsetNormalize) {
  CRect r(10, 10, 20, 20);
  r.InflateRect(2, 3);
  ExpectRect(r, 8, 7, 22, 23);
  r.DeflateRect(2, 3);
  ExpectRect(r, 10, 10, 20, 20);
  r.InflateRect(CRect(1, 2, 3, 4));
  ExpectRect(r, 9, 8, 23, 24);
  r.DeflateRect(1, 2, 3, 4);
  ExpectRect(r, 10, 10, 20, 20);
  r.OffsetRect(-5, 5);
  ExpectRect(r, 5, 15, 15, 25);
  CRect n(30, 40, 10, 20);
  n.NormalizeRect();
  ExpectRect(n, 10, 20, 30, 40);
  CRect s;
  s.SetRect(1, 2, 3, 4);
  EXPECT_TRUE(s.EqualRect(CRect(1, 2, 3, 4)));
  s.SetRectEmpty();
  EXPECT_TRUE(s.IsRectNull());
  s.CopyRect(CRect(7, 8, 9, 10));
  ExpectRect(s, 7, 8, 9, 10);
}

TEST(CRect, IntersectUnionSubtract) {
  CRect a(0, 0, 10, 10), b(5, 5, 15, 15), far(20, 20, 30, 30);
  CRect r;
  EXPECT_TRUE(r.IntersectRect(a, b));
  ExpectRect(r, 5, 5, 10, 10);
  EXPECT_FALSE(r.IntersectRect(a, far));
  ExpectRect(r, 0, 0, 0, 0);
  EXPECT_FALSE(r.IntersectRect(a, CRect(10, 0, 20, 10)));  // touching edges do not overlap
  EXPECT_TRUE(r.UnionRect(a, b));
  ExpectRect(r, 0, 0, 15, 15);
  EXPECT_TRUE(r.UnionRect(a, CRect(50, 50, 50, 60)));  // an empty rectangle does not count
  ExpectRect(r, 0, 0, 10, 10);
  EXPECT_FALSE(r.UnionRect(CRect(), CRect(3, 3, 3, 3)));
  ExpectRect(r, 0, 0, 0, 0);

  const struct {
    RECT src2;
    RECT expected;
    BOOL result;
  } subtract[] = {
      {{0, 0, 10, 4}, {0, 4, 10, 10}, TRUE},     // top band
      {{-5, 6, 15, 20}, {0, 0, 10, 6}, TRUE},    // bottom band
      {{0, -1, 3, 11}, {3, 0, 10, 10}, TRUE},    // left band
      {{8, 0, 10, 10}, {0, 0, 8, 10}, TRUE},     // right band
      {{2, 2, 5, 5}, {0, 0, 10, 10}, TRUE},      // a hole: unchanged
      {{-1, -1, 11, 11}, {0, 0, 0, 0}, FALSE},   // covered
      {{20, 20, 30, 30}, {0, 0, 10, 10}, TRUE},  // apart
  };
  for (const auto& c : subtract) {
    CRect d;
    EXPECT_EQ(d.SubtractRect(a, &c.src2), c.result);
    EXPECT_EQ(d, c.expected) << c.src2.left << "," << c.src2.top;
  }
}

TEST(CRect, Operators) {
  CRect r(0, 0, 10, 10);
  EXPECT_EQ(r + CPoint(1, 2), CRect(1, 2, 11, 12));
  EXPECT_EQ(r - CPoint(1, 2), CRect(-1, -2, 9, 8));
  EXPECT_EQ(r + CSize(3, 3), CRect(3, 3, 13, 13));
  EXPECT_EQ(r - CSize(3, 3), CRect(-3, -3, 7, 7));
  EXPECT_EQ(r + CRect(1, 1, 1, 1), CRect(-1, -1, 11, 11));
  EXPECT_EQ(r - CRect(1, 1, 1, 1), CRect(1, 1, 9, 9));
  EXPECT_EQ(r & CRect(5, 5, 20, 20), CRect(5, 5, 10, 10));
  EXPECT_EQ(r | CRect(5, 5, 20, 20), CRect(0, 0, 20, 20));
  CRect m = r;
  m += CPoint(1, 1);
  m -= CSize(2, 2);
  EXPECT_EQ(m, CRect(-1, -1, 9, 9));
  m &= CRect(0, 0, 5, 5);
  EXPECT_EQ(m, CRect(0, 0, 5, 5));
  m |= CRect(4, 4, 8, 8);
  EXPECT_EQ(m, CRect(0, 0, 8, 8));
  EXPECT_TRUE(m != r);

  CPoint p(3, 4);
  EXPECT_EQ(p + CSize(1, 1), CPoint(4, 5));
  EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
  EXPECT_EQ(-p, CPoint(-3, -4));
  p.Offset(1, 1);
  EXPECT_EQ(p, CPoint(4, 5));
  EXPECT_EQ(CPoint(static_cast<DWORD>(MAKELONG(-3, 7))), CPoint(-3, 7));
  EXPECT_EQ(CSize(2, 3) + CSize(1, 1), CSize(3, 4));
  EXPECT_EQ(-CSize(2, 3), CSize(-2, -3));
}

TEST(RectFunctions, NullPointersFail) {
  RECT r{};
  EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
  EXPECT_FALSE(IntersectRect(&r, nullptr, &r));
  EXPECT_FALSE(UnionRect(nullptr, &r, &r));
  EXPECT_TRUE(IsRectEmpty(nullptr));
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
  EXPECT_FALSE(EqualRect(&r, nullptr));
}

}  // namespace
