/*
 * Checks three paths in order at each timer tick; the first that _stat accepts, file or folder, is
 * copied to the result before EndDialog closes the box.
 */
#include "skinwindows/CQVRetryPrompt.h"

#include "base/crt.h"

CQVRetryPrompt::CQVRetryPrompt(CString* result, const CString& path1, const CString& path2, const CString& path3)
    : m_pResult(result), m_strPath1(path1), m_strPath2(path2), m_strPath3(path3) {}

CQVRetryPrompt::~CQVRetryPrompt() = default;

void CQVRetryPrompt::OnTimer(UINT_PTR) {
  for (const CString* path : {&m_strPath1, &m_strPath2, &m_strPath3}) {
    struct _stat st {};
    if (_stat(*path, &st) == 0) {
      if (m_pResult) *m_pResult = *path;
      EndDialog(1);
      return;
    }
  }
}
