// CWinApp: the application object and the program's start.

#include "mfc/CWinApp.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "kernel/winbase.h"
#include "mfc/AfxModuleState.h"
#include "mfc/CWnd.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
std::atomic<CWinApp*> g_app{nullptr};
// Loads and frees of libraries through the class library are serialised.
std::mutex g_library_m;

CString module_stem() {
  char path[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return CString();
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  CString stem(name);
  int dot = stem.ReverseFind('.');
  if (dot > 0) stem = stem.Left(dot);
  return stem;
}
}  // namespace

CWinApp* AFXAPI AfxGetApp() { return g_app.load(); }

HINSTANCE AFXAPI AfxGetInstanceHandle() {
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_hInstance) return pApp->m_hInstance;
  return reinterpret_cast<HINSTANCE>(::GetModuleHandleA(nullptr));
}

LPCSTR AFXAPI AfxGetAppName() {
  CWinApp* pApp = AfxGetApp();
  return pApp ? pApp->m_pszAppName : "";
}

CWinApp::CWinApp(LPCSTR lpszAppName) {
  m_strExeName = module_stem();
  m_strAppName = lpszAppName ? CString(lpszAppName) : m_strExeName;
  m_pszAppName = m_strAppName;
  m_pszExeName = m_strExeName;
  m_bAutoDelete = FALSE;
  g_app = this;
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  g_app.compare_exchange_strong(self, nullptr);
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::OnIdle(LONG lCount) {
  CWinThread::OnIdle(lCount);
  return lCount < 1;  // the update pass, then the clean-up pass
}

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

void CWinApp::DoWaitCursor(int nCode) { qv::mfc::do_wait_cursor(nCode); }

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return FALSE;
  pApp->m_hInstance = hInstance ? hInstance : reinterpret_cast<HINSTANCE>(::GetModuleHandleA(nullptr));
  pApp->m_hPrevInstance = hPrevInstance;
  pApp->m_strCmdLine = lpCmdLine ? lpCmdLine : "";
  pApp->m_lpCmdLine = pApp->m_strCmdLine.GetBuffer(0);
  pApp->m_nCmdShow = nCmdShow;
  return TRUE;
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow) || !pApp->InitApplication()) return -1;
  int code;
  if (!pApp->InitInstance()) {
    if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd) pApp->m_pMainWnd->DestroyWindow();
    code = pApp->ExitInstance();
  } else {
    code = pApp->Run();
  }
  // OLE ends after the application's own shut-down (AfxOleInit).
  if (auto term = std::exchange(AfxGetModuleState()->m_pfnOleTerm, nullptr)) term();
  return code;
}

BOOL CWinApp::Enable3dControls() { return TRUE; }
BOOL CWinApp::Enable3dControlsStatic() { return TRUE; }

HINSTANCE AFXAPI AfxLoadLibrary(LPCSTR lpszModuleName) {
  std::lock_guard lock(g_library_m);
  return reinterpret_cast<HINSTANCE>(::LoadLibraryA(lpszModuleName));
}

BOOL AFXAPI AfxFreeLibrary(HINSTANCE hInstLib) {
  std::lock_guard lock(g_library_m);
  return ::FreeLibrary(reinterpret_cast<HMODULE>(hInstLib));
}
