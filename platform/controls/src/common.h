#pragma once
// Shared by the controls: per-window state, fonts, parent notifications,
// colours and small drawing helpers.

#include <algorithm>
#include <string>
#include <string_view>
#include <strings.h>

#include "controls/commctrl.h"
#include "gdi/font.h"

namespace qv::controls {

// Every control keeps its state object in window extra bytes 0..7.
constexpr int kStateBytes = sizeof(void*);

template <class S>
S* get_state(HWND hwnd) {
  return reinterpret_cast<S*>(GetWindowLongPtrA(hwnd, 0));
}
template <class S>
void set_state(HWND hwnd, S* s) {
  SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(s));
}

// Registers one global class with state bytes.
bool register_control_class(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background);

void register_button_class();
void register_static_class();
void register_edit_class();
void register_listbox_class();
void register_combobox_class();
void register_scrollbar_class();
void register_progress_class();
void register_statusbar_class();
void register_toolbar_class();
void register_rebar_class();
void register_comboex_class();

inline bool ieq(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

inline DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }
inline int id_of(HWND h) { return GetDlgCtrlID(h); }
inline HWND notify_target(HWND h) { return GetParent(h); }

// The control's font, or the default GUI font.
inline HFONT font_or_default(HFONT f) {
  return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// WM_COMMAND with the control's id and a notification code to its parent.
LRESULT notify_command(HWND ctl, UINT code);
// WM_NOTIFY to the parent; fills the header.
LRESULT notify(HWND ctl, NMHDR* hdr, UINT code);
// WM_CTLCOLORxxx to the parent; the parent's default colours when it answers 0.
HBRUSH ctl_color(HWND ctl, HDC dc, UINT msg);

// The window text, as a std::string.
std::string window_text(HWND h);

// Height of one text line of a font.
int font_line_height(HFONT f);

// Draws a 2 x 2 dither of the face and highlight colours (disabled text look).
void draw_disabled_text(HDC dc, const char* text, int len, RECT* rc, UINT fmt);

// The drop-down arrow of combo boxes and tool bars: a small black triangle
// centred in rc.
void draw_down_triangle(HDC dc, const RECT& rc, COLORREF colour);

// The 3-D push button face with its edges: raised, or sunken when pushed.
void draw_button_frame(HDC dc, RECT rc, bool pushed, bool is_default);

// Copies cx x cy pixels of a bitmap, from its top-left corner, to (x, y) of
// dc through a memory DC that is released afterwards.
void blit_bitmap(HDC dc, HBITMAP bitmap, int x, int y, int cx, int cy);

// WM_PAINT (between BeginPaint and EndPaint) and WM_PRINTCLIENT (on the DC
// in wParam) both go to paint(dc).
template <class Paint>
LRESULT paint_message(HWND h, UINT msg, WPARAM wp, Paint&& paint) {
  PAINTSTRUCT ps;
  HDC dc = msg == WM_PAINT ? BeginPaint(h, &ps) : reinterpret_cast<HDC>(wp);
  paint(dc);
  if (msg == WM_PAINT) EndPaint(h, &ps);
  return 0;
}

}  // namespace qv::controls
