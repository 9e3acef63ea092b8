// Reading the installation's settings: strings of one key in one call, a
// string or a DWORD alone, and what reads as absent.

#include <gtest/gtest.h>

#include "kernel/test_prefix.h"
#include "registry/winreg.h"
#include "shell/common/QVRegistry.h"

namespace {

const char kKey[] = "SOFTWARE\\Brevanix\\Essai";

class ShellRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto set = [&](LPCSTR name, DWORD type, const void* data, DWORD size) {
      ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    };
    set("Path", REG_SZ, "C:\\Data\\", 9);
    set("Expand", REG_EXPAND_SZ, "%TEMP%", 7);
    set("Cut", REG_SZ, "ab\0cd", 6);  // read up to the first NUL
    DWORD one = 1;
    set("Flag", REG_DWORD, &one, sizeof one);
    set("Bytes", REG_BINARY, "xy", 2);
    RegCloseKey(key);
  }
  qv::ScopedTestPrefix prefix;
};

TEST_F(ShellRegistry, StringsOfOneKey) {
  CString path, expand, cut, flag, missing = "kept?";
  ASSERT_TRUE(qv::shell::ReadMachineStrings(
      kKey, {{"Path", &path}, {"Expand", &expand}, {"Cut", &cut}, {"Flag", &flag}, {"Missing", &missing}}));
  EXPECT_EQ(path, "C:\\Data\\");
  EXPECT_EQ(expand, "%TEMP%");  // not expanded
  EXPECT_EQ(cut, "ab");
  EXPECT_TRUE(flag.IsEmpty());     // a DWORD is no string
  EXPECT_TRUE(missing.IsEmpty());  // a missing value empties its string
  // A missing key reads nothing and leaves the strings alone.
  CString left = "left";
  EXPECT_FALSE(qv::shell::ReadMachineStrings("SOFTWARE\\Brevanix\\Absent", {{"Path", &left}}));
  EXPECT_EQ(left, "left");
  EXPECT_EQ(qv::shell::ReadMachineString(kKey, "Path"), "C:\\Data\\");
  EXPECT_TRUE(qv::shell::ReadMachineString(kKey, "Bytes").IsEmpty());
}

TEST_F(ShellRegistry, DwordOrAbsent) {
  EXPECT_EQ(qv::shell::ReadMachineDword(kKey, "Flag"), std::optional<DWORD>(1));
  EXPECT_EQ(qv::shell::ReadMachineDword(kKey, "Path"), std::nullopt);
  EXPECT_EQ(qv::shell::ReadMachineDword(kKey, "Bytes"), std::nullopt);
  EXPECT_EQ(qv::shell::ReadMachineDword(kKey, "Missing"), std::nullopt);
  EXPECT_EQ(qv::shell::ReadMachineDword("SOFTWARE\\Brevanix\\Absent", "Flag"), std::nullopt);
}

}  // namespace
