#pragma once
// The windowing layer's own functions (namespace qv::user): the thread id
// windows belong to, the modal-loop idle hook, input injection (used by the
// presenters and the test kit), timers on the virtual clock, the screen
// presenters and screenshots.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "user/winuser.h"

namespace qv::user {

// The id of the calling thread, as GetWindowThreadProcessId and
// PostThreadMessage use it (the Linux thread id).
DWORD current_thread_id();

// --- Modal loops -------------------------------------------------------------
// Every loop of the layer that would wait for a message (GetMessage,
// WaitMessage, the move and size loop, the class library's modal loops)
// calls modal_idle() first. It runs the idle hook when one is set and
// returns what the hook answers: true when it did something (queued input,
// moved the clock), so the loop looks at its queue again before waiting.
// Under the virtual clock nothing else can happen
// while the only thread waits, so a wait with no hook, no message and no
// other thread posting fails loudly (abort with a message) after a few
// seconds of real time instead of hanging.
bool modal_idle();
void set_modal_idle_hook(std::function<bool()> hook);

// The drag loops of the non-client area (moving, sizing, scroll bars) follow
// the mouse while their window holds the capture. Each message is offered to
// the step, which answers Next (taken), Done (taken, loop over) or Default:
// other mouse and key input is swallowed, everything else dispatched. The
// loop also ends when the window goes, when it loses the capture (the
// message that shows it is dispatched) and at WM_QUIT (posted again).
enum class CaptureStep { Next, Done, Default };
void capture_loop(HWND hwnd, const std::function<CaptureStep(MSG&)>& step);
// Whether a test script drives the modal loops (the test kit says so while
// it has one): modal boxes nobody else could answer are then shown.
void set_modal_scripted(bool scripted);
bool modal_scripted();

// --- Menus -------------------------------------------------------------------
// Menus live in the dialogs layer, which installs these when it registers
// its classes; without them a window's menu bar is neither drawn nor
// tracked, and accelerators do not look at menus.
struct MenuHooks {
  // Draws the menu bar of a top-level window (after the rest of WM_NCPAINT).
  void (*paint_bar)(HWND hwnd) = nullptr;
  // The menu bar's modal loop, from DefWindowProc's WM_SYSCOMMAND:
  // SC_MOUSEMENU with the screen point pressed, or SC_KEYMENU with the
  // mnemonic character (0: Alt or F10 alone).
  void (*track_bar)(HWND hwnd, bool mouse, POINT screen, UINT key) = nullptr;
  // GetMenuState(menu, cmd, MF_BYCOMMAND): 0xFFFFFFFF when not in the menu.
  UINT (*command_state)(HMENU menu, UINT cmd) = nullptr;
};
void set_menu_hooks(const MenuHooks& hooks);
const MenuHooks& menu_hooks();

// --- Input -------------------------------------------------------------------
// Hardware input as the mouse and keyboard driver would report it: events
// are queued and turned into messages in order by the thread that reads its
// queue (hit testing, activation, WM_SETCURSOR, capture, double clicks).
enum class MouseButton { Left, Right, Middle };
void inject_mouse_move(POINT screen);
void inject_mouse_button(MouseButton button, bool down);
void inject_mouse_wheel(int delta);
// A key event; scan 0 takes the key's usual scan code.
void inject_key(UINT vk, bool down, UINT scan = 0, bool extended = false);
// A character without a key (text that no key of the layout produces):
// posts WM_CHAR to the focus window.
void inject_char(BYTE ch);
// The WM_CHAR character a key makes with the given shift state, or 0.
BYTE char_of_key(UINT vk, bool shift, bool caps, bool ctrl);
// The key and shift state that type a character, or false.
bool key_of_char(BYTE ch, UINT* vk, bool* shift);
// True while hardware input events wait to be turned into messages.
bool input_pending();

// Beeps asked for with MessageBeep, in order.
std::vector<UINT> beeps();
void clear_beeps();
// The cursor SetCursor set last and the ShowCursor counter.
HCURSOR current_cursor();

// --- Icon images ---------------------------------------------------------------
// Decodes one image of an icon or cursor resource (a DIB whose height counts
// the XOR and AND masks; 1, 4, 8, 24 or 32 bits, uncompressed): colour
// pixels 0x00RRGGBB and the AND mask (1: transparent), top-down. False for
// damaged or unsupported data.
bool decode_icon_image(const uint8_t* data, size_t size, int* width, int* height, std::vector<uint32_t>* color,
                       std::vector<uint8_t>* mask);

// --- Timers ------------------------------------------------------------------
// The earliest due time (tick ms) of the calling thread's timers.
std::optional<uint64_t> next_timer_due();

// --- Screen ------------------------------------------------------------------
// A presenter shows the screen framebuffer. The layer calls invalidate()
// when pixels change and flush() when the thread's queue is empty; pump()
// reads the host's events into the input queue.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual const char* name() const = 0;
  virtual void invalidate(const RECT& screen_rect) = 0;
  virtual void flush() = 0;
  virtual void pump() {}
  // Milliseconds of real time to wait at most before calling pump() again
  // while a thread waits for messages (0: no host events to read).
  virtual int poll_interval_ms() const { return 0; }
  // The host's clipboard (the x11 presenter's CLIPBOARD selection; the
  // headless presenter has none and answers false / nullopt). Texts are
  // Windows-1252. offer_clipboard_text makes this process the host
  // clipboard's owner: other programs asking for text get what `provide`
  // answers (called on the thread that pumps; nullopt refuses).
  virtual bool offer_clipboard_text(std::function<std::optional<std::string>()> provide) {
    (void)provide;
    return false;
  }
  // The text another program holds on the host clipboard; nullopt when
  // this process owns it, nobody does, or the owner gives no text.
  virtual std::optional<std::string> foreign_clipboard_text() { return std::nullopt; }
  // Brings the host window to the front with the input focus (another
  // process of the installation brought one of our windows to the front).
  virtual void raise() {}
};

// The presenter the setting "Presenter" names ("headless", the default, or
// "x11"), made on first use. An x11 presenter that cannot reach its display
// is an error: init_presenter returns false with the reason, and first use
// without init_presenter aborts with the reason. No silent fallback.
bool init_presenter(std::string* error = nullptr);
// Raises the presenter, when one was made (see Presenter::raise).
void raise_presenter();
// How long a thread may leave its queue unread while not waiting for a
// message before other processes' SMTO_ABORTIFHUNG sends to its windows
// fail at once (5000 ms; test programs lower it).
void set_hung_threshold_ms(int ms);
Presenter* presenter();
// The presenter when one was made, else null: the message loop and the
// screen's flushes never make one. The first window shown makes it, so a
// process that shows no window never opens a display.
Presenter* started_presenter();
// Replaces the presenter (tests); null goes back to choosing by setting.
void set_presenter(std::unique_ptr<Presenter> p);
std::unique_ptr<Presenter> make_headless_presenter();
// Null with the reason in *error when the display cannot be opened.
std::unique_ptr<Presenter> make_x11_presenter(std::string* error);

// Applies the setting "ScreenSize" ("1024x768") to the screen framebuffer.
// Returns false for a malformed value (the size is then left unchanged).
bool apply_screen_size_setting();

// PNG of the screen, or of one window (its whole window rectangle, as the
// screen shows it). False with the last error on failure.
bool save_screen_png(const std::filesystem::path& path);
bool save_window_png(HWND hwnd, const std::filesystem::path& path);
// The colour of one screen pixel (CLR_INVALID outside the screen).
COLORREF screen_pixel(int x, int y);

// --- Message observation (the test kit's spy) --------------------------------
enum ObservedFlags : unsigned {
  kObservedSent = 1,        // sent (SendMessage and the layer's own sends)
  kObservedPosted = 2,      // dispatched from the queue
  kObservedDefWinProc = 4,  // sent while DefWindowProc of that window runs
  kObservedBeginPaint = 8,  // sent from BeginPaint
};
struct ObservedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  unsigned flags;
};
// Called on the window's thread before its window procedure runs, for every
// message a window procedure receives. One observer per process.
void set_message_observer(std::function<void(const ObservedMessage&)> observer);

}  // namespace qv::user
