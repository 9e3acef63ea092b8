/*
 * Runs ShellExecuteA on addresses, documents, programs and shortcuts and checks which launch
 * request reaches the recorder, or which error value comes back when nothing may start. Addresses
 * and documents go to xdg-open, programs to the Linux file beside their .exe name, and shortcuts
 * to the program they point at. The recorder keeps its requests for the length of a test, so cases
 * compare against the count taken before the call. The last test checks encoding and decoding of
 * shortcut files without launching anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/shellapi.h"
#include "kernel/shelllink.h"
#include "kernel/test_prefix.h"

namespace {

constexpr INT kShowNormal = 1;  // SW_SHOWNORMAL
// ShellExecuteA returns a number dressed up as a handle: above 32 means success, 32 or less is an
// error value.
UINT_PTR code(HINSTANCE h) { return reinterpret_cast<UINT_PTR>(h); }

// Each test gets its own prefix and recorder, so files and requests do not carry over.
class ShellOpen : public testing::Test {
 protected:
  qv::ScopedTestPrefix prefix;
  qv::process::Recorder recorder;
};

// The target reaches the opener as one argument, never through a shell:
// blanks, quotes and shell characters stay inside it.
TEST_F(ShellOpen, AddressesAndFilesGoToTheOpenerAsOneArgument) {
  prefix.write("C:\\Docs\\a b;$(x).txt", "x");
  struct Case {
    const char* op;
    const char* file;
    const char* dir;
    std::string argument;
  } cases[] = {
      {"open", "http://www.brevanix.fr/a b?c=\"d\"&e", nullptr, "http://www.brevanix.fr/a b?c=\"d\"&e"},
      {nullptr, "mailto:info@brevanix.fr", nullptr, "mailto:info@brevanix.fr"},
      {"OPEN", "www.brevanix.fr", nullptr, "http://www.brevanix.fr"},
      {"open", "C:\\Docs\\a b;$(x).txt", nullptr, prefix.host("C:\\Docs\\a b;$(x).txt").string()},
      {"", "a b;$(x).txt", "C:\\Docs", prefix.host("C:\\Docs\\a b;$(x).txt").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    size_t before = recorder.requests().size();
    EXPECT_GT(code(ShellExecuteA(nullptr, c.op, c.file, nullptr, c.dir, kShowNormal)), 32u);
    auto requests = recorder.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& r = requests.back();
    EXPECT_EQ(r.windows_program, "xdg-open");
    // The resolved path may be empty, so the test does not depend on an installed xdg-open.
    if (!r.program.empty()) {
      EXPECT_EQ(r.program.filename(), "xdg-open");
    }
    // Comparing with a vector of one element catches a target that was split at its blanks.
    EXPECT_EQ(r.args, std::vector<std::string>{c.argument});
    EXPECT_EQ(r.show, WORD{kShowNormal});
  }
}

TEST_F(ShellOpen, FailuresAreWindowsErrorValues) {
  EXPECT_EQ(code(ShellExecuteA(nullptr, "print", "http://x.fr", nullptr, nullptr, kShowNormal)),
            UINT_PTR{SE_ERR_NOASSOC});
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_ASSOCIATION});
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "C:\\Docs\\missing.txt", nullptr, nullptr, kShowNormal)),
            UINT_PTR{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, kShowNormal)), UINT_PTR{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, kShowNormal)),
            UINT_PTR{ERROR_FILE_NOT_FOUND});
  // The failures above are found before any launch is attempted.
  EXPECT_TRUE(recorder.requests().empty());
  // No opener that can start: no association.
  qv::process::set_launcher([](const qv::process::LaunchRequest&, qv::process::LaunchOutcome&) {
    // The missing file here is the opener and not the target, so the caller must see
    // SE_ERR_NOASSOC and not this error.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  });
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "http://x.fr", nullptr, nullptr, kShowNormal)),
            UINT_PTR{SE_ERR_NOASSOC});
}

// A program runs through CreateProcess with its parameters and folder: the
// Linux program beside the ".exe" name, never the desktop's opener.
TEST_F(ShellOpen, ProgramsRunWithTheirParametersAndFolder) {
  // Only the names without .exe exist in the prefix, while the calls below ask for the .exe names.
  prefix.write("C:\\Prog\\demo32", "#!/bin/sh\n");
  prefix.write("C:\\Prog\\Other\\tool", "#!/bin/sh\n");
  constexpr INT kShow = 5;  // SW_SHOW
  struct Case {
    const char* file;
    const char* parameters;
    const char* dir;
    std::string program;
    std::vector<std::string> args;
  } cases[] = {
      {"C:\\Prog\\demo32.exe", "C:\\Prog\\hlpart.dbd", "C:\\Prog", "C:\\Prog\\demo32.exe", {"C:\\Prog\\hlpart.dbd"}},
      {"demo32.EXE", "a \"b c\" d", "C:\\Prog\\", "C:\\Prog\\demo32.EXE", {"a", "b c", "d"}},
      {"C:\\Prog\\Other\\tool.exe", nullptr, nullptr, "C:\\Prog\\Other\\tool.exe", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const size_t before = recorder.requests().size();
    EXPECT_GT(code(ShellExecuteA(nullptr, "open", c.file, c.parameters, c.dir, kShow)), 32u);
    const auto requests = recorder.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& r = requests.back();
    // The request keeps the Windows name as the caller spelled it, joined to the folder if it was
    // relative: "demo32.EXE" becomes "C:\Prog\demo32.EXE".
    EXPECT_EQ(r.windows_program, c.program);
    // The parameters are split like a command line: a "b c" d gives three arguments, and the
    // quotes are gone.
    EXPECT_EQ(r.args, c.args);
    EXPECT_EQ(r.show, WORD{kShow});
    // Both cases with a folder name C:\Prog, one with a trailing backslash, and must give the same
    // host folder.
    if (c.dir) {
      EXPECT_EQ(r.directory, prefix.host("C:\\Prog"));
    }
  }
  // From here on a launch of a program that does not exist has to fail, which the cases above did
  // not ask for.
  recorder.set_fail_missing(true);
  // No such program, and a Windows program with no Linux one beside it.
  prefix.write("C:\\Prog\\setup.exe", "MZ");
  const size_t before = recorder.requests().size();
  EXPECT_EQ(code(ShellExecuteA(nullptr, nullptr, "C:\\Prog\\missing.exe", nullptr, nullptr, kShow)),
            UINT_PTR{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(code(ShellExecuteA(nullptr, nullptr, "setup.exe", "/Q", "C:\\Prog", kShow)), UINT_PTR{ERROR_BAD_FORMAT});
  // Only failure is required for a folder that does not exist; the exact value is left open.
  EXPECT_LE(code(ShellExecuteA(nullptr, nullptr, "demo32.exe", nullptr, "C:\\Nowhere", kShow)), 32u);
  // The failed attempts may have been recorded, so the count is not compared. What matters is that
  // none of them fell back to the desktop's opener.
  for (size_t i = before; i < recorder.requests().size(); ++i)
    EXPECT_NE(recorder.requests()[i].windows_program, "xdg-open");
}

}  // namespace

namespace {

// A shortcut runs its target with its own arguments, folder and show
// command; a broken one, or one to another shortcut, runs nothing.
TEST_F(ShellOpen, ShortcutsRunTheirTarget) {
  prefix.write("C:\\Prog\\viewer", "#!/bin/sh\n");
  // The empty file makes sure the folder exists before save writes a shortcut into it.
  prefix.write("C:\\Desk\\desktop.ini", "");
  qv::shelllink::Link link;
  link.target = "C:\\Prog\\viewer.exe";
  // \x9C is œ in cp1252. The leading blank only separates and must not show up as an argument of
  // its own.
  link.arguments = " -f_C\x9Cur.w.vnx";
  link.working_dir = "C:\\Prog";
  link.show_cmd = 3;  // SW_SHOWMAXIMIZED
  ASSERT_TRUE(qv::shelllink::save("C:\\Desk\\C\x9Cur.lnk", link));
  const size_t before = recorder.requests().size();
  EXPECT_GT(code(ShellExecuteA(nullptr, "open", "C\x9Cur.lnk", nullptr, "C:\\Desk", kShowNormal)), 32u);
  auto requests = recorder.requests();
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(requests.back().windows_program, "C:\\Prog\\viewer.exe");
  EXPECT_EQ(requests.back().args, std::vector<std::string>{"-f_C\x9Cur.w.vnx"});
  EXPECT_EQ(requests.back().directory, prefix.host("C:\\Prog"));
  // The shortcut's show command wins over the kShowNormal passed to the call.
  EXPECT_EQ(requests.back().show, WORD{3});

  // The same link, now aimed at the first shortcut, becomes loop.lnk. broken.lnk holds just the
  // four bytes a shortcut starts with.
  link.target = "C:\\Desk\\C\x9Cur.lnk";
  ASSERT_TRUE(qv::shelllink::save("C:\\Desk\\loop.lnk", link));
  prefix.write("C:\\Desk\\broken.lnk", std::string("L\0\0\0", 4));
  for (const char* file : {"C:\\Desk\\loop.lnk", "C:\\Desk\\broken.lnk", "C:\\Desk\\missing.lnk"}) {
    SCOPED_TRACE(file);
    EXPECT_LE(code(ShellExecuteA(nullptr, "open", file, nullptr, nullptr, kShowNormal)), 32u);
  }
  // Still the one request of the working shortcut: none of the three files started anything.
  EXPECT_EQ(recorder.requests().size(), before + 1);
}

// Written and read back; every cut of a file is refused or read, never
// read past its end.
TEST(ShellLinkFile, RoundTripAndTruncation) {
  qv::shelllink::Link link;
  // The literal is split after \xE9 because the d that follows is a hex digit and would become
  // part of the escape.
  link.target = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\bin\\QVExplorerVorna2.exe";
  link.arguments = " -f_C\x9Cur.w.vnx";
  link.description = "C\x9Cur";
  link.icon_path = link.target;
  link.icon_index = 2;
  link.hotkey = 0x0241;
  const std::string bytes = qv::shelllink::encode(link);
  EXPECT_EQ(bytes.substr(0, 4), std::string("L\0\0\0", 4));
  qv::shelllink::Link back;
  ASSERT_TRUE(qv::shelllink::decode(bytes, back));
  EXPECT_EQ(back.target, link.target);
  EXPECT_EQ(back.arguments, link.arguments);
  EXPECT_EQ(back.description, link.description);
  EXPECT_EQ(back.icon_path, link.icon_path);
  EXPECT_EQ(back.icon_index, 2);
  EXPECT_EQ(back.hotkey, 0x0241);
  // The show command was never set on link, so this is the default surviving the round trip.
  EXPECT_EQ(back.show_cmd, 1);
  // Strings are stored as UTF-16: "Cœur" is C, U+0153, u, r.
  EXPECT_NE(bytes.find(std::string("C\0\x53\x01u\0r\0", 8)), std::string::npos);
  // Each prefix that lacks more than the last four bytes must be refused. Shorter cuts are not
  // checked.
  for (size_t n = 0; n < bytes.size() - 4; ++n) {
    qv::shelllink::Link cut;
    EXPECT_FALSE(qv::shelllink::decode(std::string_view(bytes).substr(0, n), cut)) << n;
  }
}

}  // namespace
