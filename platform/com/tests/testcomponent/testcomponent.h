#pragma once
// The interface of the test component library qvtestcomp.

#include "com/oaidl.h"

// {6A3F2C10-5B1E-4D7A-9C21-0E4F8B9D1A01}
QV_DEFINE_GUID(CLSID_TestCounter, 0x6A3F2C10, 0x5B1E, 0x4D7A, 0x9C, 0x21, 0x0E, 0x4F, 0x8B, 0x9D, 0x1A, 0x01);
// {6A3F2C10-5B1E-4D7A-9C21-0E4F8B9D1A02}
QV_DEFINE_GUID(CLSID_TestCounter2, 0x6A3F2C10, 0x5B1E, 0x4D7A, 0x9C, 0x21, 0x0E, 0x4F, 0x8B, 0x9D, 0x1A, 0x02);
// {6A3F2C10-5B1E-4D7A-9C21-0E4F8B9D1A10}
QV_DEFINE_GUID(IID_ITestCounter, 0x6A3F2C10, 0x5B1E, 0x4D7A, 0x9C, 0x21, 0x0E, 0x4F, 0x8B, 0x9D, 0x1A, 0x10);

#define TEST_COUNTER_PROGID "QVTest.Counter.1"

// Dual: Add is also dispatch id 1, Total (get) 2, Name (get/put) 3.
struct ITestCounter : public IDispatch {
  virtual HRESULT Add(LONG amount, LONG* total) = 0;
  virtual HRESULT get_Total(LONG* total) = 0;
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;

 protected:
  ~ITestCounter() = default;
};
