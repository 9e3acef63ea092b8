#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "commctrl/commctrl.h"
#include "dialogs/dialogs.h"
#include "mfc/CDialog.h"
#include "mfc/CMenu.h"
#include "mfc/CWinThread.h"
#include "resource/templates.h"
#include "testkit/testkit.h"

namespace {

class CCountingMenu : public CMenu {
 public:
  int measured = 0, drawn = 0;
  ULONG_PTR last_data = 0;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    ++measured;
    last_data = mis->itemData;
    mis->itemWidth = 40;
    mis->itemHeight = 18;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    ++drawn;
    last_data = dis->itemData;
  }
};

TEST(MfcMenu, AttachDetachAndHandleMaps) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  HMENU h = menu.m_hMenu;
  EXPECT_EQ(CMenu::FromHandlePermanent(h), &menu);
  EXPECT_EQ(CMenu::FromHandle(h), &menu);
  HMENU other = ::CreatePopupMenu();
  CMenu* temp = CMenu::FromHandle(other);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(CMenu::FromHandlePermanent(other), nullptr);
  EXPECT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(other), "Sub"));
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, 5, "&Five"));
  EXPECT_EQ(menu.GetSubMenu(0), temp);
  CString s;
  EXPECT_EQ(menu.GetMenuString(5, s, MF_BYCOMMAND), 5);
  EXPECT_EQ(s, "&Five");
  EXPECT_EQ(menu.CheckMenuItem(5, MF_CHECKED), 0u);
  EXPECT_EQ(menu.GetMenuState(5, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  CMenu::DeleteTempMap();
  EXPECT_TRUE(::IsMenu(other));  // temporaries never destroy their menu
  EXPECT_EQ(menu.Detach(), h);
  EXPECT_EQ(CMenu::FromHandlePermanent(h), nullptr);
  CMenu again;
  EXPECT_TRUE(again.Attach(h));
  // again's destructor destroys the menu and its submenu.
}

std::vector<uint8_t> empty_dialog() {
  qv::resource::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.cx = 100, t.cy = 60;
  return qv::resource::write_dialog_template(t);
}

TEST(MfcMenu, OwnerDrawnItemsReachThePermanentMenu) {
  qv::testkit::VirtualClock clock;
  ASSERT_TRUE(qv::dialogs::register_classes());
  auto tmpl = empty_dialog();
  CDialog owner;
  ASSERT_TRUE(owner.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(tmpl.data())));
  CCountingMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_OWNERDRAW, 9, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0x5151)));
  menu.AppendMenu(MF_STRING, 10, "Plain");
  qv::testkit::on_modal_idle([] { qv::testkit::press_key(VK_ESCAPE); });
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, &owner) == 0);
  qv::testkit::on_modal_idle(nullptr);
  EXPECT_EQ(menu.measured, 1);
  EXPECT_GE(menu.drawn, 1);
  EXPECT_EQ(menu.last_data, 0x5151u);
  owner.DestroyWindow();
  qv::testkit::run_until_idle();
}

// Any window owning the popup routes its owner-drawn items, not only dialogs
// and frames.
TEST(MfcMenu, OwnerDrawnItemsReachTheMenuThroughAPlainWindow) {
  qv::testkit::VirtualClock clock;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200),
                             nullptr, 0));
  CCountingMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_OWNERDRAW, 9, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0x7373)));
  qv::testkit::on_modal_idle([] { qv::testkit::press_key(VK_ESCAPE); });
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, &owner), 0);
  qv::testkit::on_modal_idle(nullptr);
  EXPECT_EQ(menu.measured, 1);
  EXPECT_GE(menu.drawn, 1);
  EXPECT_EQ(menu.last_data, 0x7373u);
  owner.DestroyWindow();
  qv::testkit::run_until_idle();
}

// The idle processing frees temporary menu objects with the other
// temporary maps.
TEST(MfcMenu, IdleProcessingFreesTemporaryMenus) {
  HMENU h = ::CreatePopupMenu();
  CMenu* first = CMenu::FromHandle(h);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CMenu::FromHandle(h), first);
  CWinThread thread;
  thread.OnIdle(0);
  thread.OnIdle(1);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(first));  // freed
#endif
  CMenu* second = CMenu::FromHandle(h);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->m_hMenu, h);
  EXPECT_TRUE(::IsMenu(h));
  CMenu::DeleteTempMap();
  EXPECT_TRUE(::DestroyMenu(h));
}

}  // namespace
