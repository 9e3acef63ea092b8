// Cursors and icons of a module's resources, and drawing them.

#include <filesystem>

#include "base/codepage.h"
#include "kernel/kernel.h"
#include "resource/resource.h"
#include "wintest.h"

namespace {

// The sample installation's resource library (cursor 166: the link hand).
// The path literal is compiled to cp1252, as LoadLibrary takes it.
HMODULE load_sample_resources() { return LoadLibraryExA(QV_SAMPLE_RESOURCE_LIBRARY, nullptr, 0); }

TEST(ModuleCursors, LoadCursorAndIconFromResources) {
  HMODULE mod = load_sample_resources();
  ASSERT_NE(mod, nullptr) << GetLastError();
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(mod);
  HCURSOR hand = LoadCursorA(inst, MAKEINTRESOURCE(166));
  ASSERT_NE(hand, nullptr) << GetLastError();
  EXPECT_EQ(qv::handle_kind(qv::handle_value(hand)), qv::HandleKind::Cursor);
  EXPECT_EQ(LoadCursorA(inst, MAKEINTRESOURCE(166)), hand);  // one shared object
  EXPECT_TRUE(DestroyCursor(hand));
  EXPECT_EQ(LoadCursorA(inst, MAKEINTRESOURCE(166)), hand);  // still there
  EXPECT_EQ(LoadImageA(inst, MAKEINTRESOURCE(166), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE), hand);

  EXPECT_EQ(LoadCursorA(inst, MAKEINTRESOURCE(9999)), nullptr);
  EXPECT_NE(GetLastError(), DWORD{0});
  // A module without resources.
  EXPECT_EQ(LoadIconA(reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr)), MAKEINTRESOURCE(1)), nullptr);
  EXPECT_EQ(LoadImageA(inst, "x.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CALL_NOT_IMPLEMENTED});

  // Drawn with its masks: where the mask is set the background stays; the
  // rest shows the image.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(64, 64, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, 64, 64};
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  FillRect(dc, &all, green);
  ASSERT_TRUE(DrawIconEx(dc, 0, 0, hand, 0, 0, 0, nullptr, DI_NORMAL));
  int kept = 0, changed = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) (GetPixel(dc, x, y) == RGB(0, 200, 0) ? kept : changed)++;
  EXPECT_GT(kept, 0);     // transparent around the hand
  EXPECT_GT(changed, 0);  // the hand itself
  for (int y = 32; y < 64; ++y) EXPECT_EQ(GetPixel(dc, 40, y), RGB(0, 200, 0));
  // The mask alone blackens the shape's pixels and keeps the rest white.
  ASSERT_TRUE(DrawIconEx(dc, 32, 32, hand, 0, 0, 0, nullptr, DI_MASK));
  int white = 0, black = 0;
  for (int y = 32; y < 64; ++y)
    for (int x = 32; x < 64; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      if (c == RGB(255, 255, 255)) ++white;
      if (c == RGB(0, 0, 0)) ++black;
    }
  EXPECT_EQ(white + black, 32 * 32);
  EXPECT_EQ(black, changed);
  // System cursors have no image to draw.
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, LoadCursorA(nullptr, IDC_ARROW), 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CALL_NOT_IMPLEMENTED});
  EXPECT_FALSE(DrawIcon(dc, 0, 0, nullptr));
  SelectObject(dc, old);
  DeleteObject(green);
  DeleteObject(bmp);
  DeleteDC(dc);
  FreeLibrary(mod);
}

}  // namespace
