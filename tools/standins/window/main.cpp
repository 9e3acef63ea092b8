// qvwindowstandin: a running product as the installation tools meet it: one
// top-level window of a given class and title in a process of its own, that
// logs what it receives.
//
//   qvwindowstandin LOG CLASS TITLE [READY_EVENT] [ignore-close]
//
// Appends "WM_CLOSE", "WM_COMMAND <wParam>" and "WM_QUIT" lines to LOG (a
// Windows path). WM_CLOSE ends it unless "ignore-close" is given; WM_QUIT
// and WM_COMMAND end it. READY_EVENT (a named event) is set once the window
// exists, so that a test knows when to look for it.

#include <string>

#include "base/codepage.h"
#include "kernel/kernel.h"
#include "kernel/processapi.h"
#include "kernel/settings.h"
#include "user/winuser.h"

namespace {

std::string g_log;
bool g_ignore_close = false;
bool g_done = false;

void Log(const std::string& line) {
  HANDLE f = CreateFileA(g_log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  SetFilePointer(f, 0, nullptr, FILE_END);
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      Log("WM_CLOSE");
      if (!g_ignore_close) {
        DestroyWindow(hwnd);
        g_done = true;
      }
      return 0;
    case WM_COMMAND:
      Log("WM_COMMAND " + std::to_string(wParam));
      DestroyWindow(hwnd);
      g_done = true;
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qv::process::set_command_line(argc, argv);
  qv::settings::apply_clock_setting();
  if (argc < 4) return 2;
  g_log = qv::utf8_to_cp1252(argv[1]);
  const std::string windowClass = qv::utf8_to_cp1252(argv[2]);
  const std::string title = qv::utf8_to_cp1252(argv[3]);
  const std::string ready = argc > 4 ? qv::utf8_to_cp1252(argv[4]) : std::string();
  g_ignore_close = argc > 5 && std::string(argv[5]) == "ignore-close";

  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = windowClass.c_str();
  if (!RegisterClassA(&wc)) return 3;
  HWND hwnd = CreateWindowExA(0, windowClass.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                              nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 4;
  ShowWindow(hwnd, SW_SHOW);
  // Looking at the queue once publishes the window to the installation's
  // other processes; only then is it ready to be found.
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  if (!ready.empty()) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
    if (event) SetEvent(event);
  }
  while (!g_done) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      Log("WM_QUIT");
      break;
    }
    if (got < 0) return 5;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
