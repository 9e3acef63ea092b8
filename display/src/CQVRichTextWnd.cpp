/*
 * Drives a rich text control through its dispatch interface: loading and saving documents as byte
 * arrays, searching, selecting, replacing text and inserting pictures. CreateHidden must come
 * first, as the other methods call the control it creates. Text is edited through the selection:
 * Select sets the range that GetSelText reads and SetSelText replaces. Each params string must
 * match the arguments after it in number, order and type, because InvokeHelper takes them as
 * untyped variable arguments.
 */
#include "display/CQVRichTextWnd.h"

#include "mfc/afxdisp.h"
#include "mfc/afxcoll.h"
#include "richtext/QVRichTextIds.h"
#include "textutil/TextUtil.h"

BOOL CQVRichTextWnd::CreateHidden(CWnd* parent) {
  // Without WS_VISIBLE the control stays unseen, though it has a real area of 1000 by 1000.
  return CreateControl(CLSID_QVRichTextControl, "TXText", WS_CHILD, CRect(0, 0, 1000, 1000), parent, 0);
}

void CQVRichTextWnd::SetBoolProperty(DISPID id, BOOL value) { SetProperty(id, VT_BOOL, value); }
void CQVRichTextWnd::SetLongProperty(DISPID id, LONG value) { SetProperty(id, VT_I4, value); }
void CQVRichTextWnd::SetShortProperty(DISPID id, SHORT value) { SetProperty(id, VT_I2, value); }

BOOL CQVRichTextWnd::LoadBytes(const CString& text, LONG format) {
  // The text and its terminating NUL, copied once into the array.
  const size_t length = static_cast<size_t>(text.GetLength());
  // "abc" takes 4 bytes, the last one for the NUL.
  SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(length + 1));
  if (!sa) return FALSE;
  void* p = nullptr;
  if (FAILED(SafeArrayAccessData(sa, &p))) {
    SafeArrayDestroy(sa);
    return FALSE;
  }
  memcpy(p, static_cast<LPCSTR>(text), length);
  static_cast<char*>(p)[length] = '\0';
  SafeArrayUnaccessData(sa);
  VARIANT data;
  VariantInit(&data);
  data.vt = VT_ARRAY | VT_UI1;
  // From here data owns the array, and VariantClear destroys it on both ways out.
  data.parray = sa;
  BOOL loaded = FALSE;
  // By reference: the control reads the array where it is.
  static const BYTE params[] = VTS_PVARIANT VTS_I4 VTS_I4;
  try {
    InvokeHelper(qv::richtext::kDispLoad, DISPATCH_METHOD, VT_BOOL, &loaded, params, &data, format, LONG(0));
  } catch (...) {
    // InvokeHelper reports failure by throwing, so the array is freed before the exception goes on
    // to the caller.
    VariantClear(&data);
    throw;
  }
  VariantClear(&data);
  return loaded;
}

LONG CQVRichTextWnd::Find(const CString& text, LONG start) {
  VARIANT from;
  VariantInit(&from);
  from.vt = VT_I4;
  from.lVal = start;
  // Stays -1 if the call leaves the result unwritten.
  LONG position = -1;
  static const BYTE params[] = VTS_BSTR VTS_VARIANT VTS_I4;
  InvokeHelper(qv::richtext::kDispFind, DISPATCH_METHOD, VT_I4, &position, params, static_cast<LPCSTR>(text), &from,
               LONG(16));
  return position;
}

void CQVRichTextWnd::Select(LONG start, LONG length) {
  SetLongProperty(qv::richtext::kDispSelStart, start);
  SetLongProperty(qv::richtext::kDispSelLength, length);
}

CString CQVRichTextWnd::GetSelText() {
  CString text;
  GetProperty(qv::richtext::kDispSelText, VT_BSTR, &text);
  return text;
}

void CQVRichTextWnd::SetSelText(const CString& text) {
  SetProperty(qv::richtext::kDispSelText, VT_BSTR, static_cast<LPCSTR>(text));
}

BOOL CQVRichTextWnd::InsertPicture(const CString& file, LONG position, LONG scaleX, LONG scaleY) {
  VARIANT reserved;
  VariantInit(&reserved);
  SHORT inserted = 0;
  static const BYTE params[] = VTS_I4 VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_VARIANT;
  InvokeHelper(qv::richtext::kDispInsertPicture, DISPATCH_METHOD, VT_I2, &inserted, params, LONG(0),
               static_cast<LPCSTR>(file), position, scaleX, scaleY, LONG(0), LONG(1), &reserved);
  // The control answers with a 16-bit number; a nonzero value counts as inserted.
  return inserted != 0;
}

CString CQVRichTextWnd::SaveBytes(LONG format) {
  VARIANT data;
  VariantInit(&data);
  static const BYTE params[] = VTS_I4 VTS_I4;
  InvokeHelper(qv::richtext::kDispSave, DISPATCH_METHOD, VT_VARIANT, &data, params, format, LONG(0));
  CString out;
  // Only a one-dimensional byte array is accepted; for another kind of answer the returned text is
  // empty.
  if (data.vt == (VT_ARRAY | VT_UI1) && data.parray && SafeArrayGetDim(data.parray) == 1) {
    // These bounds describe an empty array, which hi >= lo rejects. Bounds of 0 and 9 give 9 - 0 +
    // 1 = 10 bytes.
    LONG lo = 0, hi = -1;
    void* p = nullptr;
    if (SUCCEEDED(SafeArrayGetLBound(data.parray, 1, &lo)) && SUCCEEDED(SafeArrayGetUBound(data.parray, 1, &hi)) &&
        hi >= lo && SUCCEEDED(SafeArrayAccessData(data.parray, &p))) {
      // The bytes as many as the array holds, never read past it for a NUL.
      out = CString(static_cast<LPCSTR>(p), static_cast<int>(hi - lo + 1));
      SafeArrayUnaccessData(data.parray);
    }
  }
  VariantClear(&data);
  // The text ends at a NUL the control might have put in it.
  if (int nul = out.Find('\0'); nul >= 0) out = out.Left(nul);
  return out;
}
