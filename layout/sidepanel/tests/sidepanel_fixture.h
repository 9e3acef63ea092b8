#pragma once
// What the side panel tests share: skin bitmaps written into the test prefix,
// a layout parent on screen, and the program's left-panel skin set.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "imaging/TransparentBitmap.h"
#include "testkit/bmpfile.h"
#include "kernel/test_prefix.h"
#include "layout/sidepanel/CQVSidePanel.h"
#include "layout/base/CWndEx.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"

namespace sidepanel_test {

constexpr COLORREF kWhite = RGB(255, 255, 255);

using qv::testkit::MakeBmp;

// Distinct colours of the generated left-panel skin.
constexpr COLORREF kCornerTL = RGB(10, 20, 30);       // part 0, 6 x 20
constexpr COLORREF kTopEnd = RGB(200, 0, 0);          // parts 1 and 3, 8 x 20
constexpr COLORREF kTopTitle = RGB(0, 200, 0);        // part 2, 40 x 20
constexpr COLORREF kCornerTR = RGB(0, 0, 200);        // part 4, 8 x 20, magenta top-right 3 x 3
constexpr COLORREF kRightEndClosed = RGB(90, 90, 0);  // parts 5 and 7 closed, 8 x 8
constexpr COLORREF kRightClosed = RGB(120, 0, 120);   // part 6 closed, 8 x 64
constexpr COLORREF kRightFloating = RGB(0, 120, 120); // part 6 floating, 8 x 64
constexpr COLORREF kCornerBR = RGB(60, 60, 60);       // part 8, 8 x 6
constexpr COLORREF kBottom = RGB(30, 100, 160);       // part 10, 16 x 6
constexpr COLORREF kCornerBL = RGB(160, 100, 30);     // part 12, 6 x 6
constexpr COLORREF kButtonLook[4] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12)};

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterCommonMessages());
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
    qv::testkit::run_until_idle();
  }

  std::string Bmp(const std::string& name, int w, int h, COLORREF c,
                  const std::function<bool(int, int)>& magenta = nullptr) {
    std::string path = "C:\\skin\\" + name;
    prefix.write(path, MakeBmp(w, h, [&](int x, int y) { return magenta && magenta(x, y) ? kMagenta : c; }));
    return path;
  }

  // The program's left-panel layout of parts, with generated bitmaps.
  void LeftSkin(CString parts[48], CString buttons[4]) {
    auto all = [&](int part, const std::string& path) {
      for (int v = 0; v < 3; ++v) parts[part * 3 + v] = path.c_str();
    };
    all(0, Bmp("tl.bmp", 6, 20, kCornerTL));
    std::string top = Bmp("top.bmp", 8, 20, kTopEnd);
    all(1, top);
    all(3, top);
    all(2, Bmp("title.bmp", 40, 20, kTopTitle));
    all(4, Bmp("tr.bmp", 8, 20, kCornerTR, [](int x, int y) { return x >= 5 && y < 3; }));
    all(8, Bmp("br.bmp", 8, 6, kCornerBR));
    all(10, Bmp("bottom.bmp", 16, 6, kBottom));
    all(12, Bmp("bl.bmp", 6, 6, kCornerBL));
    std::string endClosed = Bmp("end_closed.bmp", 8, 8, kRightEndClosed);
    parts[5 * 3 + 0] = parts[7 * 3 + 0] = endClosed.c_str();
    parts[6 * 3 + 0] = Bmp("right_closed.bmp", 8, 64, kRightClosed).c_str();
    parts[6 * 3 + 1] = Bmp("right_floating.bmp", 8, 64, kRightFloating).c_str();
    const char* names[4] = {"b0.bmp", "b1.bmp", "b2.bmp", "b3.bmp"};
    for (int i = 0; i < 4; ++i)
      buttons[i] = Bmp(names[i], 14, 14, kButtonLook[i], [](int x, int y) { return x == 0 && y == 0; }).c_str();
  }

  // A left panel as the program makes it: hover-open, closed, magenta key,
  // white background, 250 x 150, then skinned, timed and laid out.
  void CreateLeftPanel(CQVSidePanel& panel, const CRect& rect = CRect(0, 0, 250, 150)) {
    ASSERT_TRUE(panel.CreateEx(WS_EX_CONTROLPARENT, nullptr, "left", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect,
                               &parent, 1));
    CString parts[48], buttons[4];
    LeftSkin(parts, buttons);
    EXPECT_TRUE(panel.LoadSkinBitmaps(parts, buttons, FALSE));
    panel.SetButtonPlacement(CRect(-1, 3, 22, -1), FALSE);
    panel.SetSlideTiming(80, 500, 20, 1200);
    parent.LayoutChildren(TRUE, TRUE);
    qv::testkit::run_until_idle();
  }

  static CRect InParent(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    w.GetParent()->ScreenToClient(&r);
    return r;
  }

  qv::ScopedTestPrefix prefix;
  qv::testkit::VirtualClock clock;
  CWndEx parent;
};

}  // namespace sidepanel_test
