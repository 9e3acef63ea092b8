// TrackMouseEvent with TME_HOVER: WM_MOUSEHOVER after the hover time on the
// virtual clock, restarted by moves out of the hover rectangle.

#include <vector>

#include "base/clock.h"

#include "wintest.h"

namespace {

using namespace wintest;
using namespace qv::testkit;

class HoverTest : public WindowTest {
 protected:
  struct Hover {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    uint64_t at;
  };
  std::vector<Hover> hovers;
  void record() {
    g_handler = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_MOUSEHOVER || m == WM_NCMOUSEHOVER) hovers.push_back({h, m, w, l, qv::clock::now_ms()});
      return std::nullopt;
    };
  }
};

TEST_F(HoverTest, HoverComesAfterTheHoverTimeOnce) {
  HWND a = popup(100, 100, 50, 50);
  run_until_idle();
  move_to(120, 130);
  record();
  uint64_t start = qv::clock::now_ms();
  TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER, a, 200};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  TRACKMOUSEEVENT q{sizeof q, TME_QUERY, nullptr, 0};
  ASSERT_TRUE(TrackMouseEvent(&q));
  EXPECT_EQ(q.dwFlags, DWORD{TME_HOVER});
  EXPECT_EQ(q.hwndTrack, a);
  EXPECT_EQ(q.dwHoverTime, DWORD{200});
  advance(199);
  EXPECT_TRUE(hovers.empty());
  advance(1);
  ASSERT_EQ(hovers.size(), 1u);
  EXPECT_EQ(hovers[0].hwnd, a);
  EXPECT_EQ(hovers[0].msg, UINT{WM_MOUSEHOVER});
  EXPECT_EQ(hovers[0].lp, MAKELPARAM(20, 30));  // client coordinates
  EXPECT_EQ(hovers[0].at, start + 200);
  advance(1000);
  EXPECT_EQ(hovers.size(), 1u);  // tracking ends with the message
}

TEST_F(HoverTest, MovesRestartOrCancelTheHover) {
  HWND a = popup(100, 100, 50, 50);
  run_until_idle();
  move_to(120, 120);
  record();
  TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER, a, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  advance(300);
  move_to(121, 121);  // inside the hover rectangle: the time runs on
  advance(100);
  ASSERT_EQ(hovers.size(), 1u);
  hovers.clear();

  ASSERT_TRUE(TrackMouseEvent(&tme));
  advance(300);
  move_to(130, 130);  // out of the hover rectangle: starts again
  uint64_t moved = qv::clock::now_ms();
  advance(300);
  EXPECT_TRUE(hovers.empty());
  advance(100);
  ASSERT_EQ(hovers.size(), 1u);
  EXPECT_EQ(hovers[0].at, moved + 400);
  hovers.clear();

  ASSERT_TRUE(TrackMouseEvent(&tme));
  move_to(300, 300);  // leaving the window ends it
  advance(1000);
  EXPECT_TRUE(hovers.empty());

  move_to(120, 120);
  ASSERT_TRUE(TrackMouseEvent(&tme));
  TRACKMOUSEEVENT cancel{sizeof cancel, TME_HOVER | TME_CANCEL, a, 0};
  ASSERT_TRUE(TrackMouseEvent(&cancel));
  advance(1000);
  EXPECT_TRUE(hovers.empty());
}

}  // namespace
