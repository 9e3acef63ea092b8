// The application object: its values, the install values, the status texts
// and the helpers of start-up (cache, registration passes, instance test).

#include "app/CQVExplorerApp.h"

#include <cstdlib>

#include "app/CQVSplashWnd.h"
#include "app/QVFlashCheck.h"
#include "app/QVInstallValues.h"
#include "app/QVProgramWindows.h"
#include "display/QVServedModule.h"
#include "kernel/processapi.h"
#include "kernel/winbase.h"
#include "registry/COXRegistry.h"
#include "shell/QVConstants.h"
#include "user/winuser.h"

CQVExplorerApp* g_pQVApp = nullptr;

namespace {

constexpr char kAppName[] = "QVExplorerVorna2";
constexpr UINT kProgramNumberViewer = 5;
constexpr UINT kProgramNumberFamily = 3;
constexpr UINT kHandOverMessage = WM_USER + 100;

struct InstanceQuery {
  UINT number;
  HWND found;
};

// Only this process's windows are asked: the other processes of the
// installation are reached by the single-instance protocol.
BOOL CALLBACK AskWindow(HWND hwnd, LPARAM lParam) {
  auto* query = reinterpret_cast<InstanceQuery*>(lParam);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (!hwnd || pid != ::GetCurrentProcessId() || !GET_WINDOW__VORNA_MSG) return TRUE;
  DWORD_PTR result = 0;
  if (::SendMessageTimeoutA(hwnd, GET_WINDOW__VORNA_MSG, query->number, reinterpret_cast<LPARAM>(hwnd),
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, 1000, &result) &&
      result == reinterpret_cast<DWORD_PTR>(hwnd)) {
    query->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindProgramWindow(UINT number) {
  InstanceQuery query{number, nullptr};
  ::EnumWindows(AskWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

namespace {

BOOL ActivateRunningInstance(UINT number) {
  HWND hwnd = FindProgramWindow(number);
  if (!hwnd) return FALSE;
  if (::IsIconic(hwnd)) ::ShowWindow(hwnd, SW_RESTORE);
  ::SetForegroundWindow(hwnd);
  ::SetForegroundWindow(::GetLastActivePopup(hwnd));
  return TRUE;
}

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

BOOL CQVExplorerApp::IsOnlyInstance() { return !ActivateRunningInstance(kProgramNumberViewer); }

// A second start: the running viewer takes the command line over.
BOOL CQVExplorerApp::HandOverCommandLine() {
  if (IsOnlyInstance() && !ActivateRunningInstance(kProgramNumberFamily)) return FALSE;
  HWND running = FindProgramWindow(kProgramNumberViewer);
  if (!running) return TRUE;
  COXRegistry product;
  if (product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, QV_KEY_READWRITE))
    product.SetStringValue(QV_VAL_CMD_LINE, m_lpCmdLine ? m_lpCmdLine : "");
  ::PostMessageA(running, kHandOverMessage, 0, 0);
  return TRUE;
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
