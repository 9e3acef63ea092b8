// lookhop: the companion the viewer starts beside itself. It keeps one
// hidden top-level window titled "lookhop", the one the family's
// installation tools end with WM_QUIT, and it follows the program that
// started it: it waits on that process and ends with it, so it never
// outlives the viewer. It offers nothing else.
//
// Exit codes: 0 ended (its program ended, or WM_QUIT), 1 the window could
// not be made, 2 not started by a running program of the installation.

#include "kernel/processapi.h"
#include "kernel/tlhelp32.h"
#include "kernel/winbase.h"
#include "user/winuser.h"

namespace {

// The id of the program that started this one, as the installation's
// process table gives it (0 when unknown).
DWORD ParentProcessId() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD parent = 0;
  const DWORD self = ::GetCurrentProcessId();
  for (BOOL ok = ::Process32First(snapshot, &entry); ok; ok = ::Process32Next(snapshot, &entry))
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  ::CloseHandle(snapshot);
  return parent;
}

LRESULT CALLBACK LookhopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int main() {
  // Opened before anything else: once held, the handle stays with that
  // process even if it ends at once.
  const DWORD parent = ParentProcessId();
  HANDLE program = parent ? ::OpenProcess(SYNCHRONIZE, FALSE, parent) : nullptr;
  if (!program) return 2;

  WNDCLASSA wc{};
  wc.lpfnWndProc = LookhopProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "lookhop";
  HWND hwnd = ::RegisterClassA(&wc) ? ::CreateWindowExA(0, "lookhop", "lookhop", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                                        nullptr, wc.hInstance, nullptr)
                                    : nullptr;
  if (!hwnd) {
    ::CloseHandle(program);
    return 1;
  }
  // Looking at the queue publishes the window to the installation's other
  // programs (the tools find it by its title).
  MSG msg;
  ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  bool running = true;
  while (running) {
    const DWORD woken = ::MsgWaitForMultipleObjects(1, &program, FALSE, INFINITE, QS_ALLINPUT);
    if (woken != WAIT_OBJECT_0 + 1) break;  // the program ended (or the wait failed)
    while (running && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) running = false;
      else ::DispatchMessageA(&msg);
    }
  }
  if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
  ::CloseHandle(program);
  return 0;
}
