/*
 * Types, selects, copies and scrolls in edit controls with simulated keys and mouse, then compares
 * the text, the selection and the notifications with expected values. Typed keys go to the focused
 * window, so a test calls SetFocus before it types, while messages sent straight to the control
 * need no focus. Positions count characters from 0, with CR and LF as one each, and a selection is
 * a start and an end past its last character; equal values mean a bare caret. The clipboard
 * functions are set without naming a window, so the test that replaces them also puts them back.
 */
#include "ctltest.h"

namespace {

using ctltest::ControlTest;
namespace tk = qv::testkit;

class EditTest : public ControlTest {
 protected:
  std::string text(HWND e) {
    char buf[256] = {};
    GetWindowTextA(e, buf, sizeof(buf));
    return buf;
  }
  // Reads the bounds through pointers, since the packed return value has only 16 bits for each.
  // They come in ascending order, whichever end the caret is on.
  std::pair<DWORD, DWORD> sel(HWND e) {
    DWORD a = 0, b = 0;
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  void chord(UINT mod, UINT vk) {
    tk::key_down(mod);
    tk::press_key(vk);
    tk::key_up(mod);
  }
};

TEST_F(EditTest, TypingNotifiesAndKeepsText) {
  HWND e = make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 10, 10, 150, 22, 4, "");
  SetFocus(e);
  // Drops the EN_SETFOCUS, so that the count below covers typing only: five characters, each with
  // EN_UPDATE then EN_CHANGE, make ten.
  ctltest::g_notes.clear();
  tk::type_text("Abc d");
  EXPECT_EQ(text(e), "Abc d");
  EXPECT_EQ(sel(e), std::make_pair(DWORD{5}, DWORD{5}));
  auto v = codes();
  ASSERT_EQ(v.size(), 10u);
  EXPECT_EQ(v[0], static_cast<UINT>(EN_UPDATE));
  EXPECT_EQ(v[1], static_cast<UINT>(EN_CHANGE));
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  tk::press_key(VK_BACK);
  EXPECT_EQ(text(e), "Abc ");
}

TEST_F(EditTest, FocusedEditOwnsTheCaret) {
  HWND e = make(WC_EDIT, ES_AUTOHSCROLL, 10, 10, 150, 22, 4, "");
  HWND other = make(WC_EDIT, ES_AUTOHSCROLL, 10, 40, 150, 22, 5, "");
  POINT p0, p1;
  SetFocus(e);
  ASSERT_TRUE(GetCaretPos(&p0));
  tk::type_text("ab");
  ASSERT_TRUE(GetCaretPos(&p1));
  EXPECT_GT(p1.x, p0.x);
  EXPECT_EQ(p1.y, p0.y);
  // The caret is on at the insertion point, and blinks off.
  POINT sp{p1.x, p1.y + 2};
  // Pixels are read in screen coordinates; two down from the caret's top is inside the bar.
  ClientToScreen(e, &sp);
  tk::run_until_idle();
  EXPECT_EQ(tk::pixel(sp.x, sp.y), RGB(0, 0, 0));
  tk::advance(GetCaretBlinkTime());
  EXPECT_EQ(tk::pixel(sp.x, sp.y), GetSysColor(COLOR_WINDOW));
  // Focus moves: the other edit's caret replaces it.
  SetFocus(other);
  // ShowCaret fails for a window that does not own the caret. Hiding is counted, so the successful
  // HideCaret needs the ShowCaret after it.
  EXPECT_FALSE(ShowCaret(e));
  EXPECT_TRUE(HideCaret(other));
  ShowCaret(other);
  SetFocus(nullptr);
  POINT p;
  EXPECT_FALSE(GetCaretPos(&p));
}

TEST_F(EditTest, KeyboardSelectionAndWords) {
  HWND e = make(WC_EDIT, ES_AUTOHSCROLL, 10, 10, 200, 22, 4, "one two three");
  SetFocus(e);
  tk::press_key(VK_END);
  EXPECT_EQ(sel(e), std::make_pair(DWORD{13}, DWORD{13}));
  tk::key_down(VK_SHIFT);
  tk::key_down(VK_CONTROL);
  // The words start at 0, 4 and 8. Shift keeps the anchor at 13 while the caret jumps to 8; the
  // next jump, without Shift, goes on from the caret to 4 and drops the selection.
  tk::press_key(VK_LEFT);
  tk::key_up(VK_CONTROL);
  tk::key_up(VK_SHIFT);
  EXPECT_EQ(sel(e), std::make_pair(DWORD{8}, DWORD{13}));
  chord(VK_CONTROL, VK_LEFT);
  EXPECT_EQ(sel(e), std::make_pair(DWORD{4}, DWORD{4}));
  tk::key_down(VK_SHIFT);
  tk::press_key(VK_HOME);
  tk::key_up(VK_SHIFT);
  EXPECT_EQ(sel(e), std::make_pair(DWORD{0}, DWORD{4}));
  tk::press_key(VK_RIGHT);  // collapses to the selection's end
  EXPECT_EQ(sel(e), std::make_pair(DWORD{4}, DWORD{4}));
}

TEST_F(EditTest, CopyCutPaste) {
  HWND e = make(WC_EDIT, ES_AUTOHSCROLL, 10, 10, 200, 22, 4, "hello world");
  SetFocus(e);
  SendMessageA(e, EM_SETSEL, 0, 5);
  chord(VK_CONTROL, 'C');
  EXPECT_EQ(qv::controls::paste_text(e), "hello");
  // End drops the selection, so the paste appends instead of replacing it.
  tk::press_key(VK_END);
  chord(VK_CONTROL, 'V');
  EXPECT_EQ(text(e), "hello worldhello");
  SendMessageA(e, EM_SETSEL, 0, 6);
  chord(VK_CONTROL, 'X');
  EXPECT_EQ(text(e), "worldhello");
  EXPECT_EQ(qv::controls::paste_text(e), "hello ");
  // The cut left the caret at 0, so this paste rebuilds the earlier text.
  chord(VK_SHIFT, VK_INSERT);
  EXPECT_EQ(text(e), "hello worldhello");
  SendMessageA(e, EM_SETSEL, 0, 5);
  chord(VK_SHIFT, VK_DELETE);
  EXPECT_EQ(text(e), " worldhello");
  EXPECT_TRUE(SendMessageA(e, EM_UNDO, 0, 0));
  EXPECT_EQ(text(e), "hello worldhello");
}

namespace {
std::string g_plugged;
}

TEST_F(EditTest, ClipboardFunctionsPlugIn) {
  qv::controls::set_clipboard_functions([](HWND, const std::string& t) { g_plugged = "copied:" + t; },
                                        [](HWND) { return std::string("pasted"); });
  HWND e = make(WC_EDIT, ES_AUTOHSCROLL, 10, 10, 200, 22, 4, "abc");
  SendMessageA(e, EM_SETSEL, 0, 2);
  SendMessageA(e, WM_COPY, 0, 0);
  EXPECT_EQ(g_plugged, "copied:ab");
  SendMessageA(e, WM_PASTE, 0, 0);
  // The selected ab gives way to the pasted text; c stays.
  EXPECT_EQ(text(e), "pastedc");
  // Null brings back the built-in pair. Without it, copies and pastes in later tests would still
  // reach these lambdas.
  qv::controls::set_clipboard_functions(nullptr, nullptr);
  SendMessageA(e, EM_SETSEL, 0, 1);
  SendMessageA(e, WM_COPY, 0, 0);
  EXPECT_EQ(qv::controls::paste_text(e), "p");
}

TEST_F(EditTest, MouseSelectionAndDoubleClickWord) {
  HWND e = make(WC_EDIT, ES_AUTOHSCROLL, 10, 10, 300, 22, 4, "alpha beta gamma");
  HDC dc = GetDC(e);
  // Measures with the font the edit is expected to draw with, so the mouse points follow real
  // character widths.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE six{}, ten{};
  GetTextExtentPoint32(dc, "alpha ", 6, &six);
  GetTextExtentPoint32(dc, "alpha beta", 10, &ten);
  SelectObject(dc, old);
  ReleaseDC(e, dc);
  // One pixel of left margin, the width of "alpha ", then two more to land inside the b of beta.
  POINT p = at(e, 1 + six.cx + 2, 5);
  tk::double_click(p.x, p.y);
  EXPECT_EQ(sel(e), std::make_pair(DWORD{6}, DWORD{10}));
  POINT a = at(e, 1, 5), b = at(e, 1 + ten.cx, 5);
  tk::drag(a, b);
  EXPECT_EQ(sel(e), std::make_pair(DWORD{0}, DWORD{10}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(EditTest, LimitReadOnlyAndMessages) {
  HWND e = make(WC_EDIT, ES_AUTOHSCROLL, 10, 10, 200, 22, 4, "");
  SetFocus(e);
  SendMessageA(e, EM_LIMITTEXT, 3, 0);
  ctltest::g_notes.clear();
  tk::type_text("abcd");
  EXPECT_EQ(text(e), "abc");
  // The fourth character is refused, and the refusal is the last thing reported.
  EXPECT_EQ(codes().back(), static_cast<UINT>(EN_MAXTEXT));
  SendMessageA(e, EM_SETSEL, 1, 2);
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("X"));
  EXPECT_EQ(text(e), "aXc");
  SendMessageA(e, EM_SETREADONLY, TRUE, 0);
  tk::type_text("zz");
  EXPECT_EQ(text(e), "aXc");
  EXPECT_TRUE(GetWindowLongA(e, GWL_STYLE) & ES_READONLY);
  SendMessageA(e, EM_SETMODIFY, FALSE, 0);
  EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 1);
  SetWindowTextA(e, "line\r\nbreak");  // a single-line edit keeps the first line
  EXPECT_EQ(text(e), "line");
  SendMessageA(e, EM_SETSEL, 0, -1);
  EXPECT_EQ(sel(e), std::make_pair(DWORD{0}, DWORD{4}));
  EXPECT_EQ(SendMessageA(e, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL, DLGC_HASSETSEL);
}

TEST_F(EditTest, FocusNotificationsAndAutoScroll) {
  HWND e = make(WC_EDIT, ES_AUTOHSCROLL, 10, 10, 40, 22, 4, "");
  HWND other = make(WC_EDIT, 0, 10, 40, 40, 22, 5, "");
  ctltest::g_notes.clear();
  SetFocus(e);
  tk::type_text("a fairly long text that does not fit");
  EXPECT_EQ(text(e), "a fairly long text that does not fit");
  SetFocus(other);
  auto v = codes();
  EXPECT_EQ(v.front(), static_cast<UINT>(EN_SETFOCUS));
  // Searched for, as the other edit's EN_SETFOCUS can follow it.
  EXPECT_NE(std::find(v.begin(), v.end(), static_cast<UINT>(EN_KILLFOCUS)), v.end());
  // Without ES_AUTOHSCROLL the text stops at the edge.
  SetFocus(other);
  tk::type_text("a fairly long text");
  char buf[64] = {};
  GetWindowTextA(other, buf, sizeof(buf));
  EXPECT_LT(strlen(buf), strlen("a fairly long text"));
}

TEST_F(EditTest, MultiLineLines) {
  HWND e = make(WC_EDIT, ES_MULTILINE | ES_WANTRETURN, 10, 10, 200, 80, 4, "one\r\ntwo");
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 1, 0), 5);
  SetFocus(e);
  tk::press_key(VK_END);
  tk::press_key(VK_RETURN);
  tk::type_text("x");
  EXPECT_EQ(text(e), "one\r\nx\r\ntwo");
  tk::press_key(VK_DOWN);
  EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 2);
}

// A multi-line edit without ES_AUTOHSCROLL wraps at blanks to its width; a
// word wider than the edit is cut; with ES_AUTOHSCROLL lines only end at
// CR LF.
TEST_F(EditTest, MultiLineWordWrap) {
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  auto lines_of = [&](HWND e) {
    std::vector<std::string> out;
    int n = static_cast<int>(SendMessageA(e, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[256] = {};
      *reinterpret_cast<WORD*>(buf) = sizeof buf - 1;
      // EM_GETLINE takes the buffer size from its first word and adds no terminating null, so the
      // string is built from the returned length.
      LRESULT len = SendMessageA(e, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      out.emplace_back(buf, static_cast<size_t>(len));
    }
    return out;
  };
  auto width_of = [&](const std::string& t) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE sz{};
    GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(sz.cx);
  };
  const std::string text = "le coeur pompe le sang dans les arteres\r\nveines";
  HWND e = make(WC_EDIT, ES_MULTILINE, 10, 10, 90, 200, 4, text.c_str());
  SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  RECT fmt{};
  // The text is wrapped to this rectangle, which may be narrower than the 90-pixel window.
  SendMessageA(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
  auto lines = lines_of(e);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "veines");
  std::string joined;
  // Leaves out the last line, which follows CR LF. The blank at each wrap belongs to neither line,
  // so joining with one blank must give the paragraph back.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_LE(width_of(lines[i]), fmt.right - fmt.left) << lines[i];
    EXPECT_NE(lines[i].front(), ' ');
    joined += (joined.empty() ? "" : " ") + lines[i];
  }
  EXPECT_EQ(joined, "le coeur pompe le sang dans les arteres");
  // The caret moves down through the wrapped lines.
  SetFocus(e);
  SendMessageA(e, EM_SETSEL, 0, 0);
  tk::press_key(VK_DOWN);
  EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);

  HWND word = make(WC_EDIT, ES_MULTILINE, 10, 220, 40, 100, 5, "anticonstitutionnellement");
  SendMessageA(word, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  auto pieces = lines_of(word);
  ASSERT_GT(pieces.size(), 1u);
  std::string whole;
  // A cut inside a word drops nothing, so the pieces join without a blank.
  for (auto& p : pieces) whole += p;
  EXPECT_EQ(whole, "anticonstitutionnellement");

  HWND scrolls = make(WC_EDIT, ES_MULTILINE | ES_AUTOHSCROLL, 10, 330, 90, 100, 6, text.c_str());
  SendMessageA(scrolls, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(SendMessageA(scrolls, EM_GETLINECOUNT, 0, 0), 2);
  // The edits still hold the font, so they go first.
  DestroyWindow(e);
  DestroyWindow(word);
  DestroyWindow(scrolls);
  DeleteObject(font);
}

}  // namespace
