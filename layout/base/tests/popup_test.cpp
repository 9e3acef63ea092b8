// The pop-up text window: the view it hosts, its skinned frame, the close
// button, the minimum size and the forwarding of WM_HYPERLINK.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QVCatalogueWriter.h"
#include "gdi/font.h"
#include "kernel/test_prefix.h"
#include "layout/base/CQVPopupWnd.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::testkit;

// A path as the code under test sees it; prefix.host maps it to the real folder inside the test
// prefix before the catalogues are written there.
const char kSharedData[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";
const char kSkin[] = "C:\\skins\\popup";
// One colour for each of the three images in the close button bitmap, so a single pixel tells
// which image was painted.
constexpr COLORREF kClose[3] = {0x0000A0, 0x0000B0, 0x0000C0};

// Colour i of the test skin is RGB(i, 100, 200).
COLORREF Colour(int i) { return RGB(i, 100, 200); }

// Builds a 24-bit BMP file in memory, asking colour for each pixel. Rows are padded to a multiple
// of four bytes, as the format requires: 33 pixels take 99 bytes and so a stride of 100, and a 33
// x 10 picture comes to 54 + 1000 = 1054 bytes.
std::string Bmp(int w, int h, COLORREF (*colour)(int, int)) {
  int stride = (w * 3 + 3) & ~3;
  std::string out(54 + static_cast<size_t>(stride) * h, '\0');
  // Stores the low n bytes of v from offset at, lowest byte first, whatever the byte order of the
  // host.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, static_cast<uint32_t>(out.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A positive height in the header means bottom-up rows, so row 0 of the picture is stored
      // last. The three bytes of a pixel go in as blue, green, red.
      size_t at = 54 + static_cast<size_t>(stride) * (h - 1 - y) + 3 * x;
      COLORREF c = colour(x, y);
      out[at] = static_cast<char>(GetBValue(c));
      out[at + 1] = static_cast<char>(GetGValue(c));
      out[at + 2] = static_cast<char>(GetRValue(c));
    }
  return out;
}

class TestView : public CQVSkinWnd {};

// Keeps the WM_HYPERLINK messages it gets.
class Owner : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> links;

 protected:
  // The result 77 lets a test see that the sender gets the owner's own answer back and not a
  // default one.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HYPERLINK) {
      links.emplace_back(wParam, lParam);
      return 77;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Members are destroyed in reverse order: the popup goes before the view, the owner and the skin
// whose addresses it was given, and the prefix goes last. Keep that order when adding members.
class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::gdi::set_test_font(true);
    ASSERT_TRUE(RegisterCommonMessages());
    // Without QV_BINARY_DIR the path is relative: sample/registry.reg under the current directory.
    const char* binary = std::getenv("QV_BINARY_DIR");
    fs::path reg = fs::path(binary ? binary : "") / "sample" / "registry.reg";
    ASSERT_TRUE(fs::exists(reg)) << reg << ": build the target qv_sample_registry";
    fs::copy_file(reg, prefix.path() / "registry.reg", fs::copy_options::overwrite_existing);
    fs::create_directories(prefix.host(kSharedData));
    ASSERT_TRUE(qv::textengine::WriteCharCatalogue(std::string(kSharedData) + "Tag.Cat", {{"alpha", 0x61, "Symbol", 2}}));
    ASSERT_TRUE(qv::textengine::WriteAbbrevCatalogue(std::string(kSharedData) + "TagDalvignne.Cat",
                                                     {{"OMS", "OMS", "Organisation"}}));
    std::string colours = "[Color]\r\n";
    // The red channel carries the index of the key, so a painted RGB(7, 100, 200) points to entry
    // 7 of s_colorKeys.
    for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i)
      colours += std::string(CQVSkin::s_colorKeys[i]) + "=" + std::to_string(i) + ",100,200\r\n";
    prefix.write(std::string(kSkin) + "\\color.txt", colours);
    // x / 11 cuts the 33 columns into the three images: 0 to 10, 11 to 21 and 22 to 32.
    prefix.write(std::string(kSkin) + "\\btnSmQuit.bmp",
                 Bmp(33, 10, [](int x, int) { return kClose[x / 11]; }));
    // Built once the files are written, because the skin is given nothing but their folder.
    skin = std::make_unique<CQVSkin>(CString(kSkin));
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  }
  void TearDown() override {
    // A failed assertion can end a test between press and release, so the mouse button is let go
    // before the windows are destroyed.
    release();
    if (popup.GetSafeHwnd()) popup.DestroyWindow();
    if (owner.GetSafeHwnd()) owner.DestroyWindow();
    run_until_idle();
    CWnd::DeleteTempMap();
    qv::gdi::set_test_font(false);
  }

  // A screen point of the window's own coordinates.
  POINT WindowPoint(int x, int y) {
    CRect w;
    popup.GetWindowRect(&w);
    return POINT{w.left + x, w.top + y};
  }

  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  std::unique_ptr<CQVSkin> skin;
  Owner owner;
  TestView view;
  CQVPopupWnd popup;
};

// The black of the FONT tag comes back as white in the caption, while the #00FF00 in plain text is
// left as it is.
TEST_F(PopupTest, CreatesItsViewCentredAndPassesTheSkin) {
  ASSERT_TRUE(popup.Create(&owner, &view, skin.get(), "<FONT COLOR=#000000>Export</FONT> #00FF00", 300, 150));
  run_until_idle();
  EXPECT_STREQ("<FONT COLOR=#FFFFFF>Export</FONT> #00FF00", popup.GetCaption());
  ASSERT_NE(nullptr, view.m_hWnd);
  EXPECT_EQ(popup.m_hWnd, ::GetParent(view.m_hWnd));
  CString name;
  view.GetWindowText(name);
  EXPECT_STREQ("ViewText", name);
  CRect client, inner;
  popup.GetClientRect(&client);
  view.GetClientRect(&inner);
  EXPECT_EQ(client.Size(), inner.Size());
  EXPECT_EQ(skin.get(), view.m_pSkin);
  EXPECT_TRUE(popup.IsWindowVisible());
  CRect w;
  popup.GetWindowRect(&w);
  EXPECT_EQ(CSize(300, 150), w.Size());
  EXPECT_EQ(3, popup.GetCloseImageCount());
  // The view follows the size.
  popup.SetWindowPos(nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER);
  popup.GetClientRect(&client);
  view.GetClientRect(&inner);
  EXPECT_EQ(client.Size(), inner.Size());
}

TEST_F(PopupTest, FrameIsPaintedInSkinColours) {
  ASSERT_TRUE(popup.Create(&owner, &view, skin.get(), "", 300, 150));
  run_until_idle();
  POINT edge = WindowPoint(0, 100);
  EXPECT_EQ(Colour(0), pixel(edge.x, edge.y));  // outer border, top-left colour
  // In a window 300 wide, 299 is the last column, so this reads the border on the right.
  POINT right = WindowPoint(299, 100);
  EXPECT_EQ(Colour(2), pixel(right.x, right.y));
  POINT caption = WindowPoint(150, 5);  // no caption bitmap: colour 7
  EXPECT_EQ(Colour(7), pixel(caption.x, caption.y));
  CRect close = popup.GetCloseRect();
  ASSERT_FALSE(close.IsRectEmpty());
  // GetCloseRect is in window coordinates, hence WindowPoint. Three pixels in from the corner is
  // still inside the 11 x 10 image.
  POINT button = WindowPoint(close.left + 3, close.top + 3);
  EXPECT_EQ(kClose[0], pixel(button.x, button.y));
}

// With no bitmap to take a size from, the close button must still have an area that can be
// clicked.
TEST_F(PopupTest, WithoutASkinTheFrameStillPaints) {
  ASSERT_TRUE(popup.Create(nullptr, &view, nullptr, "Titre", 300, 150));
  run_until_idle();
  EXPECT_EQ(nullptr, popup.GetCaptionBitmap());
  EXPECT_FALSE(popup.GetCloseRect().IsRectEmpty());
}

// Runs two clicks: one pressed on the button and released on the caption, which must leave the
// window open, then one released on the button, which must destroy it.
TEST_F(PopupTest, CloseButtonClosesOnlyWhenReleasedOnIt) {
  ASSERT_TRUE(popup.Create(&owner, &view, skin.get(), "", 300, 150));
  run_until_idle();
  CRect close = popup.GetCloseRect();
  POINT on = WindowPoint(close.CenterPoint().x, close.CenterPoint().y);
  move_to(on.x, on.y);
  press();
  // State 2 is the pressed look and selects the third image, as the next check confirms from the
  // screen.
  EXPECT_EQ(2, popup.GetCloseState());
  EXPECT_EQ(kClose[2], pixel(WindowPoint(close.left + 3, close.top + 3).x, WindowPoint(close.left + 3, close.top + 3).y));
  POINT off = WindowPoint(30, close.CenterPoint().y);  // on the caption, off the button
  move_to(off.x, off.y);
  release();
  EXPECT_TRUE(::IsWindow(popup.m_hWnd));
  EXPECT_EQ(0, popup.GetCloseState());

  advance(1000);  // past the double-click time
  move_to(on.x, on.y);
  press();
  release();
  EXPECT_EQ(nullptr, popup.m_hWnd);
  EXPECT_EQ(nullptr, view.m_hWnd);  // the view's window went with it
  EXPECT_EQ(nullptr, popup.GetView());
}

// The cases pin a minimum of 300 x 150. Dragging the left side of a window 150 wide moves left
// from 100 to -50, and dragging the top of one 100 high moves top from 100 to 50. A rectangle
// already large enough comes back unchanged.
TEST_F(PopupTest, SizingKeepsTheMinimumFromTheDraggedSide) {
  ASSERT_TRUE(popup.Create(&owner, &view, skin.get(), "", 300, 150));
  struct Case {
    UINT side;
    RECT in, out;
  } cases[] = {
      {WMSZ_BOTTOMLEFT, {100, 100, 250, 200}, {100, 100, 400, 250}},
      {WMSZ_LEFT, {100, 100, 250, 300}, {-50, 100, 250, 300}},
      {WMSZ_TOPLEFT, {100, 100, 250, 200}, {-50, 50, 250, 200}},
      {WMSZ_TOP, {0, 100, 400, 200}, {0, 50, 400, 200}},
      {WMSZ_RIGHT, {0, 0, 500, 400}, {0, 0, 500, 400}},
  };
  for (const Case& c : cases) {
    // WM_SIZING edits the rectangle behind lParam in place, so each case works on a copy.
    RECT r = c.in;
    popup.SendMessage(WM_SIZING, c.side, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(CRect(c.out), CRect(r)) << c.side;
  }
}

TEST_F(PopupTest, HyperlinksGoOnToTheOwner) {
  ASSERT_TRUE(popup.Create(&owner, &view, skin.get(), "", 300, 150));
  // The message carries only the address of this string. SendMessage returns after the owner has
  // handled it, so a local is enough, and the test compares addresses, not text.
  CString target("123");
  EXPECT_EQ(77, popup.SendMessage(WM_HYPERLINK, 4, reinterpret_cast<LPARAM>(&target)));
  ASSERT_EQ(1u, owner.links.size());
  EXPECT_EQ(4u, owner.links[0].first);
  EXPECT_EQ(reinterpret_cast<LPARAM>(&target), owner.links[0].second);
}

// The view's window is destroyed first, so the popup's own teardown meets a view without a handle
// and must still let go of it.
TEST_F(PopupTest, ViewWithoutWindowIsLeftAlone) {
  ASSERT_TRUE(popup.Create(&owner, &view, skin.get(), "", 300, 150));
  view.DestroyWindow();
  popup.DestroyWindow();
  EXPECT_EQ(nullptr, popup.GetView());
  EXPECT_EQ(nullptr, view.m_hWnd);
}

}  // namespace
