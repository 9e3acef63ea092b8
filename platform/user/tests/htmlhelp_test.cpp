// HtmlHelp over a help container: the page of a context id goes to the
// temporary folder and opens in the system's viewer; an unknown id, a
// missing or damaged container fail without starting anything.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernel.h"
#include "kernel/processapi.h"
#include "kernel/test_prefix.h"
#include "user/htmlhelp.h"
#include "user/winuser.h"

namespace {

using qv::help::BuildContainer;
using qv::help::HelpContainer;
using qv::help::ParseContainer;

HelpContainer Sample() {
  HelpContainer c;
  c.pages = {{"sommaire.htm", "<html>Sommaire</html>"}, {"articles.htm", "<html>Articles <a href=\"sommaire.htm\">"}};
  c.contexts = {{50, 1}, {1300, 0}};
  return c;
}

class HelpTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    ASSERT_TRUE(BuildContainer(Sample(), bytes));
    prefix.write(kFile, bytes);
  }
  static constexpr char kFile[] = "C:\\Prog\\Aide.chm";
  qv::ScopedTestPrefix prefix;
  qv::process::Recorder recorder;
};

TEST_F(HelpTest, AContextOpensItsPageInTheViewer) {
  const HWND owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  EXPECT_EQ(HtmlHelpA(owner, kFile, HH_HELP_CONTEXT, 50), owner);
  ASSERT_EQ(recorder.requests().size(), 1u);
  const auto request = recorder.requests()[0];
  EXPECT_EQ(request.windows_program, "xdg-open");
  const std::string page = "C:\\WINDOWS\\TEMP\\QVHelp\\Aide\\articles.htm";
  ASSERT_EQ(request.args.size(), 1u);
  EXPECT_EQ(request.args[0], prefix.host(page).string());
  EXPECT_EQ(prefix.read(page), "<html>Articles <a href=\"sommaire.htm\">");
  // The page it links to is there too.
  EXPECT_EQ(prefix.read("C:\\WINDOWS\\TEMP\\QVHelp\\Aide\\sommaire.htm"), "<html>Sommaire</html>");
  // The contents page, and a caller without a window.
  EXPECT_EQ(HtmlHelpA(nullptr, kFile, HH_DISPLAY_TOC, 0), GetDesktopWindow());
  ASSERT_EQ(recorder.requests().size(), 2u);
  EXPECT_EQ(recorder.requests()[1].args[0], prefix.host("C:\\WINDOWS\\TEMP\\QVHelp\\Aide\\sommaire.htm").string());
}

TEST_F(HelpTest, FailuresStartNothing) {
  struct Case {
    const char* file;
    UINT command;
    DWORD_PTR data;
    DWORD error;
  } cases[] = {
      {kFile, HH_HELP_CONTEXT, 51, ERROR_NOT_FOUND},
      {"C:\\Prog\\Absent.chm", HH_HELP_CONTEXT, 50, ERROR_FILE_NOT_FOUND},
      {"C:\\Prog\\Damaged.chm", HH_HELP_CONTEXT, 50, ERROR_INVALID_DATA},
      {kFile, HH_DISPLAY_TOPIC, 0, ERROR_CALL_NOT_IMPLEMENTED},
      {nullptr, HH_HELP_CONTEXT, 50, ERROR_FILE_NOT_FOUND},
  };
  std::string bytes;
  ASSERT_TRUE(BuildContainer(Sample(), bytes));
  prefix.write("C:\\Prog\\Damaged.chm", bytes.substr(0, bytes.size() - 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    SetLastError(0);
    EXPECT_EQ(HtmlHelpA(nullptr, c.file, c.command, c.data), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(recorder.requests().empty());
  // A viewer that cannot start is a failure too.
  qv::process::set_launcher([](const qv::process::LaunchRequest&, qv::process::LaunchOutcome&) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  });
  EXPECT_EQ(HtmlHelpA(nullptr, kFile, HH_HELP_CONTEXT, 50), nullptr);
}

TEST(HelpContainer, ReadsWhatItWritesAndRefusesDamage) {
  std::string bytes;
  ASSERT_TRUE(BuildContainer(Sample(), bytes));
  HelpContainer back;
  ASSERT_TRUE(ParseContainer(bytes, back));
  ASSERT_EQ(back.pages.size(), 2u);
  EXPECT_EQ(back.pages[1].name, "articles.htm");
  EXPECT_EQ(back.contexts, Sample().contexts);
  // Every cut of the file, and a byte too many, is refused.
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ParseContainer(bytes.substr(0, n), back)) << n;
  EXPECT_FALSE(ParseContainer(bytes + "x", back));
  // A context pointing past the pages, a name that is a path, no page.
  HelpContainer bad = Sample();
  bad.contexts.push_back({7, 2});
  EXPECT_FALSE(BuildContainer(bad, bytes));
  for (const char* name : {"..\\x.htm", "a/b.htm", "c:x.htm", "", "a\"b"}) {
    bad = Sample();
    bad.pages[0].name = name;
    EXPECT_FALSE(BuildContainer(bad, bytes)) << name;
  }
  EXPECT_FALSE(BuildContainer(HelpContainer{}, bytes));
  // A count larger than the file can hold.
  std::string huge = std::string("QVHELP1", 8) + std::string("\xFF\xFF\x00\x00", 4);
  EXPECT_FALSE(ParseContainer(huge, back));
}

}  // namespace
