/*
 * Builds and dismantles the environment of a skinned window test. SetUp creates the prefix first,
 * because the registry values, skin, catalogues and resource module that follow are all placed in
 * it. The setters and WriteSkin go on working during a test, so it can change the registry or add
 * another skin, while Script feeds actions to modal loops through the idle hook that TearDown
 * clears.
 */
#include "mfc/AfxResourceHandle.h"
#include "testkit/bmpfile.h"
#include "skin_fixture.h"

#include <filesystem>

#include "QVCatalogueWriter.h"
#include "dialogs/dialog.h"
#include "gdi/font.h"
#include "kernel/winbase.h"
#include "registry/winreg.h"
#include "resource/resource.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace fs = std::filesystem;

namespace qv::skin::test {

// Over the indices 0 to 47 each channel stays within a byte: index 0 gives (3, 250, 17) and index
// 47 gives (238, 62, 158).
COLORREF SkinColor(int i) { return RGB(3 + 5 * i, 250 - 4 * i, 17 + 3 * i); }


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
  fs::create_directories(to.parent_path());
  // The library is copied under its .so name but loaded below by its .dll name.
  fs::copy_file(ResourceLibrary(), to, fs::copy_options::overwrite_existing);
  m_module = LoadLibraryA("C:\\res\\skintest.dll");
  ASSERT_NE(m_module, nullptr);
  AfxSetResourceHandle(m_module);
}

void SkinWindowTest::TearDown() {
  // Cleared before the last idle run, so that steps left over from Script cannot start during
  // teardown.
  qv::testkit::on_modal_idle(nullptr);
  qv::testkit::run_until_idle();
  AfxSetResourceHandle(nullptr);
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
    // There is no early exit: the last pair for an index wins, and pairs outside 0 to 47 have no
    // effect.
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
  // The size counts the terminating null, as REG_SZ data requires.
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
    // The position advances before the step runs, so a step that opens its own modal loop
    // continues with the next step there instead of starting itself again.
    if (*at < shared->size()) (*shared)[(*at)++]();
  });
}

}  // namespace qv::skin::test
