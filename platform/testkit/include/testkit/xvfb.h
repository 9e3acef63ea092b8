#pragma once
// A private X server (Xvfb) for tests of the x11 presenter, on a display
// number of its own. Tests skip when Xvfb is not installed.

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/windef.h"

namespace qv::testkit {

bool on_path(const char* program);

// One pixel of an XWD dump of the screen (xwd -root; 32 bits per pixel, as
// Xvfb writes at depth 24). False when the file is not such a dump or the
// point lies outside it.
bool xwd_pixel(const std::string& path, int x, int y, COLORREF* out);
// The pixels of a rectangle of such a dump, row by row. False when the file
// is not such a dump or the rectangle is empty or leaves it.
bool xwd_pixels(const std::string& path, const RECT& area, std::vector<COLORREF>* out);

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { stop(); }
  // Starts the server (1024x768x24) and waits until it accepts connections.
  bool start();
  void stop();
  const std::string& display() const { return m_display; }
  // Binds each key symbol no key of the layout types to a spare key code,
  // as a keyboard whose layout has them would. A typing tool (xdotool)
  // otherwise binds a spare key only for the moment of the press, and a
  // client slow to read the press can find it unbound again.
  bool bind_keys(const std::vector<unsigned long>& keysyms);

 private:
  bool launch(unsigned display);
  std::string m_display;
  pid_t m_pid = 0;
};

}  // namespace qv::testkit
