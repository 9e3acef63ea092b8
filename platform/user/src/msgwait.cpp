// MsgWaitForMultipleObjects: the kernel's wait, ending also when the
// thread's queue has input of the kinds asked for.

#include "base/clock.h"
#include "internal.h"
#include "kernel/synchapi.h"

namespace qv::user {
namespace {

struct MsgWaitState {
  DWORD mask;
  bool input_available;  // MWMO_INPUTAVAILABLE: input seen before counts too
  DWORD seen_at_start;
};

bool queue_ready(void* p) {
  // Runs under the kernel's wait lock: looks only, never calls a window
  // procedure (sent messages are handled by the caller's PeekMessage).
  auto* s = static_cast<MsgWaitState*>(p);
  DWORD status = GetQueueStatus(s->mask);
  // GetQueueStatus answers what is there now; without MWMO_INPUTAVAILABLE
  // only what arrived since the wait began (or was never looked at) counts.
  if (s->input_available) return status != 0;
  return (status & ~s->seen_at_start) != 0 || (status & (QS_SENDMESSAGE | QS_PAINT | QS_TIMER)) != 0;
}

}  // namespace

}  // namespace qv::user

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags) {
  using namespace qv::user;
  if (dwFlags & ~(MWMO_WAITALL | MWMO_ALERTABLE | MWMO_INPUTAVAILABLE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  current_queue();
  flush_presenter();
  MsgWaitState s{dwWakeMask, (dwFlags & MWMO_INPUTAVAILABLE) != 0, 0};
  if (!s.input_available) s.seen_at_start = GetQueueStatus(dwWakeMask) & (QS_POSTMESSAGE | QS_INPUT);
  // The test kit's idle hook may bring input or move the clock first.
  if (dwMilliseconds != 0 && !queue_ready(&s)) modal_idle();
  if (dwFlags & MWMO_WAITALL) {
    // Every object, then the queue.
    if (nCount) {
      DWORD r = qv::sync::wait(nCount, pHandles, TRUE, dwMilliseconds, nullptr, nullptr, false);
      if (r != WAIT_OBJECT_0) return r;
    }
    return qv::sync::wait(0, pHandles, FALSE, dwMilliseconds, queue_ready, &s, false);
  }
  return qv::sync::wait(nCount, pHandles, FALSE, dwMilliseconds, queue_ready, &s, false);
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
  return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
}
