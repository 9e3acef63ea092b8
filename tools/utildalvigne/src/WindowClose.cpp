/*
 * Posts messages to windows found by title; posting does not wait for the target to act, so
 * closing polls.
 */
#include "WindowClose.h"

#include "base/clock.h"
#include "user/user.h"

namespace utildalvigne {
namespace {

HWND FindTitle(const char* title) {
  if (!title || !*title) return nullptr;
  return ::FindWindowA(nullptr, title);
}

}  // namespace

void CloseWindowByTitle(const char* title) {
  HWND window = FindTitle(title);
  if (!window) return;
  ::PostMessageA(window, WM_CLOSE, 0, 0);
  for (int waits = 0; (window = FindTitle(title)) != nullptr; ++waits) {
    // Tested before sleeping: waits 0 to 29 sleep, about 3 seconds in all, and a 31st lookup that
    // still finds a window posts WM_QUIT.
    if (waits == 30) {
      ::PostMessageA(window, WM_QUIT, 0, 0);
      return;
    }
    ::Sleep(100);
  }
}

int PostToTitle(const char* title, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = FindTitle(title);
  return window ? ::PostMessageA(window, message, wParam, lParam) : 0;
}

}  // namespace utildalvigne
