// The combo box's items and background, the hyperlink static (colours,
// underline, cursor, click) and the tip edit's keys.

#include "bars/CQVComboBox.h"
#include "bars/CQVStaticLink.h"
#include "bars/CQVTipEdit.h"
#include "bars_test_util.h"
#include "kernel/processapi.h"

using namespace bars_test;
using qv::testkit::client_pixel;

namespace {

// Items are drawn into a 100 by 20 memory bitmap by sending the combo WM_DRAWITEM directly, so
// pixels can be read without opening the list.
class ComboTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    ASSERT_TRUE(parent.Make(CRect(0, 0, 300, 200)));
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 150), &parent, 5));
    for (const char* t : {"Encyclopédie", "Dictionnaire"}) {
      COMBOBOXEXITEM item{};
      item.mask = CBEIF_TEXT;
      // -1 appends, so the two items get indexes 0 and 1 in this order.
      item.iItem = -1;
      item.pszText = const_cast<char*>(t);
      combo.InsertItem(&item);
    }
    dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours.
    bmp = CreateCompatibleBitmap(screen, 100, 20);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
  }
  void TearDown() override {
    // A bitmap still selected into a context cannot be deleted, so the original one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    BarsTest::TearDown();
  }
  // Draws item i into the memory bitmap, prefilled with white.
  void Draw(int i, UINT state) {
    RECT all{0, 0, 100, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT dis{ODT_COMBOBOX, 5, static_cast<UINT>(i), ODA_DRAWENTIRE, state, combo.m_hWnd, dc, all, 0};
    combo.SendMessage(WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&dis));
  }
  int Count(COLORREF c) {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) n += Near(GetPixel(dc, x, y), c, 70);
    return n;
  }
  // Declared before the combo, so it is destroyed after it.
  SpyParent parent;
  CQVComboBox combo;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(ComboTest, ItemsInSkinColours) {
  // Before the skin: no background fill.
  Draw(0, 0);
  // The top right corner stands for the background; here it is still the white that Draw filled
  // in.
  EXPECT_EQ(GetPixel(dc, 99, 0), RGB(255, 255, 255));
  combo.SetSkin(skin.get());
  Draw(0, 0);
  // Skin colours 32 and 33 are RGB(160, 100, 168) and RGB(165, 100, 167), so only an exact
  // comparison tells a normal background from a selected one.
  EXPECT_EQ(GetPixel(dc, 99, 0), SkinColour(32));
  EXPECT_GT(Count(SkinColour(28)), 5);
  Draw(1, ODS_SELECTED);
  EXPECT_EQ(GetPixel(dc, 99, 0), SkinColour(33));
  EXPECT_GT(Count(SkinColour(29)), 5);
  // Index -1 draws nothing.
  RECT all{0, 0, 100, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Windows uses this id for a combo box with no item to draw. The white filled in above must
  // survive.
  DRAWITEMSTRUCT dis{ODT_COMBOBOX, 5, static_cast<UINT>(-1), ODA_DRAWENTIRE, 0, combo.m_hWnd, dc, all, 0};
  combo.SendMessage(WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&dis));
  EXPECT_EQ(GetPixel(dc, 99, 0), RGB(255, 255, 255));
  // The edit background is the skin's control background brush.
  LRESULT brush = combo.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), combo.GetBackgroundBrush());
  LOGBRUSH lb{};
  // Equal handles say nothing about the colour, so it is read back from the brush.
  GetObject(combo.GetBackgroundBrush(), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, SkinColour(32));
}

// The hyperlink static ------------------------------------------------------------

class TestLink : public CQVStaticLink {
 public:
  // Follows ShellExecute, where a value above 32 means success: 42 makes the link visited, and 2
  // makes the open fail.
  INT_PTR result = 42;
  std::vector<CString> opened;

 protected:
  // Replaces the real open: the target is recorded and nothing is started.
  INT_PTR OpenTarget(const CString& target) override {
    opened.push_back(target);
    return result;
  }
};

class LinkTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    ASSERT_TRUE(parent.Make(CRect(0, 0, 300, 100)));
    ASSERT_TRUE(link.Create("www.brevanix.fr", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 10, 200, 40), &parent, 77));
  }
  // Counts exact matches over the link's 190 by 30 client area. longestRow receives the longest
  // unbroken horizontal run: a row with hits at x 3, 4, 5 and 7 adds 4 to the count and has a run
  // of 3.
  int Count(COLORREF c, int* longestRow = nullptr) {
    int n = 0, longest = 0;
    for (int y = 0; y < 30; ++y) {
      int run = 0;
      for (int x = 0; x < 190; ++x) {
        bool hit = client_pixel(link.m_hWnd, x, y) == c;
        n += hit;
        run = hit ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    if (longestRow) *longestRow = longest;
    return n;
  }
  SpyParent parent;
  TestLink link;
};

TEST_F(LinkTest, UnderlinedBlueThenPurpleAfterTheClick) {
  // The parent never sent WM_SETFONT: the link still gets its underlined font.
  link.UpdateWindow();
  // The style was not passed to Create, so the link adds it. Without it a static control lets
  // mouse input through to its parent.
  EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
  int run = 0;
  EXPECT_GT(Count(RGB(0, 0, 255), &run), 10);
  EXPECT_GT(run, 30);  // the underline
  POINT p = qv::testkit::client_point(link.m_hWnd, 5, 5);
  qv::testkit::move_to(p.x, p.y);
  EXPECT_EQ(::GetCursor(), LoadCursorA(nullptr, IDC_HAND));
  qv::testkit::click(p.x, p.y);
  ASSERT_EQ(link.opened.size(), 1u);
  EXPECT_EQ(link.opened[0], "www.brevanix.fr");
  EXPECT_TRUE(link.IsVisited());
  // A paint left pending by the click has to run before the pixels are read.
  link.UpdateWindow();
  EXPECT_EQ(Count(RGB(0, 0, 255)), 0);
  EXPECT_GT(Count(RGB(128, 0, 128)), 10);
}

TEST_F(LinkTest, FailedOpenOnlyBeeps) {
  link.result = 2;
  // The target now differs from the shown text, so the recorded value tells which of the two the
  // click opens.
  link.SetTarget("C:\\nowhere.htm");
  link.UpdateWindow();
  POINT p = qv::testkit::client_point(link.m_hWnd, 5, 5);
  qv::testkit::click(p.x, p.y);
  ASSERT_EQ(link.opened.size(), 1u);
  EXPECT_EQ(link.opened[0], "C:\\nowhere.htm");
  EXPECT_FALSE(link.IsVisited());
  link.UpdateWindow();
  EXPECT_GT(Count(RGB(0, 0, 255)), 10);
}

// The default open hands the target to the desktop's opener (recorded
// here, nothing starts); a target that cannot be opened leaves the link
// unvisited.
TEST_F(LinkTest, DefaultOpenGoesToTheDesktopOpener) {
  qv::process::Recorder recorder;
  CQVStaticLink plain;
  // Placed below the fixture's own link, which covers y 10 to 40, so the click lands on this one.
  ASSERT_TRUE(plain.Create("www.brevanix.fr", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 50, 200, 80), &parent, 78));
  plain.UpdateWindow();
  POINT p = qv::testkit::client_point(plain.m_hWnd, 5, 5);
  qv::testkit::click(p.x, p.y);
  auto requests = recorder.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].windows_program, "xdg-open");
  EXPECT_EQ(requests[0].args, std::vector<std::string>{"http://www.brevanix.fr"});
  EXPECT_TRUE(plain.IsVisited());

  CQVStaticLink missing;
  ASSERT_TRUE(missing.Create("x", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 85, 200, 99), &parent, 79));
  missing.SetTarget("C:\\nowhere.htm");
  p = qv::testkit::client_point(missing.m_hWnd, 2, 2);
  qv::testkit::click(p.x, p.y);
  // Still the one request from the first link: the missing file did not reach the opener.
  EXPECT_EQ(recorder.requests().size(), 1u);
  EXPECT_FALSE(missing.IsVisited());
}

TEST_F(LinkTest, PictureStaticsAreLeftToTheParent) {
  TestLink icon;
  ASSERT_TRUE(icon.Create("", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(10, 50, 40, 80), &parent, 78));
  HDC dc = ::GetDC(icon.m_hWnd);
  // Sent to the parent, as the system does, and reflected by MFC to the control. The answer must
  // not be the hollow brush.
  LRESULT r = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(icon.m_hWnd));
  EXPECT_NE(reinterpret_cast<HGDIOBJ>(r), GetStockObject(NULL_BRUSH));
  ::ReleaseDC(icon.m_hWnd, dc);
}

// The tip edit ----------------------------------------------------------------------

class TipEditTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    ASSERT_TRUE(parent.Make(CRect(0, 0, 300, 100)));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 200, 30), &parent, 9));
    // Keys go to the focused window. Gaining the focus can itself notify the parent, hence the
    // clearing that follows.
    edit.SetFocus();
    parent.notes.clear();
  }
  std::vector<WPARAM> Keys() const {
    std::vector<WPARAM> v;
    for (const auto& n : parent.notes)
      if (n.message == WM_KEYDOWN) v.push_back(n.wParam);
    return v;
  }
  SpyParent parent;
  CQVTipEdit edit;
};

TEST_F(TipEditTest, EnterTabAndF1ToF5ReachTheParent) {
  // F6 and A are the negative cases: six keys are pressed and four arrive.
  for (UINT vk : {static_cast<UINT>(VK_RETURN), static_cast<UINT>(VK_TAB), static_cast<UINT>(VK_F1),
                  static_cast<UINT>(VK_F5), static_cast<UINT>(VK_F6), static_cast<UINT>('A')})
    qv::testkit::press_key(vk);
  EXPECT_EQ(Keys(), (std::vector<WPARAM>{VK_RETURN, VK_TAB, VK_F1, VK_F5}));
  // The edit still gets its keys.
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, "a");
  // With this answer a dialog leaves Enter and Tab to the edit instead of using them itself.
  EXPECT_TRUE(edit.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS);
}

TEST_F(TipEditTest, NoTooltipTimerWithoutHelpBubbles) {
  edit.SetTipText("Rechercher");
  // The option changes twice on the same edit, so the edit cannot read it once at creation and
  // keep it.
  SetInfoBulle(0);
  POINT p = qv::testkit::client_point(edit.m_hWnd, 5, 5);
  qv::testkit::move_to(p.x, p.y);
  // Timer 1 was not started: killing it fails.
  EXPECT_FALSE(::KillTimer(edit.m_hWnd, 1));
  SetInfoBulle(1);
  // One pixel further makes a new mouse move. KillTimer succeeds only for an existing timer, so it
  // is the check and stops the timer too.
  qv::testkit::move_to(p.x + 1, p.y);
  EXPECT_TRUE(::KillTimer(edit.m_hWnd, 1));
}

}  // namespace
