// The x11 presenter: one X window the size of the screen shows the
// framebuffer (through MIT-SHM when the server offers it); X input events
// become hardware input of the layer.

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "base/codepage.h"
#include "gdi/gdi.h"
#include "user/user.h"
#include "user/x11keys.h"

// After our headers: Xlib defines macros (None, Bool, Status) our headers use as names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>

namespace qv::user {

namespace {

// The connection to the X server is gone (the server ended, or the session
// with it): nothing can be shown or read any more. Xlib's own handler calls
// exit(), which runs the static destructors from inside whatever call met
// the loss, objects closing handles of tables already destroyed among them.
// The process ends at once instead, as a kill would end it, which the
// layer's shared state survives (registry writes are committed as made).
[[noreturn]] int display_lost(Display*) {
  static const char kSay[] = "x11 presenter: the connection to the X display was lost\n";
  if (::write(STDERR_FILENO, kSay, sizeof kSay - 1) < 0) {
  }
  ::_exit(1);
}

UINT vk_of_keysym(KeySym ks) {
  if (ks >= XK_a && ks <= XK_z) return static_cast<UINT>('A' + (ks - XK_a));
  if (ks >= XK_A && ks <= XK_Z) return static_cast<UINT>('A' + (ks - XK_A));
  if (ks >= XK_0 && ks <= XK_9) return static_cast<UINT>('0' + (ks - XK_0));
  if (ks >= XK_F1 && ks <= XK_F12) return static_cast<UINT>(VK_F1 + (ks - XK_F1));
  switch (ks) {
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: return VK_TAB;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    // Key messages carry the generic codes; GetKeyState follows both.
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L: case XK_Alt_R: return VK_MENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_minus: return VK_OEM_MINUS;
    case XK_equal: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    case XK_semicolon: return VK_OEM_1;
  }
  return 0;
}

// The Unicode character of a key symbol: Latin-1 symbols are their own
// code, Unicode symbols carry theirs above 0x01000000, and the letters of
// the code page beyond Latin-1 also have legacy symbols. 0 for none.
char32_t unicode_of_keysym(KeySym ks) {
  if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) return static_cast<char32_t>(ks);
  if (ks >= 0x010000A0 && ks <= 0x0110FFFF) return static_cast<char32_t>(ks - 0x01000000);
  switch (ks) {
    case XK_OE: return 0x152;
    case XK_oe: return 0x153;
    case XK_Ydiaeresis: return 0x178;
    case XK_Scaron: return 0x160;
    case XK_scaron: return 0x161;
    case XK_Zcaron: return 0x17D;
    case XK_zcaron: return 0x17E;
    case XK_EuroSign: return 0x20AC;
  }
  return 0;
}

class X11Presenter final : public Presenter {
 public:
  ~X11Presenter() override {
    if (m_image) {
      if (m_shm) {
        XShmDetach(m_dpy, &m_shminfo);
        shmdt(m_shminfo.shmaddr);
      } else {
        m_image->data = nullptr;  // the framebuffer is not ours to free
      }
      XDestroyImage(m_image);
    }
    if (m_gc) XFreeGC(m_dpy, m_gc);
    if (m_dpy) XCloseDisplay(m_dpy);
  }

  bool open(std::string* error) {
    m_dpy = XOpenDisplay(nullptr);
    if (!m_dpy) {
      const char* d = getenv("DISPLAY");
      if (error) *error = std::string("x11 presenter: cannot open X display \"") + (d ? d : "") + "\"";
      return false;
    }
    XSetIOErrorHandler(display_lost);
    int scr = DefaultScreen(m_dpy);
    Visual* vis = DefaultVisual(m_dpy, scr);
    int depth = DefaultDepth(m_dpy, scr);
    if (depth != 24 && depth != 32) {
      if (error) *error = "x11 presenter: the X screen's depth is " + std::to_string(depth) + ", 24 or 32 needed";
      return false;
    }
    SIZE sz = qv::gdi::screen_size();
    m_w = sz.cx;
    m_h = sz.cy;
    XSetWindowAttributes attrs{};
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                       KeyReleaseMask | StructureNotifyMask;
    attrs.background_pixel = BlackPixel(m_dpy, scr);
    m_win = XCreateWindow(m_dpy, RootWindow(m_dpy, scr), 0, 0, static_cast<unsigned>(m_w),
                          static_cast<unsigned>(m_h), 0, depth, InputOutput, vis, CWEventMask | CWBackPixel,
                          &attrs);
    XStoreName(m_dpy, m_win, "QVExplorerVorna2");
    m_clipboard = XInternAtom(m_dpy, "CLIPBOARD", False);
    m_utf8 = XInternAtom(m_dpy, "UTF8_STRING", False);
    m_targets = XInternAtom(m_dpy, "TARGETS", False);
    m_text = XInternAtom(m_dpy, "TEXT", False);
    m_incr = XInternAtom(m_dpy, "INCR", False);
    m_property = XInternAtom(m_dpy, "QV_CLIPBOARD", False);
    m_gc = XCreateGC(m_dpy, m_win, 0, nullptr);
    if (XShmQueryExtension(m_dpy)) {
      m_image = XShmCreateImage(m_dpy, vis, static_cast<unsigned>(depth), ZPixmap, nullptr, &m_shminfo,
                                static_cast<unsigned>(m_w), static_cast<unsigned>(m_h));
      if (m_image) {
        m_shminfo.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(m_image->bytes_per_line) * m_image->height,
                                 IPC_CREAT | 0600);
        m_shminfo.shmaddr = m_image->data = static_cast<char*>(shmat(m_shminfo.shmid, nullptr, 0));
        m_shminfo.readOnly = False;
        m_shm = m_shminfo.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(m_dpy, &m_shminfo);
        XSync(m_dpy, False);
        shmctl(m_shminfo.shmid, IPC_RMID, nullptr);
        if (!m_shm) {
          XDestroyImage(m_image);
          m_image = nullptr;
        }
      }
    }
    if (!m_image) {
      qv::gdi::FrameBuffer fb = qv::gdi::screen_framebuffer();
      m_image = XCreateImage(m_dpy, vis, static_cast<unsigned>(depth), ZPixmap, 0, reinterpret_cast<char*>(fb.bits),
                             static_cast<unsigned>(m_w), static_cast<unsigned>(m_h), 32,
                             static_cast<int>(fb.stride));
    }
    XMapWindow(m_dpy, m_win);
    XSync(m_dpy, False);
    m_dirty = RECT{0, 0, m_w, m_h};
    return true;
  }

  const char* name() const override { return "x11"; }

  void invalidate(const RECT& rc) override {
    RECT u;
    UnionRect(&u, &m_dirty, &rc);
    m_dirty = u;
  }

  void flush() override {
    RECT scr{0, 0, m_w, m_h}, d;
    if (!IntersectRect(&d, &m_dirty, &scr)) return;
    m_dirty = RECT{0, 0, 0, 0};
    qv::gdi::FrameBuffer fb = qv::gdi::screen_framebuffer();
    if (fb.width != m_w || fb.height != m_h) return;  // the screen was resized under us
    if (m_shm) {
      for (int y = d.top; y < d.bottom; ++y)
        memcpy(m_image->data + y * m_image->bytes_per_line + d.left * 4, fb.bits + y * fb.stride + d.left * 4,
               static_cast<size_t>(d.right - d.left) * 4);
      XShmPutImage(m_dpy, m_win, m_gc, m_image, d.left, d.top, d.left, d.top, static_cast<unsigned>(d.right - d.left),
                   static_cast<unsigned>(d.bottom - d.top), False);
    } else {
      m_image->data = reinterpret_cast<char*>(fb.bits);
      XPutImage(m_dpy, m_win, m_gc, m_image, d.left, d.top, d.left, d.top, static_cast<unsigned>(d.right - d.left),
                static_cast<unsigned>(d.bottom - d.top));
    }
    // Waits until the server has drawn the picture: the shared image is
    // rewritten by the next flush, and other clients (a screenshot) must see
    // what was flushed.
    XSync(m_dpy, False);
  }

  void pump() override {
    while (XPending(m_dpy)) {
      XEvent ev;
      XNextEvent(m_dpy, &ev);
      switch (ev.type) {
        case Expose:
          invalidate(RECT{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                          ev.xexpose.y + ev.xexpose.height});
          break;
        case MotionNotify:
          inject_mouse_move(POINT{ev.xmotion.x, ev.xmotion.y});
          break;
        case ButtonPress:
        case ButtonRelease: {
          bool down = ev.type == ButtonPress;
          inject_mouse_move(POINT{ev.xbutton.x, ev.xbutton.y});
          switch (ev.xbutton.button) {
            case Button1: inject_mouse_button(MouseButton::Left, down); break;
            case Button2: inject_mouse_button(MouseButton::Middle, down); break;
            case Button3: inject_mouse_button(MouseButton::Right, down); break;
            case Button4: if (down) inject_mouse_wheel(WHEEL_DELTA); break;
            case Button5: if (down) inject_mouse_wheel(-WHEEL_DELTA); break;
          }
          break;
        }
        case KeyPress:
        case KeyRelease:
          key_event(ev.xkey);
          break;
        case MappingNotify:
          // Keys rebound (a typing tool binds a spare key to a character no
          // key types): the next look-up reads the new map.
          XRefreshKeyboardMapping(&ev.xmapping);
          break;
        case SelectionRequest:
          answer_selection_request(ev.xselectionrequest);
          break;
        case SelectionClear:
          // Another program took the clipboard (unless this is the news of a
          // loss we have made up for since).
          if (ev.xselectionclear.selection == m_clipboard && XGetSelectionOwner(m_dpy, m_clipboard) != m_win) {
            m_provide = nullptr;
            m_own = false;
          }
          break;
      }
    }
    flush();
  }

  // A key becomes the layer's key event when it has a virtual key and types
  // what that key types under the layer's layout; a character of the code
  // page that no virtual key gives (an accented letter, "\x9C" bound to a
  // spare key or reached with AltGr) is typed as a character alone.
  void key_event(XKeyEvent& key) {
    const UINT vk = vk_of_keysym(XLookupKeysym(&key, 0));
    KeySym typed = NoSymbol;
    char latin1[8];
    XLookupString(&key, latin1, sizeof latin1, &typed, nullptr);
    const BYTE ch = char_of_keysym(typed);
    if (ch && (!vk || ch >= 0x80)) {
      if (key.type == KeyPress) inject_char(ch);
      return;
    }
    if (vk) inject_key(vk, key.type == KeyPress);
  }

  bool offer_clipboard_text(std::function<std::optional<std::string>()> provide) override {
    XSetSelectionOwner(m_dpy, m_clipboard, m_win, CurrentTime);
    m_own = XGetSelectionOwner(m_dpy, m_clipboard) == m_win;
    m_provide = m_own ? std::move(provide) : nullptr;
    XFlush(m_dpy);
    return m_own;
  }

  void raise() override {
    XRaiseWindow(m_dpy, m_win);
    // Window managers give the focus on request through _NET_ACTIVE_WINDOW
    // (source 2: a pager acting for the user); without one, set it directly.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = m_win;
    ev.xclient.message_type = XInternAtom(m_dpy, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_dpy, DefaultRootWindow(m_dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XWindowAttributes a;
    if (XGetWindowAttributes(m_dpy, m_win, &a) && a.map_state == IsViewable)
      XSetInputFocus(m_dpy, m_win, RevertToParent, CurrentTime);
    XFlush(m_dpy);
  }

  std::optional<std::string> foreign_clipboard_text() override {
    // The server knows first when another program took the clipboard.
    ::Window owner = XGetSelectionOwner(m_dpy, m_clipboard);
    if (owner == m_win) return std::nullopt;
    m_own = false;
    m_provide = nullptr;
    if (owner == 0) return std::nullopt;
    for (Atom target : {m_utf8, static_cast<Atom>(XA_STRING)}) {
      if (auto text = convert_selection(target)) return text;
    }
    return std::nullopt;
  }

  int poll_interval_ms() const override { return 10; }

 private:
  // Largest text handed over in one property (no INCR transfers).
  size_t max_transfer() const {
    long words = XExtendedMaxRequestSize(m_dpy);
    if (words == 0) words = XMaxRequestSize(m_dpy);
    return static_cast<size_t>(words) * 4 - 1024;
  }

  void answer_selection_request(const XSelectionRequestEvent& req) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = req.display;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    reply.property = 0;  // refused unless answered below
    Atom prop = req.property ? req.property : req.target;
    if (req.selection == m_clipboard && m_own && m_provide) {
      if (req.target == m_targets) {
        Atom list[] = {m_targets, m_utf8, static_cast<Atom>(XA_STRING), m_text};
        XChangeProperty(m_dpy, req.requestor, prop, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list), 4);
        reply.property = prop;
      } else if (req.target == m_utf8 || req.target == m_text || req.target == XA_STRING) {
        if (auto text = m_provide()) {
          std::string data;
          if (req.target == XA_STRING) {
            data.reserve(text->size());
            for (unsigned char c : *text) {
              char16_t u = cp1252_to_unicode(c);
              data += u < 0x100 ? static_cast<char>(u) : '?';
            }
          } else {
            data = cp1252_to_utf8(*text);
          }
          if (data.size() <= max_transfer()) {
            Atom type = req.target == XA_STRING ? static_cast<Atom>(XA_STRING) : m_utf8;
            XChangeProperty(m_dpy, req.requestor, prop, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            reply.property = prop;
          } else {
            fprintf(stderr, "x11 presenter: clipboard text of %zu bytes is too large to hand over\n", data.size());
          }
        }
      }
    }
    XSendEvent(m_dpy, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(m_dpy);
  }

  // Asks the clipboard's owner for its text as `target` and waits (1 s at
  // most) for the answer.
  std::optional<std::string> convert_selection(Atom target) {
    XDeleteProperty(m_dpy, m_win, m_property);
    XConvertSelection(m_dpy, m_clipboard, target, m_property, m_win, CurrentTime);
    XFlush(m_dpy);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    XEvent ev;
    while (!XCheckTypedWindowEvent(m_dpy, m_win, SelectionNotify, &ev)) {
      if (std::chrono::steady_clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (ev.xselection.property == 0) return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long max_words = static_cast<long>(max_transfer() / 4);
    if (XGetWindowProperty(m_dpy, m_win, m_property, 0, max_words, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
      return std::nullopt;
    std::optional<std::string> out;
    if (data && format == 8 && type != m_incr && after == 0) {
      std::string_view bytes(reinterpret_cast<const char*>(data), count);
      if (type == m_utf8) {
        out = utf8_to_cp1252(bytes);
      } else if (type == XA_STRING) {
        std::string t;
        t.reserve(bytes.size());
        for (unsigned char c : bytes) {
          int b = unicode_to_cp1252(c);
          t += static_cast<char>(b < 0 ? '?' : b);
        }
        out = std::move(t);
      }
    }
    if (data) XFree(data);
    return out;
  }

  Atom m_clipboard = 0, m_utf8 = 0, m_targets = 0, m_text = 0, m_incr = 0, m_property = 0;
  bool m_own = false;
  std::function<std::optional<std::string>()> m_provide;
  Display* m_dpy = nullptr;
  ::Window m_win = 0;
  GC m_gc = nullptr;
  XImage* m_image = nullptr;
  XShmSegmentInfo m_shminfo{};
  bool m_shm = false;
  int m_w = 0, m_h = 0;
  RECT m_dirty{0, 0, 0, 0};
};

}  // namespace

BYTE char_of_keysym(unsigned long keysym) {
  const char32_t u = unicode_of_keysym(keysym);
  const int ch = u ? qv::unicode_to_cp1252(u) : -1;
  return ch < 0 ? 0 : static_cast<BYTE>(ch);
}

std::unique_ptr<Presenter> make_x11_presenter(std::string* error) {
  auto p = std::make_unique<X11Presenter>();
  if (!p->open(error)) return nullptr;
  return p;
}

}  // namespace qv::user
