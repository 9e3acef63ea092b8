#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/settings.h"
#include "kernel/test_prefix.h"
#include "registry/COXRegistry.h"

namespace {

// Stands in for a string class that takes a const char*, as CString does.
struct TextBox {
  std::string text;
  TextBox& operator=(const char* s) {
    text = s;
    return *this;
  }
};

class COXRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { qv::settings::clear_override("ReadOnlyHKLM"); }
  qv::ScopedTestPrefix m_prefix;
};

TEST_F(COXRegistryTest, ReadsWhatItWrites) {
  COXRegistry reg;
  BOOL created = FALSE;
  ASSERT_TRUE(reg.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical\\Options", 0x2001F, &created));
  EXPECT_TRUE(created);
  BYTE prefs[6] = {1, 1, 1, 0, 1, 0};
  EXPECT_TRUE(reg.SetStringValue("SKIN", "défaut"));
  EXPECT_TRUE(reg.SetDWORDValue("InfoBulle", 1));
  EXPECT_TRUE(reg.SetBinaryValue("Preferences", prefs, sizeof prefs));
  reg.Close();
  EXPECT_FALSE(reg.IsOpen());

  // "\Options" and "\options" reach the same key.
  ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical\\options", KEY_READ));
  std::string skin;
  TextBox box;
  DWORD bubble = 0;
  std::vector<BYTE> bytes;
  EXPECT_TRUE(reg.GetStringValue("skin", skin));
  EXPECT_EQ(skin, "défaut");
  EXPECT_TRUE(reg.GetStringValue("Skin", box));
  EXPECT_EQ(box.text, "défaut");
  EXPECT_TRUE(reg.GetDWORDValue("INFOBULLE", bubble));
  EXPECT_EQ(bubble, 1u);
  EXPECT_TRUE(reg.GetBinaryValue("Preferences", bytes));
  EXPECT_EQ(bytes, std::vector<BYTE>(prefs, prefs + 6));

  // Missing values and values of another type fail and leave the output alone.
  skin = "kept";
  EXPECT_FALSE(reg.GetStringValue("GUI_PATH", skin));
  EXPECT_EQ(reg.GetLastResult(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(skin, "kept");
  EXPECT_FALSE(reg.GetStringValue("InfoBulle", skin));
  EXPECT_EQ(reg.GetLastResult(), ERROR_INVALID_DATA);
  EXPECT_FALSE(reg.GetDWORDValue("SKIN", bubble));
  EXPECT_EQ(reg.GetLastResult(), ERROR_INVALID_DATA);

  // Opened for reading: writes are refused.
  EXPECT_FALSE(reg.SetDWORDValue("MaxSize", 1));
  EXPECT_EQ(reg.GetLastResult(), ERROR_ACCESS_DENIED);
}

TEST_F(COXRegistryTest, StringsEndAtTheirFirstNulEvenWithoutOne) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\S", &k), ERROR_SUCCESS);
  const BYTE raw[] = {'a', 'b', 'c'};
  const BYTE inner[] = {'x', 0, 'y', 0};
  ASSERT_EQ(RegSetValueExA(k, "raw", 0, REG_SZ, raw, sizeof raw), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "inner", 0, REG_EXPAND_SZ, inner, sizeof inner), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "empty", 0, REG_SZ, raw, 0), ERROR_SUCCESS);
  RegCloseKey(k);

  COXRegistry reg;
  ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "Software\\S"));
  std::string s;
  EXPECT_TRUE(reg.GetStringValue("raw", s));
  EXPECT_EQ(s, "abc");
  EXPECT_TRUE(reg.GetStringValue("inner", s));
  EXPECT_EQ(s, "x");
  EXPECT_TRUE(reg.GetStringValue("empty", s));
  EXPECT_EQ(s, "");
}

TEST_F(COXRegistryTest, ValuesOfAnyLengthAreReadWhole) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\L", &k), ERROR_SUCCESS);
  COXRegistry reg;
  ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "Software\\L"));
  for (size_t n : {0u, 1u, 255u, 256u, 257u, 5000u}) {
    std::vector<BYTE> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<BYTE>(i * 7 + 1);
    ASSERT_EQ(RegSetValueExA(k, "bin", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(n)), ERROR_SUCCESS);
    const std::string text(n, 'q');
    ASSERT_EQ(RegSetValueExA(k, "text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(n + 1)),
              ERROR_SUCCESS);
    // A buffer holding a longer value before is cut to this one.
    std::vector<BYTE> got(6000, 0xEE);
    EXPECT_TRUE(reg.GetBinaryValue("bin", got)) << n;
    EXPECT_EQ(got, bytes) << n;
    std::string read;
    EXPECT_TRUE(reg.GetStringValue("text", read)) << n;
    EXPECT_EQ(read, text) << n;
  }
  RegCloseKey(k);
}

TEST_F(COXRegistryTest, EnumeratesCountsAndDeletesSubKeys) {
  COXRegistry maker;
  for (const char* product : {"Vorna_medical", "Shared", "Parlova_FRA_ANG_C\\Sub"})
    ASSERT_TRUE(maker.Create(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\Brevanix\\") + product).c_str()));

  COXRegistry reg;
  ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix", 0x2001F));
  std::vector<std::string> names;
  std::string name;
  for (DWORD i = 0; reg.EnumSubKey(i, name); ++i) names.push_back(name);
  EXPECT_EQ(reg.GetLastResult(), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(names, (std::vector<std::string>{"Parlova_FRA_ANG_C", "Shared", "Vorna_medical"}));

  EXPECT_FALSE(reg.DeleteSubKey("Parlova_FRA_ANG_C", FALSE));
  EXPECT_EQ(reg.GetLastResult(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(reg.DeleteSubKey("Parlova_FRA_ANG_C"));
  EXPECT_TRUE(reg.DeleteSubKey("Shared", FALSE));
  EXPECT_FALSE(reg.DeleteSubKey(""));
  DWORD subKeys = 0, values = 9;
  ASSERT_TRUE(reg.GetCounts(&subKeys, &values));
  EXPECT_EQ(subKeys, 1u);
  EXPECT_EQ(values, 0u);
  EXPECT_TRUE(reg.DeleteValue("none") == FALSE);
  EXPECT_EQ(reg.GetLastResult(), ERROR_FILE_NOT_FOUND);
}

TEST_F(COXRegistryTest, FailuresAreReported) {
  COXRegistry reg;
  std::string s;
  EXPECT_FALSE(reg.GetStringValue("x", s));  // nothing open
  EXPECT_EQ(reg.GetLastResult(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(reg.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical"));
  EXPECT_EQ(reg.GetLastResult(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(reg.IsOpen());

  qv::settings::set_override("ReadOnlyHKLM", "1");
  EXPECT_FALSE(reg.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical"));
  EXPECT_EQ(reg.GetLastResult(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(reg.Create(HKEY_CURRENT_USER, "Software\\Brevanix"));
}

}  // namespace
