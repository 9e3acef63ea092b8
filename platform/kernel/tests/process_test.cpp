#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/prefix.h"
#include "kernel/test_prefix.h"

namespace fs = std::filesystem;

namespace {

// Puts the test child program at a Windows path of the prefix.
fs::path install_child(const qv::ScopedTestPrefix& p, const char* windows_path) {
  fs::path to = p.host(windows_path);
  fs::create_directories(to.parent_path());
  // Copied beside it and renamed over it: a program still ending from an
  // earlier step may hold the old file busy for writing.
  fs::path copy = to;
  copy += ".new";
  fs::copy_file(QV_TEST_CHILD, copy, fs::copy_options::overwrite_existing);
  fs::rename(copy, to);
  return to;
}

TEST(CommandLine, SplitsAsTheRuntimeDoes) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"tool a b", {"tool", "a", "b"}},
      {"  tool   a\t b ", {"tool", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" \"b c\" d", {"C:\\Program Files\\x.exe", "b c", "d"}},
      {"t a\\\\\\\"b \"c\\\\\" d", {"t", "a\\\"b", "c\\", "d"}},
      {"t a\\b\\c \\\\server", {"t", "a\\b\\c", "\\\\server"}},
      {"t \"a\"\"b\" \"\"", {"t", "a\"b", ""}},
      {"t \"unterminated arg", {"t", "unterminated arg"}},
      {"\"C:\\dir\\prog\"x y", {"C:\\dir\\prog", "x", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(qv::process::split_command_line(c.line), c.args);
  }
}

// main's arguments become a Windows command line that splits back into
// them, behind the program's Windows path; UTF-8 becomes cp1252.
TEST(CommandLine, RebuiltFromMainArguments) {
  qv::ScopedTestPrefix prefix;
  const std::vector<std::string> args = {"a b", "", "c\"d", "e\\", "f\\\"g", "-f", "Caf\xC3\xA9"};
  std::vector<std::string> storage = {"/ignored/argv0"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  qv::process::set_command_line(static_cast<int>(argv.size()), argv.data());
  const std::vector<std::string> back = qv::process::split_command_line(GetCommandLineA());
  ASSERT_EQ(back.size(), args.size() + 1) << GetCommandLineA();
  EXPECT_EQ(back[0], qv::prefix::to_windows(fs::read_symlink("/proc/self/exe")));
  for (size_t i = 0; i < args.size() - 1; ++i) EXPECT_EQ(back[i + 1], args[i]);
  EXPECT_EQ(back.back(), "Caf\xE9");
  EXPECT_EQ(qv::process::quote_argument("plain"), "plain");
  EXPECT_EQ(qv::process::quote_argument("two words"), "\"two words\"");
}

class Launches : public testing::Test {
 protected:
  qv::ScopedTestPrefix prefix;
  qv::process::Recorder recorder;

  qv::process::LaunchRequest run(const char* line, BOOL expect_ok = TRUE) {
    std::string buf(line);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    size_t before = recorder.requests().size();
    BOOL ok = CreateProcessA(nullptr, buf.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                             &si, &pi);
    EXPECT_EQ(ok, expect_ok) << line << " error " << GetLastError();
    if (ok) {
      EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), DWORD{WAIT_OBJECT_0});
      EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), DWORD{WAIT_OBJECT_0});
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    auto all = recorder.requests();
    if (all.size() != before + 1) {
      ADD_FAILURE() << "no request recorded for " << line;
      return {};
    }
    return all.back();
  }
};

TEST_F(Launches, FindsProgramsAsWindowsDoes) {
  fs::path tool = install_child(prefix, "C:\\Program Files\\QV\\tool");
  fs::path program = install_child(prefix, "C:\\Program.x");  // no .exe mapping for other names
  fs::path regsvr = install_child(prefix, "C:\\WINDOWS\\system32\\regsvr32");
  prefix.write("C:\\Old\\legacy.exe", "MZ");  // a Windows program without a Linux one

  struct Case {
    const char* line;
    fs::path program;  // empty: not found
    std::string windows_program;
    std::vector<std::string> args;
    DWORD error;
  } cases[] = {
      {"\"C:\\Program Files\\QV\\tool.exe\" -a \"b c\"", tool, "C:\\Program Files\\QV\\tool.exe", {"-a", "b c"}, 0},
      {"C:\\Program Files\\QV\\TOOL.EXE /x", tool, "C:\\Program Files\\QV\\TOOL.EXE", {"/x"}, 0},
      {"c:\\program files\\qv\\tool /x", tool, "C:\\program files\\qv\\tool.exe", {"/x"}, 0},
      {"regsvr32 /s \"C:\\x\\a.ocx\"", regsvr, "C:\\WINDOWS\\system32\\regsvr32.exe", {"/s", "C:\\x\\a.ocx"}, 0},
      {"NET STOP W3SVC /Y", {}, "NET.exe", {"STOP", "W3SVC", "/Y"}, ERROR_FILE_NOT_FOUND},
      {"C:\\Old\\legacy.exe -x", {}, "C:\\Old\\legacy.exe", {"-x"}, ERROR_BAD_EXE_FORMAT},
      {"C:\\Program.x y", program, "C:\\Program.x", {"y"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto r = run(c.line);
    EXPECT_EQ(r.program, c.program);
    EXPECT_EQ(r.windows_program, c.windows_program);
    EXPECT_EQ(r.args, c.args);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.command_line, c.line);
  }
  // A name without folder is found in the current directory, never on PATH.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files\\QV"));
  EXPECT_EQ(run("tool /go").program, tool);
  EXPECT_EQ(run("sh -c true").program, fs::path());
}

TEST_F(Launches, RecorderResultsAndWinExec) {
  install_child(prefix, "C:\\Bin\\VornaUpdate");
  recorder.set_exit_code(5);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = 0;
  PROCESS_INFORMATION pi{};
  char line[] = "C:\\Bin\\VornaUpdate.exe";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "C:\\Bin", &si, &pi));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, DWORD{5});
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));  // ended already
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  auto r = recorder.requests().back();
  EXPECT_EQ(r.show, WORD{0});
  EXPECT_EQ(r.directory, prefix.host("C:\\Bin"));

  EXPECT_EQ(WinExec("C:\\Bin\\VornaUpdate.exe /silent", 1), UINT{33});
  EXPECT_EQ(recorder.requests().back().show, WORD{1});
  EXPECT_EQ(recorder.requests().back().args, std::vector<std::string>{"/silent"});
  // Without fail_missing the recorder takes missing programs too (a test
  // sees what would have run); with it, they fail as for real.
  EXPECT_EQ(WinExec("NET START W3SVC /Y", 0), UINT{33});
  recorder.set_fail_missing(true);
  EXPECT_EQ(WinExec("NET START W3SVC /Y", 0), UINT{ERROR_FILE_NOT_FOUND});

  char bad[] = "C:\\Bin\\VornaUpdate.exe";
  EXPECT_FALSE(CreateProcessA(nullptr, bad, nullptr, nullptr, FALSE, 0, nullptr, "C:\\NoSuchFolder", &si, &pi));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DIRECTORY});
  EXPECT_FALSE(CreateProcessA(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Processes, RealChildArgumentsFolderAndExitCode) {
  qv::ScopedTestPrefix prefix;
  install_child(prefix, "C:\\Tools\\child");
  fs::create_directories(prefix.host("C:\\Work"));
  fs::path out = prefix.path() / "out.txt";
  std::string line = "\"C:\\Tools\\child.exe\" args \"" + out.string() + "\" \"two words\" caf\xE9";
  char env[] = "QV_TEST_EXTRA=yes\0OTHER=1\0";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, env, "C:\\Work", &si, &pi))
      << GetLastError();
  EXPECT_NE(pi.dwProcessId, DWORD{0});
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), DWORD{WAIT_OBJECT_0});
  DWORD code = 99;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, DWORD{0});
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), DWORD{WAIT_OBJECT_0});
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(read_file(out), "arg:two words\narg:caf\xC3\xA9\ncwd:" + prefix.host("C:\\Work").string() +
                                "\nprefix:" + prefix.path().string() + "\nextra:yes\n");

  EXPECT_EQ(WinExec("C:\\Tools\\child.exe exit 3", 0), UINT{33});
  char exit7[] = "C:\\Tools\\child exit 7";
  ASSERT_TRUE(CreateProcessA(nullptr, exit7, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), DWORD{WAIT_OBJECT_0});
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, DWORD{7});
  HANDLE again = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pi.dwProcessId);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(WaitForSingleObject(again, 0), DWORD{WAIT_OBJECT_0});
  CloseHandle(again);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST(Processes, TerminateSetsTheExitCode) {
  qv::ScopedTestPrefix prefix;
  install_child(prefix, "C:\\Tools\\child");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  char line[] = "C:\\Tools\\child.exe sleep";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), DWORD{WAIT_TIMEOUT});
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 0xFFFFFFFF));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), DWORD{WAIT_OBJECT_0});
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, DWORD{0xFFFFFFFF});
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

// The parent reads the code a child recorded, all 32 bits of it, and the
// code another process terminated it with.
TEST(Processes, AChildsCodeIsTheOneItOrAnotherProcessGave) {
  qv::ScopedTestPrefix prefix;
  install_child(prefix, "C:\\Tools\\child");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  char negative[] = "C:\\Tools\\child.exe exit -2";
  ASSERT_TRUE(CreateProcessA(nullptr, negative, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), DWORD{WAIT_OBJECT_0});
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, DWORD{0xFFFFFFFE});
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  char sleeper[] = "C:\\Tools\\child.exe sleep";
  ASSERT_TRUE(CreateProcessA(nullptr, sleeper, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  PROCESS_INFORMATION killer{};
  std::string line = "C:\\Tools\\child.exe kill " + std::to_string(pi.dwProcessId) + " 3";
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &killer));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), DWORD{WAIT_OBJECT_0});
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, DWORD{3});
  EXPECT_EQ(WaitForSingleObject(killer.hProcess, INFINITE), DWORD{WAIT_OBJECT_0});
  GetExitCodeProcess(killer.hProcess, &code);
  EXPECT_EQ(code, DWORD{0});
  for (HANDLE h : {pi.hProcess, pi.hThread, killer.hProcess, killer.hThread}) CloseHandle(h);
}

TEST(Processes, NamedEventsReachAnotherProcess) {
  qv::ScopedTestPrefix prefix;
  install_child(prefix, "C:\\Tools\\child");
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, "UPDATEVORNA_IN_PROGRESS");
  ASSERT_NE(e, nullptr);
  // The child sets it while this process waits.
  EXPECT_EQ(WinExec("C:\\Tools\\child.exe set UPDATEVORNA_IN_PROGRESS", 0), UINT{33});
  EXPECT_EQ(WaitForSingleObject(e, 20000), DWORD{WAIT_OBJECT_0});
  ResetEvent(e);
  // The child pulses it once it sees this process waiting.
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  char line[] = "C:\\Tools\\child.exe pulse UPDATEVORNA_IN_PROGRESS";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HANDLE both[2] = {e, pi.hProcess};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), DWORD{WAIT_TIMEOUT});  // a pulse leaves it unsignalled
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), DWORD{WAIT_OBJECT_0});
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, DWORD{0});
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(e);
}

}  // namespace
