// The menu bar in a frame: one button per top-level item, clicks that track
// the skinned popups, switching with the arrow keys and the pointer (timers
// on the virtual clock), mnemonics with accents folded, and the chosen
// command reaching the frame.

#include <functional>

#include "bars/CQVMenu.h"
#include "bars/CQVMenuBar.h"
#include "bars/CQVRebBar.h"
#include "bars_test_util.h"

using namespace bars_test;
namespace tk = qv::testkit;

namespace {

class BarFrame : public CFrameWnd {
 public:
  CQVMenuBar* bar = nullptr;
  std::vector<UINT> commands;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (nCode == CN_COMMAND && nID >= 100 && nID < 1000) {
      if (!pHandlerInfo) commands.push_back(nID);
      return TRUE;
    }
    if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && nID >= 100 && nID < 1000) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }

 protected:
  LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) override {
    if (bar && bar->TranslateMnemonic(static_cast<int>(nChar))) return 0xFFFF0002;
    return CFrameWnd::OnMenuChar(nChar, nFlags, pMenu);
  }
};

class MenuBarTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    HMENU file = ::CreatePopupMenu();
    ::AppendMenuA(file, MF_STRING, 101, "&Ouvrir");
    ::AppendMenuA(file, MF_STRING, 102, "&Quitter");
    HMENU edit = ::CreatePopupMenu();
    ::AppendMenuA(edit, MF_STRING, 201, "&Copier");
    HMENU help = ::CreatePopupMenu();
    ::AppendMenuA(help, MF_STRING, 301, "À &propos");
    menu.CreateMenu();
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Fichier");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Édition");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Aide");
    menu.AppendMenu(MF_STRING, 400, "&Vide");

    frame = new BarFrame;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
    frame->bar = &bar;
    ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
    bar.ModifyStyle(0, TBSTYLE_TRANSPARENT | TBSTYLE_CUSTOMERASE | TBSTYLE_LIST | TBSTYLE_FLAT | CCS_NORESIZE);
    bar.SetSkin(skin.get());
    bar.LoadMenu(&menu);
    frame->RecalcLayout();
    frame->UpdateWindow();
    tk::move_to(450, 250);  // away from the bar, whatever the last test left
  }
  void TearDown() override {
    tk::on_modal_idle(nullptr);
    frame->DestroyWindow();
    BarsTest::TearDown();
  }
  POINT ButtonCentre(int button) {
    CRect r;
    bar.GetItemRect(button, &r);
    return tk::client_point(bar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  }
  // Runs steps, one per idle turn of the modal loops, each queueing input.
  void Script(std::vector<std::function<void()>> steps) {
    auto at = std::make_shared<size_t>(0);
    tk::on_modal_idle([steps = std::move(steps), at] {
      if (*at < steps.size()) {
        steps[(*at)++]();
      } else {
        tk::press_key(VK_ESCAPE);  // whatever is left open closes
      }
    });
  }
  HWND Popup() const { return ::FindWindowA("#32768", nullptr); }

  CMenu menu;
  BarFrame* frame = nullptr;
  CQVMenuBar bar;
};

TEST_F(MenuBarTest, OneButtonPerTopLevelItemThroughCommandIds) {
  ASSERT_EQ(bar.GetButtonCount(), 4);  // the separator gets none
  EXPECT_EQ(bar.GetItemID(1), static_cast<UINT>(QV_MENUBAR_FIRST + 2));
  EXPECT_EQ(bar.PositionToButton(0), 0);
  EXPECT_EQ(bar.PositionToButton(1), -1);
  EXPECT_EQ(bar.PositionToButton(2), 1);
  EXPECT_EQ(bar.ButtonToPosition(3), 4);
  char text[32] = {};
  bar.SendMessage(TB_GETBUTTONTEXT, QV_MENUBAR_FIRST + 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "&Édition");
  // The buttons follow the state of their items.
  ::EnableMenuItem(menu, 3, MF_BYPOSITION | MF_GRAYED);
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, QV_MENUBAR_FIRST + 3));
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, QV_MENUBAR_FIRST + 2));
}

TEST_F(MenuBarTest, ClickTracksTheSkinnedPopupAndTheCommandReachesTheFrame) {
  int skinned = 0, total = 0;
  bool tracking = false;
  Script({[&] {
            HWND p = Popup();
            ASSERT_NE(p, nullptr);
            tracking = bar.IsTracking() && bar.GetCurrentIndex() == 0;
            CRect r;
            ::GetClientRect(p, &r);
            for (int y = 0; y < r.Height(); y += 2)
              for (int x = 0; x < r.Width(); x += 2) {
                ++total;
                skinned += tk::client_pixel(p, x, y) == SkinColour(11);
              }
            tk::press_key(VK_DOWN);
          },
          [] { tk::press_key(VK_DOWN); }, [] { tk::press_key(VK_RETURN); }});
  POINT c = ButtonCentre(0);
  tk::click(c.x, c.y);
  tk::run_until_idle();
  EXPECT_TRUE(tracking);
  EXPECT_GT(skinned, total / 2);
  EXPECT_FALSE(bar.IsTracking());
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(frame->commands, (std::vector<UINT>{102}));
  // The popup's items were given back.
  EXPECT_FALSE(::GetMenuState(::GetSubMenu(menu, 0), 0, MF_BYPOSITION) & MF_OWNERDRAW);
}

// A popup item that opens a submenu is measured and drawn by the wrapper
// too, through the frame's owner-drawn routing (such an item has no command
// id: the routing finds its menu by the submenu's handle).
TEST_F(MenuBarTest, SubmenuItemsAreMeasuredThroughTheFrame) {
  HMENU recent = ::CreatePopupMenu();
  ::AppendMenuA(recent, MF_STRING, 111, "Un");
  HMENU file = ::GetSubMenu(menu, 0);
  ::AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Récents");
  int height3 = 0;
  Script({[&] {
    CRect r;
    ::GetWindowRect(Popup(), &r);
    height3 = r.Height();
    tk::press_key(VK_ESCAPE);
  }});
  POINT c = ButtonCentre(0);
  tk::click(c.x, c.y);
  ::DeleteMenu(file, 2, MF_BYPOSITION);
  int height2 = 0;
  Script({[&] {
    CRect r;
    ::GetWindowRect(Popup(), &r);
    height2 = r.Height();
    tk::press_key(VK_ESCAPE);
  }});
  tk::click(c.x, c.y);
  EXPECT_GT(height2, 20);
  EXPECT_GT(height3, height2 + 10);
}

TEST_F(MenuBarTest, ItemWithoutPopupOpensNothing) {
  bool opened = false;
  tk::on_modal_idle([&] {
    opened = true;
    tk::press_key(VK_ESCAPE);
  });
  POINT c = ButtonCentre(3);
  tk::click(c.x, c.y);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(frame->commands.empty());
}

TEST_F(MenuBarTest, ArrowKeysSwitchPopupsSkippingTheSeparatorAndWrapping) {
  std::vector<int> shown;
  auto record = [&] { shown.push_back(bar.GetCurrentIndex()); };
  Script({// Popup of position 0: hold the right arrow until the bar switches.
          [&] {
            record();
            tk::key_down(VK_RIGHT);
          },
          [] { tk::advance(60); },
          // Popup of position 2 (the separator has no button).
          [&] {
            record();
            tk::key_up(VK_RIGHT);
          },
          [] { tk::advance(60); },
          [&] { tk::key_down(VK_LEFT); }, [] { tk::advance(60); },
          // Back to position 0; then left again wraps to the last button.
          [&] {
            record();
            tk::key_down(VK_LEFT);
          },
          [] { tk::advance(60); }});
  POINT c = ButtonCentre(0);
  tk::click(c.x, c.y);
  for (int i = 0; i < 10 && bar.GetCurrentIndex() != 4; ++i) tk::advance(20);
  for (int i = 0; i < 10 && (bar.IsTracking() || Popup()); ++i) tk::advance(20);
  tk::on_modal_idle(nullptr);
  tk::key_up(VK_LEFT);
  tk::run_until_idle();
  // The last button ("Vide") has no popup: the wrap lands on it and opens nothing.
  EXPECT_EQ(shown, (std::vector<int>{0, 2, 0}));
  EXPECT_EQ(bar.GetCurrentIndex(), 4);
  EXPECT_EQ(Popup(), nullptr);
}

TEST_F(MenuBarTest, PointerOverAnotherButtonSwitchesPopups) {
  std::vector<int> shown;
  POINT help = ButtonCentre(2);
  Script({[&] {
            shown.push_back(bar.GetCurrentIndex());
            tk::move_to(help.x, help.y);
          },
          [] { tk::advance(60); },
          [&] {
            shown.push_back(bar.GetCurrentIndex());
            tk::press_key(VK_ESCAPE);
          }});
  POINT c = ButtonCentre(0);
  tk::click(c.x, c.y);
  for (int i = 0; i < 10 && shown.size() < 2; ++i) tk::advance(20);
  EXPECT_EQ(shown, (std::vector<int>{0, 3}));
}

TEST_F(MenuBarTest, MnemonicsFoldAccents) {
  std::vector<int> shown;
  Script({[&] {
    shown.push_back(bar.GetCurrentIndex());
    tk::press_key(VK_ESCAPE);
  }});
  EXPECT_EQ(bar.TranslateMnemonic('e'), 1);
  EXPECT_EQ(bar.TranslateMnemonic(static_cast<BYTE>('é')), 1);
  EXPECT_EQ(bar.TranslateMnemonic('z'), 0);
  EXPECT_EQ(bar.TranslateMnemonic('v'), 1);  // a button without popup
  ASSERT_GE(shown.size(), 1u);
  EXPECT_EQ(shown[0], 2);
  // Through the frame's WM_MENUCHAR, as Alt+letter reaches it.
  shown.clear();
  Script({[&] {
    shown.push_back(bar.GetCurrentIndex());
    tk::press_key(VK_ESCAPE);
  }});
  EXPECT_EQ(frame->SendMessage(WM_MENUCHAR, 'a', 0), static_cast<LRESULT>(0xFFFF0002));
  EXPECT_EQ(shown, (std::vector<int>{3}));
}

// The frame has no window menu: Alt with a letter reaches it as
// WM_MENUCHAR, which hands the letter to the bar.
TEST_F(MenuBarTest, AltWithALetterReachesTheFrameAsMenuChar) {
  ASSERT_EQ(::GetMenu(frame->m_hWnd), nullptr);
  std::vector<int> shown;
  Script({[&] {
    shown.push_back(bar.GetCurrentIndex());
    tk::press_key(VK_ESCAPE);
  }});
  frame->SetFocus();
  tk::key_down(VK_MENU);
  tk::key_down('E');
  tk::key_up('E');
  tk::key_up(VK_MENU);
  tk::run_until_idle();
  EXPECT_EQ(shown, (std::vector<int>{2}));  // "&Édition", after the separator
}

// The main frame keeps the menu bar in a band of its rebar: the bar's
// notifications come back to it through the rebar.
TEST_F(MenuBarTest, InsideARebarBand) {
  CQVRebBar rebar;
  ASSERT_TRUE(rebar.Create(frame));
  rebar.SetSkin(skin.get());
  ASSERT_TRUE(rebar.AddBar(&bar, nullptr, nullptr, RBBS_GRIPPERALWAYS));
  frame->RecalcLayout();
  frame->UpdateWindow();
  EXPECT_EQ(bar.GetParent(), &rebar);
  bool opened = false;
  Script({[&] {
            opened = Popup() != nullptr && bar.GetCurrentIndex() == 2;
            tk::press_key(VK_DOWN);
          },
          [] { tk::press_key(VK_RETURN); }});
  POINT c = ButtonCentre(1);
  tk::click(c.x, c.y);
  tk::run_until_idle();
  EXPECT_TRUE(opened);
  EXPECT_EQ(frame->commands, (std::vector<UINT>{201}));
  bar.SetParent(frame);
  rebar.DestroyWindow();
}

TEST_F(MenuBarTest, HotButtonGetsARaisedSkinEdge) {
  CRect r;
  bar.GetItemRect(0, &r);
  POINT c = ButtonCentre(0);
  tk::move_to(c.x, c.y);
  bar.UpdateWindow();
  EXPECT_EQ(tk::client_pixel(bar.m_hWnd, r.left, r.top + 2), SkinColour(16));
  EXPECT_EQ(tk::client_pixel(bar.m_hWnd, r.right - 1, r.top + 2), SkinColour(17));
}

}  // namespace
