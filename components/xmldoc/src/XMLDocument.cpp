// The XML document object over the expat tree: the document, its elements
// and their collections. Elements and collections keep the document object
// (and so this library) alive while they exist.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "XmlTree.h"
#include "base/codepage.h"
#include "com/component.h"
#include "com/dispatch.h"
#include "kernel/prefix.h"
#include "xmldoc/xmldoc.h"

namespace {

using qv::xml::Node;

// One parsed file, shared by the document and by the elements and collections made from it. Those
// point at nodes inside it without owning them, so each holds a share to keep its node valid, even
// after the document loads another file.
struct Loaded {
  qv::xml::Document doc;
};

// An empty string gives an empty BSTR, not a null one, so callers can take null to mean that
// memory ran out.
BSTR bstr_of_utf8(const std::string& s) {
  std::u16string u = qv::utf8_to_utf16(s);
  return SysAllocStringLen(u.data(), static_cast<UINT>(u.size()));
}

// A null BSTR counts as an empty string, by COM convention. The length comes from SysStringLen, so
// characters after an embedded NUL are kept.
std::string utf8_of(BSTR b) {
  if (!b) return {};
  return qv::utf16_to_utf8(std::u16string_view(b, SysStringLen(b)));
}

// A reference-counted object that is not created through the class factory.
template <class Derived, class Interface>
class Counted : public qv::com::DispatchImpl<Derived, Interface> {
 public:
  static std::span<const qv::com::DispatchEntry> DispatchTable() { return {}; }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == Derived::kIid) {
      *ppv = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG n = --m_refs;
    // Deletes through Derived, the type that was allocated. The count must not be touched after
    // this, hence the local copy that is returned.
    if (n == 0) delete static_cast<Derived*>(this);
    return n;
  }

 protected:
  // Takes a reference on the owner, the document object, which the destructor gives back. The
  // owner never points back at these objects, so no reference cycle arises.
  Counted(IUnknown* owner, std::shared_ptr<Loaded> loaded) : m_owner(owner), m_loaded(std::move(loaded)) {
    m_owner->AddRef();
  }
  virtual ~Counted() { m_owner->Release(); }
  IUnknown* m_owner;
  std::shared_ptr<Loaded> m_loaded;

 private:
  // Starts at 1: that first reference belongs to whoever receives the new pointer, so the makers
  // do not call AddRef.
  std::atomic<ULONG> m_refs{1};
};

class CXMLElement;
// Declared ahead because collections make elements and elements make collections.
HRESULT make_element(IUnknown* owner, const std::shared_ptr<Loaded>& loaded, const Node* node, IXMLElement** out);

class CXMLElementCollection final : public Counted<CXMLElementCollection, IXMLElementCollection> {
 public:
  static constexpr const IID& kIid = IID_IXMLElementCollection;
  CXMLElementCollection(IUnknown* owner, std::shared_ptr<Loaded> loaded, const Node* parent)
      : Counted(owner, std::move(loaded)), m_parent(parent) {}

  HRESULT put_length(LONG) override { return E_FAIL; }
  HRESULT get_length(LONG* p) override {
    if (!p) return E_POINTER;
    *p = static_cast<LONG>(m_parent->children.size());
    return S_OK;
  }
  // Makes an element object for each child up front and hands the whole list to the enumerator. If
  // one cannot be made, the loop stops, those already made are released and the caller gets null
  // with the error.
  HRESULT get__newEnum(IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<VARIANT> items;
    HRESULT hr = S_OK;
    for (const auto& child : m_parent->children) {
      IXMLElement* e = nullptr;
      hr = make_element(m_owner, m_loaded, child.get(), &e);
      if (FAILED(hr)) break;
      VARIANT v;
      VariantInit(&v);
      v.vt = VT_DISPATCH;
      v.pdispVal = e;
      items.push_back(v);
    }
    IEnumVARIANT* en = nullptr;
    if (SUCCEEDED(hr)) hr = qv::com::CreateEnumVARIANT(items, &en);
    // VariantClear releases the reference each VT_DISPATCH item holds, so the ones taken in the
    // loop are given back on success and failure alike.
    for (auto& v : items) VariantClear(&v);
    if (SUCCEEDED(hr)) *out = en;
    return hr;
  }
  // Finding nothing is not an error: it returns S_FALSE with a null pointer, which SUCCEEDED
  // accepts, so callers must test the pointer too.
  HRESULT item(VARIANT var1, VARIANT var2, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Takes plain VT_I4 and VT_I2 values; other types, by-reference ones included, make the call
    // fail with E_INVALIDARG.
    auto index_of = [](const VARIANT& v, LONG& i) {
      if (v.vt == VT_I4) i = v.lVal;
      else if (v.vt == VT_I2) i = v.iVal;
      else return false;
      return true;
    };
    const Node* found = nullptr;
    LONG index = 0;
    if (var1.vt == VT_BSTR) {
      std::string name = utf8_of(var1.bstrVal);
      LONG wanted = 0;
      // An argument left out by an Automation caller arrives as VT_ERROR, so it is treated like
      // VT_EMPTY and means index 0.
      if (var2.vt != VT_EMPTY && var2.vt != VT_ERROR && !index_of(var2, wanted)) return E_INVALIDARG;
      // The countdown moves on name matches alone, because && skips it otherwise. With children a,
      // b, a, name "a" and index 1, the first a lowers it to 0, b is passed over and the second a
      // is found. A negative index finds nothing. Names must match in case.
      for (const auto& child : m_parent->children)
        if (child->name == name && wanted-- == 0) {
          found = child.get();
          break;
        }
    } else if (index_of(var1, index)) {
      // The sign is tested first, since a negative index cast to size_t would become a huge
      // number.
      if (index >= 0 && static_cast<size_t>(index) < m_parent->children.size()) found = m_parent->children[index].get();
    } else {
      return E_INVALIDARG;
    }
    if (!found) return S_FALSE;
    IXMLElement* e = nullptr;
    HRESULT hr = make_element(m_owner, m_loaded, found, &e);
    if (SUCCEEDED(hr)) *out = e;
    return hr;
  }

 private:
  const Node* m_parent;
};

class CXMLElement final : public Counted<CXMLElement, IXMLElement> {
 public:
  static constexpr const IID& kIid = IID_IXMLElement;
  CXMLElement(IUnknown* owner, std::shared_ptr<Loaded> loaded, const Node* node)
      : Counted(owner, std::move(loaded)), m_node(node) {}

  HRESULT get_tagName(BSTR* p) override {
    if (!p) return E_POINTER;
    *p = bstr_of_utf8(m_node->name);
    return *p ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put_tagName(BSTR) override { return E_NOTIMPL; }
  HRESULT get_parent(IXMLElement** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A node without a parent gives S_FALSE and a null pointer.
    if (!m_node->parent) return S_FALSE;
    return make_element(m_owner, m_loaded, m_node->parent, out);
  }
  HRESULT setAttribute(BSTR, VARIANT) override { return E_NOTIMPL; }
  HRESULT getAttribute(BSTR name, VARIANT* value) override {
    if (!value) return E_POINTER;
    // Initialises without releasing what the VARIANT held, so the caller must pass one that owns
    // nothing.
    VariantInit(value);
    const std::string* found = m_node->attribute(utf8_of(name));
    if (!found) {
      value->vt = VT_NULL;
      return S_FALSE;
    }
    // The type is set after the string is known to exist; if memory runs out the caller is left
    // with a valid VT_EMPTY.
    value->bstrVal = bstr_of_utf8(*found);
    if (!value->bstrVal) return E_OUTOFMEMORY;
    value->vt = VT_BSTR;
    return S_OK;
  }
  HRESULT removeAttribute(BSTR) override { return E_NOTIMPL; }
  HRESULT get_children(IXMLElementCollection** out) override {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) CXMLElementCollection(m_owner, m_loaded, m_node);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT get_type(LONG* p) override {
    if (!p) return E_POINTER;
    *p = XMLELEMTYPE_ELEMENT;
    return S_OK;
  }
  HRESULT get_text(BSTR* p) override {
    if (!p) return E_POINTER;
    *p = bstr_of_utf8(m_node->text);
    return *p ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put_text(BSTR) override { return E_NOTIMPL; }
  HRESULT addChild(IXMLElement*, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT removeChild(IXMLElement*) override { return E_NOTIMPL; }

 private:
  const Node* m_node;
};

// Makes a new object on each call, so two requests for one node give different pointers, and
// comparing pointers does not tell whether two elements are the same. The out pointer is not
// checked here; callers do that first.
HRESULT make_element(IUnknown* owner, const std::shared_ptr<Loaded>& loaded, const Node* node, IXMLElement** out) {
  *out = new (std::nothrow) CXMLElement(owner, loaded, node);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// A local file named by a path or a "file:" address; no other scheme.
bool read_local(const std::string& url, std::string& bytes) {
  std::string path = url;
  if (path.size() >= 5 && qv::cp1252_iequals(std::string_view(path).substr(0, 5), "file:")) {
    path = path.substr(5);
    while (path.size() > 2 && (path[0] == '/' || path[0] == '\\') && path.size() > 3 && path[2] != ':') path.erase(0, 1);
    if (path.size() > 3 && (path[0] == '/' || path[0] == '\\') && path[2] == ':') path.erase(0, 1);
  } else if (path.find("://") != std::string::npos) {
    return false;
  }
  std::filesystem::path host;
  if (!qv::prefix::to_host(path, host)) return false;
  std::ifstream in(host, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  char chunk[65536];
  size_t total = 0;
  // The last read usually comes up short and fails, yet still delivers bytes, so gcount is tested
  // too: 70000 bytes come as 65536 and then 4464. The limit is checked before a chunk is stored,
  // so an oversized file is dropped early.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    total += static_cast<size_t>(in.gcount());
    if (total > qv::xml::kMaxBytes) return false;
    buf.write(chunk, in.gcount());
  }
  bytes = buf.str();
  return true;
}

// The one class here that is created from outside; elements and collections are reached through
// get_root. Loading replaces m_loaded as a whole and never edits a tree in place, which lets older
// elements go on reading theirs.
class CXMLDocument : public qv::com::DispatchImpl<CXMLDocument, IXMLDocument> {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() {
    static constexpr qv::com::InterfaceEntry table[] = {
        qv::com::Interface<CXMLDocument, IXMLDocument>(IID_IXMLDocument),
        qv::com::Interface<CXMLDocument, IDispatch>(IID_IDispatch)};
    return table;
  }
  static std::span<const qv::com::DispatchEntry> DispatchTable() { return {}; }

  HRESULT get_root(IXMLElement** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_loaded || !m_loaded->doc.root) return S_FALSE;
    return make_element(static_cast<IXMLDocument*>(this), m_loaded, m_loaded->doc.root.get(), out);
  }
  HRESULT get_fileSize(BSTR* p) override { return text(p, std::to_string(m_size)); }
  HRESULT get_fileModifiedDate(BSTR* p) override { return none(p); }
  HRESULT get_fileUpdatedDate(BSTR* p) override { return none(p); }
  HRESULT get_URL(BSTR* p) override { return text(p, m_url); }
  HRESULT put_URL(BSTR url) override {
    // The old state is dropped before anything can fail, so after an error get_root gives S_FALSE
    // rather than the previous file's root.
    m_loaded.reset();
    m_url = utf8_of(url);
    m_size = 0;
    m_state = READYSTATE_COMPLETE;
    std::string bytes;
    if (!read_local(qv::utf8_to_cp1252(m_url), bytes)) return E_INVALIDARG;
    // Set before parsing, so a malformed file still reports its size while it has no root. A file
    // that cannot be read reports 0.
    m_size = bytes.size();
    auto doc = qv::xml::parse(bytes);
    if (!doc) return E_FAIL;
    m_loaded = std::make_shared<Loaded>(Loaded{std::move(*doc)});
    return S_OK;
  }
  HRESULT get_mimeType(BSTR* p) override { return text(p, "text/xml"); }
  HRESULT get_readyState(LONG* p) override {
    if (!p) return E_POINTER;
    *p = m_state;
    return S_OK;
  }
  HRESULT get_charset(BSTR* p) override {
    return text(p, m_loaded && !m_loaded->doc.encoding.empty() ? m_loaded->doc.encoding : "UTF-8");
  }
  HRESULT put_charset(BSTR) override { return E_NOTIMPL; }
  HRESULT get_version(BSTR* p) override { return text(p, m_loaded ? m_loaded->doc.version : "1.0"); }
  HRESULT get_doctype(BSTR* p) override { return none(p); }
  HRESULT get_dtdURL(BSTR* p) override { return none(p); }
  HRESULT createElement(VARIANT, VARIANT, IXMLElement** out) override {
    // Clears the result even though the call is refused, so that a caller who ignores the error
    // does not use a stray pointer.
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  // Shared by the string getters, whose values are held as UTF-8; an empty value comes back as an
  // empty BSTR with S_OK.
  static HRESULT text(BSTR* p, const std::string& s) {
    if (!p) return E_POINTER;
    *p = bstr_of_utf8(s);
    return *p ? S_OK : E_OUTOFMEMORY;
  }
  // For properties that have no value here: null with S_FALSE, which callers can tell from the
  // empty string that text gives.
  static HRESULT none(BSTR* p) {
    if (!p) return E_POINTER;
    *p = nullptr;
    return S_FALSE;
  }

  std::shared_ptr<Loaded> m_loaded;
  std::string m_url;
  size_t m_size = 0;
  LONG m_state = READYSTATE_UNINITIALIZED;
};

}  // namespace

QV_COMPONENT(qv::com::ComponentClass::Of<CXMLDocument>(CLSID_XMLDocument, "Msxml", "XML Document", "Both"))
