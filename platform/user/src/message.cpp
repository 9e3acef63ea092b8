// Thread queues, sending and posting, message retrieval and dispatch, timers,
// CBT hooks and the modal-loop idle hook.

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/clock.h"
#include "base/winerror.h"
#include "internal.h"
#include "xproc.h"
#include "kernel/synchapi.h"

namespace qv::user {

namespace {

// Guards the map alone. What a queue holds is guarded by that queue's own mutex.
std::mutex g_queues_m;
std::map<DWORD, std::shared_ptr<ThreadQueue>> g_queues;
// The thread's own reference to its queue, so current_queue takes the map lock only on its first
// call.
thread_local std::shared_ptr<ThreadQueue> t_queue;

std::mutex g_observer_m;
std::function<void(const ObservedMessage&)> g_observer;

std::mutex g_idle_m;
std::function<bool()> g_idle_hook;

// Frames of window procedures (null) and DefWindowProc calls (the window)
// on this thread; a send made while DefWindowProc of a window is the
// innermost frame is marked as coming from it.
thread_local std::vector<HWND> t_frames;

struct Hook {
  HHOOK handle;
  HOOKPROC proc;
};
thread_local std::vector<Hook> t_cbt_hooks;  // oldest first
// Starts at 1 because a null handle is how SetWindowsHookExA reports failure.
std::atomic<uintptr_t> g_next_hook{1};

// 0, 0 lets everything through. A min above max wraps round: min 0x200 with max 0x100 accepts
// 0x250 and 0x50 but not 0x150.
bool range_has(UINT min, UINT max, UINT msg) {
  if (min == 0 && max == 0) return true;
  if (min <= max) return msg >= min && msg <= max;
  return msg >= min || msg <= max;
}

// A filter of -1 takes only messages without a window, null takes all, and a window takes its own
// messages and those of its descendants.
bool matches(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) {
    return false;
  }
  return range_has(min, max, m.message);
}

// The first answer wins. A callback is moved out before it runs, so a second reply cannot run it
// again; for a waiting thread, result and done are set once, under the sender's mutex, where
// send_cross_thread tests them.
void reply(const std::shared_ptr<SentMessage>& sm, LRESULT r) {
  if (sm->on_reply) {
    auto f = std::move(sm->on_reply);
    sm->on_reply = nullptr;
    sm->done = true;
    f(r);
    return;
  }
  if (sm->notify || !sm->sender) return;
  std::lock_guard lock(sm->sender->m);
  if (!sm->done) {
    sm->result = r;
    sm->done = true;
  }
  sm->sender->cv.notify_all();
}

POINT cursor_pos() {
  POINT p{0, 0};
  GetCursorPos(&p);
  return p;
}

}  // namespace

uint64_t steady_now_ms() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The kernel's thread id, kept per thread so that the system call is made once.
DWORD current_thread_id() {
  static thread_local DWORD tid = static_cast<DWORD>(syscall(SYS_gettid));
  return tid;
}

// Creates and registers the queue on first use. The tid is filled in before the queue enters the
// map, where other threads can find it.
ThreadQueue& current_queue() {
  if (!t_queue) {
    auto q = std::make_shared<ThreadQueue>();
    q->tid = current_thread_id();
    std::lock_guard lock(g_queues_m);
    g_queues[q->tid] = q;
    t_queue = q;
  }
  return *t_queue;
}

std::shared_ptr<ThreadQueue> queue_of_thread(DWORD tid) {
  // Makes sure the caller's own queue exists. It must come before the lock, since current_queue
  // may take the same non-recursive mutex.
  if (tid == current_thread_id()) current_queue();
  std::lock_guard lock(g_queues_m);
  auto it = g_queues.find(tid);
  return it == g_queues.end() ? nullptr : it->second;
}

void wake_all_queues() {
  std::lock_guard lock(g_queues_m);
  for (auto& [tid, q] : g_queues) q->cv.notify_all();
}

// Only the innermost frame counts: the null that call_window_proc pushes hides a DefWindowProc
// frame further out, so sends made by a nested window procedure are not marked.
bool in_defwindowproc_of(HWND hwnd) { return !t_frames.empty() && t_frames.back() == hwnd; }


LRESULT call_window_proc(const std::shared_ptr<Window>& w, WNDPROC proc, UINT msg, WPARAM wp, LPARAM lp,
                         unsigned flags) {
  // Tested before this call pushes its own frame, which would otherwise be the innermost one and
  // hide the DefWindowProc that made the send.
  if (in_defwindowproc_of(w->hwnd)) flags |= kObservedDefWinProc;
  std::function<void(const ObservedMessage&)> obs;
  {
    std::lock_guard lock(g_observer_m);
    // Copied under the lock and called outside it, so the observer may send messages or set
    // another observer without deadlock.
    obs = g_observer;
  }
  if (obs) obs(ObservedMessage{w->hwnd, msg, wp, lp, flags});
  switch (msg) {
    case WM_CREATE:
    case WM_NCDESTROY:
    case WM_SETTEXT:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
    case WM_ACTIVATE:
    case WM_STYLECHANGED:
      xproc::note_change();  // what other processes see of our top-level windows
      break;
    default:
      break;
  }
  // A window without a procedure answers 0, but the observer has already seen the message.
  if (!proc) return 0;
  t_frames.push_back(nullptr);
  // Popping in a destructor keeps the frames balanced even when the procedure leaves by an
  // exception.
  struct Pop {
    ~Pop() { t_frames.pop_back(); }
  } pop;
  return proc(w->hwnd, msg, wp, lp);
}

void set_message_observer(std::function<void(const ObservedMessage&)> observer) {
  std::lock_guard lock(g_observer_m);
  g_observer = std::move(observer);
}

// Takes one send at a time and runs it with the queue unlocked, since the procedure may send, post
// or come back here. A nested call then goes on with the rest of the queue in order.
void process_sent_messages() {
  auto& q = current_queue();
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard lock(q.m);
      if (q.sent.empty()) return;
      sm = q.sent.front();
      q.sent.pop_front();
    }
    LRESULT r = 0;
    // A send whose sender gave up before it was reached is dropped without running; one already
    // under way runs to its end.
    if (!sm->abandoned) {
      auto w = get_window(sm->hwnd);
      // Nested sends stack up here, so back() is the innermost one, which is what ReplyMessage and
      // InSendMessageEx look at.
      q.receiving.push_back(sm);
      // A window operation runs even if the window is gone. A plain message to a vanished window
      // answers 0, so its sender does not wait for nothing.
      if (sm->run) r = sm->run();
      else if (w) r = call_window_proc(w, w->proc, sm->msg, sm->wp, sm->lp, kObservedSent);
      q.receiving.pop_back();
    }
    // If the procedure has already called ReplyMessage, that answer stands and this one is
    // ignored.
    reply(sm, r);
  }
}

namespace {

// Sends to a window of another thread and waits, handling sends to this
// thread meanwhile. timeout_ms < 0: no limit. False on timeout.
bool send_cross_thread(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp, int timeout_ms,
                       LRESULT* result, bool notify) {
  auto target = queue_of_thread(w->thread);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto& me = current_queue();
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = w->hwnd;
  sm->msg = msg;
  sm->wp = wp;
  sm->lp = lp;
  sm->notify = notify;
  // With no sender, reply leaves the message alone, so a notification never touches the queue of a
  // thread that did not wait.
  sm->sender = notify ? nullptr : &me;
  {
    std::lock_guard lock(target->m);
    target->sent.push_back(sm);
  }
  target->cv.notify_all();
  // The target may be waiting in MsgWaitForMultipleObjects rather than on its queue's condition
  // variable, so both are woken.
  qv::sync::wake_waiters();
  if (notify) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    // Serving incoming sends before each wait prevents a deadlock: if two threads send to each
    // other, each runs the other's message here while waiting for its own answer.
    process_sent_messages();
    std::unique_lock lock(me.m);
    if (sm->done) break;
    if (timeout_ms >= 0 && std::chrono::steady_clock::now() >= deadline) {
      // Tells the target to skip the message if it has not started it. The shared pointer keeps
      // the record alive after this function returns.
      sm->abandoned = true;
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    // A send that arrives after process_sent_messages returned but before this wait has already
    // notified in vain; the 20 ms limit bounds the delay until it is served.
    me.cv.wait_for(lock, std::chrono::milliseconds(20));
  }
  if (result) *result = sm->result;
  return true;
}

}  // namespace

// A handle unknown here is tried in other processes, with 0 as the answer on failure. Windows of
// this thread, and the desktop from whichever thread, are called directly without a queue; for
// other threads the wait has no time limit.
LRESULT send_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, unsigned extra_flags) {
  auto w = get_window(hwnd);
  if (!w) {
    LRESULT r = 0;
    if (!xproc::send(hwnd, msg, wp, lp, SMTO_NORMAL, -1, &r)) return 0;
    return r;
  }
  if (w->desktop || w->thread == current_thread_id())
    return call_window_proc(w, w->proc, msg, wp, lp, kObservedSent | extra_flags);
  LRESULT r = 0;
  send_cross_thread(w, msg, wp, lp, -1, &r, false);
  return r;
}

// Timers ---------------------------------------------------------------------------

std::optional<uint64_t> next_timer_due() {
  auto& q = current_queue();
  std::optional<uint64_t> best;
  for (auto& t : q.timers)
    if (!best || t.due < *best) best = t.due;
  if (auto h = hover_due(); h && (!best || *h < *best)) best = h;
  return best;
}

// Reaches only the calling thread's timers, which is enough because a window is destroyed by the
// thread that owns it.
void kill_window_timers(HWND hwnd) {
  auto& q = current_queue();
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
}

// Idle hook ---------------------------------------------------------------------------

void set_modal_idle_hook(std::function<bool()> hook) {
  std::lock_guard lock(g_idle_m);
  g_idle_hook = std::move(hook);
}

namespace {
std::atomic<bool> g_modal_scripted{false};
}
void set_modal_scripted(bool scripted) { g_modal_scripted = scripted; }
bool modal_scripted() { return g_modal_scripted; }

// True tells the waiting caller not to sleep but to look at its queue again; without a hook it is
// false. The hook is called unlocked, so it may replace itself.
bool modal_idle() {
  std::function<bool()> hook;
  {
    std::lock_guard lock(g_idle_m);
    hook = g_idle_hook;
  }
  return hook && hook();
}

// Feeds messages to step until it answers Done, the window dies, the capture goes elsewhere or
// WM_QUIT arrives.
void capture_loop(HWND hwnd, const std::function<CaptureStep(MSG&)>& step) {
  while (IsWindow(hwnd)) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A send handled inside PeekMessageA may have taken the capture away, so it is checked
      // before sleeping.
      if (GetCapture() != hwnd) return;
      if (!modal_idle()) WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      // The peek removed WM_QUIT; it is posted again so that the outer message loop ends too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (GetCapture() != hwnd) {
      // The message is already out of the queue, so it is dispatched before leaving rather than
      // lost.
      DispatchMessageA(&msg);
      return;
    }
    switch (step(msg)) {
      case CaptureStep::Next:
        break;
      case CaptureStep::Done:
        return;
      case CaptureStep::Default:
        // Mouse and keyboard messages that step did not want are dropped, so other windows do not
        // react during the capture. The rest, such as WM_PAINT and WM_TIMER, go their normal way.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) break;
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        break;
    }
  }
}

// Hooks ------------------------------------------------------------------------------

bool has_cbt_hook() { return !t_cbt_hooks.empty(); }

// Calls only the newest hook; it reaches older ones through CallNextHookEx. The entry is copied
// because the procedure may unhook itself and change the vector.
LRESULT call_cbt_hook(int code, WPARAM wp, LPARAM lp) {
  if (t_cbt_hooks.empty()) return 0;
  auto h = t_cbt_hooks.back();
  return h.proc(code, wp, lp);
}

namespace {

// The caller holds q.m. Paint requests and timers are not in the queue, so they do not count here.
bool queue_has_messages(ThreadQueue& q) {
  return !q.posted.empty() || !q.sent.empty() || !q.input.empty() || q.quit;
}

// Waits until something may have arrived for this thread.
void wait_for_message() {
  auto& q = current_queue();
  flush_presenter();
  Presenter* p = started_presenter();
  if (modal_idle()) return;
  q.waiting = true;
  struct Waiting {
    ThreadQueue& q;
    // Runs on each way out. The read time is stored before waiting is cleared, so a thread that
    // sees the flag drop does not pair it with a stale time.
    ~Waiting() {
      q.last_read_ms.store(steady_now_ms(), std::memory_order_relaxed);
      q.waiting = false;
    }
  } waiting{q};
  if (qv::clock::is_virtual()) {
    // Only another thread can bring a message now.
    std::unique_lock lock(q.m);
    // These are five real seconds. If they pass with no message and no input, the thread is
    // reported and aborted instead of hanging.
    bool got = q.cv.wait_for(lock, std::chrono::seconds(5), [&] { return queue_has_messages(q); });
    if (!got && !input_pending()) {
      auto due = next_timer_due();
      fprintf(stderr,
              "qv_user: the thread waits for a message under the virtual clock, with no idle hook and nothing "
              "to come (next timer %s); it would wait forever\n",
              due ? "pending: advance the clock" : "none");
      abort();
    }
    return;
  }
  int wait_ms = 1000;
  if (auto due = next_timer_due()) {
    uint64_t now = qv::clock::now_ms();
    // Sleeps until the next timer, for at most a second: due in 250 ms gives 250, due in 5000
    // gives 1000, overdue gives 0. Waking early does no harm in GetMessageA, which peeks again.
    wait_ms = *due <= now ? 0 : static_cast<int>(std::min<uint64_t>(*due - now, 1000));
  }
  if (int poll = p ? p->poll_interval_ms() : 0; poll > 0) wait_ms = std::min(wait_ms, poll);
  {
    std::unique_lock lock(q.m);
    // The queue is tested under its lock, so a message posted between this test and the wait is
    // not missed.
    if (!queue_has_messages(q) && !input_pending() && wait_ms > 0)
      q.cv.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return queue_has_messages(q); });
  }
  if (p) p->pump();
}

// Looks in a fixed order: sends are run first, then come posted messages, WM_QUIT, input,
// WM_PAINT, hover and timers. The last three are made up on the spot, so a busy queue holds them
// back.
bool peek_impl(MSG* out, HWND filter, UINT min, UINT max, UINT flags) {
  auto& q = current_queue();
  q.last_read_ms.store(steady_now_ms(), std::memory_order_relaxed);
  xproc::refresh_if_changed();
  bool remove = flags & PM_REMOVE;
  process_sent_messages();
  // Takes the first match, which need not be the front; those skipped keep their order. The key
  // state moves on only when an input message is removed, so peeking with PM_NOREMOVE leaves it
  // alone.
  auto take = [&](std::deque<MSG>& from, bool input) -> bool {
    std::unique_lock lock(q.m);
    for (auto it = from.begin(); it != from.end(); ++it) {
      if (!matches(*it, filter, min, max)) continue;
      *out = *it;
      if (remove) from.erase(it);
      lock.unlock();
      q.msg_time = out->time;
      q.msg_pos = out->pt;
      if (input && remove) update_sync_key_state(*out);
      return true;
    }
    return false;
  };
  if (take(q.posted, false)) return true;
  {
    std::lock_guard lock(q.m);
    // WM_QUIT is a flag, not an entry, so matching posted messages come out before it. The window
    // filter does not hold it back; the message range does.
    if (q.quit && range_has(min, max, WM_QUIT)) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, GetTickCount(), cursor_pos()};
      if (remove) q.quit = false;
      return true;
    }
  }
  // Runs without the queue lock, since turning input into messages may send or post.
  while (cook_next_input()) {
  }
  // Turning input into messages may post (WM_MOUSELEAVE) or send.
  if (take(q.posted, false)) return true;
  if (take(q.input, true)) return true;
  process_sent_messages();
  if (range_has(min, max, WM_PAINT)) {
    if (HWND h = find_paint_window(filter)) {
      *out = MSG{h, WM_PAINT, 0, 0, GetTickCount(), cursor_pos()};
      if (remove) {
        auto w = get_window(h);
        // With an empty update region only internal_paint asked for this message, so removing it
        // clears the request. Otherwise WM_PAINT comes again until the region is validated.
        if (w && w->update.empty()) w->internal_paint = false;
      }
      q.msg_time = out->time;
      q.msg_pos = out->pt;
      return true;
    }
  }
  if (take_hover(filter, min, max, remove, out)) {
    q.msg_time = out->time;
    q.msg_pos = out->pt;
    return true;
  }
  if (range_has(min, max, WM_TIMER) && !q.timers.empty()) {
    uint64_t now = qv::clock::now_ms();
    Timer* best = nullptr;
    for (auto& t : q.timers) {
      if (t.due > now) continue;
      if (filter == reinterpret_cast<HWND>(-1) ? t.hwnd != nullptr
                                                 : (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)))
        continue;
      // The longest overdue timer wins, and equal due times go by the lower seq.
      if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
    }
    if (best) {
      *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
                 cursor_pos()};
      if (remove) {
        // Counted from now, so missed ticks do not pile up: a 100 ms timer due at 1000 and read at
        // 1350 gives one message and is next due at 1450. The new seq puts it behind timers with
        // the same due time.
        best->due = now + best->elapse;
        best->seq = ++q.timer_seq;
      }
      q.msg_time = out->time;
      q.msg_pos = out->pt;
      return true;
    }
  }
  return false;
}

}  // namespace

}  // namespace qv::user

using namespace qv::user;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : top_level_windows()) send_message(h, msg, wp, lp);
    return 1;
  }
  return send_message(hwnd, msg, wp, lp);
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                            PDWORD_PTR result) {
  auto w = get_window(hwnd);
  LRESULT r = 0;
  if (!w) {
    // Capped to the largest int, because a larger value would turn negative and mean no time
    // limit.
    int ms = (flags & SMTO_NOTIMEOUTIFNOTHUNG) ? -1 : static_cast<int>(std::min<UINT>(timeout, 0x7FFFFFFF));
    if (!xproc::send(hwnd, msg, wp, lp, flags, ms, &r)) return 0;
    if (result) *result = static_cast<DWORD_PTR>(r);
    return 1;
  }
  // A direct call cannot be cut short, so the timeout has no effect here.
  if (w->desktop || w->thread == current_thread_id()) {
    r = send_message(hwnd, msg, wp, lp);
  } else if (!send_cross_thread(w, msg, wp, lp, static_cast<int>(std::min<UINT>(timeout, 0x7FFFFFFF)), &r, false)) {
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // For the thread's own windows the procedure has finished before this returns; for other threads
  // the message is only queued.
  if (w->desktop || w->thread == current_thread_id()) {
    send_message(hwnd, msg, wp, lp);
    return TRUE;
  }
  return send_cross_thread(w, msg, wp, lp, -1, nullptr, true) ? TRUE : FALSE;
}

// Only sends taken from the queue count; a direct call within the thread adds nothing to
// receiving.
BOOL InSendMessage() { return !current_queue().receiving.empty(); }
DWORD InSendMessageEx(LPVOID) {
  auto& q = current_queue();
  if (q.receiving.empty()) return ISMEX_NOSEND;
  auto& sm = q.receiving.back();
  return (sm->notify ? ISMEX_NOTIFY : ISMEX_SEND) | (sm->done ? ISMEX_REPLIED : 0);
}

// Lets the waiting sender go on early. The procedure keeps running, and its later return value is
// ignored.
BOOL ReplyMessage(LRESULT r) {
  auto& q = current_queue();
  if (q.receiving.empty()) return FALSE;
  reply(q.receiving.back(), r);
  return TRUE;
}

namespace {
BOOL post_to(const std::shared_ptr<ThreadQueue>& q, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  POINT pt{0, 0};
  GetCursorPos(&pt);
  {
    std::lock_guard lock(q->m);
    // A thread that never reads its queue cannot make it grow without end; the post fails at this
    // length.
    if (q->posted.size() >= 100000) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return FALSE;
    }
    q->posted.push_back(MSG{hwnd, msg, wp, lp, GetTickCount(), pt});
  }
  q->cv.notify_all();
  qv::sync::wake_waiters();  // MsgWaitForMultipleObjects
  return TRUE;
}
}  // namespace

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : top_level_windows()) PostMessageA(h, msg, wp, lp);
    return TRUE;
  }
  // Without a window this becomes a message to the calling thread itself.
  if (!hwnd) return PostThreadMessageA(current_thread_id(), msg, wp, lp);
  auto w = get_window(hwnd);
  if (!w) return xproc::post(hwnd, msg, wp, lp) ? TRUE : FALSE;
  if (w->desktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  auto q = queue_of_thread(w->thread);
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return post_to(q, hwnd, msg, wp, lp);
}

// A thread can be posted to only once it has a queue, which it gets on its first call that needs
// one; before that this fails with ERROR_INVALID_THREAD_ID.
BOOL PostThreadMessageA(DWORD tid, UINT msg, WPARAM wp, LPARAM lp) {
  if (tid == current_thread_id()) current_queue();
  auto q = queue_of_thread(tid);
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return post_to(q, nullptr, msg, wp, lp);
}

// Calls made before WM_QUIT is read merge into one, with the last code. Nobody is notified, since
// the queue belongs to the running thread.
void PostQuitMessage(int code) {
  auto& q = current_queue();
  std::lock_guard lock(q.m);
  q.quit = true;
  q.quit_code = code;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
  MSG dummy;
  if (!msg) msg = &dummy;
  if (peek_impl(msg, hwnd, min, max, flags)) return TRUE;
  flush_presenter();
  // A loop that only peeks never reaches wait_for_message, so a polled presenter is pumped here
  // and the queue tried once more.
  if (Presenter* p = started_presenter(); p && p->poll_interval_ms() > 0) {
    p->pump();
    return peek_impl(msg, hwnd, min, max, flags);
  }
  return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Null and -1 are filters, not windows, so only other values must be a window of this thread.
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !own_window(hwnd)) return -1;
  for (;;) {
    if (peek_impl(msg, hwnd, min, max, PM_REMOVE)) return msg->message != WM_QUIT;
    wait_for_message();
  }
}

BOOL WaitMessage() {
  auto& q = current_queue();
  process_sent_messages();
  {
    std::lock_guard lock(q.m);
    if (!q.posted.empty() || !q.input.empty() || q.quit) return TRUE;
  }
  // wait_for_message tests the queue and input but not update regions, so without this check the
  // thread could sleep with a window waiting to be painted.
  if (input_pending() || find_paint_window(nullptr)) return TRUE;
  if (auto due = next_timer_due(); due && *due <= qv::clock::now_ms()) return TRUE;
  wait_for_message();
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  auto& q = current_queue();
  DWORD s = 0;
  {
    std::lock_guard lock(q.m);
    if (!q.posted.empty()) s |= QS_POSTMESSAGE;
    if (!q.sent.empty()) s |= QS_SENDMESSAGE;
    for (auto& m : q.input)
      s |= (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ? QS_KEY
           : (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) ? QS_MOUSEMOVE
                                                                          : QS_MOUSEBUTTON;
  }
  // Input not yet turned into messages has no known kind, so all the input bits are set.
  if (input_pending()) s |= QS_INPUT;
  if (find_paint_window(nullptr)) s |= QS_PAINT;
  if (auto due = next_timer_due(); due && *due <= qv::clock::now_ms()) s |= QS_TIMER;
  return s & flags;
}

BOOL GetInputState() { return (GetQueueStatus(QS_INPUT) & QS_INPUT) != 0; }

LONG GetMessageTime() { return static_cast<LONG>(current_queue().msg_time); }
DWORD GetMessagePos() {
  auto& q = current_queue();
  // Packs x into the low word and y into the high word: (10, 20) gives 0x0014000A.
  return static_cast<DWORD>(MAKELONG(q.msg_pos.x, q.msg_pos.y));
}
LPARAM GetMessageExtraInfo() { return 0; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure registered for that timer is called.
    auto& q = current_queue();
    for (auto& t : q.timers)
      if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
        // The procedure is copied and the loop left right after the call, because the callback may
        // set or kill timers and so invalidate t.
        TIMERPROC proc = t.proc;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
      }
    // The timer was killed or given another procedure after the message was read, so nothing is
    // called.
    return 0;
  }
  if (!msg->hwnd) return 0;
  auto w = own_window(msg->hwnd);
  if (!w) return 0;
  LRESULT r = call_window_proc(w, w->proc, msg->message, msg->wParam, msg->lParam, kObservedPosted);
  // The procedure may have destroyed the window, so the handle is looked up again; w itself stays
  // valid through the shared pointer.
  if (msg->message == WM_PAINT && get_window(msg->hwnd) && (!w->update.empty() || w->internal_paint)) {
    // A procedure that did not validate would get WM_PAINT for ever, and
    // one that validated its client area only (ValidateRect) would too
    // while its frame waits for WM_NCPAINT: what BeginPaint does is done.
    w->internal_paint = false;
    PAINTSTRUCT ps;
    if (BeginPaint(msg->hwnd, &ps)) EndPaint(msg->hwnd, &ps);
  }
  return r;
}

// Calls straight through with no observer and no new frame, so a message passed along a chain of
// subclass procedures is observed once.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  return proc(hwnd, msg, wp, lp);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !own_window(hwnd)) return 0;
  auto& q = current_queue();
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  uint64_t due = qv::clock::now_ms() + elapse;
  if (!hwnd) {
    // Without a window, id counts only if it names an existing timer of that kind, which is then
    // replaced; otherwise a fresh id is chosen.
    bool exists = id && std::any_of(q.timers.begin(), q.timers.end(),
                                    [&](const Timer& t) { return !t.hwnd && t.id == id; });
    if (!exists) {
      static UINT_PTR next = 0x7FFF;
      do {
        // The first id tried is 0x8000, and after 0xFFFF the count goes back to 0x7FFF. Ids in use
        // by this thread's windowless timers are skipped.
        next = next >= 0xFFFF ? 0x7FFF : next + 1;
      } while (std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == next; }));
      id = next;
    }
  }
  for (auto& t : q.timers)
    if (t.hwnd == hwnd && t.id == id) {
      // Setting an existing timer again restarts its full interval instead of adding a second one.
      t.elapse = elapse;
      t.proc = proc;
      t.due = due;
      t.seq = ++q.timer_seq;
      // 0 would mean failure, so a timer with id 0 returns 1 but stays stored under 0, the id
      // KillTimer needs.
      return id ? id : 1;
    }
  q.timers.push_back(Timer{hwnd, id, elapse, proc, due, ++q.timer_seq});
  return id ? id : 1;
}

// WM_TIMER is made from this list when the queue is read, so a killed timer leaves no message of
// its own behind in the queue.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& q = current_queue();
  for (auto it = q.timers.begin(); it != q.timers.end(); ++it)
    if (it->hwnd == hwnd && it->id == id) {
      q.timers.erase(it);
      return TRUE;
    }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

HHOOK SetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE mod, DWORD tid) {
  // Only CBT hooks of the calling thread are taken; a tid of 0 also means this thread.
  if (id != WH_CBT || mod || (tid && tid != current_thread_id())) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HHOOK h = reinterpret_cast<HHOOK>(g_next_hook++);
  t_cbt_hooks.push_back(Hook{h, proc});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK h) {
  for (auto it = t_cbt_hooks.begin(); it != t_cbt_hooks.end(); ++it)
    if (it->handle == h) {
      t_cbt_hooks.erase(it);
      return TRUE;
    }
  SetLastError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK h, int code, WPARAM wp, LPARAM lp) {
  for (size_t i = 0; i < t_cbt_hooks.size(); ++i)
    if (t_cbt_hooks[i].handle == h) {
      // Walks from newer to older: with hooks A, B, C set in that order, C's call runs B, B's runs
      // A, and A's ends here with 0.
      if (i == 0) return 0;
      return t_cbt_hooks[i - 1].proc(code, wp, lp);
    }
  return 0;
}

namespace qv::user {
// DefWindowProc frames (defwnd.cpp).
void push_defproc_frame(HWND h) { t_frames.push_back(h); }
// Must pair with push_defproc_frame; an extra pop would remove the frame of a window procedure
// still running.
void pop_defproc_frame() { t_frames.pop_back(); }
}  // namespace qv::user
