#pragma once
// The instance protocol between the programs of the product family, and the
// hand-over of a second start's command line to the running viewer.
//
// Hand-over: the new start writes its command line to the product key's
// CMD_LINE and posts WM_QV_COMMAND_LINE to the viewer's main window; the
// viewer reads the value with QVReadHandedOverCommandLine. Starts and
// hand-overs are serialised by the named instance lock: the start that
// finds no viewer keeps it until its main window answers the query, and a
// hand-over keeps it until the viewer has read the line (bounded), so two
// starts never both run and no line is lost or read twice.

#include "base/windef.h"
#include "mfc/CString.h"
#include "user/winuser.h"

// Program numbers of the family's main windows.
constexpr UINT QV_PROGRAM_VIEWER = 5;
constexpr UINT QV_PROGRAM_FAMILY = 3;  // when it answers, the viewer does not start
constexpr UINT QV_PROGRAM_TALKBOARD = 1;

// The request to read CMD_LINE (1124).
constexpr UINT WM_QV_COMMAND_LINE = WM_USER + 100;

// How long one window may take to answer the query.
constexpr UINT QV_INSTANCE_QUERY_TIMEOUT = 1000;

// The first top-level window of the installation (EnumWindows order) that
// answers the query for nProgram with its own handle; null when none does.
// A hung window, or one slower than QV_INSTANCE_QUERY_TIMEOUT, is passed over.
HWND FindProgramWindow(UINT nProgram);

// Restores (when minimised) and brings to the front the window of nProgram,
// then its last active popup. FALSE when no window answers.
BOOL ActivateRunningInstance(UINT nProgram);

// The named lock over the instance test and the hand-over.
class CQVInstanceLock {
 public:
  CQVInstanceLock() = default;
  ~CQVInstanceLock();
  CQVInstanceLock(const CQVInstanceLock&) = delete;
  CQVInstanceLock& operator=(const CQVInstanceLock&) = delete;

  // Waits up to dwWait ms for the lock (a start that died holding it gives
  // it up). FALSE when it stays taken or cannot be made.
  BOOL Acquire(DWORD dwWait);
  void Release();
  // Releases and lets go of the lock object (an object that lives until the
  // process ends closes it before the platform's own shut-down).
  void Close();
  BOOL IsHeld() const { return m_bHeld; }

 private:
  HANDLE m_hMutex = nullptr;
  BOOL m_bHeld = FALSE;
};

// Writes lpszLine to CMD_LINE and posts WM_QV_COMMAND_LINE to hRunning, then
// waits up to dwReadWait ms for the viewer to read it. FALSE, with nothing
// posted, when CMD_LINE cannot be written (the viewer would read an older
// line) or the post fails.
BOOL QVHandOverCommandLine(HWND hRunning, LPCSTR lpszLine, DWORD dwReadWait = 2000);

// The viewer's side: reads CMD_LINE (left in place) and tells the waiting
// start that it was read. FALSE (line empty) when the value cannot be read.
BOOL QVReadHandedOverCommandLine(CString& line);
