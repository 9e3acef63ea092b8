// Event sink maps: conversions of the event's arguments to the handler's
// parameters, and the routing by control id and dispatch id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxdisp.h"

namespace {

class CBase : public COleEventSinkTarget {
 public:
  std::vector<std::string> log;

 protected:
  void OnBaseEvent(LONG n) { log.push_back("base " + std::to_string(n)); }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CBase, COleEventSinkTarget)
  ON_EVENT(CBase, 1, 10, OnBaseEvent, VTS_I4)
  ON_EVENT(CBase, 1, 11, OnBaseEvent, VTS_I4)
END_EVENTSINK_MAP()

class CDerived : public CBase {
 public:
  VARIANT* byref = nullptr;

 protected:
  void OnText(LPCSTR a, LPCSTR b) { log.push_back(std::string(a) + "|" + b); }
  void OnNumbers(SHORT s, LONG l, bool f, double d) {
    log.push_back(std::to_string(s) + " " + std::to_string(l) + " " + (f ? "true" : "false") + " " +
                  std::to_string(d));
  }
  void OnValue(const VARIANT& v) { log.push_back("vt " + std::to_string(v.vt)); }
  void OnByRef(VARIANT* v) {
    byref = v;
    VariantClear(v);
    v->vt = VT_I4;
    v->lVal = 77;
  }
  void OnOverride(LONG n) { log.push_back("derived " + std::to_string(n)); }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CDerived, CBase)
  ON_EVENT(CDerived, 1, 150, OnText, VTS_BSTR VTS_BSTR)
  ON_EVENT(CDerived, 2, 150, OnNumbers, VTS_I2 VTS_I4 VTS_BOOL VTS_R8)
  ON_EVENT(CDerived, 1, 20, OnValue, VTS_VARIANT)
  ON_EVENT(CDerived, 1, 21, OnByRef, VTS_PVARIANT)
  ON_EVENT(CDerived, 1, 11, OnOverride, VTS_I4)
END_EVENTSINK_MAP()

// Fires an event at target with arguments in call order.
HRESULT Fire(COleEventSinkTarget& target, UINT id, DISPID dispid, std::vector<VARIANT> args) {
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  UINT argErr = 0;
  qv::com::DispatchCall call(DISPATCH_METHOD, &params, nullptr, nullptr, &argErr);
  HRESULT hr = target.OnControlEvent(id, dispid, call);
  for (VARIANT& v : args) VariantClear(&v);
  return hr;
}

VARIANT Str(const char16_t* s) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(s);
  return v;
}
VARIANT I4(LONG n) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

TEST(EventSinkMap, TextsArriveAsCp1252) {
  CDerived target;
  EXPECT_EQ(Fire(target, 1, 150, {Str(u"clic"), Str(u"12 \u00e9t\u00e9")}), S_OK);
  ASSERT_EQ(target.log.size(), 1u);
  EXPECT_EQ(target.log[0], "clic|12 été");
}

TEST(EventSinkMap, ArgumentsConvertToTheHandlersTypes) {
  CDerived target;
  // Texts become numbers, numbers Booleans.
  EXPECT_EQ(Fire(target, 2, 150, {Str(u"3"), I4(-5), I4(1), Str(u"2.5")}), S_OK);
  ASSERT_EQ(target.log.size(), 1u);
  EXPECT_EQ(target.log[0], "3 -5 true 2.500000");
  EXPECT_EQ(Fire(target, 2, 150, {Str(u"x"), I4(-5), I4(1), I4(0)}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Fire(target, 2, 150, {I4(1), I4(2)}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(target.log.size(), 1u);
}

TEST(EventSinkMap, VariantsPassAsTheyAreOrByReference) {
  CDerived target;
  EXPECT_EQ(Fire(target, 1, 20, {Str(u"any")}), S_OK);
  EXPECT_EQ(target.log.back(), "vt 8");
  VARIANT inner = I4(1);
  VARIANT ref;
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = &inner;
  EXPECT_EQ(Fire(target, 1, 21, {ref}), S_OK);
  EXPECT_EQ(target.byref, &inner);
  EXPECT_EQ(inner.lVal, 77);
  EXPECT_EQ(Fire(target, 1, 21, {I4(1)}), DISP_E_TYPEMISMATCH);
}

TEST(EventSinkMap, RoutesByControlAndDispatchIdThenToTheBase) {
  CDerived target;
  EXPECT_EQ(Fire(target, 1, 10, {I4(4)}), S_OK);   // only the base lists it
  EXPECT_EQ(Fire(target, 1, 11, {I4(5)}), S_OK);   // the derived entry wins
  EXPECT_EQ(Fire(target, 3, 150, {I4(6)}), S_FALSE);  // no entry for control 3
  EXPECT_EQ(Fire(target, 1, 99, {}), S_FALSE);
  EXPECT_EQ(target.log, (std::vector<std::string>{"base 4", "derived 5"}));
}

}  // namespace
