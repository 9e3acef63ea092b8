#include <algorithm>
#include <cstring>

#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

class MenuTest : public DialogTest {
 protected:
  void TearDown() override {
    for (HMENU m : menus)
      if (IsMenu(m)) DestroyMenu(m);
    DialogTest::TearDown();
  }
  HMENU popup() {
    HMENU m = CreatePopupMenu();
    menus.push_back(m);
    return m;
  }
  // Steps run one per idle turn of the modal loop.
  void script(std::vector<std::function<void()>> steps) {
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto at = std::make_shared<size_t>(0);
    qv::testkit::on_modal_idle([shared, at] {
      if (*at < shared->size()) (*shared)[(*at)++]();
    });
  }
  bool owner_got(UINT msg) const {
    return std::find(dlgtest::g_owner.messages.begin(), dlgtest::g_owner.messages.end(), msg) !=
           dlgtest::g_owner.messages.end();
  }
  std::vector<HMENU> menus;
};

TEST_F(MenuTest, ItemInfoRoundTrips) {
  HMENU m = popup();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(m, MF_STRING, 10, "&Open\tCtrl+O"));
  ASSERT_TRUE(AppendMenuA(m, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(m, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(sub), "&More"));
  ASSERT_TRUE(AppendMenuA(sub, MF_STRING | MF_CHECKED, 20, "Deep"));
  MENUITEMINFOA mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | MIIM_DATA | MIIM_CHECKMARKS;
  mi.fType = MFT_STRING | MFT_RADIOCHECK | MFT_MENUBARBREAK;
  mi.fState = MFS_DEFAULT | MFS_HILITE;
  mi.wID = 30;
  mi.dwItemData = 0x1234;
  mi.hbmpChecked = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(3));  // a small integer: kept, never used
  mi.dwTypeData = const_cast<char*>("Third");
  ASSERT_TRUE(InsertMenuItemA(m, 1, TRUE, &mi));
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), 10u);
  EXPECT_EQ(GetMenuItemID(m, 1), 30u);
  EXPECT_EQ(GetMenuItemID(m, 3), 0xFFFFFFFFu);
  EXPECT_EQ(GetSubMenu(m, 3), sub);

  char buf[64];
  MENUITEMINFOA got{};
  got.cbSize = sizeof got;
  got.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | MIIM_DATA | MIIM_CHECKMARKS | MIIM_SUBMENU;
  got.dwTypeData = buf;
  got.cch = sizeof buf;
  ASSERT_TRUE(GetMenuItemInfoA(m, 30, FALSE, &got));
  EXPECT_EQ(got.wID, 30u);
  EXPECT_EQ(got.fType, static_cast<UINT>(MFT_STRING | MFT_RADIOCHECK | MFT_MENUBARBREAK));
  EXPECT_EQ(got.fState, static_cast<UINT>(MFS_DEFAULT | MFS_HILITE));
  EXPECT_EQ(got.dwItemData, 0x1234u);
  EXPECT_EQ(got.hbmpChecked, mi.hbmpChecked);
  EXPECT_STREQ(buf, "Third");
  EXPECT_EQ(got.cch, 5u);
  EXPECT_EQ(got.hSubMenu, nullptr);

  // Owner drawing keeps the text, as the skinned menu relies on.
  MENUITEMINFOA od{};
  od.cbSize = sizeof od;
  od.fMask = MIIM_TYPE | MIIM_DATA;
  od.fType = MFT_OWNERDRAW;
  od.dwItemData = 77;
  ASSERT_TRUE(SetMenuItemInfoA(m, 0, TRUE, &od));
  EXPECT_EQ(GetMenuState(m, 10, MF_BYCOMMAND) & MF_OWNERDRAW, static_cast<UINT>(MF_OWNERDRAW));
  od.fType = MFT_STRING;
  od.dwTypeData = buf;
  strcpy(buf, "&Open\tCtrl+O");
  od.fMask = MIIM_TYPE;
  ASSERT_TRUE(SetMenuItemInfoA(m, 0, TRUE, &od));
  EXPECT_EQ(GetMenuStringA(m, 10, buf, sizeof buf, MF_BYCOMMAND), 12);
  EXPECT_STREQ(buf, "&Open\tCtrl+O");

  // By command, submenus are searched.
  EXPECT_EQ(GetMenuState(m, 20, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION), static_cast<UINT>((1 << 8) | MF_POPUP | MF_GRAYED));
  EXPECT_EQ(CheckMenuItem(m, 20, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(m, 999, MF_CHECKED), 0xFFFFFFFFu);
  EXPECT_EQ(EnableMenuItem(m, 10, MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(m, 10, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 999, MF_ENABLED), -1);

  ASSERT_TRUE(CheckMenuRadioItem(m, 0, 1, 1, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(m, 30, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  ASSERT_TRUE(SetMenuItemBitmaps(m, 10, MF_BYCOMMAND, reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(1)), nullptr));
  EXPECT_EQ(GetMenuCheckMarkDimensions(), MAKELONG(13, 13));

  ASSERT_TRUE(ModifyMenuA(m, 10, MF_BYCOMMAND | MF_STRING, 11, "Changed"));
  EXPECT_EQ(GetMenuItemID(m, 0), 11u);
  ASSERT_TRUE(RemoveMenu(m, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));
  ASSERT_TRUE(InsertMenuA(m, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Back"));
  ASSERT_TRUE(DeleteMenu(m, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));  // deleted with its item
  EXPECT_FALSE(DeleteMenu(m, 42, MF_BYCOMMAND));

  HMENU gone = CreateMenu();
  ASSERT_TRUE(DestroyMenu(gone));
  EXPECT_EQ(GetMenuItemCount(gone), -1);
  EXPECT_FALSE(AppendMenuA(gone, MF_STRING, 1, "x"));
}

TEST_F(MenuTest, LoadFromTemplate) {
  qv::resource::MenuTemplate t;
  qv::resource::MenuItem file;
  file.popup = true;
  file.text = "&File";
  qv::resource::MenuItem open;
  open.id = 100;
  open.text = "&Open";
  qv::resource::MenuItem sep;
  qv::resource::MenuItem quit;
  quit.id = 101;
  quit.text = "E&xit";
  quit.flags = qv::resource::kMenuGrayed;
  file.children = {open, sep, quit};
  t.items = {file};
  auto bytes = qv::resource::write_menu_template(t);
  HMENU m = LoadMenuIndirectA(bytes.data());
  ASSERT_NE(m, nullptr);
  menus.push_back(m);
  EXPECT_EQ(GetMenuItemCount(m), 1);
  HMENU f = GetSubMenu(m, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GetMenuItemCount(f), 3);
  EXPECT_EQ(GetMenuState(f, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetMenuState(f, 101, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  ASSERT_TRUE(SetMenu(owner, m));
  EXPECT_EQ(GetMenu(owner), m);
  RECT wr, cr;
  GetWindowRect(owner, &wr);
  POINT o{0, 0};
  ClientToScreen(owner, &o);
  EXPECT_GE(o.y - wr.top, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
  (void)cr;
  SetMenu(owner, nullptr);
}

TEST_F(MenuTest, TrackPopupMenuReturnsKeyboardChoice) {
  HMENU m = popup();
  AppendMenuA(m, MF_STRING, 1, "&First");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, 2, "&Second");
  AppendMenuA(m, MF_STRING, 3, "&Third");
  HWND seen = nullptr;
  script({[&] {
            seen = FindWindowA("#32768", nullptr);
            qv::testkit::press_key(VK_DOWN);
            qv::testkit::press_key(VK_DOWN);
            qv::testkit::press_key(VK_RETURN);
          }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 2);
  EXPECT_NE(seen, nullptr);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_TRUE(owner_got(WM_ENTERMENULOOP));
  EXPECT_TRUE(owner_got(WM_INITMENUPOPUP));
  EXPECT_TRUE(owner_got(WM_MENUSELECT));
  EXPECT_TRUE(owner_got(WM_EXITMENULOOP));

  // A mnemonic chooses at once; without TPM_RETURNCMD the owner gets WM_COMMAND.
  std::vector<WPARAM> commands;
  dlgtest::g_owner.handler = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_COMMAND) commands.push_back(wp);
    return std::nullopt;
  };
  script({[] { qv::testkit::press_key('T'); }});
  EXPECT_TRUE(TrackPopupMenu(m, 0, 100, 100, 0, owner, nullptr));
  qv::testkit::run_until_idle();
  EXPECT_EQ(commands, std::vector<WPARAM>{3});
}

TEST_F(MenuTest, EscapeAndClickOutsideClose) {
  HMENU m = popup();
  AppendMenuA(m, MF_STRING, 1, "One");
  script({[] { qv::testkit::press_key(VK_ESCAPE); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
  EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr);
  script({[] { qv::testkit::click(400, 400); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
  EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr);
}

TEST_F(MenuTest, SubmenuByKeyAndMouse) {
  HMENU m = popup();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 7, "Seven");
  AppendMenuA(sub, MF_STRING, 8, "Eight");
  AppendMenuA(m, MF_STRING, 1, "One");
  AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub");
  script({[] {
    qv::testkit::press_key(VK_DOWN);
    qv::testkit::press_key(VK_DOWN);
    qv::testkit::press_key(VK_RIGHT);
    qv::testkit::press_key(VK_DOWN);
    qv::testkit::press_key(VK_RETURN);
  }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 8);

  // The mouse: a click on the first item of the popup window.
  script({[] {
    HWND w = FindWindowA("#32768", nullptr);
    RECT r;
    GetWindowRect(w, &r);
    qv::testkit::click(r.left + 10, r.top + 8);
  }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 1);
}

TEST_F(MenuTest, OwnerDrawnItemsReachTheOwner) {
  HMENU m = popup();
  AppendMenuA(m, MF_OWNERDRAW, 5, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0xBEEF)));
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  dlgtest::g_owner.handler = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      mis->itemWidth = 50;
      mis->itemHeight = 20;
      measured.push_back(*mis);
      return TRUE;
    }
    if (msg == WM_DRAWITEM) {
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    }
    return std::nullopt;
  };
  script({[] { qv::testkit::press_key(VK_DOWN); }, [] { qv::testkit::press_key(VK_RETURN); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, owner, nullptr), 5);
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].CtlType, static_cast<UINT>(ODT_MENU));
  EXPECT_EQ(measured[0].itemID, 5u);
  EXPECT_EQ(measured[0].itemData, 0xBEEFu);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0].CtlType, static_cast<UINT>(ODT_MENU));
  EXPECT_EQ(drawn[0].hwndItem, reinterpret_cast<HWND>(m));
  EXPECT_EQ(drawn[0].rcItem.bottom - drawn[0].rcItem.top, 20);
  bool selected = std::any_of(drawn.begin(), drawn.end(), [](const DRAWITEMSTRUCT& d) {
    return d.itemAction == ODA_SELECT && (d.itemState & ODS_SELECTED);
  });
  EXPECT_TRUE(selected);
}

TEST_F(MenuTest, MenuCharAnswersUnknownLetters) {
  HMENU m = popup();
  AppendMenuA(m, MF_STRING, 1, "One");
  AppendMenuA(m, MF_STRING, 2, "Two");
  dlgtest::g_owner.handler = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_MENUCHAR && LOWORD(wp) == 'z') return MAKELRESULT(1, MNC_EXECUTE);
    return std::nullopt;
  };
  script({[] { qv::testkit::press_key('Z'); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 2);
}

}  // namespace
