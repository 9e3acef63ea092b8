#include "com/dispatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_util.h"

namespace {

using qv::com::test::Bstr;
using qv::com::test::Text;
using qv::com::test::Var;

// A scriptable object shaped like the controls the viewer drives.
class Player final : public qv::com::DispatchImpl<Player> {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }

  static std::span<const qv::com::DispatchEntry> DispatchTable() {
    static constexpr qv::com::DispatchEntry table[] = {
        qv::com::Method<Player, &Player::Play>(112, u"Play"),
        qv::com::Method<Player, &Player::GotoFrame>(127, u"GotoFrame"),
        qv::com::PropGet<Player, &Player::get_Movie>(102, u"Movie"),
        qv::com::PropPut<Player, &Player::put_Movie>(102, u"Movie"),
        qv::com::PropGet<Player, &Player::get_Menu>(135, u"Menu"),
        qv::com::PropPut<Player, &Player::put_Menu>(135, u"Menu"),
        qv::com::Method<Player, &Player::SetVariable>(151, u"SetVariable"),
        qv::com::Method<Player, &Player::Find>(130, u"Find"),
        qv::com::Method<Player, &Player::Swap>(200, u"Swap"),
        qv::com::Method<Player, &Player::Load>(201, u"Load"),
        qv::com::Method<Player, &Player::Fails>(202, u"Fails"),
        qv::com::Handler<Player, &Player::Count>(203, u"Count", DISPATCH_METHOD),
    };
    return table;
  }

  HRESULT Play() {
    ++plays;
    return S_OK;
  }
  HRESULT GotoFrame(LONG frame) {
    this->frame = frame;
    return S_OK;
  }
  HRESULT get_Movie(BSTR* path) {
    *path = SysAllocString(movie.c_str());
    return S_OK;
  }
  HRESULT put_Movie(BSTR path) {
    movie = Text(path);
    return S_OK;
  }
  HRESULT get_Menu(bool* on) {
    *on = menu;
    return S_OK;
  }
  HRESULT put_Menu(bool on) {
    menu = on;
    return S_OK;
  }
  HRESULT SetVariable(LPCOLESTR name, LPCOLESTR value) {
    variables.emplace_back(name);
    variables.emplace_back(value);
    return S_OK;
  }
  // text, start position in/out, returns the found position.
  HRESULT Find(BSTR text, LONG* start, LONG* position) {
    *position = *start + static_cast<LONG>(SysStringLen(text));
    *start += 1;
    return S_OK;
  }
  // Swaps a text in place (in/out BSTR).
  HRESULT Swap(BSTR* text) {
    SysFreeString(*text);
    *text = SysAllocString(u"swapped");
    return S_OK;
  }
  // Byte data in a VARIANT, a format, returns a Boolean.
  HRESULT Load(const VARIANT& data, SHORT format, bool* loaded) {
    loadedVt = data.vt;
    loadedFormat = format;
    *loaded = data.vt == (VT_ARRAY | VT_UI1);
    return S_OK;
  }
  HRESULT Fails(BSTR* out) {
    *out = SysAllocString(u"discarded");  // a failing member's out value is not handed on
    return E_FAIL;
  }
  HRESULT Count(qv::com::DispatchCall& call) {
    if (call.Result()) {
      call.Result()->vt = VT_I4;
      call.Result()->lVal = static_cast<LONG>(call.Count());
    }
    return S_OK;
  }

  ULONG refs = 1;
  int plays = 0;
  LONG frame = 0;
  std::u16string movie;
  bool menu = true;
  std::vector<std::u16string> variables;
  VARTYPE loadedVt = VT_EMPTY;
  SHORT loadedFormat = 0;
};

// Arguments in call order; Invoke gets them reversed.
struct Args {
  std::vector<VARIANT> items;
  DISPID named = DISPID_PROPERTYPUT;
  explicit Args(std::vector<VARIANT> callOrder) : items(callOrder.rbegin(), callOrder.rend()) {}
  DISPPARAMS params() { return {items.empty() ? nullptr : items.data(), nullptr, static_cast<UINT>(items.size()), 0}; }
  DISPPARAMS put() { return {items.data(), &named, static_cast<UINT>(items.size()), 1}; }
};

VARIANT I4(LONG v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}
VARIANT Str(BSTR b) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_BSTR;
  r.bstrVal = b;
  return r;
}
VARIANT Ref(VARTYPE vt, void* p) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_BYREF | vt;
  r.byref = p;
  return r;
}

HRESULT Call(IDispatch* d, DISPID id, WORD flags, DISPPARAMS params, VARIANT* result = nullptr,
             UINT* argErr = nullptr) {
  return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, argErr);
}

TEST(Dispatch, MethodWithoutArguments) {
  Player p;
  Args none({});
  EXPECT_EQ(Call(&p, 112, DISPATCH_METHOD, none.params()), S_OK);
  EXPECT_EQ(p.plays, 1);
  // Late-bound callers often ask for a method or a property at once.
  Var result;
  EXPECT_EQ(Call(&p, 112, DISPATCH_METHOD | DISPATCH_PROPERTYGET, none.params(), &result), S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY);
  EXPECT_EQ(p.plays, 2);
}

TEST(Dispatch, ArgumentsAreConverted) {
  Player p;
  BSTR text = Bstr(u"127");
  Args a({Str(text)});
  EXPECT_EQ(Call(&p, 127, DISPATCH_METHOD, a.params()), S_OK);
  EXPECT_EQ(p.frame, 127);
  SysFreeString(text);

  LONG frame = 12;
  Args byref({Ref(VT_I4, &frame)});
  EXPECT_EQ(Call(&p, 127, DISPATCH_METHOD, byref.params()), S_OK);
  EXPECT_EQ(p.frame, 12);
}

TEST(Dispatch, BadCountsAndTypesAreReported) {
  Player p;
  Args none({});
  EXPECT_EQ(Call(&p, 127, DISPATCH_METHOD, none.params()), DISP_E_BADPARAMCOUNT);
  Args two({I4(1), I4(2)});
  EXPECT_EQ(Call(&p, 127, DISPATCH_METHOD, two.params()), DISP_E_BADPARAMCOUNT);

  BSTR name = Bstr(u"cit");
  BSTR word = Bstr(u"abc");
  Args mismatch({Str(name), Str(word), I4(3)});
  UINT argErr = 99;
  // Find(text, start byref, position): the second argument must be a reference.
  EXPECT_EQ(Call(&p, 130, DISPATCH_METHOD, mismatch.params(), nullptr, &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 1u);  // rgvarg index of the second of three arguments

  Args letters({Str(word)});
  argErr = 99;
  EXPECT_EQ(Call(&p, 127, DISPATCH_METHOD, letters.params(), nullptr, &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 0u);
  SysFreeString(name);
  SysFreeString(word);
}

TEST(Dispatch, UnknownMembersAndKinds) {
  Player p;
  Args none({});
  EXPECT_EQ(Call(&p, 999, DISPATCH_METHOD, none.params()), DISP_E_MEMBERNOTFOUND);
  Args one({I4(1)});
  // Play is a method, not a property.
  EXPECT_EQ(Call(&p, 112, DISPATCH_PROPERTYPUT, one.put()), DISP_E_MEMBERNOTFOUND);
  DISPPARAMS params = none.params();
  EXPECT_EQ(p.Invoke(112, IID_IDispatch, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

TEST(Dispatch, NamedArgumentsOnlyForPuts) {
  Player p;
  Args one({I4(1)});
  DISPID named = 5;
  DISPPARAMS params{one.items.data(), &named, 1, 1};
  EXPECT_EQ(p.Invoke(127, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), DISP_E_NONAMEDARGS);
}

TEST(Dispatch, PropertiesGetAndPut) {
  Player p;
  BSTR path = Bstr(u"C:\\movies\\home.swf");
  Args put({Str(path)});
  EXPECT_EQ(Call(&p, 102, DISPATCH_PROPERTYPUT, put.put()), S_OK);
  EXPECT_EQ(p.movie, u"C:\\movies\\home.swf");
  SysFreeString(path);

  Var result;
  Args none({});
  EXPECT_EQ(Call(&p, 102, DISPATCH_PROPERTYGET, none.params(), &result), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(Text(result.bstrVal), u"C:\\movies\\home.swf");

  VARIANT off;
  VariantInit(&off);
  off.vt = VT_BOOL;
  off.boolVal = VARIANT_FALSE;
  Args menu({off});
  EXPECT_EQ(Call(&p, 135, DISPATCH_PROPERTYPUT, menu.put()), S_OK);
  EXPECT_FALSE(p.menu);
  Var on;
  EXPECT_EQ(Call(&p, 135, DISPATCH_PROPERTYGET, none.params(), &on), S_OK);
  EXPECT_EQ(on.vt, VT_BOOL);
  EXPECT_EQ(on.boolVal, VARIANT_FALSE);
}

TEST(Dispatch, ByRefArgumentsAndReturnValue) {
  Player p;
  BSTR word = Bstr(u"abc");
  LONG start = 10;
  Var position;
  Args direct({Str(word), Ref(VT_I4, &start)});
  EXPECT_EQ(Call(&p, 130, DISPATCH_METHOD, direct.params(), &position), S_OK);
  EXPECT_EQ(start, 11);
  ASSERT_EQ(position.vt, VT_I4);
  EXPECT_EQ(position.lVal, 13);

  // The position given as a VARIANT by reference, as the text control takes it.
  VARIANT startVar;
  VariantInit(&startVar);
  startVar.vt = VT_I2;
  startVar.iVal = 20;
  Args viaVariant({Str(word), Ref(VT_VARIANT, &startVar)});
  Var position2;
  EXPECT_EQ(Call(&p, 130, DISPATCH_METHOD, viaVariant.params(), &position2), S_OK);
  EXPECT_EQ(position2.lVal, 23);
  EXPECT_EQ(startVar.vt, VT_I4);
  EXPECT_EQ(startVar.lVal, 21);

  // With the result given as an argument too.
  LONG out = 0;
  start = 0;
  Args all({Str(word), Ref(VT_I4, &start), Ref(VT_I4, &out)});
  EXPECT_EQ(Call(&p, 130, DISPATCH_METHOD, all.params()), S_OK);
  EXPECT_EQ(out, 3);
  SysFreeString(word);
}

TEST(Dispatch, InOutText) {
  Player p;
  BSTR text = Bstr(u"before");
  Args a({Ref(VT_BSTR, &text)});
  EXPECT_EQ(Call(&p, 200, DISPATCH_METHOD, a.params()), S_OK);
  EXPECT_EQ(Text(text), u"swapped");
  SysFreeString(text);

  VARIANT holder;
  VariantInit(&holder);
  holder.vt = VT_BSTR;
  holder.bstrVal = Bstr(u"before");
  Args b({Ref(VT_VARIANT, &holder)});
  EXPECT_EQ(Call(&p, 200, DISPATCH_METHOD, b.params()), S_OK);
  EXPECT_EQ(holder.vt, VT_BSTR);
  EXPECT_EQ(Text(holder.bstrVal), u"swapped");
  VariantClear(&holder);
}

TEST(Dispatch, VariantArgumentAndBooleanResult) {
  Player p;
  VARIANT data;
  VariantInit(&data);
  data.vt = VT_ARRAY | VT_UI1;
  data.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
  Args a({data, I4(4)});
  Var result;
  EXPECT_EQ(Call(&p, 201, DISPATCH_METHOD, a.params(), &result), S_OK);
  EXPECT_EQ(p.loadedVt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(p.loadedFormat, 4);
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_TRUE);
  VariantClear(&data);
}

TEST(Dispatch, TextArgumentsAreBorrowed) {
  Player p;
  BSTR name = Bstr(u"cit");
  Args a({Str(name), Str(nullptr)});
  EXPECT_EQ(Call(&p, 151, DISPATCH_METHOD, a.params()), S_OK);
  ASSERT_EQ(p.variables.size(), 2u);
  EXPECT_EQ(p.variables[0], u"cit");
  EXPECT_EQ(p.variables[1], u"");  // a null BSTR is an empty text
  SysFreeString(name);
}

TEST(Dispatch, FailedMembersHandNothingOn) {
  Player p;
  Var result;
  Args none({});
  EXPECT_EQ(Call(&p, 202, DISPATCH_METHOD, none.params(), &result), E_FAIL);
  EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST(Dispatch, RawHandlersSeeTheCall) {
  Player p;
  Args three({I4(1), I4(2), I4(3)});
  Var result;
  EXPECT_EQ(Call(&p, 203, DISPATCH_METHOD, three.params(), &result), S_OK);
  EXPECT_EQ(result.lVal, 3);
}

TEST(Dispatch, NamesAndTypeInformation) {
  Player p;
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"gotoframe")};
  DISPID id = 0;
  EXPECT_EQ(p.GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 127);
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Rewind")};
  EXPECT_EQ(p.GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  UINT count = 9;
  EXPECT_EQ(p.GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&p);
  EXPECT_EQ(p.GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
}

TEST(Dispatch, VariantEnumerator) {
  VARIANT items[3];
  for (int i = 0; i < 3; ++i) items[i] = I4(i + 1);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(qv::com::CreateEnumVARIANT(items, &e), S_OK);
  VARIANT got[2];
  ULONG fetched = 0;
  EXPECT_EQ(e->Next(2, got, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(got[1].lVal, 2);
  IEnumVARIANT* clone = nullptr;
  ASSERT_EQ(e->Clone(&clone), S_OK);
  EXPECT_EQ(e->Next(2, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(got[0].lVal, 3);
  EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
  EXPECT_EQ(got[0].lVal, 3);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(5), S_FALSE);
  clone->Release();
  e->Release();
}

}  // namespace
