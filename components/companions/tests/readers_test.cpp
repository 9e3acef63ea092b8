// What the companions read of files others write: the basket list's lines
// and the dictionary configuration's version.

#include <gtest/gtest.h>

#include "QVBasketLine.h"
#include "QVConfigVersion.h"

namespace qv::companions {
namespace {

TEST(BasketLine, SplitAtTheFirstTwoBarsWithTheTitlesMarkupRemoved) {
  const struct {
    const char* line;
    bool ok;
    const char* file;
    const char* world;
    const char* title;
  } cases[] = {
      {"20261218-101500.rtf|0|C\x9Cur", true, "20261218-101500.rtf", "0", "C\x9Cur"},
      {"a.rtf|3|<b>Aorte</b> | art\xE8re\r", true, "a.rtf", "3", "Aorte | art\xE8re"},
      {"a.rtf||", true, "a.rtf", "", ""},
      {"a.rtf|1|x < y", true, "a.rtf", "1", "x "},  // an unclosed tag runs to the end
      {"a.rtf|1|a>b", true, "a.rtf", "1", "a>b"},    // a lone ">" is text
      {"a.rtf|1", false, "", "", ""},
      {"", false, "", "", ""},
      {"\r", false, "", "", ""},
  };
  for (const auto& c : cases) {
    QVBasketLine entry;
    ASSERT_EQ(c.ok, ParseBasketLine(c.line, &entry)) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(c.file, entry.file) << c.line;
    EXPECT_EQ(c.world, entry.world) << c.line;
    EXPECT_EQ(c.title, entry.title) << c.line;
  }
}

// The XML declaration's own "version" is not the dictionary's.
TEST(ConfigVersion, TheRootsAttributeNotTheDeclarations) {
  const struct {
    const char* xml;
    const char* version;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Config version=\"2.1\">\n</Config>", "2.1"},
      {"<Config\n  name='x' version = '3.0.4'/>", "3.0.4"},
      {"<Configuration version=\"9\"/><Config version=\"1\"/>", "1"},
      {"<Config name=\"version\"/>", ""},
      {"<Config subversion=\"5\" version=\"6\">", "6"},
      {"<Config>version=\"7\"</Config>", ""},
      {"<?xml version=\"1.0\"?>", ""},
      {"<Config version=\"2.1", ""},
      {"<Config version=2>", ""},
      {"<Config", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.version, ConfigVersion(c.xml)) << c.xml;
}

}  // namespace
}  // namespace qv::companions
