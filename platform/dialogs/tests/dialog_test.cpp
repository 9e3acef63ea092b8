#include <cstring>

#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;
using dlgtest::item;
using qv::resource::kClassButton;
using qv::resource::kClassEdit;
using qv::resource::kClassStatic;

// A dialog with a label, two edits, a check box, two radio buttons and
// OK / Cancel, in dialog units.
qv::resource::DialogTemplate sample() {
  qv::resource::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.x = 10, t.y = 10, t.cx = 200, t.cy = 100;
  t.title = "Sample";
  t.items = {
      item(kClassStatic, "&Name:", 100, SS_LEFT, 4, 4, 40, 8),
      item(kClassEdit, "", 101, WS_TABSTOP | WS_BORDER, 48, 4, 100, 12),
      item(kClassEdit, "", 102, WS_TABSTOP | WS_BORDER, 48, 20, 100, 12),
      item(kClassButton, "&Check", 103, BS_AUTOCHECKBOX | WS_TABSTOP, 4, 36, 60, 10),
      item(kClassButton, "One", 104, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 4, 50, 60, 10),
      item(kClassButton, "Two", 105, BS_AUTORADIOBUTTON, 4, 62, 60, 10),
      item(kClassButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 90, 80, 50, 14),
      item(kClassButton, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 146, 80, 50, 14),
  };
  return t;
}

struct Log {
  std::vector<std::pair<UINT, WPARAM>> commands;
  HWND init_focus = nullptr;
  BOOL init_result = TRUE;
  bool end_on_command = true;
};
Log g_log;

INT_PTR CALLBACK LogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_log.init_focus = reinterpret_cast<HWND>(wp);
      return g_log.init_result;
    case WM_COMMAND:
      // Only the dialog's own commands; control notifications are not logged.
      if (LOWORD(wp) != IDOK && LOWORD(wp) != IDCANCEL) return FALSE;
      g_log.commands.emplace_back(LOWORD(wp), HIWORD(wp));
      if (g_log.end_on_command && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) EndDialog(dlg, LOWORD(wp) + 100);
      return TRUE;
  }
  return FALSE;
}

class DialogCreateTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    g_log = {};
  }
  HWND create(const qv::resource::DialogTemplate& t) {
    auto b = dlgtest::bytes(t);
    return CreateDialogIndirectParamA(nullptr, dlgtest::as_template(b), owner, LogProc, 0);
  }
};

TEST_F(DialogCreateTest, ControlsAtDialogUnitRectangles) {
  HWND dlg = create(sample());
  ASSERT_NE(dlg, nullptr);
  char cls[32];
  GetClassNameA(dlg, cls, sizeof cls);
  EXPECT_STREQ(cls, "#32770");
  RECT cr;
  GetClientRect(dlg, &cr);
  // 200 x 100 dialog units with base units 6 x 13.
  EXPECT_EQ(cr.right, 300);
  EXPECT_EQ(cr.bottom, 163);
  struct Case {
    int id;
    RECT px;
  } cases[] = {
      // Each of x, y, cx and cy is converted with rounding (MulDiv).
      {100, {6, 7, 66, 20}},
      {101, {72, 7, 222, 27}},
      {IDOK, {135, 130, 210, 153}},
      {IDCANCEL, {219, 130, 294, 153}},
  };
  for (const auto& c : cases) {
    HWND h = GetDlgItem(dlg, c.id);
    ASSERT_NE(h, nullptr) << c.id;
    RECT r = dlgtest::client_rect_in(dlg, h);
    EXPECT_EQ(r.left, c.px.left) << c.id;
    EXPECT_EQ(r.top, c.px.top) << c.id;
    EXPECT_EQ(r.right, c.px.right) << c.id;
    EXPECT_EQ(r.bottom, c.px.bottom) << c.id;
  }
  RECT m{4, 8, 8, 16};
  ASSERT_TRUE(MapDialogRect(dlg, &m));
  EXPECT_EQ(m.left, 6);
  EXPECT_EQ(m.top, 13);
  EXPECT_EQ(m.right, 12);
  EXPECT_EQ(m.bottom, 26);
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));
  // The position is relative to the owner's client area.
  POINT o{0, 0};
  ClientToScreen(owner, &o);
  RECT wr;
  GetWindowRect(dlg, &wr);
  POINT c{0, 0};
  ClientToScreen(dlg, &c);
  EXPECT_EQ(c.x, o.x + 15);
  EXPECT_EQ(c.y, o.y + 16);
  EXPECT_FALSE(IsWindowVisible(dlg));
  DestroyWindow(dlg);
}

TEST_F(DialogCreateTest, InitDialogGetsFirstTabStopAndFocusFollows) {
  HWND dlg = create(sample());
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(g_log.init_focus, GetDlgItem(dlg, 101));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
  DestroyWindow(dlg);

  g_log = {};
  g_log.init_result = FALSE;
  HWND before = GetFocus();
  dlg = create(sample());
  EXPECT_EQ(GetFocus(), before);
  DestroyWindow(dlg);
}

TEST_F(DialogCreateTest, TabOrderAndGroups) {
  HWND dlg = create(sample());
  HWND e1 = GetDlgItem(dlg, 101), e2 = GetDlgItem(dlg, 102), chk = GetDlgItem(dlg, 103);
  HWND r1 = GetDlgItem(dlg, 104), r2 = GetDlgItem(dlg, 105), ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
  EXPECT_EQ(GetNextDlgTabItem(dlg, e1, FALSE), e2);
  EXPECT_EQ(GetNextDlgTabItem(dlg, chk, FALSE), r1);
  EXPECT_EQ(GetNextDlgTabItem(dlg, r1, FALSE), ok);  // r2 has no WS_TABSTOP
  EXPECT_EQ(GetNextDlgTabItem(dlg, cancel, FALSE), e1);
  EXPECT_EQ(GetNextDlgTabItem(dlg, e1, TRUE), cancel);
  EXPECT_EQ(GetNextDlgGroupItem(dlg, r1, FALSE), r2);
  EXPECT_EQ(GetNextDlgGroupItem(dlg, r2, FALSE), r1);
  EXPECT_EQ(GetNextDlgGroupItem(dlg, ok, FALSE), cancel);
  EnableWindow(e2, FALSE);
  EXPECT_EQ(GetNextDlgTabItem(dlg, e1, FALSE), chk);
  DestroyWindow(dlg);
}

TEST_F(DialogCreateTest, KeyboardInterfaceInModelessDialog) {
  g_log.end_on_command = false;
  HWND dlg = create(sample());
  ShowWindow(dlg, SW_SHOW);
  SetFocus(GetDlgItem(dlg, 101));
  auto pump = [&] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
  };
  qv::user::inject_key(VK_TAB, true);
  qv::user::inject_key(VK_TAB, false);
  pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 102));
  qv::user::inject_key(VK_SHIFT, true);
  qv::user::inject_key(VK_TAB, true);
  qv::user::inject_key(VK_TAB, false);
  qv::user::inject_key(VK_SHIFT, false);
  pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
  // Enter in an edit: the default button's command.
  qv::user::inject_key(VK_RETURN, true);
  qv::user::inject_key(VK_RETURN, false);
  pump();
  ASSERT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(g_log.commands[0], (std::pair<UINT, WPARAM>{IDOK, BN_CLICKED}));
  // Enter on a push button with the focus: that button.
  SetFocus(GetDlgItem(dlg, IDCANCEL));
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDCANCEL)), TRUE);
  EXPECT_TRUE(SendMessageA(GetDlgItem(dlg, IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  EXPECT_TRUE(SendMessageA(GetDlgItem(dlg, IDOK), WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
  qv::user::inject_key(VK_RETURN, true);
  qv::user::inject_key(VK_RETURN, false);
  pump();
  ASSERT_EQ(g_log.commands.size(), 2u);
  EXPECT_EQ(g_log.commands[1].first, static_cast<UINT>(IDCANCEL));
  // Escape: IDCANCEL.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 101)), TRUE);
  EXPECT_TRUE(SendMessageA(GetDlgItem(dlg, IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  qv::user::inject_key(VK_ESCAPE, true);
  qv::user::inject_key(VK_ESCAPE, false);
  pump();
  ASSERT_EQ(g_log.commands.size(), 3u);
  EXPECT_EQ(g_log.commands[2].first, static_cast<UINT>(IDCANCEL));
  // Arrows move within the radio group and check the button reached.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 104)), TRUE);
  qv::user::inject_key(VK_DOWN, true);
  qv::user::inject_key(VK_DOWN, false);
  pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 105));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 105), static_cast<UINT>(BST_CHECKED));
  // A label's mnemonic goes to the control after it; a button's clicks it.
  qv::user::inject_key(VK_MENU, true);
  qv::user::inject_key('N', true);
  qv::user::inject_key('N', false);
  qv::user::inject_key(VK_MENU, false);
  pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
  UINT before = IsDlgButtonChecked(dlg, 103);
  MSG sys{GetFocus(), WM_SYSCHAR, 'c', 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageA(dlg, &sys));
  EXPECT_NE(IsDlgButtonChecked(dlg, 103), before);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 103));
  DestroyWindow(dlg);
}

TEST_F(DialogCreateTest, DefIdAndItemHelpers) {
  HWND dlg = create(sample());
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  SendMessageA(dlg, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));

  EXPECT_TRUE(SetDlgItemInt(dlg, 101, static_cast<UINT>(-42), TRUE));
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dlg, 101, &ok, TRUE)), -42);
  EXPECT_TRUE(ok);
  GetDlgItemInt(dlg, 101, &ok, FALSE);
  EXPECT_FALSE(ok);
  struct Case {
    const char* text;
    BOOL ok;
    UINT value;
  } cases[] = {{" 17 ", TRUE, 17}, {"", FALSE, 0}, {"12a", FALSE, 0}, {"4294967296", FALSE, 0}, {"4294967295", TRUE, 4294967295u}};
  for (const auto& c : cases) {
    SetDlgItemTextA(dlg, 102, c.text);
    UINT v = GetDlgItemInt(dlg, 102, &ok, FALSE);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  char buf[8];
  SetDlgItemTextA(dlg, 101, "abcdefghij");
  EXPECT_EQ(GetDlgItemTextA(dlg, 101, buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(GetDlgItemTextA(dlg, 999, buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");

  CheckRadioButton(dlg, 104, 105, 105);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 104), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 105), static_cast<UINT>(BST_CHECKED));
  CheckDlgButton(dlg, 103, BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageA(dlg, 103, BM_GETCHECK, 0, 0), BST_CHECKED);
  DestroyWindow(dlg);
}

TEST_F(DialogCreateTest, ModalDialogAnsweredByScript) {
  auto b = dlgtest::bytes(sample());
  HWND seen = nullptr;
  bool owner_enabled_inside = true;
  qv::testkit::on_modal_idle([&] {
    if (seen) return;
    seen = GetActiveWindow();
    owner_enabled_inside = IsWindowEnabled(owner);
    qv::testkit::press_key(VK_RETURN);
  });
  INT_PTR r = DialogBoxIndirectParamA(nullptr, dlgtest::as_template(b), owner, LogProc, 0);
  EXPECT_EQ(r, IDOK + 100);
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_NE(std::find(dlgtest::g_owner.messages.begin(), dlgtest::g_owner.messages.end(), WM_ENTERIDLE),
            dlgtest::g_owner.messages.end());
}

INT_PTR CALLBACK EndAtInit(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    EndDialog(dlg, lp);
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogCreateTest, EndDialogInInitDialogNeverShows) {
  auto b = dlgtest::bytes(sample());
  qv::testkit::on_modal_idle([] { FAIL() << "the loop ran"; });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, dlgtest::as_template(b), owner, EndAtInit, 77), 77);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

INT_PTR CALLBACK DestroyOnOk(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    DestroyWindow(dlg);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

TEST_F(DialogCreateTest, DialogDestroyedByItsOwnCodeGivesOwnerBack) {
  auto b = dlgtest::bytes(sample());
  qv::testkit::on_modal_idle([] { qv::testkit::press_key(VK_RETURN); });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, dlgtest::as_template(b), owner, DestroyOnOk, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogCreateTest, SetFontTemplateUsesFontUnits) {
  auto t = sample();
  t.style |= DS_SETFONT;
  t.point_size = 8;
  t.face = "MS Sans Serif";
  HWND dlg = create(t);
  ASSERT_NE(dlg, nullptr);
  HFONT f = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageA(dlg, 101, WM_GETFONT, 0, 0)), f);
  RECT r{0, 0, 4, 8};
  MapDialogRect(dlg, &r);
  RECT cr;
  GetClientRect(dlg, &cr);
  EXPECT_EQ(cr.right, MulDiv(200, r.right, 4));
  EXPECT_EQ(cr.bottom, MulDiv(100, r.bottom, 8));
  DestroyWindow(dlg);
}

TEST_F(DialogCreateTest, DamagedModuleTemplateFails) {
  // A template cut inside its items.
  auto b = dlgtest::bytes(sample());
  b.resize(b.size() / 2);
  EXPECT_EQ(qv::dialogs::create_dialog_indirect(b, nullptr, owner, LogProc, 0), nullptr);
}

TEST_F(DialogCreateTest, CloseBoxPostsCancel) {
  g_log.end_on_command = false;
  HWND dlg = create(sample());
  SendMessageA(dlg, WM_CLOSE, 0, 0);
  qv::testkit::run_until_idle();
  ASSERT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(g_log.commands[0].first, static_cast<UINT>(IDCANCEL));
  DestroyWindow(dlg);
}

}  // namespace
