/*
 * Runs list boxes, combo boxes and extended combo boxes through window messages and simulated
 * mouse and keyboard input, then compares their state with the notifications their parent
 * received. The recorded notes and draw requests are shared globals, so a test clears them just
 * before the step it wants to observe. A hook on the parent lets some tests answer measuring
 * requests. Within a test the steps build on each other: selection, scroll position and item order
 * carry over, so inserting or moving a step changes later expected values.
 */
#include <cstring>

#include "ctltest.h"

namespace {

using ctltest::ControlTest;
namespace tk = qv::testkit;

class ListComboTest : public ControlTest {
 protected:
  // The message is a parameter so that the same helper fills list boxes with LB_ADDSTRING and
  // combo boxes with CB_ADDSTRING.
  void add(HWND h, UINT msg, std::initializer_list<const char*> items) {
    for (const char* s : items) SendMessageA(h, msg, 0, reinterpret_cast<LPARAM>(s));
  }
  // LB_GETTEXT takes no buffer size, so item texts must stay under 64 characters here. The buffer
  // starts zeroed, so if nothing is copied the result is an empty string.
  std::string lb_text(HWND h, int i) {
    char buf[64] = {};
    SendMessageA(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  // Asks about item 0, which is enough for lists whose rows share one height.
  int item_height(HWND h) { return static_cast<int>(SendMessageA(h, LB_GETITEMHEIGHT, 0, 0)); }
};

TEST_F(ListComboTest, ListBoxStringsSortAndFind) {
  HWND l = make(WC_LISTBOX, LBS_NOTIFY | LBS_SORT | WS_BORDER, 10, 10, 120, 100, 11);
  // Sorting ignores case: "Apple" comes before "banana" and "pear", although the strings are added
  // in another order.
  add(l, LB_ADDSTRING, {"pear", "Apple", "banana"});
  EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(lb_text(l, 0), "Apple");
  EXPECT_EQ(lb_text(l, 2), "pear");
  EXPECT_EQ(SendMessageA(l, LB_GETTEXTLEN, 1, 0), 6);
  // A start index of -1 searches from the top. LB_FINDSTRING accepts a prefix in any case, while
  // the exact search below needs the whole string, so "ban" does not match "banana".
  EXPECT_EQ(SendMessageA(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BAN")), 1);
  EXPECT_EQ(SendMessageA(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ban")), LB_ERR);
  EXPECT_EQ(SendMessageA(l, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("p")), 2);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zzz")), 0);  // no sorting on insert
  // The selection stays with its item: "pear" was at 2 and the insertion above it moved it to 3.
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 3);
  SendMessageA(l, LB_SETITEMDATA, 1, 1234);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 1, 0), 1234);
  // The return value is the number of items left. The data set on "Apple" at index 1 moves with it
  // to index 0.
  EXPECT_EQ(SendMessageA(l, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 0, 0), 1234);
  // The index must be rejected before the buffer is touched, because the buffer is null.
  EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(nullptr)), LB_ERR);
  // An index out of range returns an error and also clears the selection, as the next check shows.
  EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, 7, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageA(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListComboTest, ListBoxMouseKeysAndNotifications) {
  HWND l = make(WC_LISTBOX, LBS_NOTIFY | WS_VSCROLL, 10, 10, 120, 60, 11);
  for (int i = 0; i < 20; ++i) {
    std::string s = "item " + std::to_string(i);
    SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  int ih = item_height(l);
  ASSERT_GT(ih, 0);
  // One and a half row heights down is the middle of the second row, which is item 1.
  click(l, 5, ih + ih / 2);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), l);
  // The click gives the list the focus before it changes the selection, and the notifications
  // arrive in that order.
  EXPECT_EQ(codes(), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));
  ctltest::g_notes.clear();
  // Down goes from item 1 to 2 and End jumps to 19, so each key causes one selection change.
  tk::press_key(VK_DOWN);
  tk::press_key(VK_END);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 19);
  EXPECT_EQ(codes(), (std::vector<UINT>{LBN_SELCHANGE, LBN_SELCHANGE}));
  EXPECT_GT(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 10);  // scrolled to show the last item
  RECT r{};
  SendMessageA(l, LB_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&r));
  RECT cr;
  GetClientRect(l, &cr);
  EXPECT_LE(r.bottom, cr.bottom);
  // The low word is the item index. A zero high word says that the point lies inside the client
  // area.
  DWORD hit = static_cast<DWORD>(SendMessageA(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, r.top + 1)));
  EXPECT_EQ(LOWORD(hit), 19);
  EXPECT_EQ(HIWORD(hit), 0);
  SendMessageA(l, LB_SETTOPINDEX, 0, 0);
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 0);
  // The pointer is put over the list before the wheel turns. One notch scrolls three lines, taking
  // the top index from 0 to 3.
  tk::move_to(at(l, 5, 5).x, at(l, 5, 5).y);
  tk::wheel(-WHEEL_DELTA);
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 3);
  ctltest::g_notes.clear();
  // The list is still scrolled by three, so the first visible row is item 3 and not item 0.
  POINT p = at(l, 5, ih / 2);
  tk::double_click(p.x, p.y);
  // Only the last code is compared, since the first press of a double click can send notifications
  // of its own.
  EXPECT_EQ(codes().back(), static_cast<UINT>(LBN_DBLCLK));
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(ListComboTest, ListBoxScrollBarArrowsPagesAndThumb) {
  HWND l = make(WC_LISTBOX, WS_VSCROLL, 10, 10, 120, 100, 11);
  for (int i = 0; i < 40; ++i) SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
  RECT cr;
  GetClientRect(l, &cr);
  // The scroll bar is outside the client area, so its middle is half a bar width to the right of
  // the client edge.
  int bar_x = cr.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
  int arrow = GetSystemMetrics(SM_CXVSCROLL);
  click(l, bar_x, cr.bottom - arrow / 2);  // the down arrow: one line
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 1);
  click(l, bar_x, arrow / 2);  // the up arrow
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 0);
  // Two pixels above the down arrow is still on the track, and with the list at the top the thumb
  // is well above that point.
  click(l, bar_x, cr.bottom - arrow - 2);  // the track below the thumb: one page
  int page = static_cast<int>(SendMessageA(l, LB_GETTOPINDEX, 0, 0));
  EXPECT_GT(page, 3);
  // Going back to the top puts the thumb directly below the up arrow, where the drag grabs it. The
  // drag ends 50 pixels below the client area, so the position has to stop at the last page.
  SendMessageA(l, LB_SETTOPINDEX, 0, 0);
  // Drag the thumb from the top of the track to its bottom: the last page shows.
  tk::drag(at(l, bar_x, arrow + 2), at(l, bar_x, cr.bottom + 50));
  RECT last;
  SendMessageA(l, LB_GETITEMRECT, 39, reinterpret_cast<LPARAM>(&last));
  EXPECT_LE(last.bottom, cr.bottom);
  EXPECT_GT(last.top, 0);
  // Once the button is released the list must not keep the mouse capture.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListComboTest, ListBoxMultipleAndExtendedSelection) {
  HWND m = make(WC_LISTBOX, LBS_NOTIFY | LBS_MULTIPLESEL, 10, 10, 120, 100, 11);
  add(m, LB_ADDSTRING, {"a", "b", "c", "d"});
  int ih = item_height(m);
  // With LBS_MULTIPLESEL a click toggles one row and leaves the others alone. Items 0 and 2 get
  // selected, and the second click on item 0 leaves only item 2.
  click(m, 5, ih / 2);
  click(m, 5, 2 * ih + ih / 2);
  EXPECT_EQ(SendMessageA(m, LB_GETSELCOUNT, 0, 0), 2);
  click(m, 5, ih / 2);
  EXPECT_EQ(SendMessageA(m, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(m, LB_GETSEL, 2, 0), 1);

  HWND x = make(WC_LISTBOX, LBS_NOTIFY | LBS_EXTENDEDSEL, 150, 10, 120, 100, 12);
  add(x, LB_ADDSTRING, {"a", "b", "c", "d", "e"});
  // The plain click sets the anchor at item 0, so the Shift click on item 3 selects the range 0 to
  // 3, which is four items.
  click(x, 5, ih / 2);
  tk::key_down(VK_SHIFT);
  click(x, 5, 3 * ih + ih / 2);
  tk::key_up(VK_SHIFT);
  int items[8] = {};
  EXPECT_EQ(SendMessageA(x, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 4);
  EXPECT_EQ(items[3], 3);
  tk::key_down(VK_CONTROL);
  // A Ctrl click toggles a single row, here taking item 1 out of the range and leaving three.
  click(x, 5, ih + ih / 2);
  tk::key_up(VK_CONTROL);
  EXPECT_EQ(SendMessageA(x, LB_GETSELCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(x, LB_GETSEL, 1, 0), 0);
  // LB_SETCURSEL is for single-selection lists, so it fails here even though index 0 exists.
  EXPECT_EQ(SendMessageA(x, LB_SETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListComboTest, OwnerDrawListMeasuresAndDraws) {
  // The hook must be in place before the list is created, because a fixed-height owner-draw list
  // asks for its row height during creation. An empty result passes a message on to the normal
  // handling.
  ctltest::g_parent_hook = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 21;
      return TRUE;
    }
    return std::nullopt;
  };
  HWND l = make(WC_LISTBOX, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 10, 10, 120, 100, 13);
  EXPECT_EQ(item_height(l), 21);
  add(l, LB_ADDSTRING, {"one", "two"});
  SendMessageA(l, LB_SETCURSEL, 1, 0);
  // Earlier draw requests are dropped so that exactly one paint of the two rows is counted. Row 1
  // starts at 21, one measured row height down.
  ctltest::g_draws.clear();
  tk::run_until_idle();
  ASSERT_EQ(ctltest::g_draws.size(), 2u);
  EXPECT_EQ(ctltest::g_draws[1].CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(ctltest::g_draws[1].itemID, 1u);
  EXPECT_EQ(ctltest::g_draws[1].rcItem.top, 21);
  EXPECT_TRUE(ctltest::g_draws[1].itemState & ODS_SELECTED);
  EXPECT_FALSE(ctltest::g_draws[0].itemState & ODS_SELECTED);
}

TEST_F(ListComboTest, VariableHeightItemsAreMeasuredOneByOne) {
  // Variable-height lists ask for the height of each item as it is added, so the hook has to be
  // set before the first LB_ADDSTRING.
  ctltest::g_parent_hook = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      mis->itemHeight = 10 + static_cast<UINT>(mis->itemData) * 5;  // item data 1, 2, 3...
      return TRUE;
    }
    return std::nullopt;
  };
  HWND l = make(WC_LISTBOX, LBS_OWNERDRAWVARIABLE, 10, 10, 120, 100, 14);
  // Without LBS_HASSTRINGS the lParam is stored as item data and not read as a string. The heights
  // become 10 + 5 * 1 = 15, then 20 and 25.
  for (LPARAM d : {1, 2, 3}) SendMessageA(l, LB_ADDSTRING, 0, d);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMHEIGHT, 0, 0), 15);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMHEIGHT, 2, 0), 25);
  RECT r{};
  SendMessageA(l, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 15 + 20);
  EXPECT_EQ(r.bottom, 15 + 20 + 25);
  // Item 2 spans 35 to 60, so y = 36 is just inside it. Dividing by one common row height would
  // give the wrong item.
  DWORD hit = static_cast<DWORD>(SendMessageA(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 36)));
  EXPECT_EQ(LOWORD(hit), 2);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 1, 0), 2);  // no strings: the data is the item
}

TEST_F(ListComboTest, DropDownListWithTheMouse) {
  HWND c = make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 120, 150, 21);
  add(c, CB_ADDSTRING, {"red", "green", "blue"});
  RECT wr;
  GetWindowRect(c, &wr);
  // The height of 150 given at creation includes the dropped list. The closed control shrinks to
  // its selection field.
  EXPECT_LT(wr.bottom - wr.top, 40);  // only the selection field
  ctltest::g_notes.clear();
  click(c, 10, 5);
  EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(codes(), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN}));
  HWND list = nullptr;
  // The open list holds the mouse capture, so GetCapture supplies its handle. The loop body runs
  // at most once.
  for (HWND w = GetCapture(); w; w = nullptr) list = w;
  ASSERT_NE(list, nullptr);
  char cls[16] = {};
  GetClassNameA(list, cls, sizeof(cls));
  EXPECT_STREQ(cls, "ComboLBox");
  int ih = static_cast<int>(SendMessageA(c, CB_GETITEMHEIGHT, 0, 0));
  ctltest::g_notes.clear();
  POINT p = qv::testkit::client_point(list, 5, ih + ih / 2);
  tk::move_to(p.x, p.y);
  tk::click(p.x, p.y);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
  // With the mouse the list closes before CBN_SELCHANGE is sent. With the keyboard, in the next
  // test, the change is reported while the list is still open.
  EXPECT_EQ(codes(), (std::vector<UINT>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  char buf[32] = {};
  GetWindowTextA(c, buf, sizeof(buf));
  EXPECT_STREQ(buf, "green");

  // A click outside the open list cancels it.
  click(c, 10, 5);
  ctltest::g_notes.clear();
  // The point is 300 pixels right of the combo's left edge, past its width of 120. Closing this
  // way keeps the earlier choice, item 1.
  tk::click(wr.left + 300, wr.top + 200);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(codes(), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ListComboTest, DropDownListWithKeys) {
  HWND c = make(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 10, 120, 150, 21);
  add(c, CB_ADDSTRING, {"red", "green", "blue"});
  SetFocus(c);
  ctltest::g_notes.clear();
  // Nothing is selected at first, so the first Down selects item 0 and the second item 1, all with
  // the list closed.
  tk::press_key(VK_DOWN);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 0);
  tk::press_key(VK_DOWN);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(codes(), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELCHANGE}));
  ctltest::g_notes.clear();
  tk::press_key(VK_F4);
  EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  tk::press_key(VK_DOWN);
  tk::press_key(VK_RETURN);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
  // The Down key in the open list sends CBN_SELCHANGE at once. Return then only confirms the
  // choice and closes the list.
  EXPECT_EQ(codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  tk::key_down(VK_MENU);
  tk::press_key(VK_DOWN);
  tk::key_up(VK_MENU);
  EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  tk::press_key(VK_ESCAPE);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  char buf[32] = {};
  // The return value is the text length without the terminator.
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 3);
  EXPECT_STREQ(buf, "red");
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 1, 0), 5);
  EXPECT_EQ(SendMessageA(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BLUE")), 2);
  // As with the list box, an index out of range fails and clears the selection.
  EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ListComboTest, DropDownWithEdit) {
  HWND c = make(WC_COMBOBOX, CBS_DROPDOWN, 10, 10, 120, 150, 22);
  add(c, CB_ADDSTRING, {"alpha", "beta"});
  SetFocus(c);
  ctltest::g_notes.clear();
  tk::type_text("al");
  auto v = codes();
  // Two typed letters send CBN_EDITUPDATE and CBN_EDITCHANGE each, which makes four notes.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], static_cast<UINT>(CBN_EDITUPDATE));
  EXPECT_EQ(v[1], static_cast<UINT>(CBN_EDITCHANGE));
  char buf[32] = {};
  GetWindowTextA(c, buf, sizeof(buf));
  EXPECT_STREQ(buf, "al");
  // The start goes in the low word and the end in the high word, and CB_GETEDITSEL packs its
  // answer the same way.
  SendMessageA(c, CB_SETEDITSEL, 0, MAKELPARAM(0, 1));
  DWORD sel = static_cast<DWORD>(SendMessageA(c, CB_GETEDITSEL, 0, 0));
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_EQ(HIWORD(sel), 1);
  ctltest::g_notes.clear();
  tk::press_key(VK_DOWN);  // arrows in the edit change the list selection
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(codes(), std::vector<UINT>{CBN_SELCHANGE});  // no edit change: the user typed nothing
  GetWindowTextA(c, buf, sizeof(buf));
  EXPECT_STREQ(buf, "alpha");
  SendMessageA(c, CB_LIMITTEXT, 2, 0);
}

// A simple combo box: an edit above a list that is always shown; a click in
// the list selects at once, arrows in the edit move the selection.
TEST_F(ListComboTest, SimpleComboBox) {
  HWND c = make(WC_COMBOBOX, CBS_SIMPLE, 10, 10, 120, 150, 23);
  ASSERT_NE(c, nullptr);
  add(c, CB_ADDSTRING, {"alpha", "beta", "gamma"});
  RECT wr;
  GetWindowRect(c, &wr);
  // Unlike the drop-down kinds, this style has no closed state to shrink to, so the full creation
  // height remains.
  EXPECT_EQ(wr.bottom - wr.top, 150);  // keeps its height
  HWND list = nullptr, edit = nullptr;
  // The list is a child of the combo here, so both inner windows can be found by walking the
  // children and comparing class names.
  for (HWND k = GetWindow(c, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(k, cls, sizeof cls);
    if (strcmp(cls, "ComboLBox") == 0) list = k;
    if (strcmp(cls, "Edit") == 0) edit = k;
  }
  ASSERT_NE(list, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  // The request to show the list succeeds, yet the dropped state stays FALSE, since this list is
  // always visible and never drops.
  EXPECT_TRUE(SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0));
  EXPECT_EQ(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  RECT er, lr;
  GetWindowRect(edit, &er);
  GetWindowRect(list, &lr);
  // The edit has to end where the list begins or above it, so the two must not overlap.
  EXPECT_LE(er.bottom, lr.top);
  int ih = item_height(list);
  ctltest::g_notes.clear();
  // The window rectangle is already in screen coordinates. One and a half rows plus 2 pixels for
  // the top edge falls in the second row.
  tk::click(lr.left + 10, lr.top + 2 + ih + ih / 2);  // the second item
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
  // No list opens or closes, so there are no CBN_SELENDOK or CBN_CLOSEUP notes as in the drop-down
  // case.
  EXPECT_EQ(codes(), std::vector<UINT>{CBN_SELCHANGE});
  char buf[32] = {};
  GetWindowTextA(c, buf, sizeof buf);
  EXPECT_STREQ(buf, "beta");
  // Focus is given to the combo itself and the arrow key still moves the selection, from item 1 to
  // 2, and updates the text.
  SetFocus(c);
  tk::press_key(VK_DOWN);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
  GetWindowTextA(c, buf, sizeof buf);
  EXPECT_STREQ(buf, "gamma");
}

TEST_F(ListComboTest, OwnerDrawComboSendsComboDrawItems) {
  HWND c = make(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 10, 120, 150, 23);
  add(c, CB_ADDSTRING, {"one", "two"});
  SendMessageA(c, CB_SETCURSEL, 1, 0);
  ctltest::g_draws.clear();
  tk::run_until_idle();
  ASSERT_FALSE(ctltest::g_draws.empty());
  // The request must carry the combo's type and id, not those of an inner list. The last one is
  // inspected because the number of draws is left open.
  EXPECT_EQ(ctltest::g_draws.back().CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(ctltest::g_draws.back().CtlID, 23u);
  EXPECT_EQ(ctltest::g_draws.back().itemID, 1u);
  char buf[8] = {};
  // CBS_HASSTRINGS keeps the texts although the owner draws them, so the string can be read back
  // with its length of 3.
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf)), 3);
}

}  // namespace

namespace {

// Tests the extended combo box, a window that wraps an ordinary combo box and answers both CBEM_
// and CB_ messages.
class ComboExTest : public ctltest::ControlTest {};

TEST_F(ComboExTest, ItemsImagesAndInnerControls) {
  HWND cx = make(WC_COMBOBOXEX, CBS_DROPDOWNLIST, 10, 10, 150, 120, 30);
  ASSERT_NE(cx, nullptr);
  HWND combo = reinterpret_cast<HWND>(SendMessageA(cx, CBEM_GETCOMBOCONTROL, 0, 0));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(GetParent(combo), cx);
  EXPECT_EQ(SendMessageA(cx, CBEM_GETEDITCONTROL, 0, 0), 0);  // a drop-down list has no edit
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
  // The previous image list is returned, and there is none yet.
  EXPECT_EQ(SendMessageA(cx, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il)), 0);
  EXPECT_EQ(SendMessageA(cx, CBEM_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(il));
  // The images are 16 pixels high, and setting the list must make the rows tall enough for them
  // with at least 2 pixels to spare.
  EXPECT_GE(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0), 18);

  COMBOBOXEXITEMA item{};
  item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
  // Index -1 appends. The list is empty, so the item lands at 0.
  item.iItem = -1;
  item.pszText = const_cast<char*>("Articles");
  item.iImage = 0;
  item.iSelectedImage = 1;
  item.iIndent = 1;
  item.lParam = 55;
  EXPECT_EQ(SendMessageA(cx, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), 0);
  // The same structure is reused with a real index, so "Atlas" goes in front and "Articles" moves
  // to index 1.
  item.iItem = 0;
  item.pszText = const_cast<char*>("Atlas");
  item.lParam = 66;
  EXPECT_EQ(SendMessageA(cx, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(SendMessageA(cx, CB_GETCOUNT, 0, 0), 2);

  char buf[50] = {};
  COMBOBOXEXITEMA got{};
  got.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM | CBEIF_INDENT;
  got.iItem = 1;
  // The caller supplies the text buffer and its size. The mask chooses which fields are filled in.
  got.pszText = buf;
  got.cchTextMax = sizeof(buf);
  EXPECT_TRUE(SendMessageA(cx, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_STREQ(buf, "Articles");
  EXPECT_EQ(got.lParam, 55);
  EXPECT_EQ(got.iSelectedImage, 1);
  EXPECT_EQ(got.iIndent, 1);
  got.iItem = 5;
  EXPECT_FALSE(SendMessageA(cx, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&got)));

  COMBOBOXEXITEMA set{};
  // Only the fields named in the mask are changed, so this gives item 0 a new text and nothing
  // else.
  set.mask = CBEIF_TEXT;
  set.iItem = 0;
  set.pszText = const_cast<char*>("Maps");
  EXPECT_TRUE(SendMessageA(cx, CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
  SendMessageA(cx, CB_SETCURSEL, 0, 0);
  GetWindowTextA(cx, buf, sizeof(buf));
  EXPECT_STREQ(buf, "Maps");
  ctltest::g_notes.clear();
  // Keyboard input goes to the inner combo, which does the selecting.
  SetFocus(combo);
  qv::testkit::press_key(VK_DOWN);
  EXPECT_EQ(SendMessageA(cx, CB_GETCURSEL, 0, 0), 1);
  bool saw = false;
  for (auto& n : ctltest::g_notes)
    if (n.message == WM_COMMAND && n.code == CBN_SELCHANGE && n.id == 30) saw = true;
  EXPECT_TRUE(saw);
  // The return value is the number of items left. "Articles" moves down to index 0.
  EXPECT_EQ(SendMessageA(cx, CBEM_DELETEITEM, 0, 0), 1);
  got.iItem = 0;
  // The structure still points at buf, which held "Maps" until now, so the text compared next must
  // come from this call.
  EXPECT_TRUE(SendMessageA(cx, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_STREQ(buf, "Articles");
  // The control goes first because it still refers to the image list, which the test owns and
  // frees itself.
  DestroyWindow(cx);
  ImageList_Destroy(il);
}

}  // namespace
