// The CDC family over the GDI.

#include <gtest/gtest.h>

#include <vector>

#include "gdi/gdi.h"
#include "mfc/CDC.h"
#include "mfc/CGdiObject.h"
#include "mfc/SharedMemoryDC.h"
#include "user/usergdi.h"

namespace {

// A memory DC with a 32 bpp bitmap of w x h, white.
struct Canvas {
  CDC dc;
  CBitmap bm;
  CBitmap* old = nullptr;
  Canvas(int w, int h) {
    CDC* screen = CDC::FromHandle(GetDC(nullptr));
    EXPECT_TRUE(dc.CreateCompatibleDC(screen));
    EXPECT_TRUE(bm.CreateCompatibleBitmap(screen, w, h));
    ReleaseDC(nullptr, screen->Detach());
    old = dc.SelectObject(&bm);
    dc.PatBlt(0, 0, w, h, WHITENESS);
  }
  ~Canvas() { dc.SelectObject(old); }
};

TEST(CDCTest, SelectObjectReturnsThePreviousObject) {
  Canvas c(4, 4);
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* old = c.dc.SelectObject(&red);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
  EXPECT_TRUE(old->IsKindOf(RUNTIME_CLASS(CPen)));
  EXPECT_EQ(c.dc.GetCurrentPen(), &red) << "the attached object, not a wrapper";
  c.dc.MoveTo(0, 1);
  c.dc.LineTo(4, 1);
  EXPECT_EQ(c.dc.GetPixel(2, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.dc.SelectObject(old), &red);
  CGdiObject* prev = c.dc.SelectStockObject(BLACK_BRUSH);
  EXPECT_EQ(prev->m_hObject, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(prev->IsKindOf(RUNTIME_CLASS(CBrush)));
}

TEST(CDCTest, TemporaryWrappersNeverDeleteTheirHandles) {
  HBRUSH h = CreateSolidBrush(RGB(1, 2, 3));
  CBrush* tmp = CBrush::FromHandle(h);
  ASSERT_NE(tmp, nullptr);
  EXPECT_EQ(CBrush::FromHandle(h), tmp);
  CGdiObject::DeleteTempMap();
  EXPECT_EQ(GetObjectType(h), DWORD(OBJ_BRUSH));
  {
    CBrush owner;
    owner.Attach(h);
    EXPECT_EQ(CBrush::FromHandle(h), &owner);
  }
  EXPECT_EQ(GetObjectType(h), 0u) << "an attached object deletes its handle";

  HDC raw = CreateCompatibleDC(nullptr);
  CDC* t = CDC::FromHandle(raw);
  EXPECT_EQ(t->GetSafeHdc(), raw);
  CDC::DeleteTempMap();
  EXPECT_EQ(GetObjectType(raw), DWORD(OBJ_MEMDC));
  {
    CDC owner;
    owner.Attach(raw);
    EXPECT_EQ(owner.Detach(), raw);
  }
  EXPECT_EQ(GetObjectType(raw), DWORD(OBJ_MEMDC));
  {
    CDC owner;
    owner.Attach(raw);
  }
  EXPECT_EQ(GetObjectType(raw), 0u);
}

TEST(CDCTest, FillSolidRectAndDraw3dRect) {
  Canvas c(6, 5);
  c.dc.FillSolidRect(1, 1, 3, 2, RGB(10, 20, 30));
  EXPECT_EQ(c.dc.GetPixel(1, 1), RGB(10, 20, 30));
  EXPECT_EQ(c.dc.GetPixel(3, 2), RGB(10, 20, 30));
  EXPECT_EQ(c.dc.GetPixel(4, 2), RGB(255, 255, 255));
  EXPECT_EQ(c.dc.GetBkColor(), RGB(10, 20, 30)) << "left as the background colour";
  const COLORREF tl = RGB(255, 0, 0), br = RGB(0, 0, 255);
  c.dc.Draw3dRect(0, 0, 6, 5, tl, br);
  EXPECT_EQ(c.dc.GetPixel(0, 0), tl);
  EXPECT_EQ(c.dc.GetPixel(4, 0), tl);
  EXPECT_EQ(c.dc.GetPixel(5, 0), br);
  EXPECT_EQ(c.dc.GetPixel(0, 3), tl);
  EXPECT_EQ(c.dc.GetPixel(0, 4), br);
  EXPECT_EQ(c.dc.GetPixel(5, 4), br);
  EXPECT_EQ(c.dc.GetPixel(2, 2), RGB(10, 20, 30));
}

TEST(CDCTest, BlitsClipAndOrigins) {
  Canvas src(2, 2), dst(4, 4);
  src.dc.FillSolidRect(0, 0, 2, 2, RGB(0, 128, 0));
  EXPECT_TRUE(dst.dc.BitBlt(1, 1, 2, 2, &src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.dc.GetPixel(1, 1), RGB(0, 128, 0));
  EXPECT_EQ(dst.dc.GetPixel(0, 0), RGB(255, 255, 255));
  CPoint old = dst.dc.SetViewportOrg(1, 1);
  EXPECT_EQ(old, CPoint(0, 0));
  EXPECT_EQ(dst.dc.GetPixel(0, 0), RGB(0, 128, 0));
  CRect box;
  dst.dc.IntersectClipRect(0, 0, 1, 1);
  EXPECT_EQ(dst.dc.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(0, 0, 1, 1));
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 4, 4);
  EXPECT_EQ(dst.dc.SelectClipRgn(&rgn), SIMPLEREGION);
  EXPECT_EQ(dst.dc.SelectClipRgn(nullptr), SIMPLEREGION);
}

TEST(CDCTest, FontsThroughCFont) {
  CFont f;
  ASSERT_TRUE(f.CreatePointFont(100, "Arial"));
  LOGFONT lf{};
  ASSERT_EQ(f.GetLogFont(&lf), int(sizeof(LOGFONT)));
  EXPECT_EQ(lf.lfHeight, -13);  // 10 points at 96 dpi
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  Canvas c(2, 2);
  CFont* old = c.dc.SelectObject(&f);
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->IsKindOf(RUNTIME_CLASS(CFont)));
  EXPECT_EQ(c.dc.GetCurrentFont(), &f);
  c.dc.SelectObject(old);
}

TEST(CDCTest, BitmapsRegionsAndPalettes) {
  CBitmap check;
  ASSERT_TRUE(check.LoadOEMBitmap(OBM_CHECK));
  BITMAP bm;
  ASSERT_TRUE(check.GetBitmap(&bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  CBitmap none;
  EXPECT_FALSE(none.LoadBitmap(101));

  CRgn a, b, d;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateEllipticRgn(5, 5, 15, 15);
  d.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(d.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(d.PtInRegion(12, 10));
  EXPECT_FALSE(d.PtInRegion(14, 5));
  CRgn copy;
  copy.CreateRectRgn(0, 0, 0, 0);
  copy.CopyRgn(&d);
  EXPECT_TRUE(copy.EqualRgn(&d));
  copy.OffsetRgn(1, 0);
  EXPECT_FALSE(copy.EqualRgn(&d));
  int n = d.GetRegionData(nullptr, 0);
  std::vector<char> buf(static_cast<size_t>(n));
  ASSERT_EQ(d.GetRegionData(reinterpret_cast<RGNDATA*>(buf.data()), n), n);
  CRgn back;
  ASSERT_TRUE(back.CreateFromData(nullptr, n, reinterpret_cast<RGNDATA*>(buf.data())));
  EXPECT_TRUE(back.EqualRgn(&d));

  struct {
    LOGPALETTE lp;
    PALETTEENTRY more[1];
  } pal{};
  pal.lp.palVersion = 0x300;
  pal.lp.palNumEntries = 2;
  PALETTEENTRY* e = pal.lp.palPalEntry;
  e[0] = PALETTEENTRY{0, 0, 0, 0};
  e[1] = PALETTEENTRY{200, 200, 200, 0};
  CPalette p;
  ASSERT_TRUE(p.CreatePalette(&pal.lp));
  EXPECT_EQ(p.GetEntryCount(), 2);
  EXPECT_EQ(p.GetNearestPaletteIndex(RGB(180, 180, 180)), 1u);
  Canvas c(1, 1);
  CPalette* old = c.dc.SelectPalette(&p, FALSE);
  EXPECT_EQ(old->m_hObject, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(c.dc.RealizePalette(), 0u);
  c.dc.SelectPalette(old, FALSE);
}

TEST(CDCTest, CompatibleBitmapOfAFreshMemoryDCIsMonochrome) {
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  CBitmap b;
  ASSERT_TRUE(b.CreateCompatibleBitmap(&mem, 8, 8));
  BITMAP bm;
  b.GetBitmap(&bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(mem.GetDeviceCaps(LOGPIXELSX), 96);
}

// The kept back buffer: the same bitmap for every paint that fits, grown
// to cover the largest request, its pixels left as the last paint left
// them; a nested paint, a DIB section target and a request above the cap
// each get a fresh black bitmap of their own.
TEST(CDCTest, SharedMemoryDCKeepsOneBitmapForThePaintsThatFit) {
  Canvas target(8, 8);
  auto bitmapOf = [](CDC* dc) { return GetCurrentObject(dc->GetSafeHdc(), OBJ_BITMAP); };
  HGDIOBJ kept = nullptr;
  {
    qv::mfc::SharedMemoryDC a(&target.dc, 300, 100);
    ASSERT_NE(a.dc(), nullptr);
    EXPECT_TRUE(a.shared());
    a.dc()->FillSolidRect(0, 0, 300, 100, RGB(1, 2, 3));
    {
      qv::mfc::SharedMemoryDC nested(&target.dc, 10, 10);
      ASSERT_NE(nested.dc(), nullptr);
      EXPECT_FALSE(nested.shared());
      EXPECT_EQ(nested.dc()->GetPixel(5, 5), RGB(0, 0, 0));
    }
    kept = bitmapOf(a.dc());
  }
  {
    // Smaller: the same bitmap and the last paint's pixels.
    qv::mfc::SharedMemoryDC b(&target.dc, 50, 50);
    EXPECT_TRUE(b.shared());
    EXPECT_EQ(bitmapOf(b.dc()), kept);
    EXPECT_EQ(b.dc()->GetPixel(40, 40), RGB(1, 2, 3));
  }
  {
    // Taller: grown to 300 x 200 at once.
    qv::mfc::SharedMemoryDC c(&target.dc, 100, 200);
    EXPECT_TRUE(c.shared());
    BITMAP bm{};
    ASSERT_TRUE(GetObject(bitmapOf(c.dc()), sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 300);
    EXPECT_EQ(bm.bmHeight, 200);
    kept = bitmapOf(c.dc());
  }
  {
    qv::mfc::SharedMemoryDC d(&target.dc, 300, 200);
    EXPECT_EQ(bitmapOf(d.dc()), kept);
  }
  {
    qv::mfc::SharedMemoryDC huge(&target.dc, 5000, 4000);
    EXPECT_FALSE(huge.shared());
  }
  // A DIB section target: a bitmap of its own format.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 8;
  info.bmiHeader.biHeight = 8;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  CDC dibDC;
  ASSERT_TRUE(dibDC.CreateCompatibleDC(&target.dc));
  HGDIOBJ old = SelectObject(dibDC.GetSafeHdc(), dib);
  {
    qv::mfc::SharedMemoryDC e(&dibDC, 20, 20);
    ASSERT_NE(e.dc(), nullptr);
    EXPECT_FALSE(e.shared());
    BITMAP bm{};
    ASSERT_TRUE(GetObject(bitmapOf(e.dc()), sizeof bm, &bm));
    EXPECT_EQ(bm.bmBitsPixel, 24);
  }
  SelectObject(dibDC.GetSafeHdc(), old);
  DeleteObject(dib);
}

}  // namespace
