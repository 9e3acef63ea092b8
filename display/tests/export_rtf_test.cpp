// The basket export: the document's markup written as RTF through the
// rich-text control, read back by an outside reader (unrtf), its pictures
// decoded, and the basket's folder and list.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "display/CQVRichTextWnd.h"
#include "display/QVBasket.h"
#include "export_fixture.h"
#include "kernel/winbase.h"
#include "mfc/afxdisp.h"
#include "richtext/QVRichTextIds.h"
#include "rtf_checks.h"

namespace qv::display::test {
namespace {

namespace fs = std::filesystem;

// `bytes` written to `file`, its modification time set to `time`.
void WriteFileAt(const fs::path& file, const std::string& bytes, fs::file_time_type time) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  fs::last_write_time(file, time);
}

// The head of a PNG file, `extra` bytes longer: the control takes a
// picture's size from there.
std::string PngHead(unsigned char width, unsigned char height, size_t extra) {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0", 19);
  bytes += static_cast<char>(width);
  bytes += std::string(3, '\0');
  bytes += static_cast<char>(height);
  return bytes + std::string(5 + extra, '\0');
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RtfExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    if (!HaveProgram("unrtf") || !HaveProgram("convert")) GTEST_SKIP() << "unrtf or ImageMagick missing";
    // A GIF whose top-left pixel is red, with a blue pixel, and a green JPEG.
    const fs::path data = Host(kDataPath);
    fs::create_directories(data / "images");
    ASSERT_EQ(std::system(("convert -size 4x3 xc:red -fill blue -draw \"point 2,1\" \"" +
                           (data / "images" / "carte.gif").string() + "\"").c_str()),
              0);
    ASSERT_EQ(std::system(("convert -size 8x6 xc:lime -quality 95 \"" + (data / "images" / "photo.jpg").string() +
                           "\"").c_str()),
              0);
  }

  // Writes the renderer's copy text into a basket file; its RTF.
  std::string Export(const CString& copyText, BOOL expected = TRUE) {
    m_renderer.copyText = copyText;
    const CString path = CString(kDataPath) + "out.rtf";
    EXPECT_EQ(m_export->WriteRtfFile(path, &m_renderer), expected);
    return ReadFile(Host(static_cast<LPCSTR>(path)));
  }

  // unrtf's reading of an RTF text, in a folder of its own where it leaves
  // the pictures.
  std::string Unrtf(const std::string& rtf, const char* mode, const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "in.rtf", std::ios::binary) << rtf;
    return RunProgram("cd \"" + folder.string() + "\" && unrtf --" + mode + " in.rtf 2>/dev/null");
  }
};

TEST_F(RtfExportTest, UnrtfReadsTheTextAndItsFormats) {
  const std::string rtf = Export(
      "<B>Coeur</B> et poumon<SUP>2</SUP>, <FONT COLOR=\"#0000FF\">bleu</FONT> {a\\b} &eacute;t&eacute; &#945;<BR>"
      "<TABLE><TR><TD>un</TD><TD>deux</TD></TR><TR><TD>trois</TD><TD>quatre</TD></TR></TABLE>fin");
  EXPECT_EQ(qv::richtext::test::RtfFault(rtf), "");
  // The raised position the control writes is read as a superscript.
  EXPECT_NE(rtf.find("\\super 2"), std::string::npos);
  EXPECT_EQ(rtf.find("\\up6"), std::string::npos);
  const fs::path folder = m_prefix->path() / "unrtf";
  const std::string text = Unrtf(rtf, "text", folder);
  ASSERT_FALSE(text.empty());
  for (const char* part : {"Coeur et poumon", "bleu {a\\b} \xE9t\xE9", "un", "deux", "trois", "quatre", "fin"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  EXPECT_LT(text.find("un"), text.find("deux"));
  EXPECT_LT(text.find("deux"), text.find("trois"));
  EXPECT_LT(text.find("trois"), text.find("quatre"));
  const std::string html = Unrtf(rtf, "html", folder);
  EXPECT_NE(html.find("<b>Coeur</b>"), std::string::npos) << html;
  EXPECT_NE(html.find("<sup>2</sup>"), std::string::npos) << html;
  EXPECT_NE(html.find("#0000ff"), std::string::npos) << html;
  EXPECT_NE(html.find("<td"), std::string::npos) << html;
  // Characters outside cp1252 travel as Unicode.
  EXPECT_NE(html.find("&eacute;t&eacute; &alpha;"), std::string::npos) << html;
}

TEST_F(RtfExportTest, PicturesAreInsertedAndDecodeToTheirSources) {
  const std::string rtf = Export(
      "Avant <IMG SRC=\"images/carte.gif\"> milieu <img src=\"file:///" + CString(kDataPath) +
      "images\\photo.jpg\"> apr&egrave;s <IMG SRC=\"images/absente.gif\"> <IMG SRC=\"../../../../windows/win.ini\">");
  EXPECT_EQ(qv::richtext::test::RtfFault(rtf), "");
  EXPECT_NE(rtf.find("\\pngblip\\picw4\\pich3\\picwgoal60\\pichgoal45\\picscalex125\\picscaley125"), std::string::npos);
  EXPECT_NE(rtf.find("\\jpegblip\\picw8\\pich6\\picwgoal120\\pichgoal90\\picscalex100\\picscaley100"),
            std::string::npos);
  // Missing pictures and sources outside the installation are left out.
  EXPECT_EQ(rtf.find("\\pict", rtf.find("\\jpegblip") + 1), std::string::npos);
  const fs::path folder = m_prefix->path() / "pictures";
  const std::string text = Unrtf(rtf, "html", folder);
  ASSERT_FALSE(text.empty());
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".png" || entry.path().extension() == ".jpg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 2u) << text;
  Image gif;
  ASSERT_TRUE(ReadPng(files[0], gif));
  ASSERT_EQ(gif.width, 4);
  ASSERT_EQ(gif.height, 3);
  // The top-left colour became white; the other colours stay.
  EXPECT_EQ(gif.At(0, 0)[0], 255);
  EXPECT_EQ(gif.At(0, 0)[1], 255);
  EXPECT_EQ(gif.At(0, 0)[2], 255);
  EXPECT_EQ(gif.At(2, 1)[2], 255);
  EXPECT_EQ(gif.At(2, 1)[0], 0);
  EXPECT_EQ(ReadFile(files[1]), ReadFile(Host(std::string(kDataPath) + "images\\photo.jpg")));
}

TEST_F(RtfExportTest, FailuresWriteNoFile) {
  const fs::path out = Host(std::string(kDataPath) + "out.rtf");
  m_renderer.copyResult = S_FALSE;
  Export("rien", FALSE);
  EXPECT_FALSE(fs::exists(out));
  m_renderer.copyResult = S_OK;
  Export("Formule|x", FALSE);
  EXPECT_FALSE(fs::exists(out));
  m_renderer.copyResult = 2;
  m_renderer.drawResult = E_FAIL;
  Export("", FALSE);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(m_export->WriteRtfFile("", &m_renderer));
  EXPECT_FALSE(m_export->WriteRtfFile(CString(kDataPath) + "out.rtf", nullptr));
  // The main window is given back every time.
  EXPECT_TRUE(m_owner->IsWindowEnabled());
}

TEST_F(RtfExportTest, PictureDocumentsGoThroughTheirOwnFile) {
  m_renderer.copyResult = 2;
  m_owner->viewSize = CSize(60, 60);
  const std::string rtf = Export("");
  EXPECT_TRUE(fs::exists(Host(std::string(kDataPath) + "cache\\BmpToBasket.bmp")));
  EXPECT_FALSE(fs::exists(Host(std::string(kDataPath) + "cache\\BmpToCollect.bmp")));
  EXPECT_NE(rtf.find("\\pngblip\\picw60\\pich60"), std::string::npos);
}

TEST_F(RtfExportTest, ABasketOfTwoDocuments) {
  const CString documents = CString(kVorna) + "Documents Vorna\\";
  CreateDirectoryA(documents, nullptr);
  const CString basket = QVBasketFolder(documents);
  ASSERT_EQ(basket, documents + "Panier\\");
  const char* texts[] = {"Premier article du panier.", "Second article, collect\xE9 dans la m\xEAme seconde."};
  const char* titles[] = {"Coeur", "Poumon"};
  for (int i = 0; i < 2; ++i) {
    const long n = QVNextBasketNumber(basket, 1000);
    CString path;
    path.Format("%s%ld.rtf", static_cast<LPCSTR>(basket), n);
    m_renderer.copyText = texts[i];
    ASSERT_TRUE(m_export->WriteRtfFile(path, &m_renderer));
    ASSERT_TRUE(QVAppendBasketLine(basket, n, 0, titles[i]));
  }
  const fs::path folder = Host(static_cast<LPCSTR>(basket));
  EXPECT_NE(ReadFile(folder / "1000.rtf").find("Premier"), std::string::npos);
  EXPECT_NE(ReadFile(folder / "1001.rtf").find("Second"), std::string::npos);
  EXPECT_EQ(ReadFile(folder / "liste.txt"), "1000.rtf|0|Coeur\r\n1001.rtf|0|Poumon\r\n");
}

// Every raised position the control writes becomes a superscript, in
// place, and nothing else does: the same letters in the text are escaped.
TEST_F(ExportTest, RaisedPositionsBecomeSuperscripts) {
  CString rtf;
  ConvertHtmlToRtf("un<SUP>1</SUP> texte \\up6 et \\up60, deux<SUP>2</SUP>trois<SUP>3</SUP> fin", rtf, kDataPath,
                   m_owner.get(), 0);
  const std::string out(static_cast<LPCSTR>(rtf), static_cast<size_t>(rtf.GetLength()));
  EXPECT_EQ(qv::richtext::test::RtfFault(out), "");
  std::vector<size_t> supers;
  for (size_t at = out.find("\\super"); at != std::string::npos; at = out.find("\\super", at + 1))
    supers.push_back(at);
  ASSERT_EQ(supers.size(), 3u) << out;
  EXPECT_LT(out.find("un"), supers[0]);
  EXPECT_LT(supers[0], out.find("\\\\up6 et \\\\up60"));
  EXPECT_LT(out.find("deux"), supers[1]);
  EXPECT_LT(out.find("trois"), supers[2]);
  EXPECT_LT(supers[2], out.find("fin"));
  for (size_t at = out.find("\\up6"); at != std::string::npos; at = out.find("\\up6", at + 1))
    EXPECT_EQ(out[at - 1], '\\') << out;
}

// A picture file the control read before is taken again only while it is
// the same file: rewritten under another time or size it is read anew, and
// gone it is not inserted.
TEST_F(ExportTest, APictureFileIsReadAgainOnceChanged) {
  const fs::path file = Host(std::string(kDataPath) + "images\\p.png");
  fs::create_directories(file.parent_path());
  auto png = [](unsigned char width, unsigned char height, size_t extra) { return PngHead(width, height, extra); };
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  auto write = [&](const std::string& bytes, fs::file_time_type time) { WriteFileAt(file, bytes, time); };
  write(png(3, 2, 0), old);
  AfxEnableControlContainer();
  CQVRichTextWnd control;
  ASSERT_TRUE(control.CreateHidden(m_owner.get()));
  ASSERT_TRUE(control.LoadBytes("abc", qv::richtext::kFormatHtml));
  const CString path = CString(kDataPath) + "images\\p.png";
  EXPECT_TRUE(control.InsertPicture(path, 1, 100, 100));
  EXPECT_TRUE(control.InsertPicture(path, 2, 50, 50));
  write(png(5, 4, 0), old + std::chrono::seconds(1));  // the same size, another time
  EXPECT_TRUE(control.InsertPicture(path, 3, 100, 100));
  write(png(7, 6, 1), old);  // another size, the first time again
  EXPECT_TRUE(control.InsertPicture(path, 4, 100, 100));
  fs::remove(file);
  EXPECT_FALSE(control.InsertPicture(path, 5, 100, 100));
  const CString saved = control.SaveBytes(qv::richtext::kFormatRtf);
  control.DestroyWindow();
  const std::string rtf(static_cast<LPCSTR>(saved), static_cast<size_t>(saved.GetLength()));
  size_t at = 0;
  for (const char* picture : {"\\picw3\\pich2\\picwgoal45\\pichgoal30\\picscalex100",
                              "\\picw3\\pich2\\picwgoal45\\pichgoal30\\picscalex50",
                              "\\picw5\\pich4", "\\picw7\\pich6"}) {
    at = rtf.find(picture, at);
    ASSERT_NE(at, std::string::npos) << picture << " in " << rtf;
    ++at;
  }
  EXPECT_EQ(rtf.find("{\\pict", rtf.find("\\picw7")), std::string::npos);
}

// A path asked for again names the file that is there now: one put in its
// place (another file, the same size and time) is read, and so is the path
// spelt in another case, which keeps what its file holds.
TEST_F(ExportTest, APathAskedAgainNamesTheFileThereNow) {
  const fs::path folder = Host(std::string(kDataPath) + "images");
  fs::create_directories(folder);
  auto png = [](unsigned char width, unsigned char height) { return PngHead(width, height, 0); };
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  auto write = [&](const fs::path& file, const std::string& bytes) { WriteFileAt(file, bytes, old); };
  write(folder / "q.png", png(3, 2));
  AfxEnableControlContainer();
  CQVRichTextWnd control;
  ASSERT_TRUE(control.CreateHidden(m_owner.get()));
  ASSERT_TRUE(control.LoadBytes("abc", qv::richtext::kFormatHtml));
  const CString path = CString(kDataPath) + "images\\q.png";
  EXPECT_TRUE(control.InsertPicture(path, 1, 100, 100));
  write(folder / "other.png", png(5, 4));
  fs::rename(folder / "other.png", folder / "q.png");
  EXPECT_TRUE(control.InsertPicture(path, 2, 100, 100));
  EXPECT_TRUE(control.InsertPicture(CString(kDataPath) + "IMAGES\\Q.PNG", 3, 100, 100));
  const CString saved = control.SaveBytes(qv::richtext::kFormatRtf);
  control.DestroyWindow();
  const std::string rtf(static_cast<LPCSTR>(saved), static_cast<size_t>(saved.GetLength()));
  size_t at = 0;
  for (const char* picture : {"\\picw3\\pich2", "\\picw5\\pich4", "\\picw5\\pich4"}) {
    at = rtf.find(picture, at);
    ASSERT_NE(at, std::string::npos) << picture << " in " << rtf;
    ++at;
  }
}

}  // namespace
}  // namespace qv::display::test
