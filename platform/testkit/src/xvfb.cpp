#include "testkit/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

extern char** environ;

namespace qv::testkit {


bool on_path(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

// True once a client can open the display.
bool accepts_clients(const std::string& display) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    if (Display* d = XOpenDisplay(display.c_str())) {
      XCloseDisplay(d);
      return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool Xvfb::start() {
  // Each try asks for its own display number, spread by process id: tests
  // running at the same time, and a server another test is just ending,
  // then never meet on one number (the server ending removes the socket a
  // new server on its number has just made). A number in use makes the
  // server end at once, and the next try takes another.
  const unsigned spread = static_cast<unsigned>(getpid());
  for (unsigned attempt = 0; attempt < 8; ++attempt) {
    if (!launch(100 + (spread + attempt * 97) % 800)) continue;
    if (accepts_clients(m_display)) return true;
    stop();
  }
  return false;
}

bool Xvfb::launch(unsigned display) {
  // The server writes its number to a pipe once it accepts connections; it
  // ends at once when the number is taken. Without -noreset it resets when
  // its last client leaves (the readiness check's own connection) and
  // refuses connections while it does.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> args = {"Xvfb",   ":" + std::to_string(display), "-displayfd", "3", "-screen", "0",
                                   "1024x768x24", "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
  int rc = posix_spawnp(&m_pid, "Xvfb", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    m_pid = 0;
    close(fds[0]);
    return false;
  }
  std::string number;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
    pollfd pfd{fds[0], POLLIN, 0};
    if (poll(&pfd, 1, 100) <= 0) continue;
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;  // the server ended without a display
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  const size_t end = number.find('\n');
  if (end == std::string::npos || end == 0) {
    stop();
    return false;
  }
  m_display = ":" + number.substr(0, end);
  return true;
}

void Xvfb::stop() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
  }
}

bool Xvfb::bind_keys(const std::vector<unsigned long>& keysyms) {
  Display* d = XOpenDisplay(m_display.c_str());
  if (!d) return false;
  int low = 0, high = 0, per = 0;
  XDisplayKeycodes(d, &low, &high);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
  bool ok = map != nullptr;
  int next = low;
  for (unsigned long sym : keysyms) {
    if (!ok || XKeysymToKeycode(d, sym) != 0) continue;
    // The next key code that types nothing at any level.
    auto unused = [&](int code) {
      for (int i = 0; i < per; ++i)
        if (map[(code - low) * per + i] != NoSymbol) return false;
      return true;
    };
    while (next <= high && !unused(next)) ++next;
    if (next > high) {
      ok = false;
      break;
    }
    // The same symbol with and without Shift.
    std::vector<KeySym> syms(static_cast<size_t>(per), NoSymbol);
    syms[0] = sym;
    if (per > 1) syms[1] = sym;
    XChangeKeyboardMapping(d, next, per, syms.data(), 1);
    map[(next - low) * per] = sym;
    ++next;
  }
  if (map) XFree(map);
  XSync(d, False);
  XCloseDisplay(d);
  return ok;
}

bool xwd_pixels(const std::string& path, const RECT& area, std::vector<COLORREF>* out) {
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto be32 = [&](size_t i) -> uint32_t {
    if (i * 4 + 4 > d.size()) return 0;
    return (uint32_t(d[i * 4]) << 24) | (uint32_t(d[i * 4 + 1]) << 16) | (uint32_t(d[i * 4 + 2]) << 8) | d[i * 4 + 3];
  };
  uint32_t header = be32(0), width = be32(4), height = be32(5), byte_order = be32(7), bpp = be32(11),
           bpl = be32(12), rmask = be32(14), gmask = be32(15), bmask = be32(16), ncolors = be32(19);
  if (bpp != 32 || area.left < 0 || area.top < 0 || area.right <= area.left || area.bottom <= area.top ||
      uint32_t(area.right) > width || uint32_t(area.bottom) > height)
    return false;
  auto chan = [](uint32_t v, uint32_t mask) {
    if (!mask) return 0u;
    return (v & mask) >> __builtin_ctz(mask);
  };
  out->clear();
  out->reserve(size_t(area.right - area.left) * size_t(area.bottom - area.top));
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      size_t off = size_t(header) + size_t(ncolors) * 12 + size_t(y) * bpl + size_t(x) * 4;
      if (off + 4 > d.size()) return false;
      uint32_t v = byte_order == 0
                       ? (d[off] | (d[off + 1] << 8) | (d[off + 2] << 16) | (uint32_t(d[off + 3]) << 24))
                       : (uint32_t(d[off]) << 24) | (uint32_t(d[off + 1]) << 16) | (uint32_t(d[off + 2]) << 8) | d[off + 3];
      out->push_back(RGB(chan(v, rmask), chan(v, gmask), chan(v, bmask)));
    }
  return true;
}

bool xwd_pixel(const std::string& path, int x, int y, COLORREF* out) {
  std::vector<COLORREF> one;
  if (!xwd_pixels(path, RECT{x, y, x + 1, y + 1}, &one)) return false;
  *out = one.front();
  return true;
}

}  // namespace qv::testkit
