// MessageBox: a modal dialog built in memory, sized to its text, with its
// buttons centred under it and a simple drawn icon.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "dialogs/msgbox.h"
#include "internal.h"
#include "resource/templates.h"

namespace qv::dialogs {

namespace {

struct Box {
  std::string text;
  UINT type = 0;
  HFONT font = nullptr;
  std::vector<int> buttons;
  RECT icon{};
};

constexpr int kMargin = 12;
constexpr int kIcon = 32;
constexpr int kButtonW = 75, kButtonH = 23, kButtonGap = 6;
constexpr int kMaxTextWidth = 480;

std::vector<int> buttons_of(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
  }
}

const char* button_text(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDTRYAGAIN: return "&Try Again";
    case IDCONTINUE: return "&Continue";
  }
  return "";
}

void draw_icon(HDC dc, const Box& b) {
  UINT icon = b.type & MB_ICONMASK;
  const RECT& r = b.icon;
  COLORREF fill = icon == MB_ICONHAND ? RGB(200, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(255, 210, 0) : RGB(0, 70, 200);
  COLORREF mark = icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255);
  HBRUSH br = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
  if (icon == MB_ICONEXCLAMATION) {
    POINT tri[3] = {{(r.left + r.right) / 2, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    Polygon(dc, tri, 3);
  } else {
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
  }
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(br);
  DeleteObject(pen);
  const char* glyph = icon == MB_ICONHAND ? "X" : icon == MB_ICONQUESTION ? "?" : icon == MB_ICONEXCLAMATION ? "!" : "i";
  LOGFONTA lf{};
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  strcpy(lf.lfFaceName, "Arial");
  HFONT f = CreateFontIndirect(&lf);
  HGDIOBJ of = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, mark);
  RECT tr = r;
  if (icon == MB_ICONEXCLAMATION) tr.top += 6;
  DrawText(dc, glyph, 1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SelectObject(dc, of);
  DeleteObject(f);
}

void init_box(HWND dlg, Box* b) {
  HWND owner = GetWindow(dlg, GW_OWNER);
  // Text size
  HDC dc = GetDC(dlg);
  HGDIOBJ old = SelectObject(dc, b->font);
  RECT tr{0, 0, kMaxTextWidth, 0};
  DrawText(dc, b->text.c_str(), static_cast<int>(b->text.size()), &tr,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(dlg, dc);
  int tw = tr.right - tr.left, th = std::max<int>(tr.bottom - tr.top, 1);
  bool icon = (b->type & MB_ICONMASK) != 0;
  int text_left = kMargin + (icon ? kIcon + kMargin : 0);
  int body_h = std::max(th, icon ? kIcon : 0);
  int n = static_cast<int>(b->buttons.size());
  int buttons_w = n * kButtonW + (n - 1) * kButtonGap;
  int cw = std::max(text_left + tw + kMargin, buttons_w + 2 * kMargin);
  int ch = kMargin + body_h + kMargin + kButtonH + kMargin;
  b->icon = RECT{kMargin, kMargin, kMargin + kIcon, kMargin + kIcon};

  HWND text = CreateWindowExA(0, WC_STATIC, b->text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, text_left,
                              kMargin + (body_h - th) / 2, tw, th, dlg,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_MSGBOX_TEXT)), nullptr, nullptr);
  if (text) SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(b->font), FALSE);
  int def = static_cast<int>((b->type & MB_DEFMASK) >> 8);
  if (def >= n) def = 0;
  int x = (cw - buttons_w) / 2, y = ch - kMargin - kButtonH;
  HWND focus = nullptr;
  for (int i = 0; i < n; ++i) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND btn = CreateWindowExA(0, WC_BUTTON, button_text(b->buttons[static_cast<size_t>(i)]), style,
                               x + i * (kButtonW + kButtonGap), y, kButtonW, kButtonH, dlg,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(b->buttons[static_cast<size_t>(i)])),
                               nullptr, nullptr);
    if (btn) SendMessageA(btn, WM_SETFONT, reinterpret_cast<WPARAM>(b->font), FALSE);
    if (i == def) focus = btn;
  }
  SendMessageA(dlg, DM_SETDEFID, b->buttons[static_cast<size_t>(def)], 0);

  DWORD style = static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE));
  RECT wr{0, 0, cw, ch};
  AdjustWindowRectEx(&wr, style, FALSE, ex);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT centre_on = area;
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &centre_on);
  int px = centre_on.left + (centre_on.right - centre_on.left - w) / 2;
  int py = centre_on.top + (centre_on.bottom - centre_on.top - h) / 2;
  px = std::clamp<int>(px, area.left, std::max<int>(area.left, area.right - w));
  py = std::clamp<int>(py, area.top, std::max<int>(area.top, area.bottom - h));
  HWND after = (b->type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? HWND_TOPMOST : nullptr;
  SetWindowPos(dlg, after, px, py, w, h, SWP_NOACTIVATE | (after ? 0 : SWP_NOZORDER));
  if (focus) set_dialog_focus(dlg, focus);
  MessageBeep(b->type & MB_ICONMASK);
}

bool has_button(const Box& b, int id) { return std::find(b.buttons.begin(), b.buttons.end(), id) != b.buttons.end(); }

INT_PTR CALLBACK box_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Box* b = reinterpret_cast<Box*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      init_box(dlg, reinterpret_cast<Box*>(lp));
      return FALSE;  // the focus is set
    case WM_COMMAND: {
      if (!b || HIWORD(wp) != BN_CLICKED) return FALSE;
      int id = LOWORD(wp);
      if (has_button(*b, id)) {
        EndDialog(dlg, id);
      } else if (id == IDCANCEL && (b->type & MB_TYPEMASK) == MB_OK) {
        // Escape or the close box of a box with only "OK" answers IDOK.
        EndDialog(dlg, IDOK);
      }
      return TRUE;
    }
    case WM_PAINT: {
      if (!b || !(b->type & MB_ICONMASK)) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dlg, &ps);
      draw_icon(dc, *b);
      EndPaint(dlg, &ps);
      return TRUE;
    }
  }
  return FALSE;
}

std::atomic<bool> g_unattended{false};
std::mutex g_answered_m;
std::deque<AnsweredMessageBox> g_answered;
constexpr size_t kAnsweredKept = 1000;

int default_button(UINT type) {
  auto buttons = buttons_of(type);
  size_t def = (type & MB_DEFMASK) >> 8;
  return buttons[def < buttons.size() ? def : 0];
}

}  // namespace

void set_unattended_message_boxes(bool on) { g_unattended = on; }
bool unattended_message_boxes() { return g_unattended; }

std::vector<AnsweredMessageBox> answered_message_boxes() {
  std::lock_guard lock(g_answered_m);
  return {g_answered.begin(), g_answered.end()};
}

void clear_answered_message_boxes() {
  std::lock_guard lock(g_answered_m);
  g_answered.clear();
}

}  // namespace qv::dialogs

int MessageBoxExA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  using namespace qv::dialogs;
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!qv::user::modal_scripted()) {
    const char* shown_caption = caption ? caption : "Error";
    if (g_unattended) {
      int answer = default_button(type);
      std::fprintf(stderr, "[message box, answered %d] %s: %s\n", answer, shown_caption, text ? text : "");
      std::lock_guard lock(g_answered_m);
      if (g_answered.size() >= kAnsweredKept) g_answered.pop_front();
      g_answered.push_back({hwnd, text ? text : "", shown_caption, type, answer});
      return answer;
    }
    // Nobody can see or answer a box on the headless screen: waiting for
    // input there would never end.
    if (std::string_view(qv::user::presenter()->name()) == "headless") {
      std::fprintf(stderr, "[message box refused on the headless screen] %s: %s\n", shown_caption, text ? text : "");
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
    }
  }
  if (!register_classes()) return 0;
  Box box;
  box.text = text ? text : "";
  box.type = type;
  box.buttons = buttons_of(type);
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  box.font = CreateFontIndirect(&ncm.lfMessageFont);

  qv::resource::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.ex_style = (type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0;
  t.cx = 100;
  t.cy = 40;
  t.title = caption ? caption : "Error";
  auto bytes = qv::resource::write_dialog_template(t);

  // A task-modal box without an owner disables every top-level window of
  // the thread meanwhile.
  std::vector<HWND> disabled;
  if (!hwnd && (type & MB_TASKMODAL)) {
    DWORD tid = qv::user::current_thread_id();
    EnumThreadWindows(
        tid,
        [](HWND w, LPARAM lp) -> BOOL {
          if (IsWindowEnabled(w) && IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
    for (HWND w : disabled) EnableWindow(w, FALSE);
  }
  INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), hwnd, box_proc,
                                      reinterpret_cast<LPARAM>(&box));
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  if (box.font) DeleteObject(box.font);
  return r < 0 ? 0 : static_cast<int>(r);
}

int MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxExA(hwnd, text, caption, type, 0);
}
