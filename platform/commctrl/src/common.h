#pragma once
// Shared by the controls: per-window state, fonts, parent notifications,
// colours and small drawing helpers.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>

#include "commctrl/commctrl.h"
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

// The control's state object in a window procedure: made on WM_NCCREATE
// (init(state) then fills it from the creation data), null for the messages
// before it, which the caller leaves to DefWindowProc.
template <class S, class Init>
S* control_state(HWND hwnd, UINT msg, Init&& init) {
  S* s = get_state<S>(hwnd);
  if (s || msg != WM_NCCREATE) return s;
  s = new S;
  set_state(hwnd, s);
  init(s);
  return s;
}
template <class S>
S* control_state(HWND hwnd, UINT msg) {
  return control_state<S>(hwnd, msg, [](S*) {});
}

// WM_NCDESTROY, after the control's own clean-up: frees the state and passes
// the message on.
template <class S>
LRESULT free_state(HWND hwnd, S* s, UINT msg, WPARAM wp, LPARAM lp) {
  set_state<S>(hwnd, nullptr);
  delete s;
  return DefWindowProcA(hwnd, msg, wp, lp);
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

// The colour messages (PBM_SETBARCOLOR, SB_SETBKCOLOR, ...): stores the
// colour in lParam, redraws, and answers the old one.
inline LRESULT set_colour(HWND h, COLORREF& field, LPARAM lp) {
  COLORREF old = field;
  field = static_cast<COLORREF>(lp);
  InvalidateRect(h, nullptr, TRUE);
  return static_cast<LRESULT>(old);
}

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

// The painting messages of a control that paints its whole client area with
// paint(h, s, dc): WM_ERASEBKGND does nothing (the paint covers it), WM_PAINT
// paints between BeginPaint and EndPaint, WM_PRINTCLIENT on the DC in
// wParam. Empty for any other message.
template <class S>
std::optional<LRESULT> paint_messages(HWND h, S* s, UINT msg, WPARAM wp, void (*paint)(HWND, S*, HDC)) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT && msg != WM_PRINTCLIENT) return std::nullopt;
  PAINTSTRUCT ps;
  HDC dc = msg == WM_PAINT ? BeginPaint(h, &ps) : reinterpret_cast<HDC>(wp);
  paint(h, s, dc);
  if (msg == WM_PAINT) EndPaint(h, &ps);
  return 0;
}

}  // namespace qv::controls
