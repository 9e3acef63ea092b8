// Scroll bars of windows with WS_VSCROLL / WS_HSCROLL: their space, values
// and clamping, drawing, and the mouse on arrows, track and thumb.

#include <vector>

#include "wintest.h"

namespace {

using namespace wintest;
using qv::testkit::advance;
using qv::testkit::pixel;
using qv::testkit::run_until_idle;

struct Scroll {
  UINT code;
  int pos;
};

class ScrollBarTest : public WindowTest {
 protected:
  // A 200x200 popup at (100, 100) without border: the vertical bar covers
  // screen x 284..299; arrows at y 100..115 and 284..299.
  HWND make_bar_window() {
    HWND h = popup(100, 100, 200, 200, WS_VSCROLL);
    g_handler = [this](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
      if (m != WM_VSCROLL) return std::nullopt;
      log.push_back(Scroll{LOWORD(wp), static_cast<short>(HIWORD(wp))});
      if (on_scroll) on_scroll(LOWORD(wp));
      return 0;
    };
    run_until_idle();
    return h;
  }
  // The modal loop's script: one step per idle turn.
  void script(std::vector<std::function<void()>> steps) {
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto i = std::make_shared<size_t>(0);
    qv::testkit::on_modal_idle([shared, i] {
      if (*i < shared->size()) (*shared)[(*i)++]();
    });
  }
  std::vector<Scroll> log;
  std::function<void(UINT)> on_scroll;
};

TEST_F(ScrollBarTest, ClientAreaLeavesRoomForTheBars) {
  HWND v = popup(10, 10, 100, 80, WS_VSCROLL);
  HWND hv = popup(10, 10, 100, 80, WS_VSCROLL | WS_HSCROLL);
  RECT rc;
  GetClientRect(v, &rc);
  EXPECT_EQ(rc.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(rc.bottom, 80);
  GetClientRect(hv, &rc);
  EXPECT_EQ(rc.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(rc.bottom, 80 - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(SendMessageA(v, WM_NCHITTEST, 0, MAKELPARAM(10 + 90, 10 + 40)), HTVSCROLL);
  EXPECT_EQ(SendMessageA(hv, WM_NCHITTEST, 0, MAKELPARAM(10 + 40, 10 + 75)), HTHSCROLL);
  // Hiding a bar gives its room back to the client area.
  ShowScrollBar(v, SB_VERT, FALSE);
  GetClientRect(v, &rc);
  EXPECT_EQ(rc.right, 100);
  ShowScrollBar(v, SB_VERT, TRUE);
  GetClientRect(v, &rc);
  EXPECT_EQ(rc.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(ScrollBarTest, ValuesAreClamped) {
  HWND h = popup(10, 10, 100, 100, WS_VSCROLL);
  struct Case {
    int min, max;
    UINT page;
    int pos;
    int want_pos;
    UINT want_page;
  } cases[] = {
      {0, 100, 0, 150, 100, 0},  {0, 100, 10, 95, 91, 10}, {0, 100, 10, -5, 0, 10},
      {10, 20, 0, 5, 10, 0},     {0, 100, 1, 100, 100, 1}, {-50, 50, 20, 40, 31, 20},
      {0, 100, 500, 50, 0, 101}, {5, 2, 0, 9, 5, 0},
  };
  for (const Case& c : cases) {
    SCROLLINFO si{sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), c.want_pos) << c.min << ".." << c.max << " page " << c.page;
    SCROLLINFO got{sizeof(got), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
    EXPECT_EQ(got.nPos, c.want_pos);
    EXPECT_EQ(got.nPage, c.want_page);
    EXPECT_EQ(got.nTrackPos, c.want_pos);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), c.want_pos);
  }
  // SetScrollPos answers the old position.
  SetScrollRange(h, SB_VERT, 0, 50, FALSE);
  SetScrollPos(h, SB_VERT, 20, FALSE);
  EXPECT_EQ(SetScrollPos(h, SB_VERT, 70, TRUE), 20);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);
  int mn = -1, mx = -1;
  EXPECT_TRUE(GetScrollRange(h, SB_VERT, &mn, &mx));
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 50);
  EXPECT_FALSE(SetScrollRange(h, SB_VERT, 10, 5, FALSE));
  // A window without bars has none to ask about; bad bar codes fail.
  HWND plain = popup(10, 10, 50, 50);
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  SetLastError(0);
  EXPECT_FALSE(GetScrollInfo(plain, SB_HORZ, &si));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SCROLLBARS));
  EXPECT_FALSE(GetScrollInfo(h, 7, &si));
  EXPECT_FALSE(GetScrollInfo(plain, SB_CTL, &si));
}

TEST_F(ScrollBarTest, NothingToScrollHidesOrDisables) {
  HWND h = popup(10, 10, 100, 100, WS_VSCROLL);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
  RECT rc;
  GetClientRect(h, &rc);
  EXPECT_EQ(rc.right, 100);
  si.nPage = 5;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
  si.fMask |= SIF_DISABLENOSCROLL;
  si.nPage = 10;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
  // The range alone (SetScrollRange 0, 0) hides it too.
  SetScrollRange(h, SB_VERT, 0, 0, TRUE);
  EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ScrollBarTest, ClickOnTheDownArrow) {
  make_bar_window();
  script({[] { qv::testkit::release(); }});
  qv::testkit::move_to(292, 292);
  qv::testkit::press();
  qv::testkit::on_modal_idle(nullptr);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].code, static_cast<UINT>(SB_LINEDOWN));
  EXPECT_EQ(log[1].code, static_cast<UINT>(SB_ENDSCROLL));
  EXPECT_EQ(GetCapture(), nullptr);
  log.clear();
  script({[] { qv::testkit::release(); }});
  qv::testkit::move_to(292, 108);  // the up arrow
  qv::testkit::press();
  qv::testkit::on_modal_idle(nullptr);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].code, static_cast<UINT>(SB_LINEUP));
  EXPECT_EQ(log[1].code, static_cast<UINT>(SB_ENDSCROLL));
}

TEST_F(ScrollBarTest, HeldArrowRepeats) {
  make_bar_window();
  script({[] { advance(399); }, [] { advance(1); }, [] { advance(50); }, [] { advance(49); },
          [] { qv::testkit::release(); }});
  qv::testkit::move_to(292, 292);
  qv::testkit::press();
  qv::testkit::on_modal_idle(nullptr);
  std::vector<UINT> codes;
  for (auto& s : log) codes.push_back(s.code);
  EXPECT_EQ(codes, (std::vector<UINT>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, HeldTrackPagesUntilTheThumbArrives) {
  HWND h = make_bar_window();
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  // The application moves by pages; the thumb reaches the pointer near the middle.
  on_scroll = [h](UINT code) {
    if (code == SB_PAGEDOWN) SetScrollPos(h, SB_VERT, GetScrollPos(h, SB_VERT) + 10, TRUE);
  };
  script({[] { advance(400); }, [] { advance(50); }, [] { advance(50); }, [] { advance(50); }, [] { advance(50); },
          [] { advance(50); }, [] { advance(50); }, [] { qv::testkit::release(); }});
  qv::testkit::move_to(292, 200);
  qv::testkit::press();
  qv::testkit::on_modal_idle(nullptr);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().code, static_cast<UINT>(SB_ENDSCROLL));
  int pages = 0;
  for (auto& s : log) pages += s.code == SB_PAGEDOWN;
  // Thumb 16 long on a 152 pixel span: it covers y 200 from position 45 on.
  EXPECT_EQ(pages, 5);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);
}

TEST_F(ScrollBarTest, ThumbDrag) {
  HWND h = make_bar_window();
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  std::vector<int> track_seen;
  on_scroll = [&](UINT code) {
    if (code != SB_THUMBTRACK) return;
    SCROLLINFO t{sizeof(t), SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(h, SB_VERT, &t);
    track_seen.push_back(t.nTrackPos);
    EXPECT_EQ(t.nPos, 0);
  };
  // Track 116..283 on the screen, thumb 16 long at 116: pressed 4 below its top.
  script({[] { qv::testkit::move_to(292, 158); }, [] { qv::testkit::move_to(292, 196); },
          [] { qv::testkit::move_to(292, 400); }, [] { qv::testkit::release(); }});
  qv::testkit::move_to(292, 120);
  qv::testkit::press();
  qv::testkit::on_modal_idle(nullptr);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].code, static_cast<UINT>(SB_THUMBTRACK));
  EXPECT_EQ(log[0].pos, 38 * 91 / 152);
  EXPECT_EQ(log[1].pos, 76 * 91 / 152);
  EXPECT_EQ(log[2].pos, 91);
  EXPECT_EQ(log[3].code, static_cast<UINT>(SB_THUMBPOSITION));
  EXPECT_EQ(log[3].pos, 91);
  EXPECT_EQ(log[4].code, static_cast<UINT>(SB_ENDSCROLL));
  EXPECT_EQ(track_seen, (std::vector<int>{38 * 91 / 152, 76 * 91 / 152, 91}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBarTest, DrawnArrowsAndThumb) {
  HWND h = make_bar_window();
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  COLORREF text = GetSysColor(COLOR_BTNTEXT), face = GetSysColor(COLOR_BTNFACE);
  COLORREF dark = GetSysColor(COLOR_3DDKSHADOW), track = GetSysColor(COLOR_SCROLLBAR);
  // Down arrow: centre (292, 292); widest row 3 above the tip.
  EXPECT_EQ(pixel(292, 293), text);
  EXPECT_EQ(pixel(289, 293), face);
  EXPECT_EQ(pixel(289, 290), text);
  // Up arrow: centre (292, 108), tip at the top.
  EXPECT_EQ(pixel(292, 106), text);
  EXPECT_EQ(pixel(289, 106), face);
  EXPECT_EQ(pixel(289, 109), text);
  // Thumb 116..131: its dark bottom edge; the rest of the track is plain.
  EXPECT_EQ(pixel(292, 131), dark);
  EXPECT_EQ(pixel(292, 200), track);
  EXPECT_EQ(pixel(292, 267), track);
  SetScrollPos(h, SB_VERT, 91, TRUE);
  EXPECT_EQ(pixel(292, 131), track);
  EXPECT_EQ(pixel(292, 283), dark);
  // Repainting the frame draws the same.
  RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(pixel(292, 283), dark);
  EXPECT_EQ(pixel(292, 131), track);
  // Disabled arrows are gray.
  EnableScrollBar(h, SB_VERT, ESB_DISABLE_DOWN);
  EXPECT_EQ(pixel(292, 293), GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(pixel(292, 106), text);
}

}  // namespace
