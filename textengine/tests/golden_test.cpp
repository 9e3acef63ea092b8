// Reference pictures of whole layouts: articles of the corpus laid out and
// drawn with the fixed-metric test face, compared pixel for pixel with the
// PNG files of textengine/tests/golden/. A change in the overall layout
// shows up here even where the pixel probes of the other tests do not look.
//
// A failing comparison writes what was drawn next to the test program
// (<build>/golden/<name>.actual.png). When a change moves pixels on purpose
// and those pictures are right, write them as the new references with
//
//   QV_UPDATE_GOLDEN=1 ctest --test-dir build/test -R GoldenTest
//
// and commit the PNG files with the change.

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "gdi/gdi.h"
#include "user/usergdi.h"

namespace qv::textengine::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 400, kHeight = 640;

struct Article {
  const char* name;  // golden/<name>.png
  const char* file;  // data/corpus/<file>
  bool rectMode;
};

const Article kArticles[] = {
    {"coeur_pages", "coeur.txt", false},
    {"sang", "sang.txt", true},
    {"coupures", "coupures.txt", true},
    {"tableaux", "tableaux.txt", true},
};

std::string SourceRoot() {
  const char* src = std::getenv("QV_SOURCE_DIR");
  return src ? src : QV_SOURCE_ROOT;
}

std::string ReadCorpus(const char* file) {
  std::ifstream in(SourceRoot() + "/data/corpus/" + file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// RGB bytes of a PNG file, empty when it cannot be read.
std::vector<uint8_t> ReadPng(const fs::path& path, int& w, int& h) {
  png_image img;
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> out;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
  img.format = PNG_FORMAT_RGB;
  out.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) out.clear();
  w = static_cast<int>(img.width);
  h = static_cast<int>(img.height);
  return out;
}

class GoldenTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteCatalogues({{"oelig", 0x9C, "News Gothic MT", 0}, {"times", 0xB4, "Symbol", 2}, {"alpha", 0x61, "Symbol", 2},
                     {"schwa", 0, "News Gothic MT", 0}, {"nbsp", 0xA0, "News Gothic MT", 0}},
                    {{"HTA", "HTA", "hypertension art\xE9rielle"}, {"ECG", "ECG", "\xE9lectrocardiogramme"}});
    BITMAPINFO bi = qv::gdi::dib_info_32bpp(kWidth, kHeight);
    m_dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    m_bmp = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_old = SelectObject(m_dc, m_bmp);
  }
  void TearDown() override {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bmp);
    DeleteDC(m_dc);
    EngineTest::TearDown();
  }

  // The article's first page, drawn on white.
  void Draw(const Article& a) {
    RECT all{0, 0, kWidth, kHeight};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(m_dc, &all, white);
    DeleteObject(white);
    const std::string text = ReadCorpus(a.file);
    ASSERT_FALSE(text.empty()) << a.file;
    CQVTextEngine e(m_dc, FALSE);
    e.SetText(text.c_str());
    if (a.rectMode) {
      e.SetRect(10, 10, kWidth - 10, kHeight - 10);
    } else {
      // A page shaped like a column with a cut corner.
      e.SetVertexCount(5);
      e.SetVertex(0, 10, 10);
      e.SetVertex(1, kWidth - 60, 10);
      e.SetVertex(2, kWidth - 10, 60);
      e.SetVertex(3, kWidth - 10, kHeight - 10);
      e.SetVertex(4, 10, kHeight - 10);
    }
    ASSERT_EQ(e.Layout(m_dc), 0) << a.file;
    ASSERT_EQ(e.Draw(m_dc), 0) << a.file;
  }

  HDC m_dc = nullptr;
  HBITMAP m_bmp = nullptr;
  HGDIOBJ m_old = nullptr;
};

TEST_F(GoldenTest, CorpusArticlesDrawAsTheirReferencePictures) {
  const fs::path golden = fs::path(SourceRoot()) / "textengine/tests/golden";
  const char* binary = std::getenv("QV_BINARY_DIR");
  const fs::path actualDir = fs::path(binary ? binary : ".") / "golden";
  const bool update = std::getenv("QV_UPDATE_GOLDEN") != nullptr;
  for (const Article& a : kArticles) {
    SCOPED_TRACE(a.name);
    Draw(a);
    const fs::path reference = golden / (std::string(a.name) + ".png");
    if (update) {
      ASSERT_TRUE(qv::gdi::save_png(m_dc, reference)) << reference;
      continue;
    }
    fs::create_directories(actualDir);
    const fs::path actual = actualDir / (std::string(a.name) + ".actual.png");
    ASSERT_TRUE(qv::gdi::save_png(m_dc, actual)) << actual;
    int wantW = 0, wantH = 0, gotW = 0, gotH = 0;
    const std::vector<uint8_t> want = ReadPng(reference, wantW, wantH);
    const std::vector<uint8_t> got = ReadPng(actual, gotW, gotH);
    ASSERT_FALSE(want.empty()) << "no reference picture " << reference << " (QV_UPDATE_GOLDEN=1 writes it)";
    ASSERT_FALSE(got.empty()) << actual;
    ASSERT_EQ(gotW, wantW);
    ASSERT_EQ(gotH, wantH);
    size_t differ = 0, first = want.size();
    for (size_t i = 0; i < want.size(); i += 3) {
      if (std::memcmp(&want[i], &got[i], 3) == 0) continue;
      if (!differ) first = i;
      ++differ;
    }
    if (differ) {
      const int x = static_cast<int>(first / 3) % wantW, y = static_cast<int>(first / 3) / wantW;
      ADD_FAILURE() << a.name << ": " << differ << " pixels differ from " << reference << ", the first at (" << x
                    << ", " << y << "): #" << std::hex << (want[first] << 16 | want[first + 1] << 8 | want[first + 2])
                    << " wanted, #" << (got[first] << 16 | got[first + 1] << 8 | got[first + 2]) << std::dec
                    << " drawn (" << actual << "). If the change is meant, QV_UPDATE_GOLDEN=1 writes new references.";
    } else {
      fs::remove(actual);
    }
  }
}

}  // namespace
}  // namespace qv::textengine::test
