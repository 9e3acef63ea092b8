// The text label: sizes with and without the text-drawing component (its
// failure setting makes the label fall back to GDI text), staying on the
// screen, and clicks passed on to the owner.

#include <vector>

#include "basic/CQVTextLabel.h"
#include "basic_fixture.h"
#include "kernel/settings.h"
#include "qvtext/IQVtexte.h"

namespace qv::basic::test {
namespace {

namespace tk = qv::testkit;

constexpr COLORREF kBack = RGB(250, 250, 200);
constexpr COLORREF kText = RGB(0, 0, 160);
constexpr COLORREF kFrame = RGB(0, 0, 0);

class Owner : public CWnd {
 public:
  std::vector<std::pair<UINT, CPoint>> clicks;

 protected:
  void OnLButtonDown(UINT, CPoint p) override { clicks.emplace_back(WM_LBUTTONDOWN, p); }
  void OnLButtonUp(UINT, CPoint p) override { clicks.emplace_back(WM_LBUTTONUP, p); }
  void OnRButtonDown(UINT, CPoint p) override { clicks.emplace_back(WM_RBUTTONDOWN, p); }
};

class TextLabel : public BasicTest {
 protected:
  void SetUp() override {
    BasicTest::SetUp();
    m_font.CreateFont(-16, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 1, 0x22, "Arial");
  }
  void TearDown() override {
    qv::settings::clear_override(QVTEXT_FAIL_SETTING);
    BasicTest::TearDown();
  }
  std::unique_ptr<CQVTextLabel> Make(int x, int y, const char* text, BOOL renderer, CWnd* owner = nullptr) {
    auto label = std::make_unique<CQVTextLabel>(x, y, 16, text, owner, renderer, 2, 3, kBack, kText, kFrame);
    label->SetFont(&m_font);
    EXPECT_TRUE(label->CreateLabel());
    return label;
  }
  static CRect WindowRect(const CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r;
  }
  // The last column of the client area that holds the text colour.
  static int LastTextColumn(const CWnd& w) {
    CRect c;
    w.GetClientRect(&c);
    int last = -1;
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x)
        if (tk::client_pixel(w.GetSafeHwnd(), x, y) == kText && x > last) last = x;
    return last;
  }

  CFont m_font;
};

TEST_F(TextLabel, WithoutTheComponentItIs3PixelsWiderThanThePlainText) {
  auto label = Make(200, 200, "abcd", FALSE);
  EXPECT_FALSE(label->HasRenderer());
  // The test face: 8 pixels a character at height 16.
  EXPECT_EQ(label->GetLabelSize(), CSize(4 * 8 + 3, 16));
  CRect r = WindowRect(*label);
  EXPECT_EQ(r.Size(), CSize(35, 16));
  EXPECT_FALSE(label->IsWindowVisible());
}

TEST_F(TextLabel, WithTheComponentItIsSizedByTheMeasuredMarkup) {
  auto label = Make(200, 200, "<B>abcd</B>", TRUE);
  ASSERT_TRUE(label->HasRenderer());
  // Bold: 9 pixels a character; the margins: 3 each side, plus twice d =
  // (16 + 2 * 2) / 2 = 10.
  EXPECT_EQ(label->GetLabelSize(), CSize(4 * 9 + 2 * 3 + 2 * 10, 16 + 2 * 2));
  EXPECT_EQ(WindowRect(*label).TopLeft(), CPoint(200 + 3 - 10, 200 - 2));
  label->ShowWindow(SW_SHOWNA);
  tk::run_until_idle();
  // The text starts at horizontal margin + d and is as wide as measured.
  EXPECT_EQ(LastTextColumn(*label), 3 + 10 + 4 * 9 - 2);
  EXPECT_EQ(tk::client_pixel(label->GetSafeHwnd(), 0, 0), kFrame);
  EXPECT_EQ(tk::client_pixel(label->GetSafeHwnd(), 1, 1), kBack);
}

TEST_F(TextLabel, WhenTheComponentFailsItFallsBackToGdiText) {
  qv::settings::set_override(QVTEXT_FAIL_SETTING, "1");
  auto label = Make(200, 200, "<B>ab</B>", TRUE);
  EXPECT_FALSE(label->HasRenderer());
  // The markup is plain text now: 9 characters.
  EXPECT_EQ(label->GetLabelSize(), CSize(9 * 8 + 3, 16));
  label->ShowWindow(SW_SHOWNA);
  tk::run_until_idle();
  // Drawn with DrawText from (2, 2): the last box ends 2 + 72 - 2.
  EXPECT_EQ(LastTextColumn(*label), 2 + 9 * 8 - 2);
}

TEST_F(TextLabel, StaysOnTheScreen) {
  struct Case {
    int x, y;
    CPoint expected;
  } cases[] = {// Made at (x + 3 - 10, y - 2), 35 x 16.
               {1010, 300, {1024 - 35, 298}},
               {300, 760, {293, 768 - 16}},
               {-20, -5, {0, 0}},
               {100, 100, {93, 98}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    auto label = Make(c.x, c.y, "abcd", FALSE);
    label->ShowWindow(SW_SHOWNA);
    tk::run_until_idle();
    EXPECT_EQ(WindowRect(*label).TopLeft(), c.expected);
  }
}

TEST_F(TextLabel, ClicksReachTheOwnerAtTheSameScreenPoint) {
  Owner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 150, 150, 300, 200, nullptr, nullptr));
  tk::run_until_idle();
  auto label = Make(200, 200, "abcd", FALSE, &owner);
  label->ShowWindow(SW_SHOWNA);
  tk::run_until_idle();
  tk::click(210, 205);
  tk::move_to(212, 207);
  tk::press(qv::testkit::MouseButton::Right);
  tk::release(qv::testkit::MouseButton::Right);
  ASSERT_EQ(owner.clicks.size(), 3u);
  EXPECT_EQ(owner.clicks[0].first, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(owner.clicks[0].second, CPoint(60, 55));
  EXPECT_EQ(owner.clicks[1].first, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(owner.clicks[2].first, static_cast<UINT>(WM_RBUTTONDOWN));
  EXPECT_EQ(owner.clicks[2].second, CPoint(62, 57));
  label.reset();
  owner.DestroyWindow();
}

}  // namespace
}  // namespace qv::basic::test
