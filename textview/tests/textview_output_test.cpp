// The article text view's output: the copied text with its notice line, the
// clipboard, and printing page by page through the pager into a PDF.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/globalmem.h"
#include "dialogs/clipboard.h"
#include "gdi/wingdi.h"
#include "kernel/prefix.h"
#include "textengine/CQVHtmlPager.h"
#include "textview_fixture.h"

namespace qv::textview::test {
namespace {

using namespace qv::testkit;

// Checks what leaves the text view: the copied string, the clipboard contents and the printed
// pages. Copy tests set a text, create the window, optionally select a range and compare the
// result with the text, a blank line and the notice. Print tests call PreparePrint, which builds
// the pager and reports the page count, then PrintPage for each page up to the last, after which
// the pager is gone. The view is destroyed before the base fixture is torn down, so the reference
// to it must not be used after that.
class OutputTest : public TextViewTest {
 protected:
  CString Notice() {
    CString n;
    view.GetNotice(&n);
    return n;
  }
  static std::string ClipboardText() {
    std::string out;
    if (!OpenClipboard(nullptr)) return "<not open>";
    // The clipboard keeps ownership of this handle, so it is locked and unlocked here but not
    // freed.
    HANDLE h = GetClipboardData(CF_TEXT);
    if (h) {
      auto* p = static_cast<const char*>(GlobalLock(h));
      if (p) out = p;
      GlobalUnlock(h);
    } else {
      out = "<none>";
    }
    CloseClipboard();
    return out;
  }
  void TearDown() override {
    view_.reset();
    TextViewTest::TearDown();
  }

  std::unique_ptr<CQVTextView> view_ = std::make_unique<CQVTextView>();
  // Bound to the object above, so it has to stay declared after view_.
  CQVTextView& view = *view_;
};

TEST_F(OutputTest, CopyIsTheSelectionOrTheWholeTextWithTheNotice) {
  view.SetText(Markup("Le <B>sang</B> circule."));
  CreateView(view, &m_parent, 0, 0, 300, 200);
  const CString notice = Notice();
  ASSERT_FALSE(notice.IsEmpty());
  EXPECT_EQ(notice.Find('\n'), -1) << "one line";

  CString text;
  view.GetCopyText(&text, TRUE);
  EXPECT_EQ(text, CString("Le sang circule.\n\n") + notice);
  // FALSE keeps the tags in the copy; TRUE above strips them.
  view.GetCopyText(&text, FALSE);
  EXPECT_EQ(text, CString("Le <B>sang</B> circule.\n\n") + notice);

  // "sang" inside its tags: offsets into the markup.
  view.SetSelectionStart(6);
  // The end is exclusive: "Le " and "<B>" take offsets 0 to 5, "sang" takes 6 to 9.
  view.SetSelectionEnd(10);
  view.GetCopyText(&text, TRUE);
  EXPECT_EQ(text, CString("sang\n\n") + notice);

  ASSERT_TRUE(view.CopyToClipboard());
  EXPECT_EQ(ClipboardText(), std::string("sang\n\n") + static_cast<LPCSTR>(notice));

  // With both ends at -1 there is no selection, and the copy falls back to the whole text.
  view.SetSelectionStart(-1);
  view.SetSelectionEnd(-1);
  ASSERT_TRUE(view.CopyToClipboard());
  EXPECT_EQ(ClipboardText(), std::string("Le sang circule.\n\n") + static_cast<LPCSTR>(notice));
}

TEST_F(OutputTest, EmptyTextCopiesNothing) {
  CreateView(view, &m_parent, 0, 0, 300, 200);
  // The old content proves that the call clears the string rather than leaving it alone.
  CString text("old");
  view.GetCopyText(&text, TRUE);
  EXPECT_TRUE(text.IsEmpty());
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Emptied first, so that text left by an earlier copy cannot be taken for a result of this one.
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(view.CopyToClipboard());
  EXPECT_EQ(ClipboardText(), "<none>");
}

TEST_F(OutputTest, PrintsEveryPageIntoThePdfAndFreesThePager) {
  view.SetText(Markup(Corpus("coupures.txt")));
  CreateView(view, &m_parent, 0, 0, 300, 200);

  HDC printer = CreateDC(nullptr, "QV PDF Printer", nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  const int width = 400, height = 120;
  int pages = -1;
  view.PreparePrint(width, height, &pages);
  ASSERT_NE(view.GetPager(), nullptr);
  // Two pages or more are needed to show that the pager survives from one page to the next.
  ASSERT_GE(pages, 2);
  EXPECT_EQ(pages, view.GetPager()->GetPageCount());

  DOCINFOA di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "article";
  di.lpszOutput = "C:\\print\\article.pdf";
  ASSERT_GT(StartDoc(printer, &di), 0);
  // Pages count from 1, and the pager must still exist before each one, the last included.
  for (int page = 1; page <= pages; ++page) {
    ASSERT_NE(view.GetPager(), nullptr) << page;
    ASSERT_GT(StartPage(printer), 0);
    view.PrintPage(printer, page, width, height);
    ASSERT_GT(EndPage(printer), 0);
  }
  ASSERT_GT(EndDoc(printer), 0);
  DeleteDC(printer);
  // The last page freed the pager: printing again needs a new preparation.
  EXPECT_EQ(view.GetPager(), nullptr);
  view.PrintPage(nullptr, 1, width, height);

  std::filesystem::path pdf = m_prefix->host("C:\\print\\article.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
  std::ifstream in(pdf, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t count = 0;
  // The space after "Page" keeps the page tree's "/Type /Pages" out of the count.
  for (size_t at = bytes.find("/Type /Page "); at != std::string::npos; at = bytes.find("/Type /Page ", at + 1))
    ++count;
  EXPECT_EQ(count, static_cast<size_t>(pages));
}

TEST_F(OutputTest, PageOutsideThePagerDrawsNothing) {
  view.SetBkColor(RGB(10, 20, 30));
  // A table: the pager paints each page's background with the view's brush.
  view.SetText(Markup("<TABLE><TR><TD>Une cellule</TD></TR></TABLE>"));
  CreateView(view, &m_parent, 0, 0, 300, 200);
  int pages = 0;
  view.PreparePrint(200, 100, &pages);
  ASSERT_GE(pages, 1);

  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, which could not
  // show these colours.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 100);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, 200, 100};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(mem, &all, white);
  // With one page these are 0, -1, 2 and 8. None may paint over the white or free the pager.
  for (int page : {0, -1, pages + 1, pages + 7}) view.PrintPage(mem, page, 200, 100);
  EXPECT_EQ(GetPixel(mem, 100, 90), RGB(255, 255, 255));
  ASSERT_NE(view.GetPager(), nullptr);
  // A brush changed after the preparation is the one the page is painted with.
  view.SetBkColor(RGB(40, 50, 60));
  view.PrintPage(mem, 1, 200, 100);
  EXPECT_EQ(GetPixel(mem, 100, 90), RGB(40, 50, 60));
  // Prints what remains so that the pager is released; with a single page, the call above has
  // already done it.
  for (int page = 2; page <= pages; ++page) {
    ASSERT_NE(view.GetPager(), nullptr);
    view.PrintPage(mem, page, 200, 100);
  }
  EXPECT_EQ(view.GetPager(), nullptr);
  // The bitmap must be out of the DC before it is deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteObject(white);
  DeleteDC(mem);
}

TEST_F(OutputTest, EmptyTextMakesNoPager) {
  CreateView(view, &m_parent, 0, 0, 300, 200);
  // Starts at -1 so that the 0 expected below must come from PreparePrint.
  int pages = -1;
  view.PreparePrint(200, 100, &pages);
  EXPECT_EQ(pages, 0);
  EXPECT_EQ(view.GetPager(), nullptr);
}

}  // namespace
}  // namespace qv::textview::test
