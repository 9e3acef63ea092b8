// The sample installation's registry (built into <build>/sample/registry.reg
// by data/registry) holds every value of the settings table, with its type.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/prefix.h"
#include "kernel/test_prefix.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"

namespace {

namespace fs = std::filesystem;

// The build folder: QV_BINARY_DIR when the test runner sets it, else the one
// this test was built in.
fs::path SamplePrefix() {
  // A variable that is set but empty counts as unset, so the path does not become a bare relative
  // "sample".
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary && *binary ? binary : QV_TEST_BINARY_DIR) / "sample";
}

std::string ReadFile(const fs::path& p) {
  // Binary mode keeps the carriage returns and the cp1252 bytes as they are on disk. A file that
  // cannot be opened reads as an empty string, which then fails the header check.
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// One expected registry value: where it lies, its type and, where it matters, its size.
struct Setting {
  const char* key;
  const char* value;
  DWORD type;
  DWORD size;  // expected size for binary data, else 0
};

// A value listed under several keys is checked in each of them, as the data path is under the
// product, shared and engine keys. Only the preferences carry a size, six bytes. A new setting
// needs a line here to be covered.
const Setting kSettings[] = {
    {QV_KEY_PRODUCT, QV_VAL_BIN_PATH, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_DATA_PATH, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_RDATA_PATH, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_GUI_PATH, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_RES_PATH, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_DOCUMENTS_PATH, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_MAX_RES, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_LANGUAGE, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_DEBUG, REG_DWORD, 0},
    {QV_KEY_PRODUCT, QV_VAL_REGISTER_DLL, REG_DWORD, 0},
    {QV_KEY_PRODUCT, QV_VAL_CMD_LINE, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_BMW_PATH, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_ROOT_SITE, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_LOCAL_ROOT, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_UNINSTALL, REG_SZ, 0},
    {QV_KEY_PRODUCT, QV_VAL_UNINSTALL_SHARED, REG_SZ, 0},
    {QV_KEY_OPTIONS, QV_VAL_MAX_SIZE, REG_DWORD, 0},
    {QV_KEY_OPTIONS, QV_VAL_CX, REG_DWORD, 0},
    {QV_KEY_OPTIONS, QV_VAL_CY, REG_DWORD, 0},
    {QV_KEY_OPTIONS, QV_VAL_PREFERENCES, REG_BINARY, 6},
    {QV_KEY_OPTIONS, QV_VAL_MEDIA, REG_DWORD, 0},
    {QV_KEY_OPTIONS, QV_VAL_FONT, REG_DWORD, 0},
    {QV_KEY_OPTIONS, QV_VAL_SKIN, REG_SZ, 0},
    {QV_KEY_OPTIONS, QV_VAL_INFO_BULLE, REG_DWORD, 0},
    {QV_KEY_OPTIONS, QV_VAL_MIN_IMPRIM, REG_DWORD, 0},
    {QV_KEY_SHARED, QV_VAL_BIN_PATH, REG_SZ, 0},
    {QV_KEY_SHARED, QV_VAL_REGISTER_DLL3, REG_DWORD, 0},
    {QV_KEY_SHARED, QV_VAL_COUNT_SHARED, REG_SZ, 0},
    {QV_KEY_SHARED, QV_VAL_UNINSTALL_SHARED, REG_SZ, 0},
    {QV_KEY_SHARED, QV_VAL_WEB, REG_DWORD, 0},
    {QV_KEY_SHARED, QV_VAL_DATA_PATH, REG_SZ, 0},
    {QV_KEY_ENGINE, QV_VAL_DATA_PATH, REG_SZ, 0},
    {QV_KEY_ENGINE, QV_VAL_GUI_PATH, REG_SZ, 0},
    {QV_KEY_MEDIA, "LANGUAGE", REG_SZ, 0},
    {QV_KEY_MEDIA, QV_VAL_TYPE_INSTALL, REG_SZ, 0},
    {QV_KEY_TRANSLATION, QV_VAL_BIN_PATH, REG_SZ, 0},
    {QV_KEY_RENDERERS, QV_VAL_CLSID_HABMOT, REG_SZ, 0},
    {QV_KEY_RENDERERS, QV_VAL_CLSID_HABTABLEAU, REG_SZ, 0},
    {QV_KEY_RENDERERS, QV_VAL_CLSID_HABLISTE, REG_SZ, 0},
    {QV_KEY_RENDERERS, QV_VAL_CLSID_HABSOUNDEXCLUSIVE, REG_SZ, 0},
    {QV_KEY_RENDERERS, QV_VAL_SOUND_RENDERER_CLASSES, REG_SZ, 0},
    {QV_KEY_RENDERERS, QV_VAL_REFIT_RENDERER_CLASSES, REG_SZ, 0},
};

// Gives each test a fresh prefix holding a copy of the sample's registry file. The prefix is a
// member, so it is in place before SetUp copies the file and stays until the test has finished.
class SampleRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path sample = SamplePrefix();
    m_source = sample / "registry.reg";
    // A fatal failure in SetUp keeps the test body from running, so a sample that was not built
    // gives this one message instead of a string of registry errors.
    ASSERT_TRUE(fs::exists(m_source)) << m_source << " is missing: build the target qv_sample";
    // Read a copy in a fresh prefix, so that nothing touches the sample.
    fs::copy_file(m_source, m_prefix.path() / "registry.reg", fs::copy_options::overwrite_existing);
  }

  // The sample prefix's folder for a Windows path.
  fs::path SampleFolder(const std::string& windows) {
    // The path is first resolved inside the temporary prefix, which received only the registry
    // file and not the folders. Its part below that prefix is then appended to the sample's own
    // folder: <temporary>/a/DATA becomes <sample>/a/DATA.
    fs::path host;
    // A path that cannot be mapped gives an empty result, which is no directory and so fails the
    // caller's check.
    if (!qv::prefix::to_host(windows, host)) return {};
    return SamplePrefix() / fs::relative(host, m_prefix.path());
  }

  qv::ScopedTestPrefix m_prefix;
  fs::path m_source;
};

TEST_F(SampleRegistry, IsAReadableCp1252FileWithCrlfLines) {
  std::string text = ReadFile(m_source);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix
  // without scanning the file.
  ASSERT_EQ(text.rfind("REGEDIT4\r\n", 0), 0u);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      // The test i > 0 comes first so that a line feed at the very start does not read before the
      // text.
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
    }
  }
  // The literal is split because the "d" of "dia" is a hex digit and would be taken into the
  // escape.
  EXPECT_NE(text.find("Multim\xE9" "dia"), std::string::npos);  // é as one cp1252 byte
  EXPECT_EQ(text.find("\xC3\xA9"), std::string::npos);           // not as UTF-8
}

TEST_F(SampleRegistry, HoldsEveryValueWithItsType) {
  for (const Setting& s : kSettings) {
    HKEY key = nullptr;
    // A key that does not open ends the test, since the queries below need its handle. Type and
    // size mismatches only get reported, so one run lists them for all the settings.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, s.key, 0, KEY_READ, &key), ERROR_SUCCESS) << s.key;
    DWORD type = 0;
    DWORD size = 0;
    // With no data buffer the call only reports the type and the size, which is what the buffer
    // below is made from.
    EXPECT_EQ(RegQueryValueEx(key, s.value, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << s.key << " " << s.value;
    EXPECT_EQ(type, s.type) << s.key << " " << s.value;
    if (s.type == REG_DWORD) {
      EXPECT_EQ(size, 4u) << s.value;
    }
    // Size 0 in the table means the size is not checked here.
    if (s.size) {
      EXPECT_EQ(size, s.size) << s.value;
    }
    if (s.type == REG_SZ) {
      // The extra zero byte ends the text even when the value was stored without its terminator.
      std::vector<char> text(size + 1, '\0');
      // A separate variable, because the call overwrites the size it is given.
      DWORD got = size;
      ASSERT_EQ(RegQueryValueEx(key, s.value, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &got),
                ERROR_SUCCESS);
      std::string value(text.data());
      // Folders of the installation exist in the sample prefix.
      if (value.rfind("C:\\", 0) == 0) {
        // Only values that start with "C:\" are taken for folders; other strings, such as the
        // language or the "500" of the maximum, need just exist with the right type.
        fs::path folder = SampleFolder(value);
        EXPECT_TRUE(fs::is_directory(folder)) << s.value << " = " << value << " -> " << folder;
      }
    }
    RegCloseKey(key);
  }
}

TEST_F(SampleRegistry, ValuesTheViewerDependsOn) {
  // Returns the value's text, or an empty string when the key or the value cannot be read, so a
  // missing setting appears as a plain mismatch in the comparisons below.
  auto text = [](const char* keyPath, const char* name) {
    HKEY key = nullptr;
    std::string out;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    char buf[512] = {};
    // One byte is held back so that the zero-filled buffer still ends in a NUL when a value fills
    // the other 511. A longer value makes the query fail and yields the empty string.
    DWORD size = sizeof buf - 1;
    if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS) out = buf;
    RegCloseKey(key);
    return out;
  };
  EXPECT_EQ(text(QV_KEY_PRODUCT, QV_VAL_DATA_PATH), QV_DEFAULT_DATA_PATH);
  EXPECT_EQ(text(QV_KEY_PRODUCT, QV_VAL_GUI_PATH), QV_DEFAULT_GUI_PATH);
  // This number is kept as text, so it is compared as a string and ReadMachineDword would not
  // return it.
  EXPECT_EQ(text(QV_KEY_PRODUCT, QV_VAL_MAX_RES), "500");
  EXPECT_EQ(text(QV_KEY_OPTIONS, QV_VAL_SKIN), QV_DEFAULT_SKIN);
  // "\Options" and "\options" are one key.
  EXPECT_EQ(text(QV_KEY_OPTIONS_STARTUP, QV_VAL_SKIN), QV_DEFAULT_SKIN);
}

}  // namespace
