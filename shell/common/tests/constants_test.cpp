/*
 * Pins the shared constants to their literal values: the document type words, the heading tags,
 * and the registry paths with their defaults. The last test goes further and writes to the
 * registry of a temporary prefix, to show that spellings differing in case, or in a trailing
 * backslash, reach the same key. The other tests only read constants and need no prefix.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "kernel/test_prefix.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"

namespace {

TEST(DocTypes, SeventyWordsWithTheirActuTwins) {
  EXPECT_STREQ(g_szDocTypes[0], "COPILOTE");
  EXPECT_STREQ(g_szDocTypes[12], "VADOVUR");
  EXPECT_STREQ(g_szDocTypes[19], "CHIFFRES");
  EXPECT_STREQ(g_szDocTypes[33], "FLASHFIXE");
  EXPECT_STREQ(g_szDocTypes[34], "QTVR");
  EXPECT_STREQ(g_szDocTypes[35], "ACTU-COPILOTE");
  EXPECT_STREQ(g_szDocTypes[47], "ACTU-VADOVUR");
  EXPECT_STREQ(g_szDocTypes[69], "ACTU-QTVR");
  std::set<std::string> words;
  for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) {
    // This has to stop the test on a null entry, because the next line builds a std::string from
    // the pointer.
    ASSERT_NE(g_szDocTypes[i], nullptr);
    words.insert(g_szDocTypes[i]);
  }
  // The set drops repeats, so 70 also proves that no word occurs twice.
  EXPECT_EQ(words.size(), 70u);
  // The second half repeats the first in the same order with "ACTU-" in front: VADOVUR at 12 has
  // its twin at 12 + 35 = 47. A word inserted in one half only would shift the pairs and fail
  // here.
  for (int i = 0; i < QV_DOCTYPE_ACTU_OFFSET; ++i) {
    EXPECT_EQ(std::string(g_szDocTypes[i + QV_DOCTYPE_ACTU_OFFSET]), std::string("ACTU-") + g_szDocTypes[i]);
  }
}

TEST(HeadingTags, SixLevelsOfThreeForms) {
  EXPECT_STREQ(g_szHeadingTags[0][0], "<DEFINITION");
  EXPECT_STREQ(g_szHeadingTags[0][2], "<NOM-COMMUN");
  EXPECT_STREQ(g_szHeadingTags[1][2], "ENCYCLOPEDIE");
  EXPECT_STREQ(g_szHeadingTags[2][1], "CONTRIBUTION-NIVEAU-2");
  EXPECT_STREQ(g_szHeadingTags[3][1], "CONTRIBUTION-NIVEAU-3");
  EXPECT_STREQ(g_szHeadingTags[4][0], "SOUS-SECTION");
  EXPECT_STREQ(g_szHeadingTags[5][2], "ENCADRE");
  EXPECT_STREQ(QV_TAG_PLAN, "<PLAN>");
}

TEST(RegistryKeys, PathsAndDefaults) {
  EXPECT_STREQ(QV_KEY_PRODUCT, "SOFTWARE\\Brevanix\\Vorna_medical");
  EXPECT_STREQ(QV_KEY_OPTIONS, "SOFTWARE\\Brevanix\\Vorna_medical\\options");
  EXPECT_STREQ(QV_KEY_SHARED, "SOFTWARE\\Brevanix\\Shared");
  EXPECT_STREQ(QV_KEY_ENGINE, "SOFTWARE\\Brevanix\\Vorna");
  EXPECT_STREQ(QV_KEY_MEDIA, "SOFTWARE\\Brevanix\\VORNA_MEDIA\\");
  EXPECT_STREQ(QV_DEFAULT_DATA_PATH, "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\");
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
  // "fa" of "faut" would be read as part of the escape.
  EXPECT_STREQ(QV_DEFAULT_SKIN, "d\xE9" "faut");  // cp1252 text
}

TEST(RegistryKeys, OptionsAndOptionsAreOneKey) {
  // The prefix must be in place before the first registry call, so that the keys are written to
  // the test's own registry.
  qv::ScopedTestPrefix prefix;
  HKEY written = nullptr;
  // The key is created under the start-up spelling and read back below under the other one.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS_STARTUP, 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_READ | KEY_WRITE, nullptr, &written, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  ASSERT_EQ(RegSetValueEx(written, QV_VAL_MAX_SIZE, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  RegCloseKey(written);

  HKEY read = nullptr;
  // Opening, unlike creating, fails when the key is absent, so a spelling taken for another key
  // shows up here instead of quietly making a second one.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, 0, KEY_READ, &read), ERROR_SUCCESS);
  DWORD value = 0;
  // The size goes in as the room in the buffer and comes back as the bytes stored.
  DWORD size = sizeof value;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(read, QV_VAL_MAX_SIZE, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 1u);
  RegCloseKey(read);

  // The engine key written three ways is one key too.
  HKEY engine = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\VORNA", &engine), ERROR_SUCCESS);
  RegCloseKey(engine);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\vorna\\", 0, KEY_READ, &engine), ERROR_SUCCESS);
  RegCloseKey(engine);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QV_KEY_ENGINE, 0, KEY_READ, &engine), ERROR_SUCCESS);
  RegCloseKey(engine);
}

}  // namespace
