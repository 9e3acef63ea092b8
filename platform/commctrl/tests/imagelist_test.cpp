/*
 * Draws images from image lists into small memory bitmaps and compares single pixels with exact
 * colours. Source pictures are generated from a function of x and y, either as bitmaps in memory
 * or as the bytes of a BMP file, so the expected value of a pixel can be worked out by hand. Many
 * checks depend on the steps before them, because adding, replacing and removing images changes
 * the indices that follow. The tests free the bitmaps and lists they create themselves.
 */
#include <vector>

#include "ctltest.h"
#include "gdi/gdi.h"

namespace {

// A 32 bpp bitmap of w x h filled by f(x, y).
template <class F>
HBITMAP make_bitmap(int w, int h, F f) {
  // The caller owns the returned bitmap, and DeleteObject frees its pixel memory too. Rows of 32
  // bpp pixels need no padding, so pixel (x, y) is simply at y * w + x.
  BITMAPINFO bi = qv::gdi::dib_info_32bpp(w, h);
  void* bits = nullptr;
  HBITMAP hbm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = f(x, y);
      // A COLORREF keeps red in the low byte while the bitmap keeps blue there, so the two are
      // swapped: RGB(255, 0, 0) is 0x0000FF and is stored as 0xFF0000.
      px[y * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  return hbm;
}

// A drawing target that owns its DC and bitmap. The destructor selects the old object back first,
// because a bitmap cannot be deleted while it is selected into a DC.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm;
  HGDIOBJ old;
  Canvas(int w, int h, COLORREF fill) {
    bm = make_bitmap(w, h, [&](int, int) { return fill; });
    old = SelectObject(dc, bm);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  // Coordinates must lie inside the bitmap, as GetPixel returns CLR_INVALID elsewhere.
  COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
};

const COLORREF kMagenta = RGB(255, 0, 255);

// Two 4 x 4 images: image 0 red with a magenta left column, image 1 blue.
HBITMAP strip() {
  return make_bitmap(8, 4, [](int x, int) { return x < 4 ? (x == 0 ? kMagenta : RGB(255, 0, 0)) : RGB(0, 0, 255); });
}

TEST(ImageList, AddMaskedDrawsTransparently) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 2);
  ASSERT_NE(il, nullptr);
  HBITMAP hbm = strip();
  // The result is the index of the first image added, while the 8 pixel wide strip yields 8 / 4 =
  // 2 images.
  EXPECT_EQ(ImageList_AddMasked(il, hbm, kMagenta), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  Canvas c(10, 10, RGB(0, 255, 0));
  // Image 0 covers x and y from 2 to 5, so canvas pixel (2, 2) is its masked column 0 and (3, 2)
  // its first red one.
  EXPECT_TRUE(ImageList_Draw(il, 0, c.dc, 2, 2, ILD_TRANSPARENT));
  EXPECT_EQ(c.at(2, 2), RGB(0, 255, 0));  // the magenta column shows the background
  EXPECT_EQ(c.at(3, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.at(1, 1), RGB(0, 255, 0));  // nothing outside the image
  EXPECT_TRUE(ImageList_Draw(il, 1, c.dc, 6, 6, ILD_NORMAL));  // CLR_NONE background: transparent too
  EXPECT_EQ(c.at(6, 6), RGB(0, 0, 255));
  EXPECT_EQ(c.at(9, 9), RGB(0, 0, 255));
  DeleteObject(hbm);
  ImageList_Destroy(il);
}

TEST(ImageList, BackgroundColourFillsMaskedPixels) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP hbm = strip();
  ImageList_AddMasked(il, hbm, kMagenta);
  // The call returns the previous colour, which is CLR_NONE on a new list.
  EXPECT_EQ(ImageList_SetBkColor(il, RGB(1, 2, 3)), static_cast<COLORREF>(CLR_NONE));
  Canvas c(6, 6, RGB(0, 255, 0));
  ImageList_Draw(il, 0, c.dc, 0, 0, ILD_NORMAL);
  EXPECT_EQ(c.at(0, 0), RGB(1, 2, 3));
  ImageList_Draw(il, 0, c.dc, 0, 0, ILD_TRANSPARENT);  // ILD_TRANSPARENT ignores the colour
  // This draw comes last and covers the same pixels, so the two checks below read the mask itself.
  ImageList_Draw(il, 0, c.dc, 0, 0, ILD_MASK);
  EXPECT_EQ(c.at(0, 0), RGB(255, 255, 255));  // the mask: white where transparent
  EXPECT_EQ(c.at(1, 0), RGB(0, 0, 0));
  DeleteObject(hbm);
  ImageList_Destroy(il);
}

TEST(ImageList, AddWithMaskBitmap) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP img = make_bitmap(4, 4, [](int, int) { return RGB(10, 20, 30); });
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mask);
  // A bitmap made without initial bits has undefined contents, so the whole mask is set to black
  // (opaque) before columns 0 and 1 are made white.
  PatBlt(mdc, 0, 0, 4, 4, BLACKNESS);
  PatBlt(mdc, 0, 0, 2, 4, WHITENESS);  // left half transparent
  // Both the mask and the picture must be free of any DC when they are added.
  SelectObject(mdc, old);
  DeleteDC(mdc);
  EXPECT_EQ(ImageList_Add(il, img, mask), 0);
  Canvas c(4, 4, RGB(200, 200, 200));
  ImageList_Draw(il, 0, c.dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(c.at(0, 0), RGB(200, 200, 200));
  EXPECT_EQ(c.at(3, 3), RGB(10, 20, 30));
  DeleteObject(img);
  DeleteObject(mask);
  ImageList_Destroy(il);
}

TEST(ImageList, ReplaceRemoveAndCounts) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24, 2, 2);
  HBITMAP hbm = strip();
  EXPECT_EQ(ImageList_Add(il, hbm, nullptr), 0);
  // Each strip adds two images, so the second call starts at index 2 and leaves four in the list.
  EXPECT_EQ(ImageList_Add(il, hbm, nullptr), 2);
  EXPECT_EQ(ImageList_GetImageCount(il), 4);
  HBITMAP green = make_bitmap(4, 4, [](int, int) { return RGB(0, 255, 0); });
  EXPECT_TRUE(ImageList_Replace(il, 1, green, nullptr));
  Canvas c(4, 4, 0);
  ImageList_Draw(il, 1, c.dc, 0, 0, ILD_NORMAL);
  EXPECT_EQ(c.at(2, 2), RGB(0, 255, 0));
  // Removing an image moves the later ones down by one, which brings the green image from 1 to 0.
  EXPECT_TRUE(ImageList_Remove(il, 0));
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  ImageList_Draw(il, 0, c.dc, 0, 0, ILD_NORMAL);  // the replaced image moved to 0
  EXPECT_EQ(c.at(2, 2), RGB(0, 255, 0));
  // Index -1 removes the whole contents, but the list itself stays usable.
  EXPECT_TRUE(ImageList_Remove(il, -1));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_TRUE(ImageList_SetImageCount(il, 5));
  EXPECT_EQ(ImageList_GetImageCount(il), 5);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(il, &cx, &cy));
  EXPECT_EQ(cx, 4);
  EXPECT_EQ(cy, 4);
  IMAGEINFO info{};
  EXPECT_TRUE(ImageList_GetImageInfo(il, 2, &info));
  // Images lie side by side in one bitmap, so image 2 begins at 2 * 4 = 8. The mask bitmap is null
  // because the list was created without ILC_MASK.
  EXPECT_EQ(info.rcImage.left, 8);
  EXPECT_NE(info.hbmImage, nullptr);
  EXPECT_EQ(info.hbmMask, nullptr);
  DeleteObject(hbm);
  DeleteObject(green);
  ImageList_Destroy(il);
}

TEST(ImageList, OutOfRangeAndBadHandlesFailQuietly) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  Canvas c(4, 4, RGB(9, 9, 9));
  // The list is still empty, so even index 0 is out of range. The canvas pixel read afterwards
  // shows that a failed draw leaves the target untouched.
  EXPECT_FALSE(ImageList_Draw(il, 0, c.dc, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(il, -5, c.dc, 0, 0, ILD_NORMAL));
  EXPECT_EQ(c.at(0, 0), RGB(9, 9, 9));
  EXPECT_FALSE(ImageList_Remove(il, 3));
  EXPECT_FALSE(ImageList_Replace(il, 0, nullptr, nullptr));
  IMAGEINFO info{};
  EXPECT_FALSE(ImageList_GetImageInfo(il, 0, &info));
  EXPECT_EQ(ImageList_Add(il, nullptr, nullptr), -1);
  // The image count is the width divided by the image width, and 3 / 4 gives none, which is
  // reported as -1.
  HBITMAP narrow = make_bitmap(3, 4, [](int, int) { return 0; });  // narrower than one image
  EXPECT_EQ(ImageList_Add(il, narrow, nullptr), -1);
  DeleteObject(narrow);
  EXPECT_TRUE(ImageList_Destroy(il));
  // The handle is already gone here. Destroying it again or asking for its count must give a plain
  // failure value, so a handle has to be validated before its contents are used.
  EXPECT_FALSE(ImageList_Destroy(il));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR24, 1, 1), nullptr);
}

TEST(ImageList, BlendTintsTowardsTheHighlight) {
  HIMAGELIST il = ImageList_Create(2, 2, ILC_COLOR24, 1, 1);
  HBITMAP white = make_bitmap(2, 2, [](int, int) { return RGB(200, 200, 200); });
  ImageList_Add(il, white, nullptr);
  Canvas c(2, 2, 0);
  // The blend colour is black, so each channel becomes (200 + 0) / 2 = 100. Zero for the drawn
  // width and height means the full image size.
  ImageList_DrawEx(il, 0, c.dc, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 0), ILD_BLEND50);
  EXPECT_EQ(c.at(0, 0), RGB(100, 100, 100));
  DeleteObject(white);
  ImageList_Destroy(il);
}

}  // namespace

#include "kernel/test_prefix.h"

namespace {

// A 24-bit BMP file of w x h from f(x, y), bottom-up rows.
template <class F>
std::string bmp_file(int w, int h, F f) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16,
  // while a width of 12 needs exactly 36.
  int row = (w * 3 + 3) & ~3;
  // The two headers take 14 + 40 = 54 bytes, so a 12 x 4 picture makes 54 + 36 * 4 = 198. Zero
  // filling also sets the header fields not written below, including "no compression", and the row
  // padding.
  std::string s(54 + static_cast<size_t>(row) * h, '\0');
  // Writes the low byte first, as the format requires, whatever the byte order of the machine.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  s[0] = 'B';
  s[1] = 'M';
  put32(2, static_cast<uint32_t>(s.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  // Planes and bits per pixel are 16-bit fields, and their values fit in the low byte.
  s[26] = 1;
  s[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A positive height means the bottom row is stored first, so file row 0 takes its colours
      // from picture row h - 1.
      COLORREF c = f(x, h - 1 - y);
      size_t at = 54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
      s[at] = static_cast<char>(GetBValue(c));
      s[at + 1] = static_cast<char>(GetGValue(c));
      s[at + 2] = static_cast<char>(GetRValue(c));
    }
  return s;
}

TEST(ImageList, LoadImageFromAFileWithAMaskColour) {
  qv::ScopedTestPrefix prefix;
  // The strip becomes three images of width 4, each with its column 0 in the mask colour. Image 0
  // is otherwise red and the other two are blue.
  prefix.write("C:\\skin\\strip.bmp", bmp_file(12, 4, [](int x, int) {
                 return x % 4 == 0 ? RGB(255, 0, 255) : (x < 4 ? RGB(255, 0, 0) : RGB(0, 0, 255));
               }));
  HIMAGELIST il = ImageList_LoadImage(nullptr, "C:\\skin\\strip.bmp", 4, 1, RGB(255, 0, 255), IMAGE_BITMAP,
                                      LR_LOADFROMFILE);
  ASSERT_NE(il, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  Canvas c(4, 4, RGB(0, 255, 0));
  ImageList_Draw(il, 1, c.dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(c.at(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(c.at(1, 3), RGB(0, 0, 255));
  ImageList_Destroy(il);
  EXPECT_EQ(ImageList_LoadImage(nullptr, "C:\\skin\\missing.bmp", 4, 1, CLR_NONE, IMAGE_BITMAP, LR_LOADFROMFILE),
            nullptr);
  // The content starts with the right two-byte signature but has no valid headers, so the
  // signature alone must not be enough for success.
  prefix.write("C:\\skin\\bad.bmp", "BM not a picture");
  EXPECT_EQ(ImageList_LoadImage(nullptr, "C:\\skin\\bad.bmp", 4, 1, CLR_NONE, IMAGE_BITMAP, LR_LOADFROMFILE), nullptr);
}

}  // namespace
