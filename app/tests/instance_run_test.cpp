// The single instance as a person meets it, with the real program under
// Xvfb: a second start, a favourite's start while the viewer is minimised,
// a desktop shortcut and two starts at once all end in the one running
// viewer, which comes to the front (above another X client) and shows what
// was asked.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "com/comptr.h"
#include "com/objbase.h"
#include "com/shlobj.h"
#include "kernel/prefix.h"
#include "kernel/shellapi.h"
#include "registry/winreg.h"
#include "run_script_fixture.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"
#include "shell/stores/CQVEntryFile.h"
#include "user/winuser.h"

namespace qv::app::test {
namespace {

namespace fs = std::filesystem;

// The home page's first tile, white until another world replaces the tiles
// (the maximised layout at 1024 x 768).
constexpr POINT kHomeProbe{100, 320};
// The results panel's first group header, light orange once the panel is in
// (the home page's banner, dark teal, before).
constexpr POINT kResultsProbe{180, 121};

bool Orange(COLORREF c) { return c != CLR_INVALID && GetRValue(c) > 220 && GetRValue(c) - GetBValue(c) > 50; }
// Neither the other client's white nor the black of a window not painted yet.
bool Painted(COLORREF c) { return c != CLR_INVALID && c != 0 && !Whiteish(c); }

class InstanceRun : public RunScript {
 protected:
  // The favourite "_Medias.3.vnx" of the working prefix: the home page of
  // the "Médias" world.
  void WriteFavourite() {
    QVEntry entry;
    entry.bHome = TRUE;
    entry.world = 1;
    const fs::path folder =
        prefix / "drive_c/Program Files/Dalvigne Multim\xC3\xA9" "dia/Vorna2/Documents Vorna/Favoris";
    fs::create_directories(folder);
    std::ofstream(folder / "_Medias.3.vnx", std::ios::binary) << CQVEntryFile::Serialize(entry);
  }

  // Waits until the viewer's main window is (or is no longer) minimised.
  static bool WaitIconic(HWND viewer, bool iconic) {
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
      if (static_cast<bool>(::IsIconic(viewer)) == iconic) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Another X client covering the whole screen.
  pid_t StartCover() {
    const std::string display = "DISPLAY=" + x.display();
    std::vector<std::string> args = {"xlogo", "-geometry", "1024x768+0+0", "-bg", "white"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {display, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp = {env[0].data(), env[1].data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xlogo", nullptr, nullptr, argv.data(), envp.data()) != 0) return 0;
    return child;
  }
};

// A second start hands its line to the running viewer, which comes to the
// front above another X client and shows the results, and ends at once
// without a window of its own.
TEST_F(InstanceRun, ASecondStartHandsItsLineOverAndEnds) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  const POINT caption{window.left + 40, window.top + 3};
  const COLORREF own = WaitForPixel(caption, 90, Painted);
  ASSERT_TRUE(Painted(own)) << Tail(log);
  const pid_t cover = StartCover();
  ASSERT_NE(0, cover);
  EXPECT_TRUE(Whiteish(WaitForPixel(caption, 60, Whiteish))) << "the other client did not cover the viewer";

  const auto t0 = Clock::now();
  const pid_t second = StartProgram({"coeur|0"});
  ASSERT_NE(0, second);
  EXPECT_EQ(0, WaitFor(second, 30)) << Tail(log + ".second");
  // Under the sanitizers and a loaded machine: the optimised build takes
  // tens of milliseconds.
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(10));
  EXPECT_EQ(own, WaitForPixel(caption, 60, [&](COLORREF c) { return c == own; })) << "the viewer was not raised";
  EXPECT_TRUE(Orange(WaitForPixel(kResultsProbe, 60, Orange))) << "no results shown; " << Tail(log);
  kill(cover, SIGKILL);
  waitpid(cover, nullptr, 0);

  EXPECT_EQ(1, VisibleViewerWindows());
  ASSERT_NE(0, pid) << "the first viewer ended";
  EXPECT_NE(pid, waitpid(pid, nullptr, WNOHANG)) << "the first viewer ended";
  // The line is where the running viewer read it.
  InPrefix in(prefix);
  HKEY key = nullptr;
  char line[64] = {};
  DWORD size = sizeof line;
  EXPECT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical", 0, KEY_READ, &key));
  EXPECT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(key, "CMD_LINE", nullptr, nullptr, reinterpret_cast<BYTE*>(line), &size));
  ::RegCloseKey(key);
  EXPECT_STREQ("coeur|0", line);
}

// "-f" and a favourite while the viewer is minimised: it is restored and
// shows the favourite.
TEST_F(InstanceRun, AFavouriteStartRestoresTheMinimisedViewer) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  ASSERT_TRUE(Whiteish(WaitForPixel(kHomeProbe, 90, Whiteish))) << "the home page did not show; " << Tail(log);
  WriteFavourite();
  InPrefix in(prefix);
  RegisterCommonMessages();  // the instance query's number, shared by the installation
  const HWND viewer = FindProgramWindow(QV_PROGRAM_VIEWER);
  ASSERT_NE(nullptr, viewer);
  ::ShowWindow(viewer, SW_MINIMIZE);
  ASSERT_TRUE(WaitIconic(viewer, true));

  const pid_t second = StartProgram({"-f_Medias.3.vnx"});
  ASSERT_NE(0, second);
  EXPECT_EQ(0, WaitFor(second, 30)) << Tail(log + ".second");
  EXPECT_TRUE(WaitIconic(viewer, false)) << "the viewer stayed minimised";
  const COLORREF shown = WaitForPixel(kHomeProbe, 60, [](COLORREF c) { return c != CLR_INVALID && !Whiteish(c); });
  EXPECT_FALSE(Whiteish(shown)) << "the favourite's world did not open; " << Tail(log);
  EXPECT_EQ(1, VisibleViewerWindows());
}

// A desktop shortcut to a favourite, opened while the viewer runs, opens
// the favourite in it.
TEST_F(InstanceRun, AShortcutOpensItsFavouriteInTheRunningViewer) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  ASSERT_TRUE(Whiteish(WaitForPixel(kHomeProbe, 90, Whiteish))) << "the home page did not show; " << Tail(log);
  WriteFavourite();
  InPrefix in(prefix);
  // The shortcut as the viewer writes it (a leading blank, then "-f" and
  // the hidden favourite's name).
  ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
  {
    qv::com::ComPtr<IShellLinkA> link;
    ASSERT_TRUE(SUCCEEDED(
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void())));
    link->SetPath("C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\bin\\QVExplorerVorna2.exe");
    link->SetArguments(" -f_Medias.3.vnx");
    qv::com::ComPtr<IPersistFile> persist;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, persist.put_void())));
    ASSERT_TRUE(SUCCEEDED(persist->Save(reinterpret_cast<LPCOLESTR>(u"C:\\Medias.lnk"), TRUE)));
  }
  ::CoUninitialize();
  // The program the shortcut starts inherits this process's display.
  const char* own_display = std::getenv("DISPLAY");
  const std::string display = own_display ? own_display : "";
  setenv("DISPLAY", x.display().c_str(), 1);
  const auto started = reinterpret_cast<INT_PTR>(
      ::ShellExecuteA(nullptr, "open", "C:\\Medias.lnk", nullptr, nullptr, SW_SHOWNORMAL));
  if (display.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", display.c_str(), 1);
  ASSERT_GT(started, 32);
  const COLORREF shown = WaitForPixel(kHomeProbe, 60, [](COLORREF c) { return c != CLR_INVALID && !Whiteish(c); });
  EXPECT_FALSE(Whiteish(shown)) << "the favourite's world did not open; " << Tail(log);
  EXPECT_EQ(1, VisibleViewerWindows());
}

// Two starts at the same moment leave one viewer: the other hands over.
TEST_F(InstanceRun, TwoStartsAtOnceLeaveOneViewer) {
  const pid_t a = StartProgram({}), b = StartProgram({});
  ASSERT_NE(0, a);
  ASSERT_NE(0, b);
  int code_a = -1, code_b = -1;
  bool a_ended = false, b_ended = false;
  const auto until = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < until && !(a_ended || b_ended)) {
    int st = 0;
    if (waitpid(a, &st, WNOHANG) == a) a_ended = true, code_a = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (waitpid(b, &st, WNOHANG) == b) b_ended = true, code_b = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(a_ended != b_ended) << Tail(log + ".second");
  EXPECT_EQ(0, a_ended ? code_a : code_b);
  pid = a_ended ? b : a;  // the viewer: TearDown ends it
  for (const auto t = Clock::now() + std::chrono::seconds(60); Clock::now() < t && VisibleViewerWindows() == 0;)
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(1, VisibleViewerWindows());
  EXPECT_NE(pid, waitpid(pid, nullptr, WNOHANG));
}

}  // namespace
}  // namespace qv::app::test
