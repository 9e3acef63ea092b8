// A control component for the container tests.

#include "testcontrol.h"

#include <cstdio>
#include <string>

#include "com/comptr.h"
#include "com/component.h"
#include "com/connection.h"
#include "com/dispatch.h"
#include "user/usergdi.h"
#include "gdi/wingdi.h"
#include "user/winuser.h"

namespace {

LRESULT CALLBACK ControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window class is registered again when a reloaded library brought a
// procedure at another address.
bool RegisterControlClass() {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, TEST_CONTROL_CLASS, &wc)) {
    if (wc.lpfnWndProc == ControlProc) return true;
    UnregisterClassA(TEST_CONTROL_CLASS, nullptr);
  }
  wc = WNDCLASSA{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ControlProc;
  wc.lpszClassName = TEST_CONTROL_CLASS;
  return RegisterClassA(&wc) != 0;
}

class CTestControl : public qv::com::DispatchImpl<CTestControl, IDispatch>, public IQVControl {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() {
    static constexpr qv::com::InterfaceEntry table[] = {
        qv::com::Interface<CTestControl, IDispatch>(IID_IDispatch),
        qv::com::Interface<CTestControl, IQVControl>(IID_IQVControl),
        {&IID_IConnectionPointContainer, &CTestControl::Container}};
    return table;
  }
  static std::span<const qv::com::DispatchEntry> DispatchTable() {
    static constexpr qv::com::DispatchEntry table[] = {
        qv::com::PropGet<CTestControl, &CTestControl::get_Movie>(kDispMovie, u"Movie"),
        qv::com::PropPut<CTestControl, &CTestControl::put_Movie>(kDispMovie, u"Movie"),
        qv::com::Method<CTestControl, &CTestControl::Play>(kDispPlay, u"Play"),
        qv::com::PropGet<CTestControl, &CTestControl::get_ScaleMode>(kDispScaleMode, u"ScaleMode"),
        qv::com::PropPut<CTestControl, &CTestControl::put_ScaleMode>(kDispScaleMode, u"ScaleMode"),
        qv::com::Method<CTestControl, &CTestControl::Find>(kDispFind, u"Find"),
        qv::com::PropGet<CTestControl, &CTestControl::get_Menu>(kDispMenu, u"Menu"),
        qv::com::PropPut<CTestControl, &CTestControl::put_Menu>(kDispMenu, u"Menu"),
        qv::com::PropGet<CTestControl, &CTestControl::get_Command>(kDispCommand, u"Command"),
        qv::com::PropPut<CTestControl, &CTestControl::put_Command>(kDispCommand, u"Command"),
        qv::com::PropGet<CTestControl, &CTestControl::get_Color>(kDispColor, u"Color"),
        qv::com::PropPut<CTestControl, &CTestControl::put_Color>(kDispColor, u"Color"),
        qv::com::PropPut<CTestControl, &CTestControl::put_Witness>(kDispWitness, u"Witness")};
    return table;
  }

  CTestControl()
      : events_(static_cast<IDispatch*>(this), &container_, DIID_QVTestControlEvents),
        container_(static_cast<IDispatch*>(this)) {
    container_.Add(&events_);
  }
  ~CTestControl() {
    events_.UnadviseAll();
    SysFreeString(movie_);
    SysFreeString(command_);
    if (witness_) witness_->Release();
  }
  HRESULT FinalConstruct() {
    command_ = SysAllocString(u"clic");
    return command_ ? S_OK : E_OUTOFMEMORY;
  }

  // IQVControl
  HRESULT CreateControlWindow(IQVControlSite* site, HWND parent, LPCSTR name, DWORD style, const RECT* rect, UINT id,
                              HWND* phwnd) override {
    if (!phwnd || !rect) return E_POINTER;
    *phwnd = nullptr;
    if (hwnd_) return E_UNEXPECTED;
    if (!RegisterControlClass()) return E_FAIL;
    HWND hwnd = CreateWindowExA(0, TEST_CONTROL_CLASS, name, style, rect->left, rect->top, rect->right - rect->left,
                                rect->bottom - rect->top, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, this);
    if (!hwnd) return E_FAIL;
    site_ = qv::com::ComPtr<IQVControlSite>(site);
    *phwnd = hwnd;
    return S_OK;
  }
  HRESULT GetEventInterface(IID* piid) override {
    if (!piid) return E_POINTER;
    *piid = DIID_QVTestControlEvents;
    return S_OK;
  }

  // Dispatch members
  HRESULT get_Movie(BSTR* value) {
    *value = SysAllocStringLen(movie_, SysStringLen(movie_));
    return S_OK;
  }
  HRESULT put_Movie(BSTR value) {
    SysReAllocStringLen(&movie_, value, SysStringLen(value));
    return S_OK;
  }
  HRESULT Play(LONG* plays) {
    *plays = ++plays_;
    return S_OK;
  }
  HRESULT get_ScaleMode(LONG* value) {
    *value = scaleMode_;
    return S_OK;
  }
  HRESULT put_ScaleMode(LONG value) {
    if (value < 0 || value > 3) return E_INVALIDARG;
    scaleMode_ = value;
    return S_OK;
  }
  // Finds text in the movie path from *start on; *start becomes the
  // position after the match; the result is the match's position or -1.
  HRESULT Find(BSTR text, VARIANT* start, LONG* position) {
    VARIANT from;
    VariantInit(&from);
    if (FAILED(VariantChangeType(&from, start, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
    std::u16string hay(movie_ ? movie_ : u"", SysStringLen(movie_));
    std::u16string needle(text ? text : u"", SysStringLen(text));
    size_t at = from.lVal < 0 ? std::u16string::npos : hay.find(needle, static_cast<size_t>(from.lVal));
    *position = at == std::u16string::npos ? -1 : static_cast<LONG>(at);
    if (*position >= 0) {
      VariantClear(start);
      start->vt = VT_I4;
      start->lVal = *position + static_cast<LONG>(needle.size());
    }
    return S_OK;
  }
  HRESULT get_Menu(bool* value) {
    *value = menu_;
    return S_OK;
  }
  HRESULT put_Menu(bool value) {
    menu_ = value;
    return S_OK;
  }
  HRESULT get_Command(BSTR* value) {
    *value = SysAllocStringLen(command_, SysStringLen(command_));
    return S_OK;
  }
  HRESULT put_Command(BSTR value) {
    SysReAllocStringLen(&command_, value, SysStringLen(value));
    return S_OK;
  }
  HRESULT get_Color(LONG* value) {
    *value = static_cast<LONG>(color_);
    return S_OK;
  }
  HRESULT put_Color(LONG value) {
    color_ = static_cast<COLORREF>(value);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
    return S_OK;
  }
  HRESULT put_Witness(IUnknown* witness) {
    if (witness) witness->AddRef();
    if (witness_) witness_->Release();
    witness_ = witness;
    return S_OK;
  }

  LRESULT OnMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hWnd, &ps);
        RECT client;
        GetClientRect(hWnd, &client);
        HBRUSH brush = CreateSolidBrush(color_);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(hWnd, &ps);
        return 0;
      }
      case WM_LBUTTONUP: {
        char args[32];
        std::snprintf(args, sizeof args, "%d,%d", static_cast<int>(static_cast<short>(LOWORD(lParam))),
                      static_cast<int>(static_cast<short>(HIWORD(lParam))));
        std::u16string wide(args, args + std::char_traits<char>::length(args));
        VARIANT v[2];
        v[0].vt = VT_BSTR;
        v[0].bstrVal = command_;
        v[1].vt = VT_BSTR;
        v[1].bstrVal = SysAllocString(wide.c_str());
        events_.FireEvent(kDispFSCommand, v);
        SysFreeString(v[1].bstrVal);
        return 0;
      }
      case WM_NCDESTROY: {
        hwnd_ = nullptr;
        qv::com::ComPtr<IQVControlSite> site = std::move(site_);
        if (site) site->OnControlWindowDestroyed();
        break;
      }
      default:
        break;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
  }

  void Bind(HWND hWnd) { hwnd_ = hWnd; }

 private:
  static IUnknown* Container(void* object) { return &static_cast<CTestControl*>(object)->container_; }

  qv::com::ConnectionPoint events_;
  qv::com::ConnectionPointContainer container_;
  qv::com::ComPtr<IQVControlSite> site_;
  HWND hwnd_ = nullptr;
  BSTR movie_ = nullptr;
  BSTR command_ = nullptr;
  LONG plays_ = 0;
  LONG scaleMode_ = 0;
  bool menu_ = true;
  COLORREF color_ = RGB(0, 0, 255);
  IUnknown* witness_ = nullptr;
};

LRESULT CALLBACK ControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* control = static_cast<CTestControl*>(cs->lpCreateParams);
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    control->Bind(hWnd);
  }
  auto* control = reinterpret_cast<CTestControl*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  if (!control) return DefWindowProcA(hWnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
  // The site may let the control go while it handles a message.
  qv::com::ComPtr<IDispatch> self(static_cast<IDispatch*>(control));
  return control->OnMessage(hWnd, message, wParam, lParam);
}

// An object of the library that is no control.
class CNotAControl : public qv::com::DispatchImpl<CNotAControl, IDispatch> {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() {
    static constexpr qv::com::InterfaceEntry table[] = {qv::com::Interface<CNotAControl, IDispatch>(IID_IDispatch)};
    return table;
  }
  static std::span<const qv::com::DispatchEntry> DispatchTable() { return {}; }
};

}  // namespace

QV_COMPONENT(qv::com::ComponentClass::Of<CTestControl>(CLSID_QVTestControl, "QVTest.Control.1", "QV test control",
                                                       "Apartment"),
             qv::com::ComponentClass::Of<CNotAControl>(CLSID_QVTestNotAControl))
