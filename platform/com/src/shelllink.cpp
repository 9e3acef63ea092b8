// The shell link object and its class object (see com/shlobj.h).

#include <atomic>
#include <cstring>
#include <string>

#include "base/codepage.h"
#include "com/objbase.h"
#include "com/shlobj.h"
#include "kernel/prefix.h"
#include "kernel/shelllink.h"
#include "runtime.h"

namespace {

HRESULT copy_out(const std::string& s, LPSTR buf, int cch) {
  if (!buf || cch <= 0) return E_INVALIDARG;
  size_t n = std::min(s.size(), static_cast<size_t>(cch - 1));
  memcpy(buf, s.data(), n);
  buf[n] = 0;
  return S_OK;
}

std::string from_ole(LPCOLESTR s) {
  std::u16string_view v(reinterpret_cast<const char16_t*>(s));
  return qv::utf16_to_cp1252(v);
}

class ShellLink final : public IShellLinkA, public IPersistFile {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IShellLinkA)) {
      *ppv = static_cast<IShellLinkA*>(this);
    } else if (IsEqualIID(riid, IID_IPersistFile) || IsEqualIID(riid, IID_IPersist)) {
      *ppv = static_cast<IPersistFile*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }

  // IShellLinkA
  HRESULT GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA* pfd, DWORD) override {
    if (pfd) memset(pfd, 0, sizeof *pfd);
    HRESULT hr = copy_out(m_link.target, pszFile, cch);
    return FAILED(hr) ? hr : m_link.target.empty() ? S_FALSE : S_OK;
  }
  HRESULT GetIDList(LPITEMIDLIST*) override { return E_NOTIMPL; }
  HRESULT SetIDList(LPCITEMIDLIST) override { return E_NOTIMPL; }
  HRESULT GetDescription(LPSTR p, int cch) override { return copy_out(m_link.description, p, cch); }
  HRESULT SetDescription(LPCSTR p) override { return set(m_link.description, p); }
  HRESULT GetWorkingDirectory(LPSTR p, int cch) override { return copy_out(m_link.working_dir, p, cch); }
  HRESULT SetWorkingDirectory(LPCSTR p) override { return set(m_link.working_dir, p); }
  HRESULT GetArguments(LPSTR p, int cch) override { return copy_out(m_link.arguments, p, cch); }
  HRESULT SetArguments(LPCSTR p) override { return set(m_link.arguments, p); }
  HRESULT GetHotkey(WORD* p) override {
    if (!p) return E_POINTER;
    *p = m_link.hotkey;
    return S_OK;
  }
  HRESULT SetHotkey(WORD w) override {
    m_link.hotkey = w;
    m_dirty = true;
    return S_OK;
  }
  HRESULT GetShowCmd(int* p) override {
    if (!p) return E_POINTER;
    *p = m_link.show_cmd;
    return S_OK;
  }
  HRESULT SetShowCmd(int n) override {
    m_link.show_cmd = n;
    m_dirty = true;
    return S_OK;
  }
  HRESULT GetIconLocation(LPSTR p, int cch, int* piIcon) override {
    if (!piIcon) return E_POINTER;
    *piIcon = m_link.icon_index;
    return copy_out(m_link.icon_path, p, cch);
  }
  HRESULT SetIconLocation(LPCSTR p, int index) override {
    m_link.icon_index = index;
    return set(m_link.icon_path, p);
  }
  HRESULT SetRelativePath(LPCSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT Resolve(HWND, DWORD) override { return m_link.target.empty() ? E_FAIL : S_OK; }
  HRESULT SetPath(LPCSTR p) override {
    if (!p) return E_INVALIDARG;
    std::string full;
    if (!qv::prefix::full_path(p, full)) return E_INVALIDARG;
    m_link.target = full;
    m_dirty = true;
    return S_OK;
  }

  // IPersistFile
  HRESULT GetClassID(CLSID* p) override {
    if (!p) return E_POINTER;
    *p = CLSID_ShellLink;
    return S_OK;
  }
  HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
  HRESULT Load(LPCOLESTR name, DWORD) override {
    if (!name) return E_INVALIDARG;
    qv::shelllink::Link link;
    std::string path = from_ole(name);
    if (!qv::shelllink::load(path, link)) return HRESULT_FROM_WIN32(GetLastError());
    m_link = std::move(link);
    m_file = path;
    m_dirty = false;
    return S_OK;
  }
  HRESULT Save(LPCOLESTR name, BOOL remember) override {
    std::string path = name ? from_ole(name) : m_file;
    if (path.empty()) return E_INVALIDARG;
    if (!qv::shelllink::save(path, m_link)) return HRESULT_FROM_WIN32(GetLastError());
    if (remember || !name) {
      m_file = path;
      m_dirty = false;
    }
    return S_OK;
  }
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR* out) override {
    if (!out) return E_POINTER;
    std::u16string u = qv::cp1252_to_utf16(m_file);
    auto* p = static_cast<char16_t*>(CoTaskMemAlloc((u.size() + 1) * sizeof(char16_t)));
    if (!p) return E_OUTOFMEMORY;
    memcpy(p, u.c_str(), (u.size() + 1) * sizeof(char16_t));
    *out = reinterpret_cast<LPOLESTR>(p);
    return m_file.empty() ? S_FALSE : S_OK;
  }

 private:
  HRESULT set(std::string& field, LPCSTR p) {
    if (!p) return E_INVALIDARG;
    field = p;
    m_dirty = true;
    return S_OK;
  }

  std::atomic<ULONG> m_refs{1};
  qv::shelllink::Link m_link;
  std::string m_file;
  bool m_dirty = false;
};

class ShellLinkFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The class object lives as long as the process.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* link = new ShellLink;
    HRESULT hr = link->QueryInterface(riid, ppv);
    link->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

namespace qv::com::detail {

// The shell's own classes, served by the layer.
HRESULT GetShellClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  static ShellLinkFactory factory;
  if (!IsEqualCLSID(rclsid, CLSID_ShellLink)) return REGDB_E_CLASSNOTREG;
  return factory.QueryInterface(riid, ppv);
}

}  // namespace qv::com::detail
