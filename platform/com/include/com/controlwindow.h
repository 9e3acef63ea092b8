#pragma once
// The window of a control component (see olecontrol.h). The control passes
// itself as CreateWindowEx's lpCreateParams; the procedure binds it at
// WM_NCCREATE, keeps it alive while it handles each message (the site may
// let it go meanwhile) and forgets it at WM_NCDESTROY.
//
// T derives from IDispatch and has Bind(HWND) and
// OnMessage(HWND, UINT, WPARAM, LPARAM). Header only: the component links the
// windowing layer itself.

#include "com/comptr.h"
#include "com/oaidl.h"
#include "user/winuser.h"

namespace qv::com {

template <class T>
LRESULT CALLBACK ControlWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* control = static_cast<T*>(cs->lpCreateParams);
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    control->Bind(hWnd);
  }
  auto* control = reinterpret_cast<T*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  if (!control) return DefWindowProcA(hWnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
  ComPtr<IDispatch> self(static_cast<IDispatch*>(control));
  return control->OnMessage(hWnd, message, wParam, lParam);
}

// Registers the window class of T's controls, once; again when a reloaded
// library brought its procedure at another address.
template <class T>
bool RegisterControlWindowClass(LPCSTR name, UINT style, HCURSOR cursor = nullptr) {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, name, &wc)) {
    if (wc.lpfnWndProc == &ControlWindowProc<T>) return true;
    UnregisterClassA(name, nullptr);
  }
  wc = WNDCLASSA{};
  wc.style = style;
  wc.lpfnWndProc = &ControlWindowProc<T>;
  wc.hCursor = cursor;
  wc.lpszClassName = name;
  return RegisterClassA(&wc) != 0;
}

}  // namespace qv::com
