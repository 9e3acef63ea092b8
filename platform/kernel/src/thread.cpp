// Threads: CreateThread and its handle, exit codes, ids.

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "kernel/processapi.h"
#include "kernel/winbase.h"
#include "sync_internal.h"

namespace qv::process {

HandleTable& thread_table() {
  static HandleTable t(HandleKind::Thread);
  return t;
}

int ThreadObject::check(const qv::sync::Waiter&, uint32_t) {
  if (process) return process->done ? 1 : 0;
  return done ? 1 : 0;
}

namespace {

std::mutex g_start_m;
std::condition_variable g_start_cv;

std::shared_ptr<ThreadObject> thread_of(HANDLE h) {
  auto t = thread_table().get_as<ThreadObject>(handle_value(h));
  if (!t) SetLastError(ERROR_INVALID_HANDLE);
  return t;
}

}  // namespace
}  // namespace qv::process

using namespace qv::process;

HANDLE CreateThread(struct _SECURITY_ATTRIBUTES*, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    LPDWORD thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ensure_closers();
  auto t = std::make_shared<ThreadObject>();
  t->suspend = (flags & CREATE_SUSPENDED) ? 1 : 0;
  uint32_t v = thread_table().add(t);
  if (!v) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bool started = false;
  try {
    std::thread([t, start, param, &started] {
      DWORD tid = static_cast<DWORD>(syscall(SYS_gettid));
      qv::sync::locked([&] { qv::sync::note_thread_start(tid); });
      {
        std::lock_guard lock(g_start_m);
        t->tid = tid;
        started = true;
      }
      g_start_cv.notify_all();
      {
        std::unique_lock lock(g_start_m);
        g_start_cv.wait(lock, [&] { return t->suspend == 0; });
      }
      DWORD code = start(param);
      qv::sync::locked([&] {
        qv::sync::note_thread_end(tid);
        t->exit_code = code;
        t->done = true;
      });
    }).detach();
  } catch (const std::exception&) {
    thread_table().remove(v);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::unique_lock lock(g_start_m);
  g_start_cv.wait(lock, [&] { return started; });
  if (thread_id) *thread_id = t->tid;
  SetLastError(ERROR_SUCCESS);
  return qv::make_handle<HANDLE>(v);
}

DWORD ResumeThread(HANDLE h) {
  auto t = thread_of(h);
  if (!t) return static_cast<DWORD>(-1);
  DWORD previous;
  {
    std::lock_guard lock(g_start_m);
    previous = static_cast<DWORD>(t->suspend);
    if (t->suspend > 0) --t->suspend;
  }
  g_start_cv.notify_all();
  return previous;
}

BOOL GetExitCodeThread(HANDLE h, LPDWORD code) {
  auto t = thread_of(h);
  if (!t) return FALSE;
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  qv::sync::locked([&] {
    if (t->process)
      *code = t->process->done ? t->process->exit_code : STILL_ACTIVE;
    else
      *code = t->done ? t->exit_code : STILL_ACTIVE;
  });
  return TRUE;
}

BOOL TerminateThread(HANDLE h, DWORD) {
  if (!thread_of(h)) return FALSE;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

DWORD GetCurrentThreadId() {
  static thread_local DWORD tid = static_cast<DWORD>(syscall(SYS_gettid));
  return tid;
}
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

namespace {
struct BeginThreadArgs {
  unsigned(WINAPI* start)(void*);
  void* arg;
};
DWORD WINAPI begin_thread_trampoline(LPVOID p) {
  std::unique_ptr<BeginThreadArgs> a(static_cast<BeginThreadArgs*>(p));
  return a->start(a->arg);
}
}  // namespace

uintptr_t _beginthreadex(void* security, unsigned stack, unsigned(WINAPI* start)(void*), void* arg,
                         unsigned initflag, unsigned* thrdaddr) {
  if (!start) {
    errno = EINVAL;
    return 0;
  }
  auto* a = new BeginThreadArgs{start, arg};
  DWORD tid = 0;
  HANDLE h = CreateThread(static_cast<struct _SECURITY_ATTRIBUTES*>(security), stack, begin_thread_trampoline, a,
                          initflag, &tid);
  if (!h) {
    delete a;
    errno = EAGAIN;
    return 0;
  }
  if (thrdaddr) *thrdaddr = tid;
  return reinterpret_cast<uintptr_t>(h);
}
