#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "atl/atlbase.h"

namespace {

QV_DEFINE_GUID(IID_IThing, 0x9A1C0010, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10);

struct IThing : public IUnknown {
  virtual int Value() = 0;

 protected:
  ~IThing() = default;
};

class Thing final : public IThing {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IThing)) {
      *ppv = static_cast<IThing*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  int Value() override { return 3; }
  ULONG refs = 1;
};

TEST(CComPtr, CountsReferences) {
  Thing thing;
  {
    CComPtr<IThing> a(&thing);
    EXPECT_EQ(thing.refs, 2u);
    CComPtr<IThing> b = a;
    EXPECT_EQ(thing.refs, 3u);
    CComPtr<IThing> c(std::move(b));
    EXPECT_EQ(thing.refs, 3u);
    EXPECT_TRUE(!b);
    EXPECT_EQ(c->Value(), 3);
    a = nullptr;
    EXPECT_EQ(thing.refs, 2u);
    IThing* copy = nullptr;
    EXPECT_EQ(c.CopyTo(&copy), S_OK);
    EXPECT_EQ(thing.refs, 3u);
    copy->Release();
    IThing* raw = c.Detach();
    EXPECT_EQ(thing.refs, 2u);
    a.Attach(raw);
    EXPECT_EQ(thing.refs, 2u);
    EXPECT_TRUE(a.IsEqualObject(&thing));
  }
  EXPECT_EQ(thing.refs, 1u);

  CComQIPtr<IThing, &IID_IThing> q(static_cast<IUnknown*>(&thing));
  EXPECT_EQ(q->Value(), 3);
  q.Release();
  EXPECT_EQ(thing.refs, 1u);
}

TEST(CComBSTR, TextFromNarrowAndWide) {
  CComBSTR narrow("caf\xE9");  // cp1252
  EXPECT_EQ(narrow.Length(), 4u);
  EXPECT_TRUE(narrow == u"caf\u00E9");
  CComBSTR wide(u"abc");
  wide.Append(u"def");
  wide += CComBSTR("!");
  EXPECT_TRUE(wide == u"abcdef!");
  wide.Append("\x80");  // the euro sign
  EXPECT_EQ(wide.m_str[7], u'\u20AC');

  CComBSTR copy = wide;
  EXPECT_NE(copy.m_str, wide.m_str);
  EXPECT_TRUE(copy == wide);
  BSTR out = nullptr;
  EXPECT_EQ(copy.CopyTo(&out), S_OK);
  EXPECT_EQ(SysStringLen(out), 8u);
  SysFreeString(out);

  CComBSTR sized(3, u"xyzw");
  EXPECT_TRUE(sized == u"xyz");
  CComBSTR empty;
  EXPECT_TRUE(!empty);
  EXPECT_TRUE(empty == u"");  // null and empty read alike
  empty.Append(u"");
  EXPECT_FALSE(!empty);

  BSTR detached = copy.Detach();
  EXPECT_TRUE(!copy);
  copy.Attach(detached);
  EXPECT_TRUE(copy == wide);
  copy.Empty();
  EXPECT_TRUE(!copy);
}

TEST(CComBSTR, OutParameter) {
  CComBSTR text;
  BSTR* slot = &text;
  *slot = SysAllocString(u"filled");
  EXPECT_TRUE(text == u"filled");
}

TEST(CComVariant, ValuesAndConversion) {
  CComVariant i(42);
  EXPECT_EQ(i.vt, VT_I4);
  CComVariant l(42L);
  EXPECT_EQ(l.vt, VT_I4);
  EXPECT_TRUE(i == l);
  CComVariant b(true);
  EXPECT_EQ(b.vt, VT_BOOL);
  EXPECT_EQ(b.boolVal, VARIANT_TRUE);
  CComVariant s(static_cast<short>(150));
  EXPECT_EQ(s.vt, VT_I2);
  CComVariant d(0.5);
  EXPECT_EQ(d.vt, VT_R8);
  CComVariant text("12");
  EXPECT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(text.ChangeType(VT_I4), S_OK);
  EXPECT_EQ(text.lVal, 12);
  EXPECT_EQ(text.ChangeType(VT_BSTR, &d), S_OK);
  EXPECT_TRUE(text == CComVariant(u"0.5"));
  EXPECT_FALSE(text == CComVariant(u"0.50"));

  CComVariant copy = text;
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  copy = 7;
  EXPECT_EQ(copy.vt, VT_I4);
  copy = "again";
  EXPECT_EQ(copy.vt, VT_BSTR);

  VARIANT raw;
  VariantInit(&raw);
  EXPECT_EQ(copy.Detach(&raw), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_EQ(raw.vt, VT_BSTR);
  EXPECT_EQ(copy.Attach(&raw), S_OK);
  EXPECT_EQ(raw.vt, VT_EMPTY);
  EXPECT_EQ(copy.vt, VT_BSTR);

  BSTR withNul = SysAllocStringLen(u"a\0b", 3);
  CComVariant whole(withNul);
  EXPECT_EQ(SysStringLen(whole.bstrVal), 3u);
  SysFreeString(withNul);
}

TEST(CComVariant, HoldsInterfaces) {
  Thing thing;
  {
    CComVariant v(static_cast<IUnknown*>(&thing));
    EXPECT_EQ(thing.refs, 2u);
    CComVariant w(v);
    EXPECT_EQ(thing.refs, 3u);
    w = 1;
    EXPECT_EQ(thing.refs, 2u);
  }
  EXPECT_EQ(thing.refs, 1u);
}

TEST(CComCriticalSection, OwnerReentersOthersWait) {
  // The owner enters again without blocking itself. A deadlock would never
  // end, so the owner runs on a thread of its own, checked within a limit.
  auto cs = std::make_shared<CComAutoCriticalSection>();
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> reentered = done->get_future();
  std::thread([cs, done] {
    cs->Lock();
    cs->Lock();
    cs->Unlock();
    cs->Unlock();
    done->set_value();
  }).detach();
  ASSERT_EQ(reentered.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the owner blocked itself";

  // Another thread enters only when the owner has left every level.
  std::atomic<bool> entered{false};
  cs->Lock();
  cs->Lock();
  std::thread other([&] {
    cs->Lock();
    entered = true;
    cs->Unlock();
  });
  cs->Unlock();
  EXPECT_FALSE(entered.load());
  cs->Unlock();
  other.join();
  EXPECT_TRUE(entered.load());
}

}  // namespace
