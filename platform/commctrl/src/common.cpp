/*
 * Registers the window classes of the common controls and holds helpers that the controls share:
 * messages to the parent, text and font measuring, small drawing routines and a text clipboard.
 * register_classes runs the per-control registrations once and keeps the outcome, and both
 * InitCommonControls entry points lead to it. Messages to the parent go out through SendMessageA,
 * so the parent's handler has finished before the helper returns. Copy and paste work on an
 * in-process string until set_clipboard_functions installs replacements; one mutex covers that
 * string and the two function pointers.
 */
#include "common.h"

#include <mutex>

#include "commctrl/controls.h"

namespace qv::controls {

bool register_control_class(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background) {
  WNDCLASSA wc{};
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  // get_state and set_state keep a pointer at offset 0 of these extra bytes, so a class registered
  // without them could not hold its state.
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  if (RegisterClassA(&wc)) return true;
  // Registration also fails when the name is already taken, so an existing class of that name
  // counts as success.
  WNDCLASSA existing;
  return GetClassInfoA(nullptr, name, &existing) != FALSE;
}

bool register_classes() {
  // The initialiser of a local static runs once even when threads race, and its result is kept, so
  // a failed first attempt is not repeated.
  static bool ok = [] {
    register_button_class();
    register_static_class();
    register_edit_class();
    register_listbox_class();
    register_combobox_class();
    register_scrollbar_class();
    register_progress_class();
    register_statusbar_class();
    register_toolbar_class();
    register_rebar_class();
    register_comboex_class();
    WNDCLASSA wc;
    for (const char* n : {WC_BUTTON, WC_STATIC, WC_EDIT, WC_LISTBOX, WC_COMBOBOX, "ComboLBox", WC_SCROLLBAR, PROGRESS_CLASS, STATUSCLASSNAME,
                          TOOLBARCLASSNAME, REBARCLASSNAME, WC_COMBOBOXEX})
      if (!GetClassInfoA(nullptr, n, &wc)) return false;
    return true;
  }();
  return ok;
}

LRESULT notify_command(HWND ctl, UINT code) {
  HWND parent = notify_target(ctl);
  if (!parent) return 0;
  return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id_of(ctl), code), reinterpret_cast<LPARAM>(ctl));
}

LRESULT notify(HWND ctl, NMHDR* hdr, UINT code) {
  hdr->hwndFrom = ctl;
  hdr->idFrom = static_cast<UINT_PTR>(id_of(ctl));
  hdr->code = code;
  HWND parent = notify_target(ctl);
  if (!parent) return 0;
  return SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

HBRUSH ctl_color(HWND ctl, HDC dc, UINT msg) {
  HWND parent = notify_target(ctl);
  LRESULT r = 0;
  if (parent) r = SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
  // A zero answer means the parent chose no brush; DefWindowProcA then supplies one and sets the
  // default colours in dc.
  if (!r) r = DefWindowProcA(parent ? parent : ctl, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
  return reinterpret_cast<HBRUSH>(r);
}

std::string window_text(HWND h) {
  int n = GetWindowTextLengthA(h);
  // One extra byte takes the terminator; the resize below cuts the string to the length really
  // copied.
  std::string s(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  int got = GetWindowTextA(h, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(got, 0)));
  return s;
}

int font_line_height(HFONT f) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_or_default(f));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

void draw_disabled_text(HDC dc, const char* text, int len, RECT* rc, UINT fmt) {
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT r = *rc;
  OffsetRect(&r, 1, 1);
  DrawText(dc, text, len, &r, fmt);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text, len, rc, fmt);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

void draw_down_triangle(HDC dc, const RECT& rc, COLORREF colour) {
  int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  // A 7-pixel wide, 4-pixel high triangle pointing down.
  for (int i = 0; i < 4; ++i) {
    // LineTo leaves out its end point: row 0 covers cx - 3 to cx + 3, seven pixels, and row 3 just
    // cx.
    MoveToEx(dc, cx - 3 + i, cy - 2 + i, nullptr);
    LineTo(dc, cx + 4 - i, cy - 2 + i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void draw_button_frame(HDC dc, RECT rc, bool pushed, bool is_default) {
  if (is_default) {
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&rc, -1, -1);
  }
  if (pushed) {
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&rc, -1, -1);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
  }
}

void blit_bitmap(HDC dc, HBITMAP bitmap, int x, int y, int cx, int cy) {
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(dc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
  // Takes the caller's bitmap out of the memory DC, so that it can be selected elsewhere again.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// The in-process clipboard store, used until a clipboard plugs itself in.
namespace {
std::mutex g_clip_mutex;
std::string g_clip_text;
CopyTextFn g_copy = nullptr;
PasteTextFn g_paste = nullptr;
}  // namespace

void set_clipboard_functions(CopyTextFn copy, PasteTextFn paste) {
  std::lock_guard<std::mutex> lock(g_clip_mutex);
  g_copy = copy;
  g_paste = paste;
}

void copy_text(HWND owner, const std::string& text) {
  CopyTextFn fn;
  {
    std::lock_guard<std::mutex> lock(g_clip_mutex);
    fn = g_copy;
    if (!fn) g_clip_text = text;
  }
  // Called after the lock is released, so the installed function may itself use copy_text or
  // paste_text without deadlock.
  if (fn) fn(owner, text);
}

std::string paste_text(HWND owner) {
  PasteTextFn fn;
  {
    std::lock_guard<std::mutex> lock(g_clip_mutex);
    fn = g_paste;
    if (!fn) return g_clip_text;
  }
  return fn(owner);
}

}  // namespace qv::controls

void InitCommonControls() { qv::controls::register_classes(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* p) {
  if (!p || p->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return qv::controls::register_classes() ? TRUE : FALSE;
}
