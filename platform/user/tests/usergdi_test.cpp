// The windowing layer's drawing calls: rectangles with brushes (system
// colours by index), focus rectangles, edges and frame controls, exact pixels.

#include <gtest/gtest.h>

#include <string>

#include "base/winerror.h"
#include "gdi_test_util.h"
#include "user/usergdi.h"

using qv::gdi::test::TestDC;

namespace {

const COLORREF W = RGB(255, 255, 255), K = RGB(0, 0, 0), R = RGB(255, 0, 0);

// The picture as text, one char per pixel: '.' white, '#' black, 'r' red, '?' else.
std::string picture(const TestDC& d) {
  std::string s;
  for (int y = 0; y < d.height(); ++y) {
    for (int x = 0; x < d.width(); ++x) {
      COLORREF c = d.at(x, y);
      s += c == W ? '.' : c == K ? '#' : c == R ? 'r' : '?';
    }
    s += '\n';
  }
  return s;
}

TEST(UserDrawTest, FillFrameInvertAndFocusRect) {
  TestDC d(6, 5);
  RECT r{1, 1, 5, 4};
  HBRUSH red = CreateSolidBrush(R);
  FillRect(d.dc(), &r, red);
  EXPECT_EQ(d.at(1, 1), R);
  EXPECT_EQ(d.at(4, 3), R);
  EXPECT_EQ(d.at(5, 3), W);
  FrameRect(d.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(picture(d),
            "......\n"
            ".####.\n"
            ".#rr#.\n"
            ".####.\n"
            "......\n");
  // System colour brushes by index + 1.
  FillRect(d.dc(), &r, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  EXPECT_EQ(d.at(2, 2), GetSysColor(COLOR_WINDOW));
  std::string before = picture(d);
  InvertRect(d.dc(), &r);
  EXPECT_EQ(d.at(2, 2), K);
  InvertRect(d.dc(), &r);
  EXPECT_EQ(picture(d), before);
  DrawFocusRect(d.dc(), &r);
  EXPECT_NE(picture(d), before);
  EXPECT_EQ(d.at(2, 2), W);  // interior untouched
  DrawFocusRect(d.dc(), &r);
  EXPECT_EQ(picture(d), before);
  DeleteObject(red);
}

TEST(UserDrawTest, DrawEdgeUsesSystemColours) {
  TestDC d(6, 6);
  RECT r{0, 0, 6, 6};
  EXPECT_TRUE(DrawEdge(d.dc(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE));
  EXPECT_EQ(d.at(0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(d.at(1, 1), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(d.at(5, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(d.at(5, 0), GetSysColor(COLOR_3DDKSHADOW));  // the top-right corner is the dark side's
  EXPECT_EQ(d.at(4, 4), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(d.at(2, 2), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 4);
  RECT s{0, 0, 6, 6};
  DrawEdge(d.dc(), &s, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(d.at(0, 0), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(d.at(1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(d.at(5, 5), GetSysColor(COLOR_3DHILIGHT));
}

TEST(UserDrawTest, DrawFrameControlScrollArrows) {
  TestDC d(16, 16);
  RECT r{0, 0, 16, 16};
  ASSERT_TRUE(DrawFrameControl(d.dc(), &r, DFC_SCROLL, DFCS_SCROLLUP));
  EXPECT_EQ(d.at(0, 0), GetSysColor(COLOR_3DHILIGHT));  // raised soft edge
  EXPECT_EQ(d.at(8, 6), GetSysColor(COLOR_BTNTEXT));  // the tip, above the centre
  EXPECT_EQ(d.at(8, 10), GetSysColor(COLOR_3DFACE));
  ASSERT_TRUE(DrawFrameControl(d.dc(), &r, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED | DFCS_INACTIVE));
  EXPECT_EQ(d.at(0, 0), GetSysColor(COLOR_BTNSHADOW));  // flat pressed frame
  EXPECT_EQ(d.at(9, 10), GetSysColor(COLOR_GRAYTEXT));  // tip below the centre, moved by the press
  EXPECT_EQ(d.at(9, 6), GetSysColor(COLOR_BTNFACE));
  SetLastError(0);
  EXPECT_FALSE(DrawFrameControl(d.dc(), &r, 4 /* DFC_BUTTON */, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
}

}  // namespace
