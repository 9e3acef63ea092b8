// CImage: the extension table, bodies by type, pixel operations and drawing
// with a transparent index.

#include <gtest/gtest.h>

#include <string>

#include "dialogs/msgbox.h"
#include "imaging/CImage.h"
#include "imaging/CImageImplGIF.h"
#include "imaging/ImagingMessage.h"
#include "imaging_test_util.h"
#include "kernel/test_prefix.h"

using namespace qv::imaging;
using namespace qv::imaging::test;

namespace {

class CImageTest : public ::testing::Test {
 protected:
  void SetUp() override { qv::dialogs::clear_answered_message_boxes(); }
  qv::ScopedTestPrefix m_prefix;
};

TEST_F(CImageTest, ExtensionTable) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"a.bmp", 0}, {"a.BMP", 0}, {"x\\y.JPG", 1}, {"a.jpg", 1}, {"a.gif", 2}, {"a.Gif", 2},
               {"a.xpm", 3}, {"a.png", 4}, {"a.jpeg", -1}, {"a.", -1},  {"noext", -1}, {"a.tif", -1},
               {"a.b.gif", 2}, {"", -1},   {"a.aaa", -1}, {"a.zzz", -1}};
  for (const Case& c : cases) EXPECT_EQ(CImage::TypeFromFileName(c.name), c.type) << c.name;
}

TEST_F(CImageTest, UnknownTypesShowTheMessageAndStayInvalid) {
  for (const char* name : {"C:\\a.jpeg", "C:\\a.png", "C:\\a.xpm", "C:\\noext"}) {
    qv::dialogs::clear_answered_message_boxes();
    CImage img{CString(name)};
    EXPECT_FALSE(img.IsValid()) << name;
    auto shown = qv::dialogs::answered_message_boxes();
    ASSERT_EQ(shown.size(), 1u) << name;
    EXPECT_EQ(shown[0].text, "Unrecognized CImage format");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(img.GetWidth(), 0);
    EXPECT_EQ(img.GetIndexAt(0, 0), -1);
    EXPECT_FALSE(img.SaveAs("C:\\b.bmp", 0));
  }
}

TEST_F(CImageTest, LoadingTwiceReusesTheBodyAndReplacesThePixels) {
  CImage img(CString("C:\\a.bmp"), 0);
  img.Create(3, 2, 24, -1);
  img.SetColorAt(0, 0, 1, 2, 3);
  ASSERT_TRUE(img.SaveAs("C:\\a.bmp", 0));
  img.Create(5, 5, 24, -1);
  ASSERT_TRUE(img.SaveAs("C:\\b.bmp", 0));
  CImage pic(CString("C:\\a.bmp"));
  CImageImpl* body = pic.GetImpl();
  EXPECT_EQ(pic.GetWidth(), 3);
  ASSERT_TRUE(pic.Load("C:\\b.bmp", -1));
  EXPECT_EQ(pic.GetImpl(), body);
  EXPECT_EQ(pic.GetWidth(), 5);
  EXPECT_EQ(pic.GetFileName(), CString("C:\\b.bmp"));
}

TEST_F(CImageTest, PixelOperations) {
  CImage img(CString("C:\\a.bmp"), 0);
  img.Create(4, 3, 24, -1);
  EXPECT_EQ(img.GetColorFlags(), 2);
  EXPECT_EQ(img.GetRowBytes(), 12);
  EXPECT_EQ(img.GetIndexAt(1, 1), -1);
  EXPECT_FALSE(img.SetIndexAt(1, 1, 3));
  EXPECT_TRUE(img.SetColorAt(3, 2, 10, 20, 30));
  BYTE r, g, b;
  ASSERT_TRUE(img.GetColorAt(3, 2, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(10, 20, 30));
  EXPECT_FALSE(img.GetColorAt(4, 0, &r, &g, &b));
  EXPECT_FALSE(img.SetColorAt(-1, 0, 0, 0, 0));
  EXPECT_FALSE(img.ContainsPoint(0, 3));

  CImage pal(CString("C:\\p.bmp"), 0);
  pal.Create(5, 2, 4, -1);
  EXPECT_EQ(pal.GetColorFlags(), 0);
  EXPECT_EQ(pal.GetRowBytes(), 4);
  // Palette pictures without a palette cannot take colours.
  const BYTE rgb[6] = {0, 0, 0, 255, 255, 255};
  ASSERT_TRUE(pal.SetPaletteTriples(2, rgb));
  EXPECT_EQ(pal.GetColorFlags(), 3);
  EXPECT_TRUE(pal.SetColorAt(3, 1, 250, 250, 250));
  EXPECT_EQ(pal.GetIndexAt(3, 1), 1);
  EXPECT_EQ(pal.GetIndexAt(2, 1), 0);
  EXPECT_TRUE(pal.SetIndexAt(4, 0, 15));
  EXPECT_EQ(pal.GetIndexAt(4, 0), 15);
  EXPECT_EQ(pal.GetIndexAt(3, 0), 0);
  // A second palette: the message, then the new palette.
  ASSERT_TRUE(pal.SetPaletteTriples(2, rgb));
  auto shown = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "CImageImpl::imagePalette already exists!");
}

TEST_F(CImageTest, OwnPaletteGivenBackAfterAChange) {
  CImage img(CString("C:\\a.gif"), 2);
  img.Create(2, 1, 8, -1);
  const BYTE rgb[6] = {10, 10, 10, 20, 20, 20};
  ASSERT_TRUE(img.SetPaletteTriples(2, rgb));
  CImageImpl* body = img.GetImpl();
  CImagePalette* p = img.GetPalette();
  PALETTEENTRY white{255, 255, 255, 0};
  p->SetPaletteEntries(0, 1, &white);
  ASSERT_TRUE(body->SetPaletteHandle(p->GetHandle()));
  EXPECT_EQ(img.GetPalette(), p);
  BYTE r, g, b;
  ASSERT_TRUE(img.GetColorAt(0, 0, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(255, 255, 255));
}

TEST_F(CImageTest, SaveAsAnotherTypeMovesThePixels) {
  CImage img(CString("C:\\a.gif"), 2);
  img.Create(3, 3, 8, -1);
  const BYTE rgb[9] = {0, 0, 0, 255, 0, 0, 0, 0, 255};
  img.SetPaletteTriples(3, rgb);
  img.SetIndexAt(1, 1, 2);
  CImageImpl* before = img.GetImpl();
  ASSERT_TRUE(img.SaveAs("C:\\GifBuffer.bmp", -1));
  EXPECT_NE(img.GetImpl(), before);
  EXPECT_EQ(img.GetType(), 0);
  EXPECT_EQ(img.GetIndexAt(1, 1), 2);
  CImage back(CString("C:\\GifBuffer.bmp"));
  BYTE r, g, b;
  ASSERT_TRUE(back.GetColorAt(1, 1, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(0, 0, 255));
  // An unknown type keeps the old body.
  EXPECT_FALSE(img.SaveAs("C:\\x.tif", -1));
  EXPECT_TRUE(img.IsValid());
  EXPECT_EQ(img.GetIndexAt(1, 1), 2);
}

TEST_F(CImageTest, StretchDrawLeavesTransparentPixelsVisible) {
  GifSpec s;
  s.width = 3;
  s.height = 2;
  s.globalBits = 4;
  for (int i = 0; i < 16; ++i) s.globalTable.insert(s.globalTable.end(), {uint8_t(i * 10), 200, 100});
  s.transparent = 5;
  s.minCodeSize = 4;
  s.lzwData = PackCodes(4, {16, 5, 1, 2, 3, 5, 5, 17});
  Bytes gif = BuildGif(s);
  m_prefix.write("C:\\t.gif", std::string(gif.begin(), gif.end()));
  CImage img(CString("C:\\t.gif"));
  ASSERT_TRUE(img.IsValid());
  Surface dest(5, 4, RGB(7, 8, 9));
  HPALETTE old = SelectPalette(dest.dc(), img.GetPalette()->GetHandle(), TRUE);
  RealizePalette(dest.dc());
  ASSERT_TRUE(img.GetImpl()->StretchDrawDC(dest.dc(), 1, 1, -1, -1, 0, 0, -1, -1));
  SelectPalette(dest.dc(), old, TRUE);
  // Top row 5 1 2, bottom row 3 5 5; index i is (10 i, 200, 100).
  const int want[2][3] = {{-1, 1, 2}, {3, -1, -1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      COLORREF expect = want[y][x] < 0 ? RGB(7, 8, 9) : RGB(want[y][x] * 10, 200, 100);
      EXPECT_EQ(dest.at(1 + x, 1 + y), expect) << x << "," << y;
    }
  EXPECT_EQ(dest.at(0, 0), RGB(7, 8, 9));
  EXPECT_EQ(dest.at(4, 3), RGB(7, 8, 9));
  // The store is unchanged by the drawing.
  EXPECT_EQ(img.GetIndexAt(0, 1), 5);
  EXPECT_EQ(img.GetIndexAt(1, 1), 1);
  // Stretched twice as large.
  Surface big(6, 4, RGB(7, 8, 9));
  old = SelectPalette(big.dc(), img.GetPalette()->GetHandle(), TRUE);
  ASSERT_TRUE(img.GetImpl()->StretchDrawDC(big.dc(), 0, 0, 6, 4, 0, 0, 3, 2));
  SelectPalette(big.dc(), old, TRUE);
  EXPECT_EQ(big.at(0, 0), RGB(7, 8, 9));
  EXPECT_EQ(big.at(3, 1), RGB(10, 200, 100));
  EXPECT_EQ(big.at(5, 3), RGB(7, 8, 9));
  EXPECT_EQ(big.at(0, 3), RGB(30, 200, 100));
}

TEST_F(CImageTest, DrawCopiesThePicture) {
  CImage img(CString("C:\\a.bmp"), 0);
  img.Create(2, 2, 24, -1);
  img.SetColorAt(0, 1, 255, 0, 0);  // top left
  img.SetColorAt(1, 0, 0, 0, 255);  // bottom right
  Surface dest(4, 4, RGB(1, 1, 1));
  ASSERT_TRUE(img.GetImpl()->DrawDC(dest.dc(), 1, 1, -1, -1, 0, 0));
  EXPECT_EQ(dest.at(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(dest.at(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(dest.at(0, 0), RGB(1, 1, 1));
  EXPECT_TRUE(img.GetImpl()->DrawDC(nullptr, 0, 0, -1, -1, 0, 0));
  CImage empty(CString("C:\\none.bmp"), 0);
  EXPECT_FALSE(empty.GetImpl()->DrawDC(dest.dc(), 0, 0, -1, -1, 0, 0));
}

}  // namespace

// The class-library forms, as the text engine and the document display use
// them.
#include "mfc/CDC.h"
#include "mfc/CGdiObject.h"

namespace {

TEST_F(CImageTest, ClassLibraryForms) {
  GifSpec s;
  s.width = 2;
  s.height = 1;
  s.globalBits = 2;
  s.globalTable = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  s.transparent = 1;
  s.minCodeSize = 2;
  s.lzwData = PackCodes(2, {4, 2, 1, 5});
  Bytes gif = BuildGif(s);
  m_prefix.write("C:\\t.gif", std::string(gif.begin(), gif.end()));
  CImage img(CString("C:\\t.gif"));
  ASSERT_TRUE(img.IsValid());
  ASSERT_TRUE(img.GetPalette()->IsKindOf(RUNTIME_CLASS(CPalette)));

  Surface dest(3, 1, RGB(1, 2, 3));
  CDC dc;
  dc.Attach(dest.dc());
  HPALETTE old = SelectPalette(dest.dc(), img.GetPalette()->GetHandle(), TRUE);
  ASSERT_TRUE(img.StretchDraw(&dc, 0, 0, -1, -1, 0, 0, -1, -1));
  EXPECT_EQ(dest.at(0, 0), RGB(70, 80, 90));
  EXPECT_EQ(dest.at(1, 0), RGB(1, 2, 3));  // transparent
  // The document display: top-left pixel's entry made white, palette given back.
  CPalette* pal = img.GetPalette();
  PALETTEENTRY white{255, 255, 255, 0};
  pal->SetPaletteEntries(UINT(img.GetPixelIndex(0, 0)), 1, &white);
  ASSERT_TRUE(img.SetPalette(pal));
  ASSERT_TRUE(img.Draw(&dc, 0, 0, -1, -1, 0, 0));
  EXPECT_EQ(dest.at(0, 0), RGB(255, 255, 255));
  SelectPalette(dest.dc(), old, TRUE);
  dc.Detach();

  // A picture of a CBitmap's pixels.
  Surface src(2, 2, RGB(5, 6, 7));
  CBitmap bm;
  bm.Attach(src.take_out());
  CImage fromBitmap(&bm);
  ASSERT_TRUE(fromBitmap.IsValid());
  BYTE r, g, b;
  ASSERT_TRUE(fromBitmap.GetColorAt(1, 1, &r, &g, &b));
  EXPECT_EQ(RGB(r, g, b), RGB(5, 6, 7));
  bm.Detach();
}

}  // namespace
