// Classes, window records, creation and destruction, the window tree,
// window longs, texts, properties and window regions.

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>

#include "base/winerror.h"
#include "caret_internal.h"
#include "internal.h"
#include "xproc.h"

namespace qv::user {

namespace {

// The table is a function-local static, so it is built on first use, once, even when several
// threads make the first call together.
qv::HandleTable& window_table() {
  static qv::HandleTable t(qv::HandleKind::Window, 5);  // the tag: the process's slot (xproc.h)
  return t;
}

// Guards g_classes, g_next_class_atom and the per-class window counts. It is not recursive, and
// find_class takes it, so no caller may hold it across that call.
std::mutex g_class_mutex;
std::vector<std::shared_ptr<WindowClass>> g_classes;
// Atoms count up from 0xC000 and RegisterClassExA refuses at 0xFFFF, so 0xC000 to 0xFFFE gives
// 16383 registrations over the life of the process. Unregistering a class does not give its atom
// back.
ATOM g_next_class_atom = 0xC000;

HWND g_desktop = nullptr;
HWND g_message_root = nullptr;
std::once_flag g_desktop_once;
// Set after both root handles are written. Code that must not create the desktop as a side effect
// tests this flag before it calls desktop_hwnd.
std::atomic<bool> g_roots_ready{false};

// Window procedure of both roots. It fills the background itself, with the device context that
// WM_ERASEBKGND carries in wParam, and returns 1 to say the erasing is done.
LRESULT CALLBACK desktop_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(reinterpret_cast<HDC>(wp), &rc, GetSysColorBrush(COLOR_BACKGROUND));
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Builds a root record by hand instead of through CreateWindowExA, which itself needs the roots to
// exist. The class is not put in g_classes, so find_class cannot find it and no program can create
// windows of it. A root that is not visible gets an empty rectangle.
HWND make_root(const char* cls_name, bool visible) {
  auto cls = std::make_shared<WindowClass>();
  cls->name = cls_name;
  cls->proc = desktop_proc;
  auto w = std::make_shared<Window>();
  w->cls = cls;
  // Set for both roots, not just the visible desktop. Tree walks stop at it, and own_window lets
  // such a window through from any thread.
  w->desktop = true;
  w->style = WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
  SIZE sz = qv::gdi::screen_size();
  w->wnd = w->client = RECT{0, 0, visible ? sz.cx : 0, visible ? sz.cy : 0};
  w->proc = desktop_proc;
  w->created = true;
  uint32_t v = window_table().add(w);
  w->hwnd = qv::make_handle<HWND>(v);
  return w->hwnd;
}

void init_roots() {
  // Several threads may arrive here at once; call_once makes the late ones wait until both handles
  // are set. The screen size setting is applied first because make_root reads the screen size.
  std::call_once(g_desktop_once, [] {
    apply_screen_size_setting();
    g_desktop = make_root("#32769", true);
    g_message_root = make_root("Message", false);
    g_roots_ready = true;
  });
  static std::atomic<bool> painted{false};
  // Painting is kept out of the call_once block, and the flag flips before the call, so a path
  // that asks for the desktop handle while painting finds both steps taken and does not re-enter
  // them.
  if (!painted.exchange(true)) paint_desktop(Region(0, 0, qv::gdi::screen_size().cx, qv::gdi::screen_size().cy));
}

// The instance argument is ignored: a class name is unique in the whole process. Names compare
// without regard to case, and a value that IS_INTRESOURCE accepts is looked up as an atom. The
// returned reference keeps the class alive after the lock is released.
std::shared_ptr<WindowClass> find_class(LPCSTR name, HINSTANCE) {
  std::lock_guard lock(g_class_mutex);
  if (IS_INTRESOURCE(name)) {
    ATOM a = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : g_classes)
      if (c->atom == a) return c;
    return nullptr;
  }
  for (auto& c : g_classes)
    if (strcasecmp(c->name.c_str(), name) == 0) return c;
  return nullptr;
}

void unlink_child(Window& parent, HWND child) {
  auto& v = parent.children;
  v.erase(std::remove(v.begin(), v.end(), child), v.end());
}

// The child list is the z-order, front is topmost. With children T1, T2, A, where T1 and T2 are
// WS_EX_TOPMOST, a normal window linked at the top gets position 2, giving T1, T2, new, A. A
// topmost window goes to position 0. With at_top false the child goes to the bottom.
void link_child(Window& parent, HWND child, bool at_top) {
  auto cw = get_window(child);
  if (at_top) {
    // Topmost top-level windows stay above the others.
    size_t pos = 0;
    if (cw && !(cw->ex_style & WS_EX_TOPMOST) && parent.desktop) {
      while (pos < parent.children.size()) {
        auto s = get_window(parent.children[pos]);
        if (!s || !(s->ex_style & WS_EX_TOPMOST)) break;
        ++pos;
      }
    }
    parent.children.insert(parent.children.begin() + pos, child);
  } else {
    parent.children.push_back(child);
  }
}

// Climbs from the window towards its top-level window and tells each parent on the way. The id and
// handle sent are those of the window the event is about, not of the ancestor reached so far. The
// climb ends at a window without WS_CHILD, at one with WS_EX_NOPARENTNOTIFY, or below a root.
void send_parent_notify(const std::shared_ptr<Window>& w, UINT event) {
  auto cur = w;
  while (cur && (cur->style & WS_CHILD) && !(cur->ex_style & WS_EX_NOPARENTNOTIFY)) {
    auto parent = get_window(cur->parent);
    if (!parent || parent->desktop) break;
    send_message(parent->hwnd, WM_PARENTNOTIFY, MAKEWPARAM(event, w->id), reinterpret_cast<LPARAM>(w->hwnd));
    cur = parent;
  }
}

// Number of windows placed by CW_USEDEFAULT so far; its remainder by 8 picks the next diagonal
// step.
int g_cascade = 0;

}  // namespace

namespace {

// The windows this thread found last, by the low bits of their handles. A
// message or a paint looks the same few windows and their parents up many
// times over; an entry costs no table lock. Entries hold a reference, so a
// window freed by its owner stays valid memory here; its flag, set before it
// leaves the table, keeps the entry from being returned.
struct KeptWindow {
  // Handle value the slot was filled for. Values with the same remainder by kKeptWindows share a
  // slot, so 0x21 and 0x31 both use slot 1 and the later lookup replaces the earlier one.
  uint32_t value = 0;
  std::shared_ptr<Window> window;
};
constexpr size_t kKeptWindows = 16;
// One cache per thread, so reading and filling it needs no lock.
thread_local std::array<KeptWindow, kKeptWindows> t_kept;

// The flag must be set before the table entry goes: other threads may still hold the window in
// their own caches, which cannot be reached from here, and the flag is what makes get_window pass
// over it there. This thread's slot is emptied at once to drop its reference.
void free_from_table(Window& w, uint32_t value) {
  w.freed.store(true, std::memory_order_release);
  window_table().remove(value);
  KeptWindow& kept = t_kept[value % kKeptWindows];
  if (kept.value == value) kept = KeptWindow{};
}

}  // namespace

// Returns null for a null, unknown or freed handle and sets no last error; callers that report one
// set it themselves. The result is a reference, so the record stays readable even if a message
// handler destroys the window meanwhile. That is why callers ask again by handle after sending
// messages.
std::shared_ptr<Window> get_window(HWND hwnd) {
  if (!hwnd) return nullptr;
  const uint32_t v = qv::handle_value(hwnd);
  KeptWindow& kept = t_kept[v % kKeptWindows];
  // The value, the reference and the freed flag must all agree before the cached window is used;
  // otherwise the table decides. A lookup that fails leaves the slot as it was.
  if (kept.value == v && kept.window && !kept.window->freed.load(std::memory_order_acquire)) return kept.window;
  auto w = window_table().get_as<Window>(v);
  if (w) {
    kept.value = v;
    kept.window = w;
  }
  return w;
}

// Brings the desktop record in line with a changed screen size, then repaints the desktop and
// invalidates all windows. With an unchanged size it returns early, so repeated calls cost no
// repaint.
void sync_desktop_size() {
  if (!g_roots_ready) return;  // the desktop is made with the current size
  auto d = get_window(desktop_hwnd());
  SIZE sz = qv::gdi::screen_size();
  if (d->wnd.right == sz.cx && d->wnd.bottom == sz.cy) return;
  d->wnd = d->client = RECT{0, 0, sz.cx, sz.cy};
  paint_desktop(Region(0, 0, sz.cx, sz.cy));
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// Lookup for calls that change a window and so belong to its own thread. An unknown handle and a
// window of another thread set different errors. Roots pass from any thread, so DestroyWindow and
// SetParent test for them separately.
std::shared_ptr<Window> own_window(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!w->desktop && w->thread != current_thread_id()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return nullptr;
  }
  return w;
}

HWND desktop_hwnd() {
  init_roots();
  return g_desktop;
}
HWND message_root_hwnd() {
  init_roots();
  return g_message_root;
}

// Children of the message root count as top-level too, although top_level_windows lists just the
// desktop's children.
bool is_top_level(const Window& w) { return !w.desktop && (w.parent == g_desktop || w.parent == g_message_root); }

// Each client rectangle is relative to the parent's client area, so the origin is the sum of the
// offsets up to the root. A child with its client at (10, 20) in a window with its client at (100,
// 120) starts at (110, 140). A null or unknown handle gives (0, 0).
POINT client_origin_screen(HWND hwnd) {
  POINT p{0, 0};
  auto w = get_window(hwnd);
  while (w && !w->desktop) {
    p.x += w->client.left;
    p.y += w->client.top;
    w = get_window(w->parent);
  }
  return p;
}

namespace {

// r, in the client coordinates of w's parent, in screen coordinates (the
// desktop's rectangles already are).
RECT parent_to_screen(const Window& w, RECT r) {
  if (w.desktop) return r;
  POINT o = client_origin_screen(w.parent);
  OffsetRect(&r, o.x, o.y);
  return r;
}

}  // namespace

RECT window_rect_screen(const Window& w) { return parent_to_screen(w, w.wnd); }

RECT client_rect_screen(const Window& w) { return parent_to_screen(w, w.client); }

// A window is visible when it and every ancestor have WS_VISIBLE. The walk includes the root, and
// the message root is made without that bit, so message-only windows never count as visible.
bool visible_chain(const Window& w) {
  if (!(w.style & WS_VISIBLE)) return false;
  auto p = get_window(w.parent);
  while (p) {
    if (!(p->style & WS_VISIBLE)) return false;
    p = get_window(p->parent);
  }
  return true;
}

std::vector<HWND> top_level_windows() {
  // No window yet: asking must not make the desktop (and paint the screen),
  // as a start that only looks for another process's window would.
  if (!g_roots_ready) return {};
  auto d = get_window(desktop_hwnd());
  // The list is returned by value. Callers run callbacks or destroy windows while going through
  // it, so they need a snapshot and must check each handle again before use.
  return d->children;
}

}  // namespace qv::user

using namespace qv::user;

// Classes --------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  // The two extra sizes are checked before they are used as allocation sizes, so a negative count
  // cannot turn into a huge size_t. Zero is allowed.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 ||
      wc->cbClsExtra < 0 || wc->cbWndExtra > 40000 || wc->cbClsExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A class must be registered under a string of 1 to 255 characters; atoms are handed out here,
  // not accepted.
  if (IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName || strlen(wc->lpszClassName) > 255) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (find_class(wc->lpszClassName, wc->hInstance)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->wnd_extra = wc->cbWndExtra;
  // Class extra bytes start as zeros and are shared by all windows of the class.
  c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  c->inst = wc->hInstance;
  c->icon = wc->hIcon;
  c->icon_sm = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // A menu is kept either as an integer resource id or as a copied name. GetClassInfoExA gives
  // back whichever one was set.
  if (wc->lpszMenuName) {
    if (IS_INTRESOURCE(wc->lpszMenuName))
      c->menu_int = reinterpret_cast<ULONG_PTR>(wc->lpszMenuName);
    else
      c->menu_name = wc->lpszMenuName;
  }
  std::lock_guard lock(g_class_mutex);
  if (g_next_class_atom == 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  c->atom = g_next_class_atom++;
  g_classes.push_back(c);
  return c->atom;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{sizeof(ex), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExA(&ex);
}

// The lookup is finished before the lock is taken, since find_class locks the same mutex.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE inst) {
  auto c = name ? find_class(name, inst) : nullptr;
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::lock_guard lock(g_class_mutex);
  // CreateWindowExA and free_window keep this count under the same mutex. A class with live
  // windows cannot be removed.
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  g_classes.erase(std::remove(g_classes.begin(), g_classes.end(), c), g_classes.end());
  return TRUE;
}

// Returns the class atom as the success value, which is never zero for a registered class. The
// menu and class name pointers lead into the class record, so the caller must not free them or use
// them after the class is gone.
BOOL GetClassInfoExA(HINSTANCE inst, LPCSTR name, LPWNDCLASSEXA wc) {
  auto c = name ? find_class(name, inst) : nullptr;
  if (!c || !wc) {
    SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  wc->cbSize = sizeof(*wc);
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = static_cast<int>(c->extra.size());
  wc->cbWndExtra = c->wnd_extra;
  wc->hInstance = c->inst;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = c->menu_int ? reinterpret_cast<LPCSTR>(c->menu_int) : (c->menu_name.empty() ? nullptr : c->menu_name.c_str());
  // A query by atom gets the same atom back in the name field, a query by string the name as it
  // was registered.
  wc->lpszClassName = IS_INTRESOURCE(name) ? name : c->name.c_str();
  wc->hIconSm = c->icon_sm;
  return c->atom;
}

BOOL GetClassInfoA(HINSTANCE inst, LPCSTR name, LPWNDCLASSA wc) {
  // Works on a local structure and copies it out at the end, so the caller's structure stays
  // untouched when the class is not found.
  WNDCLASSEXA ex{};
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL r = GetClassInfoExA(inst, name, &ex);
  if (!r) return FALSE;
  *wc = WNDCLASSA{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon, ex.hCursor,
                  ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return r;
}

// Takes the name from the record for a window of this process and from the xproc entry for another
// process's. A long name is cut to fit with its terminator: "Button" with n = 4 gives "But" and
// returns 3.
int GetClassNameA(HWND hwnd, LPSTR buf, int n) {
  auto w = get_window(hwnd);
  std::optional<xproc::Entry> e;
  if (!w && !(e = xproc::find(hwnd))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!buf || n <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string& name = w ? w->cls->name : e->cls;
  int len = std::min<int>(static_cast<int>(name.size()), n - 1);
  memcpy(buf, name.data(), static_cast<size_t>(len));
  buf[len] = 0;
  return len;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto& c = *w->cls;
  if (index >= 0) {
    // The whole value must lie inside the extra bytes. With 16 bytes and an 8-byte ULONG_PTR, 8 is
    // the last valid index. The copy goes through memcpy because the index need not be aligned.
    if (static_cast<size_t>(index) + sizeof(ULONG_PTR) > c.extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    ULONG_PTR v;
    memcpy(&v, c.extra.data() + index, sizeof v);
    return v;
  }
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.icon_sm);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.inst);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wnd_extra);
    case GCL_CBCLSEXTRA: return c.extra.size();
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCW_ATOM: return c.atom;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

DWORD GetClassLongA(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtrA(hwnd, index)); }

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR v) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto& c = *w->cls;
  // Reading the old value first also checks the index: for a bad one the getter has already set
  // the error, so the bounds check below just returns.
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(ULONG_PTR) > c.extra.size()) return 0;
    memcpy(c.extra.data() + index, &v, sizeof v);
    return old;
  }
  switch (index) {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(v); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(v); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(v); break;
    case GCLP_HICONSM: c.icon_sm = reinterpret_cast<HICON>(v); break;
    // Affects windows created later. Existing ones keep the procedure they copied from the class
    // at creation.
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(v); break;
    case GCL_STYLE: c.style = static_cast<UINT>(v); break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}

// Creation ---------------------------------------------------------------------

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int cx,
                     int cy, HWND parent_h, HMENU menu, HINSTANCE inst, LPVOID param) {
  // Creation fills the record, adds it to the handle table, asks the hook, links it into the tree,
  // and then sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE before showing it.
  // The roots must exist first because every new window hangs below one of them.
  init_roots();
  auto cls = class_name ? find_class(class_name, inst) : nullptr;
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  std::shared_ptr<Window> parent;
  HWND owner = nullptr;
  if (parent_h == HWND_MESSAGE) {
    parent = get_window(g_message_root);
  } else if (style & WS_CHILD) {
    if (!parent_h) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    parent = get_window(parent_h);
    if (!parent) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  } else {
    if (parent_h) {
      if (!get_window(parent_h)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      // An owner is always a top-level window: passing a button inside a main window makes the
      // main window the owner.
      owner = GetAncestor(parent_h, GA_ROOT);
    }
    parent = get_window(g_desktop);
  }
  // Windows directly below a root never carry WS_CHILD. IsChild, GetParent and GetMenu decide by
  // that bit, so it has to agree with the place in the tree.
  if (parent->desktop && (style & WS_CHILD)) style &= ~static_cast<DWORD>(WS_CHILD);

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  w->inst = inst;
  w->thread = current_thread_id();
  current_queue();  // other threads may post to it from now on
  w->parent = parent->hwnd;
  w->owner = owner;
  w->extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
  // Also true for message-only windows, since the message root is marked as a desktop too.
  bool top = parent->desktop;
  // Overlapped windows always have a caption and clip their siblings.
  if (top && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  if (!(style & WS_CHILD) &&
      ((ex_style & WS_EX_DLGMODALFRAME) || (style & (WS_DLGFRAME | WS_THICKFRAME))))
    ex_style |= WS_EX_WINDOWEDGE;
  // The show states are held back from the record until the window is ready. The local style keeps
  // them for the ShowWindow calls at the end.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
  w->ex_style = ex_style;
  // The menu argument is a control id for a child and a menu handle otherwise. Both live in this
  // one field; GetDlgCtrlID and GetMenu tell them apart by WS_CHILD.
  w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
  if (!(style & WS_CHILD)) w->id = reinterpret_cast<LONG_PTR>(menu);

  SIZE scr = qv::gdi::screen_size();
  if (top && !(style & WS_POPUP)) {
    // A default x also replaces y. With a step of 25 the third such window lands at (50, 50), and
    // the ninth starts again at (0, 0).
    if (x == CW_USEDEFAULT) {
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      x = y = (g_cascade++ % 8) * step;
    }
    // A default width replaces the height as well: a 1024 by 768 screen gives 768 by 576.
    if (cx == CW_USEDEFAULT) {
      cx = scr.cx * 3 / 4;
      cy = scr.cy * 3 / 4;
    }
  } else {
    // Popups and children have no default placement; the default value becomes zero for both
    // members of the pair.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;

  if (top && parent_h != HWND_MESSAGE) window_table().set_tag(xproc::tag_for_new_window());
  uint32_t v = window_table().add(w);
  // Zero means the table gave no handle. The class count is raised only after this point, so there
  // is nothing to undo here.
  if (!v) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HWND hwnd = qv::make_handle<HWND>(v);
  w->hwnd = hwnd;
  {
    std::lock_guard lock(g_class_mutex);
    cls->windows++;
  }

  // The structure lists height before width and y before x, so the values follow that order.
  CREATESTRUCTA cs{param, inst, menu, parent_h, cy, cx, y, x, static_cast<LONG>(style), window_name, class_name,
                   ex_style};
  if (has_cbt_hook()) {
    CBT_CREATEWNDA cbt{&cs, HWND_TOP};
    // A nonzero answer refuses the window. It is not linked to its parent yet and has received no
    // creation message, so table entry, queue state and class count are undone by hand instead of
    // through DestroyWindow.
    if (call_cbt_hook(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
      forget_window(hwnd);
      free_from_table(*w, v);
      std::lock_guard lock(g_class_mutex);
      cls->windows--;
      return nullptr;
    }
    // The hook may have moved or resized the window through cs. Only these four values are read
    // back.
    x = cs.x, y = cs.y, cx = cs.cx, cy = cs.cy;
  }

  if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO mmi;
    // The requested rectangle is stored before the size limits are asked for, so code that looks
    // at the window during that call finds it.
    w->wnd = RECT{x, y, x + cx, y + cy};
    get_min_max_info(hwnd, &mmi);
    // std::clamp needs an upper bound not below the lower one, hence the inner max. With a minimum
    // of 120 and a maximum of 100 the range becomes 120 to 120, so the minimum wins. The result
    // goes back into cs so the creation messages carry the final size.
    cx = std::clamp<int>(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    cy = std::clamp<int>(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    cs.cx = cx;
    cs.cy = cy;
  }
  w->wnd = w->client = RECT{x, y, x + cx, y + cy};
  // Linked before the first message, so handlers can already reach the window through its parent.
  // Top-level windows start at the top of the z-order, children at the bottom of theirs.
  link_child(*parent, hwnd, top);

  if (!send_message(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Handlers may destroy the window during any message. The local reference keeps the record in
  // memory but not the handle valid, so validity is checked again after the steps that run them.
  if (!IsWindow(hwnd)) return nullptr;
  // From here on DestroyWindow also notifies the parent; a window refused in WM_NCCREATE goes
  // without that message.
  w->created = true;
  // The handler receives the window rectangle in parent coordinates and shrinks it to the client
  // area. If the frame is larger than the window, the result is collapsed to an empty rectangle
  // instead of an inverted one.
  RECT rc = w->wnd;
  send_message(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  w->client = rc;
  // Only -1 refuses the window here, whereas WM_NCCREATE refuses with zero.
  if (send_message(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  send_message(hwnd, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  send_message(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
  if (style & (WS_MAXIMIZE | WS_MINIMIZE)) {
    // Take the state without showing; ShowWindow below shows it.
    bool vis = style & WS_VISIBLE;
    if (!vis) {
      ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_MINIMIZE : SW_MAXIMIZE);
      ShowWindow(hwnd, SW_HIDE);
    }
  }
  send_parent_notify(w, WM_CREATE);
  if (!IsWindow(hwnd)) return nullptr;
  if (style & WS_VISIBLE) {
    int sw = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(hwnd, sw);
  }
  if (!IsWindow(hwnd)) return nullptr;
  if (top) xproc::refresh_if_changed();
  return hwnd;
}

// Destruction -------------------------------------------------------------------

namespace {

// WM_DESTROY goes to the parent before its children, while free_window later sends WM_NCDESTROY to
// children first. For P with child C the order is destroy P, destroy C, ncdestroy C, ncdestroy P.
// The child list is copied because handlers may change it.
void send_destroy(const std::shared_ptr<Window>& w) {
  send_message(w->hwnd, WM_DESTROY, 0, 0);
  if (!get_window(w->hwnd)) return;
  auto kids = w->children;
  for (HWND c : kids) {
    auto cw = get_window(c);
    if (cw) send_destroy(cw);
  }
}

void free_window(const std::shared_ptr<Window>& w) {
  // Each freed child removes itself from this window's list, so the loop must run over a copy.
  auto kids = w->children;
  for (HWND c : kids) {
    auto cw = get_window(c);
    if (cw) free_window(cw);
  }
  // The last message and the cleanup calls below all work by handle, so they must come before
  // free_from_table makes the handle invalid.
  send_message(w->hwnd, WM_NCDESTROY, 0, 0);
  kill_window_timers(w->hwnd);
  caret_window_destroyed(w->hwnd);
  scrollbars_window_destroyed(w->hwnd);
  forget_window(w->hwnd);
  release_window_dcs(w->hwnd);
  if (auto p = get_window(w->parent)) unlink_child(*p, w->hwnd);
  // SetWindowRgn took ownership of this handle, so it is released with the window.
  if (w->rgn_handle) DeleteObject(w->rgn_handle);
  free_from_table(*w, qv::handle_value(w->hwnd));
  std::lock_guard lock(g_class_mutex);
  w->cls->windows--;
}

}  // namespace

// Works only on the thread that made the window. It hides the window, passes activation on,
// destroys owned windows, and then sends the destroy messages and frees the tree. TRUE is also
// returned when a handler finished the destruction in between.
BOOL DestroyWindow(HWND hwnd) {
  auto w = own_window(hwnd);
  if (!w || w->desktop) {
    if (w) SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A handler that calls DestroyWindow again for the same window while it is being destroyed gets
  // TRUE at once, without a second round of messages.
  if (w->destroying) return TRUE;
  // The hook is asked before the flag is set, so a refused window stays fully usable and can be
  // destroyed later.
  if (has_cbt_hook() && call_cbt_hook(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0)) return FALSE;
  w->destroying = true;
  if (w->created) send_parent_notify(w, WM_DESTROY);
  if (!get_window(hwnd)) return TRUE;
  if (w->style & WS_VISIBLE) {
    if (w->style & WS_CHILD) {
      ShowWindow(hwnd, SW_HIDE);
    } else {
      // Noted before hiding, because hiding may change which window is active.
      bool was_active = active_window() == hwnd;
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
      if (was_active) activate_other_window(hwnd);
    }
  }
  if (!get_window(hwnd)) return TRUE;
  if (active_window() == hwnd) activate_other_window(hwnd);
  // Owned windows go first.
  if (!(w->style & WS_CHILD)) {
    // Owned windows of the same thread are destroyed with their owner. Those of other threads
    // cannot be destroyed from here, since own_window would refuse, so they only lose the link to
    // the owner.
    for (HWND t : top_level_windows()) {
      auto tw = get_window(t);
      if (tw && tw->owner == hwnd && tw->thread == w->thread) DestroyWindow(t);
      else if (tw && tw->owner == hwnd) tw->owner = nullptr;
    }
  }
  send_destroy(w);
  if (!get_window(hwnd)) return TRUE;
  bool top = is_top_level(*w);
  free_window(w);
  if (top) xproc::refresh_if_changed();
  return TRUE;
}

// The tree ---------------------------------------------------------------------

BOOL IsWindow(HWND hwnd) { return get_window(hwnd) != nullptr || xproc::find(hwnd); }

// For another process's window the answer is the visibility in its xproc entry; there is no parent
// chain to walk here.
BOOL IsWindowVisible(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) {
    auto e = xproc::find(hwnd);
    return e && e->visible;
  }
  return visible_chain(*w);
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = get_window(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// Returns whether the window was disabled before, not whether the call worked. Asking for the
// state it already has sends no message.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = own_window(hwnd);
  if (!w) return FALSE;
  bool was_disabled = w->style & WS_DISABLED;
  if (enable && was_disabled) {
    w->style &= ~static_cast<DWORD>(WS_DISABLED);
    send_message(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    // Sent while the window is still enabled, so it can end a drag or another mode first.
    // Afterwards the focus is taken away if it is in the window or below it, and the mouse capture
    // if the window holds it.
    send_message(hwnd, WM_CANCELMODE, 0, 0);
    w->style |= WS_DISABLED;
    HWND f = GetFocus();
    if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(nullptr);
    if (capture_window() == hwnd) ReleaseCapture();
    send_message(hwnd, WM_ENABLE, FALSE, 0);
  }
  return was_disabled;
}

// Follows parent links as long as WS_CHILD is set, so owned popups are not children of their
// owner, and a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  auto w = get_window(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = get_window(w->parent);
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) {
    auto e = xproc::find(hwnd);
    return e && e->iconic;
  }
  return (w->style & WS_MINIMIZE) != 0;
}
BOOL IsZoomed(HWND hwnd) {
  auto w = get_window(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

// The style decides: a child returns its parent, a popup its owner, and any other window null even
// if it has an owner. Null for a valid window sets no error.
HWND GetParent(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto w = get_window(hwnd);
  if (!w || w->desktop) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent;
    case GA_ROOT:
    case GA_ROOTOWNER: {
      // The climb ends at the window directly below a root. GA_ROOTOWNER goes on from there along
      // the owner links to the last window that still exists.
      while (!is_top_level(*w)) {
        auto p = get_window(w->parent);
        if (!p) break;
        w = p;
      }
      if (flags == GA_ROOTOWNER)
        while (w->owner) {
          auto o = get_window(w->owner);
          if (!o) break;
          w = o;
        }
      return w->hwnd;
    }
  }
  return nullptr;
}

HWND SetParent(HWND child, HWND new_parent) {
  auto w = own_window(child);
  if (!w || w->desktop) return nullptr;
  auto np = get_window(new_parent ? new_parent : desktop_hwnd());
  if (!np) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Walks up from the new parent and refuses if it meets the child, which also covers a window
  // given as its own parent. Otherwise the tree would hold a cycle and the upward walks would
  // never end.
  for (auto a = np; a; a = get_window(a->parent))
    if (a->hwnd == child) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  // The style's WS_CHILD bit is not adjusted here; a caller that moves a window between top level
  // and child level changes it separately.
  HWND old = w->parent;
  bool vis = w->style & WS_VISIBLE;
  if (vis) ShowWindow(child, SW_HIDE);
  if (auto op = get_window(old)) unlink_child(*op, child);
  // Keep the screen position.
  POINT oo = client_origin_screen(old), no = client_origin_screen(np->hwnd);
  // Shifts by the difference of the two client origins. With old origin (100, 100) and new (300,
  // 50), a window at (10, 10) moves to (-190, 60), which is still (110, 110) on the screen.
  OffsetRect(&w->wnd, oo.x - no.x, oo.y - no.y);
  OffsetRect(&w->client, oo.x - no.x, oo.y - no.y);
  w->parent = np->hwnd;
  link_child(*np, child, true);
  SetWindowPos(child, HWND_TOP, w->wnd.left, w->wnd.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  if (vis) ShowWindow(child, SW_SHOWNOACTIVATE);
  auto ow = get_window(old);
  return (ow && ow->desktop) ? desktop_hwnd() : old;
}

HWND GetDesktopWindow() { return desktop_hwnd(); }

// Child, owner and enabled popup are answered from the window or the top-level list. The other
// commands search the parent's child list, where "next" means one step lower in the z-order. At
// either end the result is null without an error.
HWND GetWindow(HWND hwnd, UINT cmd) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_ENABLEDPOPUP) {
    for (HWND t : top_level_windows()) {
      auto tw = get_window(t);
      if (tw && tw->owner == hwnd && (tw->style & WS_VISIBLE) && !(tw->style & WS_DISABLED)) return t;
    }
    return nullptr;
  }
  auto p = get_window(w->parent);
  if (!p) return nullptr;
  auto& s = p->children;
  auto it = std::find(s.begin(), s.end(), hwnd);
  if (it == s.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return s.front();
    case GW_HWNDLAST: return s.back();
    case GW_HWNDNEXT: return (it + 1 == s.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == s.begin() ? nullptr : *(it - 1);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetTopWindow(HWND hwnd) {
  auto w = get_window(hwnd ? hwnd : desktop_hwnd());
  if (!w || w->children.empty()) return nullptr;
  return w->children.front();
}

namespace {
// Top-level windows of the other processes of the installation, after ours.
HWND find_remote(HWND after, LPCSTR cls, LPCSTR name) {
  // The search may start at once if there is no start window or it is one of ours, since ours come
  // first. Otherwise entries are skipped up to and including the start window; if that one has
  // gone, nothing is found.
  bool past = !after || get_window(after);
  for (auto& e : xproc::remote_windows()) {
    HWND h = qv::make_handle<HWND>(e.hwnd);
    if (!past) {
      past = h == after;
      continue;
    }
    // Class atoms are numbered separately in each process, so a class given by atom never matches
    // a remote window.
    if (cls && (IS_INTRESOURCE(cls) || strcasecmp(cls, e.cls.c_str()) != 0)) continue;
    if (name && e.title != name) continue;
    return h;
  }
  return nullptr;
}
}  // namespace

// Searches the direct children of one window, first match in z-order. Under the desktop the search
// goes on into other processes' windows, so a caller can pass each result back as the start of the
// next search.
HWND FindWindowExA(HWND parent, HWND after, LPCSTR cls, LPCSTR name) {
  auto p = get_window(parent ? parent : desktop_hwnd());
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  bool desktop = p->hwnd == desktop_hwnd();
  if (desktop && after && !get_window(after)) return find_remote(after, cls, name);
  std::shared_ptr<WindowClass> c;
  if (cls) {
    c = find_class(cls, nullptr);
    // A class not registered here can still belong to another process's window, so a desktop
    // search goes straight there.
    if (!c) return desktop ? find_remote(nullptr, cls, name) : nullptr;
  }
  auto kids = p->children;
  auto it = kids.begin();
  if (after) {
    it = std::find(kids.begin(), kids.end(), after);
    if (it == kids.end()) return nullptr;
    ++it;
  }
  for (; it != kids.end(); ++it) {
    auto w = get_window(*it);
    if (!w) continue;
    if (c && w->cls != c) continue;
    // Compares the stored text exactly, including case, and sends the window no message.
    if (name && w->text != name) continue;
    return *it;
  }
  return desktop ? find_remote(nullptr, cls, name) : nullptr;
}


HWND FindWindowA(LPCSTR cls, LPCSTR name) { return FindWindowExA(nullptr, nullptr, cls, name); }

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lp) {
  if (!fn) return FALSE;
  // Goes over a snapshot, so the callback may create or destroy windows; destroyed ones are
  // skipped. A FALSE from the callback ends the whole enumeration, remote windows included.
  for (HWND h : top_level_windows())
    if (get_window(h) && !fn(h, lp)) return FALSE;
  for (auto& e : xproc::remote_windows())
    if (!fn(qv::make_handle<HWND>(e.hwnd), lp)) return FALSE;
  return TRUE;
}

// Covers this process only. A thread without top-level windows gives TRUE with no callback made.
BOOL EnumThreadWindows(DWORD tid, WNDENUMPROC fn, LPARAM lp) {
  if (!fn) return FALSE;
  for (HWND h : top_level_windows()) {
    auto w = get_window(h);
    if (w && w->thread == tid && !fn(h, lp)) return FALSE;
  }
  return TRUE;
}

namespace {
// Visits each child before its own children. False means the callback asked to stop and is passed
// up through all levels; a parent that has vanished just counts as finished.
bool enum_children(HWND parent, WNDENUMPROC fn, LPARAM lp) {
  auto p = get_window(parent);
  if (!p) return true;
  auto kids = p->children;
  for (HWND h : kids) {
    if (!IsWindow(h)) continue;
    if (!fn(h, lp)) return false;
    if (!enum_children(h, fn, lp)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp) {
  if (!fn) return FALSE;
  return enum_children(parent ? parent : desktop_hwnd(), fn, lp) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
  auto w = get_window(hwnd);
  if (!w) {
    if (auto e = xproc::find(hwnd)) {
      if (pid) *pid = e->pid;
      return e->tid;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (pid) *pid = static_cast<DWORD>(getpid());
  return w->thread;
}

// Text ---------------------------------------------------------------------------

int GetWindowTextA(HWND hwnd, LPSTR buf, int n) {
  if (!buf || n <= 0) return 0;
  // The buffer holds an empty string even when the handle turns out to be invalid.
  buf[0] = 0;
  if (!get_window(hwnd)) {
    // Another process's window: the title it published, as on Windows
    // without a message.
    if (auto e = xproc::find(hwnd)) {
      int len = std::min<int>(static_cast<int>(e->title.size()), n - 1);
      memcpy(buf, e->title.data(), static_cast<size_t>(len));
      buf[len] = 0;
      return len;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // For our own windows the text comes by message, so a window procedure can supply its own.
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthA(HWND hwnd) {
  if (!get_window(hwnd)) {
    if (auto e = xproc::find(hwnd)) return static_cast<int>(e->title.size());
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!get_window(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return static_cast<BOOL>(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// Window longs ----------------------------------------------------------------------

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->inst);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
    // The cast to LONG extends the sign: where LONG_PTR has 64 bits, a style with WS_POPUP
    // (0x80000000) comes back as a negative number. Cast to DWORD before comparing.
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
    case GWLP_USERDATA: return w->userdata;
    case GWLP_ID: return w->id;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR v) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
      // A LONG at the end of the extra bytes (SetWindowLong) is allowed.
      if (static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
        // With 12 extra bytes, index 8 has no room for 8 bytes but does for 4, so only the low
        // half of the value is stored.
        LONG old;
        memcpy(&old, w->extra.data() + index, sizeof old);
        LONG nv = static_cast<LONG>(v);
        memcpy(w->extra.data() + index, &nv, sizeof nv);
        return old;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR old;
    memcpy(&old, w->extra.data() + index, sizeof old);
    memcpy(w->extra.data() + index, &v, sizeof v);
    return old;
  }
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      // Only the window's own thread may replace its procedure. The old one is returned so that
      // the new one can pass messages on to it.
      if (w->thread != current_thread_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
      }
      w->proc = reinterpret_cast<WNDPROC>(v);
      return old;
    case GWLP_HINSTANCE: w->inst = reinterpret_cast<HINSTANCE>(v); return old;
    case GWLP_HWNDPARENT:
      // For a child this changes nothing; moving it in the tree is the work of SetParent.
      if (!(w->style & WS_CHILD)) w->owner = reinterpret_cast<HWND>(v);
      return old;
    case GWLP_USERDATA: w->userdata = v; return old;
    case GWLP_ID: w->id = v; return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The handler of WM_STYLECHANGING gets a pointer to this pair and may edit new_style. What
      // it leaves there is what gets stored, so the value passed in must not be used after the
      // message.
      struct { DWORD old_style, new_style; } ss{static_cast<DWORD>(old), static_cast<DWORD>(v)};
      WPARAM which = index == GWL_STYLE ? static_cast<WPARAM>(GWL_STYLE) : static_cast<WPARAM>(GWL_EXSTYLE);
      send_message(hwnd, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&ss));
      if (!get_window(hwnd)) return 0;
      if (index == GWL_STYLE) {
        // The visibility bit keeps its value; ShowWindow changes it.
        w->style = (ss.new_style & ~static_cast<DWORD>(WS_VISIBLE)) | (w->style & WS_VISIBLE);
        if (ss.new_style & WS_VISIBLE) w->style |= WS_VISIBLE;
        else w->style &= ~static_cast<DWORD>(WS_VISIBLE);
      } else {
        w->ex_style = ss.new_style;
      }
      send_message(hwnd, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&ss));
      return old;
    }
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }
LONG SetWindowLongA(HWND hwnd, int index, LONG v) {
  // Writes just the size of a LONG. Going through SetWindowLongPtrA with 8 extra bytes and index 0
  // would overwrite bytes 4 to 7 as well, where a program may keep a second LONG.
  if (index >= 0) {
    auto w = get_window(hwnd);
    if (w && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
      LONG old;
      memcpy(&old, w->extra.data() + index, sizeof old);
      memcpy(w->extra.data() + index, &v, sizeof v);
      return old;
    }
  }
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, v));
}

WORD GetWindowWord(HWND hwnd, int index) {
  auto w = get_window(hwnd);
  if (!w || index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
    SetLastError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WORD v;
  memcpy(&v, w->extra.data() + index, 2);
  return v;
}

// Zero for a window without WS_CHILD, because there the field holds a menu handle.
int GetDlgCtrlID(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(w->id);
}

// Looks at direct children only, in z-order; when two share an id, the one higher up is returned.
HWND GetDlgItem(HWND dlg, int id) {
  auto w = get_window(dlg);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND c : w->children) {
    auto cw = get_window(c);
    if (cw && static_cast<int>(cw->id) == id) return c;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

BOOL SetWindowContextHelpId(HWND hwnd, DWORD id) {
  auto w = get_window(hwnd);
  if (!w) return FALSE;
  w->help_id = id;
  return TRUE;
}
DWORD GetWindowContextHelpId(HWND hwnd) {
  auto w = get_window(hwnd);
  return w ? w->help_id : 0;
}

HMENU GetMenu(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return reinterpret_cast<HMENU>(w->id);
}

// Properties ------------------------------------------------------------------------

namespace {
// Makes one key form for both kinds of name. Atom 49152 becomes "#49152", the same entry as that
// string, and "MyProp" becomes "myprop", so lookups ignore case.
std::string prop_key(LPCSTR s) {
  if (IS_INTRESOURCE(s)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(s));
  std::string k(s);
  for (auto& ch : k) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
  return k;
}
}  // namespace

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  auto w = get_window(hwnd);
  if (!w || !name) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::string k = prop_key(name);
  // A name is stored once per window: setting it again replaces the value and keeps its place.
  for (auto& p : w->props)
    if (p.first == k) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(k, data);
  return TRUE;
}

// Null means either no such property or one stored with a null value.
HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  auto w = get_window(hwnd);
  if (!w || !name) return nullptr;
  std::string k = prop_key(name);
  for (auto& p : w->props)
    if (p.first == k) return p.second;
  return nullptr;
}

// Hands the stored value back without releasing it; whoever set the property stays responsible for
// what it refers to.
HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  auto w = get_window(hwnd);
  if (!w || !name) return nullptr;
  std::string k = prop_key(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == k) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

// Window regions --------------------------------------------------------------------

int SetWindowRgn(HWND hwnd, HRGN hrgn, BOOL redraw) {
  auto w = own_window(hwnd);
  if (!w) return 0;
  std::optional<Region> r;
  if (hrgn) {
    r.emplace();
    // The region is read before the window is changed, so a bad handle leaves the old region in
    // force. A null handle skips this and removes the region.
    if (!qv::gdi::region_of(hrgn, *r)) return 0;
  }
  // Taken before the change, because the part of the old area that the new region cuts off must be
  // repainted with whatever lies below.
  RECT before = window_rect_screen(*w);
  bool vis = visible_chain(*w);
  w->rgn = std::move(r);
  // The previous handle belongs to the window and is deleted here, unless the caller passed the
  // same handle again, which would then be stored already deleted.
  if (w->rgn_handle && w->rgn_handle != hrgn) DeleteObject(w->rgn_handle);
  // The system owns the region from now on.
  w->rgn_handle = hrgn;
  if (vis && redraw) {
    invalidate_screen_area(Region(before), nullptr);
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                   (redraw ? 0 : SWP_NOREDRAW));
  return 1;
}

// Copies the region into one the caller supplies, so the window's own handle is never given out. A
// window without a region gives ERROR, as do a bad handle and a failed copy.
int GetWindowRgn(HWND hwnd, HRGN hrgn) {
  auto w = get_window(hwnd);
  if (!w || !hrgn || !w->rgn || !qv::gdi::set_region(hrgn, *w->rgn)) return ERROR;
  return w->rgn->kind();
}
