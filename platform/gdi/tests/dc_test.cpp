// Device contexts and objects: creation, capabilities, selection rules,
// handle checks, the screen.

#include <gtest/gtest.h>

#include <thread>

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "gdi/wingdi.h"
#include "gdi_test_util.h"

using qv::gdi::test::fill_rect;
using qv::gdi::test::TestDC;

namespace {

TEST(DCTest, ScreenCapabilities) {
  HDC s = qv::gdi::create_display_dc(POINT{0, 0}, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(GetDeviceCaps(s, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(s, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(s, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(s, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(s, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_NE(GetDeviceCaps(s, RASTERCAPS) & RC_STRETCHBLT, 0);
  EXPECT_EQ(GetDeviceCaps(s, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(s, SIZEPALETTE), 0);
  EXPECT_EQ(GetDeviceCaps(s, TECHNOLOGY), DT_RASDISPLAY);
  SIZE sz = qv::gdi::screen_size();
  EXPECT_EQ(GetDeviceCaps(s, HORZRES), sz.cx);
  EXPECT_EQ(GetDeviceCaps(s, VERTRES), sz.cy);
  EXPECT_EQ(GetObjectType(s), DWORD(OBJ_DC));
  EXPECT_TRUE(DeleteDC(s));
}

TEST(DCTest, ScreenSizeIsConfigurableAndDrawable) {
  SIZE old = qv::gdi::screen_size();
  ASSERT_TRUE(qv::gdi::set_screen_size(64, 48));
  HDC s = qv::gdi::create_display_dc(POINT{0, 0}, nullptr);
  EXPECT_EQ(GetDeviceCaps(s, HORZRES), 64);
  RECT r{10, 10, 12, 12};
  fill_rect(s, r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  qv::gdi::FrameBuffer fb = qv::gdi::screen_framebuffer();
  EXPECT_EQ(fb.width, 64);
  const uint8_t* p = fb.bits + 10 * fb.stride + 4 * 10;
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[2], 255);
  DeleteDC(s);
  // A display DC placed like a window: origin and visible region.
  HRGN vis = CreateRectRgn(20, 20, 30, 30);
  HDC w = qv::gdi::create_display_dc(POINT{20, 20}, vis);
  RECT all{-100, -100, 100, 100};
  fill_rect(w, all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(fb.bits[20 * fb.stride + 4 * 20], 128);
  EXPECT_EQ(fb.bits[30 * fb.stride + 4 * 30], 0);
  EXPECT_EQ(fb.bits[19 * fb.stride + 4 * 19], 0);
  RECT box;
  GetClipBox(w, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  DeleteDC(w);
  DeleteObject(vis);
  EXPECT_FALSE(qv::gdi::set_screen_size(0, 10));
  ASSERT_TRUE(qv::gdi::set_screen_size(old.cx, old.cy));
}

TEST(DCTest, MemoryDCStartsWithMonochromeBitmap) {
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetObjectType(mem), DWORD(OBJ_MEMDC));
  HGDIOBJ bm = GetCurrentObject(mem, OBJ_BITMAP);
  BITMAP info;
  ASSERT_EQ(GetObject(bm, sizeof(info), &info), int(sizeof(BITMAP)));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmHeight, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // Compatible bitmaps of such a DC are monochrome; of the screen, colour.
  HBITMAP mono = CreateCompatibleBitmap(mem, 10, 10);
  GetObject(mono, sizeof(info), &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  HDC screen = qv::gdi::create_display_dc(POINT{0, 0}, nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 10, 10);
  GetObject(colour, sizeof(info), &info);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(info.bmWidthBytes, 40);
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 32);
  DeleteDC(screen);
  DeleteObject(mono);
  DeleteObject(colour);
  DeleteDC(mem);
}

TEST(DCTest, BitmapSelectionRules) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(a, bm);
  EXPECT_NE(old, nullptr);
  EXPECT_EQ(SelectObject(b, bm), nullptr) << "a bitmap is in one DC at a time";
  EXPECT_FALSE(DeleteObject(bm)) << "selected bitmaps are not deleted";
  EXPECT_EQ(SelectObject(a, old), bm);
  EXPECT_NE(SelectObject(b, bm), nullptr);
  DeleteDC(b);  // releases it
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_EQ(SelectObject(a, bm), nullptr) << "stale handle";
  EXPECT_EQ(GetObjectType(bm), 0u);
  DeleteDC(a);
  EXPECT_FALSE(DeleteDC(a));
  EXPECT_EQ(SetTextColor(a, 0), CLR_INVALID);
}

// A bitmap is refused deletion exactly while it is a live DC's surface,
// whichever way it got there or left.
TEST(DCTest, ABitmapIsDeletableOnceNoDCDrawsIntoIt) {
  HDC a = CreateCompatibleDC(nullptr);
  HBITMAP first = CreateBitmap(2, 2, 1, 32, nullptr), second = CreateBitmap(2, 2, 1, 32, nullptr);
  HGDIOBJ stock = SelectObject(a, first);
  ASSERT_EQ(SaveDC(a), 1);
  EXPECT_EQ(SelectObject(a, second), first);
  EXPECT_FALSE(DeleteObject(second));
  ASSERT_TRUE(RestoreDC(a, -1));  // first is the surface again
  EXPECT_FALSE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_EQ(SelectObject(a, stock), first);
  HDC b = CreateCompatibleDC(nullptr);
  EXPECT_NE(SelectObject(b, first), nullptr);
  EXPECT_FALSE(DeleteObject(first));
  DeleteDC(a);  // another DC's end changes nothing for b's surface
  EXPECT_FALSE(DeleteObject(first));
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(first));
}

TEST(DCTest, EachThreadSeesDeletionsAndItsOwnDCs) {
  // Lookups are cached per thread: alternating DCs must keep their own
  // state, and a DC deleted elsewhere must be refused here at once.
  TestDC a(1, 1), b(1, 1);
  SetTextColor(a.dc(), RGB(1, 0, 0));
  SetTextColor(b.dc(), RGB(0, 2, 0));
  EXPECT_EQ(GetTextColor(a.dc()), RGB(1, 0, 0));
  EXPECT_EQ(GetTextColor(b.dc()), RGB(0, 2, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  std::thread([dc] { EXPECT_TRUE(DeleteDC(dc)); }).join();
  EXPECT_EQ(GetTextColor(dc), CLR_INVALID);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST(DCTest, DeletingASelectedPenKeepsTheDCWorking) {
  TestDC d(3, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(d.dc(), pen);
  EXPECT_TRUE(DeleteObject(pen));
  MoveToEx(d.dc(), 0, 0, nullptr);
  LineTo(d.dc(), 3, 0);
  EXPECT_EQ(d.at(1, 0), RGB(255, 0, 0));
}

TEST(DCTest, StockObjects) {
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  EXPECT_EQ(GetObjectType(white), DWORD(OBJ_BRUSH));
  EXPECT_TRUE(DeleteObject(white));
  EXPECT_EQ(GetObjectType(white), DWORD(OBJ_BRUSH)) << "stock objects survive DeleteObject";
  LOGBRUSH lb;
  ASSERT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof(lb), &lb), int(sizeof(lb)));
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  GetObject(GetStockObject(NULL_BRUSH), sizeof(lb), &lb);
  EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
  EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
  LOGPEN lp;
  ASSERT_EQ(GetObject(GetStockObject(NULL_PEN), sizeof(lp), &lp), int(sizeof(lp)));
  EXPECT_EQ(lp.lopnStyle, UINT(PS_NULL));
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), DWORD(OBJ_PAL));
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
}

TEST(DCTest, AttributesAndModes) {
  TestDC d(1, 1);
  EXPECT_EQ(SetBkMode(d.dc(), TRANSPARENT), OPAQUE);
  EXPECT_EQ(GetBkMode(d.dc()), TRANSPARENT);
  EXPECT_EQ(SetBkMode(d.dc(), 7), 0);
  EXPECT_EQ(SetROP2(d.dc(), R2_XORPEN), R2_COPYPEN);
  EXPECT_EQ(GetROP2(d.dc()), R2_XORPEN);
  EXPECT_EQ(SetStretchBltMode(d.dc(), HALFTONE), BLACKONWHITE);
  EXPECT_EQ(GetStretchBltMode(d.dc()), HALFTONE);
  EXPECT_EQ(SetBkColor(d.dc(), RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(SetTextColor(d.dc(), PALETTERGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetMapMode(d.dc(), MM_TEXT), MM_TEXT);
  EXPECT_EQ(SetMapMode(d.dc(), MM_LOMETRIC), 0);
  EXPECT_EQ(GetMapMode(d.dc()), MM_TEXT);
  POINT old;
  OffsetViewportOrgEx(d.dc(), 3, 4, nullptr);
  OffsetViewportOrgEx(d.dc(), 1, 1, &old);
  EXPECT_EQ(old.x, 3);
  GetViewportOrgEx(d.dc(), &old);
  EXPECT_EQ(old.x, 4);
  EXPECT_EQ(old.y, 5);
}

TEST(DCTest, GetObjectOfPensAndBitmaps) {
  HPEN p = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  LOGPEN lp;
  EXPECT_EQ(GetObject(p, sizeof(lp), &lp), int(sizeof(lp)));
  EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  EXPECT_EQ(GetObject(p, 0, nullptr), int(sizeof(LOGPEN)));
  DeleteObject(p);
  HBITMAP b = CreateBitmap(3, 2, 1, 32, nullptr);
  DIBSECTION ds;
  // A device bitmap answers with a BITMAP even when asked for a DIBSECTION.
  EXPECT_EQ(GetObject(b, sizeof(ds), &ds), int(sizeof(BITMAP)));
  EXPECT_EQ(ds.dsBm.bmWidth, 3);
  EXPECT_EQ(ds.dsBm.bmBits, nullptr);
  DeleteObject(b);
  EXPECT_EQ(GetObject(b, sizeof(ds), &ds), 0);
}

}  // namespace
