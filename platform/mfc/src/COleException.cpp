// COleException.

#include "mfc/COleException.h"

#include <cstdio>

IMPLEMENT_DYNAMIC(COleException, CException)

SCODE PASCAL COleException::Process(const CException* pAnyException) {
  if (!pAnyException) return E_UNEXPECTED;
  if (auto* ole = dynamic_cast<const COleException*>(pAnyException)) return ole->m_sc;
  if (dynamic_cast<const CMemoryException*>(pAnyException)) return E_OUTOFMEMORY;
  return E_UNEXPECTED;
}

BOOL COleException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  if (!lpszError || nMaxError == 0) return FALSE;
  std::snprintf(lpszError, nMaxError, "OLE error 0x%08X", static_cast<unsigned>(m_sc));
  return TRUE;
}

void AFXAPI AfxThrowOleException(SCODE sc) { throw new COleException(sc); }
