#pragma once
// What events, mutexes, threads and processes share: the wait object base
// the waits call, and the wake of waiters when a state changes.

#include <memory>
#include <string>

#include "base/handles.h"
#include "base/windef.h"

namespace qv::sync {

struct Installation;

struct Waiter {
  DWORD pid = 0;
  DWORD tid = 0;
};

// Everything a wait can wait on. check() and acquire() run under the lock
// of the wait (the process lock plus the installation lock of named objects).
struct WaitObject : HandleObject {
  // 0 not signalled, 1 signalled, 2 signalled and abandoned (mutexes).
  virtual int check(const Waiter& w, uint32_t snapshot) = 0;
  // Takes the object for the waiter (resets an auto-reset event, owns a
  // mutex). Only called after check() answered non-zero.
  virtual void acquire(const Waiter&, uint32_t /*snapshot*/) {}
  // Registration of a waiter (pulses release registered waiters); returns
  // the snapshot passed back to check and acquire.
  virtual uint32_t enter() { return 0; }
  virtual void leave() {}
  // The installation whose lock guards the object (named objects), else null.
  virtual Installation* installation() { return nullptr; }
  // Whether something outside this process can signal it.
  virtual bool external() const { return false; }
};

// The waitable object of a handle (events, mutexes, threads, processes), or
// null.
std::shared_ptr<WaitObject> wait_object(HANDLE h);

// Records that a thread made here has ended (its mutexes are abandoned).
// Under the process lock.
void note_thread_end(DWORD tid);
void note_thread_start(DWORD tid);

// The handle table of events or mutexes.
HandleTable& object_table(HandleKind kind);

// Runs f under the process lock (state changes of threads and processes).
template <class F>
void locked(F&& f);
void lock_process();
void unlock_process();
template <class F>
void locked(F&& f) {
  lock_process();
  try {
    f();
  } catch (...) {
    unlock_process();
    throw;
  }
  unlock_process();
}

}  // namespace qv::sync

namespace qv::process {

struct ProcessObject;

// A thread of this process (CreateThread), or the main thread of a child
// process (then `process` is set and gives its state).
struct ThreadObject : qv::sync::WaitObject {
  DWORD tid = 0;
  bool done = false;  // under the process lock
  DWORD exit_code = 0;
  int suspend = 0;
  std::shared_ptr<ProcessObject> process;
  int check(const qv::sync::Waiter&, uint32_t) override;
  bool external() const override { return process != nullptr; }
};

struct ProcessObject : qv::sync::WaitObject {
  DWORD pid = 0;
  bool real = false;  // a child to reap (else recorded, or this process)
  bool self = false;
  bool done = false;  // under the process lock
  DWORD exit_code = 0;
  bool terminated = false;
  DWORD terminate_code = 0;
  // A process of the prefix this process did not start (OpenProcess): the
  // pid file descriptor pins it, so a reused pid is never signalled.
  int pidfd = -1;
  std::string root;  // the prefix a child was started in, or a process opened
  unsigned long long start = 0;  // its start time: the key of its exit record
  ~ProcessObject() override;
  int check(const qv::sync::Waiter&, uint32_t) override { return done ? 1 : 0; }
  bool external() const override { return real || pidfd >= 0; }
};

// Records this process's exit code in the prefix it belongs to (its
// QV_PREFIX), for the processes that did not start it (exitcodes.cpp).
void record_own_exit(DWORD code);

// Thread and process handle tables (thread.cpp, process.cpp).
HandleTable& thread_table();
HandleTable& process_table();
void ensure_closers();
}  // namespace qv::process
