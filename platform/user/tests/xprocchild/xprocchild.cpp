// The other process of the cross-process window tests: makes one top-level
// window in the prefix given and serves it.
//   xprocchild <prefix> serve   answers sends, shows posts in its title
//   xprocchild <prefix> hang    as serve, until WM_USER+3 stops it reading
//   xprocchild <prefix> churn   as serve, retitling its window without pause
//                               to "churn <n> " and n dots
// WM_USER+1 answers wp + lp; the registered "QVXprocPing" answers 42; a
// posted WM_USER+2 sets the title to "got <wp>"; WM_CLOSE ends the process.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/prefix.h"
#include "user/atoms.h"
#include "user/user.h"
#include "user/winuser.h"

namespace {

UINT g_ping = 0;
bool g_hang = false;

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 1) return static_cast<LRESULT>(wp + static_cast<WPARAM>(lp));
  if (msg == g_ping && g_ping) return 42;
  if (msg == WM_USER + 2) {
    char t[32];
    snprintf(t, sizeof t, "got %lu", static_cast<unsigned long>(wp));
    SetWindowTextA(hwnd, t);
    return 0;
  }
  if (msg == WM_USER + 3 && g_hang) {
    for (;;) pause();  // never reads its queue again
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  qv::prefix::set_root(argv[1]);
  g_hang = strcmp(argv[2], "hang") == 0;
  qv::user::set_hung_threshold_ms(200);
  g_ping = RegisterWindowMessageA("QVXprocPing");
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "QVXprocTest";
  if (!RegisterClassA(&wc)) return 3;
  HWND h = CreateWindowExA(0, "QVXprocTest", "child window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                           nullptr, nullptr, nullptr, nullptr);
  if (!h) return 4;
  MSG m;
  if (strcmp(argv[2], "churn") == 0) {
    // Titles of every length from 8 to 70 characters, so that a table read
    // half old, half new shows.
    for (unsigned n = 0;; ++n) {
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) return 0;
        DispatchMessageA(&m);
      }
      char t[96];
      int len = snprintf(t, sizeof t, "churn %u ", n);
      for (unsigned i = 0; i < n % 60 && len < 94; ++i) t[len++] = '.';
      t[len] = 0;
      SetWindowTextA(h, t);
    }
  }
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}
