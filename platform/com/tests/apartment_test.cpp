#include <gtest/gtest.h>

#include <thread>

#include "com/ole2.h"
#include "test_util.h"

namespace {

// Apartment state belongs to a thread, so each test runs on a fresh one.
template <class F>
void OnNewThread(F f) {
  std::thread t(f);
  t.join();
}

QV_DEFINE_GUID(CLSID_Nothing, 0x0BADF00D, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, 0, 1);

TEST(Apartment, CountedPerThread) {
  OnNewThread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    CoUninitialize();
    // Left: a new model may be chosen.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
    CoUninitialize();  // one too many does nothing
    EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
  });
}

TEST(Apartment, CreationNeedsAnApartment) {
  OnNewThread([] {
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Nothing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_NOTINITIALIZED);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CoGetClassObject(CLSID_Nothing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &p),
              CO_E_NOTINITIALIZED);
    DWORD cookie = 0;
    int alive = 0;
    auto* object = new qv::com::test::Counted(&alive);
    EXPECT_EQ(CoRegisterClassObject(CLSID_Nothing, object, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              CO_E_NOTINITIALIZED);
    object->Release();
    EXPECT_EQ(alive, 0);
  });
}

TEST(Apartment, MultithreadedApartmentServesOtherThreads) {
  OnNewThread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    OnNewThread([] {
      // Not initialised itself, but part of the process's MTA: the call gets
      // past the apartment check (the class is unknown, and no registry is
      // consulted for a local-server-only request).
      void* p = nullptr;
      EXPECT_EQ(CoGetClassObject(CLSID_Nothing, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, &p),
                REGDB_E_CLASSNOTREG);
    });
    CoUninitialize();
  });
}

TEST(Apartment, OleInitializeKeepsItsOwnCount) {
  OnNewThread([] {
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    OleUninitialize();
    OleUninitialize();
    OleUninitialize();  // more than were made does nothing
    CoUninitialize();
    // OLE needs a single-threaded apartment.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE);
    CoUninitialize();
  });
}

class Filter final : public IMessageFilter {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMessageFilter)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  DWORD HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override { return SERVERCALL_ISHANDLED; }
  DWORD RetryRejectedCall(HTASK, DWORD, DWORD) override { return static_cast<DWORD>(-1); }
  DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
  ULONG refs = 1;
};

TEST(Apartment, MessageFilterRegistration) {
  OnNewThread([] {
    Filter filter;
    EXPECT_EQ(CoRegisterMessageFilter(&filter, nullptr), CO_E_NOT_SUPPORTED);
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    IMessageFilter* previous = reinterpret_cast<IMessageFilter*>(1);
    EXPECT_EQ(CoRegisterMessageFilter(&filter, &previous), S_OK);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(filter.refs, 2u);
    EXPECT_EQ(CoRegisterMessageFilter(nullptr, &previous), S_OK);
    EXPECT_EQ(previous, &filter);
    previous->Release();
    EXPECT_EQ(CoRegisterMessageFilter(&filter, nullptr), S_OK);
    OleUninitialize();  // leaving the apartment drops the filter
    EXPECT_EQ(filter.refs, 1u);
  });
}

TEST(Apartment, TaskMemory) {
  void* p = CoTaskMemAlloc(0);
  EXPECT_NE(p, nullptr);
  p = CoTaskMemRealloc(p, 100);
  ASSERT_NE(p, nullptr);
  static_cast<char*>(p)[99] = 1;
  EXPECT_EQ(CoTaskMemRealloc(p, 0), nullptr);
  CoTaskMemFree(nullptr);
}

}  // namespace
