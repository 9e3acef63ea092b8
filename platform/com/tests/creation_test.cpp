#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "com/comptr.h"
#include "com/ole2.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "registry_util.h"
#include "test_util.h"
#include "testcomponent.h"

namespace fs = std::filesystem;

namespace {

using qv::com::ComPtr;
using qv::com::test::Counted;
using qv::com::test::GetClassesValue;
using qv::com::test::SetClassesValue;

QV_DEFINE_GUID(CLSID_Served, 0x5E7A0001, 0x1111, 0x2222, 0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44);
QV_DEFINE_GUID(CLSID_Unknown, 0x5E7A0002, 0x1111, 0x2222, 0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44);

// A class object of the process; its objects are Counted.
class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    ++created;
    auto* object = new Counted(&alive);
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

  ULONG refs = 1;
  int created = 0;
  int alive = 0;
};

// Runs f in a thread that entered a single-threaded apartment.
template <class F>
void InApartment(F f) {
  std::thread t([&] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    f();
    CoUninitialize();
  });
  t.join();
}

HRESULT Create(REFCLSID clsid, DWORD context) {
  IUnknown* p = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, context, IID_IUnknown, reinterpret_cast<void**>(&p));
  if (p) p->Release();
  return hr;
}

TEST(Creation, ClassRegisteredByTheProcess) {
  qv::ScopedTestPrefix prefix;
  Factory factory;
  InApartment([&] {
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Served, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(factory.refs, 2u);
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER), S_OK);
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_ALL), S_OK);
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_LOCAL_SERVER), S_OK);
    // Registered as a local server: an in-process request looks in the registry.
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_INPROC_SERVER), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(factory.created, 3);
    EXPECT_EQ(factory.alive, 0);

    IUnknown* outer = &factory;
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Served, outer, CLSCTX_ALL, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.refs, 1u);
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_ALL), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  });
}

TEST(Creation, SingleUseAndSuspendedRegistrations) {
  qv::ScopedTestPrefix prefix;
  Factory factory;
  InApartment([&] {
    DWORD single = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Served, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &single), S_OK);
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_ALL), S_OK);
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_ALL), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoRevokeClassObject(single), S_OK);

    DWORD suspended = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Served, &factory, CLSCTX_LOCAL_SERVER,
                                    REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED, &suspended),
              S_OK);
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_ALL), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoResumeClassObjects(), S_OK);
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_ALL), S_OK);
    EXPECT_EQ(CoRevokeClassObject(suspended), S_OK);
  });
  EXPECT_EQ(factory.refs, 1u);
}

TEST(Creation, LeavingTheApartmentRevokesItsClassObjects) {
  qv::ScopedTestPrefix prefix;
  Factory factory;
  InApartment([&] {
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Served, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  });
  EXPECT_EQ(factory.refs, 1u);
  InApartment([&] { EXPECT_EQ(Create(CLSID_Served, CLSCTX_ALL), REGDB_E_CLASSNOTREG); });

  // The multithreaded apartment keeps them until its last thread leaves.
  std::atomic<int> step{0};
  std::thread keeper([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    step = 1;
    while (step != 2) std::this_thread::yield();
    EXPECT_EQ(Create(CLSID_Served, CLSCTX_LOCAL_SERVER), S_OK);
    CoUninitialize();
  });
  while (step != 1) std::this_thread::yield();
  std::thread registrar([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Served, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    CoUninitialize();
  });
  registrar.join();
  EXPECT_EQ(factory.refs, 2u);
  step = 2;
  keeper.join();
  EXPECT_EQ(factory.refs, 1u);
}

TEST(Creation, UnknownClassIsNotRegistered) {
  qv::ScopedTestPrefix prefix;
  InApartment([&] {
    EXPECT_EQ(Create(CLSID_Unknown, CLSCTX_INPROC_SERVER), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(Create(CLSID_Unknown, CLSCTX_ALL), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(Create(CLSID_Unknown, 0), E_INVALIDARG);
    CLSID clsid = CLSID_Served;
    EXPECT_EQ(CLSIDFromProgID(u"No.Such.Class", &clsid), CO_E_CLASSSTRING);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
    EXPECT_EQ(CLSIDFromString(u"No.Such.Class", &clsid), CO_E_CLASSSTRING);
  });
}

// The test component copied into the prefix as C:\Components\qvtestcomp.so.
class ComponentInPrefix : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path target = prefix_.host("C:\\Components\\qvtestcomp.so");
    fs::create_directories(target.parent_path());
    fs::copy_file(QV_TEST_COMPONENT, target, fs::copy_options::overwrite_existing);
  }

  // Loads the library as a program would and calls one of its exports.
  HRESULT CallExport(const char* name) {
    HMODULE module = LoadLibraryA(kLibrary);
    if (!module) return E_FAIL;
    auto function = reinterpret_cast<LPFNDLLREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    HRESULT hr = function ? function() : E_NOTIMPL;
    FreeLibrary(module);
    return hr;
  }

  bool Loaded() { return GetModuleHandleA(kLibrary) != nullptr; }

  static constexpr const char* kLibrary = "C:\\Components\\qvtestcomp.dll";
  qv::ScopedTestPrefix prefix_;
};

TEST_F(ComponentInPrefix, RegistersItselfWithItsWindowsPath) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  std::string key = "CLSID\\" + qv::com::GuidToString(CLSID_TestCounter);
  EXPECT_EQ(GetClassesValue(key + "\\InprocServer32"), "C:\\Components\\qvtestcomp.dll");
  EXPECT_EQ(GetClassesValue(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(GetClassesValue(key), "QV test counter");
  EXPECT_EQ(GetClassesValue(key + "\\ProgID"), TEST_COUNTER_PROGID);
  EXPECT_EQ(GetClassesValue(std::string(TEST_COUNTER_PROGID) + "\\CLSID"), qv::com::GuidToString(CLSID_TestCounter));
  std::string key2 = "CLSID\\" + qv::com::GuidToString(CLSID_TestCounter2);
  EXPECT_EQ(GetClassesValue(key2 + "\\InprocServer32"), "C:\\Components\\qvtestcomp.dll");
  EXPECT_EQ(GetClassesValue(key2 + "\\ProgID"), "<missing>");

  ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
  EXPECT_EQ(GetClassesValue(key + "\\InprocServer32"), "<missing>");
  EXPECT_EQ(GetClassesValue(std::string(TEST_COUNTER_PROGID) + "\\CLSID"), "<missing>");
  EXPECT_EQ(GetClassesValue(key2), "<missing>");
}

TEST_F(ComponentInPrefix, LibraryNamedWithLibPrefix) {
  fs::create_directories(prefix_.host("C:\\Other"));
  fs::copy_file(QV_TEST_COMPONENT, prefix_.host("C:\\Other\\libqvcounter.so"));
  HMODULE module = LoadLibraryA("C:\\Other\\qvcounter.dll");
  ASSERT_NE(module, nullptr);
  auto reg = reinterpret_cast<LPFNDLLREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg(), S_OK);
  FreeLibrary(module);
  std::string key = "CLSID\\" + qv::com::GuidToString(CLSID_TestCounter) + "\\InprocServer32";
  EXPECT_EQ(GetClassesValue(key), "C:\\Other\\qvcounter.dll");
  InApartment([&] { EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_INPROC_SERVER), S_OK); });
}

TEST_F(ComponentInPrefix, CreatesObjectsOfARegisteredLibrary) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  InApartment([&] {
    for (DWORD context : {DWORD{CLSCTX_INPROC_SERVER}, DWORD{CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER},
                          DWORD{CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER}}) {
      SCOPED_TRACE(context);
      ComPtr<ITestCounter> counter;
      ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, context, IID_ITestCounter, counter.put_void()), S_OK);
      LONG total = 0;
      EXPECT_EQ(counter->Add(5, &total), S_OK);
      EXPECT_EQ(counter->Add(2, &total), S_OK);
      EXPECT_EQ(total, 7);

      // The same object through its dispatch interface.
      VARIANT arg;
      VariantInit(&arg);
      arg.vt = VT_I4;
      arg.lVal = 10;
      DISPPARAMS params{&arg, nullptr, 1, 0};
      VARIANT result;
      VariantInit(&result);
      EXPECT_EQ(counter->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
      EXPECT_EQ(result.vt, VT_I4);
      EXPECT_EQ(result.lVal, 17);
    }
    // Not a local server: there is none.
    EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_LOCAL_SERVER), REGDB_E_CLASSNOTREG);

    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"QVTest.Counter.1", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TestCounter));
    EXPECT_EQ(CLSIDFromString(u"qvtest.counter.1", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TestCounter));
  });
}

TEST_F(ComponentInPrefix, UnusedLibraryIsFreed) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  InApartment([&] {
    ComPtr<ITestCounter> counter;
    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, counter.put_void()),
              S_OK);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded());  // an object lives
    counter.reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded());

    // A class object and a server lock keep it too.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.put_void()),
              S_OK);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.reset();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded());
    ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.put_void()),
              S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory.reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded());

    // And it loads again when needed.
    EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_INPROC_SERVER), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded());
  });
}

// A loaded server is found in the table, not loaded again: its file may
// even be gone (Windows would not let it go). Once freed, it must be there.
TEST_F(ComponentInPrefix, ALoadedServerIsNotLoadedAgain) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  InApartment([&] {
    ComPtr<ITestCounter> counter;
    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, counter.put_void()),
              S_OK);
    const fs::path file = prefix_.host("C:\\Components\\qvtestcomp.so");
    const fs::path aside = file.string() + ".aside";
    fs::rename(file, aside);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_INPROC_SERVER), S_OK) << i;
    counter.reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded());
    EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_INPROC_SERVER), CO_E_DLLNOTFOUND);
    fs::rename(aside, file);
    EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_INPROC_SERVER), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded());
  });
}

TEST_F(ComponentInPrefix, FreeingWaitsForTheDelay) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  qv::clock::use_virtual(true);
  std::thread mta([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_INPROC_SERVER), S_OK);
    CoFreeUnusedLibraries();  // outside a single-threaded apartment: ten minutes
    EXPECT_TRUE(Loaded());
    qv::clock::advance(10 * 60 * 1000 - 1);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded());
    qv::clock::advance(1);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded());

    EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_INPROC_SERVER), S_OK);
    CoFreeUnusedLibrariesEx(1000, 0);
    qv::clock::advance(600);
    // Using the library again starts the wait anew.
    EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_INPROC_SERVER), S_OK);
    CoFreeUnusedLibrariesEx(1000, 0);
    qv::clock::advance(600);
    CoFreeUnusedLibrariesEx(1000, 0);
    EXPECT_TRUE(Loaded());
    qv::clock::advance(400);
    CoFreeUnusedLibrariesEx(1000, 0);
    EXPECT_FALSE(Loaded());
    CoUninitialize();
  });
  mta.join();
  qv::clock::use_virtual(false);
}

TEST_F(ComponentInPrefix, ConcurrentCreationAndFreeing) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  std::atomic<int> failures{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> creators;
  for (int t = 0; t < 4; ++t)
    creators.emplace_back([&] {
      ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      for (int i = 0; i < 100; ++i) {
        ComPtr<ITestCounter> counter;
        if (FAILED(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter,
                                    counter.put_void()))) {
          ++failures;
          continue;
        }
        LONG total = 0;
        if (FAILED(counter->Add(1, &total)) || total != 1) ++failures;
      }
      CoUninitialize();
    });
  std::thread freer([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    while (!done) CoFreeUnusedLibraries();
    CoUninitialize();
  });
  for (auto& t : creators) t.join();
  done = true;
  freer.join();
  EXPECT_EQ(failures.load(), 0);
  InApartment([&] { CoFreeUnusedLibraries(); });
  EXPECT_FALSE(Loaded());
}

TEST_F(ComponentInPrefix, UnregisteredLibraryIsNotFound) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
  InApartment([&] { EXPECT_EQ(Create(CLSID_TestCounter, CLSCTX_ALL), REGDB_E_CLASSNOTREG); });
}

TEST(Creation, BadLibraries) {
  qv::ScopedTestPrefix prefix;
  struct Case {
    const char* name;
    const char* inproc;  // null: no InprocServer32 key
    HRESULT expect;
  };
  prefix.write("C:\\Components\\notalibrary.so", "this is text, not code");
  fs::copy_file(QV_TEST_NOEXPORT, prefix.host("C:\\Components\\noexport.so"));
  const Case cases[] = {
      {"no server key", nullptr, REGDB_E_CLASSNOTREG},
      {"empty path", "", REGDB_E_CLASSNOTREG},
      {"missing file", "C:\\Components\\missing.dll", CO_E_DLLNOTFOUND},
      {"not a library", "C:\\Components\\notalibrary.dll", CO_E_ERRORINDLL},
      {"no DllGetClassObject", "C:\\Components\\noexport.dll", CO_E_ERRORINDLL},
  };
  InApartment([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string key = "CLSID\\" + qv::com::GuidToString(CLSID_Unknown);
      SHDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
      ASSERT_TRUE(SetClassesValue(key, nullptr, c.name));
      if (c.inproc) {
        ASSERT_TRUE(SetClassesValue(key + "\\InprocServer32", nullptr, c.inproc));
      }
      EXPECT_EQ(Create(CLSID_Unknown, CLSCTX_INPROC_SERVER), c.expect);
    }
  });
}

}  // namespace
