// Not a check: draws one of each control into a PNG for a person to look at
// (run with --gtest_also_run_disabled_tests; the file goes to $QV_BINARY_DIR).
#include <cstdlib>
#include <filesystem>

#include "ctltest.h"

namespace {

class Gallery : public ctltest::ControlTest {};

TEST_F(Gallery, DISABLED_Screenshot) {
  // The setting is put back to true near the end, so a new early exit between the two calls would
  // leave it false.
  qv::gdi::set_test_font(false);
  SetWindowPos(parent, nullptr, 0, 0, 520, 330, SWP_NOMOVE | SWP_NOZORDER);
  make(WC_BUTTON, BS_DEFPUSHBUTTON, 10, 10, 80, 24, 1, "OK");
  HWND p = make(WC_BUTTON, BS_PUSHBUTTON, 100, 10, 80, 24, 2, "Cancel");
  // BM_SETSTATE gives the pressed look without a click, so nothing has to be held down while the
  // picture is taken.
  SendMessageA(p, BM_SETSTATE, TRUE, 0);
  HWND c = make(WC_BUTTON, BS_AUTOCHECKBOX, 10, 40, 120, 20, 3, "Check box");
  SendMessageA(c, BM_SETCHECK, BST_CHECKED, 0);
  HWND r = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 10, 62, 120, 20, 4, "Radio one");
  SendMessageA(r, BM_SETCHECK, BST_CHECKED, 0);
  make(WC_BUTTON, BS_AUTORADIOBUTTON, 10, 84, 120, 20, 5, "Radio two");
  make(WC_BUTTON, BS_GROUPBOX, 200, 40, 150, 70, 6, "Group");
  make(WC_STATIC, SS_LEFT, 210, 60, 130, 16, 7, "Static text");
  make(WC_STATIC, SS_ETCHEDHORZ, 210, 85, 130, 2, 8);
  HWND e = make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 10, 115, 170, 22, 9, "Edit text");
  // Focus comes first because an edit without ES_NOHIDESEL hides its selection while it is not
  // focused. The range 0 to 4 then shows "Edit" highlighted.
  SetFocus(e);
  SendMessageA(e, EM_SETSEL, 0, 4);
  HWND l = make(WC_LISTBOX, WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 145, 170, 80, 10);
  for (const char* s : {"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh"})
    SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageA(l, LB_SETCURSEL, 1, 0);
  HWND cb = make(WC_COMBOBOX, CBS_DROPDOWNLIST, 200, 120, 150, 150, 11);
  SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Combo item"));
  SendMessageA(cb, CB_SETCURSEL, 0, 0);
  HWND pr = make(PROGRESS_CLASS, 0, 200, 160, 150, 18, 12);
  SendMessageA(pr, PBM_SETPOS, 60, 0);
  HWND tb = make(TOOLBARCLASSNAME, TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                 200, 190, 300, 26, 13);
  // TB_ADDSTRING reads strings until an empty one. The written last \0 ends "View" and the
  // literal's own terminator supplies the empty string, so neither may be dropped.
  SendMessageA(tb, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("File\0Edit\0View\0"));
  TBBUTTON b[3] = {};
  // The last field is the string index, so buttons 0, 1 and 2 show File, Edit and View under
  // commands 100 to 102.
  for (int i = 0; i < 3; ++i) b[i] = {0, 100 + i, TBSTATE_ENABLED, BTNS_AUTOSIZE, {}, 0, i};
  SendMessageA(tb, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(b));
  SendMessageA(tb, TB_SETHOTITEM, 1, 0);
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
  {
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
    // a bitmap compatible with that would lose the colours.
    HDC sdc = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(sdc, 32, 16);
    HDC mdc = CreateCompatibleDC(sdc);
    HGDIOBJ old = SelectObject(mdc, bm);
    // The 32 x 16 strip holds two 16 x 16 images. Rectangle b starts at x 18, which is column 2 of
    // the second image.
    RECT all{0, 0, 32, 16}, a{2, 2, 14, 14}, b{18, 4, 30, 12};
    HBRUSH mag = CreateSolidBrush(RGB(255, 0, 255)), red = CreateSolidBrush(RGB(200, 0, 0)),
           blue = CreateSolidBrush(RGB(0, 0, 200));
    FillRect(mdc, &all, mag);
    FillRect(mdc, &a, red);
    FillRect(mdc, &b, blue);
    // The bitmap has to leave the DC before it is handed on, since a bitmap can be selected into
    // only one DC at a time.
    SelectObject(mdc, old);
    DeleteDC(mdc);
    ReleaseDC(nullptr, sdc);
    ImageList_AddMasked(il, bm, RGB(255, 0, 255));
    DeleteObject(bm);
    DeleteObject(mag);
    DeleteObject(red);
    DeleteObject(blue);
  }
  HWND tb2 = CreateWindowExA(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE |
                             CCS_NODIVIDER | CCS_NOPARENTALIGN, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  SendMessageA(tb2, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
  // With this style the BTNS_DROPDOWN button gets a separate arrow section.
  SendMessageA(tb2, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  TBBUTTON ib[4] = {};
  ib[0] = {0, 200, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, -1};
  ib[1] = {1, 201, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK, {}, 0, -1};
  // For a separator the first field is its width in pixels, here 4, not an image index.
  ib[2] = {4, 0, 0, BTNS_SEP, {}, 0, -1};
  ib[3] = {0, 202, TBSTATE_ENABLED, BTNS_DROPDOWN, {}, 0, -1};
  SendMessageA(tb2, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(ib));
  HWND rb = make(REBARCLASSNAME, RBS_BANDBORDERS | CCS_NODIVIDER | CCS_NORESIZE, 200, 225, 300, 60, 15);
  REBARBANDINFOA band{};
  band.cbSize = sizeof(band);
  band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_TEXT;
  band.fStyle = RBBS_GRIPPERALWAYS | RBBS_CHILDEDGE;
  band.hwndChild = tb2;
  band.cxMinChild = 120;
  band.cyMinChild = 22;
  band.cx = 200;
  band.lpText = const_cast<char*>("Tools");
  // Index -1 appends the band. The rebar takes over tb2 as its child, which is why the toolbar's
  // initial 10 x 10 size does not matter.
  SendMessageA(rb, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
  HWND sb = make(STATUSCLASSNAME, SBARS_SIZEGRIP, 0, 0, 0, 0, 14, "Ready");
  // Each entry is the right edge of a part: the first ends at x 200, and -1 stretches the second
  // to the end of the bar.
  int parts[2] = {200, -1};
  SendMessageA(sb, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SendMessageA(sb, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("Second part"));
  qv::testkit::run_until_idle();
  const char* dir = std::getenv("QV_BINARY_DIR");
  EXPECT_TRUE(qv::testkit::screenshot(parent, std::filesystem::path(dir ? dir : ".") / "controls_gallery.png"));
  qv::gdi::set_test_font(true);
  // The toolbar goes away with its rebar, so the image list it draws from is destroyed only
  // afterwards.
  DestroyWindow(rb);
  ImageList_Destroy(il);
}

}  // namespace
