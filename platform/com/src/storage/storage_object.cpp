#include <cstring>
#include <new>

#include "com/objbase.h"
#include "objects.h"

namespace qv::storage {

namespace {

constexpr DWORD kAccessMask = 3;
constexpr DWORD kShareMask = 0x70;
constexpr DWORD kKnownBits = kAccessMask | kShareMask | STGM_CREATE | STGM_CONVERT | STGM_TRANSACTED |
                             STGM_PRIORITY | STGM_NOSCRATCH | STGM_NOSNAPSHOT | STGM_SIMPLE | STGM_DIRECT_SWMR |
                             STGM_DELETEONRELEASE;

// An element name from the caller: STG_E_INVALIDNAME when longer than the
// format allows.
HRESULT take_name(const OLECHAR* p, std::u16string& out) {
  if (!p) return STG_E_INVALIDPOINTER;
  out.clear();
  while (*p) {
    if (out.size() > cfb::kMaxNameChars) return STG_E_INVALIDNAME;
    out.push_back(*p++);
  }
  if (out.empty() || out.size() > cfb::kMaxNameChars) return STG_E_INVALIDNAME;
  return S_OK;
}

}  // namespace

HRESULT check_mode(DWORD mode) {
  if ((mode & kAccessMask) == kAccessMask) return STG_E_INVALIDFLAG;
  if ((mode & kShareMask) > STGM_SHARE_DENY_NONE) return STG_E_INVALIDFLAG;
  if (mode & ~kKnownBits) return STG_E_INVALIDFLAG;
  return S_OK;
}

HRESULT fill_stat(const cfb::Node& node, const std::u16string& name, DWORD mode, DWORD flag, STATSTG* out) {
  std::memset(out, 0, sizeof *out);
  if (!(flag & STATFLAG_NONAME)) {
    auto* p = static_cast<OLECHAR*>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
    if (!p) return STG_E_INSUFFICIENTMEMORY;
    std::memcpy(p, name.c_str(), (name.size() + 1) * sizeof(OLECHAR));
    out->pwcsName = p;
  }
  out->type = node.is_storage() ? STGTY_STORAGE : STGTY_STREAM;
  out->cbSize.QuadPart = node.is_storage() ? 0 : node.size;
  out->mtime = node.modified;
  out->ctime = node.created;
  out->grfMode = mode;
  out->clsid = node.clsid;
  out->grfStateBits = node.state_bits;
  return S_OK;
}

StorageObject::StorageObject(std::shared_ptr<Document> doc, std::shared_ptr<cfb::Node> node, DWORD mode)
    : m_doc(std::move(doc)), m_node(std::move(node)), m_mode(mode), m_generation(m_doc->generation()) {
  ++this->node()->open_count;
}

StorageObject::~StorageObject() {
  --node()->open_count;
  if (!m_node) m_doc->close();
}

cfb::Node* StorageObject::node() const { return m_node ? m_node.get() : m_doc->root().get(); }

HRESULT StorageObject::alive() const {
  if (m_doc->generation() != m_generation) return STG_E_REVERTED;
  if (m_node && !m_node->parent) return STG_E_REVERTED;  // destroyed
  return S_OK;
}

bool StorageObject::can_write() const { return m_doc->writable() && (m_mode & kAccessMask) != STGM_READ; }

HRESULT StorageObject::child_mode(DWORD grfMode, bool stream) const {
  HRESULT hr = check_mode(grfMode);
  if (FAILED(hr)) return hr;
  if (grfMode & (STGM_CONVERT | STGM_PRIORITY | STGM_DELETEONRELEASE | STGM_SIMPLE)) return STG_E_INVALIDFLAG;
  if (grfMode & STGM_TRANSACTED) return stream ? STG_E_INVALIDFLAG : STG_E_UNIMPLEMENTEDFUNCTION;
  if ((grfMode & kAccessMask) != STGM_READ && !can_write()) return STG_E_ACCESSDENIED;
  return S_OK;
}

HRESULT StorageObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IStorage) {
    *ppv = static_cast<IStorage*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG StorageObject::AddRef() { return ++m_ref; }

ULONG StorageObject::Release() {
  ULONG n = --m_ref;
  if (n == 0) delete this;
  return n;
}

HRESULT StorageObject::create_element(const OLECHAR* pwcsName, DWORD grfMode, uint8_t type,
                                      std::shared_ptr<cfb::Node>& out) {
  std::u16string name;
  HRESULT hr = take_name(pwcsName, name);
  if (FAILED(hr)) return hr;
  if (!cfb::valid_new_name(name)) return STG_E_INVALIDNAME;
  if (FAILED(hr = child_mode(grfMode & ~STGM_CREATE, type == cfb::kTypeStream))) return hr;
  if (!can_write()) return STG_E_ACCESSDENIED;
  cfb::Node* parent = node();
  if (auto old = parent->find(name)) {
    if (!(grfMode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    if (old->open_within()) return STG_E_ACCESSDENIED;
    parent->erase(old.get());
  }
  auto n = std::make_shared<cfb::Node>();
  n->name = std::move(name);
  n->type = type;
  if (type == cfb::kTypeStorage) n->created = n->modified = cfb::now_filetime();
  parent->insert(n);
  m_doc->touch();
  out = std::move(n);
  return S_OK;
}

HRESULT StorageObject::CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD, DWORD, IStream** ppstm) {
  if (!ppstm) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  std::shared_ptr<cfb::Node> n;
  if (FAILED(hr = create_element(pwcsName, grfMode, cfb::kTypeStream, n))) return hr;
  *ppstm = new StreamObject(m_doc, std::move(n), grfMode & ~STGM_CREATE);
  return S_OK;
}

HRESULT StorageObject::OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                                  IStream** ppstm) {
  if (!ppstm) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
  std::u16string name;
  if (FAILED(hr = take_name(pwcsName, name))) return hr;
  if (grfMode & STGM_CREATE) return STG_E_INVALIDFLAG;
  if (FAILED(hr = child_mode(grfMode, true))) return hr;
  auto n = node()->find(name);
  if (!n || n->is_storage()) return STG_E_FILENOTFOUND;
  if (n->open_count > 0) return STG_E_ACCESSDENIED;
  if (FAILED(hr = m_doc->prepare(*n))) return hr;
  *ppstm = new StreamObject(m_doc, std::move(n), grfMode);
  return S_OK;
}

HRESULT StorageObject::CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD, DWORD, IStorage** ppstg) {
  if (!ppstg) return STG_E_INVALIDPOINTER;
  *ppstg = nullptr;
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  std::shared_ptr<cfb::Node> n;
  if (FAILED(hr = create_element(pwcsName, grfMode, cfb::kTypeStorage, n))) return hr;
  *ppstg = new StorageObject(m_doc, std::move(n), grfMode & ~STGM_CREATE);
  return S_OK;
}

HRESULT StorageObject::OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                                   SNB snbExclude, DWORD reserved, IStorage** ppstg) {
  if (!ppstg) return STG_E_INVALIDPOINTER;
  *ppstg = nullptr;
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (reserved) return STG_E_INVALIDPARAMETER;
  if (pstgPriority || snbExclude) return STG_E_UNIMPLEMENTEDFUNCTION;
  std::u16string name;
  if (FAILED(hr = take_name(pwcsName, name))) return hr;
  if (grfMode & STGM_CREATE) return STG_E_INVALIDFLAG;
  if (FAILED(hr = child_mode(grfMode, false))) return hr;
  auto n = node()->find(name);
  if (!n || !n->is_storage()) return STG_E_FILENOTFOUND;
  if (n->open_count > 0) return STG_E_ACCESSDENIED;
  *ppstg = new StorageObject(m_doc, std::move(n), grfMode);
  return S_OK;
}

HRESULT StorageObject::CopyTo(DWORD, const IID*, SNB, IStorage*) { return STG_E_UNIMPLEMENTEDFUNCTION; }

HRESULT StorageObject::MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) {
  return STG_E_UNIMPLEMENTEDFUNCTION;
}

HRESULT StorageObject::Commit(DWORD) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  // Child storages are direct: their changes are the root's to write.
  return m_node ? S_OK : m_doc->commit();
}

HRESULT StorageObject::Revert() {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (m_node) return S_OK;
  if (FAILED(hr = m_doc->revert())) return hr;
  m_generation = m_doc->generation();
  return S_OK;
}

HRESULT StorageObject::EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) {
  if (!ppenum) return STG_E_INVALIDPOINTER;
  *ppenum = nullptr;
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (reserved1 || reserved2 || reserved3) return STG_E_INVALIDPARAMETER;
  auto items = std::make_shared<std::vector<EnumObject::Item>>();
  items->reserve(node()->children.size());
  for (const auto& child : node()->children) {
    EnumObject::Item item;
    item.name = child->name;
    fill_stat(*child, child->name, 0, STATFLAG_NONAME, &item.stat);
    items->push_back(std::move(item));
  }
  *ppenum = new EnumObject(std::move(items), 0);
  return S_OK;
}

HRESULT StorageObject::DestroyElement(const OLECHAR* pwcsName) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  std::u16string name;
  if (FAILED(hr = take_name(pwcsName, name))) return hr;
  if (!can_write()) return STG_E_ACCESSDENIED;
  auto n = node()->find(name);
  if (!n) return STG_E_FILENOTFOUND;
  if (n->open_within()) return STG_E_ACCESSDENIED;
  node()->erase(n.get());
  m_doc->touch();
  return S_OK;
}

HRESULT StorageObject::RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  std::u16string from, to;
  if (FAILED(hr = take_name(pwcsOldName, from))) return hr;
  if (FAILED(hr = take_name(pwcsNewName, to))) return hr;
  if (!cfb::valid_new_name(to)) return STG_E_INVALIDNAME;
  if (!can_write()) return STG_E_ACCESSDENIED;
  auto n = node()->find(from);
  if (!n) return STG_E_FILENOTFOUND;
  if (auto other = node()->find(to); other && other != n) return STG_E_FILEALREADYEXISTS;
  if (n->open_within()) return STG_E_ACCESSDENIED;
  n->name = std::move(to);
  node()->reorder();
  m_doc->touch();
  return S_OK;
}

HRESULT StorageObject::SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME*,
                                       const FILETIME* pmtime) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (!can_write()) return STG_E_ACCESSDENIED;
  cfb::Node* target = node();
  std::shared_ptr<cfb::Node> held;
  if (pwcsName) {
    std::u16string name;
    if (FAILED(hr = take_name(pwcsName, name))) return hr;
    held = node()->find(name);
    if (!held) return STG_E_FILENOTFOUND;
    target = held.get();
  }
  // Streams carry no times in the format.
  if (!target->is_storage()) return S_OK;
  if (pctime) target->created = *pctime;
  if (pmtime) target->modified = *pmtime;
  m_doc->touch();
  return S_OK;
}

HRESULT StorageObject::SetClass(REFCLSID clsid) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (!can_write()) return STG_E_ACCESSDENIED;
  node()->clsid = clsid;
  m_doc->touch();
  return S_OK;
}

HRESULT StorageObject::SetStateBits(DWORD grfStateBits, DWORD grfMask) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (!can_write()) return STG_E_ACCESSDENIED;
  node()->state_bits = (node()->state_bits & ~grfMask) | (grfStateBits & grfMask);
  m_doc->touch();
  return S_OK;
}

HRESULT StorageObject::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (!pstatstg) return STG_E_INVALIDPOINTER;
  // The root answers with the name it was opened by.
  return fill_stat(*node(), m_node ? m_node->name : m_doc->name(), m_mode, grfStatFlag, pstatstg);
}

}  // namespace qv::storage
