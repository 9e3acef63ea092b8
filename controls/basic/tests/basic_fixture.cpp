/*
 * Builds and takes down the surroundings in which the basic controls are tested, and lets a test
 * change them through a registry option and bitmap files made in code. SetUp makes the prefix
 * early, because the copied files, the catalogues and WriteBmp all get their place from m_prefix;
 * COM and the parent window come last. TearDown ends the windows first, then COM, the clock and
 * the prefix. A derived fixture calls SetUp before its own work and TearDown after it.
 */
#include "basic_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "QVCatalogueWriter.h"
#include "com/objbase.h"
#include "gdi/font.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "textengine/CQVTextEngine.h"
#include "dialogs/msgbox.h"
#include "textengine/QVTagCatalogues.h"

namespace qv::basic::test {

namespace fs = std::filesystem;

namespace {

const char kGui[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";
const char kSharedData[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";
const char kComponent[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\QVText.dll";

// With QV_BINARY_DIR unset the result is the relative path "sample", looked up from the current
// directory.
fs::path SampleRoot() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : "") / "sample";
}

// Low byte first, as BMP headers need; b must already reach past at + 1.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void BasicTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  const fs::path sample = SampleRoot();
  // A failed ASSERT leaves SetUp at once, but TearDown still runs, which is why TearDown tests the
  // window handle and m_com.
  ASSERT_TRUE(fs::exists(sample / "registry.reg")) << sample << ": build the target qv_sample";
  fs::copy_file(sample / "registry.reg", m_prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
  // The component and the skins, where the sample registry names them.
  for (const std::string& windows : {std::string(kComponent), std::string(kGui) + "skins"}) {
    fs::path copy = m_prefix->host(windows);
    // The path below the prefix is reused below the sample folder, so both trees must have the
    // same layout.
    fs::path original = sample / fs::relative(copy, m_prefix->path());
    ASSERT_TRUE(fs::exists(original)) << original;
    fs::create_directories(copy.parent_path());
    fs::copy(original, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  fs::create_directories(m_prefix->host(kSharedData));
  ASSERT_TRUE(qv::textengine::WriteCharCatalogue(std::string(kSharedData) + "Tag.Cat", {{"alpha", 0x61, "Symbol", 2}}));
  ASSERT_TRUE(qv::textengine::WriteAbbrevCatalogue(std::string(kSharedData) + "TagDalvignne.Cat",
                                                   {{"OMS", "OMS", "Organisation"}}));
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  m_com = SUCCEEDED(CoInitialize(nullptr));
  ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  qv::testkit::run_until_idle();
}

void BasicTest::TearDown() {
  if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
  qv::testkit::run_until_idle();
  CWnd::DeleteTempMap();
  if (m_com) CoUninitialize();
  m_clock.reset();
  // Counted once windows and COM are gone, so an engine still alive here was leaked by the test.
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 0);
  m_prefix.reset();
  qv::gdi::set_test_font(false);
  qv::dialogs::clear_answered_message_boxes();
}

void BasicTest::SetInfoBulle(int value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (value < 0) {
    // The result is ignored: removing a value that is already absent is fine.
    RegDeleteValueA(key, QV_VAL_INFO_BULLE);
  } else {
    DWORD v = static_cast<DWORD>(value);
    RegSetValueExA(key, QV_VAL_INFO_BULLE, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  RegCloseKey(key);
}

void BasicTest::WriteBmp(const std::string& path, int w, int h, const PixelFn& pixel) {
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives 16.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  // 54 is the 14-byte file header plus the 40-byte info header; fields not set below stay zero.
  std::vector<uint8_t> b(54 + stride * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(w));
  Put32(b, 22, static_cast<uint32_t>(h));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.data() + 54 + stride * (h - 1 - y);  // bottom-up
    for (int x = 0; x < w; ++x) {
      COLORREF c = pixel(x, y);
      // BMP stores blue, green, red, while COLORREF keeps red in its lowest byte.
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
    }
  }
  m_prefix->write(path, std::string(b.begin(), b.end()));
}

std::string BasicTest::SampleSkinFolder() const { return std::string(kGui) + "skins\\défaut\\"; }

}  // namespace qv::basic::test
