/*
 * Runs real child programs to check how the programs of one installation are listed, opened, ended
 * and waited for, and how their exit codes reach a process that did not start them. A
 * ScopedTestPrefix sets the installation that Windows paths and process lookups are answered for;
 * a second one declared in an inner scope takes over until that scope ends. The process tests get
 * a worker from Orphan, which asks a short-lived helper to start it, and then compare what the
 * Windows calls report with what was done to that pid. Other tests cover exit record files, the
 * guard in front of destructive steps, the launcher's limits and two small API calls.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/installation.h"
#include "kernel/kernel.h"
#include "kernel/prefix.h"
#include "kernel/process_ending.h"
#include "kernel/settings.h"
#include "kernel/shlwapi.h"
#include "kernel/test_prefix.h"
#include "kernel/tlhelp32.h"

namespace fs = std::filesystem;
using qv::installation::Step;

namespace {

// Callers pass a name without an extension, such as C:\Tools\helper, yet start it as
// C:\Tools\helper.exe, so these tests also rely on the launcher finding the extensionless host
// file for an .exe name.
fs::path install_child(const qv::ScopedTestPrefix& p, const char* windows_path) {
  fs::path to = p.host(windows_path);
  fs::create_directories(to.parent_path());
  // Copied beside it and renamed over it: a program still ending from an
  // earlier step may hold the old file busy for writing.
  fs::path copy = to;
  // += extends the file name itself, so worker becomes worker.new in the same folder; /= would
  // name an entry below it. Staying in one folder keeps the rename within one file system.
  copy += ".new";
  fs::copy_file(QV_TEST_CHILD, copy, fs::copy_options::overwrite_existing);
  fs::rename(copy, to);
  return to;
}

// The snapshot's image names by pid.
std::vector<std::pair<DWORD, std::string>> snapshot() {
  std::vector<std::pair<DWORD, std::string>> out;
  HANDLE s = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(s, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 pe{};
  // Process32First refuses an entry whose dwSize is not set.
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32First(s, &pe); ok; ok = Process32Next(s, &pe)) out.emplace_back(pe.th32ProcessID, pe.szExeFile);
  // The loop stops on the end of the list and on a failure alike, and the last error tells them
  // apart. It has to be read before CloseHandle, which may change it.
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_FILES});
  CloseHandle(s);
  return out;
}

// Takes a fresh snapshot on each call, so the answer follows the prefix that is current at that
// moment. Pid and name must both match, so a different program that has since taken the pid does
// not count.
bool listed(DWORD pid, const std::string& image) {
  for (auto& [p, name] : snapshot())
    if (p == pid && name == image) return true;
  return false;
}

// A sleeping worker started by a helper that ends at once, so that the
// worker is not this process's child; killed on the way out whatever
// happens.
struct Orphan {
  // Zero means there is nothing to kill. Tests put it back to zero once they know the worker has
  // ended, so that the destructor cannot hit a later process with the same pid. The check matters
  // for zero itself too: kill(0, SIGKILL) would signal the whole process group, this test
  // included.
  DWORD pid = 0;
  // Fatal assertions cannot be used in a constructor, so a failed start shows as pid staying 0,
  // and the tests assert on that before they use it.
  explicit Orphan(const qv::ScopedTestPrefix& prefix, const std::string& arguments = "sleep") {
    install_child(prefix, "C:\\Tools\\helper");
    install_child(prefix, "C:\\Apps\\worker");
    fs::path out = prefix.path() / "pid.txt";
    // Gives: C:\Tools\helper.exe spawn "<prefix>/pid.txt" "C:\Apps\worker.exe sleep". The second
    // pair of quotes keeps the worker's whole command line together as one argument of the helper.
    std::string line =
        "C:\\Tools\\helper.exe spawn \"" + out.string() + "\" \"C:\\Apps\\worker.exe " + arguments + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The pid file is complete only after the helper has ended, so the read below must come after
    // this wait.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), DWORD{WAIT_OBJECT_0});
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    std::ifstream(out) >> pid;
  }
  ~Orphan() {
    if (pid) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }
};

TEST(PrefixProcesses, ListedByImageNameOpenedAndTerminatedInTheirPrefixOnly) {
  qv::ScopedTestPrefix prefix;
  Orphan worker(prefix);
  ASSERT_NE(worker.pid, DWORD{0});
  auto list = snapshot();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front().first, GetCurrentProcessId());  // this process comes first
  EXPECT_TRUE(listed(worker.pid, "worker.exe"));

  {
    // Seen from another installation the worker does not exist.
    qv::ScopedTestPrefix other;
    EXPECT_FALSE(listed(worker.pid, "worker.exe"));
    // Knowing the pid is not enough: opening it from the other prefix is refused as well, not just
    // left out of the list.
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, worker.pid), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  }

  // The inner prefix is gone and the first one is current again, so the pid that was just refused
  // can now be opened.
  HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, worker.pid);
  ASSERT_NE(h, nullptr) << GetLastError();
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  // All 32 bits have to come back; a Unix exit status alone would keep just the low 8, that is
  // 255.
  EXPECT_TRUE(TerminateProcess(h, 0xFFFFFFFF));
  // TerminateProcess does not wait for the end, so the exit code is read only after the handle has
  // signalled.
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), DWORD{WAIT_OBJECT_0});
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, DWORD{0xFFFFFFFF});
  // Ended: a second terminate reaches nothing, whatever holds the pid now.
  EXPECT_FALSE(TerminateProcess(h, 1));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  CloseHandle(h);
  EXPECT_FALSE(listed(worker.pid, "worker.exe"));
}

// A handle pins its process: when the process ends by other means, the
// handle signals and TerminateProcess refuses instead of hitting a process
// that may have taken the same id. Nor does it read the exit code an
// earlier process with the same id left.
TEST(PrefixProcesses, AHandleNeverReachesAReusedId) {
  qv::ScopedTestPrefix prefix;
  Orphan worker(prefix);
  ASSERT_NE(worker.pid, DWORD{0});
  unsigned long long start = 0;
  // Pid and start time together identify a process. The start time is needed here to name a record
  // that almost matches.
  ASSERT_TRUE(qv::installation::start_time(worker.pid, start));
  fs::path records = qv::installation::exit_record_folder(prefix.path());
  fs::create_directories(records);
  // A record for the same pid with a start time one lower, as an earlier process would have left
  // it. A lookup by pid alone would report 99 below.
  std::ofstream(records / (std::to_string(worker.pid) + "-" + std::to_string(start - 1))) << "99\n";
  HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, worker.pid);
  ASSERT_NE(h, nullptr);
  // Killed from outside the layer: nothing recorded.
  ::kill(static_cast<pid_t>(worker.pid), SIGKILL);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), DWORD{WAIT_OBJECT_0});
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  // Neither 99 nor STILL_ACTIVE: an end by a signal that left no record of its own is reported as
  // this fixed value.
  EXPECT_EQ(code, DWORD{0xC0000000});
  EXPECT_FALSE(TerminateProcess(h, 1));
  CloseHandle(h);
  worker.pid = 0;  // ended: its pid may be another process's by now
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), nullptr);
}

// A process this one did not start, ending by itself or ended by a third
// process: whoever holds a handle waits for it and reads its real code.
TEST(PrefixProcesses, AnOpenerReadsTheCodeTheProcessEndedWith) {
  struct Case {
    const char* how;
    const char* code_given;  // to exit(), or to TerminateProcess by another process
    bool terminated;
    DWORD expected;
  };
  // The codes include two that do not fit in the 8 bits of a Unix exit status. -2 is 0xFFFFFFFE as
  // a DWORD but 254 in the low byte, and 0x1234 is 4660 but 52 in the low byte, so the expected
  // values need the full code to be passed on by other means.
  const Case cases[] = {
      {"exits with 7", "7", false, 7},
      {"returns -2 from main", "-2", false, 0xFFFFFFFE},
      {"terminated with 3", "3", true, 3},
      {"terminated with 0x1234", "0x1234", true, 0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    qv::ScopedTestPrefix prefix;
    // Manual-reset and not yet signalled, and created before the worker whose command line carries
    // its name. The worker stays alive until the event is set, which leaves time to open it and
    // see it running.
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "WORKER_GO");
    ASSERT_NE(go, nullptr);
    // A worker that is to be terminated is told to exit with 0, so if it ended by itself the
    // result could not be mistaken for the expected 3 or 0x1234.
    Orphan worker(prefix, std::string("waitexit WORKER_GO ") + (c.terminated ? "0" : c.code_given));
    ASSERT_NE(worker.pid, DWORD{0});
    // Waiting and reading the code need just these two rights; the handle could not be used to
    // terminate. It is opened while the worker still runs, so it refers to this very process.
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, worker.pid);
    ASSERT_NE(h, nullptr) << GetLastError();
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, DWORD{STILL_ACTIVE});
    // A timeout of 0 polls: the handle must not be signalled while the worker runs.
    EXPECT_EQ(WaitForSingleObject(h, 0), DWORD{WAIT_TIMEOUT});
    if (c.terminated) {
      // For example: C:\Tools\helper.exe kill 4711 0x1234. The helper program is already in place
      // because the Orphan constructor installed it in this prefix.
      std::string line = "C:\\Tools\\helper.exe kill " + std::to_string(worker.pid) + " " + c.code_given;
      STARTUPINFOA si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
      EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), DWORD{WAIT_OBJECT_0});
      // Starts at 1 so that a failed GetExitCodeProcess does not pass for the helper's success
      // code 0.
      DWORD killer = 1;
      GetExitCodeProcess(pi.hProcess, &killer);
      EXPECT_EQ(killer, DWORD{0});
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    } else {
      SetEvent(go);
    }
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), DWORD{WAIT_OBJECT_0});
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, c.expected);
    CloseHandle(h);
    CloseHandle(go);
    worker.pid = 0;
  }
}

// The records themselves: the first one of a process stays; writing one
// removes those of earlier boots, of an earlier process with the same pid
// and those past their life, and keeps the others.
TEST(ExitRecords, FirstWinsAndOldRecordsGo) {
  qv::ScopedTestPrefix prefix;
  const fs::path root = prefix.path();
  const fs::path folder = qv::installation::exit_record_folder(root);
  // The record folder belongs to the current boot, and its siblings under the same parent belong
  // to others.
  const fs::path other_boot = folder.parent_path() / "an-earlier-boot";
  fs::create_directories(folder);
  fs::create_directories(other_boot);
  // Records are named pid-start and hold the code in decimal. This one has the very pid and start
  // time recorded below, so it also shows that another boot's record does not make the new one
  // count as existing.
  std::ofstream(other_boot / "4321-100") << "5\n";
  std::ofstream(folder / "4321-50") << "6\n";   // same pid, an earlier process
  std::ofstream(folder / "777-10") << "8\n";    // past its life
  std::ofstream(folder / "778-10") << "9\n";    // recent: kept
  // The age is set relative to the neighbour's own time stamp, which avoids converting between
  // clocks: 777-10 becomes 60 seconds older than the allowed life while 778-10 stays new.
  fs::last_write_time(folder / "777-10",
                      fs::last_write_time(folder / "778-10") -
                          std::chrono::seconds(qv::installation::exit_record_life + 60));

  using qv::installation::ExitRecord;
  // This single write also does the cleaning that the checks below look for. The second call
  // reports Exists and must leave the first code in place.
  EXPECT_EQ(qv::installation::record_exit(root, 4321, 100, 0xC0000005), ExitRecord::Written);
  EXPECT_EQ(qv::installation::record_exit(root, 4321, 100, 1), ExitRecord::Exists);
  DWORD code = 0;
  EXPECT_TRUE(qv::installation::recorded_exit(root, 4321, 100, code));
  EXPECT_EQ(code, DWORD{0xC0000005});
  // The record with start time 50 was removed by the write for start time 100, as both carry pid
  // 4321.
  EXPECT_FALSE(qv::installation::recorded_exit(root, 4321, 50, code));
  EXPECT_FALSE(fs::exists(other_boot));
  EXPECT_FALSE(fs::exists(folder / "777-10"));
  EXPECT_TRUE(qv::installation::recorded_exit(root, 778, 10, code));
  EXPECT_EQ(code, DWORD{9});
  // Only whole decimal numbers are read.
  for (const char* text : {"", "x\n", "12x\n", "99999999999\n", "4294967296\n"}) {
    // Leading digits are not enough, so 12x is refused rather than read as 12. 4294967296 is one
    // more than a DWORD can hold and must not wrap round to 0.
    std::ofstream(folder / "779-1", std::ios::trunc) << text;
    EXPECT_FALSE(qv::installation::recorded_exit(root, 779, 1, code)) << text;
  }
  qv::installation::forget_exit(root, 4321, 100);
  EXPECT_FALSE(qv::installation::recorded_exit(root, 4321, 100, code));
  // Nothing is written outside a prefix.
  EXPECT_EQ(qv::installation::record_exit(root / "missing", 1, 1, 1), ExitRecord::Failed);
}

// Before an installation's folder goes, its programs are given time to end,
// and what outlives the time is killed: the folder is then never removed
// under a running program. This process itself is never waited for.
TEST(PrefixProcesses, EndingAnInstallationWaitsForItsProgramsThenKillsTheRest) {
  qv::ScopedTestPrefix prefix;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(qv::installation::end_processes(prefix.path(), std::chrono::seconds(10)));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << "nothing to wait for";

  // A program that ends by itself within the time: waited for, not killed.
  {
    Orphan worker(prefix);
    ASSERT_NE(worker.pid, DWORD{0});
    // The signal comes from a second thread because end_processes blocks this one. The pid is
    // captured by value, so the thread does not touch the Orphan.
    std::thread ender([pid = worker.pid] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::kill(static_cast<pid_t>(pid), SIGTERM);
    });
    const auto t1 = std::chrono::steady_clock::now();
    // True means that the programs ended within the time. The limit of 30 seconds is far above the
    // 300 ms delay, so the bound of 10 seconds below tells a wake-up from a wait that ran its full
    // length.
    EXPECT_TRUE(qv::installation::end_processes(prefix.path(), std::chrono::seconds(30)));
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(10)) << "woken by the end, not the time";
    // A thread must be joined before it is destroyed, or the program is terminated.
    ender.join();
    EXPECT_FALSE(listed(worker.pid, "worker.exe"));
    worker.pid = 0;
  }
  // One that does not end: killed once the time is up.
  {
    Orphan worker(prefix);
    ASSERT_NE(worker.pid, DWORD{0});
    // False means the time ran out and something had to be killed. The worker is already gone from
    // the list when the call returns, so a caller can go on to remove the folder.
    EXPECT_FALSE(qv::installation::end_processes(prefix.path(), std::chrono::milliseconds(200)));
    EXPECT_FALSE(listed(worker.pid, "worker.exe"));
    worker.pid = 0;
  }
  // Another installation's programs are not this one's.
  {
    Orphan worker(prefix);
    ASSERT_NE(worker.pid, DWORD{0});
    qv::ScopedTestPrefix other;
    EXPECT_TRUE(qv::installation::end_processes(other.path(), std::chrono::milliseconds(200)));
    // Signal 0 delivers nothing and just tests whether the process exists. listed() would not do
    // here, since the other prefix is current and hides the worker whether or not it runs.
    EXPECT_EQ(0, ::kill(static_cast<pid_t>(worker.pid), 0)) << "still running";
  }
}

TEST(PrefixProcesses, ARunningProgramsFilesCannotBeDeleted) {
  qv::ScopedTestPrefix prefix;
  install_child(prefix, "C:\\Apps\\worker");
  // The program now has two files: the host binary that runs, and a file under the .exe name that
  // Windows code sees. Both must be protected while it runs.
  prefix.write("C:\\Apps\\worker.exe", "MZ");
  prefix.write("C:\\Apps\\readme.txt", "x");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessA takes a writable command line, hence an array and not a pointer to a literal.
  char line[] = "C:\\Apps\\worker.exe sleep";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_FALSE(DeleteFileA("C:\\Apps\\worker"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  // Spelled in another case on purpose: the check has to find the running program's file
  // regardless of case.
  EXPECT_FALSE(DeleteFileA("C:\\APPS\\Worker.EXE"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  // The guard gives the same answer as DeleteFileA, with the same last error, so code that asks
  // first learns the reason too.
  EXPECT_FALSE(qv::installation::may_destroy("C:\\Apps\\worker", Step::RemoveFile));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  // Protection is per file, not per folder: a neighbour of the running program can go.
  EXPECT_TRUE(DeleteFileA("C:\\Apps\\readme.txt"));
  TerminateProcess(pi.hProcess, 1);
  // The deletions below succeed only once the process has really ended, and TerminateProcess does
  // not wait for that.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), DWORD{WAIT_OBJECT_0});
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_TRUE(DeleteFileA("C:\\Apps\\worker.exe")) << GetLastError();
  EXPECT_TRUE(DeleteFileA("C:\\Apps\\worker")) << GetLastError();
}

TEST(PrefixProcesses, ALoadedLibraryCannotBeDeleted) {
  qv::ScopedTestPrefix prefix;
  fs::path to = prefix.host("C:\\Apps\\testmod.dll");
  fs::create_directories(to.parent_path());
  fs::copy_file(QV_TEST_MODULE, to);
  HMODULE m = LoadLibraryA("C:\\Apps\\testmod.dll");
  ASSERT_NE(m, nullptr) << GetLastError();
  EXPECT_FALSE(DeleteFileA("C:\\Apps\\testmod.dll"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  // The load above is the one reference this test holds; giving it up ends the protection, and the
  // same deletion that was refused now works.
  FreeLibrary(m);
  EXPECT_TRUE(DeleteFileA("C:\\Apps\\testmod.dll")) << GetLastError();
}

TEST(Launcher, RunsOnlyProgramsOfThePrefixUnlessTheSettingAllows) {
  qv::ScopedTestPrefix prefix;
  std::string outside = std::string("\"") + QV_TEST_CHILD + "\" exit 4";
  // WinExec reports success by a value above 31, so 0 is a refusal.
  EXPECT_EQ(WinExec(outside.c_str(), 0), UINT{0});
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(CreateProcessA(nullptr, outside.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  // A link inside the prefix to an outside program does not open the way.
  fs::create_directories(prefix.host("C:\\Apps"));
  // The link is named without an extension, like the programs install_child places, so the .exe
  // name below would find it. The refusal therefore comes from where the link leads.
  fs::create_symlink(QV_TEST_CHILD, prefix.path() / "drive_c" / "Apps" / "sneaky");
  char sneaky[] = "C:\\Apps\\sneaky.exe exit 4";
  EXPECT_FALSE(CreateProcessA(nullptr, sneaky, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));

  qv::settings::set_override("LaunchOutsidePrefix", "1");
  // The same command line that was refused above. Exit code 4 further down shows that the outside
  // program really ran.
  ASSERT_TRUE(CreateProcessA(nullptr, outside.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // Cleared as soon as the child has started, so that later launches are limited again; the
  // running child is not affected.
  qv::settings::clear_override("LaunchOutsidePrefix");
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), DWORD{WAIT_OBJECT_0});
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, DWORD{4});
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST(DestructiveStepGuard, RefusesWhatNoToolMayTouch) {
  qv::ScopedTestPrefix prefix;
  prefix.write("C:\\Program Files\\Common Files\\x.txt", "x");
  prefix.write("C:\\Product\\data\\a.txt", "a");
  prefix.write("D:\\Other\\b.txt", "b");
  fs::create_directories(prefix.host("C:\\WINDOWS\\Temp"));
  fs::create_directories(prefix.host("C:\\Elsewhere"));
  // One link stays inside the prefix and the other leaves it. Both are refused, and so is a path
  // that passes through a link.
  fs::create_symlink(prefix.host("C:\\Elsewhere"), prefix.path() / "drive_c" / "Product" / "link");
  fs::create_symlink("/etc", prefix.path() / "drive_c" / "Product" / "out");
  const std::string outside = fs::temp_directory_path().string();
  // The rows show that a path is judged by where it leads and not by its spelling:
  // C:\Product\..\WINDOWS counts as C:\WINDOWS, and C:\..\.. stays at the drive root. The step and
  // depth matter too: C:\WINDOWS\Temp may be emptied though its parent may not, and a file in
  // Common Files may be removed though that folder may not be emptied. Host paths are accepted, so
  // drive_c/Product under the prefix passes while the prefix root does not. A path that does not
  // exist, like C:\Missing\folder, is allowed.
  struct Case {
    std::string path;
    Step step;
    DWORD error;  // 0: allowed
  } cases[] = {
      {"C:\\", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {"C:", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {"c:/", Step::RemoveFolder, ERROR_ACCESS_DENIED},
      {"D:\\", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {"C:\\WINDOWS", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {"c:\\windows\\", Step::RemoveFolder, ERROR_ACCESS_DENIED},
      {"C:\\WINDOWS\\System32", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {"C:\\Program Files", Step::RemoveFolder, ERROR_ACCESS_DENIED},
      {"C:\\PROGRAM FILES\\common files", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {"C:\\Product\\..\\WINDOWS", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {"C:\\..\\..", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {outside, Step::RemoveFolder, ERROR_ACCESS_DENIED},
      {"/etc", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {prefix.path().string(), Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {(prefix.path() / "registry.reg").string(), Step::RemoveFile, ERROR_ACCESS_DENIED},
      {(prefix.path() / "file-attributes.txt").string(), Step::ClearReadOnly, ERROR_ACCESS_DENIED},
      {(prefix.path() / "exit-codes").string(), Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {(prefix.path() / "objects").string(), Step::RemoveFolder, ERROR_ACCESS_DENIED},
      {"C:\\Product\\link", Step::EmptyFolder, ERROR_ACCESS_DENIED},
      {"C:\\Product\\link\\inner", Step::RemoveFolder, ERROR_ACCESS_DENIED},
      {"C:\\Product\\out", Step::RemoveFolder, ERROR_ACCESS_DENIED},
      {"\\\\server\\share\\x", Step::RemoveFolder, ERROR_BAD_PATHNAME},
      {"", Step::RemoveFolder, ERROR_PATH_NOT_FOUND},
      {"C:\\Product", Step::RemoveFolder, 0},
      {"C:\\product\\DATA", Step::EmptyFolder, 0},
      {"C:\\Product\\data\\a.txt", Step::ClearReadOnly, 0},
      {"C:\\Product\\data\\a.txt", Step::RemoveFile, 0},
      {"C:\\WINDOWS\\Temp", Step::EmptyFolder, 0},
      {"C:\\WINDOWS\\Installer", Step::ClearReadOnly, 0},
      {"C:\\Program Files\\Common Files\\x.txt", Step::RemoveFile, 0},
      {"D:\\Other", Step::RemoveFolder, 0},
      {"C:\\Missing\\folder", Step::RemoveFolder, 0},
      {(prefix.path() / "drive_c" / "Product").string(), Step::EmptyFolder, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " step " + std::to_string(static_cast<int>(c.step)));
    // Many neighbouring rows expect the same error, so a known value is set first; otherwise an
    // error left by the previous row could pass for this one's.
    SetLastError(12345);
    bool ok = qv::installation::may_destroy(c.path, c.step);
    EXPECT_EQ(ok, c.error == 0);
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

}  // namespace

namespace {

TEST(SmallGaps, PathAppendAndVersion) {
  // A leading backslash in the added part does not restart at the root, but a drive does:
  // \sub\file.txt goes below C:\dir, while D:\other replaces C:\a. Dots are folded after joining,
  // so C:\a\b with ..\c gives C:\a\c, and climbing stops at the drive root.
  struct Case {
    const char* path;
    const char* more;
    const char* result;  // null: refused
  } cases[] = {
      {"C:\\Program Files\\Brevanix", "gsoap", "C:\\Program Files\\Brevanix\\gsoap"},
      {"C:\\Program Files\\Brevanix\\", "gsoap", "C:\\Program Files\\Brevanix\\gsoap"},
      {"C:\\dir", "\\sub\\file.txt", "C:\\dir\\sub\\file.txt"},
      {"C:\\a\\b", "..\\c", "C:\\a\\c"},
      {"C:\\", "..\\..\\x", "C:\\x"},
      {"C:\\a", "D:\\other", "D:\\other"},
      {"C:\\a", "", "C:\\a"},
      {"", "x", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " + " + c.more);
    // PathAppendA edits the buffer in place and is not told its size; it expects room for MAX_PATH
    // characters.
    char buf[MAX_PATH];
    std::strcpy(buf, c.path);
    EXPECT_TRUE(PathAppendA(buf, c.more));
    EXPECT_STREQ(buf, c.result);
  }
  char buf[MAX_PATH] = "C:\\dir";
  // MAX_PATH characters leave no room for the terminator, let alone for C:\dir in front. The
  // refusal must also leave the buffer as it was.
  std::string longer(MAX_PATH, 'x');
  EXPECT_FALSE(PathAppendA(buf, longer.c_str()));
  EXPECT_STREQ(buf, "C:\\dir");
  EXPECT_FALSE(PathAppendA(nullptr, "x"));

  // The low word packs the version with the major number in its low byte: 5.1 is 0x0105, so LOBYTE
  // gives 5 and HIBYTE gives 1.
  DWORD v = GetVersion();
  EXPECT_EQ(LOBYTE(LOWORD(v)), 5);
  EXPECT_EQ(HIBYTE(LOWORD(v)), 1);
  EXPECT_EQ(v & 0x80000000u, 0u);  // an NT system
}

}  // namespace
