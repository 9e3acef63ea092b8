/*
 * Serves a scriptable renderer through COM and logs what it is told. ResetTestRenderers must run
 * first: it registers a window class and two static factories, after which code under test can
 * create renderers by class id. The renderers share one global script, from which they take their
 * results and sizes and to which they append their calls, so a test sets Script() beforehand and
 * reads the log afterwards. The registry helper can name one of these class ids as the renderer
 * for a role and puts the old value back at the end of the scope.
 */
#include "test_renderer.h"

#include <atomic>

#include "com/comptr.h"
#include "com/objbase.h"
#include "registry/COXRegistry.h"
#include "user/winuser.h"

namespace qv::display::test {

namespace {

// Shared by the renderers rather than held by each one, so calls made to two of them are
// interleaved in one log.
TestRendererScript g_script;

// A null string is logged as "(null)", which keeps it apart from an empty one, logged as nothing
// after the colon.
std::string Text(BSTR b) { return b ? std::string(CString(b, static_cast<int>(SysStringLen(b)))) : std::string("(null)"); }

class TestRenderer : public IQVHabilleur, public IQVHabilleur2 {
 public:
  explicit TestRenderer(bool second) : m_second(second) {
    ++g_script.living;
    ++g_script.created;
  }
  virtual ~TestRenderer() {
    // The window may already have been destroyed along with its parent, hence the IsWindow test.
    if (m_window && ::IsWindow(m_window)) ::DestroyWindow(m_window);
    --g_script.living;
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // IUnknown can be reached through both bases, so it is always answered through IQVHabilleur.
    // COM asks that an object give the same IUnknown pointer each time.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IQVHabilleur))
      *ppv = static_cast<IQVHabilleur*>(this);
    else if (m_second && IsEqualIID(riid, IID_IQVHabilleur2))
      *ppv = static_cast<IQVHabilleur2*>(this);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The count is copied first because the object, m_refs included, is gone after delete.
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  HRESULT SetItemDescription(IQVItemDescription* item) override {
    g_script.calls.push_back(item ? "SetItemDescription" : "SetItemDescription:null");
    return S_OK;
  }
  HRESULT SetSoundManager(IQVSoundManager* manager) override {
    g_script.calls.push_back(manager ? "SetSoundManager" : "SetSoundManager:null");
    // Noted even when soundResult is a failure, so a test can tell a refused manager from one that
    // was not offered.
    g_script.soundGiven = manager != nullptr;
    return g_script.soundResult;
  }
  HRESULT Unused09() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT SetRegistryKey(BSTR key) override {
    g_script.calls.push_back("SetRegistryKey:" + Text(key));
    return S_OK;
  }
  HRESULT CreateWindowAtl(LONG place, HWND parent, SHORT x, SHORT y, SHORT w, SHORT h) override {
    // The call is logged before the scripted failure is looked at, so a failed attempt still
    // appears. The position is left out: a window of 640 by 480 at place 0 gives
    // "CreateWindowAtl:0,640x480".
    g_script.calls.push_back("CreateWindowAtl:" + std::to_string(place) + "," + std::to_string(w) + "x" +
                             std::to_string(h));
    if (g_script.windowResult != S_OK) return g_script.windowResult;
    // The window class exists only once ResetTestRenderers has run; without it creation fails and
    // the caller gets E_FAIL.
    m_window = ::CreateWindowExA(0, "QVTestRenderer", "test", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr,
                                 nullptr, nullptr);
    return m_window ? S_OK : E_FAIL;
  }
  HRESULT ResizeWindow(SHORT* x, SHORT* y, SHORT* w, SHORT* h) override {
    g_script.calls.push_back("ResizeWindow:" + std::to_string(*x) + "," + std::to_string(*y) + "," +
                             std::to_string(*w) + "x" + std::to_string(*h));
    if (m_window) ::MoveWindow(m_window, *x, *y, *w, *h, TRUE);
    return S_OK;
  }
  HRESULT UpdateLayout() override {
    g_script.calls.push_back("UpdateLayout");
    return S_OK;
  }
  HRESULT LoadDocument(BSTR text) override {
    g_script.calls.push_back("LoadDocument:" + Text(text));
    return S_OK;
  }
  HRESULT SetBrowser(IQVViewerAutomation* browser) override {
    g_script.calls.push_back(browser ? "SetBrowser" : "SetBrowser:null");
    return S_OK;
  }
  HRESULT SetTitle(BSTR title) override {
    g_script.calls.push_back("SetTitle:" + Text(title));
    return S_OK;
  }
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT Unused19() override { return E_NOTIMPL; }
  HRESULT SetContentServer(IQVContentServer*) override { return S_OK; }
  HRESULT Unused21() override { return E_NOTIMPL; }
  HRESULT GetCopyText(BSTR* text) override {
    if (text) *text = nullptr;
    return S_FALSE;
  }
  HRESULT GetPreferredSize(LONG* w, LONG* h) override {
    // The incoming width is read before it is overwritten. With preferredWidth -1 and fixedWidth
    // 320, a call with *w = 0 answers -1, and a second call with that -1 answers 320.
    g_script.calls.push_back("GetPreferredSize");
    // A renderer of fixed size answers a width of -1, and its size when
    // asked again with that -1.
    const bool fixed = g_script.preferredWidth == -1 && *w == -1;
    *w = fixed ? g_script.fixedWidth : g_script.preferredWidth;
    *h = fixed ? g_script.fixedHeight : g_script.preferredHeight;
    return S_OK;
  }
  HRESULT DrawPage(HDC, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetPageCount(LONG, LONG, LONG* count) override {
    if (count) *count = 0;
    return S_FALSE;
  }
  HRESULT Unused26() override { return E_NOTIMPL; }
  HRESULT RefreshOptions() override {
    g_script.calls.push_back("RefreshOptions");
    return S_OK;
  }

  HRESULT SetState(BSTR state) override {
    g_script.calls.push_back("SetState:" + Text(state));
    m_state = Text(state);
    return S_OK;
  }
  // Returns a newly allocated string, which the caller must free. This call is not logged.
  HRESULT GetState(BSTR* state) override {
    *state = CString(m_state.c_str()).AllocSysString();
    return S_OK;
  }
  HRESULT SetItemId(LONG idl) override {
    g_script.calls.push_back("SetItemId:" + std::to_string(idl));
    return S_OK;
  }
  HRESULT SetSkinFolder(BSTR folder) override {
    g_script.calls.push_back("SetSkinFolder:" + Text(folder));
    return S_OK;
  }
  // Not logged either, so tests that compare the whole call list do not see it.
  HRESULT GetResourceNeeds(LONG* kind, LONG* percent) override {
    *kind = g_script.resourceKind;
    *percent = g_script.resourcePercent;
    return S_OK;
  }

 private:
  // When false, QueryInterface refuses IQVHabilleur2 although the class implements it, which gives
  // callers a renderer with the first interface only.
  bool m_second;
  // Starts at 1 for the code that creates the object; Factory::CreateInstance gives that reference
  // back.
  std::atomic<ULONG> m_refs{1};
  HWND m_window = nullptr;
  std::string m_state;
};

class Factory : public IClassFactory {
 public:
  explicit Factory(bool second) : m_second(second) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // The factories are static objects, so the counts are constants and nothing is deleted. That is
  // also why QueryInterface hands out a pointer without calling AddRef.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Tested before the object is made, so a scripted failure leaves both living and created
    // unchanged.
    if (g_script.failCreate) return E_OUTOFMEMORY;
    auto* r = new TestRenderer(m_second);
    // On success the count goes from 1 to 2 and the Release below leaves the caller's one. If the
    // interface is refused, that Release deletes the renderer: living drops back, but created
    // still counts it.
    const HRESULT hr = r->QueryInterface(riid, ppv);
    r->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  bool m_second;
};

Factory g_withSecond(true), g_plain(false);

}  // namespace

TestRendererScript& Script() { return g_script; }

void ResetTestRenderers() {
  // The initialiser runs on the first call only. The registrations last until the program ends, so
  // the cookies that would revoke them are not kept.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.lpszClassName = "QVTestRenderer";
    ::RegisterClassA(&wc);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_TestRenderer, &g_withSecond, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_TestRendererPlain, &g_plain, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    return true;
  }();
  (void)registered;
  // Renderers still alive will decrease this count when they go. If it were cleared with the rest
  // while one was alive, its destructor would bring it to -1.
  const int living = g_script.living;
  g_script = TestRendererScript();
  g_script.living = living;
}

CString ClassText(REFCLSID clsid) {
  // A class id with its braces takes 38 characters, 39 with the final null.
  OLECHAR text[40] = {};
  StringFromGUID2(clsid, text, 40);
  return CString(text);
}

ScopedRegValue::ScopedRegValue(const char* key, const char* name, const CString& value) : m_key(key), m_name(name) {
  COXRegistry reg;
  // The old value is read before anything is written. If the key or the value is missing, m_had
  // stays false and the destructor deletes instead of restoring.
  if (reg.Open(HKEY_LOCAL_MACHINE, key, KEY_READ)) m_had = reg.GetStringValue(name, m_old);
  COXRegistry w;
  if (w.Create(HKEY_LOCAL_MACHINE, key)) {
    if (value.IsEmpty())
      w.DeleteValue(name);
    else
      w.SetStringValue(name, value);
  }
}

// Only the value is put back; a key made by the constructor stays. Two objects on the same value
// must end in reverse order, as nested scopes do, or the wrong value is left.
ScopedRegValue::~ScopedRegValue() {
  COXRegistry w;
  if (!w.Create(HKEY_LOCAL_MACHINE, m_key.c_str())) return;
  if (m_had)
    w.SetStringValue(m_name.c_str(), m_old.c_str());
  else
    w.DeleteValue(m_name.c_str());
}

}  // namespace qv::display::test
