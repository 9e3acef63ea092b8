// Printing the result list: pagination of its markup and the pages drawn
// into the printer's device context, read back from the PDF it writes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "gdi/printer.h"
#include "gdi/wingdi.h"
#include "kernel/prefix.h"
#include "resultlist_fixture.h"

namespace qv::navcontrols::test {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each search resumes one character after the last match, so overlapping occurrences count too.
int CountOf(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// The RGB pixels of every page image of the PDF, in order.
std::vector<std::vector<uint8_t>> PageImages(const std::string& pdf, int w, int h) {
  std::vector<std::vector<uint8_t>> pages;
  const std::regex length("/Length (\\d+)");
  // Finds each "stream\n" and judges it by the dictionary text before it. The word also matches
  // inside "endstream\n"; such a hit is dropped because the bytes after it do not inflate. Only a
  // stream whose dictionary names an image and a length, and which inflates without error, becomes
  // a page.
  size_t from = 0;
  for (;;) {
    const size_t s = pdf.find("stream\n", from);
    if (s == std::string::npos) break;
    const size_t dict = pdf.rfind("<<", s);
    std::smatch m;
    const std::string head = pdf.substr(dict, s - dict);
    from = s + 7;
    if (head.find("/Subtype /Image") == std::string::npos || !std::regex_search(head, m, length)) continue;
    // w and h must be the page size in pixels, at three bytes a pixel: 595 x 842 needs 1,502,970
    // bytes. An image that inflates to more fails in uncompress and is left out.
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 3);
    uLongf out = raw.size();
    if (uncompress(raw.data(), &out, reinterpret_cast<const Bytef*>(pdf.data() + s + 7), std::stoul(m[1])) == Z_OK)
      pages.push_back(std::move(raw));
  }
  return pages;
}

// Gives each test a result list and a known printer resolution. The printer settings are shared
// state outside the fixture, so they are saved in SetUp and put back in TearDown; otherwise the 72
// dpi would reach later tests. The list is destroyed before the base fixture takes its
// surroundings down.
class ResultPrintTest : public ResultListTest {
 protected:
  void SetUp() override {
    ResultListTest::SetUp();
    list = std::make_unique<CQVResultList>();
    m_saved = qv::gdi::printer_settings();
    qv::gdi::PrinterSettings s;
    s.dpi_x = s.dpi_y = 72;  // A4 at 72 dpi: 595 x 842 pixels
    qv::gdi::set_printer_settings(s);
  }
  void TearDown() override {
    qv::gdi::set_printer_settings(m_saved);
    list.reset();
    ResultListTest::TearDown();
  }
  qv::gdi::PrinterSettings m_saved;
  std::unique_ptr<CQVResultList> list;
};

TEST_F(ResultPrintTest, PagesOfTheMarkupReachThePrinter) {
  for (int i = 0; i < 120; ++i) list->AddItem("Document numéro " + CString(std::to_string(i).c_str()), 0, 2, -1, nullptr);
  CreateList(*list, 200, 100);
  const CString html = list->GetHtmlText();

  HDC dc = CreateDC("WINSPOOL", "QV PDF Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const int cx = GetDeviceCaps(dc, HORZRES), cy = GetDeviceCaps(dc, VERTRES);
  // Starts at -1 so that a count PreparePrint did not write can be told from a real one.
  int pages = -1;
  list->PreparePrint(cx, cy, &pages, html);
  ASSERT_GE(pages, 2) << "120 lines do not fit on one page";
  ASSERT_TRUE(list->HasPager());
  DOCINFOA di{};
  di.cbSize = sizeof(di);
  di.lpszDocName = "liste";
  ASSERT_GT(StartDoc(dc, &di), 0);
  // Pages are numbered from 1 and drawn in order. Drawing the last one ends the pager, so nothing
  // can be drawn after it without a new PreparePrint.
  for (int page = 1; page <= pages; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    // Grey first: the page must be filled white before the text.
    RECT all{0, 0, cx, cy};
    HBRUSH grey = CreateSolidBrush(0x808080);
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    list->DrawPrintPage(dc, page, cx, cy);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(list->HasPager(), page < pages) << "the last page ends the pager";
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  // Read only after EndDoc has closed the document. The file takes its name from lpszDocName:
  // "liste" becomes liste.pdf.
  const std::string pdf = ReadAll(qv::prefix::root() / "printer" / "liste.pdf");
  ASSERT_FALSE(pdf.empty());
  // The blank after "/Page" keeps the "/Type /Pages" node of the page tree out of the count.
  EXPECT_EQ(CountOf(pdf, "/Type /Page "), pages);
  const auto images = PageImages(pdf, cx, cy);
  ASSERT_EQ(static_cast<int>(images.size()), pages);
  for (int page = 0; page < pages; ++page) {
    SCOPED_TRACE(page);
    int white = 0, dark = 0, grey = 0;
    // Each comparison adds 0 or 1. The dark limit of 0x60 lies below the 0x80 grey, so grey left
    // over from the first fill cannot pass for text.
    for (size_t p = 0; p + 2 < images[page].size(); p += 3) {
      const uint8_t r = images[page][p], g = images[page][p + 1], b = images[page][p + 2];
      white += r == 255 && g == 255 && b == 255;
      grey += r == 0x80 && g == 0x80 && b == 0x80;
      dark += r < 0x60 && g < 0x60 && b < 0x60;
    }
    EXPECT_EQ(grey, 0) << "the page is filled white";
    EXPECT_GT(white, cx * cy / 2);
    EXPECT_GT(dark, 100) << "text on the page";
  }
}

TEST_F(ResultPrintTest, PagesOutsideThePreparationDrawNothing) {
  list->AddItem("une ligne", 0, 2, -1, nullptr);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
  // bitmap compatible with that would have no colours to read back.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 100);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bitmap);
  RECT all{0, 0, 100, 100};
  HBRUSH grey = CreateSolidBrush(0x808080);
  FillRect(mem, &all, grey);
  int pages = -1;
  // No window: no preparation.
  list->PreparePrint(100, 100, &pages, list->GetHtmlText());
  EXPECT_EQ(pages, -1);
  list->DrawPrintPage(mem, 1, 100, 100);
  EXPECT_EQ(GetPixel(mem, 50, 50), 0x808080u);

  CreateList(*list, 200, 100);
  list->PreparePrint(100, 100, &pages, list->GetHtmlText());
  ASSERT_EQ(pages, 1);
  // With one page prepared, 0 and -1 lie below the range and 2 and 7 above it. None may paint or
  // use up the pager, since page 1 is still to be drawn afterwards.
  for (int page : {0, -1, 2, 7}) {
    list->DrawPrintPage(mem, page, 100, 100);
    EXPECT_EQ(GetPixel(mem, 99, 99), 0x808080u) << page;
    EXPECT_TRUE(list->HasPager()) << page;
  }
  list->DrawPrintPage(mem, 1, 100, 100);
  // The bottom right corner turns white, so the fill covers the full 100 x 100 area and not just
  // the line of text.
  EXPECT_EQ(GetPixel(mem, 99, 99), 0xFFFFFFu);
  EXPECT_FALSE(list->HasPager());
  // A null count pointer is allowed; a new preparation replaces the old one.
  list->PreparePrint(100, 100, nullptr, "texte");
  list->PreparePrint(100, 100, &pages, "texte");
  EXPECT_EQ(pages, 1);
  DeleteObject(grey);
  // The bitmap has to leave the context before it is deleted; GDI does not delete a bitmap that is
  // still selected.
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

}  // namespace
}  // namespace qv::navcontrols::test
