// Start-up (InitInstance) and shut-down (ExitInstance) of the viewer.

#include <cstdio>

#include "app/CQVExplorerApp.h"
#include "app/CQVSplashWnd.h"
#include "app/QVFlashCheck.h"
#include "app/QVInstallValues.h"
#include "app/QVUpdateWatcher.h"
#include "com/objbase.h"
#include "display/QVServedModule.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVSoundManager.h"
#include "kernel/processapi.h"
#include "kernel/shellapi.h"
#include "kernel/synchapi.h"
#include "kernel/winbase.h"
#include "mfc/CException.h"
#include "mfc/CWaitCursor.h"
#include "mfc/afxdisp.h"
#include "registry/COXRegistry.h"
#include "resource/resource.h"
#include "shell/common/QVConstants.h"
#include "skinwindows/QVMediaLocator.h"

namespace {

constexpr UINT kFrameResource = 128;
constexpr UINT kFlashMissingString = 62201;
constexpr char kBaseName[] = "VORNA_MEDICAL";
constexpr char kFlashMinimum[] = "8";

// Served-object registration: made at step 5, undone at shut-down.
bool g_classObjectRegistered = false;
// CoUninitialize must answer each successful CoInitialize. SUCCEEDED also accepts S_FALSE, the
// result when COM is already up on this thread, and that call needs its counterpart too.
bool g_comInitialised = false;

// Owns one BSTR for the length of a scope, so that server calls can take plain literals. Copying
// is deleted because two owners would free the same string twice.
class Bstr {
 public:
  explicit Bstr(LPCSTR text) : m_b(CString(text).AllocSysString()) {}
  ~Bstr() { SysFreeString(m_b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

}  // namespace

// Brings the viewer up step by step and returns FALSE at the first step it cannot do without.
// ExitInstance checks flags and pointers before undoing, so it can follow a start that stopped
// half-way.
BOOL CQVExplorerApp::InitInstance() {
  CWaitCursor wait;
  StartUpdateWatcher();
  RegisterCommonMessages();
  // Comes early so that a second start ends before it registers libraries or empties the cache the
  // running viewer may be using.
  if (HandOverCommandLine()) return FALSE;
  if (!AfxOleInit()) return FALSE;
  if (!InitATL()) return FALSE;
  AfxEnableControlContainer();
  Enable3dControls();
  g_comInitialised = SUCCEEDED(CoInitialize(nullptr));
  g_classObjectRegistered = SUCCEEDED(RegisterServedObjects());
  ReadInstallPaths();
  // Needed before the Flash check, whose message is a string id looked up in this library.
  if (!LoadResourceLibrary()) return FALSE;
  if (!CheckFlashPlayer(kFlashMinimum, m_strProgramFolder)) {
    AfxMessageBox(kFlashMissingString, MB_OK);
    return FALSE;
  }
  m_pSplash = new CQVSplashWnd;
  m_pSplash->Show();
  RegisterSharedComponents();
  ReadProductSettings();
  // Removes files and empty subfolders. g_strDataPath was filled by ReadInstallPaths above and
  // must be an absolute path, else the helper refuses.
  QVEmptyCacheFolder(g_strDataPath + "cache\\");
  // Follows the registration passes, because on a fresh installation COM may know the class just
  // because they ran. Without the content server the start ends here.
  if (FAILED(CoCreateInstance(CLSID_QVContentServer, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER, IID_IQVContentServer,
                              reinterpret_cast<void**>(&m_pContentServer)))) {
    m_pContentServer = nullptr;
    DeleteSplash();
    return FALSE;
  }
  m_messageFilter.EnableNotRespondingDialog(FALSE);
  m_messageFilter.EnableBusyDialog(FALSE);
  m_bMessageFilterRegistered = m_messageFilter.Register();
  {
    Bstr base(kBaseName);
    m_pContentServer->OpenBase(base, 0, 0);
  }
  m_typeIds.SetSize(QV_DOCTYPE_COUNT);
  for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) {
    LONG id = 0;
    Bstr word(g_szDocTypes[i]);
    // A word that cannot be resolved becomes 0, the value GetTypeId also gives for an index out of
    // range, so callers test one value.
    if (FAILED(m_pContentServer->GetTypeId(word, &id))) id = 0;
    m_typeIds[i] = static_cast<DWORD>(id);
  }
  CreateMainFrame();
  if (!GetAppFrame()) {
    DeleteSplash();
    return FALSE;
  }
  ::ShellExecuteA(m_pMainWnd->GetSafeHwnd(), "open", "lookhop.exe", nullptr, nullptr, SW_SHOWNORMAL);
  StartSoundManager();
  m_pMainWnd->CenterWindow();
  GetAppFrame()->ParseCommandLine(m_lpCmdLine ? m_lpCmdLine : "");
  // The command line may have ended the frame.
  if (!GetAppFrame()) {
    DeleteSplash();
    return FALSE;
  }
  ShowMainFrame();
  DeleteSplash();
  // Released last: a start waiting in HandOverCommandLine now finds a main window that can take
  // its command line.
  ReleaseInstanceLock();
  return TRUE;
}

// Throws and catches within itself so that the path and the system error travel to the report in
// one CFileException. The failure goes to stderr, the event log and a message box, then FALSE ends
// the start.
BOOL CQVExplorerApp::LoadResourceLibrary() {
  const CString path = GetResourceLibraryPath();
  try {
    HINSTANCE library = AfxLoadLibrary(path);
    if (!library) AfxThrowFileException(CFileException::fileNotFound, static_cast<LONG>(::GetLastError()), path);
    m_hResourceLibrary = reinterpret_cast<HMODULE>(library);
    AfxSetResourceHandle(library);
    return TRUE;
  } catch (CFileException* e) {
    // The library holds every text: this one is built in, in both languages.
    CString text;
    text.Format(
        "Impossible de charger la biblioth\xE8que de ressources \xAB %s \xBB (erreur %d) : r\xE9installez le "
        "programme.\n\nThe resource library \"%s\" could not be loaded (error %d): install the program again.",
        static_cast<LPCSTR>(e->m_strFileName), static_cast<int>(e->m_lOsError), static_cast<LPCSTR>(e->m_strFileName),
        static_cast<int>(e->m_lOsError));
    e->Delete();
    std::fprintf(stderr, "%s: %s\n", m_pszAppName, static_cast<LPCSTR>(text));
    ReportEventLogError(text);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
}

void CQVExplorerApp::RegisterSharedComponents() {
  COXRegistry shared;
  DWORD registerDll3 = QV_DEFAULT_REGISTER_DLL3;
  if (shared.Open(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, KEY_READ)) {
    if (!shared.GetDWORDValue(QV_VAL_REGISTER_DLL3, registerDll3)) registerDll3 = QV_DEFAULT_REGISTER_DLL3;
    CString folder;
    g_strSharedBinPath = shared.GetStringValue(QV_VAL_BIN_PATH, folder) ? QVWithTrailingSeparator(folder) : CString();
  }
  shared.Close();
  // Without a folder the pattern would name the current folder's libraries.
  if (!registerDll3 || g_strSharedBinPath.IsEmpty()) return;
  // TRUE selects the altered search path, so a library's dependencies are looked up in its own
  // folder first.
  QVRegisterLibraries(g_strSharedBinPath + "*.dll", TRUE);
  // The server's own registration is waited for: the server is created next.
  CString line = "\"" + g_strSharedBinPath + "qvsrv3.exe\" -regserver";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION pi{};
  if (::CreateProcessA(nullptr, line.GetBuffer(0), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ::WaitForSingleObject(pi.hProcess, m_dwRegistrationWait);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
  }
  line.ReleaseBuffer();
  // Clears the request so that later starts skip the pass. Where the key cannot be opened for
  // writing, the request stays and the pass runs again at the next start.
  if (shared.Open(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, KEY_WRITE)) shared.SetDWORDValue(QV_VAL_REGISTER_DLL3, 0);
}

void CQVExplorerApp::ReadProductSettings() {
  // Read-only: an ordinary user reads the flags too; writing is only for
  // clearing the registration request.
  COXRegistry product;
  DWORD registerDll = QV_DEFAULT_REGISTER_DLL;
  m_dwDebug = QV_DEFAULT_DEBUG;
  if (product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ)) {
    // A failed read puts the default back, so the result does not depend on what the call left in
    // the variable.
    if (!product.GetDWORDValue(QV_VAL_DEBUG, m_dwDebug)) m_dwDebug = QV_DEFAULT_DEBUG;
    if (!product.GetDWORDValue(QV_VAL_REGISTER_DLL, registerDll)) registerDll = QV_DEFAULT_REGISTER_DLL;
  }
  product.Close();
  if (!registerDll) return;
  QVRegisterLibraries(g_strBinPath + "*.dll", FALSE);
  QVRegisterLibraries(g_strBinPath + "QVShFMotivia.dll", FALSE);
  if (product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_SET_VALUE)) product.SetDWORDValue(QV_VAL_REGISTER_DLL, 0);
}

// Builds the frame through the installed factory and records it before LoadFrame, since window
// creation already runs frame code. On failure the frame and main window pointers are null again,
// which is how InitInstance notices.
void CQVExplorerApp::CreateMainFrame() {
  IQVAppFrame* frame = QVGetMainFrameFactory()();
  if (!frame) return;
  m_pAppFrame = frame;
  m_bFrameAlive = true;
  // The frame gets the flag's address so that its deletion can be seen here after the object
  // itself is gone.
  frame->m_pAlive = &m_bFrameAlive;
  CFrameWnd* wnd = frame->GetFrameWnd();
  m_pMainWnd = wnd;
  if (!wnd->LoadFrame(kFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
    // A frame whose window never existed is still ours to delete; one whose
    // creation failed later deleted itself with its window.
    if (m_bFrameAlive) delete wnd;
    m_bFrameAlive = false;
    m_pAppFrame = nullptr;
    m_pMainWnd = nullptr;
    return;
  }
  PublishMainWindow(wnd->GetSafeHwnd());
}

// Sound is optional: a failure leaves m_pSoundManager null and start-up goes on. Init needs the
// main window's handle, hence the call after CreateMainFrame.
void CQVExplorerApp::StartSoundManager() {
  if (!m_pSoundManager &&
      FAILED(CoCreateInstance(CLSID_QVSoundManager, nullptr, CLSCTX_INPROC_SERVER, IID_IQVSoundManager,
                              reinterpret_cast<void**>(&m_pSoundManager))))
    m_pSoundManager = nullptr;
  if (!m_pSoundManager || !m_pMainWnd->GetSafeHwnd()) return;
  if (FAILED(m_pSoundManager->Init(m_pMainWnd->GetSafeHwnd(), 0, 2))) {
    m_pSoundManager->Release();
    m_pSoundManager = nullptr;
    return;
  }
  Bstr key(QV_KEY_PRODUCT);
  m_pSoundManager->SetRegistryKey(key);
}

void CQVExplorerApp::ShowMainFrame() {
  COXRegistry options;
  DWORD maxSize = QV_DEFAULT_MAX_SIZE;
  if (!options.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS_STARTUP, KEY_READ) ||
      !options.GetDWORDValue(QV_VAL_MAX_SIZE, maxSize))
    maxSize = QV_DEFAULT_MAX_SIZE;
  m_pMainWnd->ShowWindow(maxSize ? SW_SHOWMAXIMIZED : SW_SHOW);
  m_pMainWnd->UpdateWindow();
}

void CQVExplorerApp::DeleteSplash() {
  delete m_pSplash;
  m_pSplash = nullptr;
}

int CQVExplorerApp::ExitInstance() {
  DeleteSplash();
  m_instanceLock.Close();
  // Withdrawn so that the watcher, still running until the end of this method, does not act on a
  // stale handle.
  PublishMainWindow(nullptr);
  // Before ReadInstallPaths the data folder is empty, and refused.
  QVEmptyCacheFolder(g_strDataPath.IsEmpty() ? CString() : g_strDataPath + "cache\\");
  if (m_hResourceLibrary) {
    // Nothing may look resources up in a library that is gone.
    if (AfxGetResourceHandle() == reinterpret_cast<HINSTANCE>(m_hResourceLibrary)) AfxSetResourceHandle(nullptr);
    AfxFreeLibrary(reinterpret_cast<HINSTANCE>(m_hResourceLibrary));
    m_hResourceLibrary = nullptr;
  }
  if (m_pSoundManager) {
    m_pSoundManager->Term();
    m_pSoundManager->Release();
    m_pSoundManager = nullptr;
  }
  if (m_pContentServer) {
    m_pContentServer->CloseBase();
    m_pContentServer->Release();
    m_pContentServer = nullptr;
  }
  if (m_bMessageFilterRegistered) m_messageFilter.Revoke();
  m_bMessageFilterRegistered = FALSE;
  if (m_bServedModuleStarted && g_classObjectRegistered) RevokeServedObjects();
  g_classObjectRegistered = false;
  m_bServedModuleStarted = FALSE;
  // Follows the release of the sound manager and content server and the revoking of the served
  // objects: COM pointers must not be used once COM is closed on the thread.
  if (g_comInitialised) CoUninitialize();
  g_comInitialised = false;
  StopUpdateWatcher();
  return CWinApp::ExitInstance();
}
