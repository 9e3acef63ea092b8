// The printer DC: page geometry and the PDF documents it writes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/printer.h"
#include "gdi/wingdi.h"
#include "kernel/prefix.h"
#include "gdi_test_util.h"
#include "kernel/test_prefix.h"

namespace {

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qv::gdi::printer_settings();
    qv::gdi::PrinterSettings s;
    s.dpi_x = s.dpi_y = 72;  // A4 at 72 dpi: 595 x 842 pixels
    qv::gdi::set_printer_settings(s);
  }
  void TearDown() override { qv::gdi::set_printer_settings(saved_); }
  qv::ScopedTestPrefix prefix_;
  qv::gdi::PrinterSettings saved_;
};

TEST_F(PrinterTest, CapabilitiesFollowSettingsAndDevmode) {
  HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 72);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 595);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 842);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 595);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
  DeleteDC(dc);

  DEVMODEA dm{};
  dm.dmSize = sizeof(dm);
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPaperSize = DMPAPER_LETTER;
  dm.dmPrintQuality = 100;
  dc = CreateDC(nullptr, "Any printer", nullptr, &dm);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 100);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1100);  // 11 in landscape
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 850);
  DeleteDC(dc);

  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 30000;
  EXPECT_EQ(CreateDC("WINSPOOL", "p", nullptr, &dm), nullptr);
}

TEST_F(PrinterTest, DocumentBecomesAPdfWithOnePageImagePerPage) {
  HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOA di{};
  di.cbSize = sizeof(di);
  di.lpszDocName = "Notice: a/b";
  EXPECT_GT(StartDoc(dc, &di), 0);
  EXPECT_EQ(StartDoc(dc, &di), SP_ERROR) << "one document at a time";
  for (int page = 0; page < 3; ++page) {
    EXPECT_GT(StartPage(dc), 0);
    RECT r{0, 0, 10, 10};
    qv::gdi::test::fill_rect(dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_GT(EndPage(dc), 0);
  }
  EXPECT_EQ(EndPage(dc), SP_ERROR) << "no page open";
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  auto path = qv::prefix::root() / "printer" / "Notice_ a_b.pdf";
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  std::string pdf = read_all(path);
  EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
  EXPECT_EQ(count(pdf, "/Type /Page "), 3);
  EXPECT_NE(pdf.find("/Count 3"), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [0 0 595.0000 842.0000]"), std::string::npos);
  EXPECT_NE(pdf.find("/Width 595 /Height 842"), std::string::npos);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);

  // The first image decodes to the page: black top-left corner, white after.
  size_t s = pdf.find("stream\n");
  ASSERT_NE(s, std::string::npos);
  std::smatch m;
  std::string head = pdf.substr(0, s);
  ASSERT_TRUE(std::regex_search(head, m, std::regex("/Length (\\d+)")));
  size_t len = std::stoul(m[1]);
  std::vector<uint8_t> raw(595 * 842 * 3);
  uLongf out_len = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &out_len, reinterpret_cast<const Bytef*>(pdf.data() + s + 7), len), Z_OK);
  EXPECT_EQ(out_len, raw.size());
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(raw[(9 * 595 + 9) * 3], 0);
  EXPECT_EQ(raw[(10 * 595 + 10) * 3], 255);
}

// The page image decodes to exactly the page: runs of one colour, single
// pixels, rows that repeat the row above and rows that do not, runs longer
// than one back-reference, at widths on either side of the repeat window.
TEST_F(PrinterTest, PageImageDecodesToThePage) {
  for (int dpi : {72, 150}) {
    SCOPED_TRACE(dpi);
    auto s = qv::gdi::printer_settings();
    s.dpi_x = s.dpi_y = dpi;
    // At 150 dpi a 1.9 m wide strip: rows wider than the back-references reach.
    s.paper_width_mm10 = dpi == 150 ? 19000 : 2100;
    s.paper_length_mm10 = dpi == 150 ? 300 : 600;
    qv::gdi::set_printer_settings(s);
    HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int w = GetDeviceCaps(dc, HORZRES), h = std::min(GetDeviceCaps(dc, VERTRES), 120);
    DOCINFOA di{};
    di.cbSize = sizeof(di);
    di.lpszDocName = "motif";
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    unsigned seed = 7;
    for (int y = 10; y + 12 < h; y += 13) {
      RECT band{3, y, w - 5, y + 4};
      HBRUSH brush = CreateSolidBrush(RGB(y * 3 % 256, 40, 200));
      qv::gdi::test::fill_rect(dc, band, brush);
      DeleteObject(brush);
      for (int k = 0; k < 40; ++k) {
        seed = seed * 1103515245u + 12345u;
        SetPixel(dc, static_cast<int>(seed % static_cast<unsigned>(w)), y + 5 + static_cast<int>(seed >> 28) % 6,
                 RGB(seed >> 8 & 0xFF, seed >> 16 & 0xFF, seed >> 24 & 0xFF));
      }
    }
    std::vector<uint8_t> expected(size_t(w) * size_t(GetDeviceCaps(dc, VERTRES)) * 3, 0xFF);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        uint8_t* p = &expected[(size_t(y) * size_t(w) + size_t(x)) * 3];
        p[0] = GetRValue(c);
        p[1] = GetGValue(c);
        p[2] = GetBValue(c);
      }
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string pdf = read_all(qv::prefix::root() / "printer" / "motif.pdf");
    std::filesystem::remove(qv::prefix::root() / "printer" / "motif.pdf");
    const size_t at = pdf.find("stream\n");
    ASSERT_NE(at, std::string::npos);
    std::smatch m;
    const std::string head = pdf.substr(0, at);
    ASSERT_TRUE(std::regex_search(head, m, std::regex("/Length (\\d+)")));
    std::vector<uint8_t> raw(expected.size() + 16);
    uLongf length = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &length, reinterpret_cast<const Bytef*>(pdf.data() + at + 7), std::stoul(m[1])),
              Z_OK);
    ASSERT_EQ(length, expected.size());
    raw.resize(length);
    EXPECT_TRUE(raw == expected);
  }
}

// A second job of the same name gets a numbered file: the first document's
// pages stay.
TEST_F(PrinterTest, SameNameKeepsTheEarlierDocument) {
  for (int job = 1; job <= 3; ++job) {
    HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA di{};
    di.cbSize = sizeof(di);
    di.lpszDocName = "Coeur";
    ASSERT_GT(StartDoc(dc, &di), 0);
    for (int page = 0; page < job; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
  }
  const auto folder = qv::prefix::root() / "printer";
  EXPECT_EQ(count(read_all(folder / "Coeur.pdf"), "/Type /Page "), 1);
  EXPECT_EQ(count(read_all(folder / "Coeur (2).pdf"), "/Type /Page "), 2);
  EXPECT_EQ(count(read_all(folder / "Coeur (3).pdf"), "/Type /Page "), 3);
}

TEST_F(PrinterTest, OutputPathAbortAndErrors) {
  HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
  DOCINFOA di{};
  di.cbSize = sizeof(di);
  di.lpszDocName = "x";
  di.lpszOutput = "C:\\out\\doc.pdf";
  EXPECT_EQ(StartPage(dc), SP_ERROR) << "no document";
  ASSERT_GT(StartDoc(dc, &di), 0);
  StartPage(dc);
  EXPECT_GT(EndDoc(dc), 0) << "an open page is ended";
  std::string pdf = read_all(prefix_.host("C:\\out\\doc.pdf"));
  EXPECT_EQ(count(pdf, "/Type /Page "), 1);

  di.lpszOutput = "C:\\out\\aborted.pdf";
  ASSERT_GT(StartDoc(dc, &di), 0);
  StartPage(dc);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_FALSE(std::filesystem::exists(prefix_.host("C:\\out\\aborted.pdf")));
  EXPECT_FALSE(std::filesystem::exists(prefix_.host("C:\\out\\aborted.pdf.part")));
  DeleteDC(dc);

  // Documents only on printer DCs.
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(StartDoc(mem, &di), SP_ERROR);
  DeleteDC(mem);
}

TEST_F(PrinterTest, AbortProcStopsTheJob) {
  HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
  SetAbortProc(dc, [](HDC, int) -> BOOL { return FALSE; });
  DOCINFOA di{};
  di.cbSize = sizeof(di);
  di.lpszDocName = "stopped";
  ASSERT_GT(StartDoc(dc, &di), 0);
  StartPage(dc);
  EXPECT_EQ(EndPage(dc), SP_APPABORT);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_FALSE(std::filesystem::exists(qv::prefix::root() / "printer" / "stopped.pdf"));
  DeleteDC(dc);
}

}  // namespace
