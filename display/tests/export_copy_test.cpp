// Copying the shown document: text with the notice, the renderer's named
// formats and the Csv table, a picture of the rendered page, and the
// formats rendered when another program asks for them.

#include <cstring>

#include "base/globalmem.h"
#include "dialogs/clipboard.h"
#include "export_fixture.h"
#include "gdi/wingdi.h"
#include "kernel/winbase.h"
#include "testkit/xvfb.h"

namespace qv::display::test {
namespace {

CString Notice() {
  CString s;
  s.LoadString(61902);
  return s;
}

// The clipboard's text in a format, rendered on demand when offered so.
CString ClipboardText(UINT format) {
  CString text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE mem = GetClipboardData(format)) {
    if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
      text = p;
      GlobalUnlock(mem);
    }
  }
  CloseClipboard();
  return text;
}

TEST_F(ExportTest, TextGetsTheNoticeAfterFortyCharacters) {
  CString title;
  const struct {
    const char* text;
    bool notice;
  } cases[] = {{"0123456789012345678901234567890123456789", false},
               {"01234567890123456789012345678901234567890", true}};
  for (const auto& c : cases) {
    m_renderer.copyText = c.text;
    EXPECT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 0));
    EXPECT_EQ(m_export->GetKeptMarkup(), c.notice ? CString(c.text) + "<BR><BR>" + Notice() : CString(c.text));
  }
  // A text that holds the notice already gets no second one.
  m_renderer.copyText = CString("Article long enough to get a notice.") + Notice();
  EXPECT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 0));
  EXPECT_EQ(m_export->GetKeptMarkup(), m_renderer.copyText);
}

TEST_F(ExportTest, PlainTextIsRenderedWithCrLfAndWithoutLegends) {
  CString title;
  m_renderer.copyText =
      "Une <B>ligne</B>\nune autre\r\nfin<LEGENDE-VIGNETTE>l\xE9gende</LEGENDE-VIGNETTE> et "
      "<LEGENDE-VIGNETTE>deux</LEGENDE-VIGNETTE>.";
  ASSERT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 0));
  EXPECT_TRUE(m_owner->renderRequests.empty());
  const CString text = ClipboardText(CF_TEXT);
  EXPECT_EQ(m_owner->renderRequests, std::vector<UINT>{CF_TEXT});
  EXPECT_EQ(text.Left(34), "Une ligne\r\nune autre\r\nfin et .\r\n\r\n");
  EXPECT_EQ(text.Find("gende"), -1);
  EXPECT_EQ(text.Find("\r\r"), -1);
  // The rich text is rendered from the same markup when asked for.
  const CString rtf = ClipboardText(GetRtfClipboardFormat());
  EXPECT_EQ(rtf.Left(5), "{\\rtf");
  EXPECT_GE(rtf.Find("\\b  ligne"), 0) << static_cast<LPCSTR>(rtf);
}

TEST_F(ExportTest, CsvDataGoesUnderItsFormatAndBecomesATable) {
  CString title;
  m_renderer.copyText = "Csv|Titre du tableau\n\nA;B\n1;2\n";
  ASSERT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 0));
  EXPECT_EQ(ClipboardText(RegisterClipboardFormatA("Csv")), "A;B\n1;2\n");
  EXPECT_EQ(m_export->GetKeptMarkup(),
            "<B><U>Titre du tableau</U></B><BR><BR><TABLE><TR><TD WIDTH=\"8\">A</TD><TD WIDTH=\"8\">B</TD>"
            "</TR><TR><TD>1</TD><TD>2</TD></TR></TABLE><BR><BR>" + Notice());
  // Another named format goes alone, with nothing to render.
  m_renderer.copyText = "Formule|x=1";
  ASSERT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 0));
  EXPECT_EQ(ClipboardText(RegisterClipboardFormatA("Formule")), "x=1");
  EXPECT_FALSE(IsClipboardFormatAvailable(GetRtfClipboardFormat()));
}

TEST(ExportTable, WidthsAndFields) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      // 37 characters give 296, 38 give 300.
      {"1234567890123456789012345678901234567;12345678901234567890123456789012345678\n",
       "<TABLE><TR><TD WIDTH=\"296\">1234567890123456789012345678901234567</TD><TD WIDTH=\"300\">"
       "12345678901234567890123456789012345678</TD></TR><TR><TD></TD></TR></TABLE>"},
      // Data lines widen their columns; fields past the header's columns
      // do not count.
      {"a;b\nabc;d;overflowing\n", "<TABLE><TR><TD WIDTH=\"24\">a</TD><TD WIDTH=\"8\">b</TD></TR><TR><TD>abc</TD><TD>d"
                                   "</TD><TD>overflowing</TD></TR></TABLE>"},
      // A short line repeats its last field's width for the missing columns.
      {"a;b\nlonger\n", "<TABLE><TR><TD WIDTH=\"48\">a</TD><TD WIDTH=\"48\">b</TD></TR><TR><TD>longer</TD></TR></TABLE>"},
      // Without a line feed the text is the header alone.
      {"x;y", "<TABLE><TR><TD WIDTH=\"8\">x</TD><TD WIDTH=\"8\">y</TD></TR><TR><TD></TD></TR></TABLE>"},
  };
  for (const auto& c : cases) {
    CString text = c.in;
    MakeHtmlTable(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST_F(ExportTest, PictureOfTheRenderersPage) {
  CString title;
  m_renderer.copyResult = 2;  // a picture instead of text
  m_owner->viewSize = CSize(120, 90);
  IQVExportList* none = nullptr;
  m_owner->paths = none;
  ASSERT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 0));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_NE(bitmap, nullptr);
  // The same page drawn here.
  HDC screen = GetDC(nullptr);
  HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
  HBITMAP expected = CreateCompatibleBitmap(screen, 120, 90);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldA = SelectObject(a, bitmap), oldB = SelectObject(b, expected);
  m_renderer.DrawPage(b, 1, 120, 90);
  int different = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) different += GetPixel(a, x, y) != GetPixel(b, x, y);
  EXPECT_EQ(different, 0);
  EXPECT_EQ(GetPixel(a, 20, 20), RGB(10, 0, 0));
  SelectObject(a, oldA);
  SelectObject(b, oldB);
  DeleteDC(a);
  DeleteDC(b);
  DeleteObject(expected);
  CloseClipboard();
  EXPECT_TRUE(std::filesystem::exists(Host(std::string(kDataPath) + "cache\\BmpToCollect.bmp")));
  EXPECT_EQ(m_export->GetKeptMarkup(), "<IMG SRC=\"cache\\BmpToCollect.bmp\"><BR><BR><BR>" + Notice());
  // From the light viewer: its size and its legend.
  m_owner->hasLight = TRUE;
  m_owner->legend = "L\xE9gende";
  ASSERT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 1));
  EXPECT_EQ(m_export->GetKeptMarkup(), "<IMG SRC=\"cache\\BmpToCollect.bmp\"><BR>L\xE9gende<BR><BR>" + Notice());
  ASSERT_TRUE(OpenClipboard(nullptr));
  BITMAP info{};
  GetObject(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)), sizeof info, &info);
  CloseClipboard();
  EXPECT_EQ(info.bmWidth, 120);
  EXPECT_EQ(info.bmHeight, 80);
}

TEST_F(ExportTest, FailuresLeaveOrEmptyTheClipboard) {
  CString title;
  m_renderer.copyText = "Premier texte copi\xE9, assez long pour la notice.";
  ASSERT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 0));
  const DWORD sequence = GetClipboardSequenceNumber();
  // Nothing to copy: the previous content stays.
  m_renderer.copyResult = S_FALSE;
  EXPECT_FALSE(m_export->CopyToClipboard(title, &m_renderer, 0));
  EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // No renderer, no light viewer.
  EXPECT_FALSE(m_export->CopyToClipboard(title, nullptr, 0));
  m_renderer.copyResult = S_OK;
  EXPECT_FALSE(m_export->CopyToClipboard(title, &m_renderer, 1));
  // A picture the renderer cannot draw: the clipboard is emptied.
  m_renderer.copyResult = 2;
  m_renderer.drawResult = E_FAIL;
  EXPECT_FALSE(m_export->CopyToClipboard(title, &m_renderer, 0));
  EXPECT_EQ(CountClipboardFormats(), 0);
  // The clipboard held open by another window.
  ASSERT_TRUE(OpenClipboard(nullptr));
  m_renderer.copyResult = S_OK;
  EXPECT_FALSE(m_export->CopyToClipboard(title, &m_renderer, 0));
  CloseClipboard();
}

TEST_F(ExportTest, FormatsAreRenderedAtExit) {
  CString title;
  m_renderer.copyText = "<I>Texte</I> gard\xE9 apr\xE8s la fermeture du programme.";
  ASSERT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 0));
  // The owner goes: it renders everything first, and that stays.
  m_owner->DestroyWindow();
  EXPECT_EQ(m_owner->renderRequests, std::vector<UINT>{0});
  EXPECT_EQ(std::string(ClipboardText(CF_TEXT).Left(17)), "Texte gard\xE9 apr\xE8s");
  EXPECT_GE(ClipboardText(GetRtfClipboardFormat()).Find("\\i Texte"), 0);
}

}  // namespace
}  // namespace qv::display::test
