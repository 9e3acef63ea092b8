// The list with marks on the screen: rows and blank lines, marks from the
// skin's strip, clicks toggling marks (with the parent's notifications),
// radio marks, the hovered row, scrolling through the skinned scroll bar and
// destruction.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/TransparentBitmap.h"
#include "kernel/test_prefix.h"
#include "lists/CQVCheckList.h"
#include "mfc/afxwin.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "testkit/bmpfile.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;

constexpr COLORREF kUnmarked = 0x304050;  // mark image 0
constexpr COLORREF kMarked = 0x00C000;    // mark image 1
constexpr COLORREF kRadioOff = 0x505050;
constexpr COLORREF kRadioOn = 0x0000C0;
constexpr COLORREF kPaper = 0x80E0F0;  // font.bmp, the list background
// Colours 28, 29, 32 and 33 of the test skin.
constexpr COLORREF kText = 0x102030;
constexpr COLORREF kSelText = 0xF0F0F0;
constexpr COLORREF kBk = 0xD0D0D0;
constexpr COLORREF kSelBk = 0x803000;

const char kSkinFolder[] = "C:\\skins\\essai";
constexpr int kListId = 77;
constexpr int kClick = static_cast<int>(NM_CLICK);

std::string Rgb(COLORREF c) {
  return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// A two-image strip of 10 x 10 marks with a magenta top-left corner each.
std::string MakeMarks(COLORREF off, COLORREF on) {
  return MakeBmp(20, 10, [=](int x, int y) { return (x % 10 == 0 && y == 0) ? kMagenta : (x < 10 ? off : on); });
}

// A visible pop-up that keeps the codes of the WM_NOTIFY messages it gets.
class SpyParent : public CWnd {
 public:
  std::vector<int> codes;
  BOOL CreateAt(int x, int y, int cx, int cy) {
    return CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, x, y, cx, cy, nullptr, nullptr);
  }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && static_cast<int>(wParam) == kListId) codes.push_back(static_cast<int>(hdr->code));
    *result = 0;
    return TRUE;
  }
};

class CheckListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterCommonMessages());
    std::string folder = kSkinFolder;
    prefix.write(folder + "\\coche.bmp", MakeMarks(kUnmarked, kMarked));
    prefix.write(folder + "\\radio.bmp", MakeMarks(kRadioOff, kRadioOn));
    prefix.write(folder + "\\font.bmp", MakeBmp(32, 32, [](int, int) { return kPaper; }));
    std::string colours = "[Title]\r\nDescription=essai\r\n[Color]\r\n";
    colours += std::string(CQVSkin::s_colorKeys[28]) + "=" + Rgb(kText) + "\r\n";
    colours += std::string(CQVSkin::s_colorKeys[29]) + "=" + Rgb(kSelText) + "\r\n";
    colours += std::string(CQVSkin::s_colorKeys[32]) + "=" + Rgb(kBk) + "\r\n";
    colours += std::string(CQVSkin::s_colorKeys[33]) + "=" + Rgb(kSelBk) + "\r\n";
    prefix.write(folder + "\\color.txt", colours);
    skin = std::make_unique<CQVSkin>(CString(kSkinFolder));
    ASSERT_TRUE(parent.CreateAt(0, 0, 400, 300));
    run_until_idle();
  }
  void TearDown() override {
    release();
    run_until_idle();
  }

  // Fills the list, creates its window 200 x 100 at (10, 10) and paints it.
  void Open(CQVCheckList& list, const std::vector<std::pair<const char*, BYTE>>& items) {
    list.SetItemCount(static_cast<UINT>(items.size()));
    for (const auto& [text, kind] : items) list.AddItem(text, QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, kind, 0);
    list.SetSkin(skin.get());
    ASSERT_TRUE(list.Create(nullptr, "list", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &parent, kListId));
    list.EnableClickNotify();
    list.UpdateWindow();
    run_until_idle();
  }

  CRect Row(CQVCheckList& list, int row) {
    const RECT* r = list.GetRowRect(row);
    return r ? CRect(*r) : CRect();
  }
  // The middle of the mark of a page row (indented or not).
  COLORREF Mark(CQVCheckList& list, int row, int indent) {
    CRect r = Row(list, row);
    return client_pixel(list.m_hWnd, r.left + indent + 5, r.top + 3 + 5);
  }
  POINT RowPoint(CQVCheckList& list, int row) {
    CRect r = Row(list, row);
    return client_point(list.m_hWnd, r.left + 20, (r.top + r.bottom) / 2);
  }

  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  SpyParent parent;
  std::unique_ptr<CQVSkin> skin;
};

const std::vector<std::pair<const char*, BYTE>> kGroups = {
    {"All", 0}, {"A", 0}, {"H", QVLI_HEADER}, {"B", 0}};

TEST_F(CheckListTest, CheckBoxRowsHaveBlankLinesIndentsAndMarks) {
  CQVCheckList list(TRUE, FALSE);
  Open(list, kGroups);
  ASSERT_EQ(list.GetRowsPerPage(), 6);
  // All, blank, A, blank, H, B: visual rows 0, 2, 4 and 5.
  int h = 15;
  EXPECT_EQ(Row(list, 1).top - Row(list, 0).top, 2 * h);
  EXPECT_EQ(Row(list, 2).top - Row(list, 1).top, 2 * h);
  EXPECT_EQ(Row(list, 3).top - Row(list, 2).top, h);
  // Nothing is marked yet; All and the header are not indented, A and B are.
  EXPECT_EQ(Mark(list, 0, 0), kUnmarked);
  EXPECT_EQ(Mark(list, 1, CQVCheckList::kIndent), kUnmarked);
  EXPECT_EQ(Mark(list, 2, 0), kUnmarked);
  EXPECT_EQ(Mark(list, 3, CQVCheckList::kIndent), kUnmarked);
  // The mark's magenta corner shows the background through it.
  CRect all = Row(list, 0);
  EXPECT_EQ(client_pixel(list.m_hWnd, all.left, all.top + 3), kPaper);
  // The rest of the list is the skin's background picture.
  EXPECT_EQ(client_pixel(list.m_hWnd, 190, 95), kPaper);
}

TEST_F(CheckListTest, ClicksToggleMarksAndNotify) {
  CQVCheckList list(TRUE, FALSE);
  Open(list, kGroups);
  POINT a = RowPoint(list, 1);
  click(a.x, a.y);
  EXPECT_EQ(Mark(list, 1, CQVCheckList::kIndent), kMarked);
  EXPECT_EQ(Mark(list, 0, 0), kUnmarked);
  EXPECT_EQ(parent.codes, std::vector<int>{kClick});
  EXPECT_EQ(list.GetCurSel(), 2);  // the current id, also in multiple selection

  // A second row marks as well (check boxes: several at once); a second
  // click unmarks it.
  POINT b = RowPoint(list, 3);
  click(b.x, b.y);
  EXPECT_EQ(Mark(list, 3, CQVCheckList::kIndent), kMarked);
  EXPECT_EQ(Mark(list, 1, CQVCheckList::kIndent), kMarked);
  advance(1000);  // not a double click
  click(b.x, b.y);
  EXPECT_EQ(Mark(list, 3, CQVCheckList::kIndent), kUnmarked);
  EXPECT_EQ(parent.codes.size(), 3u);
}

TEST_F(CheckListTest, RadioMarksOneRow) {
  CQVCheckList list(TRUE, TRUE);
  EXPECT_FALSE(list.GetMultiSelect());
  Open(list, {{"Un", 0}, {"Deux", 0}, {"Trois", 0}});
  // Radio lists have no blank lines or indents.
  EXPECT_EQ(Row(list, 1).top - Row(list, 0).top, 15);
  POINT p1 = RowPoint(list, 1);
  click(p1.x, p1.y);
  EXPECT_EQ(Mark(list, 1, 0), kRadioOn);
  POINT p2 = RowPoint(list, 2);
  click(p2.x, p2.y);
  EXPECT_EQ(Mark(list, 2, 0), kRadioOn);
  EXPECT_EQ(Mark(list, 1, 0), kRadioOff);
  EXPECT_EQ(Mark(list, 0, 0), kRadioOff);
  EXPECT_EQ(list.GetCurSel(), 3);
  EXPECT_EQ(parent.codes.size(), 2u);
}

TEST_F(CheckListTest, HoveredRowStaysHighlighted) {
  CQVCheckList list(TRUE, FALSE);
  Open(list, kGroups);
  CRect b = Row(list, 3);
  // The band starts 2 pixels left of the indented text.
  int bandX = b.left + CQVCheckList::kIndent - 1;
  int bandY = b.top + 2;
  EXPECT_EQ(client_pixel(list.m_hWnd, bandX, bandY), kPaper);
  POINT p = RowPoint(list, 3);
  move_to(p.x, p.y);
  run_until_idle();
  EXPECT_EQ(list.GetHotRow(), 3);
  EXPECT_EQ(client_pixel(list.m_hWnd, bandX, bandY), kSelBk);
  // Off the rows (the empty lower part of the list) it stays.
  POINT off = client_point(list.m_hWnd, 150, 97);
  move_to(off.x, off.y);
  run_until_idle();
  EXPECT_EQ(list.GetHotRow(), 3);
  EXPECT_EQ(client_pixel(list.m_hWnd, bandX, bandY), kSelBk);
}

TEST_F(CheckListTest, WithoutMarksTheCurrentRowHasSelectionColours) {
  CQVCheckList list(TRUE);
  EXPECT_FALSE(list.HasCheckMarks());
  Open(list, {{"Un", 0}, {"Deux", 0}});
  POINT p = RowPoint(list, 1);
  click(p.x, p.y);
  EXPECT_EQ(list.GetCurSel(), 2);
  // GDI text cells: the current row's in colour 33, the other's in 32.
  CRect r0 = Row(list, 0);
  CRect r1 = Row(list, 1);
  EXPECT_EQ(client_pixel(list.m_hWnd, r1.left, r1.top), kSelBk);
  EXPECT_EQ(client_pixel(list.m_hWnd, r0.left, r0.top), kBk);
}

TEST_F(CheckListTest, ScrollsThroughTheSkinnedScrollBar) {
  CQVCheckList list(TRUE);
  ASSERT_NE(list.GetSkinScrollBar(), nullptr);
  EXPECT_EQ(static_cast<CQVScrollBar*>(list.GetSkinScrollBar()), list.GetScrollBar());
  std::vector<std::pair<const char*, BYTE>> items;
  static const char* const kNames[] = {"r01", "r02", "r03", "r04", "r05", "r06", "r07", "r08", "r09", "r10",
                                       "r11", "r12", "r13", "r14", "r15", "r16", "r17", "r18", "r19", "r20"};
  for (const char* n : kNames) items.emplace_back(n, 0);
  Open(list, items);
  CQVSkinScrollBar* bar = list.GetSkinScrollBar();
  ASSERT_TRUE(::IsWindow(bar->m_hWnd));
  EXPECT_TRUE(bar->IsWindowVisible());
  EXPECT_EQ(bar->GetSkin(), skin.get());
  EXPECT_EQ(list.GetTopIndex(), 0);
  // The bar's end arrow scrolls the rows by one.
  CRect barRect;
  bar->GetClientRect(&barRect);
  POINT arrow = client_point(bar->m_hWnd, barRect.Width() / 2, barRect.bottom - 3);
  click(arrow.x, arrow.y);
  run_until_idle();
  EXPECT_GE(list.GetTopIndex(), 1);
  int top = list.GetTopIndex();
  EXPECT_EQ(bar->GetPos(), top);
  EXPECT_EQ(list.GetItemText(static_cast<UINT>(top + 1)), std::string(kNames[top]));
  // MoveCurrentDown from the last visible row scrolls as well.
  list.SelectItem(static_cast<UINT>(top + list.GetRowsPerPage()));
  list.MoveCurrentDown();
  run_until_idle();
  EXPECT_EQ(list.GetTopIndex(), top + 1);
}

TEST_F(CheckListTest, CheckAllUncheckAllAndSort) {
  CQVCheckList list(TRUE, FALSE);
  Open(list, {{"Tous", 0}, {"poire", 0}, {"Abricot", 0}, {"école", 0}});
  list.CheckAll();
  EXPECT_TRUE(list.IsAllChecked());
  run_until_idle();
  EXPECT_EQ(Mark(list, 0, 0), kMarked);
  EXPECT_EQ(Mark(list, 3, CQVCheckList::kIndent), kMarked);
  list.UncheckAll();
  EXPECT_FALSE(list.IsAllChecked());
  run_until_idle();
  EXPECT_EQ(Mark(list, 3, CQVCheckList::kIndent), kUnmarked);
  // The item with id 1 stays first; the others follow the collation.
  list.SortItems();
  EXPECT_STREQ(list.GetItemText(1), "Tous");
  EXPECT_STREQ(list.GetItemText(2), "Abricot");
  EXPECT_STREQ(list.GetItemText(3), "école");
  EXPECT_STREQ(list.GetItemText(4), "poire");
}

TEST_F(CheckListTest, SkinChangesAndNullSkin) {
  CQVCheckList list(TRUE, FALSE);
  list.SetSkin(skin.get());
  list.SetSkin(skin.get());  // the first strip is freed
  ASSERT_NE(list.GetMarks(), nullptr);
  EXPECT_EQ(list.GetMarks()->GetImageCount(), 2);
  list.SetSkin(nullptr);  // no skin: no marks, nothing else touched
  ASSERT_NE(list.GetMarks(), nullptr);
  EXPECT_EQ(list.GetMarks()->GetSafeHandle(), nullptr);
  // A skin folder without the pictures leaves marks and background out.
  prefix.write("C:\\skins\\nu\\color.txt", "[Title]\r\nDescription=nu\r\n");
  CQVSkin bare(CString("C:\\skins\\nu"));
  list.SetSkin(&bare);
  EXPECT_EQ(list.GetMarks()->GetSafeHandle(), nullptr);
  EXPECT_EQ(list.GetBkBitmap(), nullptr);
}

TEST_F(CheckListTest, DestroysScrollBarAndItemsOnce) {
  // Heap objects with and without a window, with and without a scroll bar;
  // the sanitizers catch a second delete or a leak.
  for (int variant = 0; variant < 4; ++variant) {
    std::unique_ptr<CQVCheckList> list;
    if (variant == 0 || variant == 1)
      list = std::make_unique<CQVCheckList>(TRUE, variant == 1);
    else
      list = std::make_unique<CQVCheckList>(variant == 2 ? TRUE : FALSE);
    if (variant == 3) {
      EXPECT_EQ(list->GetScrollBar(), nullptr);
      EXPECT_EQ(list->GetSkinScrollBar(), nullptr);
    }
    if (variant % 2 == 0) {
      Open(*list, kGroups);
      EXPECT_TRUE(::IsWindow(list->m_hWnd));
    } else {
      list->SetItemCount(2);
      list->AddItem("x", QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, 0, 0);
      list->SetSkin(skin.get());
    }
    list.reset();
    run_until_idle();
  }
}

}  // namespace
