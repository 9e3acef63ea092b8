/*
 * Builds the temporary installation that window tests run in: a file and registry prefix, a
 * virtual clock, a test skin, empty catalogues and a resource module. SetUp creates the prefix
 * before anything else is written, since skins and catalogues go through it, and TearDown lets go
 * of the module before the prefix. Script hands a test's steps to the modal idle handler, so that
 * they run while the test body is blocked inside a dialog's modal loop.
 */
#include "skin_fixture.h"

#include <filesystem>

#include "QVCatalogueWriter.h"
#include "dialogs/dialog.h"
#include "gdi/font.h"
#include "kernel/winbase.h"
#include "registry/winreg.h"
#include "resource/resource.h"
#include "shell/QVConstants.h"
#include "skin/CQVSkin.h"

namespace fs = std::filesystem;

namespace qv::skin::test {

// Every one of the 48 skin colours gets a different value without a channel leaving 0 to 255:
// index 0 is (3, 250, 17), index 44 is (223, 74, 149), index 47 is (238, 62, 158).
COLORREF SkinColor(int i) { return RGB(3 + 5 * i, 250 - 4 * i, 17 + 3 * i); }

std::string MakeBmp(int w, int h, const std::function<COLORREF(int, int)>& colour) {
  // Rows are padded to a multiple of four bytes: w = 5 needs 15 and takes 16. The padding keeps
  // the zeros the string was filled with.
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t image = static_cast<uint32_t>(stride * h);
  std::string b(54 + image, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  auto put16 = [&](size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + image);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, image);
  for (int y = 0; y < h; ++y) {
    // A positive height in the header means bottom row first, so y = 0 lands in the last stored
    // row.
    size_t row = 54 + static_cast<size_t>(stride) * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      COLORREF c = colour(x, y);
      b[row + 3 * x] = static_cast<char>(GetBValue(c));
      b[row + 3 * x + 1] = static_cast<char>(GetGValue(c));
      b[row + 3 * x + 2] = static_cast<char>(GetRValue(c));
    }
  }
  return b;
}

void SkinWindowTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  ASSERT_TRUE(qv::dialogs::register_classes());

  // The registry's skin, and a data folder with empty tag catalogues.
  SetString(QV_KEY_PRODUCT, QV_VAL_GUI_PATH, "C:\\gui\\");
  SetString(QV_KEY_OPTIONS, QV_VAL_SKIN, "test");
  WriteSkin(kSkinFolder);
  SetString(QV_KEY_SHARED, QV_VAL_DATA_PATH, "C:\\data\\");
  SetString(QV_KEY_ENGINE, QV_VAL_DATA_PATH, "C:\\data\\");
  m_prefix->write("C:\\data\\readme.txt", "");
  ASSERT_TRUE(qv::textengine::WriteCharCatalogue("C:\\data\\Tag.Cat", {}));
  ASSERT_TRUE(qv::textengine::WriteAbbrevCatalogue("C:\\data\\TagDalvignne.Cat", {}));

  fs::path to = m_prefix->host("C:\\res\\skintest.so");
  // copy_file does not create missing folders.
  fs::create_directories(to.parent_path());
  fs::copy_file(QV_SKIN_TEST_RESOURCES, to, fs::copy_options::overwrite_existing);
  m_module = LoadLibraryA("C:\\res\\skintest.dll");
  ASSERT_NE(m_module, nullptr);
  AfxSetResourceHandle(m_module);
}

void SkinWindowTest::TearDown() {
  // The script is dropped before messages are pumped, because its steps may refer to locals of a
  // test body that has already returned.
  qv::testkit::on_modal_idle(nullptr);
  qv::testkit::run_until_idle();
  AfxSetResourceHandle(nullptr);
  // Null when SetUp stopped at an earlier assertion; googletest runs TearDown even then.
  if (m_module) FreeLibrary(m_module);
  m_clock.reset();
  m_prefix.reset();
  qv::gdi::set_test_font(false);
}

void SkinWindowTest::WriteSkin(const std::string& folder) const { WriteSkin(folder, {}); }

void SkinWindowTest::WriteSkin(const std::string& folder, const std::vector<std::pair<int, COLORREF>>& changes) const {
  std::string text = "[Title]\r\nDescription=Test\r\n[Font]\r\nSKIN_WORLD_FONT=Verdana,8,400\r\n[Color]\r\n";
  for (int i = 0; i < 48; ++i) {
    COLORREF c = SkinColor(i);
    // The loop does not stop at a match, so the last pair for an index wins; a pair outside 0 to
    // 47 has no effect.
    for (const auto& [index, value] : changes)
      if (index == i) c = value;
    text += std::string(CQVSkin::s_colorKeys[i]) + "=" + std::to_string(GetRValue(c)) + "," +
            std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c)) + "\r\n";
  }
  m_prefix->write(folder + "\\color.txt", text);
}

void SkinWindowTest::SetString(const char* key, const char* name, const char* value) const {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  // The size counts the terminating NUL.
  RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(h);
}

void SkinWindowTest::SetDword(const char* key, const char* name, DWORD value) const {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(h);
}

void SkinWindowTest::Script(std::vector<std::function<void()>> steps) {
  auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
  auto at = std::make_shared<size_t>(0);
  qv::testkit::on_modal_idle([shared, at] {
    // The index moves on before the step runs, so a step that reaches the idle handler again gets
    // the next step and not itself. Once the steps are used up, the handler does nothing.
    if (*at < shared->size()) (*shared)[(*at)++]();
  });
}

}  // namespace qv::skin::test
