/*
 * Checks where a setting's value comes from: an override first, then the QV_ environment variable,
 * then platform.ini in the test prefix, then the caller's default. Overrides and environment
 * variables outlive a single lookup, so the tests clear what they set.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

#include "base/clock.h"
#include "kernel/settings.h"
#include "kernel/test_prefix.h"

namespace {

// Binary mode writes the line ends as given. A second call replaces the whole file.
void write_ini(const qv::ScopedTestPrefix& p, const char* text) {
  std::ofstream(p.path() / "platform.ini", std::ios::binary) << text;
}

TEST(Settings, OverrideThenEnvironmentThenIniThenDefault) {
  qv::ScopedTestPrefix p;
  qv::settings::clear_overrides();
  ::unsetenv("QV_TESTFONT");
  EXPECT_EQ(qv::settings::get_string("TestFont", "none"), "none");

  // Only the [platform] section counts, so the value under [other] must not win. The key matches
  // in any case and blanks around the value go.
  write_ini(p, "[other]\r\nTestFont=wrong\r\n[platform]\r\ntestfont = Fixed 8 \r\n");
  EXPECT_EQ(qv::settings::get_string("TestFont", "none"), "Fixed 8");

  ::setenv("QV_TESTFONT", "FromEnv", 1);
  EXPECT_EQ(qv::settings::get_string("TestFont"), "FromEnv");

  // Override names ignore case too. Removing the override uncovers the environment value again.
  qv::settings::set_override("testfont", "FromTest");
  EXPECT_EQ(qv::settings::get_string("TestFont"), "FromTest");
  qv::settings::clear_override("TESTFONT");
  EXPECT_EQ(qv::settings::get_string("TestFont"), "FromEnv");
  ::unsetenv("QV_TESTFONT");
}

TEST(Settings, NumbersAndFlags) {
  qv::ScopedTestPrefix p;
  qv::settings::clear_overrides();
  write_ini(p, "[platform]\nA=42\nB= -7\nC=yes\nD=off\nE=abc\n");
  EXPECT_EQ(qv::settings::get_int("A"), 42);
  EXPECT_EQ(qv::settings::get_int("B"), -7);
  EXPECT_EQ(qv::settings::get_int("C"), 1);
  // The default of 5 tells a stored "off", which is 0, from text that is no number, such as "abc",
  // which falls back to 5.
  EXPECT_EQ(qv::settings::get_int("D", 5), 0);
  EXPECT_EQ(qv::settings::get_int("E", 5), 5);
  EXPECT_EQ(qv::settings::get_int("Missing", 9), 9);
  EXPECT_TRUE(qv::settings::get_bool("C"));
  EXPECT_FALSE(qv::settings::get_bool("D", true));
}

TEST(Settings, KeptValueFollowsOverridesEnvironmentAndPrefix) {
  qv::settings::clear_overrides();
  ::unsetenv("QV_KEPTVALUE");
  {
    qv::ScopedTestPrefix p;
    EXPECT_EQ(qv::settings::get_int_kept("KeptValue", 5), 5);
    qv::settings::set_override("KeptValue", "1");
    EXPECT_EQ(qv::settings::get_int_kept("KeptValue", 5), 1);
    ::setenv("QV_KEPTVALUE", "2", 1);
    qv::settings::clear_override("KeptValue");
    EXPECT_EQ(qv::settings::get_int_kept("KeptValue", 5), 2);
    ::unsetenv("QV_KEPTVALUE");
    // Kept for this prefix: the file written now is not checked again here.
    write_ini(p, "[platform]\nKeptValue=3\n");
    EXPECT_EQ(qv::settings::get_int_kept("KeptValue", 5), 5);
    // get_int looks at the file again and sees 3, while the kept value is still 5.
    EXPECT_EQ(qv::settings::get_int("KeptValue", 5), 3);
  }
  // A new prefix ends the keeping, so the 4 in its file is found.
  qv::ScopedTestPrefix q;
  write_ini(q, "[platform]\nKeptValue=4\n");
  EXPECT_EQ(qv::settings::get_int_kept("KeptValue", 5), 4);
  qv::settings::set_override("KeptValue", "off");
  EXPECT_EQ(qv::settings::get_int_kept("KeptValue", 5), 0);
  qv::settings::clear_overrides();
}

TEST(Settings, VirtualClockSetting) {
  qv::ScopedTestPrefix p;
  qv::settings::set_override("VirtualClock", "1");
  qv::settings::apply_clock_setting();
  EXPECT_TRUE(qv::clock::is_virtual());
  // Switched back and applied, so that later tests run on the real clock.
  qv::settings::set_override("VirtualClock", "0");
  qv::settings::apply_clock_setting();
  EXPECT_FALSE(qv::clock::is_virtual());
  qv::settings::clear_overrides();
}

}  // namespace
