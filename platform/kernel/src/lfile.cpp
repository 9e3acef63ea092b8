// OpenFile and the 16-bit _l* file calls, over the Win32 file handles.

#include <cstring>

#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"

using namespace qv::kernel;

namespace {

HANDLE handle_of(HFILE hf) { return qv::make_handle<HANDLE>(static_cast<uint32_t>(hf)); }

HFILE hfile_of(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? HFILE_ERROR : static_cast<HFILE>(qv::handle_value(h));
}

DWORD access_of(UINT mode) {
  switch (mode & 3) {
    case OF_WRITE: return GENERIC_WRITE;
    case OF_READWRITE: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

// The share modes of the old calls; compatibility mode shares everything.
DWORD share_of(UINT mode) {
  switch (mode & 0x70) {
    case OF_SHARE_EXCLUSIVE: return 0;
    case OF_SHARE_DENY_WRITE: return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

bool exists_file(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Where OpenFile looks for a bare name: the current directory, the
// program's folder, the system and Windows folders.
std::string search(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) return name;
  std::string dirs[4];
  dirs[0] = qv::prefix::current_directory();
  char module[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
  if (n && n < MAX_PATH) {
    std::string m(module, n);
    size_t cut = m.find_last_of("\\/");
    if (cut != std::string::npos) dirs[1] = m.substr(0, cut);
  }
  dirs[2] = "C:\\WINDOWS\\system32";
  dirs[3] = "C:\\WINDOWS";
  for (const auto& d : dirs) {
    if (d.empty()) continue;
    std::string candidate = d + ((d.back() == '\\' || d.back() == '/') ? "" : "\\") + name;
    if (exists_file(candidate)) return candidate;
  }
  return name;
}

}  // namespace

HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle) {
  if (!lpReOpenBuff || (uStyle & (OF_PROMPT | OF_VERIFY | OF_CANCEL))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    if (lpReOpenBuff) lpReOpenBuff->nErrCode = ERROR_INVALID_PARAMETER;
    return HFILE_ERROR;
  }
  std::string name = (uStyle & OF_REOPEN) ? std::string(lpReOpenBuff->szPathName) : std::string(lpFileName ? lpFileName : "");
  lpReOpenBuff->cBytes = sizeof(OFSTRUCT);
  lpReOpenBuff->fFixedDisk = 1;
  lpReOpenBuff->nErrCode = 0;
  auto failed = [&]() {
    lpReOpenBuff->nErrCode = static_cast<WORD>(GetLastError());
    return HFILE_ERROR;
  };
  if (!(uStyle & OF_CREATE)) name = search(name);
  std::string full;
  if (!qv::prefix::full_path(name, full)) return failed();
  std::strncpy(lpReOpenBuff->szPathName, full.c_str(), OFS_MAXPATHNAME - 1);
  lpReOpenBuff->szPathName[OFS_MAXPATHNAME - 1] = 0;
  if (uStyle & OF_PARSE) return 0;
  if (uStyle & OF_DELETE) return DeleteFileA(full.c_str()) ? 1 : failed();
  DWORD disposition = (uStyle & OF_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE h = CreateFileA(full.c_str(), access_of(uStyle), share_of(uStyle), nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failed();
  if (uStyle & OF_EXIST) {
    CloseHandle(h);
    return 1;
  }
  return hfile_of(h);
}

HFILE _lopen(LPCSTR lpPathName, int iReadWrite) {
  auto mode = static_cast<UINT>(iReadWrite);
  return hfile_of(
      CreateFileA(lpPathName, access_of(mode), share_of(mode), nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

HFILE _lcreat(LPCSTR lpPathName, int iAttribute) {
  DWORD attrs = static_cast<DWORD>(iAttribute) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  return hfile_of(CreateFileA(lpPathName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, attrs ? attrs : FILE_ATTRIBUTE_NORMAL, nullptr));
}

UINT _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes) {
  DWORD done = 0;
  if (!ReadFile(handle_of(hFile), lpBuffer, uBytes, &done, nullptr)) return static_cast<UINT>(HFILE_ERROR);
  return done;
}

long _hread(HFILE hFile, LPVOID lpBuffer, long lBytes) {
  if (lBytes < 0 || lBytes > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  DWORD done = 0;
  if (!ReadFile(handle_of(hFile), lpBuffer, static_cast<DWORD>(lBytes), &done, nullptr)) return HFILE_ERROR;
  return static_cast<long>(done);
}

UINT _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes) {
  HANDLE h = handle_of(hFile);
  if (uBytes == 0) return SetEndOfFile(h) ? 0 : static_cast<UINT>(HFILE_ERROR);
  DWORD done = 0;
  if (!WriteFile(h, lpBuffer, uBytes, &done, nullptr)) return static_cast<UINT>(HFILE_ERROR);
  return done;
}

long _hwrite(HFILE hFile, LPCSTR lpBuffer, long lBytes) {
  if (lBytes < 0 || lBytes > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  return static_cast<long>(static_cast<int>(_lwrite(hFile, lpBuffer, static_cast<UINT>(lBytes))));
}

LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin) {
  DWORD pos = SetFilePointer(handle_of(hFile), lOffset, nullptr, static_cast<DWORD>(iOrigin));
  if (pos == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return HFILE_ERROR;
  return static_cast<LONG>(pos);
}

HFILE _lclose(HFILE hFile) { return CloseHandle(handle_of(hFile)) ? 0 : HFILE_ERROR; }
