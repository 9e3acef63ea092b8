#pragma once
// Controls: COM objects with a child window of their own, hosted by a
// container window (the class library's CreateControl). The container
// creates the object by class id, asks it through IQVControl for its window,
// drives it through IDispatch and receives its events through the connection
// point of the event interface IQVControl::GetEventInterface names.
//
// Lifetime: the control holds the site from CreateControlWindow until its
// window is destroyed. When the window receives WM_NCDESTROY the control
// calls IQVControlSite::OnControlWindowDestroyed and then releases the site;
// the site lets the control go there, so the control keeps a reference to
// itself while its window procedure runs.

#include "com/oaidl.h"
#include "base/windef.h"

QV_DEFINE_GUID(IID_IQVControlSite, 0x6A3C1E10, 0x52B4, 0x4C7E, 0x9D, 0x21, 0x3F, 0x0B, 0x7E, 0x55, 0xA0, 0x01);
QV_DEFINE_GUID(IID_IQVControl, 0x6A3C1E11, 0x52B4, 0x4C7E, 0x9D, 0x21, 0x3F, 0x0B, 0x7E, 0x55, 0xA0, 0x02);

// The container's record of one control, as the control sees it.
struct IQVControlSite : public IUnknown {
  // The control's window is going (WM_NCDESTROY): the site disconnects its
  // events and releases the control.
  virtual HRESULT OnControlWindowDestroyed() = 0;

 protected:
  ~IQVControlSite() = default;
};

struct IQVControl : public IUnknown {
  // Creates the control's window with CreateWindowEx: a child of parent with
  // the given name, style (WS_CHILD among it), rectangle in the parent's
  // client coordinates and control id. The control keeps a reference to site
  // while the window exists. Fails (E_UNEXPECTED) when the window already
  // exists, E_FAIL when the window cannot be made.
  virtual HRESULT CreateControlWindow(IQVControlSite* site, HWND parent, LPCSTR name, DWORD style,
                                      const RECT* rect, UINT id, HWND* phwnd) = 0;
  // The outgoing interface the control fires its events on (a dispatch
  // interface; events are IDispatch::Invoke calls by dispatch id).
  virtual HRESULT GetEventInterface(IID* piid) = 0;

 protected:
  ~IQVControl() = default;
};
