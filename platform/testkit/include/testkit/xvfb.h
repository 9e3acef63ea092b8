#pragma once
// A private X server (Xvfb) for tests of the x11 presenter, on a free
// display number the server chooses. Tests skip when Xvfb is not installed.

#include <sys/types.h>

#include <string>

namespace qv::testkit {

bool on_path(const char* program);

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

 private:
  std::string m_display;
  pid_t m_pid = 0;
};

}  // namespace qv::testkit
