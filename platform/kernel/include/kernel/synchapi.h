#pragma once
// Wait objects: events, mutexes and the waits on them (and on threads and
// processes, kernel/processapi.h), with the Windows names and semantics.
//
// Named objects are shared by every process of one installation: each name
// is a file <prefix>/objects/<name>.obj holding the object's state, mapped
// shared into every process that has it open. A process that has the name
// open keeps a shared lock on the file; an object whose file nobody locks
// no longer exists (its last handle was closed, or its processes died) and
// is made afresh by the next CreateEvent. State changes happen under an
// installation-wide lock (<prefix>/objects/.wake, locked with flock, which
// the kernel releases when a process dies) and bump a counter in that
// file's shared page; waiters sleep on the counter with a futex, so a
// SetEvent in one process wakes the waiters of all the others.
//
// Under the virtual clock (base/clock.h) timeouts follow virtual time: a
// wait with a finite timeout ends with WAIT_TIMEOUT when virtual time passes
// its deadline. When every thread of the process is blocked in such waits
// on objects no other process can signal, time passes to the earliest
// deadline by itself; when none of them has a deadline the process would
// wait forever and aborts with a message. A wait that has seen neither a
// signal nor a move of the clock for 30 seconds of real time aborts the
// same way, unless it also waits on a named object or a process.

#include "base/windef.h"
#include "base/winerror.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_IO_COMPLETION 0x000000C0u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STATUS_PENDING 0x00000103u
#define STILL_ACTIVE STATUS_PENDING

#define EVENT_MODIFY_STATE 0x0002
#define EVENT_ALL_ACCESS 0x001F0003
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x001F0001
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000
#endif

#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif

struct _SECURITY_ATTRIBUTES;

// lpName null: an unnamed event of this process. A name may carry the
// "Global\" or "Local\" namespace, which names the same object here (one
// installation is one session). Creating an existing name opens it (its
// reset mode and state are kept) and sets ERROR_ALREADY_EXISTS; otherwise
// the last error is 0. A mutex of the same name fails with
// ERROR_INVALID_HANDLE; a name of MAX_PATH characters or more with
// ERROR_FILENAME_EXCED_RANGE.
HANDLE CreateEventA(struct _SECURITY_ATTRIBUTES* lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName);
// ERROR_FILE_NOT_FOUND when no such object exists.
HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
// Releases the threads waiting at the time of the call (all of them for a
// manual-reset event, one for an auto-reset event) and leaves the event
// unsignalled, in this process and in the others.
BOOL PulseEvent(HANDLE hEvent);
#define CreateEvent CreateEventA
#define OpenEvent OpenEventA

// Recursive ownership by a thread; a mutex whose owner thread (or process)
// ended is "abandoned": the next wait gets it with WAIT_ABANDONED_0 + n.
HANDLE CreateMutexA(struct _SECURITY_ATTRIBUTES* lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE hMutex);
#define CreateMutex CreateMutexA
#define OpenMutex OpenMutexA

// Waits on events, mutexes, threads and processes. Wait-any answers the
// lowest index that is signalled; wait-all takes every object at once.
// WAIT_FAILED with ERROR_INVALID_PARAMETER for a count of 0 or more than
// MAXIMUM_WAIT_OBJECTS or the same object twice in a wait-all, with
// ERROR_INVALID_HANDLE for a handle that is not a wait object.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
// No asynchronous procedure calls exist: bAlertable changes nothing.
DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable);
DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                               BOOL bAlertable);

namespace qv::sync {
// The wait behind WaitForMultipleObjects, for waits that also end on
// something else (MsgWaitForMultipleObjects: the thread's message queue).
// `extra` is checked under the wait's lock whenever the waiter wakes; when
// it answers true the wait returns WAIT_OBJECT_0 + nCount. nCount may be 0
// then. Whoever makes `extra` true calls wake_waiters().
// extra_may_fire: whether another thread or process can make `extra` true
// (counts like a named object for the virtual clock's rules).
DWORD wait(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
           bool (*extra)(void*), void* extra_arg, bool extra_may_fire);
// Wakes every waiter of this process so that it looks again.
void wake_waiters();
// How many threads (of every process) wait on the event now; -1 for a bad
// handle. Lets tests and tools know that a pulse will find its waiters.
int waiting_threads(HANDLE event);
}  // namespace qv::sync
