#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <sstream>

#include "testkit/testkit.h"

namespace qv::testkit {

const char* message_name(UINT m) {
  switch (m) {
#define N(x) \
  case x:    \
    return #x;
    N(WM_NULL) N(WM_CREATE) N(WM_DESTROY) N(WM_MOVE) N(WM_SIZE) N(WM_ACTIVATE) N(WM_SETFOCUS) N(WM_KILLFOCUS)
    N(WM_ENABLE) N(WM_SETREDRAW) N(WM_SETTEXT) N(WM_GETTEXT) N(WM_GETTEXTLENGTH) N(WM_PAINT) N(WM_CLOSE)
    N(WM_QUIT) N(WM_ERASEBKGND) N(WM_SHOWWINDOW) N(WM_CTLCOLOR) N(WM_ACTIVATEAPP) N(WM_CANCELMODE) N(WM_SETCURSOR)
    N(WM_MOUSEACTIVATE) N(WM_CHILDACTIVATE) N(WM_GETMINMAXINFO) N(WM_WINDOWPOSCHANGING) N(WM_WINDOWPOSCHANGED)
    N(WM_NOTIFY) N(WM_CONTEXTMENU) N(WM_STYLECHANGING) N(WM_STYLECHANGED) N(WM_GETICON) N(WM_SETICON)
    N(WM_NCCREATE) N(WM_NCDESTROY) N(WM_NCCALCSIZE) N(WM_NCHITTEST) N(WM_NCPAINT) N(WM_NCACTIVATE)
    N(WM_NCMOUSEMOVE) N(WM_NCLBUTTONDOWN) N(WM_NCLBUTTONUP) N(WM_NCLBUTTONDBLCLK) N(WM_NCRBUTTONDOWN)
    N(WM_NCRBUTTONUP) N(WM_KEYDOWN) N(WM_KEYUP) N(WM_CHAR) N(WM_SYSKEYDOWN) N(WM_SYSKEYUP) N(WM_SYSCHAR)
    N(WM_COMMAND) N(WM_SYSCOMMAND) N(WM_TIMER) N(WM_HSCROLL) N(WM_VSCROLL) N(WM_MOUSEMOVE) N(WM_LBUTTONDOWN)
    N(WM_LBUTTONUP) N(WM_LBUTTONDBLCLK) N(WM_RBUTTONDOWN) N(WM_RBUTTONUP) N(WM_RBUTTONDBLCLK) N(WM_MBUTTONDOWN)
    N(WM_MBUTTONUP) N(WM_MBUTTONDBLCLK) N(WM_MOUSEWHEEL) N(WM_PARENTNOTIFY) N(WM_SIZING) N(WM_CAPTURECHANGED)
    N(WM_MOVING) N(WM_ENTERSIZEMOVE) N(WM_EXITSIZEMOVE) N(WM_MOUSELEAVE) N(WM_NCMOUSELEAVE) N(WM_USER)
#undef N
  }
  return nullptr;
}

namespace {

std::string swp_flags(WPARAM f) {
  static const std::pair<UINT, const char*> names[] = {
      {SWP_NOSIZE, "NOSIZE"},           {SWP_NOMOVE, "NOMOVE"},           {SWP_NOZORDER, "NOZORDER"},
      {SWP_NOREDRAW, "NOREDRAW"},       {SWP_NOACTIVATE, "NOACTIVATE"},   {SWP_FRAMECHANGED, "FRAMECHANGED"},
      {SWP_SHOWWINDOW, "SHOWWINDOW"},   {SWP_HIDEWINDOW, "HIDEWINDOW"},   {SWP_NOCOPYBITS, "NOCOPYBITS"},
      {SWP_NOOWNERZORDER, "NOOWNERZORDER"}, {SWP_NOSENDCHANGING, "NOSENDCHANGING"},
      {SWP_NOCLIENTSIZE, "NOCLIENTSIZE"}, {SWP_NOCLIENTMOVE, "NOCLIENTMOVE"}, {SWP_DEFERERASE, "DEFERERASE"},
      {SWP_STATECHANGED, "STATECHANGED"}};
  std::string s;
  for (auto& [bit, name] : names)
    if (f & bit) {
      if (!s.empty()) s += '|';
      s += name;
    }
  return s.empty() ? "0" : s;
}

std::string describe(UINT msg, unsigned flags, WPARAM wp, LPARAM lp, HWND hwnd, bool show_params) {
  char buf[160];
  const char* n = message_name(msg);
  std::string s = n ? n : (snprintf(buf, sizeof buf, "0x%04x", msg), buf);
  std::string f;
  if (flags & sent) f += "sent";
  if (flags & posted) f += f.empty() ? "posted" : "|posted";
  if (flags & defwinproc) f += "|defwinproc";
  if (flags & optional) f += "|optional";
  s += " [" + f + "]";
  if (show_params) {
    if (msg == WM_WINDOWPOSCHANGING || msg == WM_WINDOWPOSCHANGED) {
      s += " " + swp_flags(wp);
    } else if ((msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK) || msg == WM_MOVE) {
      snprintf(buf, sizeof buf, " keys=0x%lx (%d, %d)", static_cast<unsigned long>(wp), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      s += buf;
    } else if ((msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK) || msg == WM_NCHITTEST) {
      snprintf(buf, sizeof buf, " ht=%ld (%d, %d)", static_cast<long>(wp), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      s += buf;
    } else if (msg == WM_SIZE) {
      snprintf(buf, sizeof buf, " type=%lu %dx%d", static_cast<unsigned long>(wp), LOWORD(lp), HIWORD(lp));
      s += buf;
    } else if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) {
      snprintf(buf, sizeof buf, " key=0x%02lx l=0x%08lx", static_cast<unsigned long>(wp),
               static_cast<unsigned long>(static_cast<uint32_t>(lp)));
      s += buf;
    } else if (msg == WM_SETCURSOR || msg == WM_MOUSEACTIVATE) {
      snprintf(buf, sizeof buf, " w=0x%lx ht=%d msg=0x%04x", static_cast<unsigned long>(wp),
               static_cast<short>(LOWORD(lp)), HIWORD(lp));
      s += buf;
    } else {
      snprintf(buf, sizeof buf, " w=0x%lx l=0x%lx", static_cast<unsigned long>(wp), static_cast<unsigned long>(lp));
      s += buf;
    }
  }
  if (hwnd) {
    snprintf(buf, sizeof buf, " hwnd=%p", static_cast<void*>(hwnd));
    s += buf;
  }
  return s;
}

bool matches(const Expected& e, const Recorded& r) {
  if (e.message != r.message) return false;
  if ((e.flags & sent) && !(r.flags & sent)) return false;
  if ((e.flags & posted) && !(r.flags & posted)) return false;
  if (((e.flags & defwinproc) != 0) != ((r.flags & defwinproc) != 0)) return false;
  if ((e.flags & wparam) && e.wParam != r.wParam) return false;
  if ((e.flags & lparam) && e.lParam != r.lParam) return false;
  if (e.hwnd && e.hwnd != r.hwnd) return false;
  return true;
}

}  // namespace

struct MessageSpy::State {
  mutable std::mutex m;
  std::vector<Recorded> log;
  std::set<HWND> watched;
  std::set<UINT> ignored;
  bool all = false;
};

MessageSpy::MessageSpy() : m_state(std::make_shared<State>()) {
  std::weak_ptr<State> weak = m_state;
  qv::user::set_message_observer([weak](const qv::user::ObservedMessage& om) {
    auto st = weak.lock();
    if (!st) return;
    std::lock_guard lock(st->m);
    if (!st->all && !st->watched.count(om.hwnd)) return;
    if (st->ignored.count(om.message)) return;
    WPARAM wp = om.wParam;
    if ((om.message == WM_WINDOWPOSCHANGING || om.message == WM_WINDOWPOSCHANGED) && om.lParam)
      wp = reinterpret_cast<const WINDOWPOS*>(om.lParam)->flags;
    st->log.push_back(Recorded{om.hwnd, om.message, om.flags, wp, om.lParam});
  });
}

MessageSpy::~MessageSpy() { qv::user::set_message_observer(nullptr); }

void MessageSpy::watch(HWND hwnd) {
  std::lock_guard lock(m_state->m);
  m_state->watched.insert(hwnd);
}
void MessageSpy::watch_all() {
  std::lock_guard lock(m_state->m);
  m_state->all = true;
}
void MessageSpy::ignore(UINT message) {
  std::lock_guard lock(m_state->m);
  m_state->ignored.insert(message);
}
void MessageSpy::clear() {
  std::lock_guard lock(m_state->m);
  m_state->log.clear();
}
std::vector<Recorded> MessageSpy::messages() const {
  std::lock_guard lock(m_state->m);
  return m_state->log;
}

std::string MessageSpy::dump() const {
  std::string s;
  for (auto& r : messages()) s += "  " + describe(r.message, r.flags, r.wParam, r.lParam, r.hwnd, true) + "\n";
  return s;
}

std::string MessageSpy::compare(const std::vector<Expected>& expected) const {
  auto actual = messages();
  size_t i = 0, j = 0;
  std::string problem;
  while (j < expected.size() && i < actual.size()) {
    if (matches(expected[j], actual[i])) {
      ++i;
      ++j;
      continue;
    }
    if (expected[j].flags & optional) {
      ++j;
      continue;
    }
    problem = "first difference: expected " +
              describe(expected[j].message, expected[j].flags, expected[j].wParam, expected[j].lParam,
                       expected[j].hwnd, (expected[j].flags & (wparam | lparam)) != 0) +
              ", got " + describe(actual[i].message, actual[i].flags, actual[i].wParam, actual[i].lParam, nullptr, true);
    break;
  }
  if (problem.empty()) {
    while (j < expected.size() && (expected[j].flags & optional)) ++j;
    if (j < expected.size())
      problem = "missing from the end: " + describe(expected[j].message, expected[j].flags, expected[j].wParam,
                                                    expected[j].lParam, expected[j].hwnd, true);
    else if (i < actual.size())
      problem = "more than expected, from: " +
                describe(actual[i].message, actual[i].flags, actual[i].wParam, actual[i].lParam, nullptr, true);
  }
  if (problem.empty()) return "";
  std::ostringstream out;
  out << problem << "\nexpected:\n";
  for (size_t k = 0; k < expected.size(); ++k)
    out << (k == j ? "> " : "  ")
        << describe(expected[k].message, expected[k].flags, expected[k].wParam, expected[k].lParam, nullptr,
                    (expected[k].flags & (wparam | lparam)) != 0)
        << "\n";
  out << "actual:\n";
  for (size_t k = 0; k < actual.size(); ++k)
    out << (k == i ? "> " : "  ") << describe(actual[k].message, actual[k].flags, actual[k].wParam, actual[k].lParam, nullptr, true)
        << "\n";
  return out.str();
}

}  // namespace qv::testkit
