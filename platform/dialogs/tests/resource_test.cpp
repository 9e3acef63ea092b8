// Dialogs and menus from a library compiled from a resource script.

#include <filesystem>

#include "dlgtest.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"

namespace fs = std::filesystem;

namespace {

class ResourceDialogTest : public dlgtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    fs::path to = prefix.host("C:\\res\\dlgres.so");
    fs::create_directories(to.parent_path());
    fs::copy_file(QV_DIALOGS_TEST_RESOURCES, to, fs::copy_options::overwrite_existing);
    module = LoadLibraryA("C:\\res\\dlgres.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
  }
  void TearDown() override {
    DialogTest::TearDown();
    if (module) FreeLibrary(module);
  }
  qv::ScopedTestPrefix prefix;
  HMODULE module = nullptr;
};

INT_PTR CALLBACK EndOnCommand(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

TEST_F(ResourceDialogTest, DialogBoxParamFromModule) {
  RECT edit{}, client{};
  std::string title;
  HWND focus = nullptr, edit_hwnd = nullptr;
  int phase = 0;
  qv::testkit::on_modal_idle([&] {
    HWND dlg = GetActiveWindow();
    if (phase++ == 0) {
      GetClientRect(dlg, &client);
      edit_hwnd = GetDlgItem(dlg, 101);
      edit = dlgtest::client_rect_in(dlg, edit_hwnd);
      focus = GetFocus();
      char buf[64];
      GetWindowTextA(dlg, buf, sizeof buf);
      title = buf;
      qv::testkit::type_text("abc");
      qv::testkit::press_key(VK_TAB);
    } else if (phase == 2) {
      qv::testkit::press_key(VK_SPACE);  // toggles "Exact", which has the focus now
    } else if (phase == 3) {
      EXPECT_EQ(IsDlgButtonChecked(dlg, 102), static_cast<UINT>(BST_CHECKED));
      char buf[16];
      GetDlgItemTextA(dlg, 101, buf, sizeof buf);
      EXPECT_STREQ(buf, "abc");
      qv::testkit::press_key(VK_ESCAPE);
    }
  });
  EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(500), owner, EndOnCommand, 0), IDCANCEL);
  EXPECT_EQ(title, "Resource dialog");
  EXPECT_EQ(client.right, 240);   // 160 * 6 / 4
  EXPECT_EQ(client.bottom, 130);  // 80 * 13 / 8
  EXPECT_EQ(edit.left, 72);
  EXPECT_EQ(edit.top, 7);
  EXPECT_EQ(edit.right, 222);
  EXPECT_EQ(focus, edit_hwnd);
  EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(501), owner, EndOnCommand, 0), -1);
}

TEST_F(ResourceDialogTest, LoadMenuFromModule) {
  HMENU m = LoadMenuA(module, MAKEINTRESOURCEA(600));
  ASSERT_NE(m, nullptr);
  HMENU file = GetSubMenu(m, 0);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 100u);
  EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  char buf[16];
  GetMenuStringA(m, 0, buf, sizeof buf, MF_BYPOSITION);
  EXPECT_STREQ(buf, "&File");
  DestroyMenu(m);
  EXPECT_EQ(LoadMenuA(module, MAKEINTRESOURCEA(601)), nullptr);
}

}  // namespace
