#pragma once
// CWinApp: the application, the main thread's CWinThread. A program (or a
// test) constructs one, then calls AfxWinMain, or AfxWinInit and drives
// InitInstance / Run itself.

#include "mfc/CString.h"
#include "mfc/CWinThread.h"

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // lpszAppName null takes the program file's name without its folder and
  // extension.
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  LPCSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  HINSTANCE m_hPrevInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  LPCSTR m_pszRegistryKey = nullptr;

  virtual BOOL InitApplication();
  BOOL OnIdle(LONG lCount) override;
  int ExitInstance() override;
  // +1 / -1 change the wait cursor count, 0 shows it again (see CWaitCursor).
  virtual void DoWaitCursor(int nCode);
  // The 3D look of dialog controls is the only look here: nothing to do.
  BOOL Enable3dControls();
  BOOL Enable3dControlsStatic();

 private:
  CString m_strAppName;
  CString m_strExeName;
  CString m_strCmdLine;
  friend BOOL AFXAPI AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
};

CWinApp* AFXAPI AfxGetApp();
HINSTANCE AFXAPI AfxGetInstanceHandle();
LPCSTR AFXAPI AfxGetAppName();
// Sets the application's instance, command line and show command.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// AfxWinInit, InitApplication, InitInstance, then Run (or ExitInstance when
// InitInstance fails); answers the exit code.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// LoadLibrary and FreeLibrary, serialised with every other load and free
// made through the class library.
HINSTANCE AFXAPI AfxLoadLibrary(LPCSTR lpszModuleName);
BOOL AFXAPI AfxFreeLibrary(HINSTANCE hInstLib);

// A message box owned by the main window (or the active window), captioned
// with the application's name; nIDPrompt is a string of the resource
// module. Answers the button chosen (0 when the box could not be shown).
// (qv_mfc_wnd)
int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
