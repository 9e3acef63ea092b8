#pragma once
// The windowing layer's records: classes, windows, thread queues.
//
// Windows are created, changed and destroyed by the thread that owns them;
// other threads only post and send to them (through the owner's queue) and
// ask IsWindow and GetWindowThreadProcessId. Queues are shared between
// threads and guarded by their own mutex.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/handles.h"
#include "gdi/gdi.h"
#include "gdi/region.h"
#include "user/user.h"

namespace qv::user {

using qv::gdi::Region;

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wnd_extra = 0;
  HINSTANCE inst = nullptr;
  HICON icon = nullptr, icon_sm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menu_name;
  ULONG_PTR menu_int = 0;
  std::vector<uint8_t> extra;
  int windows = 0;  // live windows of the class
};

struct Window : qv::HandleObject {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  HWND parent = nullptr;  // null for the desktop and the message root
  HWND owner = nullptr;
  std::vector<HWND> children;  // top of the z-order first
  DWORD style = 0, ex_style = 0;
  RECT wnd{}, client{};  // in the parent's client coordinates
  std::string text;
  WNDPROC proc = nullptr;
  LONG_PTR userdata = 0;
  LONG_PTR id = 0;  // child id, or the menu of a top-level window
  HINSTANCE inst = nullptr;
  std::vector<uint8_t> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  std::optional<Region> rgn;  // window region, window coordinates
  HRGN rgn_handle = nullptr;  // the region SetWindowRgn took over
  // Painting state: the update region in window coordinates (0, 0 = the
  // window's top-left corner), whether it wants WM_ERASEBKGND and WM_NCPAINT.
  Region update;
  bool erase = false;
  bool erase_failed = false;  // WM_ERASEBKGND answered 0: fErase stays TRUE
  bool frame = false;
  bool internal_paint = false;
  bool nc_active = false;  // caption drawn active
  bool destroying = false;
  bool created = false;  // past WM_NCCREATE
  DWORD thread = 0;
  HDC own_dc = nullptr;
  DWORD help_id = 0;
  RECT normal{};  // restored rectangle of a minimised or maximised window
  bool restore_to_max = false;
  HWND last_active_popup = nullptr;
  HICON icon_big = nullptr, icon_small = nullptr;
  int nc_pressed = HTNOWHERE;  // caption button pressed
  bool desktop = false;
  // Set as the window leaves the table: a thread's kept look-up of it is
  // never returned again.
  std::atomic<bool> freed{false};
};

std::shared_ptr<Window> get_window(HWND hwnd);
// The window if it belongs to the calling thread; else null with the last
// error set (ERROR_INVALID_WINDOW_HANDLE or ERROR_WINDOW_OF_OTHER_THREAD).
std::shared_ptr<Window> own_window(HWND hwnd);
HWND desktop_hwnd();
// The desktop follows the screen framebuffer's size (after ScreenSize changes).
void sync_desktop_size();
HWND message_root_hwnd();
bool is_top_level(const Window& w);  // child of the desktop
RECT window_rect_screen(const Window& w);
RECT client_rect_screen(const Window& w);
POINT client_origin_screen(HWND hwnd);  // of the desktop: (0, 0)
bool visible_chain(const Window& w);   // the window and all its ancestors are visible
std::vector<HWND> top_level_windows();  // z-order, top first

// Messages -----------------------------------------------------------------
// Sends with the observer flags (kObservedSent plus extra).
LRESULT send_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, unsigned extra_flags = 0);
LRESULT call_window_proc(const std::shared_ptr<Window>& w, WNDPROC proc, UINT msg, WPARAM wp, LPARAM lp,
                         unsigned flags);
bool in_defwindowproc_of(HWND hwnd);

struct SentMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  LRESULT result = 0;
  bool done = false;
  bool notify = false;  // SendNotifyMessage: nobody waits
  bool abandoned = false;
  struct ThreadQueue* sender = nullptr;
  // Sends from another process: the answer goes back through on_reply, and
  // a window operation asked for runs instead of the window procedure.
  std::function<void(LRESULT)> on_reply;
  std::function<LRESULT()> run;
};

uint64_t steady_now_ms();  // real time, also under the virtual clock

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  uint64_t due;
  uint64_t seq;
};

struct ThreadQueue {
  DWORD tid = 0;
  std::mutex m;
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<MSG> input;  // hardware messages already cooked
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;  // owner thread only
  uint64_t timer_seq = 0;
  // Owner thread only:
  DWORD msg_time = 0;
  POINT msg_pos{0, 0};
  std::vector<std::shared_ptr<SentMessage>> receiving;  // cross-thread sends being handled
  // For other processes' SMTO_ABORTIFHUNG: when the owner last read its
  // queue (steady clock, ms) and whether it is waiting for a message now.
  std::atomic<uint64_t> last_read_ms{steady_now_ms()};
  std::atomic<bool> waiting{false};
};

ThreadQueue& current_queue();
std::shared_ptr<ThreadQueue> queue_of_thread(DWORD tid);
// Handles every cross-thread send waiting for this thread.
void process_sent_messages();
void wake_all_queues();

void kill_window_timers(HWND hwnd);

// Painting -----------------------------------------------------------------
// Visible region of a window in screen coordinates (client area or whole
// window), with the clipping its styles ask for.
Region visible_region(const Window& w, bool client, bool clip_children, bool clip_siblings);
void invalidate_screen_area(const Region& screen_rgn, HWND except_below = nullptr);
void redraw_window(const std::shared_ptr<Window>& w, const Region* rgn_window_coords, UINT flags);
void erase_now(const std::shared_ptr<Window>& w, bool children);
void release_window_dcs(HWND hwnd);
HWND find_paint_window(HWND filter);  // a window of this thread that wants WM_PAINT
void mark_screen_dirty(const RECT& rc);
// Copies screen pixels into dest (screen coordinates) from dest moved by (-dx, -dy).
void copy_screen_pixels(const Region& dest, int dx, int dy);
void paint_desktop(const Region& screen_rgn);
// Non-client painting of DefWindowProc (rgn: screen coordinates, or null
// for the whole frame).
void nc_paint(HWND hwnd, const Region* rgn);

// Window position ---------------------------------------------------------
void get_min_max_info(HWND hwnd, MINMAXINFO* mmi);
void nc_calc_rect(DWORD style, DWORD ex_style, bool menu, RECT* rc);  // window → client
void activate_other_window(HWND hiding);
bool set_active(HWND hwnd, int how);
HWND active_window();
HWND focus_window();
HWND capture_window();
void forget_window(HWND hwnd);  // focus, capture, active and tracking that point at a dying window
void move_size_loop(HWND hwnd, WPARAM sc);
bool window_pos_in_progress(HWND hwnd);

// Input --------------------------------------------------------------------
// Turns the next hardware event into messages queued on the target's thread.
// Returns false when there is none.
bool cook_next_input();
void update_sync_key_state(const MSG& msg);
int hit_test(HWND hwnd, POINT screen);
HWND window_from_point_ht(POINT screen, int* ht);
void record_beep(UINT type);
// Hover tracking (TrackMouseEvent with TME_HOVER) of a window of the
// calling thread: when its WM_MOUSEHOVER is due, and taking it.
std::optional<uint64_t> hover_due();
bool take_hover(HWND filter, UINT min, UINT max, bool remove, MSG* out);

// Cursors and icons --------------------------------------------------------
struct CursorObject : qv::HandleObject {
  uintptr_t id = 0;  // system cursor or icon id, 0 for created and loaded ones
  bool shared = false;  // loaded from a module by LoadCursor/LoadIcon: DestroyIcon keeps it
  POINT hot{0, 0};
  int width = 32, height = 32;
  std::vector<uint8_t> and_plane, xor_plane;  // CreateCursor's monochrome planes
  // Loaded images: colour pixels (0x00RRGGBB, top-down) and the AND mask
  // (1: the screen shows through), width * height each.
  std::vector<uint32_t> color;
  std::vector<uint8_t> mask;
};
qv::HandleTable& cursor_table();
qv::HandleTable& icon_table();
// An icon or cursor group of a module as a cursor or icon object: the image
// closest to cx x cy (0: the system size). Null with the last error set.
HANDLE load_module_image(HINSTANCE inst, LPCSTR name, bool cursor, int cx, int cy);

// Hooks --------------------------------------------------------------------
LRESULT call_cbt_hook(int code, WPARAM wp, LPARAM lp);
bool has_cbt_hook();

// Presenter ----------------------------------------------------------------
void flush_presenter();

}  // namespace qv::user
