// The picture list (BMP, GIF, JPEG, Flash posters), display sizes, drawing
// and the placeholder; formula pictures taken out of a container built here
// through the compression component, loaded as a program loads it.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/writer/ContainerWriter.h"
#include "com/objbase.h"
#include "dialogs/msgbox.h"
#include "engine_fixture.h"
#include "imaging/CImage.h"
#include "kernel/settings.h"
#include "kernel/winbase.h"
#include "qvzipunzip/IQVZipUnzip.h"
#include "textengine/QVTagCatalogues.h"
#include "zip_writer.h"

namespace qv::textengine::test {
namespace {

namespace fs = std::filesystem;

// The boxes that said the compression component could not be made (picture
// files that cannot be read have boxes of their own).
std::vector<std::string> RecordedMessages() {
  std::vector<std::string> texts;
  // The tests compare the exact number of these boxes, so boxes about unreadable pictures must not
  // be counted.
  for (const auto& box : qv::dialogs::answered_message_boxes())
    if (box.text.find("CLSID_QVZipUnzip") != std::string::npos) texts.push_back(box.text);
  return texts;
}

// The engine's data folder in the fixture's registry.
constexpr const char* kData = "C:\\engine\\";

class PictureTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // SUCCEEDED also accepts S_FALSE, the answer when COM is already initialised on this thread.
    // Either success has to be matched by the CoUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  void TearDown() override {
    CoUninitialize();
    // Cleared here as well as in the test that sets it, so a test that stops early on a failed
    // ASSERT does not leave the component failing for the next one.
    qv::settings::clear_override(QVZIPUNZIP_FAIL_SETTING);
    EngineTest::TearDown();
  }

  // A picture of one colour written in the given format.
  void WritePicture(const std::string& path, int w, int h, BYTE r, BYTE g, BYTE b, int type) {
    fs::create_directories(m_prefix->host(path).parent_path());
    CImage img(CString(path.c_str()), type);
    // A GIF is palette-based, so it is created with 8 bits and a two-entry palette whose entry 0
    // is the colour, and each pixel gets index 0. The other formats take the colour directly at 24
    // bits.
    if (type == CIMAGE_GIF) {
      img.Create(w, h, 8, -1);
      BYTE reds[2] = {r, 0}, greens[2] = {g, 0}, blues[2] = {b, 0};
      ASSERT_TRUE(img.SetPaletteArrays(2, reds, greens, blues));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.SetIndexAt(x, y, 0);
    } else {
      img.Create(w, h, 24, -1);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.SetColorAt(x, y, r, g, b);
    }
    ASSERT_TRUE(img.SaveAs(CString(path.c_str()), type));
  }

  // Registers the built compression component as the installation does.
  void RegisterZipComponent() {
    const fs::path bin = m_prefix->host("C:\\Program Files\\Brevanix");
    fs::create_directories(bin);
    fs::copy_file(QVZIPUNZIP_MODULE, bin / "QVZipUnzip.so", fs::copy_options::overwrite_existing);
    HMODULE lib = LoadLibraryA("C:\\Program Files\\Brevanix\\QVZipUnzip.dll");
    ASSERT_NE(lib, nullptr);
    // The cast goes through void* because GetProcAddress returns a different function pointer
    // type. The library can be freed after registering, since CoCreateInstance loads it again from
    // its registration.
    auto reg = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(lib, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    FreeLibrary(lib);
  }

  // A formula stream: the 32-bit length of the zip data, then the data.
  static std::string FormulaStream(const std::string& name, const std::string& file, int lengthDelta = 0) {
    std::vector<uint8_t> zip;
    EXPECT_TRUE(qv::zip::pack_one(name, reinterpret_cast<const uint8_t*>(file.data()), file.size(), {}, zip));
    std::string s;
    // lengthDelta falsifies only the length field: 1000 announces 1000 bytes more than really
    // follow. The field takes four bytes, so the zip data starts at byte 4.
    qv::archive::PutI32(s, static_cast<int32_t>(zip.size()) + lengthDelta);
    s.append(reinterpret_cast<const char*>(zip.data()), zip.size());
    return s;
  }

  // Call this before MakeEngine or SetText, because formula pictures are extracted while the text
  // is being set.
  void WriteContainer(const std::vector<qv::archive::ContainerStream>& streams) {
    std::string out, error;
    ASSERT_TRUE(qv::archive::BuildContainer(streams, {}, out, &error)) << error;
    m_prefix->write(std::string(kData) + "gui\\formules\\formules.qv", out);
  }

  std::string Read(const std::string& path) const { return m_prefix->read(path); }
  bool Exists(const std::string& path) const { return fs::exists(m_prefix->host(path)); }
  // directory_iterator throws if the folder does not exist, so the tests call this only after
  // WriteContainer has put the container there.
  bool AnyTemporaryLeft() const {
    for (const auto& f : fs::directory_iterator(m_prefix->host(std::string(kData) + "gui\\formules")))
      if (f.path().extension() == ".tmp") return true;
    return false;
  }
  // The engine stores its entries as untyped pointers, hence the cast. The index is not checked
  // here; the tests assert the list size first.
  static CImage* Listed(const CQVTextEngine& e, int i) {
    return static_cast<QV_PICTURE_ENTRY*>(e.m_arrPictures[i])->pPicture;
  }
};

TEST_F(PictureTest, TheListHoldsEachGifJpegAndBmpPictureOnce) {
  WritePicture("C:\\engine\\p1.bmp", 20, 10, 255, 0, 0, CIMAGE_BMP);
  WritePicture("C:\\engine\\p2.gif", 30, 12, 0, 255, 0, CIMAGE_GIF);
  WritePicture("C:\\engine\\p3.jpg", 40, 14, 0, 0, 255, CIMAGE_JPEG);
  auto e = MakeEngine(
      "<IMG SRC=\"p1.bmp\"> <IMG SRC=\"p2.gif\"> <IMG SRC=\"p3.jpg\"> <IMG SRC=\"P1.BMP\"> <IMG SRC=\"p1.bmp\">"
      " <IMG SRC=\"p4.png\"> <IMG SRC=\"noext\">",
      0, 0, 400, 300);
  // Seven tags give three entries: "P1.BMP" and the second "p1.bmp" match the first entry whatever
  // their case, and neither .png nor a name without extension is taken.
  ASSERT_EQ(e->m_arrPictures.GetSize(), 3);
  EXPECT_EQ(Listed(*e, 0)->GetFileName(), CString("C:\\engine\\p1.bmp"));
  EXPECT_EQ(Listed(*e, 1)->GetWidth(), 30);
  EXPECT_EQ(Listed(*e, 1)->GetType(), CIMAGE_GIF);
  EXPECT_EQ(Listed(*e, 2)->GetWidth(), 40);
  EXPECT_EQ(Listed(*e, 2)->GetType(), CIMAGE_JPEG);
  int w = 0, h = 0;
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(e->GetPictureSize("C:\\engine\\p3.jpg", &w, &h), 0);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 14);
  EXPECT_EQ(e->GetPictureSize("C:\\engine\\p4.png", &w, &h), 13);
  // Drawn in their colours at their places on the line.
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(m_mem->Pixel(5, 8), RGB(255, 0, 0));
  EXPECT_EQ(m_mem->Pixel(20 + 8 + 5, 8), RGB(0, 255, 0));
  // The pictures are separated by spaces 8 pixels wide, so the third starts at 20 + 8 + 30 + 8 =
  // 66 and is sampled at 71. JPEG is lossy, so its colour is checked within bounds and not
  // exactly.
  const COLORREF jpg = m_mem->Pixel(20 + 8 + 30 + 8 + 5, 8);
  EXPECT_LT(GetRValue(jpg) + GetGValue(jpg), 60);
  EXPECT_GT(GetBValue(jpg), 200);
}

TEST_F(PictureTest, ThumbnailsAreSkippedWhenAsked) {
  WritePicture("C:\\engine\\cache\\~vignette1.bmp", 20, 10, 255, 0, 0, CIMAGE_BMP);
  WriteCatalogues(DefaultChars(), DefaultAbbrevs());
  auto e = std::make_unique<CQVTextEngine>(m_mem->dc(), FALSE);
  // The flag has to be set before SetText, which builds the picture list. That is why the engine
  // is made by hand here: MakeEngine would already have set the text.
  e->m_bNoThumbnails = TRUE;
  e->SetText("a<IMG SRC=\"cache\\~vignette1.bmp\">b");
  EXPECT_EQ(e->m_arrPictures.GetSize(), 0);
  int w = -1, h = -1;
  // A skipped thumbnail is not an error: the status is 0 with a size of 0 by 0, whereas a picture
  // that is merely not listed gives 13. Starting from -1 proves that both outputs are written.
  EXPECT_EQ(e->GetPictureSize("C:\\engine\\cache\\~vignette1.bmp", &w, &h), 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(PictureTest, WidePicturesAreScaledToTheArea) {
  WritePicture("C:\\engine\\wide.bmp", 800, 100, 255, 0, 0, CIMAGE_BMP);
  WritePicture("C:\\engine\\w1500.bmp", 1500, 10, 255, 0, 0, CIMAGE_BMP);
  WritePicture("C:\\engine\\small.bmp", 100, 50, 255, 0, 0, CIMAGE_BMP);
  auto e = MakeEngine("<IMG SRC=\"wide.bmp\"><IMG SRC=\"w1500.bmp\"><IMG SRC=\"small.bmp\">", 0, 0, 500, 300);
  // Layout is not run in this test, so the horizontal limits that scaling works from are set by
  // hand.
  e->m_nMinX = 0;
  e->m_nMaxX = 500;
  int w = 0, h = 0;
  ASSERT_EQ(e->GetPictureSize("C:\\engine\\wide.bmp", &w, &h), 0);
  EXPECT_EQ(w, 499);
  // The width becomes 500 - 0 - 1 = 499, and the height follows in integer arithmetic: 499 * 100 /
  // 800 = 62.
  EXPECT_EQ(h, 499 * 100 / 800);
  ASSERT_EQ(e->GetPictureSize("C:\\engine\\w1500.bmp", &w, &h), 0);
  // Being wider than the area is not enough to be scaled: at 1500 pixels the picture keeps its own
  // width.
  EXPECT_EQ(w, 1500);
  ASSERT_EQ(e->GetPictureSize("C:\\engine\\small.bmp", &w, &h), 0);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
}

TEST_F(PictureTest, APictureIsDrawnInTheBoxLayoutReservedForIt) {
  // 300 pixels wide in a 200-pixel area: layout reserves 199 by 66.
  WritePicture("C:\\engine\\wide.bmp", 300, 100, 255, 0, 0, CIMAGE_BMP);
  auto e = MakeEngine("<IMG SRC=\"wide.bmp\">", 0, 0, 200, 290);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  // The height is 199 * 100 / 300 = 66, rounded down. At its full 300 by 100 the picture would
  // also cover the points (250, 10) and (10, 80), which must stay white below.
  EXPECT_EQ(Line(*e, 0).bottom, 66);
  EXPECT_EQ(m_mem->Pixel(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(m_mem->Pixel(198, 60), RGB(255, 0, 0));
  // Nothing beyond the reserved box: not right of it, not below it.
  EXPECT_EQ(m_mem->Pixel(250, 10), RGB(255, 255, 255));
  EXPECT_EQ(m_mem->Pixel(10, 80), RGB(255, 255, 255));
}

TEST_F(PictureTest, MissingPicturesShowAFramedBoxWithTheirPath) {
  auto e = MakeEngine("<IMG SRC=\"none.gif\">", 0, 0, 300, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  // No default picture in the fixture: a 20 by 20 frame.
  EXPECT_EQ(m_mem->Pixel(0, 0), RGB(0, 0, 0));
  // Column 19 is the right edge of a frame 20 pixels wide.
  EXPECT_EQ(m_mem->Pixel(19, 10), RGB(0, 0, 0));
  EXPECT_EQ(m_mem->Pixel(30, 10), RGB(255, 255, 255));
  EXPECT_EQ(e->DrawPicture(m_mem->dc(), "C:\\engine\\none.gif", 0, 0, 20, 20, 20), 0);  // listed, unreadable
  // This path is not named in the text, so it has no list entry, and drawing it fails instead of
  // showing a frame.
  EXPECT_EQ(e->DrawPicture(m_mem->dc(), "C:\\engine\\other.gif", 0, 0, 20, 20, 20), 13);
}

TEST_F(PictureTest, FlashPostersAreLoadedAndDrawn) {
  // Only the poster is written; no movie.swf exists. The engine lists the .jpg under the movie's
  // name, and the line takes the poster's height of 30.
  WritePicture("C:\\engine\\movie.jpg", 60, 30, 0, 0, 255, CIMAGE_JPEG);
  auto e = MakeEngine("<FLASH SRC=\"movie.swf\">", 0, 0, 300, 200);
  ASSERT_EQ(e->m_arrPictures.GetSize(), 1);
  EXPECT_EQ(Listed(*e, 0)->GetFileName(), CString("C:\\engine\\movie.jpg"));
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(Line(*e, 0).bottom, 30);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  const COLORREF c = m_mem->Pixel(30, 15);
  EXPECT_GT(GetBValue(c), 200);
  EXPECT_LT(GetRValue(c), 60);
}

TEST_F(PictureTest, FormulaPicturesComeOutOfTheContainerOnce) {
  RegisterZipComponent();
  WritePicture("C:\\scratch\\f.gif", 24, 16, 0, 128, 0, CIMAGE_GIF);
  const std::string gif = Read("C:\\scratch\\f.gif");
  ASSERT_FALSE(gif.empty());
  // The stream name is in upper case while the markup says "f12.gif": the engine upper-cases the
  // name both to find the stream and to name the file it writes.
  WriteContainer({{"F12.GIF", FormulaStream("F12.GIF", gif)}});
  const std::string target = std::string(kData) + "gui\\formules\\F12.GIF";

  auto e = MakeEngine("x <IMG SRC=\"gui\\formules\\f12.gif\"> y", 0, 0, 300, 200);
  ASSERT_TRUE(Exists(target));
  EXPECT_EQ(Read(target), gif);
  ASSERT_EQ(e->m_arrPictures.GetSize(), 1);
  EXPECT_EQ(Listed(*e, 0)->GetWidth(), 24);
  EXPECT_STREQ(static_cast<LPCSTR>(e->m_strText), "x <IMG SRC=\"gui\\formules\\f12.gif\"> y");
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  // "x " takes two characters of 8 pixels, so the picture starts at 16.
  EXPECT_EQ(m_mem->Pixel(16 + 5, 8), RGB(0, 128, 0));

  // Written once: a second text naming it leaves the file as it is.
  m_prefix->write(target, "kept");
  // Forward slashes lead to the same formula file. The "kept" content would be overwritten if the
  // engine extracted again without checking that the file exists.
  e->SetText("<IMG SRC=\"gui/formules/f12.gif\">");
  EXPECT_EQ(Read(target), "kept");
  EXPECT_FALSE(AnyTemporaryLeft());
  EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(PictureTest, AComponentThatCannotBeMadeLeavesNoFileBehind) {
  RegisterZipComponent();
  // The payload is not a real picture. This test compares only the extracted bytes, so it does not
  // need to decode.
  WriteContainer({{"F1.GIF", FormulaStream("F1.GIF", "GIF89a-bytes")}});
  const std::string target = std::string(kData) + "gui\\formules\\F1.GIF";
  qv::settings::set_override(QVZIPUNZIP_FAIL_SETTING, "1");
  auto e = MakeEngine("<IMG SRC=\"gui\\formules\\f1.gif\">", 0, 0, 300, 200);
  ASSERT_EQ(RecordedMessages().size(), 1u);
  EXPECT_EQ(RecordedMessages()[0], "CoCreateInstance fail on CLSID_QVZipUnzip");
  EXPECT_FALSE(Exists(target));
  EXPECT_FALSE(AnyTemporaryLeft());
  // Once the component can be made, the picture comes out.
  qv::settings::clear_override(QVZIPUNZIP_FAIL_SETTING);
  // Setting the same text again must retry the extraction: the earlier failure is not remembered.
  e->SetText("<IMG SRC=\"gui\\formules\\f1.gif\">");
  EXPECT_EQ(Read(target), "GIF89a-bytes");
}

TEST_F(PictureTest, DamagedOrHostileFormulaStreamsWriteNothing) {
  RegisterZipComponent();
  std::string damaged = FormulaStream("F3.GIF", "picture");
  // Bytes 0 to 3 are the length field, so byte 10 is byte 6 of the zip data.
  damaged[10] ^= 0x55;  // inside the zip header
  WriteContainer({{"F2.GIF", FormulaStream("F2.GIF", "picture", 1000)},  // length beyond the stream
                  {"F3.GIF", damaged},
                  {"F4.GIF", std::string("\x03\x00\x00", 3)},  // shorter than its length field
                  {"../F5.GIF", FormulaStream("../F5.GIF", "escape")},
                  {"C:F6.GIF", FormulaStream("C:F6.GIF", "drive")}});
  const std::string markup =
      "<IMG SRC=\"gui\\formules\\f2.gif\"><IMG SRC=\"gui\\formules\\f3.gif\"><IMG SRC=\"gui\\formules\\f4.gif\">"
      "<IMG SRC=\"gui/formules/../f5.gif\"><IMG SRC=\"gui/formules/c:f6.gif\">"
      "<IMG SRC=\"gui\\formules\\" + std::string(60, 'A') + ".gif\">";
  auto e = MakeEngine(markup.c_str(), 0, 0, 300, 200);
  for (const char* name : {"F2.GIF", "F3.GIF", "F4.GIF"})
    EXPECT_FALSE(Exists(std::string(kData) + "gui\\formules\\" + name)) << name;
  // This is where "gui/formules/../f5.gif" would land if the stream name were used as a path
  // unchecked.
  EXPECT_FALSE(Exists(std::string(kData) + "gui\\F5.GIF"));
  // The container does hold a stream with this name, so 13 means the name itself is refused. Drive
  // colons, separators and ".." are all rejected, which keeps extracted files inside the formula
  // folder.
  EXPECT_EQ(e->ExtractFormulaPicture("c:f6.gif"), 13);
  EXPECT_FALSE(AnyTemporaryLeft());
  EXPECT_EQ(e->ExtractFormulaPicture("..\\x.gif"), 13);
  EXPECT_EQ(e->ExtractFormulaPicture("a\\b.gif"), 13);
  // An overlong name is refused with 13, not reported as absent with 1.
  EXPECT_EQ(e->ExtractFormulaPicture(CString(std::string(52, 'B').c_str())), 13);
  EXPECT_EQ(e->ExtractFormulaPicture("f2.gif"), 13);
  // 1 means there is nothing to extract, as opposed to 13 for a refused name or a stream that
  // cannot be unpacked.
  EXPECT_EQ(e->ExtractFormulaPicture("absent.gif"), 1);
  // The pictures are drawn as missing ones, and the engine goes on.
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(e->Draw(m_mem->dc()), 0);
}

TEST_F(PictureTest, NoContainerNoFormulaPicture) {
  auto e = MakeEngine("<IMG SRC=\"gui\\formules\\f9.gif\">", 0, 0, 300, 200);
  // A missing container counts as an absent picture, hence 1. This test does not register the
  // component either, and still no box may appear.
  EXPECT_EQ(e->ExtractFormulaPicture("f9.gif"), 1);
  EXPECT_FALSE(Exists(std::string(kData) + "gui\\formules\\F9.GIF"));
  EXPECT_TRUE(RecordedMessages().empty());
}

}  // namespace
}  // namespace qv::textengine::test
