// The exports that read the products' XML configuration files, compare
// version texts and remove a product of the translation family.

#include <charconv>
#include <cmath>
#include <climits>
#include <string>

#include "CFolderHelper.h"
#include "WindowClose.h"
#include "base/bstr.h"
#include "base/crt.h"
#include "base/codepage.h"
#include "com/objbase.h"
#include "com/ole2.h"
#include "com/oleauto.h"
#include "folderwalk/QVFolderWalk.h"
#include "kernel/winbase.h"
#include "registry/COXRegistry.h"
#include "textutil/QVVersions.h"
#include "utildalvigne/UtilDalvigneExports.h"
#include "xmldoc/xmldoc.h"

namespace {

constexpr REGSAM kKeyAccess = 0x2001F;
constexpr char kMakerKey[] = "SOFTWARE\\Brevanix";

// An interface pointer released when it goes.
template <class T>
class Ref {
 public:
  Ref() = default;
  ~Ref() { reset(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T** out() {
    reset();
    return &m_p;
  }
  void** out_void() { return reinterpret_cast<void**>(out()); }
  T* operator->() const { return m_p; }
  T* get() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void reset() {
    if (m_p) m_p->Release();
    m_p = nullptr;
  }

 private:
  T* m_p = nullptr;
};

class Bstr {
 public:
  explicit Bstr(const std::string& cp1252) {
    const std::u16string text = qv::cp1252_to_utf16(cp1252);
    m_b = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  ~Bstr() { ::SysFreeString(m_b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return m_b; }

 private:
  BSTR m_b;
};

std::string TagName(IXMLElement* element) {
  BSTR name = nullptr;
  if (FAILED(element->get_tagName(&name)) || !name) return {};
  std::string text = qv::utf16_to_cp1252(std::u16string_view(name, ::SysStringLen(name)));
  ::SysFreeString(name);
  return text;
}

bool SameText(const std::string& a, const char* b) { return _stricmp(a.c_str(), b) == 0; }

// A string attribute of an element; false when missing or of another type.
bool StringAttribute(IXMLElement* element, const char* name, std::string& value) {
  Bstr attribute(name);
  VARIANT v;
  ::VariantInit(&v);
  if (FAILED(element->getAttribute(attribute.get(), &v))) return false;
  const bool text = v.vt == VT_BSTR && v.bstrVal;
  if (text) value = qv::utf16_to_cp1252(std::u16string_view(v.bstrVal, ::SysStringLen(v.bstrVal)));
  ::VariantClear(&v);
  return text;
}

// A configuration file loaded through the system's XML document object,
// with its root element "Config".
class ConfigFile {
 public:
  bool Load(const char* path) {
    Ref<IUnknown> unknown;
    if (FAILED(::CoCreateInstance(CLSID_XMLDocument, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.out_void())) ||
        FAILED(::OleRun(unknown.get())) ||
        FAILED(unknown->QueryInterface(IID_IXMLDocument, m_document.out_void())) || !m_document)
      return false;
    Bstr url(path);
    if (FAILED(m_document->put_URL(url.get()))) return false;
    LONG state = 0;
    for (int waits = 0;; ++waits) {
      if (FAILED(m_document->get_readyState(&state))) return false;
      if (state == 4) break;
      if (waits == 81) return false;
      ::Sleep(250);
    }
    return SUCCEEDED(m_document->get_root(m_root.out())) && m_root && SameText(TagName(m_root.get()), "Config");
  }
  IXMLElement* Root() const { return m_root.get(); }

 private:
  Ref<IXMLDocument> m_document;
  Ref<IXMLElement> m_root;
};

// Calls f for every child element of element, one at a time through the
// collection's enumerator.
template <class F>
void ForEachChild(IXMLElement* element, F f) {
  Ref<IXMLElementCollection> children;
  Ref<IUnknown> unknown;
  Ref<IEnumVARIANT> items;
  if (FAILED(element->get_children(children.out())) || !children || FAILED(children->get__newEnum(unknown.out())) ||
      !unknown || FAILED(unknown->QueryInterface(IID_IEnumVARIANT, items.out_void())) || !items)
    return;
  for (;;) {
    VARIANT v;
    ::VariantInit(&v);
    ULONG fetched = 0;
    if (items->Next(1, &v, &fetched) != S_OK || fetched != 1) {
      ::VariantClear(&v);
      return;
    }
    Ref<IXMLElement> child;
    if (v.vt == VT_DISPATCH && v.pdispVal) v.pdispVal->QueryInterface(IID_IXMLElement, child.out_void());
    ::VariantClear(&v);
    if (child) f(child.get());
  }
}

void CloseTitle(const std::string& title) { utildalvigne::CloseWindowByTitle(title.c_str()); }

// The windows a configuration names, closed one at a time.
void CloseConfiguredWindows(IXMLElement* root) {
  ForEachChild(root, [](IXMLElement* group) {
    const std::string groupName = TagName(group);
    if (!SameText(groupName, "Words") && !SameText(groupName, "Parlova")) return;
    ForEachChild(group, [](IXMLElement* item) {
      const std::string tag = TagName(item);
      std::string value;
      if (SameText(tag, "Bilingual")) {
        if (StringAttribute(item, "name", value)) CloseTitle(value);
      } else if (SameText(tag, "Word")) {
        if (!StringAttribute(item, "value", value) ||
            (!SameText(value, "IDR_MAINFRAME") && !SameText(value, "IDS_INSERT_CD")))
          return;
        ForEachChild(item, [](IXMLElement* translation) {
          std::string title;
          if (SameText(TagName(translation), "Translation") && StringAttribute(translation, "value", title))
            CloseTitle(title);
        });
      }
    });
  });
}

// atof's reading of a version (leading blanks, then a decimal number), in
// the C locale whatever the process's locale; 0 when there is none.
double ParseVersion(const std::string& text) {
  size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return 0;
  if (text[i] == '+') ++i;
  double value = 0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}

// RAII for COM on the caller's thread (installers may not have started it).
class ComScope {
 public:
  ComScope() : m_hr(::CoInitialize(nullptr)) {}
  ~ComScope() {
    if (SUCCEEDED(m_hr)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT m_hr;
};

}  // namespace

extern "C" {

void KillParlove(const char* configFile) {
  if (configFile && *configFile) {
    ComScope com;
    ConfigFile config;
    if (config.Load(configFile)) CloseConfiguredWindows(config.Root());
  }
  utildalvigne::CloseWindowByTitle("Parlova");
}

int getConfigVersion(const char* configFile) {
  if (!configFile || !*configFile || ::GetFileAttributesA(configFile) == INVALID_FILE_ATTRIBUTES) return 0;
  ComScope com;
  ConfigFile config;
  std::string version;
  if (!config.Load(configFile) || !StringAttribute(config.Root(), "version", version)) return 0;
  // Truncated toward zero, as the installers' tables expect (1.15 gives 114);
  // versions beyond an int are clamped.
  const double scaled = ParseVersion(version) * 100;
  if (scaled >= INT_MAX) return INT_MAX;
  if (scaled <= INT_MIN) return INT_MIN;
  return static_cast<int>(scaled);
}

int VersionCompare(const char* first, const char* second) { return CompareVersions(first, second); }

void UninstallFamily(const char* productKey) {
  // An empty name would name the maker key itself, and a name with a
  // backslash another key than a product's.
  if (!productKey || !*productKey || std::string(productKey).find('\\') != std::string::npos) return;
  const std::string key = std::string(kMakerKey) + "\\" + productKey;
  std::string localRoot;
  COXRegistry product;
  if (product.Open(HKEY_LOCAL_MACHINE, key.c_str(), kKeyAccess)) {
    product.GetStringValue("LOCAL_ROOT", localRoot);
    product.Close();
    COXRegistry maker;
    if (maker.Open(HKEY_LOCAL_MACHINE, kMakerKey, kKeyAccess)) maker.DeleteSubKey(productKey);
    DWORD keys = 1, values = 1;
    const bool empty = maker.GetCounts(&keys, &values) && keys == 0 && values == 0;
    maker.Close();
    COXRegistry software;
    if (empty && software.Open(HKEY_LOCAL_MACHINE, "SOFTWARE", kKeyAccess)) software.DeleteSubKey("Brevanix");
  }
  // A drive root, a system folder or a link is left whole, read-only
  // attributes included.
  if (localRoot.size() <= 3 || !qv::folderwalk::MayRemoveFolder(localRoot.c_str())) return;
  CFolderHelper helper;
  bool enterable;
  {
    CKeepCurrentFolder keep;
    enterable = helper.Enter(localRoot.c_str());
  }
  if (!enterable) return;
  qv::folderwalk::ClearReadOnlyInTree(localRoot.c_str());
  qv::folderwalk::RemoveFolder(localRoot.c_str(), qv::folderwalk::DotFolders::Keep);
}

void UninstallParlova() { UninstallFamily("PARLOVA"); }
void UninstallParlovaClient() { UninstallFamily("Parlova_CLIENT"); }
void UninstallParlovaServer() { UninstallFamily("Parlova_SERVER"); }

}  // extern "C"
