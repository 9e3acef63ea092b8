// The printer DC: page geometry and the PDF documents it writes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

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
