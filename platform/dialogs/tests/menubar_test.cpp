// The plain menu bar of a window: drawn by the non-client paint, opened by a
// click, by Alt or F10 alone and by Alt with a mnemonic, moved along with the
// arrows, and its commands sent to the window.

#include <algorithm>

#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;
using dlgtest::g_owner;

class MenuBarTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 10, "&Open");
    AppendMenuA(file, MF_STRING, 11, "&Close");
    edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING | MF_GRAYED, 20, "&Copy");
    AppendMenuA(edit, MF_STRING, 21, "&Paste");
    bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenuA(bar, MF_STRING, 30, "&Help");
    ASSERT_TRUE(SetMenu(owner, bar));
    SetFocus(owner);
    qv::testkit::run_until_idle();
    g_owner.handler = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_COMMAND) commands.push_back(w);
      if (m == WM_INITMENUPOPUP) popups.emplace_back(reinterpret_cast<HMENU>(w), LOWORD(l));
      if (m == WM_INITMENU) init_menus.push_back(reinterpret_cast<HMENU>(w));
      return std::nullopt;
    };
    g_owner.messages.clear();
  }
  void TearDown() override {
    DialogTest::TearDown();  // destroys the window and with it its menu bar
  }
  // Steps run one per idle turn of the modal loops.
  void script(std::vector<std::function<void()>> steps) {
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto at = std::make_shared<size_t>(0);
    qv::testkit::on_modal_idle([shared, at] {
      if (*at < shared->size()) (*shared)[(*at)++]();
    });
  }
  // The menu messages the window got, in order.
  std::vector<UINT> menu_messages() const {
    static const UINT kinds[] = {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP,
                                 WM_EXITMENULOOP,  WM_COMMAND,  WM_MENUCHAR};
    std::vector<UINT> out;
    for (UINT m : g_owner.messages)
      if (std::find(std::begin(kinds), std::end(kinds), m) != std::end(kinds)) out.push_back(m);
    return out;
  }
  // A point of bar item `index` (the items start at the client's left edge).
  POINT bar_point(int dx) const {
    POINT p{dx, -GetSystemMetrics(SM_CYMENU) / 2};
    ClientToScreen(owner, &p);
    return p;
  }
  RECT drop_down_item(int index) const {
    HWND pop = FindWindowA("#32768", nullptr);
    RECT r{};
    GetWindowRect(pop, &r);
    int h = (r.bottom - r.top - 6) / std::max(GetMenuItemCount(open_menu), 1);
    return RECT{r.left + 3, r.top + 3 + index * h, r.right - 3, r.top + 3 + (index + 1) * h};
  }
  void click_drop_down(int index) {
    RECT r = drop_down_item(index);
    qv::testkit::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  HMENU file = nullptr, edit = nullptr, bar = nullptr, open_menu = nullptr;
  std::vector<WPARAM> commands;
  std::vector<std::pair<HMENU, int>> popups;
  std::vector<HMENU> init_menus;
};

TEST_F(MenuBarTest, NonClientPaintDrawsTheBar) {
  POINT p = bar_point(0);
  RECT wr;
  GetWindowRect(owner, &wr);
  HDC dc = GetWindowDC(owner);
  RECT band{p.x - wr.left, p.y - wr.top - 3, p.x - wr.left + 400, p.y - wr.top + 3};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &band, red);
  DeleteObject(red);
  ReleaseDC(owner, dc);
  POINT right = bar_point(380);
  EXPECT_EQ(qv::testkit::pixel(right.x, right.y), RGB(255, 0, 0));
  RedrawWindow(owner, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(qv::testkit::pixel(right.x, right.y), GetSysColor(COLOR_MENU));
}

TEST_F(MenuBarTest, ClickOpensTheDropDownAndItsItemIsSent) {
  open_menu = file;
  script({[this] { click_drop_down(1); }});
  qv::testkit::click(bar_point(8).x, bar_point(8).y);
  qv::testkit::on_modal_idle(nullptr);
  qv::testkit::run_until_idle();
  EXPECT_EQ(menu_messages(), (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP,
                                                WM_EXITMENULOOP, WM_COMMAND}));
  ASSERT_EQ(init_menus.size(), 1u);
  EXPECT_EQ(init_menus[0], bar);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], std::make_pair(file, 0));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], MAKEWPARAM(11, 0));
  EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr);
}

TEST_F(MenuBarTest, AltWithAMnemonicOpensItsDropDownWithTheFirstItemSelected) {
  script({[] { qv::testkit::press_key(VK_DOWN); }, [] { qv::testkit::press_key(VK_RETURN); }});
  qv::testkit::key_down(VK_MENU);
  qv::testkit::key_down('F');
  qv::testkit::key_up('F');
  qv::testkit::key_up(VK_MENU);
  qv::testkit::on_modal_idle(nullptr);
  qv::testkit::run_until_idle();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], MAKEWPARAM(11, 0));
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].first, file);
  // Alt went up after another key: the bar does not open again.
  EXPECT_EQ(std::count(g_owner.messages.begin(), g_owner.messages.end(), WM_ENTERMENULOOP), 1);
}

TEST_F(MenuBarTest, ArrowsMoveAlongTheBarAndEscapeGoesBack) {
  struct Case {
    const char* name;
    std::vector<UINT> keys;        // pressed in the loops, in order
    std::vector<HMENU> opened;     // drop-downs opened, in order
    std::vector<WPARAM> commands;  // sent to the window
  } cases[] = {
      {"right to Edit, escape twice", {VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, {file, edit}, {}},
      {"left wraps to Help, a command of the bar", {VK_LEFT, VK_RETURN}, {file}, {MAKEWPARAM(30, 0)}},
      {"Edit's first item is grayed", {VK_RIGHT, VK_RETURN, VK_DOWN, VK_RETURN}, {file, edit}, {MAKEWPARAM(21, 0)}},
      {"right past Help wraps to File", {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN, VK_RETURN}, {file, edit, file},
       {MAKEWPARAM(10, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commands.clear();
    popups.clear();
    std::vector<std::function<void()>> steps;
    for (UINT k : c.keys) steps.push_back([k] { qv::testkit::press_key(k); });
    script(steps);
    qv::testkit::key_down(VK_MENU);
    qv::testkit::key_down('F');
    qv::testkit::key_up('F');
    qv::testkit::key_up(VK_MENU);
    qv::testkit::on_modal_idle(nullptr);
    qv::testkit::run_until_idle();
    EXPECT_EQ(commands, c.commands);
    std::vector<HMENU> opened;
    for (auto& [m, pos] : popups) opened.push_back(m);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr);
  }
}

TEST_F(MenuBarTest, AltAloneHighlightsTheBarForTheKeyboard) {
  for (UINT key : {static_cast<UINT>(VK_MENU), static_cast<UINT>(VK_F10)}) {
    SCOPED_TRACE(key);
    commands.clear();
    popups.clear();
    script({[] { qv::testkit::press_key(VK_RIGHT); }, [] { qv::testkit::press_key(VK_DOWN); },
            [] { qv::testkit::press_key(VK_DOWN); }, [] { qv::testkit::press_key(VK_RETURN); }});
    qv::testkit::press_key(key);
    qv::testkit::on_modal_idle(nullptr);
    qv::testkit::run_until_idle();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], std::make_pair(edit, 1));
    // The grayed first item is selected first; Down moves to Paste.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(21, 0)}));
  }
}

TEST_F(MenuBarTest, AnUnknownMnemonicAsksTheWindowAndBeeps) {
  qv::user::clear_beeps();
  qv::testkit::key_down(VK_MENU);
  qv::testkit::key_down('Z');
  qv::testkit::key_up('Z');
  qv::testkit::key_up(VK_MENU);
  EXPECT_EQ(menu_messages(), std::vector<UINT>{WM_MENUCHAR});
  EXPECT_EQ(qv::user::beeps().size(), 1u);
}

// An accelerator of a menu command prepares the menu first (WM_INITMENU,
// where the window may enable the item) and sends nothing for a grayed item.
TEST_F(MenuBarTest, AcceleratorsOfMenuCommandsFollowTheItemState) {
  ACCEL table[] = {{FVIRTKEY | FCONTROL, 'C', 20}, {FVIRTKEY | FCONTROL, 'V', 21}, {FVIRTKEY, VK_F1, 99}};
  HACCEL acc = CreateAcceleratorTableA(table, 3);
  ASSERT_NE(acc, nullptr);
  auto translate = [&](WPARAM key) {
    MSG msg{owner, WM_KEYDOWN, key, 1, 0, {0, 0}};
    return TranslateAcceleratorA(owner, acc, &msg);
  };
  qv::testkit::key_down(VK_CONTROL);
  EXPECT_EQ(translate('C'), 1);  // taken, but nothing is sent
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(init_menus, std::vector<HMENU>{bar});
  EXPECT_EQ(translate('V'), 1);
  EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(21, 1)});
  // The window enables Copy when its menu is prepared.
  auto log = g_owner.handler;
  g_owner.handler = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_INITMENU) EnableMenuItem(reinterpret_cast<HMENU>(w), 20, MF_BYCOMMAND | MF_ENABLED);
    return log(h, m, w, l);
  };
  commands.clear();
  EXPECT_EQ(translate('C'), 1);
  EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(20, 1)});
  qv::testkit::key_up(VK_CONTROL);
  // Not a menu command: no WM_INITMENU.
  init_menus.clear();
  commands.clear();
  EXPECT_EQ(translate(VK_F1), 1);
  EXPECT_TRUE(init_menus.empty());
  EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(99, 1)});
  DestroyAcceleratorTable(acc);
}

}  // namespace
