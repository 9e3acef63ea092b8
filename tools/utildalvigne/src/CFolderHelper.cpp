/*
 * Changes the process-wide current folder and restores the earlier one at scope end.
 */
#include "CFolderHelper.h"

#include "kernel/winbase.h"

BOOL CFolderHelper::Enter(const CString& folder) {
  CString path = folder;
  if (path.GetLength() > 1 && path.Right(1) == "\\") path = path.Left(path.GetLength() - 1);
  if (path.IsEmpty()) return FALSE;
  return ::SetCurrentDirectoryA(path);
}

CKeepCurrentFolder::CKeepCurrentFolder() {
  char folder[MAX_PATH] = {};
  const DWORD n = ::GetCurrentDirectoryA(MAX_PATH, folder);
  // For a path too long, n is the size needed: m_folder stays empty and the destructor restores
  // nothing.
  if (n > 0 && n < MAX_PATH) m_folder = folder;
}

CKeepCurrentFolder::~CKeepCurrentFolder() {
  if (!m_folder.IsEmpty()) ::SetCurrentDirectoryA(m_folder);
}
