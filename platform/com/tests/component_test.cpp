#include "com/component.h"

#include <gtest/gtest.h>

#include "com/comptr.h"
#include "kernel/test_prefix.h"
#include "registry_util.h"
#include "test_util.h"

namespace {

using qv::com::ComPtr;
using qv::com::test::GetClassesValue;
using qv::com::test::SetClassesValue;

QV_DEFINE_GUID(CLSID_Widget, 0x7C0A0001, 0xAAAA, 0xBBBB, 0xCC, 0xCC, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0x01);
QV_DEFINE_GUID(CLSID_Broken, 0x7C0A0002, 0xAAAA, 0xBBBB, 0xCC, 0xCC, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0x02);
QV_DEFINE_GUID(IID_IWidget, 0x7C0A0010, 0xAAAA, 0xBBBB, 0xCC, 0xCC, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0x10);
QV_DEFINE_GUID(IID_IPart, 0x7C0A0011, 0xAAAA, 0xBBBB, 0xCC, 0xCC, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0x11);

struct IWidget : public IUnknown {
  virtual LONG Value() = 0;

 protected:
  ~IWidget() = default;
};
struct IPart : public IUnknown {
  virtual LONG Part() = 0;

 protected:
  ~IPart() = default;
};

int g_widgets = 0;

class Widget : public IWidget, public IPart {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() {
    static constexpr qv::com::InterfaceEntry table[] = {qv::com::Interface<Widget, IWidget>(IID_IWidget),
                                                         qv::com::Interface<Widget, IPart>(IID_IPart)};
    return table;
  }
  Widget() { ++g_widgets; }
  ~Widget() { --g_widgets; }
  HRESULT FinalConstruct() {
    value_ = 42;
    return S_OK;
  }
  LONG Value() override { return value_; }
  LONG Part() override { return 7; }

 private:
  LONG value_ = 0;
};

// Its FinalConstruct fails: the object must go again.
class Broken : public Widget {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() {
    static constexpr qv::com::InterfaceEntry table[] = {qv::com::Interface<Broken, IWidget>(IID_IWidget)};
    return table;
  }
  HRESULT FinalConstruct() { return E_OUTOFMEMORY; }
};

const qv::com::ComponentClass kClasses[] = {
    qv::com::ComponentClass::Of<Widget>(CLSID_Widget, "QVTest.Widget", "Widget", "Both"),
    qv::com::ComponentClass::Of<Broken>(CLSID_Broken)};

TEST(Component, ClassObjectsCreateObjects) {
  qv::com::ComponentModule module(kClasses);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(module.GetClassObject(CLSID_Widget, IID_IClassFactory, factory.put_void()), S_OK);
  ComPtr<IWidget> widget;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IWidget, widget.put_void()), S_OK);
  EXPECT_EQ(widget->Value(), 42);
  ComPtr<IPart> part;
  ASSERT_EQ(widget->QueryInterface(IID_IPart, part.put_void()), S_OK);
  EXPECT_EQ(part->Part(), 7);
  // IUnknown is the first interface, the same from every interface.
  ComPtr<IUnknown> a, b;
  ASSERT_EQ(widget->QueryInterface(IID_IUnknown, a.put_void()), S_OK);
  ASSERT_EQ(part->QueryInterface(IID_IUnknown, b.put_void()), S_OK);
  EXPECT_EQ(a.get(), b.get());
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(widget->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  IUnknown* outer = widget.get();
  void* p = nullptr;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &p), E_NOINTERFACE);
  EXPECT_EQ(g_widgets, 1);
}

TEST(Component, LockCountFollowsObjectsAndClassObjects) {
  qv::com::ComponentModule module(kClasses);
  EXPECT_EQ(module.CanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(module.GetClassObject(CLSID_Widget, IID_IClassFactory, factory.put_void()), S_OK);
  EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
  ComPtr<IWidget> widget;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IWidget, widget.put_void()), S_OK);
  EXPECT_EQ(module.LockCount(), 2);
  factory.reset();
  EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
  widget.reset();
  EXPECT_EQ(module.CanUnloadNow(), S_OK);

  ASSERT_EQ(module.GetClassObject(CLSID_Widget, IID_IClassFactory, factory.put_void()), S_OK);
  factory->LockServer(TRUE);
  factory.reset();
  EXPECT_EQ(module.LockCount(), 1);
  module.Unlock();
  EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(Component, FailedConstructionLeavesNothing) {
  qv::com::ComponentModule module(kClasses);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(module.GetClassObject(CLSID_Broken, IID_IClassFactory, factory.put_void()), S_OK);
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IWidget, &p), E_OUTOFMEMORY);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(g_widgets, 0);
  factory.reset();
  EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(Component, UnknownClass) {
  qv::com::ComponentModule module(kClasses);
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(module.GetClassObject(IID_IWidget, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);
}

TEST(Component, RegistrationKeys) {
  qv::ScopedTestPrefix prefix;
  ASSERT_EQ(qv::com::RegisterInprocServer(CLSID_Widget, "C:\\Lib\\widget.dll", "QVTest.Widget", "Widget", "Both"),
            S_OK);
  std::string key = "CLSID\\" + qv::com::GuidToString(CLSID_Widget);
  EXPECT_EQ(GetClassesValue(key + "\\InprocServer32"), "C:\\Lib\\widget.dll");
  EXPECT_EQ(GetClassesValue(key + "\\InprocServer32", "ThreadingModel"), "Both");
  EXPECT_EQ(GetClassesValue("QVTest.Widget"), "Widget");

  // A ProgID another class took over since is left alone.
  ASSERT_TRUE(SetClassesValue("QVTest.Widget\\CLSID", nullptr, qv::com::GuidToString(CLSID_Broken)));
  EXPECT_EQ(qv::com::UnregisterInprocServer(CLSID_Widget, "QVTest.Widget"), S_OK);
  EXPECT_EQ(GetClassesValue(key), "<missing>");
  EXPECT_EQ(GetClassesValue("QVTest.Widget\\CLSID"), qv::com::GuidToString(CLSID_Broken));
  // Unregistering what is not there succeeds.
  EXPECT_EQ(qv::com::UnregisterInprocServer(CLSID_Widget, nullptr), S_OK);
}

TEST(Component, PathOfAProgramOutsideThePrefixIsItsHostPath) {
  qv::ScopedTestPrefix prefix;
  std::string path = qv::com::LibraryPathOf(reinterpret_cast<const void*>(&g_widgets));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
