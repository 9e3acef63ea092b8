#pragma once
// COleControlSite: the container's record of one hosted control (see
// com/olecontrol.h). It holds the control's object, its dispatch interface
// and the connection of its events, and is found by the control's window.
// The site lets the control go when the control's window is destroyed
// (directly, or with the container window).

#include <cstdarg>
#include <memory>

#include "com/comptr.h"
#include "com/connection.h"
#include "com/olecontrol.h"
#include "mfc/CString.h"

class CWnd;

class COleControlSite final : public IQVControlSite {
 public:
  // The site of a control window; null when hWnd is no control's (or the
  // control is gone).
  static COleControlSite* PASCAL FromHandle(HWND hWnd);

  // Creates the control of clsid with its window as child nID of pParentWnd
  // and binds pWnd to that window. FALSE, with nothing left behind, when the
  // container was not enabled (AfxEnableControlContainer), pWnd is already
  // bound, the parent has no window, the class cannot be created, or the
  // object is no control or makes no window.
  static BOOL PASCAL CreateControl(CWnd* pWnd, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle,
                                   const RECT& rect, CWnd* pParentWnd, UINT nID);

  // Calls member dwDispID with the arguments described by pbParamInfo (VTS_
  // codes, see mfc/afxdisp.h) and stores the result, converted to vtRet, in
  // pvRet. Failures throw a COleException with the HRESULT.
  void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                     va_list argList);
  void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp);
  void SetPropertyV(DISPID dwDispID, VARTYPE vtProp, va_list argList);

  // Borrowed pointers; null once the control is gone.
  IUnknown* GetControlUnknown() const { return m_pObject.get(); }
  IDispatch* GetDispatch() const { return m_pDispatch.get(); }
  HWND GetHwnd() const { return m_hWnd; }
  UINT GetID() const { return m_nID; }

  // IUnknown, IQVControlSite
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT OnControlWindowDestroyed() override;

 private:
  COleControlSite(HWND hWndContainer, UINT nID);
  ~COleControlSite();
  HRESULT Connect(REFCLSID clsid);
  void Disconnect();
  HRESULT OnEvent(DISPID dispid, qv::com::DispatchCall& call);

  ULONG m_nRefs = 1;
  HWND m_hWnd = nullptr;           // the control's window
  HWND m_hWndContainer = nullptr;  // its parent at creation, which gets its events
  UINT m_nID = 0;
  qv::com::ComPtr<IUnknown> m_pObject;
  qv::com::ComPtr<IDispatch> m_pDispatch;
  qv::com::ComPtr<IDispatch> m_pSink;
  IID m_iidEvents{};
  DWORD m_dwEventCookie = 0;
  // Shared with the sink, which may outlive the connection: null once the
  // site disconnected.
  std::shared_ptr<COleControlSite*> m_pSinkTarget;
};

namespace qv::mfc {

// What CWnd::CreateControl, InvokeHelper, GetProperty and SetProperty do,
// for any window object (the site is found by wnd's window). The calls on
// a window that hosts no control throw COleException(E_UNEXPECTED).
BOOL CreateControl(CWnd& wnd, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID);
void InvokeHelperV(const CWnd& wnd, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                   const BYTE* pbParamInfo, va_list argList);
void GetProperty(const CWnd& wnd, DISPID dwDispID, VARTYPE vtProp, void* pvProp);
void SetPropertyV(const CWnd& wnd, DISPID dwDispID, VARTYPE vtProp, va_list argList);
// The control's object (borrowed); null when wnd hosts none.
IUnknown* GetControlUnknown(const CWnd& wnd);

}  // namespace qv::mfc
