#pragma once
// COleControlWnd: a window object bound to a hosted control, with the
// control members of the class library's CWnd. Wrapper classes of controls
// derive from it:
//
//   class CQVFlashCtrl : public COleControlWnd {
//    public:
//     void SetMovie(LPCSTR path) { SetProperty(102, VT_BSTR, path); }
//     void GotoFrame(LONG frame) {
//       static BYTE parms[] = VTS_I4;
//       InvokeHelper(127, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, frame);
//     }
//   };

#include "mfc/COleControlSite.h"
#include "mfc/CWnd.h"

class COleControlWnd : public CWnd {
 public:
  // See COleControlSite::CreateControl.
  virtual BOOL CreateControl(REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                             CWnd* pParentWnd, UINT nID);
  // The arguments follow pbParamInfo (VTS_ codes); a VT_BSTR result goes to
  // a CString. Failures throw COleException.
  void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
  // VT_BSTR values are CString (get) and LPCSTR (set); the value set is
  // passed as a variadic argument of the type vtProp names.
  void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;
  template <class T>
  void SetProperty(DISPID dwDispID, VARTYPE vtProp, T value) {
    SetPropertyValue(dwDispID, vtProp, value);
  }
  IUnknown* GetControlUnknown() const;
  COleControlSite* GetControlSite() const { return COleControlSite::FromHandle(m_hWnd); }

 private:
  // va_start needs a last named parameter that the default promotions
  // leave as it is: a VARTYPE would become an int.
  void SetPropertyValue(DISPID dwDispID, UINT vtProp, ...);
};
