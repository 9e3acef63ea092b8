#pragma once
// COleVariant: a VARIANT that owns its value, with MFC 4.2's constructors
// and assignments. Text is Windows-1252 on the narrow side and a BSTR
// inside. ChangeType throws a COleException when the conversion fails.

#include "com/oleauto.h"
#include "mfc/COleException.h"
#include "mfc/CString.h"
#include "mfc/CollectionArrays.h"

typedef const VARIANT* LPCVARIANT;

class COleVariant : public tagVARIANT {
 public:
  COleVariant();
  COleVariant(const VARIANT& varSrc);
  COleVariant(LPCVARIANT pSrc);
  COleVariant(const COleVariant& varSrc);
  // A VT_BSTR holding the text.
  COleVariant(LPCSTR lpszSrc);
  COleVariant(LPCSTR lpszSrc, VARTYPE vtSrc);  // vtSrc must be VT_BSTR
  COleVariant(CString& strSrc);
  COleVariant(BYTE nSrc);
  // VT_I2, or VT_BOOL (non-zero is VARIANT_TRUE).
  COleVariant(short nSrc, VARTYPE vtSrc = VT_I2);
  // VT_I4, VT_ERROR, or VT_BOOL (non-zero is VARIANT_TRUE). A Windows long
  // is 32 bits: both long and LONG (int here) take this form.
  COleVariant(long lSrc, VARTYPE vtSrc = VT_I4);
  COleVariant(int lSrc, VARTYPE vtSrc = VT_I4);
  COleVariant(bool bSrc);  // VT_BOOL
  COleVariant(float fltSrc);
  COleVariant(double dblSrc);
  // VT_ARRAY | VT_UI1 with the bytes.
  COleVariant(const CByteArray& arrSrc);
  ~COleVariant();

  void Clear();
  // Converts in place, or from pSrc into this variant. Throws COleException.
  void ChangeType(VARTYPE vartype, LPVARIANT pSrc = nullptr);
  // Takes over varSrc's value (varSrc becomes VT_EMPTY).
  void Attach(VARIANT& varSrc);
  // Hands the value over and becomes VT_EMPTY.
  VARIANT Detach();
  void SetString(LPCSTR lpszSrc, VARTYPE vtSrc);  // vtSrc must be VT_BSTR

  // Same type and value (texts by content).
  BOOL operator==(const VARIANT& varSrc) const;
  BOOL operator==(LPCVARIANT pSrc) const;
  BOOL operator==(const COleVariant& varSrc) const { return *this == static_cast<const VARIANT&>(varSrc); }

  const COleVariant& operator=(const VARIANT& varSrc);
  const COleVariant& operator=(LPCVARIANT pSrc);
  const COleVariant& operator=(const COleVariant& varSrc);
  const COleVariant& operator=(LPCSTR lpszSrc);
  const COleVariant& operator=(const CString& strSrc);
  const COleVariant& operator=(BYTE nSrc);
  // Keeps VT_BOOL when the variant already is one, as MFC does.
  const COleVariant& operator=(short nSrc);
  // Keeps VT_ERROR and VT_BOOL when the variant already is one.
  const COleVariant& operator=(long lSrc);
  const COleVariant& operator=(int lSrc);
  const COleVariant& operator=(float fltSrc);
  const COleVariant& operator=(double dblSrc);
  const COleVariant& operator=(const CByteArray& arrSrc);

  operator LPVARIANT() { return this; }
  operator LPCVARIANT() const { return this; }
};
