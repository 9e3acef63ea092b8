#pragma once
// Hooks of the caret and of the window scroll bars into painting, the
// non-client area and window destruction.

#include "user/winuser.h"

namespace qv::user {

// BeginPaint hides the caret of the window it paints; EndPaint shows it
// again (only the caret BeginPaint hid: not one created in between).
void caret_begin_paint(HWND hwnd);
void caret_end_paint(HWND hwnd);
// The window is being freed: its caret goes without drawing.
void caret_window_destroyed(HWND hwnd);

// Window scroll bars (nc_scrollbar.cpp). Rectangles in window coordinates
// (0, 0 = the window's top-left corner), dc a window DC.
void paint_window_scrollbars(HWND hwnd, HDC dc, const RECT& vscroll, const RECT& hscroll);
// The modal loop of a click on a window scroll bar (SC_VSCROLL / SC_HSCROLL).
void track_window_scrollbar(HWND hwnd, int bar, POINT screen);
void scrollbars_window_destroyed(HWND hwnd);

}  // namespace qv::user
