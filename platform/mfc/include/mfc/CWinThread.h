#pragma once
// CWinThread: a thread's message loop with idle processing. Run gets,
// pre-translates and dispatches messages, and calls OnIdle with a rising
// count while the queue is empty until OnIdle answers FALSE.

#include "mfc/CCmdTarget.h"
#include "user/winuser.h"

class CWnd;

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWinThread();
  ~CWinThread() override;

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};  // the message the loop handles

  virtual BOOL InitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Gets and dispatches one message; FALSE on WM_QUIT.
  virtual BOOL PumpMessage();
  // lCount 0: WM_IDLEUPDATECMDUI to the visible main window and its
  // descendants; later counts free the temporary handle maps. Answers
  // whether more idle work remains.
  virtual BOOL OnIdle(LONG lCount);
  // Whether a message ends an idle period (mouse moves to the same place
  // and paints do not).
  virtual BOOL IsIdleMessage(MSG* pMsg);
  // Answers the exit code (the WM_QUIT's wParam).
  virtual int ExitInstance();
  virtual CWnd* GetMainWnd();

 private:
  POINT m_ptCursorLast{-1, -1};
  UINT m_nMsgLast = 0;
  CWinThread* m_pPrevThread = nullptr;
};

// The thread object of the calling thread: the one constructed last on it
// and still alive (the application on the main thread).
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
void AFXAPI AfxPostQuitMessage(int nExitCode);
// One turn of the calling thread's loop without a thread object.
BOOL AFXAPI AfxPumpMessage();
