// TrackPopupMenu: the popup menu windows ("#32768"), their layout and
// painting (owner-drawn items through the owner's WM_MEASUREITEM and
// WM_DRAWITEM), and the modal tracking loop with its mouse and keyboard
// navigation. Also the plain menu bar of a window.

#include <algorithm>
#include <cctype>

#include "internal.h"
#include "menu_internal.h"
#include "user/user.h"

#ifndef ERROR_POPUP_ALREADY_ACTIVE
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#endif

namespace qv::dialogs {

namespace {

constexpr int kBorder = 3;
constexpr int kCheckArea = 20;
constexpr int kArrowArea = 20;

struct Popup {
  HWND hwnd = nullptr;
  HMENU menu = nullptr;
  std::vector<RECT> rects;  // item rectangles, client coordinates
  int sel = -1;
  SIZE size{};
};

struct Tracking {
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<Popup> stack;
  bool done = false;
  bool chosen = false;
  UINT id = 0;
  // A drop-down of a window's menu bar: the bar's items (menu positions and
  // screen rectangles), the one whose drop-down this is, and how the
  // drop-down ended: another bar item to open, or back to the bar.
  HWND bar_owner = nullptr;
  std::vector<std::pair<int, RECT>> bar_items;
  int bar_index = -1;
  int bar_next = -1;
  bool bar_next_pressed = false;  // chosen with a click, not reached by moving
  bool bar_back = false;
  bool notify() const { return !(flags & TPM_NONOTIFY); }
  int bar_slot(int index) const {
    for (size_t i = 0; i < bar_items.size(); ++i)
      if (bar_items[i].first == index) return static_cast<int>(i);
    return -1;
  }
  // The bar item under a screen point (menu position), or -1.
  int bar_hit(POINT pt) const {
    for (const auto& [index, r] : bar_items)
      if (PtInRect(&r, pt)) return index;
    return -1;
  }
  // The bar item next to the current one, wrapping around.
  int bar_step(int dir) const {
    int n = static_cast<int>(bar_items.size());
    int slot = bar_slot(bar_index);
    if (n == 0 || slot < 0) return -1;
    return bar_items[static_cast<size_t>(((slot + dir) % n + n) % n)].first;
  }
};

Tracking* g_track = nullptr;

HFONT menu_font() {
  static HFONT f = [] {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    return CreateFontIndirect(&ncm.lfMenuFont);
  }();
  return f;
}

// Text without "&" markers (a doubled one stays single).
std::string strip_amp(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

SIZE text_size(HDC dc, const std::string& s) {
  SIZE sz{0, 0};
  if (!s.empty()) GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &sz);
  return sz;
}

Popup* popup_of(HWND hwnd) {
  if (!g_track) return nullptr;
  for (auto& p : g_track->stack)
    if (p.hwnd == hwnd) return &p;
  return nullptr;
}

// Owner-drawn items are measured by the owner even with TPM_NONOTIFY: they
// cannot be shown otherwise.
void layout(Popup& p, HWND owner) {
  auto m = get_menu(p.menu);
  p.rects.clear();
  if (!m) return;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, menu_font());
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  int line = std::max<int>(tm.tmHeight + 4, GetSystemMetrics(SM_CYMENUCHECK) + 4);
  struct Col {
    size_t first, last;
    int width = 0;
  };
  std::vector<Col> cols;
  std::vector<SIZE> sizes;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuEntry& e = m->items[i];
    SIZE s{0, 0};
    if (e.separator()) {
      s = {0, 8};
    } else if (e.type & MFT_OWNERDRAW) {
      MEASUREITEMSTRUCT mis{ODT_MENU, 0, e.id, 0, 0, e.data};
      SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      // The system adds the width of a check mark to an owner-drawn item.
      s = {static_cast<LONG>(mis.itemWidth) + GetSystemMetrics(SM_CXMENUCHECK), static_cast<LONG>(mis.itemHeight)};
    } else if (e.type & MFT_BITMAP) {
      s = {kCheckArea + 16 + kArrowArea, std::max(line, 18)};
    } else {
      std::string t = strip_amp(e.text);
      size_t tab = t.find('\t');
      SIZE a = text_size(dc, t.substr(0, tab));
      int w = kCheckArea + a.cx + kArrowArea;
      if (tab != std::string::npos) w += 16 + text_size(dc, t.substr(tab + 1)).cx;
      s = {w, line};
    }
    if (cols.empty() || (e.type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) cols.push_back(Col{i, i, 0});
    cols.back().last = i;
    cols.back().width = std::max<int>(cols.back().width, s.cx);
    sizes.push_back(s);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int x = kBorder, height = 0;
  p.rects.resize(m->items.size());
  for (const auto& c : cols) {
    int y = kBorder;
    for (size_t i = c.first; i <= c.last; ++i) {
      p.rects[i] = RECT{x, y, x + c.width, y + sizes[i].cy};
      y += sizes[i].cy;
    }
    height = std::max(height, y);
    x += c.width;
  }
  if (m->items.empty()) height = kBorder + line;
  p.size = SIZE{x + kBorder, height + kBorder};
}

UINT item_state(const MenuEntry& e, bool selected) {
  UINT s = 0;
  if (selected) s |= ODS_SELECTED;
  if (e.state & MF_GRAYED) s |= ODS_GRAYED;
  if (e.state & MF_DISABLED) s |= ODS_DISABLED;
  if (e.state & MFS_CHECKED) s |= ODS_CHECKED;
  if (e.state & MFS_DEFAULT) s |= ODS_DEFAULT;
  return s;
}

void draw_item(HDC dc, const Popup& p, size_t i, UINT action) {
  auto m = get_menu(p.menu);
  if (!m || i >= m->items.size() || i >= p.rects.size()) return;
  const MenuEntry& e = m->items[i];
  RECT r = p.rects[i];
  bool sel = static_cast<int>(i) == p.sel;
  if (e.type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{ODT_MENU, 0, e.id, action, item_state(e, sel), reinterpret_cast<HWND>(p.menu), dc, r, e.data};
    if (g_track) SendMessageA(g_track->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (e.separator()) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  bool grayed = e.disabled();
  FillRect(dc, &r, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_MENU));
  COLORREF fg = GetSysColor(grayed ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  SetTextColor(dc, fg);
  SetBkMode(dc, TRANSPARENT);
  HBRUSH fgb = CreateSolidBrush(fg);
  if (e.state & MFS_CHECKED) {
    int cy = (r.top + r.bottom) / 2;
    RECT mark = (e.type & MFT_RADIOCHECK) ? RECT{r.left + 7, cy - 3, r.left + 13, cy + 3} : RECT{r.left + 6, cy - 4, r.left + 14, cy + 4};
    FillRect(dc, &mark, fgb);
  }
  if (e.sub) {
    int cy = (r.top + r.bottom) / 2;
    for (int k = 0; k < 4; ++k) {
      RECT line{r.right - 12 + k, cy - 3 + k, r.right - 11 + k, cy + 4 - k};
      FillRect(dc, &line, fgb);
    }
  }
  DeleteObject(fgb);
  if (!(e.type & MFT_BITMAP)) {
    HGDIOBJ old = SelectObject(dc, menu_font());
    size_t tab = e.text.find('\t');
    RECT tr{r.left + kCheckArea, r.top, r.right - kArrowArea, r.bottom};
    std::string left = e.text.substr(0, tab);
    DrawText(dc, left.c_str(), static_cast<int>(left.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (tab != std::string::npos) {
      std::string right = e.text.substr(tab + 1);
      DrawText(dc, right.c_str(), static_cast<int>(right.size()), &tr,
                DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    SelectObject(dc, old);
  }
}

void paint_popup(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (Popup* p = popup_of(hwnd)) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
    DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
    for (size_t i = 0; i < p->rects.size(); ++i) draw_item(dc, *p, i, ODA_DRAWENTIRE);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK menu_wnd_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      paint_popup(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Selection and opening ---------------------------------------------------------

void redraw_item(Popup& p, int i, UINT action) {
  if (i < 0) return;
  HDC dc = GetDC(p.hwnd);
  draw_item(dc, p, static_cast<size_t>(i), action);
  ReleaseDC(p.hwnd, dc);
}

void close_above(size_t level) {
  while (g_track->stack.size() > level + 1) {
    Popup p = g_track->stack.back();
    g_track->stack.pop_back();
    DestroyWindow(p.hwnd);
    if (g_track->notify() && IsWindow(g_track->owner))
      SendMessageA(g_track->owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(p.menu), 0);
  }
}

void select(size_t level, int index, bool mouse) {
  Popup& p = g_track->stack[level];
  close_above(level);
  if (p.sel == index) return;
  int old = p.sel;
  p.sel = index;
  redraw_item(p, old, ODA_SELECT);
  redraw_item(p, index, ODA_SELECT);
  if (!g_track->notify() || index < 0) return;
  auto m = get_menu(p.menu);
  if (!m || static_cast<size_t>(index) >= m->items.size()) return;
  const MenuEntry& e = m->items[static_cast<size_t>(index)];
  UINT flags = (e.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_HILITE | (mouse ? MF_MOUSESELECT : 0);
  if (e.type & MFT_OWNERDRAW) flags |= MF_OWNERDRAW;
  UINT item = e.id;
  if (e.sub) {
    flags |= MF_POPUP;
    item = static_cast<UINT>(index);
  }
  SendMessageA(g_track->owner, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(p.menu));
}

bool open_popup(HMENU menu, int x, int y, UINT align, int pos_in_parent, const RECT* avoid) {
  if (g_track->notify())
    SendMessageA(g_track->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(pos_in_parent, FALSE));
  if (!get_menu(menu) || g_track->done) return false;
  Popup p;
  p.menu = menu;
  layout(p, g_track->owner);
  int w = p.size.cx, h = p.size.cy;
  if (align & TPM_CENTERALIGN) x -= w / 2;
  else if (align & TPM_RIGHTALIGN) x -= w;
  if (align & TPM_VCENTERALIGN) y -= h / 2;
  else if (align & TPM_BOTTOMALIGN) y -= h;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x + w > sw) x = avoid ? avoid->left - w + kBorder : sw - w;
  if (y + h > sh) y = sh - h;
  x = std::max(x, 0);
  y = std::max(y, 0);
  p.hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP | WS_CLIPSIBLINGS, x, y, w, h,
                           g_track->owner, nullptr, nullptr, nullptr);
  if (!p.hwnd) return false;
  g_track->stack.push_back(p);
  SetWindowPos(p.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(p.hwnd);
  return true;
}

const MenuEntry* entry_at(size_t level, int index) {
  if (level >= g_track->stack.size() || index < 0) return nullptr;
  auto m = get_menu(g_track->stack[level].menu);
  if (!m || static_cast<size_t>(index) >= m->items.size()) return nullptr;
  return &m->items[static_cast<size_t>(index)];
}

// Opens the submenu of the selected item of popup `level`.
void open_sub(size_t level, bool select_first) {
  Popup& p = g_track->stack[level];
  const MenuEntry* e = entry_at(level, p.sel);
  if (!e || !e->sub || e->disabled()) return;
  if (g_track->stack.size() > level + 1 && g_track->stack[level + 1].menu == e->sub) return;
  close_above(level);
  RECT wr;
  GetWindowRect(p.hwnd, &wr);
  RECT ir = p.rects[static_cast<size_t>(p.sel)];
  HMENU sub = e->sub;
  if (!open_popup(sub, wr.right - kBorder, wr.top + ir.top - kBorder, 0, p.sel, &wr)) return;
  if (select_first) {
    auto m = get_menu(sub);
    for (size_t i = 0; m && i < m->items.size(); ++i)
      if (!m->items[i].separator()) {
        select(g_track->stack.size() - 1, static_cast<int>(i), false);
        break;
      }
  }
}

void choose(size_t level, int index) {
  const MenuEntry* e = entry_at(level, index);
  if (!e || e->separator()) return;
  if (e->sub) {
    select(level, index, false);
    open_sub(level, true);
    return;
  }
  if (e->disabled()) return;
  g_track->chosen = true;
  g_track->id = e->id;
  g_track->done = true;
}

// The deepest popup under a screen point, and the item there.
bool hit(POINT pt, size_t* level, int* index) {
  for (size_t l = g_track->stack.size(); l-- > 0;) {
    Popup& p = g_track->stack[l];
    RECT wr;
    GetWindowRect(p.hwnd, &wr);
    if (!PtInRect(&wr, pt)) continue;
    *level = l;
    *index = -1;
    POINT c{pt.x - wr.left, pt.y - wr.top};
    for (size_t i = 0; i < p.rects.size(); ++i)
      if (PtInRect(&p.rects[i], c)) *index = static_cast<int>(i);
    return true;
  }
  return false;
}

void on_mouse(const MSG& m) {
  size_t level;
  int index;
  bool inside = hit(m.pt, &level, &index);
  if (!inside && g_track->bar_owner) {
    int over = g_track->bar_hit(m.pt);
    bool press = m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN || m.message == WM_RBUTTONDOWN ||
                 m.message == WM_NCRBUTTONDOWN;
    if (over >= 0 && over != g_track->bar_index && (press || m.message == WM_MOUSEMOVE)) {
      g_track->bar_next = over;  // the drop-down follows the pointer along the bar
      g_track->bar_next_pressed = press;
      g_track->done = true;
      return;
    }
    if (over >= 0 && !press) return;
  }
  switch (m.message) {
    case WM_MOUSEMOVE:
      if (!inside || index < 0) return;
      if (const MenuEntry* e = entry_at(level, index); e && e->separator()) index = -1;
      select(level, index, true);
      open_sub(level, false);
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      if (!inside) {
        g_track->done = true;  // a click outside dismisses the menu
        return;
      }
      if (index >= 0) {
        select(level, index, true);
        open_sub(level, false);
      }
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (m.message == WM_RBUTTONUP && !(g_track->flags & TPM_RIGHTBUTTON)) return;
      if (inside && index >= 0) {
        const MenuEntry* e = entry_at(level, index);
        if (e && !e->sub) choose(level, index);
      }
      return;
  }
}

int step_selection(const Popup& p, int dir) {
  auto m = get_menu(p.menu);
  if (!m || m->items.empty()) return -1;
  int n = static_cast<int>(m->items.size());
  int i = p.sel;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (dir > 0 ? 0 : n - 1) : ((i + dir) % n + n) % n;
    if (!m->items[static_cast<size_t>(i)].separator()) return i;
  }
  return -1;
}

void on_key(UINT vk) {
  size_t top = g_track->stack.size() - 1;
  Popup& p = g_track->stack[top];
  switch (vk) {
    case VK_DOWN:
    case VK_UP:
      select(top, step_selection(p, vk == VK_DOWN ? 1 : -1), false);
      return;
    case VK_RIGHT: {
      const MenuEntry* e = entry_at(top, p.sel);
      if (e && e->sub && !e->disabled()) {
        open_sub(top, true);
      } else if (g_track->bar_owner) {
        g_track->bar_next = g_track->bar_step(1);
        g_track->done = true;
      }
      return;
    }
    case VK_LEFT:
      if (top > 0) {
        close_above(top - 1);
      } else if (g_track->bar_owner) {
        g_track->bar_next = g_track->bar_step(-1);
        g_track->done = true;
      }
      return;
    case VK_RETURN:
      if (p.sel >= 0) choose(top, p.sel);
      return;
    case VK_ESCAPE:
      if (top > 0) {
        close_above(top - 1);
      } else {
        g_track->bar_back = g_track->bar_owner != nullptr;
        g_track->done = true;
      }
      return;
    case VK_MENU:
    case VK_F10:
      g_track->done = true;
      return;
  }
}

void on_char(BYTE ch) {
  size_t top = g_track->stack.size() - 1;
  Popup& p = g_track->stack[top];
  auto m = get_menu(p.menu);
  if (!m) return;
  char up = static_cast<char>(std::toupper(ch));
  std::vector<int> matches;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const auto& e = m->items[i];
    if (e.separator() || (e.type & (MFT_OWNERDRAW | MFT_BITMAP))) continue;
    if (mnemonic_of(e.text) == up) matches.push_back(static_cast<int>(i));
  }
  if (matches.size() == 1) {
    choose(top, matches[0]);
    return;
  }
  if (matches.size() > 1) {
    // Several items share the letter: the selection moves to the next one.
    int next = matches[0];
    for (int i : matches)
      if (i > p.sel) {
        next = i;
        break;
      }
    select(top, next, false);
    return;
  }
  LRESULT r = 0;
  if (g_track->notify())
    r = SendMessageA(g_track->owner, WM_MENUCHAR, MAKEWPARAM(ch, MF_POPUP), reinterpret_cast<LPARAM>(p.menu));
  if (g_track->done || g_track->stack.size() != top + 1) return;
  switch (HIWORD(r)) {
    case MNC_EXECUTE: choose(top, LOWORD(r)); return;
    case MNC_SELECT: select(top, LOWORD(r), false); return;
    case MNC_CLOSE: g_track->done = true; return;
    default: MessageBeep(0);
  }
}

bool is_mouse(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

// The tracking loop: messages go to the menu until it is done.
void run_loop(Tracking& t) {
  const HWND owner = t.owner;
  HWND root = t.stack.front().hwnd;
  SetCapture(root);
  bool idle_sent = false;
  while (!t.done) {
    if (!IsWindow(owner) || GetCapture() != root) break;
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      idle_sent = false;
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      if (is_mouse(m.message)) {
        on_mouse(m);
      } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        TranslateMessage(&m);
        on_key(static_cast<UINT>(m.wParam));
      } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
        on_char(static_cast<BYTE>(m.wParam));
      } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
        // Menus act on key presses only.
      } else {
        DispatchMessageA(&m);
      }
      continue;
    }
    if (!idle_sent && t.notify()) {
      idle_sent = true;
      SendMessageA(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(root));
      continue;
    }
    if (!qv::user::modal_idle()) WaitMessage();
  }
  if (GetCapture() == root) ReleaseCapture();
}

}  // namespace

void install_menu_hooks() {
  qv::user::MenuHooks hooks;
  hooks.paint_bar = paint_menu_bar;
  hooks.track_bar = track_menu_bar;
  hooks.command_state = menu_command_state;
  qv::user::set_menu_hooks(hooks);
}

UINT menu_command_state(HMENU menu, UINT cmd) { return GetMenuState(menu, cmd, MF_BYCOMMAND); }

bool register_menu_class() {
  WNDCLASSA wc{};
  wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = menu_wnd_proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "#32768";
  if (RegisterClassA(&wc)) return true;
  WNDCLASSA existing;
  return GetClassInfoA(nullptr, "#32768", &existing) != FALSE;
}

namespace {

// The bar band of a window in window coordinates, and its items (menu
// positions with their rectangles in window coordinates). Separators,
// owner-drawn and bitmap items take no room.
struct BarLayout {
  RECT band{};
  std::vector<std::pair<int, RECT>> items;
};

BarLayout bar_layout(HWND hwnd, HDC dc, const MenuObject& m) {
  BarLayout b;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  RECT cr;
  GetClientRect(hwnd, &cr);
  int cy = GetSystemMetrics(SM_CYMENU);
  b.band = RECT{origin.x - wr.left, origin.y - wr.top - cy, origin.x - wr.left + cr.right, origin.y - wr.top};
  HGDIOBJ old = SelectObject(dc, menu_font());
  int x = b.band.left;
  for (size_t i = 0; i < m.items.size() && x < b.band.right; ++i) {
    const auto& e = m.items[i];
    if (e.separator() || (e.type & (MFT_OWNERDRAW | MFT_BITMAP))) continue;
    SIZE s = text_size(dc, strip_amp(e.text));
    RECT r{x, b.band.top, x + s.cx + 16, b.band.bottom};
    b.items.emplace_back(static_cast<int>(i), r);
    x = r.right;
  }
  SelectObject(dc, old);
  return b;
}

// Draws the bar with item `hot` highlighted (-1: none).
void draw_bar(HWND hwnd, int hot) {
  auto m = get_menu(GetMenu(hwnd));
  if (!m) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  BarLayout b = bar_layout(hwnd, dc, *m);
  FillRect(dc, &b.band, GetSysColorBrush(COLOR_MENU));
  HGDIOBJ old = SelectObject(dc, menu_font());
  SetBkMode(dc, TRANSPARENT);
  for (auto [index, r] : b.items) {
    const auto& e = m->items[static_cast<size_t>(index)];
    bool is_hot = index == hot;
    if (is_hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(e.disabled() ? COLOR_GRAYTEXT : is_hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawText(dc, e.text.c_str(), static_cast<int>(e.text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}

// The bar items in screen coordinates.
std::vector<std::pair<int, RECT>> bar_items_on_screen(HWND hwnd, const MenuObject& m) {
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return {};
  BarLayout b = bar_layout(hwnd, dc, m);
  ReleaseDC(hwnd, dc);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  for (auto& [index, r] : b.items) OffsetRect(&r, wr.left, wr.top);
  return b.items;
}

// The bar waits for a key with an item highlighted (Alt or F10 alone):
// arrows move, Enter, Down and Up open, a letter opens its item, Escape,
// Alt, F10 or a click elsewhere leave. Answers the item to open, or -1.
int bar_keyboard(Tracking& t, const MenuObject& m) {
  SetCapture(t.bar_owner);
  int result = -1;
  bool done = false;
  while (!done) {
    draw_bar(t.bar_owner, t.bar_index);
    if (!IsWindow(t.bar_owner) || GetCapture() != t.bar_owner) break;
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!qv::user::modal_idle()) WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        TranslateMessage(&msg);
        switch (msg.wParam) {
          case VK_LEFT:
          case VK_RIGHT: t.bar_index = t.bar_step(msg.wParam == VK_RIGHT ? 1 : -1); break;
          case VK_RETURN:
          case VK_DOWN:
          case VK_UP: result = t.bar_index; done = true; break;
          case VK_ESCAPE:
          case VK_MENU:
          case VK_F10: done = true; break;
        }
        break;
      case WM_CHAR:
      case WM_SYSCHAR: {
        char up = static_cast<char>(std::toupper(static_cast<BYTE>(msg.wParam)));
        for (auto& [index, r] : t.bar_items)
          if (mnemonic_of(m.items[static_cast<size_t>(index)].text) == up) {
            result = index;
            break;
          }
        if (result < 0) MessageBeep(0);
        done = result >= 0;
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
        result = t.bar_hit(msg.pt);
        done = true;
        break;
      default:
        if (is_mouse(msg.message) || (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)) break;
        DispatchMessageA(&msg);
    }
  }
  if (GetCapture() == t.bar_owner) ReleaseCapture();
  return result;
}

}  // namespace

// The menu bar's modal loop: drop-downs under the bar items, moving along
// the bar with the arrows or the pointer; a bar item without a drop-down is
// a command of its own.
void track_menu_bar(HWND hwnd, bool mouse, POINT pt, UINT key) {
  HMENU menu = GetMenu(hwnd);
  auto m = get_menu(menu);
  if (!m || g_track || !IsWindowEnabled(hwnd)) return;
  Tracking t;
  t.owner = hwnd;
  t.bar_owner = hwnd;
  t.bar_items = bar_items_on_screen(hwnd, *m);
  if (t.bar_items.empty()) return;
  bool keyboard_bar = false;
  if (mouse) {
    t.bar_index = t.bar_hit(pt);
  } else if (key == 0) {
    t.bar_index = t.bar_items.front().first;
    keyboard_bar = true;
  } else {
    char up = static_cast<char>(std::toupper(static_cast<BYTE>(key)));
    for (auto& [index, r] : t.bar_items)
      if (mnemonic_of(m->items[static_cast<size_t>(index)].text) == up) {
        t.bar_index = index;
        break;
      }
    if (t.bar_index < 0) {
      LRESULT r = SendMessageA(hwnd, WM_MENUCHAR, MAKEWPARAM(key, 0), reinterpret_cast<LPARAM>(menu));
      if (HIWORD(r) != MNC_EXECUTE && HIWORD(r) != MNC_SELECT) {
        MessageBeep(0);
        return;
      }
      t.bar_index = LOWORD(r);
      if (t.bar_slot(t.bar_index) < 0) return;
    }
  }
  if (t.bar_index < 0) return;
  Tracking* outer = g_track;
  g_track = &t;
  SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  bool from_keyboard = !mouse;
  bool moved = false;
  while (IsWindow(hwnd) && t.bar_index >= 0 && !t.chosen) {
    if (keyboard_bar) {
      t.bar_index = bar_keyboard(t, *m);
      keyboard_bar = false;
      from_keyboard = true;
      if (t.bar_index < 0) break;
    }
    int slot = t.bar_slot(t.bar_index);
    if (slot < 0 || static_cast<size_t>(t.bar_index) >= m->items.size()) break;
    const MenuEntry e = m->items[static_cast<size_t>(t.bar_index)];
    draw_bar(hwnd, t.bar_index);
    if (!e.sub) {
      // Reached by moving along the bar, an item without a drop-down is
      // only highlighted; opened, it is a command.
      if (moved) {
        keyboard_bar = true;
        moved = false;
        continue;
      }
      if (!e.disabled()) {
        t.chosen = true;
        t.id = e.id;
      }
      break;
    }
    RECT r = t.bar_items[static_cast<size_t>(slot)].second;
    t.done = false;
    t.bar_next = -1;
    t.bar_next_pressed = false;
    t.bar_back = false;
    if (!open_popup(e.sub, r.left, r.bottom, 0, t.bar_index, nullptr)) break;
    if (from_keyboard) {
      auto sm = get_menu(e.sub);
      for (size_t i = 0; sm && i < sm->items.size(); ++i)
        if (!sm->items[i].separator()) {
          select(0, static_cast<int>(i), false);
          break;
        }
    }
    run_loop(t);
    if (!t.stack.empty()) close_above(0);
    if (!t.stack.empty()) {
      Popup p = t.stack.front();
      t.stack.clear();
      DestroyWindow(p.hwnd);
      if (IsWindow(hwnd)) SendMessageA(hwnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(p.menu), 0);
    }
    if (t.chosen) break;
    if (t.bar_back) {
      keyboard_bar = true;
    } else if (t.bar_next >= 0) {
      t.bar_index = t.bar_next;
      moved = !t.bar_next_pressed;
    } else {
      break;
    }
  }
  g_track = outer;
  if (IsWindow(hwnd)) {
    draw_bar(hwnd, -1);
    SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
    if (t.chosen) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(t.id, 0), 0);
  }
}

void paint_menu_bar(HWND hwnd) {
  int hot = -1;
  if (g_track && g_track->bar_owner == hwnd) hot = g_track->bar_index;
  draw_bar(hwnd, hot);
}

}  // namespace qv::dialogs

using namespace qv::dialogs;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS tpm) {
  if (!get_menu(menu)) {
    SetLastError(1401L /* ERROR_INVALID_MENU_HANDLE */);
    return FALSE;
  }
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (g_track && !(flags & TPM_RECURSE)) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  if (!register_classes()) return FALSE;
  Tracking t;
  t.owner = owner;
  t.flags = flags;
  Tracking* outer = g_track;
  g_track = &t;
  if (t.notify()) {
    SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  }
  const RECT* avoid = tpm && tpm->cbSize >= sizeof(TPMPARAMS) ? &tpm->rcExclude : nullptr;
  bool opened = !t.done && open_popup(menu, x, y, flags, 0, avoid);
  if (opened) run_loop(t);
  if (!t.stack.empty()) close_above(0);
  if (!t.stack.empty()) {
    Popup p = t.stack.front();
    t.stack.clear();
    DestroyWindow(p.hwnd);
    if (t.notify() && IsWindow(owner)) SendMessageA(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(p.menu), 0);
  }
  g_track = outer;
  if (t.notify() && IsWindow(owner)) {
    SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  if (!opened) return FALSE;
  if (flags & TPM_RETURNCMD) return t.chosen ? static_cast<BOOL>(t.id) : 0;
  if (t.chosen && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(t.id, 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  if (!g_track) return FALSE;
  g_track->done = true;
  return TRUE;
}
