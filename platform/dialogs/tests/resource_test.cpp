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

// Bitmaps and tool-bar texts of a module: LoadImage, image lists and the
// tool bar's TB_ADDBITMAP and TB_ADDSTRING.
TEST_F(ResourceDialogTest, BitmapsAndToolBarTextsFromModule) {
  HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(800), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(bmp, nullptr);
  BITMAP bm{};
  ASSERT_TRUE(GetObject(bmp, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmHeight, 15);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  EXPECT_EQ(GetPixel(mem, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 20, 5), RGB(0, 0, 255));
  SelectObject(mem, old);
  DeleteObject(bmp);
  SetLastError(0);
  EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(899), IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

  HIMAGELIST list = ImageList_LoadImageA(module, MAKEINTRESOURCEA(800), 16, 1, RGB(192, 192, 192), IMAGE_BITMAP, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 15);
  // Drawn on white: the grey frame is transparent.
  HDC screen = GetDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 16, 15);
  ReleaseDC(nullptr, screen);
  old = SelectObject(mem, canvas);
  RECT all{0, 0, 16, 15};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ImageList_Draw(list, 1, mem, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(GetPixel(mem, 0, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, 5, 5), RGB(0, 0, 255));
  SelectObject(mem, old);
  DeleteObject(canvas);
  DeleteDC(mem);
  ImageList_Destroy(list);

  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, owner, nullptr, nullptr,
                            nullptr);
  ASSERT_NE(tb, nullptr);
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBADDBITMAP add{module, 800};
  EXPECT_EQ(SendMessageA(tb, TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&add)), 0);
  EXPECT_EQ(SendMessageA(tb, TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&add)), 2);
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageA(tb, TB_GETIMAGELIST, 0, 0));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 4);
  TBADDBITMAP standard{HINST_COMMCTRL, 0};
  EXPECT_EQ(SendMessageA(tb, TB_ADDBITMAP, 15, reinterpret_cast<LPARAM>(&standard)), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));

  EXPECT_EQ(SendMessageA(tb, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Premier\0")), 0);
  EXPECT_EQ(SendMessageA(tb, TB_ADDSTRINGA, reinterpret_cast<WPARAM>(module), 801), 1);
  EXPECT_EQ(SendMessageA(tb, TB_ADDSTRINGA, reinterpret_cast<WPARAM>(module), 899), -1);
  TBBUTTON buttons[2] = {{0, 10, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 1}, {1, 11, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 2}};
  ASSERT_TRUE(SendMessageA(tb, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons)));
  char text[32] = {};
  SendMessageA(tb, TB_GETBUTTONTEXTA, 10, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Nouveau");
  SendMessageA(tb, TB_GETBUTTONTEXTA, 11, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Ouvrir");
  DestroyWindow(tb);  // destroys the image list it made
}

}  // namespace
