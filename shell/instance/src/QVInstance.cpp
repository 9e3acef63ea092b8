/*
 * Finds another program's main window by asking the top-level windows in turn, and passes a
 * command line to it. The line travels through a registry value, a posted message says that it is
 * there, and a named event reports back that it was read. Value and event exist once for all
 * programs, so callers should hold CQVInstanceLock around a hand-over.
 */
#include "shell/instance/QVInstance.h"

#include "kernel/synchapi.h"
#include "kernel/winbase.h"
#include "mfc/CWnd.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"

namespace {

// Both names are shared between processes: two programs meet at the lock or the event only if they
// use identical strings.
constexpr char kLockName[] = "QVExplorerVorna2_InstanceLock";
constexpr char kReadEventName[] = "QVExplorerVorna2_CommandLineRead";

struct Query {
  UINT number;
  HWND found;
};

// Returning FALSE ends the enumeration at the first match, TRUE goes on to the next window. The
// answer must equal the asked handle, so a window that returns 0 or some other non-zero value is
// passed over.
BOOL CALLBACK AskWindow(HWND hWnd, LPARAM lParam) {
  auto* query = reinterpret_cast<Query*>(lParam);
  if (!hWnd) return TRUE;
  DWORD_PTR result = 0;
  if (::SendMessageTimeoutA(hWnd, GET_WINDOW__VORNA_MSG, query->number, reinterpret_cast<LPARAM>(hWnd),
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, QV_INSTANCE_QUERY_TIMEOUT, &result) &&
      result == reinterpret_cast<DWORD_PTR>(hWnd) && CWnd::FromHandle(hWnd)) {
    query->found = hWnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindProgramWindow(UINT nProgram) {
  // An unregistered query would have the number 0 and be sent as WM_NULL.
  if (!GET_WINDOW__VORNA_MSG) return nullptr;
  Query query{nProgram, nullptr};
  ::EnumWindows(AskWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

BOOL ActivateRunningInstance(UINT nProgram) {
  HWND hWnd = FindProgramWindow(nProgram);
  if (!hWnd) return FALSE;
  if (::IsIconic(hWnd)) ::ShowWindow(hWnd, SW_RESTORE);
  ::SetForegroundWindow(hWnd);
  ::SetForegroundWindow(::GetLastActivePopup(hWnd));
  return TRUE;
}

CQVInstanceLock::~CQVInstanceLock() { Close(); }

// The lock is released before its handle is closed, so that a waiting start gets it at once.
void CQVInstanceLock::Close() {
  Release();
  if (m_hMutex) ::CloseHandle(m_hMutex);
  m_hMutex = nullptr;
}

BOOL CQVInstanceLock::Acquire(DWORD dwWait) {
  // Keeps one object from taking the mutex twice, which would need two releases.
  if (m_bHeld) return TRUE;
  if (!m_hMutex) m_hMutex = ::CreateMutexA(nullptr, FALSE, kLockName);
  if (!m_hMutex) return FALSE;
  DWORD r = ::WaitForSingleObject(m_hMutex, dwWait);
  // An abandoned mutex belongs to the waiter just as a normally released one does.
  m_bHeld = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
  return m_bHeld;
}

// Has to run on the thread that acquired the lock, because a mutex can be released only by its
// owner.
void CQVInstanceLock::Release() {
  if (!m_bHeld) return;
  ::ReleaseMutex(m_hMutex);
  m_bHeld = FALSE;
}

BOOL QVHandOverCommandLine(HWND hRunning, LPCSTR lpszLine, DWORD dwReadWait) {
  COXRegistry product;
  if (!product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, QV_KEY_READWRITE) ||
      !product.SetStringValue(QV_VAL_CMD_LINE, lpszLine ? lpszLine : ""))
    return FALSE;
  product.Close();
  // The event must exist before the message is posted, or a quick viewer would find none to
  // signal. The reset drops a signal left over from an earlier hand-over, which would end the wait
  // too soon.
  HANDLE read = ::CreateEventA(nullptr, FALSE, FALSE, kReadEventName);
  if (read) ::ResetEvent(read);  // a read signalled by nobody's hand-over
  BOOL posted = ::PostMessageA(hRunning, WM_QV_COMMAND_LINE, 0, 0);
  // A wait that runs out does not change the result, which says only that the message was posted.
  if (posted && read) ::WaitForSingleObject(read, dwReadWait);
  if (read) ::CloseHandle(read);
  return posted;
}

BOOL QVReadHandedOverCommandLine(CString& line) {
  line.Empty();
  COXRegistry product;
  BOOL ok = product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ) && product.GetStringValue(QV_VAL_CMD_LINE, line);
  // Signalled even when reading failed, so the other side does not sit out its full wait. If the
  // event cannot be opened, the step is skipped.
  if (HANDLE read = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, kReadEventName)) {
    ::SetEvent(read);
    ::CloseHandle(read);
  }
  return ok;
}
