#pragma once
// Windows across the processes of one installation.
//
// Each process that makes top-level windows (or talks to another's) takes a
// slot in "<prefix>/windows": it holds "slot-NN.lock" under flock for its
// whole life (the kernel lets go when the process dies, even killed),
// publishes its top-level windows in "slot-NN.tab" (rewritten in place) and
// reads "slot-NN.sock", a datagram socket, on a thread of its own. Window
// handles made after joining carry the slot, so handles of two live
// processes never coincide. A table counts only while its slot is locked and
// the process it names (pid and start time) is alive.
//
// Posts, sends and the few window operations another process may ask for
// (show, bring to the front) travel as fixed-size packets; the owner's UI
// thread handles them as cross-thread sends, and the answer comes back to
// the asking process's socket. Only integer messages cross: WM_NULL,
// WM_CLOSE, WM_COMMAND and WM_USER and above.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"

namespace qv::user::xproc {

struct Entry {
  uint32_t hwnd = 0;
  uint32_t pid = 0;
  uint32_t tid = 0;
  uint32_t popup = 0;  // last active popup, 0 for the window itself
  bool visible = false;
  bool iconic = false;
  std::string cls, title;
};

// The tag new top-level windows carry: joins the current prefix's directory
// when needed (0 when it cannot be joined).
uint32_t tag_for_new_window();

// A table file: this frame, then the table's text. The writer makes the
// sequence number odd, writes the text, then writes the frame again with the
// next even number, the text's length and its FNV-1a sum (native order).
struct TableHead {
  uint32_t magic = 0;  // "QVWT"
  uint32_t seq = 0;
  uint32_t length = 0;
  uint32_t sum = 0;
};
constexpr uint32_t kTableMagic = 0x54575651;

// The text a table file holds; nullopt unless the frame is whole (even
// sequence number, the length and the sum of the text that follows).
std::optional<std::string_view> table_text(std::string_view file);

// The entries of a table text of the given slot; empty when the text is not
// a well-formed table of that slot.
std::vector<Entry> parse_table(std::string_view text, uint32_t slot);

// The live entry of a window of another process of this installation.
std::optional<Entry> find(HWND hwnd);
// Every live top-level window of the other processes, slot order.
std::vector<Entry> remote_windows();

// False with the last error set (ERROR_INVALID_WINDOW_HANDLE,
// ERROR_ACCESS_DENIED for a message that carries memory, ERROR_TIMEOUT).
bool post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
bool send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, int timeout_ms, LRESULT* result);

enum class Action : uint32_t { Show = 1, Foreground = 2, BringToTop = 3 };
// Runs the operation on the owner's UI thread and waits for it (1 s).
bool act(HWND hwnd, Action action, int arg, LRESULT* result);

// Something about this process's top-level windows may have changed
// (cheap: a counter).
void note_change();
// Publishes the calling thread's top-level windows when something changed.
void refresh_if_changed();

}  // namespace qv::user::xproc
