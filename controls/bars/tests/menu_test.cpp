// The owner-drawn menu: attaching and detaching, measured sizes, drawn
// pixels for each kind of item, and items owner-drawn by someone else.

#include <string>

#include "bars/CQVMenu.h"
#include "bars_test_util.h"

using namespace bars_test;

namespace {

// What attaching may change in an item. The type carries the owner-drawn flag, so comparing two
// snapshots also shows whether that flag was taken off again.
struct ItemState {
  UINT type;
  ULONG_PTR data;
  std::string text;
  bool operator==(const ItemState&) const = default;
};

std::vector<ItemState> Snapshot(HMENU h) {
  std::vector<ItemState> v;
  for (int i = 0; i < ::GetMenuItemCount(h); ++i) {
    // Buffer and structure start afresh for each item: GetMenuItemInfo writes the text length back
    // into cch, and an item without text must read as empty.
    char text[256] = {};
    MENUITEMINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STRING;
    mi.dwTypeData = text;
    mi.cch = sizeof text;
    ::GetMenuItemInfoA(h, static_cast<UINT>(i), TRUE, &mi);
    v.push_back({mi.fType, mi.dwItemData, text});
  }
  return v;
}

// Positions count from 0, separators included. A failed call gives 0, since the structure starts
// zeroed.
ULONG_PTR DataOf(HMENU h, int pos) {
  MENUITEMINFO mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_DATA;
  ::GetMenuItemInfoA(h, static_cast<UINT>(pos), TRUE, &mi);
  return mi.dwItemData;
}

// Data of the owner-drawn item the fixture adds itself; it must come through attaching unchanged.
constexpr ULONG_PTR kForeign = 0x5151;

class MenuTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    // Positions 0 to 5 hold a text item, a separator, a greyed item, a checked item, a submenu and
    // the foreign owner-drawn item. The tests address them by these numbers.
    popup = ::CreatePopupMenu();
    sub = ::CreatePopupMenu();
    ::AppendMenuA(sub, MF_STRING, 4, "Dedans");
    ::AppendMenuA(popup, MF_STRING, 1, "&Ouvrir\tCtrl+O");
    ::AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(popup, MF_STRING | MF_GRAYED, 2, "Grisé");
    ::AppendMenuA(popup, MF_STRING | MF_CHECKED, 3, "Coché");
    ::AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Plus");
    ::AppendMenuA(popup, MF_OWNERDRAW, 9, reinterpret_cast<LPCSTR>(kForeign));
  }
  // Destroying a menu destroys its submenus too, so sub must not be destroyed separately.
  void TearDown() override {
    ::DestroyMenu(popup);
    BarsTest::TearDown();
  }
  HMENU popup = nullptr, sub = nullptr;
};

TEST_F(MenuTest, AttachWrapsEveryItemAndDetachGivesThemBack) {
  const auto before = Snapshot(popup), subBefore = Snapshot(sub);
  {
    CQVMenu menu;
    menu.SetSkin(skin.get());
    ASSERT_TRUE(menu.Attach(popup));
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_OWNERDRAW) << i;
      EXPECT_TRUE(CQVMenu::IsRecord(DataOf(popup, i))) << i;
    }
    // Someone else's owner-drawn item keeps its data and is not a record.
    EXPECT_EQ(DataOf(popup, 5), kForeign);
    EXPECT_FALSE(CQVMenu::IsRecord(kForeign));
    // Submenus are wrapped along with the popup, so the item inside has a record as well.
    ASSERT_NE(menu.GetSubWrapper(sub), nullptr);
    EXPECT_TRUE(CQVMenu::IsRecord(DataOf(sub, 0)));
    // A single column, in which the separator and the foreign item count as rows too.
    EXPECT_EQ(menu.GetRows(), 6);
    EXPECT_EQ(menu.Detach(), popup);
    EXPECT_EQ(Snapshot(popup), before);
    EXPECT_EQ(Snapshot(sub), subBefore);
    // Attached again, the destructor gives the items back.
    ASSERT_TRUE(menu.Attach(popup));
  }
  // The wrapper is gone here but the menu lives on: the destructor hands the items back without
  // destroying the handle.
  EXPECT_EQ(Snapshot(popup), before);
  EXPECT_EQ(Snapshot(sub), subBefore);
  EXPECT_TRUE(::IsMenu(popup));
}

TEST_F(MenuTest, MeasuredSizes) {
  CQVMenu menu;
  menu.SetSkin(skin.get());
  ASSERT_TRUE(menu.Attach(popup));
  NONCLIENTMETRICS ncm{};
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  // The expected sizes come from the system's own menu font, so they hold whatever font is set.
  HFONT font = CreateFontIndirect(&ncm.lfMenuFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  // Three spaces are added to the text, then 15 pixels to its width and 4 to its height. Text that
  // measures 60 by 16 with its spaces gives 75 by 20.
  auto expected = [&](const char* text) {
    RECT r{0, 0, 0, 0};
    std::string t = std::string(text) + "   ";
    ::DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    return SIZE{r.right + 15, r.bottom + 4};
  };
  const int cy = GetSystemMetrics(SM_CYFRAME);
  auto measure = [&](int pos) {
    // The sizes start at 0, so whatever comes out was set by MeasureItem.
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, ::GetMenuItemID(popup, pos), 0, 0, DataOf(popup, pos)};
    menu.MeasureItem(&mis);
    return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
  };
  SIZE first = measure(0), sep = measure(1), checked = measure(3);
  // A separator measures like a text of one space, which makes four with the padding.
  SIZE e0 = expected("&Ouvrir\tCtrl+O"), e1 = expected(" "), e3 = expected("Coché");
  EXPECT_EQ(first.cx, e0.cx);
  EXPECT_EQ(first.cy, e0.cy + cy);  // the first row carries the top frame
  EXPECT_EQ(sep.cx, e1.cx);
  EXPECT_EQ(sep.cy, e1.cy);
  EXPECT_EQ(checked.cx, e3.cx);
  EXPECT_EQ(checked.cy, e3.cy);
  // The foreign item is not measured.
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, 9, 77, 88, kForeign};
  menu.MeasureItem(&mis);
  EXPECT_EQ(mis.itemWidth, 77u);
  EXPECT_EQ(mis.itemHeight, 88u);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
}

TEST_F(MenuTest, ColumnsGetFrameMarginsOnTheirFirstAndLastRows) {
  HMENU cols = ::CreatePopupMenu();
  ::AppendMenuA(cols, MF_STRING, 1, "a");
  ::AppendMenuA(cols, MF_STRING, 2, "b");
  ::AppendMenuA(cols, MF_STRING, 3, "c");
  ::AppendMenuA(cols, MF_STRING | MF_MENUBREAK, 4, "d");
  ::AppendMenuA(cols, MF_STRING, 5, "e");
  CQVMenu menu;
  ASSERT_TRUE(menu.Attach(cols));
  // The break before the fourth item gives columns of three and two rows; the longer one is
  // reported.
  EXPECT_EQ(menu.GetRows(), 3);
  std::vector<UINT> h;
  for (int i = 0; i < 5; ++i) {
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, static_cast<UINT>(i + 1), 0, 0, DataOf(cols, i)};
    menu.MeasureItem(&mis);
    h.push_back(mis.itemHeight);
  }
  // Item b is inside its column and has the plain height; a first or last row is one frame higher.
  // With a plain height of 20 and a frame of 4, the heights are 24, 20, 24, 24 and 24.
  const UINT cy = static_cast<UINT>(GetSystemMetrics(SM_CYFRAME));
  EXPECT_EQ(h[0], h[1] + cy);
  EXPECT_EQ(h[2], h[1] + cy);
  EXPECT_EQ(h[3], h[1] + cy);  // first of the second column
  EXPECT_EQ(h[4], h[1] + cy);  // last of it
  // The items are given back while their menu still exists.
  menu.Detach();
  ::DestroyMenu(cols);
}

// Items drawn into a memory bitmap (no popup window).
class MenuDrawTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, 160, 80);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    MenuTest::TearDown();
  }
  void Draw(CQVMenu& menu, int pos, UINT state) {
    RECT all{0, 0, 160, 80};
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    // For a menu, hwndItem carries the menu handle, hence the cast.
    DRAWITEMSTRUCT dis{ODT_MENU, 0, ::GetMenuItemID(popup, pos), ODA_DRAWENTIRE, state,
                       reinterpret_cast<HWND>(popup), dc, item, DataOf(popup, pos)};
    menu.DrawItem(&dis);
  }
  // The right and bottom edges are left out, so the item rectangle holds 150 * 20 = 3000 pixels.
  // Tolerance 0 asks for the exact colour.
  int Count(COLORREF c, const RECT& r, int tolerance = 0) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Near(GetPixel(dc, x, y), c, tolerance);
    return n;
  }
  // Smaller than the bitmap, with room above, below and to the right for the column and its frame.
  RECT item{0, 20, 150, 40};
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(MenuDrawTest, ItemsInTheSkinsMenuColours) {
  CQVMenu menu;
  menu.SetSkin(skin.get());
  ASSERT_TRUE(menu.Attach(popup));
  // Every item is drawn in the same rectangle; its row only moves the frame.
  Draw(menu, 0, 0);  // row 0: the first paint fills the column and its frame
  EXPECT_EQ(GetPixel(dc, 75, 21), SkinColour(11));
  EXPECT_GT(Count(SkinColour(12), item, 60), 5);

  Draw(menu, 0, ODS_SELECTED);
  EXPECT_EQ(GetPixel(dc, 140, 30), SkinColour(15));
  EXPECT_GT(Count(SkinColour(14), item, 60), 5);
  // Exact, because skin colours 12 and 14 are only 10 apart in red and a tolerance would mix them
  // up.
  EXPECT_EQ(Count(SkinColour(12), item, 0), 0);

  Draw(menu, 2, ODS_GRAYED | ODS_DISABLED);
  EXPECT_GT(Count(SkinColour(13), item, 60), 5);

  // Checked: the check mark in the first 15 pixels.
  Draw(menu, 3, ODS_CHECKED);
  // This box holds 300 pixels. With the mark, some but not all are background; unchecked, all 300
  // are.
  RECT mark{0, 20, 15, 40};
  EXPECT_GT(Count(SkinColour(11), mark), 0);
  EXPECT_LT(Count(SkinColour(11), mark), 15 * 20);
  Draw(menu, 3, 0);
  EXPECT_EQ(Count(SkinColour(11), mark), 15 * 20);

  // Separator: a two-pixel line in the two line colours, inset by the frame.
  Draw(menu, 1, 0);
  // The item spans y 20 to 40, so the line takes rows 30 and 31 at its middle, and row 28 is plain
  // background. The samples lie 10 pixels inside the inset.
  const int cx = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(GetPixel(dc, cx + 10, 30), SkinColour(16));
  EXPECT_EQ(GetPixel(dc, cx + 10, 31), SkinColour(17));
  EXPECT_EQ(GetPixel(dc, cx + 10, 28), SkinColour(11));

  // Submenu: the arrow near the right edge.
  Draw(menu, 4, 0);
  // The last 13 columns, 260 pixels; fewer in the background colour means something was drawn over
  // it.
  RECT arrow{150 - 13, 20, 150, 40};
  EXPECT_LT(Count(SkinColour(11), arrow), 13 * 20);

  // The foreign item is not drawn.
  RECT all{0, 0, 160, 80};
  // Each skin colour has green 100, so none can pass for white, and all 12800 pixels must stay as
  // filled.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DRAWITEMSTRUCT dis{ODT_MENU, 0, 9, ODA_DRAWENTIRE, 0, reinterpret_cast<HWND>(popup), dc, item, kForeign};
  menu.DrawItem(&dis);
  EXPECT_EQ(Count(RGB(255, 255, 255), all), 160 * 80);
}

TEST_F(MenuDrawTest, BackgroundPictureStretchedOverTheColumn) {
  // One colour throughout, so stretching 8 by 8 pixels over the column leaves the value exact. The
  // file is in the skin folder before SetSkin is called.
  WriteBmp("monvorna_fd.bmp", 8, 8, [](int, int) { return RGB(12, 34, 56); });
  CQVMenu menu;
  menu.SetSkin(skin.get());
  EXPECT_EQ(menu.GetBackgroundSize(), CSize(8, 8));
  ASSERT_TRUE(menu.Attach(popup));
  // The first item painted here is not the first row, and the picture still has to show behind it.
  Draw(menu, 3, 0);
  EXPECT_EQ(GetPixel(dc, 140, 30), RGB(12, 34, 56));
}

}  // namespace
