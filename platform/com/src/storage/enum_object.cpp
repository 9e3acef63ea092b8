#include <cstring>

#include "com/objbase.h"
#include "objects.h"

namespace qv::storage {

EnumObject::EnumObject(std::shared_ptr<const std::vector<Item>> items, size_t pos)
    : m_items(std::move(items)), m_pos(pos) {}

HRESULT EnumObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumSTATSTG) {
    *ppv = static_cast<IEnumSTATSTG*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG EnumObject::AddRef() { return ++m_ref; }

ULONG EnumObject::Release() {
  ULONG n = --m_ref;
  if (n == 0) delete this;
  return n;
}

HRESULT EnumObject::Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) {
  if (pceltFetched) *pceltFetched = 0;
  if (!rgelt && celt) return STG_E_INVALIDPOINTER;
  if (celt > 1 && !pceltFetched) return STG_E_INVALIDPARAMETER;
  ULONG done = 0;
  while (done < celt && m_pos < m_items->size()) {
    const Item& item = (*m_items)[m_pos];
    STATSTG& out = rgelt[done];
    out = item.stat;
    size_t bytes = (item.name.size() + 1) * sizeof(OLECHAR);
    out.pwcsName = static_cast<OLECHAR*>(CoTaskMemAlloc(bytes));
    if (!out.pwcsName) {
      for (ULONG i = 0; i < done; ++i) CoTaskMemFree(rgelt[i].pwcsName);
      m_pos -= done;
      return STG_E_INSUFFICIENTMEMORY;
    }
    std::memcpy(out.pwcsName, item.name.c_str(), bytes);
    ++done;
    ++m_pos;
  }
  if (pceltFetched) *pceltFetched = done;
  return done == celt ? S_OK : S_FALSE;
}

HRESULT EnumObject::Skip(ULONG celt) {
  size_t left = m_items->size() - m_pos;
  if (celt > left) {
    m_pos = m_items->size();
    return S_FALSE;
  }
  m_pos += celt;
  return S_OK;
}

HRESULT EnumObject::Reset() {
  m_pos = 0;
  return S_OK;
}

HRESULT EnumObject::Clone(IEnumSTATSTG** ppenum) {
  if (!ppenum) return STG_E_INVALIDPOINTER;
  *ppenum = new EnumObject(m_items, m_pos);
  return S_OK;
}

}  // namespace qv::storage
