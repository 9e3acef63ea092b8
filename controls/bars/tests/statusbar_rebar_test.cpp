// The status bar (panes by pixel probes, the slider's clicks and its
// notification, hit tests) and the rebar's decoration, both inside a frame
// with the platform's bar layout.

#include "bars/CQVRebBar.h"
#include "bars/CQVStatusBar.h"
#include "bars_test_util.h"

using namespace bars_test;
using qv::testkit::client_pixel;

namespace {

class SpyFrame : public CFrameWnd {
 public:
  std::vector<Note> notes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY && lParam) {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      Note n{message, wParam, hdr->code, 0};
      if (hdr->code == QV_SBN_POSCHANGED) n.value = reinterpret_cast<QV_NMSTATUSPOS*>(lParam)->position;
      notes.push_back(n);
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

class StatusBarTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    frame = new SpyFrame;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
    static const UINT ids[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.Create(frame, ids, 3, SBPS_STRETCH | SBPS_NOBORDERS));
    bar.SetPaneWidth(1, 40);
    bar.SetPaneWidth(2, 40);
    frame->RecalcLayout();
    qv::testkit::run_until_idle();
  }
  void TearDown() override {
    bar.DestroyWindow();
    frame->DestroyWindow();
    BarsTest::TearDown();
  }
  POINT At(int pane, int x) {
    CRect r;
    bar.GetItemRect(pane, &r);
    return qv::testkit::client_point(bar.m_hWnd, r.left + x, r.CenterPoint().y);
  }
  std::vector<int> Positions() const {
    std::vector<int> v;
    for (const auto& n : frame->notes)
      if (n.code == QV_SBN_POSCHANGED) {
        EXPECT_EQ(n.wParam, static_cast<WPARAM>(AFX_IDW_STATUS_BAR));
        v.push_back(n.value);
      }
    return v;
  }
  SpyFrame* frame = nullptr;
  CQVStatusBar bar;
};

TEST_F(StatusBarTest, SliderClicksToggleAndNotify) {
  CRect r0;
  bar.GetItemRect(0, &r0);
  ASSERT_GT(r0.Width(), 212);
  POINT p = At(0, 5);
  qv::testkit::click(p.x, p.y);
  EXPECT_EQ(bar.GetPosition(), 200);
  p = At(0, 195);
  qv::testkit::click(p.x, p.y);
  EXPECT_EQ(bar.GetPosition(), 0);
  p = At(0, 5);
  qv::testkit::click(p.x, p.y);
  EXPECT_EQ(bar.GetPosition(), 200);
  EXPECT_EQ(Positions(), (std::vector<int>{200, 0, 200}));
  // Outside the thumb nothing happens.
  p = At(0, 100);
  qv::testkit::click(p.x, p.y);
  EXPECT_EQ(bar.GetPosition(), 200);

  // Double-clicks: 0 at x >= 30, else 200.
  bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(r0.left + 30, r0.top + 2));
  EXPECT_EQ(bar.GetPosition(), 0);
  bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(r0.left + 10, r0.top + 2));
  EXPECT_EQ(bar.GetPosition(), 200);
  // The same position again sends nothing; silent changes send nothing.
  size_t before = Positions().size();
  bar.SetPosition(200, FALSE);
  bar.SetPosition(50, TRUE);
  EXPECT_EQ(Positions().size(), before);
  bar.SetPosition(0, FALSE);
  bar.SetPosition(-1, FALSE);
  EXPECT_EQ(bar.GetPosition(), 50);
}

TEST_F(StatusBarTest, HitTestFindsPanes) {
  CRect r1;
  bar.GetItemRect(1, &r1);
  POINT p{r1.left + 3, r1.CenterPoint().y};
  EXPECT_EQ(bar.HitTest(&p), 1);
  p = {5, 5};
  EXPECT_EQ(bar.HitTest(&p), 0);
  p = {-5, 5};
  EXPECT_EQ(bar.HitTest(&p), -1);
  EXPECT_EQ(bar.GetPaneRecord(3), nullptr);
  EXPECT_EQ(bar.GetPaneId(9), 0u);
}

TEST_F(StatusBarTest, PanesByKind) {
  bar.SetSkin(skin.get());
  EXPECT_EQ(bar.GetBackground(), SkinColour(4));
  WriteBmp("tile.bmp", 4, 4, [](int, int) { return RGB(200, 0, 0); });
  WriteBmp("thumb1.bmp", 16, 6, [](int, int) { return RGB(0, 200, 0); });
  WriteBmp("thumb0.bmp", 16, 6, [](int, int) { return RGB(0, 0, 200); });
  WriteBmp("pic.bmp", 6, 6, [](int x, int) { return x < 3 ? kMagenta : RGB(10, 20, 30); });
  // Pane 0: slider; pane 1: text, disabled; pane 2: bitmap on the right.
  CQVStatusPane* slider = bar.GetPaneRecord(0);
  slider->SetFormat(QV_PANE_SLIDER);
  slider->SetBitmaps("C:\\skin\\tile.bmp", "C:\\skin\\thumb1.bmp", "C:\\skin\\thumb0.bmp");
  CQVStatusPane* text = bar.GetPaneRecord(1);
  text->SetAltColors(RGB(1, 2, 3), RGB(4, 5, 6));
  text->SetColors(RGB(250, 0, 0), RGB(0, 0, 250));
  text->SetFormat(QV_PANE_TEXT | DT_VCENTER | DT_SINGLELINE);
  text->SetTexts("WWW", "WWW");
  CQVStatusPane* pic = bar.GetPaneRecord(2);
  pic->SetFormat(QV_PANE_BITMAP | DT_RIGHT);
  pic->SetBitmaps("C:\\skin\\pic.bmp", nullptr, "C:\\skin\\missing.bmp");
  EXPECT_EQ(pic->m_hBitmaps[2], nullptr);
  bar.SetPosition(200, TRUE);
  bar.Invalidate();
  bar.UpdateWindow();
  HWND h = bar.m_hWnd;
  CRect r0, r1, r2;
  bar.GetItemRect(0, &r0);
  bar.GetItemRect(1, &r1);
  bar.GetItemRect(2, &r2);
  const int y = r0.top + 1;
  EXPECT_EQ(client_pixel(h, r0.left + 50, y), RGB(200, 0, 0));     // the filled part
  EXPECT_EQ(client_pixel(h, r0.left + 195, y), RGB(0, 200, 0));    // the thumb at 192
  EXPECT_EQ(client_pixel(h, r0.left + 211, y), SkinColour(4));     // past the thumb
  EXPECT_EQ(client_pixel(h, r1.left, y), RGB(1, 2, 3));
  EXPECT_EQ(client_pixel(h, r2.right - 2, y), RGB(10, 20, 30));    // the picture, right-aligned
  EXPECT_EQ(client_pixel(h, r2.right - 5, y), SkinColour(4));      // its magenta half is transparent
  auto count = [&](const CRect& r, COLORREF c) {
    int n = 0;
    for (int yy = r.top; yy < r.bottom; ++yy)
      for (int x = r.left; x < r.right; ++x) n += Near(client_pixel(h, x, yy), c, 70);
    return n;
  };
  EXPECT_GT(count(r1, RGB(250, 0, 0)), 5);

  // A disabled pane: disabled background and text colour.
  bar.ChangePaneStyle(1, SBPS_DISABLED);
  bar.Invalidate();
  bar.UpdateWindow();
  EXPECT_EQ(client_pixel(h, r1.left, y), RGB(4, 5, 6));
  EXPECT_EQ(count(r1, RGB(250, 0, 0)), 0);
  EXPECT_GT(count(r1, RGB(0, 0, 250)), 5);

  // Position 0: the thumb of position 0 at the pane's left.
  bar.SetPosition(0, TRUE);
  bar.UpdateWindow();
  EXPECT_EQ(client_pixel(h, r0.left + 3, y), RGB(0, 0, 200));

  // Empty record texts: the pane's own text; none at all: background only.
  bar.ChangePaneStyle(1, 0);
  text->SetTexts("", "");
  bar.CStatusBar::SetPaneText(1, "WWW");
  bar.Invalidate();
  bar.UpdateWindow();
  EXPECT_GT(count(r1, RGB(250, 0, 0)), 5);
  bar.CStatusBar::SetPaneText(1, "");
  bar.Invalidate();
  bar.UpdateWindow();
  EXPECT_EQ(count(r1, RGB(250, 0, 0)), 0);

  // Text and slider bits together: no known kind, the background only.
  text->SetTexts("WWW", "");
  text->SetFormat(QV_PANE_TEXT | QV_PANE_SLIDER);
  bar.Invalidate();
  bar.UpdateWindow();
  EXPECT_EQ(count(r1, RGB(250, 0, 0)), 0);
  EXPECT_EQ(client_pixel(h, r1.left + 5, y), RGB(1, 2, 3));
}

TEST_F(StatusBarTest, PaneRecordsCopyWithoutBitmaps) {
  WriteBmp("pic.bmp", 6, 6, [](int, int) { return RGB(10, 20, 30); });
  CQVStatusPane a;
  a.SetBitmaps("C:\\skin\\pic.bmp", nullptr, nullptr);
  a.SetTexts("x", "y");
  ASSERT_NE(a.m_hBitmaps[0], nullptr);
  CQVStatusPane b(a);
  EXPECT_EQ(b.m_hBitmaps[0], nullptr);
  EXPECT_EQ(b.m_strText, "x");
  COLORREF menu = GetSysColor(COLOR_MENU);
  a.SetColors(0, static_cast<COLORREF>(-1));
  EXPECT_EQ(a.m_crDisabledText, RGB(GetRValue(menu) / 2, GetGValue(menu) / 2, GetBValue(menu) / 2));
}

// The rebar -------------------------------------------------------------------------

class RebarTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    frame = new SpyFrame;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
    ASSERT_TRUE(rebar.Create(frame));
    for (auto* c : {&child1, &child2})
      ASSERT_TRUE(c->CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))),
                              "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 24), frame, 0));
  }
  void TearDown() override {
    frame->DestroyWindow();
    BarsTest::TearDown();
  }
  CRect Band(int i) {
    CRect r;
    rebar.SendMessage(RB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  void Paint() {
    frame->RecalcLayout();
    rebar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME);
  }
  SpyFrame* frame = nullptr;
  CQVRebBar rebar;
  CWnd child1, child2;
};

TEST_F(RebarTest, GripperAndSeparatorInDefaultColours) {
  ASSERT_TRUE(rebar.AddBar(&child1, nullptr, nullptr, RBBS_GRIPPERALWAYS));
  ASSERT_TRUE(rebar.AddBar(&child2, nullptr, nullptr, RBBS_FIXEDSIZE | RBBS_GRIPPERALWAYS));
  Paint();
  HWND h = rebar.m_hWnd;
  CRect b0 = Band(0), b1 = Band(1);
  // Gripper of band 0 (from 2 pixels left of the band): two raised bars
  // 3 pixels wide on separator dark; the second starts at the band's left + 2.
  EXPECT_EQ(client_pixel(h, b0.left + 2, b0.top + 6), RGB(0x90, 0xC8, 0xFF));
  EXPECT_EQ(client_pixel(h, b0.left + 3, b0.top + 6), RGB(0x2F, 0x67, 0x90));
  // Band 1 is fixed: a 2-pixel separator, no gripper.
  EXPECT_EQ(client_pixel(h, b1.left - 2, b1.top + 5), RGB(0x90, 0xC8, 0xFF));
  EXPECT_EQ(client_pixel(h, b1.left - 1, b1.top + 5), RGB(0x2F, 0x67, 0x90));
  EXPECT_NE(client_pixel(h, b1.left + 3, b1.top + 6), RGB(0x2F, 0x67, 0x90));
  // CBRS_TOP has a bottom border: a separator-dark row.
  CRect c;
  rebar.GetClientRect(&c);
  EXPECT_EQ(client_pixel(h, c.Width() - 5, c.bottom - 1), RGB(0x2F, 0x67, 0x90));
}

TEST_F(RebarTest, SkinColoursGripPictureAndRowLines) {
  WriteBmp("grip.bmp", 7, 23, [](int, int) { return RGB(33, 66, 99); });
  rebar.SetSkin(skin.get());
  EXPECT_EQ(rebar.GetLightEdge(), SkinColour(0));
  EXPECT_EQ(rebar.GetSeparatorDark(), SkinColour(6));
  ASSERT_NE(rebar.GetGripperBitmap(), nullptr);
  ASSERT_TRUE(rebar.AddBar(&child1, nullptr, nullptr, RBBS_GRIPPERALWAYS));
  ASSERT_TRUE(rebar.AddBar(&child2, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_BREAK));
  Paint();
  HWND h = rebar.m_hWnd;
  CRect b0 = Band(0), b1 = Band(1);
  EXPECT_EQ(client_pixel(h, b0.left, b0.top + 8), RGB(33, 66, 99));
  ASSERT_EQ(rebar.SendMessage(RB_GETROWCOUNT), 2);
  // The line between the rows: separator dark over separator light.
  int y = static_cast<int>(rebar.SendMessage(RB_GETROWHEIGHT, 0)) + 1;
  EXPECT_EQ(client_pixel(h, b1.right - 5, y), SkinColour(6));

  // Floating: separators and borders stay, grippers go.
  rebar.SetBarStyle(rebar.GetBarStyle() | CBRS_FLOATING);
  Paint();
  EXPECT_NE(client_pixel(h, b0.left, b0.top + 8), RGB(33, 66, 99));
}

}  // namespace

namespace {

// Help bubbles on: resting on the slider's thumb shows the tooltip after
// the delay; a press takes it away.
TEST_F(StatusBarTest, TooltipOverTheThumb) {
  SetInfoBulle(1);
  bar.SetTipText("Taille du texte");
  POINT p = At(0, 2);
  qv::testkit::move_to(p.x, p.y);
  qv::testkit::advance(600);
  HWND tip = FindTooltip();
  EXPECT_NE(tip, nullptr);
  qv::testkit::press();
  qv::testkit::release();
  EXPECT_EQ(FindTooltip(), nullptr);
  // Away from the thumb: no tooltip.
  bar.SetPosition(0, TRUE);
  p = At(0, 100);
  qv::testkit::move_to(p.x, p.y);
  qv::testkit::advance(600);
  EXPECT_EQ(FindTooltip(), nullptr);
}

}  // namespace
