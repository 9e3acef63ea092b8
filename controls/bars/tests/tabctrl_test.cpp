// The tab strip: its pieces by pixel probes, hit tests and the selection
// message, disabled tabs, the scroll button, the text-drawing object and its
// GDI stand-in, and the guards on indexes.

#include <algorithm>
#include <functional>
#include <vector>

#include "bars/CQVTabCtrl.h"
#include "bars_test_util.h"
#include "qvtext/IQVtexte.h"

using namespace bars_test;
using qv::testkit::client_pixel;

namespace {

// Piece n of the tab picture and image n of the scroll button: one colour each.
COLORREF PieceColour(int n) { return RGB(10 + n * 20, 200 - n * 10, 60 + n * 5); }
COLORREF ScrollColour(int n) { return RGB(200, 20 + n * 30, 90); }

// A text-drawing object that measures every text 40 by 12 and records what
// it is asked.
class FakeText : public IQVtexte {
 public:
  std::vector<LONG> weights;
  std::vector<COLORREF> colours;
  int drawn = 0;
  ULONG refs = 1;

  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
#define QV_UNUSED(n) \
  HRESULT Unused##n() override { return E_NOTIMPL; }
  QV_UNUSED(07) QV_UNUSED(09) QV_UNUSED(10) QV_UNUSED(11) QV_UNUSED(12) QV_UNUSED(13) QV_UNUSED(15) QV_UNUSED(16)
  QV_UNUSED(17) QV_UNUSED(18) QV_UNUSED(19) QV_UNUSED(20) QV_UNUSED(21) QV_UNUSED(22) QV_UNUSED(24) QV_UNUSED(25)
  QV_UNUSED(26) QV_UNUSED(27) QV_UNUSED(28) QV_UNUSED(29) QV_UNUSED(30) QV_UNUSED(31) QV_UNUSED(32) QV_UNUSED(33)
  QV_UNUSED(34) QV_UNUSED(35)
#undef QV_UNUSED
  HRESULT SetColor(BYTE r, BYTE g, BYTE b) override {
    colours.push_back(RGB(r, g, b));
    return S_OK;
  }
  HRESULT SetFont(LONG, LONG, LONG, LONG, LONG weight, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, BSTR) override {
    weights.push_back(weight);
    return S_OK;
  }
  HRESULT DrawText(HDC, BSTR, LONG, LONG, LONG, LONG) override {
    ++drawn;
    return S_OK;
  }
  HRESULT GetMetricsLine(HDC, BSTR text, LONG, LONG, LONG, LONG, LONG* w, LONG* h) override {
    *w = SysStringLen(text) ? 40 : 0;
    *h = 12;
    return S_OK;
  }
  HRESULT SetMode(LONG, LONG) override { return S_OK; }
};

class TabCtrlTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    LOGFONT lf{};
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    normal.CreateFontIndirect(&lf);
    lf.lfWeight = 700;
    bold.CreateFontIndirect(&lf);
    ASSERT_TRUE(parent.Make(CRect(0, 0, 400, 60)));
  }
  void WritePictures() {
    WriteBmp("onglet.bmp", 135, 23, [](int x, int) { return PieceColour(x / 15); });
    WriteBmp("btnonglet.bmp", 48, 23, [](int x, int) { return ScrollColour(x / 8); });
  }
  std::unique_ptr<CQVTabCtrl> Make(int width, IQVtexte* text = nullptr) {
    auto tabs = std::make_unique<CQVTabCtrl>(text, &normal, &bold, CString("onglet.bmp"));
    EXPECT_TRUE(tabs->Create(&parent, CRect(0, 0, width, 23)));
    return tabs;
  }
  CFont normal, bold;
  SpyParent parent;
};

TEST_F(TabCtrlTest, PiecesOfTheTabPicture) {
  WritePictures();
  auto tabs = Make(300);
  tabs->AddTab("Alpha", "");
  tabs->AddTab("Beta", "");
  tabs->SetSkin(skin.get());
  EXPECT_EQ(tabs->GetPieceWidth(), 15);
  EXPECT_EQ(tabs->GetPieceHeight(), 23);
  tabs->UpdateWindow();
  HWND h = tabs->m_hWnd;
  CRect t0 = tabs->GetTabRect(0), t1 = tabs->GetTabRect(1);
  ASSERT_GT(t0.Width(), 30);
  EXPECT_EQ(t1.left, t0.right - 1);
  EXPECT_EQ(t0.Height(), 23);  // the selected tab
  EXPECT_EQ(t1.Height(), 22);
  // Selected tab 0: edges 2 and 3, middle 7; tab 1: edges 0 and 1, middle 6.
  EXPECT_EQ(client_pixel(h, t0.left + 1, 1), PieceColour(2));
  EXPECT_EQ(client_pixel(h, t0.right - 2, 1), PieceColour(3));
  EXPECT_EQ(client_pixel(h, t0.left + 16, 1), PieceColour(7));
  EXPECT_EQ(client_pixel(h, t1.left + 2, 1), PieceColour(0));
  EXPECT_EQ(client_pixel(h, t1.right - 2, 1), PieceColour(1));
  EXPECT_EQ(client_pixel(h, t1.left + 16, 1), PieceColour(6));
  // Right of the last tab: its edge colour, and the base line of piece 0 below.
  EXPECT_EQ(client_pixel(h, 280, 5), PieceColour(1));
  EXPECT_EQ(client_pixel(h, 280, 21), PieceColour(0));

  // Hot tab 1 under the pointer: edges 4 and 5, middle 8.
  qv::testkit::move_to(t1.left + 20, 10);
  tabs->UpdateWindow();
  EXPECT_EQ(client_pixel(h, t1.left + 1, 1), PieceColour(4));
  EXPECT_EQ(client_pixel(h, t1.right - 2, 1), PieceColour(5));
  EXPECT_EQ(client_pixel(h, t1.left + 16, 1), PieceColour(8));
  EXPECT_EQ(tabs->HitTest(CPoint(t1.left + 20, 10)), 1);
  EXPECT_EQ(tabs->HitTest(CPoint(290, 10)), -1);
  // Leaving the strip releases the capture and the hot tab.
  qv::testkit::move_to(200, 50);
  tabs->UpdateWindow();
  EXPECT_EQ(client_pixel(h, t1.left + 1, 1), PieceColour(0));
}

TEST_F(TabCtrlTest, ClicksSelectEnabledTabsAndTellTheParent) {
  WritePictures();
  auto tabs = Make(300);
  for (const char* t : {"Un", "Deux", "Trois"}) tabs->AddTab(t, "");
  tabs->SetSkin(skin.get());
  tabs->UpdateWindow();
  CRect t1 = tabs->GetTabRect(1), t2 = tabs->GetTabRect(2);
  qv::testkit::click(t1.CenterPoint().x, 10);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  ASSERT_EQ(parent.Count(QV_WM_TABSELECTED), 1);
  EXPECT_EQ(parent.notes.back().wParam, 1u);

  tabs->EnableTab(2, 0, TRUE);
  qv::testkit::click(t2.CenterPoint().x, 10);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(parent.Count(QV_WM_TABSELECTED), 1);

  // Indexes outside the tabs change nothing.
  tabs->SetCurSel(3);
  tabs->SetCurSel(-1);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(parent.Count(QV_WM_TABSELECTED), 1);
  tabs->SetTabText("X", 3, "");
  tabs->SetTabText("X", -1, "");
  tabs->EnableTab(7, 0, TRUE);
  EXPECT_EQ(tabs->GetTabCount(), 3);
  tabs->SetTabText("Zwei  ", 1, "tip");
  EXPECT_EQ(tabs->GetTabText(1), "Zwei");
  tabs->SetCurSel(0);
  EXPECT_EQ(parent.Count(QV_WM_TABSELECTED), 2);
  EXPECT_EQ(parent.notes.back().wParam, 0u);
}

TEST_F(TabCtrlTest, ScrollButtonShowsTheLastTabsThenTheFirst) {
  WritePictures();
  auto tabs = Make(120);
  for (const char* t : {"Premier", "Deuxième", "Troisième", "Quatrième"}) tabs->AddTab(t, "");
  tabs->SetSkin(skin.get());
  tabs->UpdateWindow();
  HWND h = tabs->m_hWnd;
  ASSERT_TRUE(tabs->IsScrollShown());
  CRect scroll = tabs->GetScrollArea();
  EXPECT_EQ(scroll, CRect(112, 0, 120, 23));
  EXPECT_EQ(client_pixel(h, 115, 5), ScrollColour(0));
  int total = tabs->GetTabRect(3).right + tabs->GetScrollOffset();
  POINT at = qv::testkit::client_point(h, 115, 10);
  qv::testkit::click(at.x, at.y);
  tabs->UpdateWindow();
  EXPECT_GT(tabs->GetScrollOffset(), 0);
  EXPECT_LE(tabs->GetTabRect(3).right, 120 + 5);
  EXPECT_GT(total, 120);
  // The button now shows its "scrolled" images (3 normal, 5 hot).
  COLORREF c = client_pixel(h, 115, 5);
  EXPECT_TRUE(c == ScrollColour(3) || c == ScrollColour(5));
  qv::testkit::click(at.x, at.y);
  tabs->UpdateWindow();
  EXPECT_EQ(tabs->GetScrollOffset(), 0);
  EXPECT_EQ(tabs->GetTabRect(0).left, 0);
}

// Without the tab picture the strip is drawn in plain colours: the piece
// sizes stay 0 and a strip without tabs is the control background only.
TEST_F(TabCtrlTest, NoPictureAndNoTabs) {
  auto tabs = Make(200);
  tabs->SetSkin(skin.get());
  EXPECT_EQ(tabs->GetPieceWidth(), 0);
  EXPECT_EQ(tabs->GetPieceHeight(), 0);
  tabs->UpdateWindow();
  for (int x : {0, 50, 199}) EXPECT_EQ(client_pixel(tabs->m_hWnd, x, 5), SkinColour(32)) << x;

  tabs->AddTab("Plain", "");
  tabs->AddTab("Other", "");
  tabs->Invalidate();
  tabs->UpdateWindow();
  // Caption edges without tab images: the other-tab background.
  CRect t1 = tabs->GetTabRect(1);
  EXPECT_EQ(client_pixel(tabs->m_hWnd, t1.left + 1, 1), SkinColour(25));
}

// The GDI stand-in draws the captions when there is no text-drawing object.
TEST_F(TabCtrlTest, CaptionsInGdiTextWithoutTheTextObject) {
  auto tabs = Make(300);
  tabs->AddTab("MMMM", "");
  tabs->SetSkin(skin.get());
  tabs->UpdateWindow();
  CRect t0 = tabs->GetTabRect(0);
  ASSERT_GT(t0.Width(), 6);
  int text = 0;
  for (int y = 0; y < 23; ++y)
    for (int x = t0.left; x < t0.right; ++x)
      if (Near(client_pixel(tabs->m_hWnd, x, y), SkinColour(21), 60)) ++text;
  EXPECT_GT(text, 10);
}

TEST_F(TabCtrlTest, TextObjectMeasuresAndDrawsTheCaptions) {
  WritePictures();
  FakeText text;
  {
    auto tabs = Make(300, &text);
    EXPECT_EQ(text.refs, 2u);
    tabs->AddTab("a", "");
    tabs->AddTab("b", "");
    tabs->EnableTab(1, 0, FALSE);
    tabs->SetSkin(skin.get());
    tabs->UpdateWindow();
    // Bold width: measured 40 + two edge pieces + 6.
    EXPECT_EQ(tabs->GetTabRect(0).Width(), 40 + 30 + 6);
    EXPECT_EQ(text.drawn, 2);
    ASSERT_GE(text.weights.size(), 2u);
    EXPECT_EQ(text.weights[1], 700);
    // Enabled tab 0: tab text then selected text colour; disabled tab 1.
    ASSERT_GE(text.colours.size(), 3u);
    EXPECT_EQ(text.colours[0], SkinColour(20));
    EXPECT_EQ(text.colours[1], SkinColour(21));
    EXPECT_EQ(text.colours[2], SkinColour(22));
  }
  EXPECT_EQ(text.refs, 1u);
}

// A strip painted again in a state it showed before copies its kept look:
// after each step the pixels and tab places are those of a fresh strip
// brought to the same state, and only a new state draws captions.
TEST_F(TabCtrlTest, AKeptLookIsTheFreshPaintOfTheSameState) {
  WritePictures();
  struct Step {
    const char* what;
    std::function<void(CQVTabCtrl&)> apply;
    bool drawsCaptions;
  };
  const std::vector<Step> steps = {
      {"first paint", [](CQVTabCtrl&) {}, true},
      {"tab 0 disabled", [](CQVTabCtrl& t) { t.EnableTab(0, 0, FALSE); }, true},
      {"enabled again: the first look", [](CQVTabCtrl& t) { t.EnableTab(0, 1, FALSE); }, false},
      {"disabled again: the second look", [](CQVTabCtrl& t) { t.EnableTab(0, 0, FALSE); }, false},
      {"another caption", [](CQVTabCtrl& t) { t.SetTabText("Chemin", 1, ""); }, true},
      {"tab 1 selected", [](CQVTabCtrl& t) { t.SetCurSel(1); }, true},
      {"narrower", [](CQVTabCtrl& t) { t.SetWindowPos(nullptr, 0, 0, 90, 23, SWP_NOMOVE | SWP_NOZORDER); }, true},
      {"wider again: a kept look",
       [](CQVTabCtrl& t) { t.SetWindowPos(nullptr, 0, 0, 300, 23, SWP_NOMOVE | SWP_NOZORDER); }, false},
      {"another skin colour",
       [this](CQVTabCtrl& t) {
         skin->SetColor(SKIN_BKG_CONTROL_COLOR, RGB(1, 2, 3));
         t.SetSkin(skin.get());
       },
       true},
  };
  // With the text object (whose draws are counted) and with GDI captions
  // (whose pixels are compared).
  for (const bool gdi : {false, true}) {
    SCOPED_TRACE(gdi ? "GDI captions" : "text object");
    for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) skin->SetColor(i, SkinColour(i));
    FakeText kept;
    auto tabs = Make(300, gdi ? nullptr : &kept);
    tabs->AddTab("Documents", "");
    tabs->AddTab("Plan", "");
    tabs->SetSkin(skin.get());
    std::vector<std::function<void(CQVTabCtrl&)>> done;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.apply(*tabs);
      done.push_back(step.apply);
      const int drawn = kept.drawn;
      tabs->Invalidate(FALSE);
      tabs->UpdateWindow();
      if (!gdi) {
        EXPECT_EQ(kept.drawn > drawn, step.drawsCaptions);
      }

      FakeText text;
      auto fresh = Make(300, gdi ? nullptr : &text);
      fresh->SetWindowPos(nullptr, 0, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      fresh->AddTab("Documents", "");
      fresh->AddTab("Plan", "");
      fresh->SetSkin(skin.get());
      for (const auto& apply : done) apply(*fresh);
      fresh->UpdateWindow();
      CRect client;
      tabs->GetClientRect(&client);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(tabs->GetTabRect(i), fresh->GetTabRect(i)) << i;
      EXPECT_EQ(tabs->IsScrollShown(), fresh->IsScrollShown());
      int differ = 0;
      for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x)
          differ += client_pixel(tabs->m_hWnd, x, y) != client_pixel(fresh->m_hWnd, x, y);
      EXPECT_EQ(differ, 0);
    }
  }
}

TEST_F(TabCtrlTest, TheSameSelectionOrStateAgainIsNotPaintedAgain) {
  WritePictures();
  FakeText text;
  {
    auto tabs = Make(300, &text);
    tabs->AddTab("a", "");
    tabs->AddTab("b", "");
    tabs->SetSkin(skin.get());
    tabs->UpdateWindow();
    const int drawn = text.drawn;
    ASSERT_GT(drawn, 0);
    // Set again as they are: the parent still hears of the tab, nothing is
    // painted.
    tabs->SetCurSel(0);
    tabs->EnableTab(0, 1, TRUE);
    EXPECT_FALSE(::GetUpdateRect(tabs->GetSafeHwnd(), nullptr, FALSE));
    EXPECT_EQ(text.drawn, drawn);
    EXPECT_EQ(parent.Count(QV_WM_TABSELECTED), 1);
    EXPECT_EQ(parent.notes.back().wParam, 0u);
    // A change paints at once (state) or at the next paint (selection).
    tabs->EnableTab(1, 0, TRUE);
    EXPECT_FALSE(tabs->IsTabEnabled(1));
    EXPECT_EQ(text.drawn, drawn + 2);
    tabs->SetCurSel(1);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_TRUE(::GetUpdateRect(tabs->GetSafeHwnd(), nullptr, FALSE));
    EXPECT_EQ(parent.Count(QV_WM_TABSELECTED), 2);
    tabs->UpdateWindow();
    EXPECT_EQ(text.drawn, drawn + 4);
    EXPECT_GE(tabs->GetTabRect(1).Width(), tabs->GetTabRect(0).Width());
  }
}

}  // namespace

namespace {

// Help bubbles on: hovering an unselected tab shows its tooltip after the
// delay; off: the tab lights up and nothing is shown.
TEST_F(TabCtrlTest, TooltipsFollowTheHelpBubbleOption) {
  WritePictures();
  auto tabs = Make(300);
  tabs->AddTab("Un", "Premier onglet");
  tabs->AddTab("Deux", "Second onglet");
  tabs->SetSkin(skin.get());
  tabs->UpdateWindow();
  CRect t1 = tabs->GetTabRect(1);
  POINT p = qv::testkit::client_point(tabs->m_hWnd, t1.left + 20, 10);

  SetInfoBulle(0);
  qv::testkit::move_to(p.x, p.y);
  qv::testkit::advance(600);
  tabs->UpdateWindow();
  EXPECT_EQ(client_pixel(tabs->m_hWnd, t1.left + 1, 1), PieceColour(4));
  EXPECT_EQ(FindTooltip(), nullptr);

  SetInfoBulle(1);
  qv::testkit::move_to(p.x + 1, p.y);
  qv::testkit::advance(600);
  EXPECT_NE(FindTooltip(), nullptr);
  // Leaving the strip takes it away.
  qv::testkit::move_to(200, 55);
  EXPECT_EQ(FindTooltip(), nullptr);
}

}  // namespace
