// CF_TEXT between this process and another X program through the x11
// presenter's CLIPBOARD selection (under Xvfb; skipped without it).

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/globalmem.h"
#include "commctrl/controls.h"
#include "dlgtest.h"
#include "kernel/settings.h"
#include "testkit/xvfb.h"

// After our headers: Xlib's macros clash with names they use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Another X program: asks for the clipboard's text, or owns the clipboard
// and answers requests for it, on a thread of its own.
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& display) {
    m_dpy = XOpenDisplay(display.c_str());
    if (!m_dpy) return;
    m_win = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
    m_clipboard = XInternAtom(m_dpy, "CLIPBOARD", False);
    m_utf8 = XInternAtom(m_dpy, "UTF8_STRING", False);
    m_prop = XInternAtom(m_dpy, "OTHER_PROP", False);
  }
  ~OtherProgram() {
    stop_serving();
    if (m_dpy) XCloseDisplay(m_dpy);
  }
  bool ok() const { return m_dpy != nullptr; }

  // Requests the text as UTF-8, pumping this process's queue meanwhile.
  std::string request_text() {
    XConvertSelection(m_dpy, m_clipboard, m_utf8, m_prop, m_win, CurrentTime);
    XFlush(m_dpy);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    XEvent ev;
    while (!XCheckTypedWindowEvent(m_dpy, m_win, SelectionNotify, &ev)) {
      if (std::chrono::steady_clock::now() > until) return "<timeout>";
      qv::testkit::run_until_idle();  // the presenter answers while the queue is read
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ev.xselection.property == 0) return "<refused>";
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(m_dpy, m_win, m_prop, 0, 1 << 16, True, AnyPropertyType, &type, &format, &n, &after, &data);
    std::string s(reinterpret_cast<char*>(data), n);
    if (data) XFree(data);
    return s;
  }

  // Takes the clipboard with a UTF-8 text and serves it until stopped.
  void own(const std::string& utf8) {
    XSetSelectionOwner(m_dpy, m_clipboard, m_win, CurrentTime);
    XFlush(m_dpy);
    m_serving = true;
    m_thread = std::thread([this, utf8] {
      while (m_serving) {
        while (XPending(m_dpy)) {
          XEvent ev;
          XNextEvent(m_dpy, &ev);
          if (ev.type != SelectionRequest) continue;
          auto& req = ev.xselectionrequest;
          XSelectionEvent reply{};
          reply.type = SelectionNotify;
          reply.requestor = req.requestor;
          reply.selection = req.selection;
          reply.target = req.target;
          reply.time = req.time;
          if (req.target == m_utf8) {
            XChangeProperty(m_dpy, req.requestor, req.property, m_utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
            reply.property = req.property;
          }
          XSendEvent(m_dpy, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
          XFlush(m_dpy);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  void stop_serving() {
    m_serving = false;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  Display* m_dpy = nullptr;
  ::Window m_win = 0;
  Atom m_clipboard = 0, m_utf8 = 0, m_prop = 0;
  std::atomic<bool> m_serving{false};
  std::thread m_thread;
};

HGLOBAL text_block(const char* s) {
  size_t n = strlen(s) + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  memcpy(GlobalLock(h), s, n);
  GlobalUnlock(h);
  return h;
}

TEST(ClipboardX11, TextGoesBothWays) {
  if (!qv::testkit::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
  qv::testkit::Xvfb x;
  ASSERT_TRUE(x.start());
  std::string old = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  setenv("DISPLAY", x.display().c_str(), 1);
  qv::settings::set_override("Presenter", "x11");
  qv::user::set_presenter(nullptr);
  std::string why;
  ASSERT_TRUE(qv::user::init_presenter(&why)) << why;
  ASSERT_TRUE(qv::dialogs::register_classes());
  {
    OtherProgram other(x.display());
    ASSERT_TRUE(other.ok());

    // Ours to theirs: cp1252 becomes UTF-8.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text_block("C\x9C" "ur \xE0 vif"));  // "Cœur à vif"
    CloseClipboard();
    EXPECT_EQ(other.request_text(), "C\xC5\x93ur \xC3\xA0 vif");

    // Theirs to ours: UTF-8 becomes cp1252, seen by the edit controls too.
    other.own("Poumon \xC3\xA9tendu");  // "Poumon étendu"
    qv::testkit::run_until_idle();      // the presenter learns it lost the clipboard
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "Poumon \xE9tendu");
    GlobalUnlock(h);
    CloseClipboard();
    EXPECT_EQ(qv::controls::paste_text(nullptr), "Poumon \xE9tendu");
    other.stop_serving();

    // Ours again after a change here.
    qv::controls::copy_text(nullptr, "Rein");
    EXPECT_EQ(other.request_text(), "Rein");
  }
  qv::user::set_presenter(qv::user::make_headless_presenter());
  qv::settings::clear_override("Presenter");
  if (old.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", old.c_str(), 1);
}

}  // namespace
