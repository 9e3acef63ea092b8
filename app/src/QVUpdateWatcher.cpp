#include "app/QVUpdateWatcher.h"

#include <mutex>

#include "kernel/processapi.h"
#include "kernel/synchapi.h"
#include "kernel/winbase.h"
#include "user/winuser.h"

namespace {

std::mutex g_m;
HANDLE g_thread = nullptr;
HANDLE g_stop = nullptr;  // unnamed: wakes the watcher at shut-down
HWND g_mainWnd = nullptr;
bool g_signalled = false;  // the event fired
bool g_closePending = false;  // fired with no main window to close yet

// The stop event comes as the parameter: a shut-down that runs before this
// thread is scheduled has already taken g_stop away, yet still sets the
// event and keeps it open until the thread has ended.
DWORD WINAPI WatchUpdates(LPVOID param) {
  // Created unsignalled, or opened when another program made it first.
  HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, QV_UPDATE_EVENT_NAME);
  const HANDLE stop = static_cast<HANDLE>(param);
  DWORD which = WAIT_FAILED;
  if (event) {
    const HANDLE handles[2] = {event, stop};
    which = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    ::CloseHandle(event);
  }
  if (which != WAIT_OBJECT_0) return 0;
  std::lock_guard lock(g_m);
  g_signalled = true;
  if (g_mainWnd && ::PostMessageA(g_mainWnd, WM_CLOSE, 0, 0)) return 0;
  g_closePending = true;
  return 0;
}

}  // namespace

BOOL StartUpdateWatcher() {
  std::lock_guard lock(g_m);
  if (g_thread) return TRUE;
  g_stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!g_stop) return FALSE;
  DWORD id = 0;
  g_thread = ::CreateThread(nullptr, 0, WatchUpdates, g_stop, 0, &id);
  if (!g_thread) {
    ::CloseHandle(g_stop);
    g_stop = nullptr;
    return FALSE;
  }
  return TRUE;
}

void PublishMainWindow(HWND hwnd) {
  std::lock_guard lock(g_m);
  g_mainWnd = hwnd;
  if (hwnd && g_closePending && ::PostMessageA(hwnd, WM_CLOSE, 0, 0)) g_closePending = false;
}

void StopUpdateWatcher() {
  HANDLE thread, stop;
  {
    std::lock_guard lock(g_m);
    thread = g_thread;
    stop = g_stop;
    g_thread = nullptr;
    g_stop = nullptr;
    g_mainWnd = nullptr;
  }
  if (thread) {
    ::SetEvent(stop);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
  }
  if (stop) ::CloseHandle(stop);
  std::lock_guard lock(g_m);
  g_signalled = false;
  g_closePending = false;
}

BOOL UpdateWatcherSignalled() {
  std::lock_guard lock(g_m);
  return g_signalled;
}
