// The side panel's skinned frame: thicknesses from the parts, the pieces
// drawn around the panel, the shape cut by the key colour, the background
// substitution, the pin button's place and look, and the client area.

#include <vector>

#include "sidepanel_fixture.h"

namespace sidepanel_test {
namespace {

using qv::testkit::pixel;
using qv::testkit::run_until_idle;

TEST_F(PanelTest, ThicknessesComeFromTheParts) {
  struct Part {
    int part, variant, w, h;
  };
  struct Case {
    const char* name;
    std::vector<Part> parts;
    CRect expected;  // L, T, R, B
  } cases[] = {
      {"left panel: no left edge, the corners stay out of L",
       {{0, 0, 6, 20}, {1, 0, 8, 20}, {2, 0, 40, 20}, {4, 0, 8, 20}, {6, 0, 8, 64}, {8, 0, 8, 6}, {10, 0, 16, 6},
        {12, 0, 6, 6}},
       CRect(0, 20, 8, 6)},
      {"corners only: no top or bottom band, the corners decide", {{0, 0, 6, 6}, {4, 0, 7, 6}, {8, 0, 5, 6}, {12, 0, 9, 6}},
       CRect(9, 0, 7, 0)},
      {"left edge present: a wider corner widens it", {{14, 0, 5, 8}, {0, 0, 9, 8}, {2, 0, 8, 4}}, CRect(9, 4, 0, 0)},
      {"right panel: top-left corner and left edge", {{0, 0, 16, 48}, {15, 0, 16, 8}}, CRect(16, 0, 0, 0)},
      {"the widest variant counts", {{14, 0, 3, 8}, {14, 1, 7, 8}, {10, 2, 8, 5}}, CRect(7, 0, 0, 5)},
      {"nothing", {}, CRect(0, 0, 0, 0)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CString parts[48], buttons[4];
    for (const Part& p : c.parts)
      parts[p.part * 3 + p.variant] = Bmp("p" + std::to_string(n++) + ".bmp", p.w, p.h, RGB(1, 1, 1)).c_str();
    CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
    EXPECT_TRUE(panel.LoadSkinBitmaps(parts, buttons, FALSE));
    EXPECT_EQ(c.expected, panel.GetFrameThickness());
  }
}

TEST_F(PanelTest, AMissingPartFailsTheLoadButTheOthersLoad) {
  CString parts[48], buttons[4];
  LeftSkin(parts, buttons);
  parts[2 * 3] = "C:\\skin\\missing.bmp";
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  EXPECT_FALSE(panel.LoadSkinBitmaps(parts, buttons, FALSE));
  EXPECT_EQ(CRect(0, 20, 8, 6), panel.GetFrameThickness());
}

TEST_F(PanelTest, PinnedFramePiecesSitAroundTheClientArea) {
  // Top edge of width W - 6 - 8 with a 40-pixel middle: the extra space is
  // shared by the end pieces, the odd pixel going to the first one.
  struct Case {
    int width, titleLeft;
  } cases[] = {{250, 104}, {251, 105}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
    CreateLeftPanel(panel, CRect(0, 0, c.width, 150));
    // Pinned the way the user does it, through floating: pinning a closed
    // panel directly keeps the closed parts until the next recomposition.
    panel.ShowFloating(FALSE, TRUE, FALSE);
    panel.SetPinned(TRUE, TRUE);
    run_until_idle();
    ASSERT_EQ(CRect(0, 0, c.width, 300), InParent(panel));
    int W = c.width;
    EXPECT_EQ(kCornerTL, pixel(2, 10));
    EXPECT_EQ(kTopEnd, pixel(6, 10));
    EXPECT_EQ(kTopEnd, pixel(c.titleLeft - 1, 10));
    EXPECT_EQ(kTopTitle, pixel(c.titleLeft, 10));
    EXPECT_EQ(kTopTitle, pixel(c.titleLeft + 39, 10));
    EXPECT_EQ(kTopEnd, pixel(c.titleLeft + 40, 10));
    EXPECT_EQ(kCornerTR, pixel(W - 8, 10));
    // Right edge, pinned: the middle falls back to the floating variant, the
    // ends (closed only) to the closed one.
    EXPECT_EQ(kRightEndClosed, pixel(W - 4, 40));
    EXPECT_EQ(kRightFloating, pixel(W - 4, 150));
    EXPECT_EQ(kRightEndClosed, pixel(W - 4, 280));
    // Bottom: corners and the stretched middle (no end pieces).
    EXPECT_EQ(kCornerBL, pixel(2, 297));
    EXPECT_EQ(kBottom, pixel(100, 297));
    EXPECT_EQ(kCornerBR, pixel(W - 3, 297));
    // The pin button, on, at (W - 22, 3); its magenta corner shows the frame.
    EXPECT_EQ(kButtonLook[1], pixel(W - 21, 4));
    EXPECT_EQ(kTopEnd, pixel(W - 22, 3));
    // The client area is the window less the frame (no left band).
    CRect client;
    panel.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, W - 8, 300 - 26), client);
    CPoint origin(0, 0);
    panel.ClientToScreen(&origin);
    EXPECT_EQ(CPoint(0, 20), origin);
  }
}

TEST_F(PanelTest, KeyColourIsCutOutWhileFloatingAndFilledOtherwise) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  struct Case {
    const char* name;
    int state;
    bool magentaInShape;
  } cases[] = {{"pinned", SIDEPANEL_PINNED, true}, {"floating", SIDEPANEL_FLOATING, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.state == SIDEPANEL_PINNED)
      panel.SetPinned(TRUE, TRUE);
    else
      panel.ShowFloating(FALSE, TRUE, FALSE);
    panel.RedrawFrame();
    run_until_idle();
    ASSERT_EQ(c.state, panel.GetState());
    CRgn shape;
    ASSERT_TRUE(panel.GetPanelRegion(shape, TRUE));
    EXPECT_EQ(c.magentaInShape, shape.PtInRegion(248, 1) != FALSE);  // the corner's magenta
    EXPECT_TRUE(shape.PtInRegion(240, 1));
    EXPECT_TRUE(shape.PtInRegion(100, 100));  // client area
    if (c.magentaInShape) {
      EXPECT_EQ(kWhite, pixel(248, 1));
    }
  }
}

// The window's shape is built from the parts' key masks without composing
// the colour frame; it must be, byte for byte, the shape read back from the
// composed frame, whatever the sizes (tiles, partial tiles, stretches in both
// directions, a window smaller than its frame), state, background, open
// margins and key.
TEST_F(PanelTest, ShapeFromTheMasksEqualsTheShapeOfTheComposedFrame) {
  CString left[48], buttons[4];
  LeftSkin(left, buttons);
  // Every part present, no two of a size, key pixels scattered through all
  // of them so that each stretch and tile offset shows in the shape.
  CString odd[48];
  const int sizes[16][2] = {{7, 9}, {5, 11}, {13, 12}, {6, 10}, {9, 8},  {10, 7}, {8, 13}, {11, 5},
                            {6, 7}, {7, 6},  {12, 9},  {5, 8},  {8, 5}, {6, 9},  {9, 11}, {7, 6}};
  for (int part = 0; part < 16; ++part)
    for (int v = 0; v < 3; ++v) {
      int seed = part * 3 + v;
      odd[seed] = Bmp("odd" + std::to_string(seed) + ".bmp", sizes[part][0] + v, sizes[part][1] + (v == 2),
                      RGB(20 + seed * 4, 40, 60), [seed](int x, int y) { return (x * 7 + y * 3 + seed) % 5 == 0; })
                      .c_str();
    }
  struct Skin {
    const char* name;
    CString* parts;
  } skins[] = {{"left panel", left}, {"odd sizes", odd}};
  const CSize windowSizes[] = {{250, 150}, {251, 149}, {37, 29}, {12, 9}, {300, 290}};
  const CRect opens[] = {CRect(0, 0, 0, 0), CRect(15, -14, 3, 20)};
  struct Look {
    int state;
    COLORREF back, key;
  } looks[] = {{SIDEPANEL_PINNED, kWhite, kMagenta},        {SIDEPANEL_PINNED, CLR_INVALID, kMagenta},
               {SIDEPANEL_FLOATING, kWhite, kMagenta},      {SIDEPANEL_CLOSED, kWhite, kMagenta},
               {SIDEPANEL_CLOSED, CLR_INVALID, kMagenta},   {SIDEPANEL_PINNED, kWhite, CLR_INVALID}};
  auto bytes = [](CRgn& rgn) {
    HRGN h = static_cast<HRGN>(rgn.GetSafeHandle());
    std::vector<BYTE> data(::GetRegionData(h, 0, nullptr));
    if (!data.empty()) ::GetRegionData(h, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    return data;
  };
  for (const Skin& skin : skins)
    for (const CRect& open : opens) {
      CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, open, SIDEPANEL_CLOSED, kMagenta, kWhite);
      ASSERT_TRUE(panel.CreateEx(WS_EX_CONTROLPARENT, nullptr, "left", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 150),
                                 &parent, 1));
      ASSERT_TRUE(panel.LoadSkinBitmaps(skin.parts, buttons, FALSE));
      for (const Look& look : looks)
        for (const CSize& size : windowSizes) {
          SCOPED_TRACE(testing::Message() << skin.name << ", open " << open.left << "," << open.top << ", state "
                                          << look.state << ", back " << look.back << ", key " << look.key << ", "
                                          << size.cx << " x " << size.cy);
          if (look.state == SIDEPANEL_PINNED)
            panel.SetPinned(TRUE, FALSE);
          else if (look.state == SIDEPANEL_FLOATING)
            panel.ShowFloating(FALSE, TRUE, FALSE);
          else
            panel.SetPinned(FALSE, FALSE);
          panel.SetBkColor(look.back);
          panel.SetKeyColor(look.key);
          panel.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
          CRgn shape, composed;
          ASSERT_TRUE(panel.GetPanelRegion(shape, TRUE));
          ASSERT_TRUE(panel.GetComposedShape(composed));
          std::vector<BYTE> a = bytes(shape), b = bytes(composed);
          ASSERT_FALSE(a.empty());
          EXPECT_EQ(a, b);
        }
      panel.DestroyWindow();
    }
}

TEST_F(PanelTest, ClosedPanelShowsItsStripWithTheClosedParts) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  EXPECT_EQ(CRect(-242, 0, 8, 300), InParent(panel));
  // Right edge 274 high from y = 20: ends of 105, middle of 64.
  EXPECT_EQ(kRightEndClosed, pixel(4, 124));
  EXPECT_EQ(kRightClosed, pixel(4, 125));
  EXPECT_EQ(kRightClosed, pixel(4, 188));
  EXPECT_EQ(kRightEndClosed, pixel(4, 189));
  EXPECT_EQ(kCornerBR, pixel(4, 297));
}

// The colour frame is composed at the paint after the shape was built; it
// is composed from what the shape was built from, even when the state has
// changed since without a recomposition (pinning a closed panel directly
// keeps the closed parts).
TEST_F(PanelTest, FramePaintedAfterTheShapeUsesTheShapesState) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  panel.SetBkColor(RGB(250, 250, 250));  // the frame is out of date
  CRgn shape;
  ASSERT_TRUE(panel.GetPanelRegion(shape, TRUE));
  panel.SetPinned(TRUE, FALSE);
  ASSERT_TRUE(panel.IsPinned());
  panel.RedrawFrame();
  run_until_idle();
  EXPECT_EQ(CRect(-242, 0, 8, 300), InParent(panel));
  EXPECT_EQ(kRightClosed, pixel(4, 125));
}

TEST_F(PanelTest, ButtonPlacement) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  panel.SetPinned(TRUE, TRUE);
  run_until_idle();
  struct Case {
    CRect placement;
    CRect expected;  // in the window; empty: no button
  } cases[] = {
      {CRect(0, 0, -1, -1), CRect(0, 0, 14, 14)},
      {CRect(-1, -1, -1, -1), CRect(0, 0, 0, 0)},
      {CRect(-1, 3, 22, -1), CRect(228, 3, 242, 17)},
      {CRect(5, -1, -1, 20), CRect(5, 280, 19, 294)},
  };
  CRect win;
  panel.GetWindowRect(&win);
  for (const Case& c : cases) {
    panel.SetButtonPlacement(c.placement, TRUE);
    CRect r = panel.GetButtonRect(0);
    if (!r.IsRectEmpty()) r.OffsetRect(-win.left, -win.top);
    EXPECT_EQ(c.expected, r);
  }
}

TEST_F(PanelTest, ButtonLookFollowsHoverAndPin) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  panel.SetPinned(TRUE, TRUE);
  run_until_idle();
  EXPECT_EQ(kButtonLook[1], pixel(229, 4));
  qv::testkit::move_to(232, 8);  // over the button: on and hovered
  EXPECT_EQ(3, panel.GetButtonState());
  EXPECT_EQ(kButtonLook[3], pixel(229, 4));
  qv::testkit::move_to(100, 150);  // away: the next poll un-hovers
  qv::testkit::advance(500);
  EXPECT_EQ(1, panel.GetButtonState());
  EXPECT_EQ(kButtonLook[1], pixel(229, 4));
}

}  // namespace
}  // namespace sidepanel_test

namespace sidepanel_test {
namespace {

// The caption is drawn into the frame band of its edge, centred between the
// side bands; the client area is never painted over.
TEST_F(PanelTest, CaptionIsDrawnInItsFrameBand) {
  CQVSidePanel panel(SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kWhite);
  CreateLeftPanel(panel);
  panel.ShowFloating(FALSE, TRUE, FALSE);
  panel.SetPinned(TRUE, TRUE);
  run_until_idle();
  constexpr COLORREF kInk = RGB(255, 255, 0);
  auto inkIn = [&](const CRect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (pixel(x, y) == kInk) ++n;
    return n;
  };
  const CRect band(0, 0, 250, 20), client(0, 20, 242, 60);
  EXPECT_EQ(0, inkIn(band));
  panel.SetCaption(TRUE, "HHHH", kInk, 0, "Arial", 16, 700);
  panel.RedrawFrame();
  run_until_idle();
  int n = inkIn(band);
  EXPECT_GT(n, 0);
  EXPECT_EQ(0, inkIn(client));
  // Centred: as much ink left of the middle (121 = (250 - 8 + 0) / 2) as right of it.
  int left = inkIn(CRect(0, 0, 121, 20));
  EXPECT_NEAR(left, n - left, n / 4 + 2);
}

}  // namespace
}  // namespace sidepanel_test
