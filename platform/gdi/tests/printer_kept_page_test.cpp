// Printer pages of pictures and rules are written as drawn (the picture at
// its own size, placed by the page); anything else turns the page into an
// image with the same pixels. Each page is rasterised with poppler's cairo
// renderer at the printer's resolution (its splash renderer widens images by
// a pixel) and compared with the same drawing in a memory DC.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/printer.h"
#include "gdi/wingdi.h"
#include "gdi_test_util.h"
#include "kernel/prefix.h"
#include "kernel/test_prefix.h"

namespace {

namespace fs = std::filesystem;
using qv::gdi::test::TestDC;

constexpr int kDpi = 72;  // 70.6 x 52.9 mm: 200 x 150 pixels
constexpr int kW = 200, kH = 150;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool have_renderer() { return std::system("pdftocairo -v >/dev/null 2>&1") == 0; }

struct Raster {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  COLORREF at(int x, int y) const {
    const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

// A page of the PDF, without smoothing; false when the renderer fails (an
// invalid PDF) or its output cannot be read.
bool rasterise(const fs::path& pdf, int page, Raster& out) {
  const fs::path base = pdf.parent_path() / "page";
  const std::string n = std::to_string(page);
  const std::string cmd = "pdftocairo -png -r " + std::to_string(kDpi) + " -antialias none -f " + n + " -l " + n +
                          " -singlefile \"" + pdf.string() + "\" \"" + base.string() + "\" 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  const std::string file = base.string() + ".png";
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.rgb.resize(PNG_IMAGE_SIZE(png));
  const bool ok = png_image_finish_read(&png, nullptr, out.rgb.data(), 0, nullptr) != 0;
  if (!ok) png_image_free(&png);
  fs::remove(file);
  return ok;
}

// The RGB rows of a PDF's width x height image, decoded by zlib (checksum
// included); empty when the image is missing or does not decode whole.
std::vector<unsigned char> ImageRows(const std::string& pdf, int width, int height, size_t* stream = nullptr) {
  std::smatch m;
  const std::string head = "/Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                           " [^>]*/Length (\\d+) >>\nstream\n";
  if (!std::regex_search(pdf, m, std::regex(head))) return {};
  const size_t at = size_t(m.position(0) + m.length(0)), length = std::stoul(m[1]);
  if (at + length > pdf.size()) return {};
  if (stream) *stream = length;
  std::vector<unsigned char> rows(size_t(width) * size_t(height) * 3);
  uLongf size = rows.size();
  if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(pdf.data() + at), length) != Z_OK ||
      size != rows.size())
    return {};
  return rows;
}

// A 10 x 6 bottom-up 24-bit picture, every pixel of a row its own colour.
struct Picture {
  BITMAPINFO info{};
  std::vector<unsigned char> bits;
  Picture() {
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 10;
    info.bmiHeader.biHeight = 6;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    bits.assign(32 * 6, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        unsigned char* p = &bits[size_t(y) * 32 + size_t(x) * 3];
        p[0] = static_cast<unsigned char>(40 * (y == 3 ? 2 : y));  // blue; row 3 repeats row 2
        p[1] = static_cast<unsigned char>(25 * x);       // green
        p[2] = static_cast<unsigned char>(200 - 20 * x);  // red
      }
  }
  // Scaled by 4 into (20, 30), as the print path draws its pages.
  void Draw(HDC dc) const {
    SetStretchBltMode(dc, COLORONCOLOR);
    EXPECT_EQ(StretchDIBits(dc, 20, 30, 40, 24, 0, 0, 10, 6, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 6);
  }
};

// Thin rules across and down the page, and a wide red one.
void DrawRules(HDC dc) {
  MoveToEx(dc, 10, 100, nullptr);
  LineTo(dc, 190, 100);
  MoveToEx(dc, 150, 140, nullptr);  // drawn upwards: the end pixel is left out
  LineTo(dc, 150, 10);
  HPEN red = CreatePen(PS_SOLID, 5, RGB(200, 0, 0));
  HGDIOBJ old = SelectObject(dc, red);
  MoveToEx(dc, 30, 120, nullptr);
  LineTo(dc, 120, 120);
  SelectObject(dc, old);
  DeleteObject(red);
}

class KeptPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qv::gdi::printer_settings();
    qv::gdi::PrinterSettings s;
    s.dpi_x = s.dpi_y = kDpi;
    s.paper_width_mm10 = 706;
    s.paper_length_mm10 = 529;
    qv::gdi::set_printer_settings(s);
  }
  void TearDown() override { qv::gdi::set_printer_settings(saved_); }

  // One page drawn by draw on the printer; the PDF's text.
  std::string Print(const char* name, const std::function<void(HDC)>& draw) {
    HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), kW);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), kH);
    DOCINFOA di{};
    di.cbSize = sizeof(di);
    di.lpszDocName = name;
    EXPECT_GT(StartDoc(dc, &di), 0);
    EXPECT_GT(StartPage(dc), 0);
    draw(dc);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    path_ = qv::prefix::root() / "printer" / (std::string(name) + ".pdf");
    return read_all(path_);
  }

  // The page as the renderer shows it against the same drawing in a memory DC:
  // the pixels that differ, outside the boxes allowed to.
  int Differences(const std::function<void(HDC)>& draw, const std::vector<RECT>& allowed = {}, int number = 1) {
    Raster page;
    EXPECT_TRUE(rasterise(path_, number, page)) << "the renderer could not read " << path_;
    EXPECT_EQ(page.width, kW);
    EXPECT_EQ(page.height, kH);
    if (page.width != kW || page.height != kH) return -1;
    TestDC mem(kW, kH);
    draw(mem.dc());
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        bool free = false;
        for (const RECT& r : allowed) free |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        if (free || page.at(x, y) == mem.at(x, y)) continue;
        if (++n <= 5) ADD_FAILURE() << "(" << x << ", " << y << "): page " << std::hex << page.at(x, y) << ", drawn "
                                    << mem.at(x, y);
      }
    return n;
  }

  qv::ScopedTestPrefix prefix_;
  qv::gdi::PrinterSettings saved_;
  fs::path path_;
};

TEST_F(KeptPageTest, PictureAndRulesAreWrittenAsDrawn) {
  if (!have_renderer()) GTEST_SKIP() << "pdftocairo missing";
  const Picture picture;
  const auto draw = [&](HDC dc) {
    picture.Draw(dc);
    DrawRules(dc);
  };
  const std::string pdf = Print("kept", draw);
  // The picture at its own size, unsmoothed; no page image.
  EXPECT_NE(pdf.find("/Width 10 /Height 6 "), std::string::npos);
  EXPECT_NE(pdf.find("/Interpolate false"), std::string::npos);
  EXPECT_EQ(pdf.find("/Width 200"), std::string::npos);
  // The wide rule's round ends may differ by a pixel from the raster's.
  EXPECT_EQ(Differences(draw, {RECT{25, 115, 36, 126}, RECT{114, 115, 126, 126}}), 0);
}

// The first operation that is not kept turns the page into an image holding
// what was kept, drawn where it was: a clip set later does not cut it.
TEST_F(KeptPageTest, OtherDrawingMakesThePageAnImage) {
  if (!have_renderer()) GTEST_SKIP() << "pdftocairo missing";
  const Picture picture;
  const auto draw = [&](HDC dc) {
    picture.Draw(dc);
    MoveToEx(dc, 10, 100, nullptr);
    LineTo(dc, 190, 100);
    HRGN clip = CreateRectRgn(0, 0, 100, 150);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    HFONT font = CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    TextOut(dc, 70, 60, "Coeur", 5);
    SelectObject(dc, old);
    DeleteObject(font);
    // Kept no more: drawn into the image, clipped.
    MoveToEx(dc, 10, 110, nullptr);
    LineTo(dc, 190, 110);
  };
  const std::string pdf = Print("mixed", draw);
  EXPECT_NE(pdf.find("/Width 200 /Height 150"), std::string::npos);
  EXPECT_EQ(pdf.find("/Width 10 "), std::string::npos);
  EXPECT_EQ(Differences(draw), 0);
  Raster page;
  ASSERT_TRUE(rasterise(path_, 1, page));
  EXPECT_EQ(page.at(150, 100), RGB(0, 0, 0)) << "the kept rule is not clipped";
  EXPECT_EQ(page.at(150, 110), RGB(255, 255, 255)) << "the later one is";
}

// Pages after an image page are kept again; a page with nothing drawn is
// blank; a shrinking or mirrored stretch is left to the raster.
TEST_F(KeptPageTest, EachPageStartsKept) {
  if (!have_renderer()) GTEST_SKIP() << "pdftocairo missing";
  const Picture picture;
  const auto dot = [](HDC dc) { SetPixel(dc, 5, 5, RGB(0, 0, 255)); };
  const auto scaled = [&](HDC dc) { picture.Draw(dc); };
  const auto nothing = [](HDC) {};
  const auto shrunk = [&](HDC dc) {
    SetStretchBltMode(dc, COLORONCOLOR);
    EXPECT_EQ(StretchDIBits(dc, 20, 30, 5, 3, 0, 0, 10, 6, picture.bits.data(), &picture.info, DIB_RGB_COLORS,
                            SRCCOPY),
              6);
    EXPECT_EQ(StretchDIBits(dc, 60, 30, -40, 24, 0, 0, 10, 6, picture.bits.data(), &picture.info, DIB_RGB_COLORS,
                            SRCCOPY),
              6);
  };
  const std::vector<std::function<void(HDC)>> pages = {dot, scaled, nothing, shrunk, scaled};
  HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOA di{};
  di.cbSize = sizeof(di);
  di.lpszDocName = "pages";
  ASSERT_GT(StartDoc(dc, &di), 0);
  for (const auto& draw : pages) {
    ASSERT_GT(StartPage(dc), 0);
    draw(dc);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  path_ = qv::prefix::root() / "printer" / "pages.pdf";
  const std::string pdf = read_all(path_);
  int images = 0, kept = 0;
  for (size_t at = pdf.find("/Width 200 "); at != std::string::npos; at = pdf.find("/Width 200 ", at + 1)) ++images;
  for (size_t at = pdf.find("/Width 10 "); at != std::string::npos; at = pdf.find("/Width 10 ", at + 1)) ++kept;
  EXPECT_EQ(images, 2) << "the first and fourth pages";
  EXPECT_EQ(kept, 2);
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(Differences(pages[i], {}, static_cast<int>(i) + 1), 0);
  }
}

// A page as the print path makes it: drawn into a device bitmap, read back
// as a 24- or 32-bit DIB and stretched onto the printer. Long runs of one
// colour, single pixels, repeated rows and a width that is no multiple of
// the conversion's pixel groups; the DIB holds the bitmap's pixels, the
// picture's stream decodes (checksum included) to them, whatever a 32-bit
// pixel's fourth byte holds, and the page shows them.
TEST_F(KeptPageTest, PageSizedPictureKeepsItsPixels) {
  if (!have_renderer()) GTEST_SKIP() << "pdftocairo missing";
  constexpr int w = 197, h = 140;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);  // a device bitmap, as the screen's
  HGDIOBJ old = SelectObject(mem, bitmap);
  const struct {
    RECT r;
    COLORREF c;
  } blocks[] = {{{0, 0, w, h}, RGB(255, 255, 255)},
                {{0, 10, w, 30}, RGB(10, 20, 30)},       // rows of one colour, longer than a match
                {{5, 40, 150, 41}, RGB(255, 255, 254)},  // nearly white
                {{0, 50, 3, 120}, RGB(0, 0, 0)},
                {{190, 60, w, 70}, RGB(1, 2, 3)}};
  for (const auto& b : blocks) {
    HBRUSH brush = CreateSolidBrush(b.c);
    HGDIOBJ previous = SelectObject(mem, brush);
    PatBlt(mem, b.r.left, b.r.top, b.r.right - b.r.left, b.r.bottom - b.r.top, PATCOPY);
    SelectObject(mem, previous);
    DeleteObject(brush);
  }
  // Single pixels of changing colours, and rows that repeat in pairs.
  for (int y = 80; y < 110; ++y)
    for (int x = (y % 3); x < w; x += 1 + (x % 4))
      SetPixel(mem, x, y, RGB((x * 7 + (y / 2) * 13) & 0xFF, (x * 3) & 0xFF, ((y / 2) * 11) & 0xFF));
  SelectObject(mem, old);

  for (const WORD bpp : {WORD(24), WORD(32)}) {
    SCOPED_TRACE(bpp);
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD unused[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = h;
    info.header.biPlanes = 1;
    info.header.biBitCount = bpp;
    info.header.biCompression = BI_RGB;
    const size_t bytes = bpp / 8, stride = (size_t(w) * bytes + 3) & ~size_t(3);
    std::vector<unsigned char> bits(stride * h, 0xAA);
    ASSERT_EQ(GetDIBits(mem, bitmap, 0, h, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), h);
    // Every pixel of the bitmap, bottom-up, blue first.
    SelectObject(mem, bitmap);
    std::vector<unsigned char> top_down_rgb;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const COLORREF c = GetPixel(mem, x, y);
        unsigned char* p = &bits[size_t(h - 1 - y) * stride + size_t(x) * bytes];
        ASSERT_EQ(RGB(p[2], p[1], p[0]), c) << x << ", " << y;
        // The fourth byte is no part of the colour.
        if (bytes == 4) p[3] = static_cast<unsigned char>(x * 5 + y);
        top_down_rgb.insert(top_down_rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
      }
    SelectObject(mem, old);

    const auto draw = [&](HDC dc) {
      SetStretchBltMode(dc, COLORONCOLOR);
      EXPECT_EQ(StretchDIBits(dc, 1, 5, w, h, 0, 0, w, h, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                              DIB_RGB_COLORS, SRCCOPY),
                h);
    };
    const std::string pdf = Print(bpp == 24 ? "page24" : "page32", draw);
    size_t stream = 0;
    EXPECT_TRUE(ImageRows(pdf, w, h, &stream) == top_down_rgb);
    // Mostly runs and repeated rows: far smaller than the pixels.
    EXPECT_LT(stream, top_down_rgb.size() / 4);
    EXPECT_EQ(Differences(draw), 0);
  }
  DeleteObject(bitmap);
  DeleteDC(mem);
}

// Rows thousands of pixels wide, where a row's checksum sums pass 2^32
// before they are reduced: a 4000-pixel picture on a printer page wider
// still decodes, checksum included, to its pixels.
TEST_F(KeptPageTest, WideRowsKeepTheirChecksum) {
  qv::gdi::PrinterSettings s;
  s.dpi_x = s.dpi_y = 600;
  s.paper_width_mm10 = 2100;
  s.paper_length_mm10 = 2970;
  qv::gdi::set_printer_settings(s);
  constexpr int w = 4000, h = 5;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> bits(size_t(w) * h);
  std::vector<unsigned char> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // White; one long run of a colour; single pixels; white again.
      uint32_t v = y == 1 && x >= 100 && x < 3900 ? 0x00FEFDFCu
                   : y == 3 && x % 3 == 0         ? uint32_t(x * 2654435761u) & 0x00FFFFFFu
                                                  : 0x00FFFFFFu;
      if (y == 4) v = 0x00FFFFFFu;
      bits[size_t(y) * w + size_t(x)] = v | 0x80000000u;
      rgb.insert(rgb.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
  HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_GE(GetDeviceCaps(dc, HORZRES), w);
  DOCINFOA di{};
  di.cbSize = sizeof(di);
  di.lpszDocName = "wide";
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), h);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_TRUE(ImageRows(read_all(qv::prefix::root() / "printer" / "wide.pdf"), w, h) == rgb);
}

}  // namespace
