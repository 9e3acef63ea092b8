// The main frame's tables: a table page is a stream of the table container
// (DATA_PATH + "gui\tableaux\tableaux.qv"), named by its file name in upper
// case, holding a 32-bit length and a zipped block. It is extracted once per
// run into the cache folder and shown in the central view or a light viewer.

#include <cstdint>
#include <cstring>

#include "app/CQVMainFrame.h"
#include "app/QVInstallValues.h"
#include "archive/CQVArchiveFile.h"
#include "base/globalmem.h"
#include "com/objbase.h"
#include "dialogs/msgbox.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "kernel/shellapi.h"
#include "kernel/winbase.h"
#include "qvzipunzip/IQVZipUnzip.h"

namespace {
// A table's name names a file of the cache folder and nothing else.
BOOL IsPlainTableName(const CString& name) {
  return !name.IsEmpty() && name.FindOneOf("\\/:") < 0 && name.Find("..") < 0;
}
}  // namespace

void CQVMainFrame::UnzipBuffer(HGLOBAL in, DWORD length, HGLOBAL* out, DWORD* outLength) {
  *out = nullptr;
  *outLength = 0;
  if (!in) return;
  IQVZipUnzip* zip = nullptr;
  if (FAILED(CoCreateInstance(CLSID_QVZipUnzip_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IQVZipUnzip,
                              reinterpret_cast<void**>(&zip))) ||
      !zip) {
    ::MessageBoxA(nullptr, "CoCreateInstance fail on CLSID_QVZipUnzip", "", MB_OK);
    return;
  }
  if (FAILED(zip->UnzipBuffer(in, length, out, outLength))) {
    *out = nullptr;
    *outLength = 0;
  }
  zip->Release();
}

CString CQVMainFrame::ExtractTable(const CString& pendingName) {
  if (!IsPlainTableName(pendingName)) return CString();
  CString name = pendingName;
  name.MakeUpper();
  CQVArchiveFile container;
  if (!container.Open(g_strDataPath + "gui\\tableaux\\tableaux.qv", QV_ARCHIVE_READ)) return CString();
  const int size = container.OpenStream(name);
  CString path;
  path.Format("%scache\\%s", static_cast<LPCSTR>(g_strDataPath), static_cast<LPCSTR>(name));
  if (size < 4) {
    container.CloseArchive();
    return CString();
  }
  // Extracted earlier in this run: the cache is emptied at every start.
  if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
    container.CloseArchive();
    return path;
  }
  uint8_t prefix[4] = {};
  const BOOL read = container.Read(prefix, 4) == 4;
  int32_t length = 0;
  std::memcpy(&length, prefix, 4);
  // The length is outside data: it must fit in the stream.
  if (!read || length <= 0 || length > size - 4) {
    container.CloseArchive();
    return CString();
  }
  HGLOBAL block = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(length));
  if (!block) {
    container.CloseArchive();
    return CString();
  }
  void* bytes = ::GlobalLock(block);
  const BOOL whole = container.Read(bytes, static_cast<UINT>(length)) == static_cast<UINT>(length);
  ::GlobalUnlock(block);
  container.CloseArchive();
  HGLOBAL out = nullptr;
  DWORD outLength = 0;
  if (whole) UnzipBuffer(block, static_cast<DWORD>(length), &out, &outLength);
  ::GlobalFree(block);
  // A failed inflate leaves no cache file: the next opening tries again.
  if (!out) return CString();
  ::CreateDirectoryA(g_strDataPath + "cache", nullptr);
  BOOL written = FALSE;
  const HANDLE file =
      ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD done = 0;
    const void* data = ::GlobalLock(out);
    written = ::WriteFile(file, data, outLength, &done, nullptr) && done == outLength;
    ::GlobalUnlock(out);
    ::CloseHandle(file);
    if (!written) ::DeleteFileA(path);
  }
  ::GlobalFree(out);
  return written ? path : CString();
}

LRESULT CQVMainFrame::OnOpenTableau(BOOL inLightViewer) {
  const CString path = ExtractTable(m_strPendingName);
  if (inLightViewer) {
    CQVHabLight* viewer = NewLightViewer(TRUE);
    if (!viewer) return 0;
    if (!path.IsEmpty() && viewer->OpenTableFile(path)) {
      viewer->ShowWindow(SW_SHOW);
      return 0;
    }
    DestroyLightViewer();
  } else if (!path.IsEmpty() && m_wndViewContainer.GetHabView()->OpenTableFile(path)) {
    return 0;
  }
  // Nothing extracted: nothing to hand to the system either.
  if (!path.IsEmpty()) ::ShellExecuteA(m_hWnd, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
  return 0;
}
