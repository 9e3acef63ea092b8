// Routing: reflection of control notifications to the control's object,
// command routing with the update pass, and CCmdUI updates from idle.

#include <gtest/gtest.h>

#include <vector>

#include "mfc/afxwin.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;

constexpr UINT kChildId = 21;
constexpr UINT kNotifyCode = 0xFFFFFF00u;  // a negative notification code, as the common controls use

// A control object that takes the notifications reflected to it when
// `take` is set.
class ControlWnd : public CWnd {
 public:
  struct Seen {
    UINT message;
    WPARAM wParam;
  };
  std::vector<Seen> seen;
  BOOL take = TRUE;
  LRESULT result = 0;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    seen.push_back({message, wParam});
    if (!take) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    if (pResult) *pResult = result;
    return TRUE;
  }
};

// A parent that records the commands it is asked to route.
class ParentWnd : public CWnd {
 public:
  struct Cmd {
    UINT id;
    int code;
  };
  std::vector<Cmd> cmds;
  BOOL enable_command = TRUE;
  UINT handled_id = 0;
  int drawn = 0;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (nID != handled_id) return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
      cmds.push_back({nID, nCode});
      static_cast<CCmdUI*>(pExtra)->Enable(enable_command);
      return TRUE;
    }
    if (pHandlerInfo) {
      pHandlerInfo->pTarget = this;
      return TRUE;
    }
    cmds.push_back({nID, nCode});
    if (nCode == MAKELONG(kNotifyCode, WM_NOTIFY)) *static_cast<AFX_NOTIFY*>(pExtra)->pResult = 99;
    return TRUE;
  }

 protected:
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) override {
    ++drawn;
    CWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
  }
};

struct RouteTest : ::testing::Test {
  VirtualClock clock;
  ParentWnd parent;
  ControlWnd child;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 20, 20), &parent, kChildId));
    run_until_idle();
    child.seen.clear();
  }
  void TearDown() override { run_until_idle(); }
};

TEST_F(RouteTest, ControlNotificationIsReflectedToTheControlFirst) {
  parent.handled_id = kChildId;
  WPARAM wp = MAKEWPARAM(kChildId, 5);
  EXPECT_EQ(1, parent.SendMessage(WM_COMMAND, wp, reinterpret_cast<LPARAM>(child.m_hWnd)));
  ASSERT_EQ(1u, child.seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), child.seen[0].message);
  EXPECT_EQ(wp, child.seen[0].wParam);
  EXPECT_TRUE(parent.cmds.empty());  // the control took it

  // Not taken: the parent routes it with the notification code.
  child.take = FALSE;
  parent.SendMessage(WM_COMMAND, wp, reinterpret_cast<LPARAM>(child.m_hWnd));
  ASSERT_EQ(1u, parent.cmds.size());
  EXPECT_EQ(kChildId, parent.cmds[0].id);
  EXPECT_EQ(5, parent.cmds[0].code);
}

TEST_F(RouteTest, NotifyIsReflectedWithItsResultOrRoutedWithTheNotifyCode) {
  NMHDR hdr{child.m_hWnd, kChildId, kNotifyCode};
  child.result = 17;
  EXPECT_EQ(17, parent.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&hdr)));
  ASSERT_EQ(1u, child.seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_NOTIFY), child.seen[0].message);

  child.take = FALSE;
  parent.handled_id = kChildId;
  EXPECT_EQ(99, parent.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&hdr)));
  ASSERT_EQ(1u, parent.cmds.size());
  EXPECT_EQ(MAKELONG(kNotifyCode, WM_NOTIFY), parent.cmds[0].code);
}

TEST_F(RouteTest, OwnerDrawAndColourMessagesAreReflected) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = kChildId;
  dis.hwndItem = child.m_hWnd;
  EXPECT_EQ(TRUE, parent.SendMessage(WM_DRAWITEM, kChildId, reinterpret_cast<LPARAM>(&dis)));
  EXPECT_EQ(1, parent.drawn);
  ASSERT_EQ(1u, child.seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_DRAWITEM), child.seen[0].message);

  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_BUTTON;
  mis.CtlID = kChildId;
  parent.SendMessage(WM_MEASUREITEM, kChildId, reinterpret_cast<LPARAM>(&mis));
  ASSERT_EQ(2u, child.seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_MEASUREITEM), child.seen[1].message);

  HBRUSH brush = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  child.result = reinterpret_cast<LRESULT>(brush);
  HDC hdc = ::GetDC(parent.m_hWnd);
  EXPECT_EQ(reinterpret_cast<LRESULT>(brush), parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                                                 reinterpret_cast<LPARAM>(child.m_hWnd)));
  ::ReleaseDC(parent.m_hWnd, hdc);
  ASSERT_EQ(3u, child.seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_CTLCOLORSTATIC), child.seen[2].message);

  parent.SendMessage(WM_HSCROLL, MAKEWPARAM(1 /* SB_LINEDOWN */, 0), reinterpret_cast<LPARAM>(child.m_hWnd));
  ASSERT_EQ(4u, child.seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_HSCROLL), child.seen[3].message);
}

TEST_F(RouteTest, MenuCommandIsDroppedWhenItsUpdateDisablesIt) {
  constexpr UINT kCmd = 0x8001;
  parent.handled_id = kCmd;
  parent.enable_command = FALSE;
  EXPECT_EQ(1, parent.SendMessage(WM_COMMAND, MAKEWPARAM(kCmd, 0), 0));
  ASSERT_EQ(1u, parent.cmds.size());
  EXPECT_EQ(static_cast<int>(CN_UPDATE_COMMAND_UI), parent.cmds[0].code);

  parent.cmds.clear();
  parent.enable_command = TRUE;
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(kCmd, 1), 0);  // an accelerator: code 1
  ASSERT_EQ(2u, parent.cmds.size());
  EXPECT_EQ(static_cast<int>(CN_UPDATE_COMMAND_UI), parent.cmds[0].code);
  EXPECT_EQ(CN_COMMAND, parent.cmds[1].code);

  // A command nobody handles goes on to the default procedure.
  parent.cmds.clear();
  EXPECT_EQ(0, parent.SendMessage(WM_COMMAND, MAKEWPARAM(kCmd + 1, 0), 0));
  EXPECT_TRUE(parent.cmds.empty());
}

// A bar that updates its controls from the idle pass, asking its owner.
class BarWnd : public CWnd {
 public:
  CWnd* target = nullptr;
  int updates = 0;
  UINT ids[2] = {0, 0};

 protected:
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) override {
    ++updates;
    for (UINT id : ids) {
      CCmdUI state;
      state.m_nID = id;
      state.m_pOther = GetDlgItem(static_cast<int>(id));
      state.DoUpdate(target, static_cast<BOOL>(wParam));
    }
    return 0;
  }
};

class App : public CWinApp {
 public:
  App() : CWinApp("RouteTest") {}
};

TEST_F(RouteTest, IdleUpdateEnablesControlsByTheirHandlers) {
  App app;
  app.m_pMainWnd = &parent;
  BarWnd bar;
  ASSERT_TRUE(bar.Create(nullptr, "", WS_VISIBLE, CRect(0, 50, 200, 80), &parent, 30));
  CWnd handled, unhandled;
  ASSERT_TRUE(handled.Create(nullptr, "old", WS_VISIBLE | WS_DISABLED, CRect(0, 0, 10, 10), &bar, 0x8101));
  ASSERT_TRUE(unhandled.Create(nullptr, "", WS_VISIBLE, CRect(20, 0, 30, 10), &bar, 0x8102));
  bar.ids[0] = 0x8101;
  bar.ids[1] = 0x8102;
  bar.target = &parent;
  parent.handled_id = 0x8101;

  EXPECT_TRUE(app.OnIdle(0));
  EXPECT_EQ(1, bar.updates);
  EXPECT_TRUE(handled.IsWindowEnabled());     // the handler enabled it
  EXPECT_FALSE(unhandled.IsWindowEnabled());  // no handler: disabled
  EXPECT_FALSE(app.OnIdle(1));
  EXPECT_EQ(1, bar.updates);

  // A hidden main window gets no update pass.
  parent.ShowWindow(SW_HIDE);
  app.OnIdle(0);
  EXPECT_EQ(1, bar.updates);
  app.m_pMainWnd = nullptr;
}

TEST(CmdUI, ControlTextCheckAndEnable) {
  VirtualClock clock;
  CWnd parent, item;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  ASSERT_TRUE(item.Create(nullptr, "a", WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), &parent, 1));
  item.SetFocus();
  CCmdUI ui;
  ui.m_nID = 1;
  ui.m_pOther = &item;
  ui.SetText("b");
  CString text;
  item.GetWindowText(text);
  EXPECT_STREQ("b", text);
  ui.Enable(FALSE);
  EXPECT_TRUE(ui.m_bEnableChanged);
  EXPECT_FALSE(item.IsWindowEnabled());
  EXPECT_NE(item.m_hWnd, ::GetFocus());  // the disabled control does not keep the focus
  ui.SetCheck(1);  // not a button: nothing to check, nothing breaks
  ui.Enable(TRUE);
  EXPECT_TRUE(item.IsWindowEnabled());
  run_until_idle();
}

}  // namespace

namespace {

class FrameLike : public CWnd {
 public:
  BOOL IsFrameWnd() const override { return TRUE; }
};

TEST(Family, GetParentFrameFindsTheNearestFrameAbove) {
  VirtualClock clock;
  FrameLike frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CWnd middle, leaf;
  ASSERT_TRUE(middle.Create(nullptr, "", 0, CRect(0, 0, 50, 50), &frame, 1));
  ASSERT_TRUE(leaf.Create(nullptr, "", 0, CRect(0, 0, 10, 10), &middle, 2));
  EXPECT_EQ(static_cast<CWnd*>(&frame), reinterpret_cast<CWnd*>(leaf.GetParentFrame()));
  EXPECT_EQ(nullptr, frame.GetParentFrame());
  EXPECT_EQ(&frame, leaf.GetTopLevelParent());
  EXPECT_EQ(&leaf, frame.GetDescendantWindow(2));
  leaf.SetOwner(&frame);
  EXPECT_EQ(&frame, leaf.GetOwner());
  leaf.SetOwner(nullptr);
  EXPECT_EQ(&middle, leaf.GetOwner());  // no owner: the parent
  run_until_idle();
}

}  // namespace

namespace {

class FormWnd : public ParentWnd {
 public:
  CString value;
  int exchanges = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    ++exchanges;
    HWND h = pDX->PrepareEditCtrl(kChildId);
    // A notification sent while the exchange runs is not routed.
    SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, 5), reinterpret_cast<LPARAM>(h));
    if (pDX->m_bSaveAndValidate) {
      CWnd::FromHandle(h)->GetWindowText(value);
      if (value.IsEmpty()) pDX->Fail();
    } else {
      ::SetWindowTextA(h, value);
    }
  }
};

TEST(DataExchange, UpdateDataMovesValuesAndFailsValidation) {
  VirtualClock clock;
  FormWnd form;
  ASSERT_TRUE(form.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  ControlWnd edit;
  edit.take = FALSE;
  ASSERT_TRUE(edit.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 50, 20), &form, kChildId));
  // The parent offered its WM_PARENTNOTIFY about the creation to the control.
  ASSERT_EQ(1u, edit.seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_PARENTNOTIFY), edit.seen[0].message);
  edit.seen.clear();
  form.handled_id = kChildId;
  form.value = "abc";
  EXPECT_TRUE(form.UpdateData(FALSE));
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ("abc", text);
  edit.SetWindowText("");
  EXPECT_FALSE(form.UpdateData(TRUE));
  EXPECT_EQ(edit.m_hWnd, ::GetFocus());  // the failing control gets the focus
  edit.SetWindowText("xyz");
  EXPECT_TRUE(form.UpdateData());
  EXPECT_STREQ("xyz", form.value);
  EXPECT_EQ(3, form.exchanges);
  EXPECT_TRUE(edit.seen.empty());
  EXPECT_TRUE(form.cmds.empty());
  // Afterwards notifications are routed again.
  form.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, 5), reinterpret_cast<LPARAM>(edit.m_hWnd));
  EXPECT_EQ(1u, form.cmds.size());
  run_until_idle();
}

}  // namespace
