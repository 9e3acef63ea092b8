#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST(MessageSpy, ComparesWithOptionalEntriesAndReportsTheDifference) {
  static ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "SpyTest";
    return RegisterClassA(&wc);
  }();
  ASSERT_NE(atom, 0);
  HWND h = CreateWindowExA(0, "SpyTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  MessageSpy spy;
  spy.watch(h);
  SendMessageA(h, WM_USER, 1, 2);
  PostMessageA(h, WM_USER + 1, 0, 0);
  run_until_idle();
  EXPECT_EQ("", spy.compare({{WM_USER, sent | wparam | lparam, 1, 2},
                             {WM_NULL, sent | optional},
                             {WM_USER + 1, posted}}));
  std::string diff = spy.compare({{WM_USER, sent}, {WM_USER + 2, posted}});
  EXPECT_NE(std::string::npos, diff.find("first difference")) << diff;
  EXPECT_NE(std::string::npos, spy.compare({{WM_USER, sent}}).find("more than expected"));
  EXPECT_NE(std::string::npos, spy.compare({{WM_USER, sent}, {WM_USER + 1, posted}, {WM_CLOSE, sent}}).find("missing"));
  DestroyWindow(h);
}

}  // namespace
