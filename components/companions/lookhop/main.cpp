// lookhop: the companion the viewer starts with itself. It keeps a hidden
// window titled "lookhop", the one the family's tools end with WM_QUIT, and
// ends by itself once no viewer window answers the family's instance query
// any more, so it never outlives the viewer. It offers nothing else.
//
// Exit codes: 0 ended, 1 the window could not be made.

#include "shell/QVConstants.h"
#include "shell/QVInstance.h"
#include "user/user.h"

namespace {

constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchPeriod = 2000;

LRESULT CALLBACK LookhopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kWatchTimer && !FindProgramWindow(QV_PROGRAM_VIEWER)) ::DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: return ::DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  RegisterCommonMessages();
  WNDCLASSA wc{};
  wc.lpfnWndProc = LookhopProc;
  wc.lpszClassName = "lookhop";
  ::RegisterClassA(&wc);
  HWND hwnd = ::CreateWindowExA(0, "lookhop", "lookhop", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 1;
  ::SetTimer(hwnd, kWatchTimer, kWatchPeriod, nullptr);
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) ::DispatchMessageA(&msg);
  return 0;
}
