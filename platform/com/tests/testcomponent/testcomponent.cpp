// A component library with two classes, for the COM creation tests.

#include "testcomponent.h"

#include "com/component.h"
#include "com/dispatch.h"

namespace {

class CTestCounter : public qv::com::DispatchImpl<CTestCounter, ITestCounter> {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() {
    static constexpr qv::com::InterfaceEntry table[] = {
        qv::com::Interface<CTestCounter, ITestCounter>(IID_ITestCounter),
        qv::com::Interface<CTestCounter, IDispatch>(IID_IDispatch)};
    return table;
  }
  static std::span<const qv::com::DispatchEntry> DispatchTable() {
    static constexpr qv::com::DispatchEntry table[] = {
        qv::com::Method<CTestCounter, &CTestCounter::Add>(1, u"Add"),
        qv::com::PropGet<CTestCounter, &CTestCounter::get_Total>(2, u"Total"),
        qv::com::PropGet<CTestCounter, &CTestCounter::get_Name>(3, u"Name"),
        qv::com::PropPut<CTestCounter, &CTestCounter::put_Name>(3, u"Name")};
    return table;
  }

  ~CTestCounter() { SysFreeString(name_); }

  HRESULT Add(LONG amount, LONG* total) override {
    total_ += amount;
    if (total) *total = total_;
    return S_OK;
  }
  HRESULT get_Total(LONG* total) override {
    if (!total) return E_POINTER;
    *total = total_;
    return S_OK;
  }
  HRESULT get_Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocStringLen(name_, SysStringLen(name_));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put_Name(BSTR name) override {
    SysReAllocStringLen(&name_, name, SysStringLen(name));
    return S_OK;
  }

 private:
  LONG total_ = 0;
  BSTR name_ = nullptr;
};

}  // namespace

QV_COMPONENT(qv::com::ComponentClass::Of<CTestCounter>(CLSID_TestCounter, TEST_COUNTER_PROGID, "QV test counter",
                                                       "Apartment"),
             qv::com::ComponentClass::Of<CTestCounter>(CLSID_TestCounter2))
