// Drawing primitives: exact pixels.

#include <gtest/gtest.h>

#include <string>

#include "base/winerror.h"
#include "gdi/wingdi.h"
#include "gdi_test_util.h"

using qv::gdi::test::fill_rect;
using qv::gdi::test::TestDC;

namespace {

const COLORREF W = RGB(255, 255, 255), K = RGB(0, 0, 0), R = RGB(255, 0, 0), G = RGB(0, 255, 0);

// The picture as text, one char per pixel: '.' white, '#' black, 'r', 'g', '?' else.
std::string picture(const TestDC& d) {
  std::string s;
  for (int y = 0; y < d.height(); ++y) {
    for (int x = 0; x < d.width(); ++x) {
      COLORREF c = d.at(x, y);
      s += c == W ? '.' : c == K ? '#' : c == R ? 'r' : c == G ? 'g' : '?';
    }
    s += '\n';
  }
  return s;
}

TEST(DrawTest, LineExcludesItsLastPixel) {
  TestDC d(8, 4);
  MoveToEx(d.dc(), 1, 1, nullptr);
  LineTo(d.dc(), 5, 1);
  LineTo(d.dc(), 5, 3);
  POINT cp;
  GetCurrentPositionEx(d.dc(), &cp);
  EXPECT_EQ(cp.x, 5);
  EXPECT_EQ(cp.y, 3);
  EXPECT_EQ(picture(d),
            "........\n"
            ".#####..\n"
            ".....#..\n"
            "........\n");
}

TEST(DrawTest, DiagonalAndPolyline) {
  TestDC d(5, 5);
  POINT pts[] = {{0, 0}, {4, 4}, {0, 4}};
  Polyline(d.dc(), pts, 3);
  EXPECT_EQ(picture(d),
            "#....\n"
            ".#...\n"
            "..#..\n"
            "...#.\n"
            ".####\n");
}

TEST(DrawTest, RectangleFrameAndInterior) {
  TestDC d(8, 6, R);
  Rectangle(d.dc(), 1, 1, 6, 5);  // black pen, white brush
  EXPECT_EQ(picture(d),
            "rrrrrrrr\n"
            "r#####rr\n"
            "r#...#rr\n"
            "r#...#rr\n"
            "r#####rr\n"
            "rrrrrrrr\n");
}

TEST(DrawTest, RectangleWithNullPenIsOnePixelSmaller) {
  TestDC d(6, 4, R);
  SelectObject(d.dc(), GetStockObject(NULL_PEN));
  SelectObject(d.dc(), GetStockObject(BLACK_BRUSH));
  Rectangle(d.dc(), 1, 1, 5, 4);
  EXPECT_EQ(picture(d),
            "rrrrrr\n"
            "r###rr\n"
            "r###rr\n"
            "rrrrrr\n");
}

TEST(DrawTest, NullBrushLeavesInterior) {
  TestDC d(5, 4, R);
  SelectObject(d.dc(), GetStockObject(HOLLOW_BRUSH));
  Rectangle(d.dc(), 0, 0, 5, 4);
  EXPECT_EQ(picture(d),
            "#####\n"
            "#rrr#\n"
            "#rrr#\n"
            "#####\n");
}

TEST(DrawTest, EllipseIsSymmetricAndInsideItsBox) {
  TestDC d(23, 17, R);
  Ellipse(d.dc(), 1, 1, 22, 16);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) {
      EXPECT_EQ(d.at(x, y), d.at(22 - x, y)) << x << "," << y;
      EXPECT_EQ(d.at(x, y), d.at(x, 16 - y)) << x << "," << y;
      if (x == 0 || y == 0 || x == 22 || y == 16) {
        EXPECT_EQ(d.at(x, y), R);
      }
    }
  EXPECT_EQ(d.at(11, 1), K);   // top of the outline
  EXPECT_EQ(d.at(1, 8), K);    // left
  EXPECT_EQ(d.at(11, 8), W);   // centre: brush
  EXPECT_EQ(d.at(1, 1), R);    // corner outside
}

TEST(DrawTest, PolygonFillsAndFrames) {
  TestDC d(7, 7, R);
  POINT pts[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  Polygon(d.dc(), pts, 4);
  EXPECT_EQ(picture(d),
            "rrrrrrr\n"
            "r#####r\n"
            "r#...#r\n"
            "r#...#r\n"
            "r#...#r\n"
            "r#####r\n"
            "rrrrrrr\n");
}

TEST(DrawTest, WidePenCoversMoreThanOnePixel) {
  TestDC d(12, 9);
  HPEN pen = CreatePen(PS_SOLID, 3, K);
  HGDIOBJ old = SelectObject(d.dc(), pen);
  MoveToEx(d.dc(), 2, 4, nullptr);
  LineTo(d.dc(), 9, 4);
  for (int x = 2; x <= 9; ++x) {
    EXPECT_EQ(d.at(x, 3), K) << x;
    EXPECT_EQ(d.at(x, 4), K) << x;
    EXPECT_EQ(d.at(x, 5), K) << x;
  }
  EXPECT_EQ(d.at(5, 1), W);
  EXPECT_EQ(d.at(5, 7), W);
  SelectObject(d.dc(), old);
  DeleteObject(pen);
}

TEST(DrawTest, DottedPenWithOpaqueAndTransparentGaps) {
  TestDC d(8, 2, R);
  HPEN pen = CreatePen(PS_DOT, 1, K);
  HGDIOBJ old = SelectObject(d.dc(), pen);
  SetBkColor(d.dc(), G);
  MoveToEx(d.dc(), 0, 0, nullptr);
  LineTo(d.dc(), 8, 0);
  SetBkMode(d.dc(), TRANSPARENT);
  MoveToEx(d.dc(), 0, 1, nullptr);
  LineTo(d.dc(), 8, 1);
  EXPECT_EQ(picture(d),
            "###ggg##\n"
            "###rrr##\n");
  SelectObject(d.dc(), old);
  DeleteObject(pen);
}

// A line running far outside the clip keeps its pattern's phase where it
// shows, and draws nothing outside.
TEST(DrawTest, ClippedDottedLineKeepsItsPhase) {
  TestDC d(8, 2, R);
  HPEN pen = CreatePen(PS_DOT, 1, K);
  HGDIOBJ old = SelectObject(d.dc(), pen);
  SetBkColor(d.dc(), G);
  MoveToEx(d.dc(), -1000, 0, nullptr);
  LineTo(d.dc(), 1000, 0);
  IntersectClipRect(d.dc(), 2, 0, 6, 2);
  MoveToEx(d.dc(), -1000, 1, nullptr);
  LineTo(d.dc(), 1000, 1);
  // 1000 pixels before x = 0: the pattern of 6 stands at phase 4 there.
  EXPECT_EQ(picture(d),
            "gg###ggg\n"
            "rr###grr\n");
  SelectObject(d.dc(), old);
  DeleteObject(pen);
}

// A horizontal line drawn through a clip shows, inside it, the pixels and
// style phase of the same line drawn whole (walked as a vertical line, pixel
// by pixel), whichever its direction and wherever it starts and ends;
// outside it nothing.
TEST(DrawTest, ClippedHorizontalLinesAreTheWholeLinesCut) {
  struct Case {
    int from, to;
  };
  const Case lines[] = {{-1000, 1000}, {1000, -1000}, {3, 7}, {7, 3}, {-5, 2}, {9, 4}, {4, 4}, {6, 9}};
  const RECT clips[] = {{2, 0, 6, 1}, {0, 0, 8, 1}, {5, 0, 6, 1}, {7, 0, 8, 1}};
  for (int style : {PS_DOT, PS_DASHDOT, PS_SOLID})
    for (const Case& line : lines)
      for (const RECT& clip : clips) {
        SCOPED_TRACE(std::to_string(style) + ": " + std::to_string(line.from) + " to " + std::to_string(line.to) +
                     ", clip " + std::to_string(clip.left) + "-" + std::to_string(clip.right));
        TestDC whole(1, 8, R), cut(8, 1, R);
        for (TestDC* d : {&whole, &cut}) {
          HPEN pen = CreatePen(style, 1, K);
          HGDIOBJ old = SelectObject(d->dc(), pen);
          SetBkColor(d->dc(), G);
          if (d == &cut) {
            IntersectClipRect(d->dc(), clip.left, clip.top, clip.right, clip.bottom);
            MoveToEx(d->dc(), line.from, 0, nullptr);
            LineTo(d->dc(), line.to, 0);
          } else {
            MoveToEx(d->dc(), 0, line.from, nullptr);
            LineTo(d->dc(), 0, line.to);
          }
          SelectObject(d->dc(), old);
          DeleteObject(pen);
        }
        for (int x = 0; x < 8; ++x) {
          const bool inside = x >= clip.left && x < clip.right;
          EXPECT_EQ(cut.at(x, 0), inside ? whole.at(0, x) : R) << x;
        }
      }
}

TEST(DrawTest, HatchBrushWithTransparentBackground) {
  TestDC d(8, 8, R);
  HBRUSH h = CreateHatchBrush(HS_CROSS, K);
  HGDIOBJ old = SelectObject(d.dc(), h);
  SetBkMode(d.dc(), TRANSPARENT);
  PatBlt(d.dc(), 0, 0, 8, 8, PATCOPY);
  int black = 0, red = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      black += d.at(x, y) == K;
      red += d.at(x, y) == R;
    }
  EXPECT_EQ(black, 15);
  EXPECT_EQ(red, 49);
  SetBkMode(d.dc(), OPAQUE);
  SetBkColor(d.dc(), G);
  PatBlt(d.dc(), 0, 0, 8, 8, PATCOPY);
  EXPECT_EQ(d.at(0, 0), G);
  SelectObject(d.dc(), old);
  DeleteObject(h);
}

TEST(DrawTest, PatternBrushFromMonoBitmapUsesTextAndBackground) {
  const uint8_t rows[4] = {0x80, 0, 0x40, 0};  // 2 x 2: 1 0 / 0 1
  HBITMAP pat = CreateBitmap(2, 2, 1, 1, rows);
  HBRUSH br = CreatePatternBrush(pat);
  DeleteObject(pat);  // the brush keeps its own copy
  TestDC d(4, 2);
  SetTextColor(d.dc(), R);
  SetBkColor(d.dc(), G);
  RECT r{0, 0, 4, 2};
  fill_rect(d.dc(), r, br);
  EXPECT_EQ(picture(d),
            "grgr\n"
            "rgrg\n");
  DeleteObject(br);
}

TEST(DrawTest, OriginsAndClipping) {
  TestDC d(10, 10);
  SetViewportOrgEx(d.dc(), 5, 5, nullptr);
  SetWindowOrgEx(d.dc(), 2, 0, nullptr);
  SetPixel(d.dc(), 2, 0, K);  // logical (2,0) -> device (5,5)
  EXPECT_EQ(d.at(5, 5), K);
  POINT p{2, 0};
  LPtoDP(d.dc(), &p, 1);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 5);
  DPtoLP(d.dc(), &p, 1);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, 0);
  SetViewportOrgEx(d.dc(), 0, 0, nullptr);
  SetWindowOrgEx(d.dc(), 0, 0, nullptr);
  EXPECT_EQ(IntersectClipRect(d.dc(), 2, 2, 6, 6), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(d.dc(), 3, 3, 4, 4), COMPLEXREGION);
  RECT box;
  EXPECT_EQ(GetClipBox(d.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 6);
  RECT all{0, 0, 10, 10};
  fill_rect(d.dc(), all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(d.at(1, 1), W);
  EXPECT_EQ(d.at(2, 2), K);
  EXPECT_EQ(d.at(3, 3), W);
  EXPECT_EQ(d.at(5, 5), K);
  EXPECT_EQ(d.at(6, 6), W);
  EXPECT_EQ(GetPixel(d.dc(), 3, 3), CLR_INVALID);
  EXPECT_EQ(SetPixel(d.dc(), 0, 0, R), CLR_INVALID);
  EXPECT_FALSE(PtVisible(d.dc(), 3, 3));
  EXPECT_TRUE(PtVisible(d.dc(), 2, 3));
  // GetClipRgn gives the application's region; removing it clears it.
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(d.dc(), r), 1);
  EXPECT_TRUE(PtInRegion(r, 2, 2));
  SelectClipRgn(d.dc(), nullptr);
  EXPECT_EQ(GetClipRgn(d.dc(), r), 0);
  EXPECT_EQ(SetPixel(d.dc(), 0, 0, R), R);
  DeleteObject(r);
}

TEST(DrawTest, ClipRegionIsInDeviceCoordinates) {
  TestDC d(10, 10);
  HRGN r = CreateRectRgn(4, 4, 6, 6);
  SetViewportOrgEx(d.dc(), 4, 4, nullptr);
  SelectClipRgn(d.dc(), r);  // device (4,4)-(6,6), whatever the origin
  DeleteObject(r);
  RECT all{-10, -10, 10, 10};
  fill_rect(d.dc(), all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(d.at(4, 4), K);
  EXPECT_EQ(d.at(5, 5), K);
  EXPECT_EQ(d.at(6, 6), W);
  RECT box;
  GetClipBox(d.dc(), &box);  // logical
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 2);
}

TEST(DrawTest, SaveAndRestoreDC) {
  TestDC d(4, 4);
  HPEN red = CreatePen(PS_SOLID, 1, R);
  int level = SaveDC(d.dc());
  EXPECT_EQ(level, 1);
  SelectObject(d.dc(), red);
  SetViewportOrgEx(d.dc(), 1, 1, nullptr);
  IntersectClipRect(d.dc(), 0, 0, 1, 1);
  SetTextColor(d.dc(), G);
  EXPECT_EQ(SaveDC(d.dc()), 2);
  SetTextColor(d.dc(), R);
  EXPECT_TRUE(RestoreDC(d.dc(), -1));
  EXPECT_EQ(GetTextColor(d.dc()), G);
  EXPECT_TRUE(RestoreDC(d.dc(), level));
  EXPECT_EQ(GetTextColor(d.dc()), K);
  EXPECT_EQ(GetCurrentObject(d.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
  POINT org;
  GetViewportOrgEx(d.dc(), &org);
  EXPECT_EQ(org.x, 0);
  EXPECT_EQ(SetPixel(d.dc(), 3, 3, R), R);  // clip restored
  EXPECT_FALSE(RestoreDC(d.dc(), 1));        // nothing saved any more
  DeleteObject(red);
}

TEST(DrawTest, RegionPainting) {
  TestDC d(6, 6);
  HRGN r = CreateRectRgn(1, 1, 5, 5);
  HBRUSH red = CreateSolidBrush(R);
  FillRgn(d.dc(), r, red);
  FrameRgn(d.dc(), r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
  EXPECT_EQ(picture(d),
            "......\n"
            ".####.\n"
            ".#rr#.\n"
            ".#rr#.\n"
            ".####.\n"
            "......\n");
  InvertRgn(d.dc(), r);
  EXPECT_EQ(d.at(1, 1), W);
  EXPECT_EQ(d.at(2, 2), RGB(0, 255, 255));
  SelectObject(d.dc(), red);
  PaintRgn(d.dc(), r);
  EXPECT_EQ(d.at(1, 1), R);
  DeleteObject(r);
  DeleteObject(red);
}

}  // namespace
