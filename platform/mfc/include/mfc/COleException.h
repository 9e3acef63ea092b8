#pragma once
// COleException: an OLE failure (an SCODE) thrown by the OLE classes, such
// as COleVariant::ChangeType.

#include "com/oaidl.h"
#include "mfc/CException.h"

class COleException : public CException {
  DECLARE_DYNAMIC(COleException)
 public:
  explicit COleException(SCODE sc = S_OK) : m_sc(sc) {}
  // The SCODE of any exception: its own for a COleException, E_OUTOFMEMORY
  // for a memory exception, E_UNEXPECTED otherwise.
  static SCODE PASCAL Process(const CException* pAnyException);
  // "OLE error 0x%08X".
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  SCODE m_sc;
};

[[noreturn]] void AFXAPI AfxThrowOleException(SCODE sc);
