#pragma once
// CQVExplorerApp: the viewer's application object. It owns, for the whole
// run, the content server, the sound manager, the Debug flag and the table
// of the 70 document-type ids, and turns the status codes V2_IS... into the
// main frame's status text. InitInstance is the start-up, ExitInstance the
// shut-down; the platform's message loop runs between them.

#include "app/IQVAppFrame.h"
#include "mfc/CArray.h"
#include "mfc/COleMessageFilter.h"
#include "mfc/CWinApp.h"
#include "shell/instance/QVInstance.h"

struct IQVContentServer;
struct IQVSoundManager;
class CQVSplashWnd;

class CQVExplorerApp : public CWinApp {
 public:
  CQVExplorerApp();
  ~CQVExplorerApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Fills the process-wide install values from the product and shared keys
  // (defaults for what is missing); always TRUE.
  BOOL ReadInstallPaths();
  // Shows the text of a status code in the main frame's status bar (an
  // empty text for a code that is none of the five; nothing before the main
  // frame exists).
  void SetStatusCode(UINT code);
  // Records the served objects' thread in the served module; always TRUE.
  BOOL InitATL();
  // No viewer (program number 5) answers among the installation's windows;
  // one that does has been restored and brought to the front.
  BOOL IsOnlyInstance();

  // ---- What the display, the search and the main frame read ----
  IQVContentServer* GetContentServer() const { return m_pContentServer; }
  IQVSoundManager* GetSoundManager() const { return m_pSoundManager; }
  // The server's id of document-type word index (0 to 69); 0 when unknown.
  LONG GetTypeId(int index) const;
  BOOL IsDebug() const { return m_dwDebug != 0; }
  // The main frame start-up made (null before it, or once it has gone).
  IQVAppFrame* GetAppFrame() const { return m_bFrameAlive ? m_pAppFrame : nullptr; }

  IQVContentServer* m_pContentServer = nullptr;
  DWORD m_dwDebug = 0;
  COleMessageFilter m_messageFilter;
  IQVSoundManager* m_pSoundManager = nullptr;
  CArray<DWORD, DWORD> m_typeIds;
  HMODULE m_hResourceLibrary = nullptr;
  BOOL m_bServedModuleStarted = FALSE;

  // Where start-up looks for the Flash set-up (the program's folder unless
  // set before InitInstance).
  CString m_strProgramFolder;
  // How long start-up waits for the content server's registration program.
  DWORD m_dwRegistrationWait = 10000;
  // How long a start waits for another start's main window.
  DWORD m_dwInstanceLockWait = 30000;

  // The language resource library's path as start-up formats it from
  // RES_PATH, the application's name and Language.
  CString GetResourceLibraryPath() const;

 private:
  BOOL LoadResourceLibrary();
  void RegisterSharedComponents();
  void ReadProductSettings();
  void CreateMainFrame();
  void StartSoundManager();
  void ShowMainFrame();
  void DeleteSplash();
  BOOL HandOverCommandLine();
  void ReleaseInstanceLock();

  CQVSplashWnd* m_pSplash = nullptr;
  IQVAppFrame* m_pAppFrame = nullptr;
  bool m_bFrameAlive = false;
  BOOL m_bMessageFilterRegistered = FALSE;
  CQVInstanceLock m_instanceLock;
};

// The application object of the process (null when there is none).
extern CQVExplorerApp* g_pQVApp;

// Empties a cache folder (a path ending with "\"): its files and its empty
// sub-folders go; a sub-folder that still holds files stays. An empty or
// relative folder is refused (FALSE): it would be taken from the current
// folder.
BOOL QVEmptyCacheFolder(const CString& folder);
// Calls DllRegisterServer of every library the pattern names ("dir\*.dll");
// a library that does not load or does not export it is passed over.
// Answers how many were registered.
int QVRegisterLibraries(const CString& pattern, BOOL alteredSearchPath);
// The text behind the program's name in a command line.
CString QVCommandLineArguments(LPCSTR commandLine);
