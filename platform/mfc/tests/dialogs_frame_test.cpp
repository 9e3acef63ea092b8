// A frame loaded from a resource library: title, menu, accelerators, a
// dialog bar on top, a status bar below and the pane between them.

#include <gtest/gtest.h>

#include <filesystem>

#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "mfc/CImageList.h"
#include "mfc/CToolBarCtrl.h"
#include "mfc/afxext.h"
#include "resource/resource.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

class CTestFrame : public CFrameWnd {
 public:
  CStatusBar m_status;
  CDialogBar m_bar;
  CWnd m_pane;
  int opened = 0;
  bool* destroyed = nullptr;
  ~CTestFrame() override {
    if (destroyed) *destroyed = true;
  }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (nID == 100 && nCode == CN_COMMAND) {
      if (!pHandlerInfo) ++opened;  // with pHandlerInfo: only asked whether handled
      return TRUE;
    }
    if (nID == 100 && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    if (nID == 900 && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
      static_cast<CCmdUI*>(pExtra)->SetText("ON");
      return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    static const UINT indicators[] = {ID_SEPARATOR, 900, 901};
    if (!m_bar.Create(this, 700, CBRS_TOP | WS_VISIBLE, AFX_IDW_DIALOGBAR)) return -1;
    if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 3)) return -1;
    if (!m_pane.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, AFX_IDW_PANE_FIRST))
      return -1;
    return 0;
  }
};

class MfcFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path to = prefix.host("C:\\res\\dlgres.so");
    fs::create_directories(to.parent_path());
    fs::copy_file(QV_DIALOGS_TEST_RESOURCES, to, fs::copy_options::overwrite_existing);
    module = LoadLibraryA("C:\\res\\dlgres.dll");
    ASSERT_NE(module, nullptr);
    AfxSetResourceHandle(module);
  }
  void TearDown() override {
    qv::testkit::run_until_idle();
    AfxSetResourceHandle(nullptr);
    if (module) FreeLibrary(module);
  }
  qv::ScopedTestPrefix prefix;
  qv::testkit::VirtualClock clock;
  HMODULE module = nullptr;
};

TEST_F(MfcFrameTest, LoadFrameLayoutAndCommands) {
  auto* frame = new CTestFrame;
  bool destroyed = false;
  frame->destroyed = &destroyed;
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW));
  CString title;
  frame->GetWindowText(title);
  EXPECT_EQ(title, "Frame title");
  HMENU menu = ::GetMenu(frame->m_hWnd);
  ASSERT_NE(menu, nullptr);
  char buf[32];
  ::GetMenuStringA(menu, 0, buf, sizeof buf, MF_BYPOSITION);
  EXPECT_STREQ(buf, "&File");

  frame->MoveWindow(10, 10, 500, 400);
  frame->ShowWindow(SW_SHOW);
  CRect client, bar, status, pane;
  frame->GetClientRect(&client);
  frame->m_bar.GetWindowRect(&bar);
  frame->m_status.GetWindowRect(&status);
  frame->m_pane.GetWindowRect(&pane);
  frame->ScreenToClient(&bar);
  frame->ScreenToClient(&status);
  frame->ScreenToClient(&pane);
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(bar.Height(), 33);  // 20 dialog units of 13 / 8
  EXPECT_EQ(bar.Width(), client.Width());
  EXPECT_EQ(status.bottom, client.bottom);
  EXPECT_GT(status.Height(), 0);
  EXPECT_EQ(pane.top, bar.bottom);
  EXPECT_EQ(pane.bottom, status.top);
  EXPECT_EQ(frame->GetMessageBar(), &frame->m_status);

  // Status bar panes.
  EXPECT_EQ(frame->m_status.GetPaneText(1), "NUM");
  EXPECT_EQ(frame->m_status.CommandToIndex(901), 2);
  UINT id, style;
  int cx;
  frame->m_status.GetPaneInfo(0, id, style, cx);
  EXPECT_EQ(style, static_cast<UINT>(SBPS_STRETCH | SBPS_NOBORDERS));
  CRect r1, r2;
  frame->m_status.GetItemRect(1, &r1);
  frame->m_status.GetItemRect(2, &r2);
  EXPECT_GT(r1.Width(), 0);
  EXPECT_GT(r2.Width(), r1.Width());  // "CAPS LOCK" is wider than "NUM"
  frame->SetMessageText("Ready");
  char text[32] = {};
  frame->m_status.SendMessage(SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Ready");

  // Idle update: handled items take their state, the others are disabled.
  frame->m_status.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->m_status.GetPaneText(1), "ON");
  EXPECT_TRUE(frame->m_status.GetPaneStyle(2) & SBPS_DISABLED);
  frame->m_bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(frame->m_bar.m_hWnd, 300)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(frame->m_bar.m_hWnd, 100)));

  // Ctrl+O through the accelerator table.
  ::SetFocus(frame->m_hWnd);
  qv::user::inject_key(VK_CONTROL, true);
  qv::user::inject_key('O', true);
  qv::user::inject_key('O', false);
  qv::user::inject_key(VK_CONTROL, false);
  MSG m;
  while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!CWnd::WalkPreTranslateTree(frame->m_hWnd, &m)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
  EXPECT_EQ(frame->opened, 1);

  // Menu items are updated when their popup opens: "Close" has no handler.
  HMENU file = ::GetSubMenu(menu, 0);
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_EQ(::GetMenuState(file, 103, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(::GetMenuState(file, 100, MF_BYCOMMAND) & MF_GRAYED, 0u);

  frame->DestroyWindow();  // the frame deletes itself
  EXPECT_TRUE(destroyed);
}

}  // namespace

namespace {

class CBarsFrame : public CFrameWnd {
 public:
  CToolBar m_tools;
  CReBar m_rebar;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (nID == 11 && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      static_cast<CCmdUI*>(pExtra)->SetCheck(1);
      return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
};

TEST_F(MfcFrameTest, ToolBarInReBarFollowsCommandState) {
  auto* frame = new CBarsFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  ASSERT_TRUE(frame->m_tools.CreateEx(frame));
  static const UINT ids[] = {11, ID_SEPARATOR, 12};
  ASSERT_TRUE(frame->m_tools.SetButtons(ids, 3));
  EXPECT_EQ(frame->m_tools.CommandToIndex(12), 2);
  EXPECT_EQ(frame->m_tools.GetItemID(0), 11u);
  CRect b0;
  frame->m_tools.GetItemRect(0, &b0);
  EXPECT_GT(b0.Width(), 0);
  ASSERT_TRUE(frame->m_rebar.Create(frame));
  ASSERT_TRUE(frame->m_rebar.AddBar(&frame->m_tools));
  EXPECT_EQ(frame->m_tools.GetParent(), &frame->m_rebar);
  frame->RecalcLayout();
  CRect rb;
  frame->m_rebar.GetWindowRect(&rb);
  frame->ScreenToClient(&rb);
  EXPECT_EQ(rb.top, 0);
  EXPECT_GT(rb.Height(), 0);
  // The tool bar is updated through the frame, also inside the rebar.
  frame->m_rebar.OnUpdateCmdUI(frame, TRUE);
  EXPECT_TRUE(frame->m_tools.SendMessage(TB_ISBUTTONENABLED, 11) != 0);
  EXPECT_TRUE(frame->m_tools.SendMessage(TB_ISBUTTONCHECKED, 11) != 0);
  EXPECT_FALSE(frame->m_tools.SendMessage(TB_ISBUTTONENABLED, 12) != 0);
  frame->DestroyWindow();
}

// Bitmaps, image lists and tool-bar texts of the resource module.
TEST_F(MfcFrameTest, ResourcesOfTheResourceModule) {
  CBitmap bmp;
  ASSERT_TRUE(bmp.LoadBitmap(800));
  BITMAP bm{};
  ASSERT_TRUE(bmp.GetBitmap(&bm));
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmHeight, 15);
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(899));
  CBitmap arrow;
  EXPECT_TRUE(arrow.LoadBitmap(OBM_MNARROW));  // a system bitmap by its id

  CImageList list;
  ASSERT_TRUE(list.Create(800, 16, 1, RGB(192, 192, 192)));
  EXPECT_EQ(list.GetImageCount(), 2);

  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, CRect(0, 0, 200, 60), nullptr, 0));
  CToolBarCtrl tb;
  ASSERT_TRUE(tb.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &parent, 5));
  EXPECT_EQ(tb.AddString(801), 0);
  tb.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
