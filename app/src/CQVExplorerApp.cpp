// The application object: its values, the install values, the status texts
// and the helpers of start-up (cache, registration passes, instance test).

#include "app/CQVExplorerApp.h"

#include <cstdlib>

#include "app/CQVSplashWnd.h"
#include "app/QVFlashCheck.h"
#include "app/QVInstallValues.h"
#include "display/QVServedModule.h"
#include "kernel/processapi.h"
#include "kernel/winbase.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"
#include "user/winuser.h"

CQVExplorerApp* g_pQVApp = nullptr;

namespace {

constexpr char kAppName[] = "QVExplorerVorna2";
CString ReadFolder(COXRegistry& reg, LPCSTR name, LPCSTR fallback) {
  CString value;
  if (reg.IsOpen() && reg.GetStringValue(name, value)) return QVWithTrailingSeparator(value);
  return fallback;
}

bool IsAbsoluteWindowsPath(const CString& path) {
  if (path.GetLength() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
  return path.GetLength() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

}  // namespace

CQVExplorerApp::CQVExplorerApp() : CWinApp(kAppName) { g_pQVApp = this; }

CQVExplorerApp::~CQVExplorerApp() {
  if (g_pQVApp == this) g_pQVApp = nullptr;
}

LONG CQVExplorerApp::GetTypeId(int index) const {
  if (index < 0 || index >= m_typeIds.GetSize()) return 0;
  return static_cast<LONG>(m_typeIds[index]);
}

BOOL CQVExplorerApp::ReadInstallPaths() {
  COXRegistry product;
  product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ);
  g_strBinPath = ReadFolder(product, QV_VAL_BIN_PATH, QV_DEFAULT_BIN_PATH);
  g_strDataPath = ReadFolder(product, QV_VAL_DATA_PATH, QV_DEFAULT_DATA_PATH);
  g_strRDataPath = ReadFolder(product, QV_VAL_RDATA_PATH, QV_DEFAULT_DATA_PATH);
  g_strGuiPath = ReadFolder(product, QV_VAL_GUI_PATH, QV_DEFAULT_GUI_PATH);
  g_strDocumentsPath = ReadFolder(product, QV_VAL_DOCUMENTS_PATH, QV_DEFAULT_DOCUMENTS_PATH);
  CString maxRes;
  if (!product.IsOpen() || !product.GetStringValue(QV_VAL_MAX_RES, maxRes)) maxRes = QV_DEFAULT_MAX_RES;
  g_nMaxRes = std::atoi(maxRes);
  COXRegistry shared;
  shared.Open(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, KEY_READ);
  g_strSharedBinPath = ReadFolder(shared, QV_VAL_BIN_PATH, "");
  return TRUE;
}

void CQVExplorerApp::SetStatusCode(UINT code) {
  UINT id = 0;
  if (code == 0) {
    // An unregistered number matches nothing.
  } else if (code == V2_ISSEARCHING) {
    id = 61703;
  } else if (code == V2_ISLOADING) {
    id = 61701;
  } else if (code == V2_ISREADY) {
    id = 61702;
  } else if (code == V2_ISASSOCSEARCHING) {
    id = 61704;
  } else if (code == V2_ISPREPAREDISPLAY) {
    id = 61705;
  }
  CString text;
  if (id) text.LoadString(id);
  if (IQVAppFrame* frame = GetAppFrame(); frame && frame->GetFrameWnd()->GetSafeHwnd()) frame->SetStatusText(text);
}

BOOL CQVExplorerApp::InitATL() {
  m_bServedModuleStarted = TRUE;
  _Module.dwThreadID = ::GetCurrentThreadId();
  return TRUE;
}

BOOL CQVExplorerApp::IsOnlyInstance() { return !ActivateRunningInstance(QV_PROGRAM_VIEWER); }

// A second start: the running viewer takes the command line over. The
// instance lock makes two starts at the same moment take turns: the first
// keeps it until its main window answers (ReleaseInstanceLock), the second
// then finds that window and hands over. A first start that never gets so
// far costs the second the lock's wait, after which it tests alone.
BOOL CQVExplorerApp::HandOverCommandLine() {
  m_instanceLock.Acquire(m_dwInstanceLockWait);
  if (IsOnlyInstance() && !ActivateRunningInstance(QV_PROGRAM_FAMILY)) return FALSE;
  // Brought to the front already; without CMD_LINE written nothing is posted.
  if (HWND running = FindProgramWindow(QV_PROGRAM_VIEWER))
    QVHandOverCommandLine(running, m_lpCmdLine ? m_lpCmdLine : "");
  m_instanceLock.Release();
  return TRUE;
}

void CQVExplorerApp::ReleaseInstanceLock() {
  if (!m_instanceLock.IsHeld()) return;
  // Other starts ask the main window with SMTO_ABORTIFHUNG: the queue counts
  // as read from now on.
  MSG msg;
  ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  m_instanceLock.Release();
}

CString CQVExplorerApp::GetResourceLibraryPath() const {
  COXRegistry product;
  CString resPath, language;
  if (product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ)) {
    product.GetStringValue(QV_VAL_RES_PATH, resPath);
    product.GetStringValue(QV_VAL_LANGUAGE, language);
  }
  if (language.IsEmpty()) language = QV_DEFAULT_LANGUAGE;
  CString path;
  path.Format("%s%s_Res%s.dll", static_cast<LPCSTR>(resPath), m_pszAppName, static_cast<LPCSTR>(language));
  return path;
}

BOOL QVEmptyCacheFolder(const CString& folder) {
  if (folder.IsEmpty() || !IsAbsoluteWindowsPath(folder)) return FALSE;
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(folder + "*.*", &found);
  if (find == INVALID_HANDLE_VALUE) return TRUE;
  do {
    if (!found.cFileName[0] || found.cFileName[0] == '.') continue;
    const CString path = folder + found.cFileName;
    if (!::DeleteFileA(path)) ::RemoveDirectoryA(path);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
  return TRUE;
}

int QVRegisterLibraries(const CString& pattern, BOOL alteredSearchPath) {
  using RegisterServer = HRESULT (*)();
  const int cut = pattern.ReverseFind('\\');
  const CString folder = cut >= 0 ? pattern.Left(cut + 1) : CString();
  int registered = 0;
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const CString path = folder + found.cFileName;
    HMODULE library = alteredSearchPath ? ::LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                        : ::LoadLibraryA(path);
    if (!library) continue;
    if (FARPROC entry = ::GetProcAddress(library, "DllRegisterServer")) {
      reinterpret_cast<RegisterServer>(reinterpret_cast<void*>(entry))();
      ++registered;
    }
    ::FreeLibrary(library);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
  return registered;
}

CString QVCommandLineArguments(LPCSTR commandLine) {
  if (!commandLine) return CString();
  const char* p = commandLine;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return CString(p);
}
