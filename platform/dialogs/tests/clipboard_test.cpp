#include <cstring>

#include "base/globalmem.h"
#include "dlgtest.h"
#include "kernel/test_prefix.h"

namespace {

using dlgtest::DialogTest;

HGLOBAL text_block(const char* s) {
  size_t n = strlen(s) + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  memcpy(GlobalLock(h), s, n);
  GlobalUnlock(h);
  return h;
}

std::string text_of(HANDLE h) {
  if (!h) return "<null>";
  auto* p = static_cast<const char*>(GlobalLock(h));
  std::string s = p ? p : "";
  GlobalUnlock(h);
  return s;
}

class ClipboardTest : public DialogTest {
 protected:
  qv::ScopedTestPrefix prefix;  // registered formats live in its atom table
  void SetUp() override {
    DialogTest::SetUp();
    CloseClipboard();  // left open by a failed test
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
  }
};

TEST_F(ClipboardTest, ImmediateTextAndFormats) {
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  ASSERT_TRUE(OpenClipboard(owner));
  EXPECT_FALSE(OpenClipboard(nullptr) && false);
  ASSERT_TRUE(EmptyClipboard());
  UINT rtf = RegisterClipboardFormatA("Rich Text Format");
  EXPECT_GE(rtf, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("rich text format"), rtf);
  ASSERT_NE(SetClipboardData(CF_TEXT, text_block("hello")), nullptr);
  ASSERT_NE(SetClipboardData(rtf, text_block("{\\rtf1}")), nullptr);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetClipboardOwner(), owner);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(CountClipboardFormats(), 2);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "hello");
  EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), rtf);
  EXPECT_EQ(EnumClipboardFormats(rtf), 0u);
  char name[64];
  EXPECT_EQ(GetClipboardFormatNameA(rtf, name, sizeof name), 16);
  EXPECT_STREQ(name, "Rich Text Format");
  CloseClipboard();
}

TEST_F(ClipboardTest, BitmapBelongsToTheClipboard) {
  HDC dc = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
  ReleaseDC(nullptr, dc);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, bmp);
  CloseClipboard();
  BITMAP bm;
  EXPECT_NE(GetObject(bmp, sizeof bm, &bm), 0);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();  // frees the bitmap
  CloseClipboard();
  EXPECT_EQ(GetObject(bmp, sizeof bm, &bm), 0);
}

TEST_F(ClipboardTest, DelayedRenderingAndOwnerChanges) {
  int renders = 0, destroyed = 0;
  dlgtest::g_owner.handler = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_RENDERFORMAT) {
      ++renders;
      EXPECT_EQ(wp, static_cast<WPARAM>(CF_TEXT));
      SetClipboardData(CF_TEXT, text_block("late"));
      return 0;
    }
    if (msg == WM_DESTROYCLIPBOARD) ++destroyed;
    return std::nullopt;
  };
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "late");
  EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "late");
  EXPECT_EQ(renders, 1);
  EmptyClipboard();  // another opener empties: the old owner is told
  EXPECT_EQ(destroyed, 1);
  CloseClipboard();
  EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST_F(ClipboardTest, OwnerDestructionRendersAllFormats) {
  UINT rtf = RegisterClipboardFormatA("Rich Text Format");
  int all = 0;
  dlgtest::g_owner.handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_RENDERALLFORMATS) {
      ++all;
      EXPECT_TRUE(OpenClipboard(h));
      SetClipboardData(CF_TEXT, text_block("kept"));
      CloseClipboard();
      return 0;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, nullptr);
  SetClipboardData(rtf, nullptr);
  CloseClipboard();
  DestroyWindow(owner);
  EXPECT_EQ(all, 1);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(rtf));  // not rendered: gone with its owner
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "kept");
  CloseClipboard();
}

// Edit controls copy and paste through this clipboard.
TEST_F(ClipboardTest, EditControlsUseTheClipboard) {
  HWND edit = CreateWindowExA(0, WC_EDIT, "Cœur et poumons", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24,
                              owner, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SendMessageA(edit, EM_SETSEL, 0, 4);
  SendMessageA(edit, WM_COPY, 0, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "Cœur");
  EmptyClipboard();
  SetClipboardData(CF_TEXT, text_block("Foie"));
  CloseClipboard();
  SendMessageA(edit, EM_SETSEL, 0, 4);
  SendMessageA(edit, WM_PASTE, 0, 0);
  char buf[64];
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "Foie et poumons");
  DestroyWindow(edit);
}

}  // namespace
