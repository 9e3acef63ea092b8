// Layout and painting, checked with pixel probes.
#include <algorithm>
#include <string>
#include <vector>

#include "list_fixture.h"
#include "lists/CQVCheckList.h"
#include "scroll/CQVScrollBar.h"

namespace qv::lists::test {
namespace {

using Drawing = ListTest;
using qv::testkit::client_pixel;

// Two colours that share no channel value above zero, so a probe can't mistake the background for
// the selection band.
constexpr COLORREF kBack = RGB(0x80, 0, 0);
constexpr COLORREF kSel = RGB(0, 0xFF, 0);

// Measures with the window's own DC and selects no font into it, so the result matches the list's
// GDI fallback just as long as that fallback measures with the same font. The list needs a live
// window here, so call it before DestroyWindow.
int GdiExtent(CQVList& list, const char* text) {
  CDC* dc = list.GetDC();
  const int cx = dc->GetTextExtent(text, static_cast<int>(strlen(text))).cx;
  list.ReleaseDC(dc);
  return cx;
}

// The expected range end is the item count, plus one extra row per header, plus one: 10 items with
// 2 headers give 10 + 2 + 1 = 13, and 3 plain items give 4.
TEST_F(Drawing, RowsAndScrollRange) {
  struct Case {
    const char* name;
    int items;
    int headers;
    int total;
  } cases[] = {{"plain", 10, 0, 11}, {"two headers", 10, 2, 13}, {"fits", 3, 0, 4}};
  for (const Case& c : cases) {
    TestList list(TRUE);
    list.SetItemCount(static_cast<UINT>(c.items));
    // Ids run from 1, so the headers are the first items: with c.headers = 2, items 1 and 2 get
    // QVLI_HEADER and the other eight are plain.
    for (int i = 1; i <= c.items; ++i)
      list.AddItem("Item", 0xFF, 0xFF, 0, nullptr, i <= c.headers ? QVLI_HEADER : 0, 0);
    CreateList(list);
    PaintNow(list);
    EXPECT_EQ(list.GetRowsPerPage(), 6) << c.name;
    int page = 0, total = 0;
    // The two values are the page size and the range end, not a minimum and a maximum.
    list.GetScrollBar()->GetRange(&page, &total);
    EXPECT_EQ(page, 6) << c.name;
    EXPECT_EQ(total, c.total) << c.name;
    // The bar shows only when the items do not fit.
    EXPECT_EQ(list.GetScrollBar()->IsWindowVisible() != FALSE, c.items >= 6) << c.name;
  }
}

// Ten items overflow the page of six, so the bar is present and takes a column. That column is 22
// pixels wide on either side, 15 for the bar and 7 of gap, and leaves 200 - 22 = 178 for the
// items.
TEST_F(Drawing, ColumnsLeftAndRight) {
  for (BYTE flags : {BYTE{0}, BYTE{1}}) {
    TestList list(TRUE);
    Fill(list, 10);
    list.SetLayoutFlags(flags);
    CreateList(list);
    PaintNow(list);
    CRect bar;
    list.GetScrollBar()->GetWindowRect(&bar);
    // GetWindowRect answers in screen coordinates; the expected rectangles are in the list's
    // client coordinates.
    list.ScreenToClient(&bar);
    if (flags == 0) {
      EXPECT_EQ(bar, CRect(0, 0, 15, 100));
      EXPECT_EQ(list.GetItemArea(), CRect(22, 0, 200, 100));
      EXPECT_EQ(list.GetRowRect(1)->left, 22);
    } else {
      // With flag 1 the 7-pixel gap lies to the right of the bar: 193 + 7 = 200. The items start
      // at 0 and end where the bar begins.
      EXPECT_EQ(bar, CRect(178, 0, 193, 100));
      EXPECT_EQ(list.GetItemArea(), CRect(0, 0, 178, 100));
      EXPECT_EQ(list.GetRowRect(1)->left, 0);
    }
  }
}

TEST_F(Drawing, SelectedRowInSelectionColoursWithoutRenderer) {
  TestList list(TRUE);
  list.SetItemCount(3);
  // The leading spaces keep glyph pixels away from the left edge, so a probe 2 pixels into the row
  // reads the text cell's background colour.
  for (int i = 0; i < 3; ++i) list.AddItem("      x", 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.SetBkColor(kBack);
  list.SetSelBkColor(kSel);
  CreateList(list);
  // SelectItem takes an id counted from 1 while GetRowRect takes a row counted from 0, so id 2 is
  // row 1.
  list.SelectItem(2);
  PaintNow(list);
  const RECT* second = list.GetRowRect(1);
  const RECT* third = list.GetRowRect(2);
  ASSERT_TRUE(second && third);
  EXPECT_EQ(client_pixel(list.GetSafeHwnd(), second->left + 2, second->top + 2), kSel);
  EXPECT_EQ(client_pixel(list.GetSafeHwnd(), third->left + 2, third->top + 2), kBack);
  // The rows below the items and the right edge show the background.
  EXPECT_EQ(client_pixel(list.GetSafeHwnd(), 150, 90), kBack);
}

TEST_F(Drawing, EmptyListFillsTheClientAndHidesTheBar) {
  TestList list(TRUE);
  Fill(list, 10);
  list.SetBkColor(kBack);
  CreateList(list);
  PaintNow(list);
  // Without this check the test could pass on a bar that had never been shown.
  ASSERT_TRUE(list.GetScrollBar()->IsWindowVisible());
  list.DeleteAllItems();
  PaintNow(list);
  EXPECT_FALSE(list.GetScrollBar()->IsWindowVisible());
  EXPECT_EQ(list.GetItemArea(), CRect(0, 0, 200, 100));
  // The probes include points near both side edges, because the column given up by the bar has to
  // be painted as well.
  for (POINT p : {POINT{1, 1}, POINT{5, 50}, POINT{198, 98}, POINT{100, 50}})
    EXPECT_EQ(client_pixel(list.GetSafeHwnd(), p.x, p.y), kBack) << p.x << "," << p.y;
}

// No item is added and no colour set, so the probed pixel is the list's default background,
// expected as plain black.
TEST_F(Drawing, DefaultColoursWithThePaletteFlag) {
  TestList list(TRUE);
  CreateList(list);
  PaintNow(list);
  EXPECT_EQ(client_pixel(list.GetSafeHwnd(), 100, 50), RGB(0, 0, 0));
}

TEST_F(Drawing, BackgroundBitmapIsTiledOnce) {
  // Red encodes x and green encodes y, up to 31 * 8 = 248, so the 1024 pixels all differ and a
  // tile shifted by one pixel shows up.
  auto pattern = [](int x, int y) { return RGB(x * 8, y * 8, 0x40); };
  WriteBmp("fond.bmp", 32, 32, pattern);
  TestList list(TRUE);
  list.SetBkBitmap("fond.bmp");
  ASSERT_NE(list.GetBkBitmap(), nullptr);
  CreateList(list);
  PaintNow(list);
  // Painting has replaced the 32 x 32 picture by one of the client's size, 200 x 100. The handle
  // is compared after a second paint because tiling again would produce another bitmap.
  BITMAP bm{};
  ::GetObject(list.GetBkBitmap(), sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 200);
  EXPECT_EQ(bm.bmHeight, 100);
  HBITMAP tiled = list.GetBkBitmap();
  PaintNow(list);
  EXPECT_EQ(list.GetBkBitmap(), tiled);  // not tiled again
  // The point (45, 70) lies in a repeated tile: 45 % 32 = 13 and 70 % 32 = 6, so it must equal
  // pattern(13, 6). The list is empty and shows no bar, so (3, 4) is background too.
  for (POINT p : {POINT{45, 70}, POINT{199, 99}, POINT{3, 4}})
    EXPECT_EQ(client_pixel(list.GetSafeHwnd(), p.x, p.y), pattern(p.x % 32, p.y % 32)) << p.x << "," << p.y;
}

TEST_F(Drawing, MissingBackgroundBitmapIsNoError) {
  TestList list(TRUE);
  list.SetBkBitmap("absent.bmp");
  EXPECT_EQ(list.GetBkBitmap(), nullptr);
}

// A row is cut when its text is wider than the room for it. Row 2 has no item behind it and must
// report no cut and an empty rectangle.
TEST_F(Drawing, CutFlags) {
  TestList list(TRUE);
  list.SetItemCount(2);
  list.AddItem(std::string(80, 'W').c_str(), 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.AddItem("Short", 0xFF, 0xFF, 0, nullptr, 0, 0);
  CreateList(list);
  PaintNow(list);
  EXPECT_EQ(list.GetRowCut(0), 1);
  EXPECT_EQ(list.GetRowCut(1), 0);
  EXPECT_EQ(list.GetRowCut(2), 0);
  EXPECT_TRUE(::IsRectEmpty(list.GetRowRect(2)));
}

// The renderer's width is used when its measuring call succeeds, the GDI extent when it fails, and
// neither makes a row narrower than 186. So "Short" yields 500 from the renderer, but 186 after a
// failure.
TEST_F(Drawing, RowWidthFromTheRendererOrTheGdiExtent) {
  const std::string wide(80, 'W');
  struct Case {
    const char* name;
    HRESULT result;
    LONG width;
    const char* text;
    int cut;
    int expectedWidth;  // -1: the GDI extent
  } cases[] = {
      {"renderer measures", S_OK, 500, "Short", 1, 500},
      {"renderer fails, wide text", E_FAIL, 0, wide.c_str(), 1, -1},
      {"renderer fails, short text", E_INVALIDARG, 0, "Short", 0, 186},
  };
  for (const Case& c : cases) {
    FakeRenderer fake;
    fake.metricsResult = c.result;
    fake.metricsWidth = c.width;
    TestList list(TRUE);
    list.m_pRenderer = &fake;
    // This is the reference that goes with the pointer given to the list. The fake is declared
    // before the list, so it is destroyed after it.
    fake.AddRef();
    list.SetItemCount(1);
    list.AddItem(c.text, 0xFF, 0xFF, 0, nullptr, 0, 0);
    CreateList(list);
    PaintNow(list);
    const RECT* r = list.GetRowRect(0);
    ASSERT_TRUE(r) << c.name;
    const int expected = c.expectedWidth < 0 ? GdiExtent(list, c.text) : c.expectedWidth;
    // The text width of a 200-pixel list is 186.
    EXPECT_EQ(r->right - r->left, std::max(expected, 186)) << c.name;
    EXPECT_EQ(list.GetRowCut(0), c.cut) << c.name;
    list.DestroyWindow();
  }
}

TEST_F(Drawing, SelectedRowGetsBoldMarkupAndTheSelectionBand) {
  FakeRenderer fake;
  fake.metricsWidth = 30;
  TestList list(TRUE);
  list.m_pRenderer = &fake;
  fake.AddRef();
  list.SetItemCount(2);
  list.AddItem("one", 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.AddItem("two", 0xFF, 0xFF, 0, nullptr, 0, 0);
  list.SetBkColor(kBack);
  list.SetSelBkColor(kSel);
  CreateList(list);
  list.SelectItem(2);
  // Drops the strings recorded while the window was created and the row selected. Later checks
  // look at the end of the record, so an additional paint pass does no harm.
  fake.drawn.clear();
  PaintNow(list);
  ASSERT_GE(fake.drawn.size(), 2u);
  EXPECT_EQ(fake.drawn[fake.drawn.size() - 2], "one");
  EXPECT_EQ(fake.drawn.back(), "<B>two</B>");
  const RECT* r = list.GetRowRect(1);
  // The fake reports a text width of 30, so x = 195 is well past the text: the band must span the
  // row and not merely the words.
  EXPECT_EQ(client_pixel(list.GetSafeHwnd(), 195, r->top + 1), kSel);
  EXPECT_EQ(client_pixel(list.GetSafeHwnd(), 195, list.GetRowRect(0)->top + 4), kBack);
  list.SetBoldSelection(FALSE);
  fake.drawn.clear();
  PaintNow(list);
  EXPECT_EQ(fake.drawn.back(), "two");
}

TEST_F(Drawing, ShapeBitmapCutsTheLowerRightCorner) {
  // 20 x 20: the grey of the upper left triangle is cut away.
  WriteBmp("coin.bmp", 20, 20, [](int x, int y) { return x + y < 20 ? 0xC0C0C0 : 0x202020; });
  // The strip of 200 x 100 places the 20 x 20 bitmap at (180, 80). Point (181, 81) is its pixel
  // (1, 1), where 1 + 1 < 20 means grey and cut; (197, 97) is pixel (17, 17), where 34 is solid.
  TestList list("SOFTWARE\\Brevanix\\vorna\\", nullptr, "coin.bmp");
  CreateList(list);
  list.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  qv::testkit::run_until_idle();
  // GetWindowRgn copies into a region that must already exist, and the copy belongs to the test.
  // It returns ERROR when the window has no region.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(list.GetSafeHwnd(), region), ERROR);
  EXPECT_TRUE(::PtInRegion(region, 10, 10));
  EXPECT_TRUE(::PtInRegion(region, 150, 90));
  EXPECT_TRUE(::PtInRegion(region, 197, 97));   // the bitmap's solid corner
  EXPECT_FALSE(::PtInRegion(region, 181, 81));  // its grey part
  ::DeleteObject(region);
}

TEST_F(Drawing, ListWithoutScrollBarUsesTheWholeWidth) {
  TestList list(FALSE);
  Fill(list, 20);
  CreateList(list);
  PaintNow(list);
  EXPECT_EQ(list.GetScrollBar(), nullptr);
  EXPECT_EQ(list.GetItemArea(), CRect(0, 0, 200, 100));
  list.SetTopItem(18);
  // Twenty items and the extra row of the scroll range make 21; less a page of 6, the highest top
  // index is 15, so 18 is clamped.
  EXPECT_EQ(list.GetTopIndex(), 15);  // the last page
  // Scrolling up stops as soon as item 2 appears, which puts its zero-based index 1 at the top.
  list.EnsureVisible(2);
  EXPECT_EQ(list.GetTopIndex(), 1);
  // Four items fit on one page, so the old top index can't stand and goes back to 0.
  list.SetItemCount(4);
  PaintNow(list);
  EXPECT_EQ(list.GetTopIndex(), 0);
}

TEST_F(Drawing, IconsFromTheStripBeforeTheText) {
  constexpr COLORREF kRed = RGB(0xFF, 0, 0);
  constexpr COLORREF kBlue = RGB(0, 0, 0xFF);
  // Two 16 x 15 icons side by side, red then blue. The file must exist before the list is
  // constructed, since the strip is expected right afterwards.
  WriteBmp("GE\\ENiconlist.bmp", 32, 15, [&](int x, int) { return x < 16 ? kRed : kBlue; });
  FakeRenderer fake;
  // Wider than the 186 minimum, which would otherwise hide the 14 pixels added for an icon.
  fake.metricsWidth = 300;
  TestList list(TRUE);
  ASSERT_NE(list.GetIconStrip(), nullptr);
  list.m_pRenderer = &fake;
  fake.AddRef();
  list.SetItemCount(3);
  list.AddItem("one", 0, 1, 0, nullptr, 0, 0);           // icon 1
  list.AddItem("two", 0, 1, 0, nullptr, QVLI_ICON2, 0);  // icon 2 instead
  // The second icon number alone draws nothing: without QVLI_ICON2 the first one counts, and here
  // it is QVLI_NO_ICON.
  list.AddItem("three", QVLI_NO_ICON, 1, 0, nullptr, 0, 0);
  list.SetBkColor(kBack);
  list.SetBoldSelection(FALSE);
  CreateList(list);
  PaintNow(list);
  struct Case {
    int row;
    COLORREF icon;
    int width;  // the renderer's width, 14 more with an icon
  } cases[] = {{0, kRed, 314}, {1, kBlue, 314}, {2, kBack, 300}};
  for (const Case& c : cases) {
    const RECT* r = list.GetRowRect(c.row);
    // The probe offsets 8 and 7 are the centre of a 16 x 15 icon, added to the icon's own
    // position.
    ASSERT_TRUE(r) << c.row;
    // The icon sits 4 pixels right of the text's left edge, 2 above its top.
    EXPECT_EQ(client_pixel(list.GetSafeHwnd(), r->left + 4 + 8, r->top - 2 + 7), c.icon) << c.row;
    EXPECT_EQ(r->right - r->left, c.width) << c.row;
  }
  ASSERT_GE(fake.drawn.size(), 3u);
  EXPECT_EQ(fake.drawn[fake.drawn.size() - 3], "one");
  EXPECT_EQ(fake.drawn.back(), "three");
}

// The check list with the text-drawing object injected.
class RendererCheckList : public CQVCheckList {
 public:
  using CQVCheckList::CQVCheckList;
  using CQVList::m_pRenderer;
};

TEST_F(Drawing, CheckListRowWidthFallsBackOnTheGdiExtent) {
  const std::string wide(80, 'W');
  struct Case {
    const char* name;
    HRESULT result;
    LONG width;
    int cut;
    int expectedWidth;  // -1: the GDI extent
  } cases[] = {
      {"renderer measures", S_OK, 500, 1, 500},
      {"renderer fails", E_FAIL, 0, 1, -1},
  };
  for (const Case& c : cases) {
    FakeRenderer fake;
    fake.metricsResult = c.result;
    fake.metricsWidth = c.width;
    // Built without marks, so the row width is the bare text width with no room added for a mark.
    RendererCheckList list(TRUE);
    list.m_pRenderer = &fake;
    fake.AddRef();
    list.SetItemCount(1);
    list.AddItem(wide.c_str(), QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, 0, 0);
    ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &m_parent, 77));
    PaintNow(list);
    const RECT* r = list.GetRowRect(0);
    ASSERT_TRUE(r) << c.name;
    const int expected = c.expectedWidth < 0 ? GdiExtent(list, wide.c_str()) : c.expectedWidth;
    // Guards the test itself: a text narrower than the minimum would not show which measurement
    // was used.
    EXPECT_GT(expected, 186) << c.name;
    EXPECT_EQ(r->right - r->left, expected) << c.name;
    EXPECT_EQ(list.GetRowCut(0), c.cut) << c.name;
    list.DestroyWindow();
  }
}

// H is followed by B and becomes bold; H2 is followed directly by another header and H3 by
// nothing, so both stay plain. The test selects no row, so the bold markup can't come from the
// selection.
TEST_F(Drawing, CheckBoxHeadersOfAGroupAreBold) {
  FakeRenderer fake;
  RendererCheckList list(TRUE, FALSE);
  list.m_pRenderer = &fake;
  fake.AddRef();
  // A header is bold only when an item of its group follows it.
  const std::pair<const char*, BYTE> items[] = {{"All", 0}, {"A", 0},           {"H", QVLI_HEADER},
                                                {"B", 0},   {"H2", QVLI_HEADER}, {"H3", QVLI_HEADER}};
  list.SetItemCount(6);
  for (const auto& [text, kind] : items) list.AddItem(text, QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, kind, 0);
  ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &m_parent, 77));
  fake.drawn.clear();
  PaintNow(list);
  ASSERT_GE(fake.drawn.size(), 6u);
  const std::vector<std::string> last(fake.drawn.end() - 6, fake.drawn.end());
  EXPECT_EQ(last, (std::vector<std::string>{"All", "A", "<B>H</B>", "B", "H2", "H3"}));
}

}  // namespace
}  // namespace qv::lists::test
