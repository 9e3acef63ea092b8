// The served-object pattern: a module whose locks go to the application, an
// object map with one class registered as a local server, a dual interface
// answered from a dispatch map and a second custom interface.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "atl/atlbase.h"

// The application's module: its locks are the application's.
class CAppModule : public CComModule {
 public:
  LONG Lock() override {
    ++appLocks;
    return CComModule::Lock();
  }
  LONG Unlock() override {
    --appLocks;
    return CComModule::Unlock();
  }
  std::atomic<int> appLocks{0};
};
extern CAppModule _Module;

#include "atl/atlcom.h"

CAppModule _Module;

namespace {

QV_DEFINE_GUID(CLSID_Served, 0x9A1B0001, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);
QV_DEFINE_GUID(CLSID_Failing, 0x9A1B0002, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02);
QV_DEFINE_GUID(IID_IServed, 0x9A1B0010, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10);
QV_DEFINE_GUID(IID_ICallback, 0x9A1B0011, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11);

struct IServed : public IDispatch {
  virtual HRESULT PopupWithIdl(LONG id, LONG ignored) = 0;
  virtual HRESULT SetBaseType(BSTR type) = 0;
  virtual HRESULT GetThumbnail(LONG id, BSTR* text) = 0;

 protected:
  ~IServed() = default;
};

struct ICallback : public IUnknown {
  virtual HRESULT ExecuteCommand(BSTR command) = 0;

 protected:
  ~ICallback() = default;
};

std::vector<LONG> g_posted;
int g_commands = 0;

class CServed : public CComObjectRootEx<CComMultiThreadModel>,
                public CComCoClass<CServed, &CLSID_Served>,
                public IDispatchImpl<IServed, &IID_IServed>,
                public ICallback {
 public:
  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(CServed)
  COM_INTERFACE_ENTRY(IServed)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(ICallback)
  END_COM_MAP()

  BEGIN_DISPATCH_MAP(CServed)
  DISP_METHOD(7, u"PopupWithIdl", &CServed::PopupWithIdl)
  DISP_METHOD(22, u"SetBaseType", &CServed::SetBaseType)
  DISP_METHOD(17, u"GetThumbnail", &CServed::GetThumbnail)
  END_DISPATCH_MAP()

  HRESULT PopupWithIdl(LONG id, LONG) override {
    g_posted.push_back(medical_ ? id + 10000000 : id);
    return S_OK;
  }
  HRESULT SetBaseType(BSTR type) override {
    medical_ = type && SysStringLen(type) == 1 && type[0] == u'M';
    return S_OK;
  }
  HRESULT GetThumbnail(LONG id, BSTR* text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (id < 0) return S_FALSE;
    *text = SysAllocString(u"picture|1|2|legend");
    return S_OK;
  }
  HRESULT ExecuteCommand(BSTR command) override {
    if (command && std::u16string(command) == u"InitSound") ++g_commands;
    return S_OK;
  }

 private:
  bool medical_ = false;
};

// Its FinalConstruct fails.
class CFailing : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CFailing, &CLSID_Failing>,
                 public ICallback {
 public:
  DECLARE_REGISTRY(CFailing, "QVTest.Failing.1", "QVTest.Failing", 0, THREADFLAGS_APARTMENT)
  BEGIN_COM_MAP(CFailing)
  COM_INTERFACE_ENTRY(ICallback)
  END_COM_MAP()
  HRESULT FinalConstruct() { return E_OUTOFMEMORY; }
  HRESULT ExecuteCommand(BSTR) override { return S_OK; }
};

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Served, CServed)
OBJECT_ENTRY(CLSID_Failing, CFailing)
END_OBJECT_MAP()

// A module initialised for one test, and an apartment around it.
class AtlModule : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(_Module.Init(ObjectMap, nullptr), S_OK);
    g_posted.clear();
  }
  void TearDown() override {
    _Module.RevokeClassObjects();
    _Module.Term();
    CoUninitialize();
    EXPECT_EQ(_Module.GetLockCount(), 0);
    EXPECT_EQ(_Module.appLocks.load(), 0);
  }
};

TEST_F(AtlModule, ServedClassIsCreatedThroughTheRegisteredClassObject) {
  ASSERT_EQ(_Module.RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE), S_OK);
  // A registered class object does not keep the program alive.
  EXPECT_EQ(_Module.GetLockCount(), 0);

  CComPtr<IServed> served;
  ASSERT_EQ(served.CoCreateInstance(CLSID_Served, IID_IServed, nullptr,
                                    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER),
            S_OK);
  EXPECT_EQ(_Module.GetLockCount(), 1);
  EXPECT_EQ(_Module.appLocks.load(), 1);

  EXPECT_EQ(served->PopupWithIdl(42, 0), S_OK);
  CComBSTR medical("M");
  EXPECT_EQ(served->SetBaseType(medical), S_OK);
  EXPECT_EQ(served->PopupWithIdl(42, 0), S_OK);
  EXPECT_EQ(g_posted, (std::vector<LONG>{42, 10000042}));

  CComPtr<ICallback> callback;
  ASSERT_EQ(served->QueryInterface(IID_ICallback, reinterpret_cast<void**>(&callback)), S_OK);
  EXPECT_EQ(callback->ExecuteCommand(CComBSTR("InitSound")), S_OK);
  EXPECT_EQ(g_commands, 1);
  EXPECT_TRUE(served.IsEqualObject(callback));

  served.Release();
  EXPECT_EQ(_Module.GetLockCount(), 1);  // the callback still holds it
  callback.Release();
  EXPECT_EQ(_Module.GetLockCount(), 0);

  ASSERT_EQ(_Module.RevokeClassObjects(), S_OK);
  IUnknown* p = nullptr;
  // (A local-server request: no registry is consulted.)
  EXPECT_EQ(CoCreateInstance(CLSID_Served, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&p)),
            REGDB_E_CLASSNOTREG);
}

TEST_F(AtlModule, DualInterfaceAnswersItsDispatchMap) {
  CComObject<CServed>* object = nullptr;
  ASSERT_EQ(CComObject<CServed>::CreateInstance(&object), S_OK);
  CComPtr<IDispatch> dispatch;
  ASSERT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);

  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = VT_I4;  // the ignored value (last argument first)
  args[0].lVal = 0;
  args[1].vt = VT_I2;  // the id
  args[1].iVal = 5;
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(dispatch->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(g_posted, std::vector<LONG>{5});

  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = 3;
  DISPPARAMS one{&id, nullptr, 1, 0};
  CComVariant result;
  EXPECT_EQ(dispatch->Invoke(17, IID_NULL, 0, DISPATCH_METHOD, &one, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result, CComVariant(u"picture|1|2|legend"));

  EXPECT_EQ(dispatch->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"SETBASETYPE")};
  DISPID dispid = 0;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), S_OK);
  EXPECT_EQ(dispid, 22);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), E_NOTIMPL);
}

TEST_F(AtlModule, ObjectsStartWithoutReferences) {
  CComObject<CServed>* object = nullptr;
  ASSERT_EQ(CComObject<CServed>::CreateInstance(&object), S_OK);
  EXPECT_EQ(object->m_dwRef, 0);
  EXPECT_EQ(_Module.GetLockCount(), 1);
  object->AddRef();
  object->Release();  // gone
  EXPECT_EQ(_Module.GetLockCount(), 0);

  CComObject<CFailing>* failing = nullptr;
  EXPECT_EQ(CComObject<CFailing>::CreateInstance(&failing), E_OUTOFMEMORY);
  EXPECT_EQ(failing, nullptr);
  EXPECT_EQ(_Module.GetLockCount(), 0);
}

TEST_F(AtlModule, ClassObjects) {
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(_Module.GetClassObject(CLSID_Served, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  CComPtr<IClassFactory> again;
  ASSERT_EQ(_Module.GetClassObject(CLSID_Served, IID_IClassFactory, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(factory.p, again.p);  // made once, kept

  CComPtr<IUnknown> outer;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&outer)), S_OK);
  void* p = nullptr;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  outer.Release();

  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(_Module.GetLockCount(), 1);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(_Module.GetLockCount(), 0);

  CComPtr<IClassFactory> failing;
  ASSERT_EQ(_Module.GetClassObject(CLSID_Failing, IID_IClassFactory, reinterpret_cast<void**>(&failing)), S_OK);
  EXPECT_EQ(failing->CreateInstance(nullptr, IID_ICallback, &p), E_OUTOFMEMORY);

  EXPECT_EQ(_Module.GetClassObject(IID_IServed, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(AtlModule, RegistrationOfAProgramModule) {
  // Classes without a registry entry register as nothing; a program's own
  // module cannot be registered as a server that COM would start.
  EXPECT_EQ(_Module.RegisterServer(FALSE, &CLSID_Served), S_OK);
  EXPECT_EQ(_Module.RegisterServer(FALSE), E_NOTIMPL);
  EXPECT_EQ(_Module.RegisterServer(TRUE), E_NOTIMPL);
}

TEST(AtlModuleThreads, LockCountIsExactAcrossThreads) {
  CComModule module;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        module.Lock();
        if (i % 2) module.Unlock();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(module.GetLockCount(), 8 * 10000);
}

TEST(AtlModuleThreads, MultiThreadedObjectsCountExactly) {
  _Module.Init(ObjectMap, nullptr);
  CComObject<CServed>* object = nullptr;
  ASSERT_EQ(CComObject<CServed>::CreateInstance(&object), S_OK);
  object->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(object->m_dwRef, 1);
  object->Release();
  EXPECT_EQ(_Module.GetLockCount(), 0);
  _Module.Term();
}

}  // namespace
