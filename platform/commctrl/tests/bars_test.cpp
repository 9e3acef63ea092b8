/*
 * Drives progress bars, status bars, toolbars, rebars and scroll bars through their window
 * messages and checks the replies, geometry, pixels and parent notifications. Tests create
 * controls with the shared fixture's make and send input through the testkit helpers. Painting is
 * deferred, so a test runs the queue until idle before it reads pixels or drawing records. Where
 * the parent's answer matters, a hook is installed; it is a lambda without captures, so what it
 * sees goes into static locals.
 */
#include <cstring>

#include "ctltest.h"

namespace {

using ctltest::ControlTest;
namespace tk = qv::testkit;

class BarsTest : public ControlTest {};

// Most setters return the previous value, so many of these checks look at the state before the
// call and a following get looks at the state after it.
TEST_F(BarsTest, ProgressRangeStepAndClamp) {
  HWND p = make(PROGRESS_CLASS, 0, 10, 10, 200, 16, 1);
  // The range in force before the call is 0 to 100, returned with the minimum in the low word.
  EXPECT_EQ(SendMessageA(p, PBM_SETRANGE, 0, MAKELPARAM(0, 50)), MAKELONG(0, 100));
  EXPECT_EQ(SendMessageA(p, PBM_SETPOS, 20, 0), 0);
  // Returns the old position 20, while the position itself moves to 25.
  EXPECT_EQ(SendMessageA(p, PBM_DELTAPOS, 5, 0), 20);
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 25);
  SendMessageA(p, PBM_SETPOS, 500, 0);
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 50);
  SendMessageA(p, PBM_SETRANGE32, 10, 1000);
  // Position 0 is below the new minimum and is raised to 10.
  SendMessageA(p, PBM_SETPOS, 0, 0);
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 10);
  EXPECT_EQ(SendMessageA(p, PBM_SETSTEP, 100, 0), 10);
  // The step of 100 starts at 10: the old position is returned and the bar moves to 110.
  EXPECT_EQ(SendMessageA(p, PBM_STEPIT, 0, 0), 10);
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 110);
  PBRANGE r{};
  SendMessageA(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.iHigh, 1000);
  SendMessageA(p, PBM_SETPOS, 1000, 0);
  tk::run_until_idle();
  // A pixel close to the right end of a 200 pixel bar is highlighted when the bar is nearly or
  // completely full.
  EXPECT_EQ(tk::client_pixel(p, 196, 8), GetSysColor(COLOR_HIGHLIGHT));  // full
  SendMessageA(p, PBM_SETPOS, 10, 0);
  tk::run_until_idle();
  // The position equals the minimum, so even the middle has the background colour.
  EXPECT_EQ(tk::client_pixel(p, 100, 8), GetSysColor(COLOR_BTNFACE));  // empty
}

TEST_F(BarsTest, StatusBarPartsTextAndPlacement) {
  // Created with zero size, since the bar takes its place and width from the parent.
  HWND sb = make(STATUSCLASSNAME, SBARS_SIZEGRIP, 0, 0, 0, 0, 0xE801, "Ready");
  RECT wr, pr;
  GetWindowRect(sb, &wr);
  GetClientRect(parent, &pr);
  POINT o{0, 0};
  // GetWindowRect gives screen coordinates, so the parent's client origin is needed to compare the
  // two bottoms.
  ClientToScreen(parent, &o);
  EXPECT_EQ(wr.bottom - o.y, pr.bottom);  // at the bottom of its parent
  EXPECT_EQ(wr.right - wr.left, pr.right);
  // Right edges, not widths. The -1 lets the last part reach the end of the bar.
  int rights[3] = {100, 250, -1};
  EXPECT_TRUE(SendMessageA(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
  int got[3] = {};
  EXPECT_EQ(SendMessageA(sb, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(got)), 3);
  EXPECT_EQ(got[1], 250);
  RECT r0{}, r1{}, r2{};
  SendMessageA(sb, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessageA(sb, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&r1));
  SendMessageA(sb, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&r2));
  int borders[3] = {};
  SendMessageA(sb, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  EXPECT_EQ(r0.left, 0);
  EXPECT_EQ(r0.right, 100);
  // The third border value is the gap between parts, so part 1 starts that far after the right
  // edge of part 0.
  EXPECT_EQ(r1.left, 100 + borders[2]);
  EXPECT_EQ(r1.right, 250);
  EXPECT_EQ(r0.top, borders[1]);
  EXPECT_LE(r2.right, pr.right - 10);  // the size grip keeps its corner
  // There are three parts, so index 3 is out of range and must fail.
  EXPECT_FALSE(SendMessageA(sb, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&r0)));

  // The part index and the drawing style travel together in wParam.
  SendMessageA(sb, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("Pane two"));
  char buf[32] = {};
  LRESULT r = SendMessageA(sb, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Pane two");
  // The reply packs the text length in the low word and the style in the high word.
  EXPECT_EQ(LOWORD(r), 8);
  EXPECT_EQ(HIWORD(r), SBT_POPOUT);
  EXPECT_EQ(LOWORD(SendMessageA(sb, SB_GETTEXTLENGTH, 0, 0)), 5);  // the window text went to part 0

  ctltest::g_draws.clear();
  // For an owner-drawn part the last argument is not text but a value handed back unchanged as
  // itemData when the part is drawn.
  SendMessageA(sb, SB_SETTEXT, 2 | SBT_OWNERDRAW, 77);
  tk::run_until_idle();
  ASSERT_FALSE(ctltest::g_draws.empty());
  EXPECT_EQ(ctltest::g_draws.back().itemID, 2u);
  EXPECT_EQ(ctltest::g_draws.back().itemData, 77u);

  // The parent grows: the bar follows on WM_SIZE.
  SetWindowPos(parent, nullptr, 0, 0, 500, 360, SWP_NOMOVE | SWP_NOZORDER);
  // Both size arguments are zero: the bar has to take its size from the parent, not from the
  // message.
  SendMessageA(sb, WM_SIZE, 0, 0);
  GetWindowRect(sb, &wr);
  GetClientRect(parent, &pr);
  EXPECT_EQ(wr.right - wr.left, pr.right);
  // Simple mode shows one part across the whole width, whatever parts were set.
  SendMessageA(sb, SB_SIMPLE, TRUE, 0);
  SendMessageA(sb, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&r0));
  EXPECT_EQ(r0.right, pr.right);
}

// Toolbar tests share one bar with a push button (100), a separator, a drop-down (101) and a check
// button (102). At default sizes their left edges are 0, 23, 29 and 52, and the bar's content ends
// at 75.
class ToolbarTest : public ControlTest {
 protected:
  HWND make_toolbar(DWORD style) {
    // These styles keep the bar at the given place and size, so coordinates in the tests do not
    // depend on the parent.
    HWND tb = make(TOOLBARCLASSNAME, style | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0, 0, 300, 30, 50);
    // Sent before the buttons are added, because the record size decides how the array is read.
    SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON b[4] = {};
    b[0] = {0, 100, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, -1};
    // For a separator the first field is its width, here 6 pixels.
    b[1] = {6, 0, 0, BTNS_SEP, {}, 0, -1};
    b[2] = {1, 101, TBSTATE_ENABLED, BTNS_DROPDOWN, {}, 0, -1};
    b[3] = {2, 102, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, -1};
    EXPECT_TRUE(SendMessageA(tb, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(b)));
    return tb;
  }
};

TEST_F(ToolbarTest, GeometryAndHitTest) {
  HWND tb = make_toolbar(TBSTYLE_FLAT);
  EXPECT_EQ(SendMessageA(tb, TB_BUTTONCOUNT, 0, 0), 4);
  DWORD size = static_cast<DWORD>(SendMessageA(tb, TB_GETBUTTONSIZE, 0, 0));
  // No image list is set, so the size comes from the 16 by 15 default bitmap plus 7 each way.
  EXPECT_EQ(LOWORD(size), 23);
  EXPECT_EQ(HIWORD(size), 22);
  RECT r0{}, r1{}, r2{};
  SendMessageA(tb, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessageA(tb, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  EXPECT_TRUE(SendMessageA(tb, TB_GETRECT, 101, reinterpret_cast<LPARAM>(&r2)));
  EXPECT_EQ(r0.right - r0.left, 23);
  EXPECT_EQ(r1.right - r1.left, 6);  // a separator's width is its image field
  // 23 for the first button plus 6 for the separator.
  EXPECT_EQ(r2.left, 29);
  POINT p{r2.left + 3, 5};
  EXPECT_EQ(SendMessageA(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)), 2);
  p = {r1.left + 1, 5};
  // The separator at index 1 answers -2; the test relies on the sign alone.
  EXPECT_LT(SendMessageA(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)), 0);
  EXPECT_EQ(SendMessageA(tb, TB_COMMANDTOINDEX, 102, 0), 3);
  SIZE max{};
  SendMessageA(tb, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max));
  EXPECT_EQ(max.cx, 23 + 6 + 23 + 23);
  SendMessageA(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  SendMessageA(tb, TB_GETRECT, 101, reinterpret_cast<LPARAM>(&r2));
  // The separate arrow adds its 14 pixels to the drop-down's width.
  EXPECT_EQ(r2.right - r2.left, 23 + 14);
  TBBUTTON got{};
  EXPECT_TRUE(SendMessageA(tb, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.idCommand, 102);
  EXPECT_EQ(got.iBitmap, 2);
  EXPECT_FALSE(SendMessageA(tb, TB_GETBUTTON, 9, reinterpret_cast<LPARAM>(&got)));
  EXPECT_TRUE(SendMessageA(tb, TB_DELETEBUTTON, 1, 0));
  // With the separator gone, the drop-down moves from index 2 to 1.
  EXPECT_EQ(SendMessageA(tb, TB_COMMANDTOINDEX, 101, 0), 1);
}

TEST_F(ToolbarTest, ClicksChecksAndStates) {
  HWND tb = make_toolbar(TBSTYLE_FLAT);
  RECT r{};
  SendMessageA(tb, TB_GETRECT, 100, reinterpret_cast<LPARAM>(&r));
  click(tb, r.left + 5, r.top + 5);
  ASSERT_EQ(codes(WM_COMMAND).size(), 1u);
  for (auto& n : ctltest::g_notes)
    if (n.message == WM_COMMAND) {
      EXPECT_EQ(n.id, 100);
    }
  SendMessageA(tb, TB_GETRECT, 102, reinterpret_cast<LPARAM>(&r));
  // A click toggles a check button, so this first one turns it on.
  click(tb, r.left + 5, r.top + 5);
  EXPECT_TRUE(SendMessageA(tb, TB_ISBUTTONCHECKED, 102, 0));
  EXPECT_TRUE(SendMessageA(tb, TB_GETSTATE, 102, 0) & TBSTATE_CHECKED);
  SendMessageA(tb, TB_CHECKBUTTON, 102, FALSE);
  EXPECT_FALSE(SendMessageA(tb, TB_ISBUTTONCHECKED, 102, 0));
  SendMessageA(tb, TB_ENABLEBUTTON, 100, FALSE);
  // Earlier clicks left commands in the record. It is emptied so that the disabled button has to
  // account for any new one.
  ctltest::g_notes.clear();
  SendMessageA(tb, TB_GETRECT, 100, reinterpret_cast<LPARAM>(&r));
  click(tb, r.left + 5, r.top + 5);
  EXPECT_TRUE(codes(WM_COMMAND).empty());
  // An unknown id gives -1, which differs from a button whose state is 0.
  EXPECT_EQ(SendMessageA(tb, TB_GETSTATE, 999, 0), -1);
  TBBUTTONINFOA bi{};
  bi.cbSize = sizeof(bi);
  bi.dwMask = TBIF_TEXT | TBIF_LPARAM;
  bi.pszText = const_cast<char*>("Text");
  bi.lParam = 42;
  EXPECT_TRUE(SendMessageA(tb, TB_SETBUTTONINFO, 101, reinterpret_cast<LPARAM>(&bi)));
  char buf[16] = {};
  TBBUTTONINFOA gi{};
  gi.cbSize = sizeof(gi);
  gi.dwMask = TBIF_TEXT | TBIF_LPARAM | TBIF_COMMAND;
  gi.pszText = buf;
  gi.cchText = sizeof(buf);
  // Reading returns the button's index, not TRUE, and 101 is at index 2.
  EXPECT_EQ(SendMessageA(tb, TB_GETBUTTONINFO, 101, reinterpret_cast<LPARAM>(&gi)), 2);
  EXPECT_STREQ(buf, "Text");
  EXPECT_EQ(gi.lParam, 42u);
}

// The extended arrow style is not set, so a press anywhere on the drop-down notifies the parent.
TEST_F(ToolbarTest, DropDownNotifiesInsteadOfCommand) {
  HWND tb = make_toolbar(TBSTYLE_FLAT);
  static int dropped_id = 0;
  static bool pressed_during = false;
  static HWND tbh = nullptr;
  tbh = tb;
  ctltest::g_parent_hook = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TBN_DROPDOWN) {
      auto* nm = reinterpret_cast<NMTOOLBARA*>(l);
      dropped_id = nm->iItem;
      // Asks the toolbar from inside its own notification. The pressed state must already be set
      // then, and be gone after the parent returns.
      pressed_during = SendMessageA(tbh, TB_ISBUTTONPRESSED, nm->iItem, 0) != 0;
      ctltest::g_notes.push_back({m, nm->iItem, nm->hdr.code});
      // The default answer means the parent dealt with the press. TBDDRET_TREATPRESSED would have
      // led to a WM_COMMAND.
      return TBDDRET_DEFAULT;
    }
    return std::nullopt;
  };
  RECT r{};
  SendMessageA(tb, TB_GETRECT, 101, reinterpret_cast<LPARAM>(&r));
  click(tb, r.left + 5, r.top + 5);
  EXPECT_EQ(dropped_id, 101);
  EXPECT_TRUE(pressed_during);
  EXPECT_FALSE(SendMessageA(tb, TB_ISBUTTONPRESSED, 101, 0));
  EXPECT_TRUE(codes(WM_COMMAND).empty());
}

TEST_F(ToolbarTest, CustomDrawStagesAndHotItem) {
  static std::vector<std::pair<DWORD, UINT>> stages;
  stages.clear();
  ctltest::g_parent_hook = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_NOTIFY || reinterpret_cast<NMHDR*>(l)->code != NM_CUSTOMDRAW) return std::nullopt;
    auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(l);
    stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.uItemState);
    // Each answer requests the next stages: post-erase after pre-erase, and item stages plus
    // post-paint after prepaint.
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREERASE: return CDRF_NOTIFYPOSTERASE;
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      case CDDS_ITEMPREPAINT: return TBCDRF_NOEDGES | CDRF_NOTIFYPOSTPAINT;
      default: return CDRF_DODEFAULT;
    }
  };
  HWND tb = make_toolbar(TBSTYLE_FLAT | TBSTYLE_CUSTOMERASE);
  // Creating and filling the bar may already have painted it, so the record starts again before
  // the measured paint.
  stages.clear();
  InvalidateRect(tb, nullptr, TRUE);
  tk::run_until_idle();
  std::vector<DWORD> want{CDDS_PREERASE, CDDS_POSTERASE, CDDS_PREPAINT};
  for (int i = 0; i < 3; ++i) {  // the separator gets no item stages
    want.push_back(CDDS_ITEMPREPAINT);
    want.push_back(CDDS_ITEMPOSTPAINT);
  }
  want.push_back(CDDS_POSTPAINT);
  std::vector<DWORD> got;
  for (auto& s : stages) got.push_back(s.first);
  // Compares the whole sequence, so a missing, extra or misplaced stage fails.
  EXPECT_EQ(got, want);

  RECT r{};
  SendMessageA(tb, TB_GETRECT, 100, reinterpret_cast<LPARAM>(&r));
  POINT p = at(tb, r.left + 4, r.top + 4);
  tk::move_to(p.x, p.y);
  // The result is an index, and button 100 is at index 0.
  EXPECT_EQ(SendMessageA(tb, TB_GETHOTITEM, 0, 0), 0);
  EXPECT_EQ(codes(WM_NOTIFY).back(), static_cast<UINT>(TBN_HOTITEMCHANGE));
  stages.clear();
  InvalidateRect(tb, nullptr, TRUE);
  tk::run_until_idle();
  bool saw_hot = false;
  // The state must equal CDIS_HOT exactly, so an extra bit such as pressed or disabled would fail
  // as well.
  for (auto& s : stages)
    if (s.first == CDDS_ITEMPOSTPAINT && s.second == CDIS_HOT) saw_hot = true;
  EXPECT_TRUE(saw_hot);
  tk::move_to(p.x, p.y + 150);  // below the bar, over its parent
  EXPECT_EQ(SendMessageA(tb, TB_GETHOTITEM, 0, 0), -1);
  // Takes an index, not an id, and returns the previous hot index, which is -1 after the mouse has
  // left.
  EXPECT_EQ(SendMessageA(tb, TB_SETHOTITEM, 2, 0), -1);
  EXPECT_EQ(SendMessageA(tb, TB_GETHOTITEM, 0, 0), 2);
}

TEST_F(ToolbarTest, TextButtonsAndImageLists) {
  HWND tb = make(TOOLBARCLASSNAME, TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 300, 30, 51);
  // Adds two strings to an empty pool, so they get indexes 0 and 1. The literal's own terminator
  // supplies the second zero that ends the list.
  EXPECT_EQ(SendMessageA(tb, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("File\0Edit\0")), 0);
  TBBUTTON b[2] = {};
  // The last field is a pool index here, so this button shows "File" and the next one "Edit".
  b[0] = {0, 65000, TBSTATE_ENABLED, BTNS_DROPDOWN | BTNS_AUTOSIZE, {}, 0, 0};
  b[1] = {0, 65001, TBSTATE_ENABLED, BTNS_DROPDOWN | BTNS_AUTOSIZE, {}, 0, 1};
  SendMessageA(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(b));
  char buf[16] = {};
  EXPECT_EQ(SendMessageA(tb, TB_GETBUTTONTEXT, 65001, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "Edit");
  RECT r0{}, r1{};
  SendMessageA(tb, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessageA(tb, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  EXPECT_EQ(r1.left, r0.right);
  // 8 pixels is the padding of an autosized button, so a larger width shows that the text was
  // measured.
  EXPECT_GT(r0.right - r0.left, 8);
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
  EXPECT_EQ(SendMessageA(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il)), 0);
  EXPECT_EQ(SendMessageA(tb, TB_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(il));
  // The list is detached before it is destroyed. The toolbar does not own a list set this way, so
  // the test frees it.
  SendMessageA(tb, TB_SETIMAGELIST, 0, 0);
  ImageList_Destroy(il);
}

}  // namespace

namespace {

class RebarTest : public ctltest::ControlTest {
 protected:
  // Builds a band record. The mask names the fields that are filled in, and a field without its
  // bit would not count as given.
  REBARBANDINFOA band(UINT style, HWND child, UINT cx_min, UINT cy_min, UINT cx, UINT id) {
    REBARBANDINFOA b{};
    b.cbSize = sizeof(b);
    b.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
    b.fStyle = style;
    b.hwndChild = child;
    b.cxMinChild = cx_min;
    b.cyMinChild = cy_min;
    b.cx = cx;
    b.wID = id;
    return b;
  }
};

// Bands 1 and 2 share a row and band 3 starts a new one through RBBS_BREAK. The rows are 30 and 16
// high with 2 pixels between them, which gives the 48 checked below.
TEST_F(RebarTest, BandsRowsHeightsAndChildren) {
  static int height_changes = 0;
  // The counter is static because the hook cannot capture, so it is set back for repeated runs.
  height_changes = 0;
  ctltest::g_parent_hook = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == RBN_HEIGHTCHANGE) ++height_changes;
    return std::nullopt;
  };
  HWND rb = make(REBARCLASSNAME, RBS_BANDBORDERS | CCS_NODIVIDER, 0, 0, 0, 0, 60);
  HWND c1 = make(WC_STATIC, 0, 0, 0, 10, 10, 61);
  HWND c2 = make(WC_STATIC, 0, 0, 0, 10, 10, 62);
  HWND c3 = make(WC_STATIC, 0, 0, 0, 10, 10, 63);
  auto b1 = band(RBBS_CHILDEDGE, c1, 50, 20, 150, 1);
  auto b2 = band(RBBS_FIXEDSIZE, c2, 60, 30, 0, 2);
  auto b3 = band(RBBS_BREAK | RBBS_NOGRIPPER, c3, 40, 16, 0, 3);
  // An index of -1 appends, so band indexes follow the order of these three calls.
  EXPECT_TRUE(SendMessageA(rb, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&b1)));
  EXPECT_TRUE(SendMessageA(rb, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&b2)));
  EXPECT_TRUE(SendMessageA(rb, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&b3)));
  EXPECT_EQ(SendMessageA(rb, RB_GETBANDCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(rb, RB_GETROWCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(rb, RB_GETROWHEIGHT, 0, 0), 30);  // the taller band decides
  // The argument is a band index, not a row number: band 2 is in the second row.
  EXPECT_EQ(SendMessageA(rb, RB_GETROWHEIGHT, 2, 0), 16);
  EXPECT_EQ(SendMessageA(rb, RB_GETBARHEIGHT, 0, 0), 30 + 2 + 16);
  EXPECT_GT(height_changes, 0);
  RECT wr, pr;
  GetWindowRect(rb, &wr);
  GetClientRect(parent, &pr);
  EXPECT_EQ(wr.bottom - wr.top, 48);
  EXPECT_EQ(wr.right - wr.left, pr.right);
  // Inserting a band makes the rebar the parent of its child window.
  EXPECT_EQ(GetParent(c1), rb);

  RECT r1{}, r2{}, r3{};
  SendMessageA(rb, RB_GETRECT, 0, reinterpret_cast<LPARAM>(&r1));
  SendMessageA(rb, RB_GETRECT, 1, reinterpret_cast<LPARAM>(&r2));
  SendMessageA(rb, RB_GETRECT, 2, reinterpret_cast<LPARAM>(&r3));
  EXPECT_EQ(r1.left, 0);
  EXPECT_EQ(r1.right, 150);
  // Two pixels of border separate the first band, ending at 150, from the second.
  EXPECT_EQ(r2.left, 152);
  EXPECT_EQ(r2.right, pr.right);  // the last band of a row fills it
  // The first row's height of 30 plus the 2 pixel border.
  EXPECT_EQ(r3.top, 32);
  EXPECT_EQ(r3.right, pr.right);

  // Children: past the band's header, the child edge inset, centred by height.
  RECT border{};
  SendMessageA(rb, RB_GETBANDBORDERS, 0, reinterpret_cast<LPARAM>(&border));
  RECT cr;
  GetWindowRect(c1, &cr);
  POINT o{0, 0};
  ClientToScreen(rb, &o);
  EXPECT_EQ(cr.left - o.x, border.left);
  EXPECT_EQ(cr.bottom - cr.top, 20);
  // The child asks for 20 pixels in a row of 30, so it sits 5 pixels down.
  EXPECT_EQ(cr.top - o.y, (30 - 20) / 2);
  GetWindowRect(c3, &cr);
  EXPECT_EQ(cr.left - o.x, 2);  // no gripper
  EXPECT_EQ(cr.top - o.y, 32);

  EXPECT_EQ(SendMessageA(rb, RB_IDTOINDEX, 3, 0), 2);
  REBARBANDINFOA got{};
  got.cbSize = sizeof(got);
  got.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID;
  EXPECT_TRUE(SendMessageA(rb, RB_GETBANDINFO, 1, reinterpret_cast<LPARAM>(&got)));
  // The style must come back as it was given, without extra bits from the layout.
  EXPECT_EQ(got.fStyle, static_cast<UINT>(RBBS_FIXEDSIZE));
  EXPECT_EQ(got.hwndChild, c2);
  EXPECT_EQ(got.cyMinChild, 30u);
  got.cbSize = 8;  // too small a record is refused
  EXPECT_FALSE(SendMessageA(rb, RB_GETBANDINFO, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_FALSE(SendMessageA(rb, RB_GETBANDINFO, 7, reinterpret_cast<LPARAM>(&got)));

  EXPECT_TRUE(SendMessageA(rb, RB_DELETEBAND, 2, 0));
  EXPECT_EQ(SendMessageA(rb, RB_GETROWCOUNT, 0, 0), 1);
  GetWindowRect(rb, &wr);
  EXPECT_EQ(wr.bottom - wr.top, 30);
  // Deleting a band hides its child. The bar also shrinks to the one remaining row.
  EXPECT_FALSE(IsWindowVisible(c3));
}

}  // namespace

namespace {

class ScrollBarTest : public ctltest::ControlTest {};

// The bar is 132 pixels high with 16 pixel arrows, which leaves a track of 100.
TEST_F(ScrollBarTest, ArrowsRepeatThumbAndInfo) {
  static std::vector<std::pair<UINT, int>> seen;
  seen.clear();
  ctltest::g_parent_hook = [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_VSCROLL) {
      seen.emplace_back(LOWORD(w), static_cast<short>(HIWORD(w)));
      return 0;
    }
    return std::nullopt;
  };
  HWND sb = make(WC_SCROLLBAR, SBS_VERT, 10, 10, 16, 132, 70);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 200;  // clamped to the last page
  // With a maximum of 99 and a page of 10, the last position is 99 - 10 + 1 = 90.
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 90);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 90);
  // Returns the position before the call.
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 0, TRUE), 90);

  // Six pixels above the bottom end, inside the lower arrow.
  POINT down = at(sb, 8, 126);
  tk::move_to(down.x, down.y);
  tk::press();
  EXPECT_EQ(seen.size(), 1u);
  // The clock is moved forward in two parts, past the first delay and then through further
  // repeats, while the button stays down.
  tk::advance(400);
  tk::advance(100);
  EXPECT_GE(seen.size(), 3u);  // repeated while held
  tk::release();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().first, static_cast<UINT>(SB_LINEDOWN));
  EXPECT_EQ(seen.back().first, static_cast<UINT>(SB_ENDSCROLL));

  // The thumb: 100 px of track, 10 px thumb at the top; drag it to the middle.
  seen.clear();
  // Four pixels below the upper arrow, inside the thumb, which covers 16 to 26.
  POINT thumb = at(sb, 8, 16 + 4);
  POINT mid = at(sb, 8, 16 + 4 + 45);
  tk::drag(thumb, mid);
  bool tracked = false;
  int final_pos = -1;
  for (auto& [code, pos] : seen) {
    if (code == SB_THUMBTRACK) tracked = true;
    if (code == SB_THUMBPOSITION) final_pos = pos;
  }
  EXPECT_TRUE(tracked);
  // The thumb has 100 - 10 = 90 pixels of travel for positions 0 to 90, so a drag of 45 pixels
  // means position 45.
  EXPECT_EQ(final_pos, 45);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0);  // the parent moves the position itself

  SCROLLINFO got{};
  got.cbSize = sizeof(got);
  got.fMask = SIF_ALL;
  EXPECT_TRUE(GetScrollInfo(sb, SB_CTL, &got));
  EXPECT_EQ(got.nMax, 99);
  EXPECT_EQ(got.nPage, 10u);
  // The parent has no standard bars to report.
  EXPECT_EQ(GetScrollInfo(parent, SB_VERT, &got), FALSE);
  // Read directly after the failing call, before another call can replace the error code.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SCROLLBARS));
}

}  // namespace
