#include "mfc/COleControlWnd.h"

BOOL COleControlWnd::CreateControl(REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                                   CWnd* pParentWnd, UINT nID) {
  return COleControlSite::CreateControl(this, clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void COleControlWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                                  ...) {
  va_list list;
  va_start(list, pbParamInfo);
  try {
    qv::mfc::InvokeHelperV(*this, dwDispID, wFlags, vtRet, pvRet, pbParamInfo, list);
  } catch (...) {
    va_end(list);
    throw;
  }
  va_end(list);
}

void COleControlWnd::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const {
  qv::mfc::GetProperty(*this, dwDispID, vtProp, pvProp);
}

void COleControlWnd::SetPropertyValue(DISPID dwDispID, UINT vtProp, ...) {
  va_list list;
  va_start(list, vtProp);
  try {
    qv::mfc::SetPropertyV(*this, dwDispID, static_cast<VARTYPE>(vtProp), list);
  } catch (...) {
    va_end(list);
    throw;
  }
  va_end(list);
}

IUnknown* COleControlWnd::GetControlUnknown() const { return qv::mfc::GetControlUnknown(*this); }
