// The control classes: owner drawing reflected to the control objects, the
// image list object, and the wrappers' messages.

#include <gtest/gtest.h>

#include <vector>

#include "gdi/font.h"
#include "mfc/afxcmn.h"
#include "testkit/testkit.h"

namespace {

namespace tk = qv::testkit;

class DrawnButton : public CButton {
 public:
  std::vector<DRAWITEMSTRUCT> draws;
  void DrawItem(LPDRAWITEMSTRUCT dis) override { draws.push_back(*dis); }
};

class DrawnList : public CListBox {
 public:
  int measured = 0;
  std::vector<UINT> drawn;
  std::vector<int> compared;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    ++measured;
    mis->itemHeight = 19;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override { drawn.push_back(dis->itemID); }
  int CompareItem(LPCOMPAREITEMSTRUCT cis) override {
    compared.push_back(1);
    return cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
  }
};

class ControlsWrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::gdi::set_test_font(true);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr));
    tk::run_until_idle();
  }
  void TearDown() override {
    parent.DestroyWindow();
    tk::run_until_idle();
  }
  tk::VirtualClock clock;
  CWnd parent;
};

TEST_F(ControlsWrappers, OwnerDrawnButtonDrawsThroughReflection) {
  DrawnButton b;
  ASSERT_TRUE(b.Create("Ok", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 30), &parent, 1));
  tk::run_until_idle();
  ASSERT_FALSE(b.draws.empty());
  EXPECT_EQ(b.draws.back().itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  b.draws.clear();
  b.SetState(TRUE);
  ASSERT_FALSE(b.draws.empty());
  EXPECT_TRUE(b.draws.back().itemState & ODS_SELECTED);
  EXPECT_TRUE(b.GetState() & BST_PUSHED);
  b.SetState(FALSE);
  EXPECT_EQ(b.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
  b.DestroyWindow();
}

TEST_F(ControlsWrappers, CheckBoxAndEdit) {
  CButton c;
  ASSERT_TRUE(c.Create("Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 120, 30), &parent, 2));
  c.SetCheck(BST_CHECKED);
  EXPECT_EQ(c.GetCheck(), BST_CHECKED);
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 40, 200, 60), &parent, 3));
  e.SetWindowText("hello");
  e.SetSel(1, 3);
  int a = 0, z = 0;
  e.GetSel(a, z);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(z, 3);
  e.ReplaceSel("EL");
  CString s;
  e.GetWindowText(s);
  EXPECT_STREQ(static_cast<LPCSTR>(s), "hELlo");
  EXPECT_TRUE(e.GetModify());
  e.SetReadOnly();
  EXPECT_TRUE(e.GetStyle() & ES_READONLY);
  c.DestroyWindow();
  e.DestroyWindow();
}

TEST_F(ControlsWrappers, OwnerDrawListReflectsMeasureCompareAndDraw) {
  DrawnList l;
  ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT, CRect(10, 10, 150, 120), &parent, 4));
  EXPECT_EQ(l.measured, 1);
  EXPECT_EQ(l.GetItemHeight(0), 19);
  l.AddString(reinterpret_cast<LPCSTR>(30));
  l.AddString(reinterpret_cast<LPCSTR>(10));
  EXPECT_FALSE(l.compared.empty());
  EXPECT_EQ(l.GetItemData(0), 10u);
  tk::run_until_idle();
  EXPECT_EQ(l.drawn.size(), 2u);
  CString text;
  CListBox plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(200, 10, 300, 100), &parent, 5));
  plain.AddString("abc");
  plain.GetText(0, text);
  EXPECT_STREQ(static_cast<LPCSTR>(text), "abc");
  BOOL outside = TRUE;
  EXPECT_EQ(plain.ItemFromPoint(CPoint(3, 3), outside), 0u);
  EXPECT_FALSE(outside);
  l.DestroyWindow();
  plain.DestroyWindow();
}

TEST_F(ControlsWrappers, ComboBoxAndComboBoxEx) {
  CComboBox cb;
  ASSERT_TRUE(cb.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 150), &parent, 6));
  cb.AddString("one");
  cb.AddString("two");
  cb.SetCurSel(1);
  CString s;
  cb.GetLBText(cb.GetCurSel(), s);
  EXPECT_STREQ(static_cast<LPCSTR>(s), "two");
  cb.ShowDropDown();
  EXPECT_TRUE(cb.GetDroppedState());
  cb.ShowDropDown(FALSE);

  CComboBoxEx cx;
  ASSERT_TRUE(cx.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 50, 150, 200), &parent, 7));
  CImageList il;
  ASSERT_TRUE(il.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
  EXPECT_EQ(cx.SetImageList(&il), nullptr);
  EXPECT_EQ(cx.GetImageList(), &il);
  COMBOBOXEXITEM item{};
  item.mask = CBEIF_TEXT | CBEIF_IMAGE;
  item.iItem = 0;
  item.pszText = const_cast<char*>("World");
  EXPECT_EQ(cx.InsertItem(&item), 0);
  EXPECT_EQ(cx.GetCount(), 1);
  EXPECT_NE(cx.GetComboBoxCtrl(), nullptr);
  cb.DestroyWindow();
  cx.DestroyWindow();
}

// The skinned combo box pattern: a CComboBoxEx that draws the items itself.
class SelfDrawnComboEx : public CComboBoxEx {
 public:
  std::vector<int> drawn;
  std::vector<std::string> texts;

 protected:
  void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override {
    drawn.push_back(static_cast<int>(dis->itemID));
    if (static_cast<int>(dis->itemID) < 0) return;
    char buf[50] = {};
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = static_cast<INT_PTR>(dis->itemID);
    item.pszText = buf;
    item.cchTextMax = 50;
    if (GetItem(&item)) texts.push_back(buf);
  }
};

TEST_F(ControlsWrappers, ComboBoxExDrawnByItsOwnClass) {
  SelfDrawnComboEx cx;
  ASSERT_TRUE(cx.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(10, 10, 150, 150), &parent, 12));
  ASSERT_NE(cx.GetComboBoxCtrl(), nullptr);
  COMBOBOXEXITEM item{};
  item.mask = CBEIF_TEXT;
  item.iItem = 0;
  item.pszText = const_cast<char*>("Monde");
  cx.InsertItem(&item);
  cx.SetCurSel(0);
  tk::run_until_idle();
  ASSERT_FALSE(cx.drawn.empty());
  EXPECT_EQ(cx.drawn.back(), 0);
  ASSERT_FALSE(cx.texts.empty());
  EXPECT_EQ(cx.texts.back(), "Monde");
  cx.DestroyWindow();
}

TEST_F(ControlsWrappers, ImageListObject) {
  CImageList il;
  EXPECT_EQ(il.GetSafeHandle(), nullptr);
  ASSERT_TRUE(il.Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 2));
  CBitmap bm;
  ASSERT_TRUE(bm.CreateBitmap(8, 4, 1, 32, nullptr));
  EXPECT_EQ(il.Add(&bm, RGB(255, 0, 255)), 0);
  EXPECT_EQ(il.GetImageCount(), 2);
  EXPECT_EQ(CImageList::FromHandle(il.GetSafeHandle()), &il);
  HIMAGELIST h = il.Detach();
  EXPECT_EQ(il.GetSafeHandle(), nullptr);
  CImageList* temp = CImageList::FromHandle(h);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->GetImageCount(), 2);
  EXPECT_FALSE(temp->DeleteImageList());  // a temporary object never destroys the list
  CImageList other;
  EXPECT_TRUE(other.Attach(h));
  EXPECT_TRUE(other.Remove(-1));
  EXPECT_EQ(other.GetImageCount(), 0);
  EXPECT_TRUE(other.DeleteImageList());
  EXPECT_EQ(ImageList_GetImageCount(h), 0);
  EXPECT_FALSE(il.Create(4711, 16, 1, CLR_NONE));
}

TEST_F(ControlsWrappers, BarsAndProgress) {
  CProgressCtrl p;
  ASSERT_TRUE(p.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 30), &parent, 8));
  p.SetRange32(0, 10);
  p.SetPos(4);
  p.SetStep(3);
  p.StepIt();
  EXPECT_EQ(p.GetPos(), 7);
  int lo = 1, hi = 1;
  p.GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 10);

  CStatusBarCtrl sb;
  ASSERT_TRUE(sb.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &parent, 9));
  int parts[2] = {100, -1};
  EXPECT_TRUE(sb.SetParts(2, parts));
  EXPECT_TRUE(sb.SetText("Ready", 1, 0));
  int type = -1;
  EXPECT_STREQ(static_cast<LPCSTR>(sb.GetText(1, &type)), "Ready");
  EXPECT_EQ(type, 0);
  int h = 0, v = 0, sp = 0;
  EXPECT_TRUE(sb.GetBorders(h, v, sp));
  EXPECT_EQ(v, 2);

  CToolBarCtrl tb;
  ASSERT_TRUE(tb.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE, CRect(0, 40, 300, 70), &parent, 10));
  TBBUTTON b{0, 500, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, -1};
  EXPECT_TRUE(tb.AddButtons(1, &b));
  EXPECT_EQ(tb.GetButtonCount(), 1);
  EXPECT_EQ(tb.CommandToIndex(500), 0);
  EXPECT_EQ(tb.AddString(123), -1);  // resource strings are not reachable here

  CReBarCtrl rb;
  ASSERT_TRUE(rb.Create(WS_CHILD | WS_VISIBLE | CCS_NODIVIDER, CRect(0, 0, 0, 0), &parent, 11));
  REBARBANDINFO band{};
  band.cbSize = sizeof(band);
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE;
  band.hwndChild = tb.GetSafeHwnd();
  band.cyMinChild = 26;
  band.cxMinChild = 100;
  EXPECT_TRUE(rb.InsertBand(static_cast<UINT>(-1), &band));
  EXPECT_EQ(rb.GetBandCount(), 1u);
  EXPECT_EQ(rb.GetRowHeight(0), 26u);
  EXPECT_EQ(tb.GetParent()->GetSafeHwnd(), rb.GetSafeHwnd());
  rb.DestroyWindow();
  sb.DestroyWindow();
  p.DestroyWindow();
}

}  // namespace
