#pragma once
// What tests of windows use: the virtual clock, input injection, running the
// message loop until idle, scripts for modal loops, a message spy for
// sequence tables, and screenshots.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "user/user.h"

namespace qv::testkit {

// The virtual clock for the lifetime of the object (the real clock after).
class VirtualClock {
 public:
  VirtualClock();
  ~VirtualClock();
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;
};

// Dispatches everything the calling thread's queue yields (sent, posted,
// input, paint, due timers) until it is empty. Returns the number of
// messages dispatched.
int run_until_idle();

// Advances the virtual clock by ms: timers fire in due order, each at its
// due time, with the queue emptied after each. Inside a modal script the
// time is handed to the modal loop instead, one timer deadline per idle
// turn, so the loop itself dispatches the timers.
void advance(uint64_t ms);

// Input, in screen coordinates. Outside a modal script each call empties
// the queue afterwards; inside one it only queues the input.
using qv::user::MouseButton;
void move_to(int x, int y);
void press(MouseButton b = MouseButton::Left);
void release(MouseButton b = MouseButton::Left);
void click(int x, int y, MouseButton b = MouseButton::Left);
// Two clicks at the same place with no time between them.
void double_click(int x, int y);
// Press at from, move in steps, release at to.
void drag(POINT from, POINT to, int steps = 4);
void wheel(int delta);
void key_down(UINT vk);
void key_up(UINT vk);
void press_key(UINT vk);
// Types Windows-1252 text: characters of keys with their shift state,
// others as WM_CHAR alone.
void type_text(std::string_view text);
// A point of a window's client area in screen coordinates.
POINT client_point(HWND hwnd, int x, int y);

// The script a modal loop runs when it has nothing to do (a dialog's loop,
// the move and size loop). Null removes it. A script that queues nothing
// many times in a row ends the test loudly (it would spin for ever).
void on_modal_idle(std::function<void()> script);

// Message spy -------------------------------------------------------------------
enum SpyFlags : unsigned {
  sent = qv::user::kObservedSent,
  posted = qv::user::kObservedPosted,
  defwinproc = qv::user::kObservedDefWinProc,
  beginpaint = qv::user::kObservedBeginPaint,
  optional = 0x100,  // the entry may be missing
  wparam = 0x200,    // compare wParam (for WM_WINDOWPOSCHANGING/CHANGED: WINDOWPOS flags)
  lparam = 0x400,    // compare lParam
};

struct Expected {
  UINT message;
  unsigned flags;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  HWND hwnd = nullptr;  // null: any watched window
};

struct Recorded {
  HWND hwnd;
  UINT message;
  unsigned flags;  // sent / posted / defwinproc / beginpaint
  WPARAM wParam;   // WINDOWPOS flags for WM_WINDOWPOSCHANGING/CHANGED
  LPARAM lParam;
};

// Records the messages window procedures receive (one spy at a time).
class MessageSpy {
 public:
  MessageSpy();
  ~MessageSpy();
  MessageSpy(const MessageSpy&) = delete;
  MessageSpy& operator=(const MessageSpy&) = delete;

  void watch(HWND hwnd);
  void watch_all();
  void ignore(UINT message);
  void clear();
  std::vector<Recorded> messages() const;
  // Empty when the recorded sequence matches the table; else the two
  // sequences side by side with the first difference marked.
  std::string compare(const std::vector<Expected>& expected) const;
  std::string dump() const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};

const char* message_name(UINT message);

// Screenshots and pixels -----------------------------------------------------------
bool screenshot(const std::filesystem::path& png);
bool screenshot(HWND hwnd, const std::filesystem::path& png);
COLORREF pixel(int x, int y);
COLORREF client_pixel(HWND hwnd, int x, int y);

}  // namespace qv::testkit
