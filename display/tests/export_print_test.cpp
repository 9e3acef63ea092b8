// Printing: the page geometry, the PDF the printer writes (pages, size, one
// page image each with the content's marks, the two rules, header and
// footer ink inside the page) at 300 and 600 dpi in both orientations, the
// page-count question, cancelling, and one job at a time.

#include <cstdlib>
#include <iterator>

#include "dialogs/commdlg.h"
#include "scroll/QVCancelPrint.h"
#include "export_fixture.h"
#include "gdi/printer.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "user/winuser.h"

namespace qv::display::test {
namespace {

namespace fs = std::filesystem;

TEST(PrintGeometry, FactorAndMargins) {
  const struct {
    int W, H;
    BOOL landscape;
    int vw, M, k, m;
  } cases[] = {
      {400, 600, FALSE, 950, 240, 5, 48},      // long side 600: scale 1
      {2480, 3508, FALSE, 950, 140, 2, 70},    // A4 at 300 dpi
      {4960, 7016, FALSE, 950, 280, 5, 56},    // A4 at 600 dpi
      {3508, 2480, TRUE, 1224, 140, 2, 70},    // landscape at 300 dpi
      {1100, 800, TRUE, 1224, 44, 1, 44},      // long side under 1,200: factor 1, not 0
      {300, 500, FALSE, 950, 40, 1, 40},       // under 600: factor 1, not 0
  };
  for (const auto& c : cases) {
    const auto g = CQVArticleExport::GeometryOf(c.W, c.H);
    EXPECT_EQ(g.landscape, c.landscape) << c.W << "x" << c.H;
    EXPECT_EQ(g.vw, c.vw);
    EXPECT_EQ(g.margin, c.M) << c.W << "x" << c.H;
    EXPECT_EQ(g.factor, c.k) << c.W << "x" << c.H;
    EXPECT_EQ(g.m, c.m) << c.W << "x" << c.H;
  }
}

class PrintTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    m_saved = qv::gdi::printer_settings();
  }
  void TearDown() override {
    qv::gdi::set_printer_settings(m_saved);
    g_bCancelPrint = 0;
    ExportTest::TearDown();
  }
  void SetDpi(int dpi) {
    auto s = qv::gdi::printer_settings();
    s.dpi_x = s.dpi_y = dpi;
    s.paper_width_mm10 = 2100;
    s.paper_length_mm10 = 2970;
    qv::gdi::set_printer_settings(s);
  }
  // The page set-up answered with OK (landscape when asked).
  static std::function<void(HWND)> PageSetup(bool landscape = false) {
    return [landscape](HWND box) {
      if (landscape) CheckRadioButton(box, IDC_PSD_PORTRAIT, IDC_PSD_LANDSCAPE, IDC_PSD_LANDSCAPE);
      qv::testkit::press_key(VK_RETURN);
    };
  }
  static std::function<void(HWND)> Press(int id) {
    return [id](HWND box) { PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(id), 0); };
  }
  void SetThreshold(long value) {
    COXRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_ALL_ACCESS));
    if (value < 0) reg.DeleteValue("MIN_IMPRIM");
    else ASSERT_TRUE(reg.SetDWORDValue("MIN_IMPRIM", static_cast<DWORD>(value)));
  }
  // The pages of a PDF as pdftoppm shows them at the printer's resolution
  // (pictures are placed scaled, so the page is what counts, not its images).
  std::vector<Image> Pages(const fs::path& pdf, int dpi) {
    const fs::path folder = m_prefix->path() / "pages";
    fs::remove_all(folder);
    fs::create_directories(folder);
    RunProgram("pdftoppm -png -r " + std::to_string(dpi) + " -aa no -aaVector no \"" + pdf.string() + "\" \"" +
               (folder / "p").string() + "\"");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Image> pages(files.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(ReadPng(files[i], pages[i]));
    return pages;
  }
  static bool Dark(const Image& image, int x, int y) {
    const unsigned char* p = image.At(x, y);
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
  }
  static int Ink(const Image& image, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, image.width); ++x) {
        const unsigned char* p = image.At(x, y);
        n += p[0] < 200 || p[1] < 200 || p[2] < 200;
      }
    return n;
  }

  static int Green(const Image& image, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, image.width); ++x) {
        const unsigned char* p = image.At(x, y);
        n += p[1] > 200 && p[0] < 100 && p[2] < 100;
      }
    return n;
  }

  qv::gdi::PrinterSettings m_saved;
};

TEST_F(PrintTest, DocumentPagesAtBothResolutionsAndOrientations) {
  if (!HaveProgram("pdfinfo") || !HaveProgram("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  m_renderer.spill = true;
  const struct {
    int dpi;
    bool landscape;
    int pages;
  } cases[] = {{300, false, 3}, {300, true, 3}, {600, false, 2}, {600, true, 2},
               // Again at a size printed before: the export's bitmaps are reused.
               {600, true, 3}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(std::to_string(c.dpi) + (c.landscape ? " landscape" : " portrait"));
    SetDpi(c.dpi);
    m_renderer.pages = c.pages;
    m_renderer.drawn.clear();
    const std::string title = "Article " + std::to_string(c.dpi) + (c.landscape ? "L" : "P") + std::to_string(i);
    Answer({PageSetup(c.landscape)});
    ASSERT_TRUE(m_export->Print(QV_PRINT_DOCUMENT, "<B>" + CString(title.c_str()) + "</B>", &m_renderer,
                                "Titre de l'article"));
    EXPECT_TRUE(m_owner->IsWindowEnabled());
    const fs::path pdf = PdfOf(title);
    ASSERT_FALSE(pdf.empty());
    const std::string info = RunProgram("pdfinfo \"" + pdf.string() + "\"");
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages)), std::string::npos) << info;
    // A4 in points, its long side across in landscape.
    EXPECT_NE(info.find(c.landscape ? "Page size:       841.92 x 595" : "x 841.92 pts (A4)"), std::string::npos) << info;
    const std::vector<Image> pages = Pages(pdf, c.dpi);
    ASSERT_EQ(pages.size(), static_cast<size_t>(c.pages));
    const int W = pages[0].width, H = pages[0].height;
    const auto g = CQVArticleExport::GeometryOf(W, H);
    const int k = g.factor, m = g.m, vw = g.vw, vh = g.vh;
    ASSERT_LE(vw * k, W);
    ASSERT_LE(vh * k, H);
    for (int page = 1; page <= c.pages; ++page) {
      const Image& image = pages[static_cast<size_t>(page - 1)];
      ASSERT_EQ(image.width, W);
      // The content's mark, in order: red level 10 x page at (m + 30, m + 30).
      const unsigned char* mark = image.At((m + 30) * k, (m + 30) * k);
      EXPECT_NEAR(mark[0], 10 * page, 2) << "page " << page;
      EXPECT_EQ(mark[2], 0);
      // The two rules across the page.
      EXPECT_TRUE(Dark(image, W / 2, 130)) << "page " << page;
      EXPECT_TRUE(Dark(image, W / 2, H - 130)) << "page " << page;
      // The header's and footers' ink lies inside the page.
      EXPECT_GT(Ink(image, (vw - 280) * k, 0, vw * k, 100 * k), 0) << "right header, page " << page;
      EXPECT_GT(Ink(image, 10 * k, (vh - 20) * k, 200 * k, vh * k), 0) << "notice, page " << page;
      EXPECT_GT(Ink(image, (vw - 200) * k, (vh - 20) * k, vw * k, vh * k), 0) << "page footer, page " << page;
      // The left margin, between the title and the notice and left of the
      // rules, is white.
      EXPECT_EQ(Ink(image, 0, 100 * k, 40, (vh - 20) * k), 0) << "left margin, page " << page;
      // What the renderer paints outside its page stays off the printed one.
      EXPECT_EQ(Green(image, 0, 0, W, m * k) + Green(image, 0, (vh - m) * k, W, H) + Green(image, 0, 0, m * k, H), 0)
          << "page " << page;
    }
    std::vector<LONG> order;
    for (LONG page = 1; page <= c.pages; ++page) order.push_back(page);
    EXPECT_EQ(m_renderer.drawn, order);
  }
}

// A renderer that leaves its background finds its page white: the content
// area is painted for each page, on a fresh page bitmap (black until
// painted) and on the one kept from the print before, which held other
// pages.
TEST_F(PrintTest, ContentAreaIsWhiteUnderTheRenderersMarks) {
  if (!HaveProgram("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  SetDpi(300);
  m_renderer.background = false;
  m_renderer.pages = 2;
  for (const char* title : {"Fond", "Fond encore"}) {
    SCOPED_TRACE(title);
    Answer({PageSetup()});
    ASSERT_TRUE(m_export->Print(QV_PRINT_DOCUMENT, title, &m_renderer, title));
    const std::vector<Image> pages = Pages(PdfOf(title), 300);
    ASSERT_EQ(pages.size(), 2u);
    const auto g = CQVArticleExport::GeometryOf(pages[0].width, pages[0].height);
    const int k = g.factor, m = g.m;
    for (const Image& image : pages) {
      // Right of the mark, and below it down to the blue band.
      EXPECT_EQ(Ink(image, (m + 60) * k, m * k, g.vw * k, (m + 60) * k), 0);
      EXPECT_EQ(Ink(image, m * k, (m + 60) * k, g.vw * k, (g.vh - m - 4) * k), 0);
      EXPECT_GT(Ink(image, (m + 20) * k, (m + 20) * k, (m + 40) * k, (m + 40) * k), 0) << "the mark";
    }
  }
}

// A packed DIB put on the printer: scaled by the two factors and moved
// (mode 3), or across the printer's width keeping its aspect (mode 1); no
// DIB gives -1.
TEST_F(PrintTest, PrintDibStretchesAPackedDib) {
  if (!HaveProgram("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  SetDpi(300);
  // 4 x 2 pixels, bottom-up, 24 bits, each pixel its own colour.
  const auto colour = [](int x, int y) { return RGB(40 * x + 20, 200 - 100 * y, 60 * x + 100 * y); };
  const DWORD stride = 12;
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * 2);
  ASSERT_NE(dib, nullptr);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = 4;
  header->biHeight = 2;
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  auto* bits = reinterpret_cast<BYTE*>(header + 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      BYTE* p = bits + (1 - y) * stride + 3 * x;
      p[0] = GetBValue(colour(x, y));
      p[1] = GetGValue(colour(x, y));
      p[2] = GetRValue(colour(x, y));
    }
  GlobalUnlock(dib);

  HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const int W = GetDeviceCaps(dc, HORZRES);
  DOCINFO info{};
  info.cbSize = sizeof info;
  info.lpszDocName = "Dib";
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(m_export->PrintDib(nullptr, 3, 2, 2, dc, 0, 0), -1);
  EXPECT_EQ(m_export->PrintDib(dib, 3, 50, 50, dc, 100, 300), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(m_export->PrintDib(dib, 1, 0, 0, dc, 0, 0), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  GlobalFree(dib);

  const std::vector<Image> pages = Pages(PdfOf("Dib"), 300);
  ASSERT_EQ(pages.size(), 2u);
  const auto expect = [&](const Image& page, int left, int top, int cell, const char* what) {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const unsigned char* p = page.At(left + cell * x + cell / 2, top + cell * y + cell / 2);
        const COLORREF c = colour(x, y);
        EXPECT_EQ(RGB(p[0], p[1], p[2]), c) << what << " (" << x << ", " << y << ")";
      }
  };
  expect(pages[0], 100, 300, 50, "mode 3");
  EXPECT_EQ(pages[0].At(100 + 4 * 50 + 5, 300 + 10)[0], 255) << "right of the picture";
  expect(pages[1], 0, 0, W / 4, "mode 1");
}

TEST_F(PrintTest, ListsGetTheirTitleBlock) {
  if (!HaveProgram("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
  SetDpi(300);
  TestList results, outline;
  m_owner->results = &results;
  m_owner->outline = &outline;
  Answer({PageSetup()});
  ASSERT_TRUE(m_export->Print(QV_PRINT_RESULTS, "coeur", nullptr, "coeur"));
  CString title;
  title.LoadString(61904);
  EXPECT_EQ(results.prepared, "<FONT SIZE=4><B>" + title + "</B></FONT><FONT SIZE=5><B>coeur</B></FONT><BR>" +
                                  results.html);
  EXPECT_NE(RunProgram("pdfinfo \"" + PdfOf("coeur").string() + "\"").find("Pages:           2"), std::string::npos);
  // A missing list prints nothing.
  EXPECT_FALSE(m_export->Print(QV_PRINT_MAPDOC, "chemin", nullptr, "chemin"));
  EXPECT_TRUE(PdfOf("chemin").empty());
}

TEST_F(PrintTest, LongDocumentsAreConfirmed) {
  SetDpi(300);
  m_renderer.pages = 12;
  // Above the threshold the reader is asked; No prints nothing.
  SetThreshold(10);
  Answer({PageSetup(), Press(IDCANCEL)});
  EXPECT_FALSE(m_export->Print(QV_PRINT_DOCUMENT, "Long", &m_renderer, "Long"));
  EXPECT_EQ(m_modalCount, 2);
  EXPECT_TRUE(PdfOf("Long").empty());
  EXPECT_TRUE(m_owner->IsWindowEnabled());
  // At the threshold, or without one, nothing is asked.
  for (long threshold : {12L, -1L}) {
    SetThreshold(threshold);
    m_modalCount = 0;
    Answer({PageSetup()});
    EXPECT_TRUE(m_export->Print(QV_PRINT_DOCUMENT, "Long", &m_renderer, "Long"));
    EXPECT_EQ(m_modalCount, 1);
    EXPECT_FALSE(PdfOf("Long").empty());
    fs::remove(PdfOf("Long"));
  }
}

TEST_F(PrintTest, CancellingPrintsNothing) {
  SetDpi(300);
  m_renderer.pages = 4;
  // The page set-up cancelled.
  Answer({Press(IDCANCEL)});
  EXPECT_FALSE(m_export->Print(QV_PRINT_DOCUMENT, "Annule", &m_renderer, "Annule"));
  EXPECT_TRUE(PdfOf("Annule").empty());
  EXPECT_TRUE(m_renderer.drawn.empty());
  // Cancelled while the second page prints: the job stops there.
  m_renderer.onDraw = [](LONG page) {
    if (page == 2) g_bCancelPrint = 1;
  };
  Answer({PageSetup()});
  EXPECT_FALSE(m_export->Print(QV_PRINT_DOCUMENT, "Annule", &m_renderer, "Annule"));
  EXPECT_EQ(m_renderer.drawn, (std::vector<LONG>{1, 2}));
  EXPECT_TRUE(PdfOf("Annule").empty());
  EXPECT_TRUE(m_owner->IsWindowEnabled());
  // A renderer that cannot paginate.
  m_renderer.onDraw = nullptr;
  m_renderer.pages = 0;
  Answer({PageSetup()});
  EXPECT_FALSE(m_export->Print(QV_PRINT_DOCUMENT, "Vide", &m_renderer, "Vide"));
  EXPECT_TRUE(PdfOf("Vide").empty());
}

TEST_F(PrintTest, OneJobAtATime) {
  SetDpi(300);
  m_renderer.pages = 2;
  BOOL nestedPrint = TRUE, nestedExport = TRUE, nestedCopy = TRUE;
  m_renderer.onDraw = [&](LONG) {
    CString title;
    nestedPrint = m_export->Print(QV_PRINT_DOCUMENT, "Second", &m_renderer, "Second");
    nestedExport = m_export->WriteRtfFile(CString(kDataPath) + "second.rtf", &m_renderer);
    nestedCopy = m_export->CopyToClipboard(title, &m_renderer, 0);
  };
  Answer({PageSetup()});
  EXPECT_TRUE(m_export->Print(QV_PRINT_DOCUMENT, "Premier", &m_renderer, "Premier"));
  EXPECT_FALSE(nestedPrint);
  EXPECT_FALSE(nestedExport);
  EXPECT_FALSE(nestedCopy);
  EXPECT_FALSE(m_export->IsBusy());
  // The printer DC of the last print stays with the export object.
  EXPECT_NE(m_export->GetPrinterDC(), nullptr);
}

}  // namespace
}  // namespace qv::display::test
