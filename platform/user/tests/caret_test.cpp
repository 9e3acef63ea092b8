// Carets: creation, position, nested hiding, blinking on the virtual clock,
// hiding around painting and on focus loss, and destruction with the window.

#include "wintest.h"

namespace {

using namespace wintest;
using qv::testkit::advance;
using qv::testkit::client_pixel;
using qv::testkit::run_until_idle;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class CaretTest : public WindowTest {
 protected:
  HWND make_focused() {
    HWND h = popup(50, 50, 100, 80);
    SetFocus(h);
    run_until_idle();
    return h;
  }
  void TearDown() override {
    DestroyCaret();
    SetCaretBlinkTime(530);
    WindowTest::TearDown();
  }
};

TEST_F(CaretTest, CreatePositionAndNestedHiding) {
  HWND h = make_focused();
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  POINT pt;
  EXPECT_FALSE(GetCaretPos(&pt));
  EXPECT_FALSE(ShowCaret(h));
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
  ASSERT_TRUE(SetCaretPos(5, 6));
  ASSERT_TRUE(GetCaretPos(&pt));
  EXPECT_EQ(pt.x, 5);
  EXPECT_EQ(pt.y, 6);
  // Created hidden.
  EXPECT_EQ(client_pixel(h, 5, 6), kWhite);
  ASSERT_TRUE(ShowCaret(h));
  EXPECT_EQ(client_pixel(h, 5, 6), kBlack);
  EXPECT_EQ(client_pixel(h, 6, 15), kBlack);
  EXPECT_EQ(client_pixel(h, 7, 6), kWhite);
  EXPECT_EQ(client_pixel(h, 5, 16), kWhite);
  // Hiding is cumulative.
  EXPECT_TRUE(HideCaret(h));
  EXPECT_TRUE(HideCaret(nullptr));
  EXPECT_EQ(client_pixel(h, 5, 6), kWhite);
  EXPECT_TRUE(ShowCaret(h));
  EXPECT_EQ(client_pixel(h, 5, 6), kWhite);
  EXPECT_TRUE(ShowCaret(nullptr));
  EXPECT_EQ(client_pixel(h, 5, 6), kBlack);
  // Extra ShowCaret calls do not stack up.
  EXPECT_TRUE(ShowCaret(h));
  EXPECT_TRUE(HideCaret(h));
  EXPECT_EQ(client_pixel(h, 5, 6), kWhite);
  EXPECT_TRUE(ShowCaret(h));
  // Moving takes the caret off its old place.
  EXPECT_TRUE(SetCaretPos(20, 30));
  EXPECT_EQ(client_pixel(h, 5, 6), kWhite);
  EXPECT_EQ(client_pixel(h, 20, 30), kBlack);
  // Another window does not own it.
  HWND other = popup(300, 50, 50, 50);
  EXPECT_FALSE(ShowCaret(other));
  EXPECT_FALSE(HideCaret(other));
  EXPECT_TRUE(DestroyCaret());
  EXPECT_EQ(client_pixel(h, 20, 30), kWhite);
  EXPECT_FALSE(DestroyCaret());
}

TEST_F(CaretTest, BlinksOnTheVirtualClock) {
  HWND h = make_focused();
  ASSERT_TRUE(CreateCaret(h, nullptr, 3, 8));
  SetCaretPos(10, 10);
  ShowCaret(h);
  EXPECT_EQ(client_pixel(h, 10, 10), kBlack);
  advance(529);
  EXPECT_EQ(client_pixel(h, 10, 10), kBlack);
  advance(1);
  EXPECT_EQ(client_pixel(h, 10, 10), kWhite);
  advance(530);
  EXPECT_EQ(client_pixel(h, 12, 17), kBlack);
  // A move puts it on at once and restarts the period.
  advance(300);
  SetCaretPos(40, 10);
  EXPECT_EQ(client_pixel(h, 10, 10), kWhite);
  EXPECT_EQ(client_pixel(h, 40, 10), kBlack);
  advance(529);
  EXPECT_EQ(client_pixel(h, 40, 10), kBlack);
  advance(1);
  EXPECT_EQ(client_pixel(h, 40, 10), kWhite);
  // The blink time applies to the running caret.
  SetCaretBlinkTime(100);
  EXPECT_EQ(GetCaretBlinkTime(), 100u);
  advance(100);
  EXPECT_EQ(client_pixel(h, 40, 10), kBlack);
  advance(100);
  EXPECT_EQ(client_pixel(h, 40, 10), kWhite);
  // A hidden caret does not blink.
  HideCaret(h);
  advance(1000);
  EXPECT_EQ(client_pixel(h, 40, 10), kWhite);
}

TEST_F(CaretTest, GrayAndBitmapShapes) {
  HWND h = make_focused();
  ASSERT_TRUE(CreateCaret(h, reinterpret_cast<HBITMAP>(1), 4, 4));
  SetCaretPos(10, 10);
  ShowCaret(h);
  // Every other pixel is inverted.
  EXPECT_EQ(client_pixel(h, 10, 10), kBlack);
  EXPECT_EQ(client_pixel(h, 11, 10), kWhite);
  EXPECT_EQ(client_pixel(h, 10, 11), kWhite);
  EXPECT_EQ(client_pixel(h, 11, 11), kBlack);
  advance(530);
  EXPECT_EQ(client_pixel(h, 10, 10), kWhite);
  // A bitmap inverts its white bits only: rows 0xF0, 0x0F.
  const BYTE bits[] = {0xF0, 0, 0x0F, 0};
  HBITMAP bm = CreateBitmap(8, 2, 1, 1, bits);
  ASSERT_TRUE(CreateCaret(h, bm, 0, 0));
  SetCaretPos(30, 30);
  ShowCaret(h);
  EXPECT_EQ(client_pixel(h, 30, 30), kBlack);
  EXPECT_EQ(client_pixel(h, 34, 30), kWhite);
  EXPECT_EQ(client_pixel(h, 30, 31), kWhite);
  EXPECT_EQ(client_pixel(h, 37, 31), kBlack);
  EXPECT_EQ(client_pixel(h, 30, 32), kWhite);
  DestroyCaret();
  EXPECT_EQ(client_pixel(h, 30, 30), kWhite);
  EXPECT_EQ(client_pixel(h, 37, 31), kWhite);
  DeleteObject(bm);
}

TEST_F(CaretTest, HiddenWhilePainting) {
  HWND h = make_focused();
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
  SetCaretPos(5, 6);
  ShowCaret(h);
  std::optional<COLORREF> during;
  g_handler = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (w != h || m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    during = client_pixel(w, 5, 6);
    EndPaint(w, &ps);
    return 0;
  };
  // The painted part does not cover the caret: its pixels stay right.
  RECT rc{50, 50, 60, 60};
  InvalidateRect(h, &rc, TRUE);
  run_until_idle();
  ASSERT_TRUE(during.has_value());
  EXPECT_EQ(*during, kWhite);
  EXPECT_EQ(client_pixel(h, 5, 6), kBlack);
  // Painting over the caret leaves it drawn once, not twice.
  InvalidateRect(h, nullptr, TRUE);
  run_until_idle();
  EXPECT_EQ(client_pixel(h, 5, 6), kBlack);
  advance(530);
  EXPECT_EQ(client_pixel(h, 5, 6), kWhite);
}

TEST_F(CaretTest, OffWithoutFocusAndDestroyedWithItsWindow) {
  HWND h = make_focused();
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
  SetCaretPos(5, 6);
  ShowCaret(h);
  SetFocus(nullptr);
  advance(530);
  EXPECT_EQ(client_pixel(h, 5, 6), kWhite);
  advance(530);
  EXPECT_EQ(client_pixel(h, 5, 6), kWhite);
  SetFocus(h);
  advance(530);
  EXPECT_EQ(client_pixel(h, 5, 6), kBlack);
  DestroyWindow(h);
  POINT pt;
  EXPECT_FALSE(GetCaretPos(&pt));
  EXPECT_FALSE(ShowCaret(nullptr));
  EXPECT_FALSE(DestroyCaret());
  // A new caret of another window replaces the old one.
  HWND a = make_focused();
  HWND b = popup(300, 50, 60, 60);
  ASSERT_TRUE(CreateCaret(a, nullptr, 2, 10));
  ShowCaret(a);
  EXPECT_EQ(client_pixel(a, 0, 0), kBlack);
  ASSERT_TRUE(CreateCaret(b, nullptr, 2, 10));
  EXPECT_EQ(client_pixel(a, 0, 0), kWhite);
  EXPECT_FALSE(ShowCaret(a));
  EXPECT_TRUE(ShowCaret(b));
}

}  // namespace

namespace {

using namespace wintest;

TEST_F(WindowTest, CaretStaysPutWhenTheWindowScrolls) {
  HWND h = popup(50, 50, 100, 80);
  SetFocus(h);
  qv::testkit::run_until_idle();
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
  SetCaretPos(5, 20);
  ShowCaret(h);
  ScrollWindowEx(h, 0, -10, nullptr, nullptr, nullptr, nullptr, 0);
  // Not carried up with the pixels, still on at its place.
  EXPECT_EQ(qv::testkit::client_pixel(h, 5, 10), RGB(255, 255, 255));
  EXPECT_EQ(qv::testkit::client_pixel(h, 5, 20), RGB(0, 0, 0));
  DestroyCaret();
  EXPECT_EQ(qv::testkit::client_pixel(h, 5, 20), RGB(255, 255, 255));
}

}  // namespace
