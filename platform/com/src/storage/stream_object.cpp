#include <algorithm>
#include <cstring>
#include <new>

#include "cfb_writer.h"
#include "objects.h"

namespace qv::storage {

StreamObject::StreamObject(std::shared_ptr<Document> doc, std::shared_ptr<cfb::Node> node, DWORD mode,
                           uint64_t pos)
    : m_doc(std::move(doc)), m_node(std::move(node)), m_mode(mode), m_generation(m_doc->generation()), m_pos(pos) {
  ++m_node->open_count;
}

StreamObject::~StreamObject() { --m_node->open_count; }

HRESULT StreamObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
    *ppv = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG StreamObject::AddRef() { return ++m_ref; }

ULONG StreamObject::Release() {
  ULONG n = --m_ref;
  if (n == 0) delete this;
  return n;
}

HRESULT StreamObject::alive() const {
  return m_doc->generation() == m_generation && m_node->parent ? S_OK : STG_E_REVERTED;
}

HRESULT StreamObject::writable() const {
  if ((m_mode & 3) == STGM_READ || !m_doc->writable()) return STG_E_ACCESSDENIED;
  return S_OK;
}

HRESULT StreamObject::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (pcbRead) *pcbRead = 0;
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (!pv && cb) return STG_E_INVALIDPOINTER;
  if ((m_mode & 3) == STGM_WRITE) return STG_E_ACCESSDENIED;
  uint64_t size = m_node->size;
  ULONG n = m_pos >= size ? 0 : static_cast<ULONG>(std::min<uint64_t>(cb, size - m_pos));
  if (n && FAILED(hr = m_doc->read(*m_node, m_pos, pv, n))) return hr;
  m_pos += n;
  if (pcbRead) *pcbRead = n;
  return S_OK;
}

HRESULT StreamObject::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (FAILED(hr = writable())) return hr;
  if (!pv && cb) return STG_E_INVALIDPOINTER;
  if (cb == 0) return S_OK;
  if (m_pos > cfb::kMaxStreamSize || cb > cfb::kMaxStreamSize - m_pos) return STG_E_MEDIUMFULL;
  if (FAILED(hr = m_doc->load(*m_node))) return hr;
  auto& data = m_node->data;
  uint64_t end = m_pos + cb;
  try {
    if (end > data.size()) data.resize(static_cast<size_t>(end));
  } catch (const std::bad_alloc&) {
    return STG_E_MEDIUMFULL;
  }
  std::memcpy(data.data() + m_pos, pv, cb);
  m_node->size = data.size();
  m_pos = end;
  m_doc->touch();
  if (pcbWritten) *pcbWritten = cb;
  return S_OK;
}

HRESULT StreamObject::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  // From the start the move counts as unsigned; from elsewhere it is signed.
  uint64_t base;
  switch (dwOrigin) {
    case STREAM_SEEK_SET:
      base = 0;
      break;
    case STREAM_SEEK_CUR:
      base = m_pos;
      break;
    case STREAM_SEEK_END:
      base = m_node->size;
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  uint64_t pos;
  if (dwOrigin == STREAM_SEEK_SET) {
    pos = static_cast<uint64_t>(dlibMove.QuadPart);
  } else if (dlibMove.QuadPart < 0) {
    uint64_t back = 0 - static_cast<uint64_t>(dlibMove.QuadPart);
    if (back > base) return STG_E_INVALIDFUNCTION;
    pos = base - back;
  } else {
    pos = base + static_cast<uint64_t>(dlibMove.QuadPart);
  }
  m_pos = pos;
  if (plibNewPosition) plibNewPosition->QuadPart = pos;
  return S_OK;
}

HRESULT StreamObject::SetSize(ULARGE_INTEGER libNewSize) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (FAILED(hr = writable())) return hr;
  if (libNewSize.QuadPart > cfb::kMaxStreamSize) return STG_E_MEDIUMFULL;
  if (libNewSize.QuadPart == m_node->size) return S_OK;
  if (FAILED(hr = m_doc->load(*m_node))) return hr;
  try {
    m_node->data.resize(static_cast<size_t>(libNewSize.QuadPart));
  } catch (const std::bad_alloc&) {
    return STG_E_MEDIUMFULL;
  }
  m_node->size = m_node->data.size();
  m_doc->touch();
  return S_OK;
}

HRESULT StreamObject::CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                             ULARGE_INTEGER* pcbWritten) {
  if (pcbRead) pcbRead->QuadPart = 0;
  if (pcbWritten) pcbWritten->QuadPart = 0;
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (!pstm) return STG_E_INVALIDPOINTER;
  uint8_t buf[16384];
  uint64_t left = cb.QuadPart, readTotal = 0, writtenTotal = 0;
  while (left > 0) {
    ULONG got = 0, put = 0;
    if (FAILED(hr = Read(buf, static_cast<ULONG>(std::min<uint64_t>(left, sizeof buf)), &got))) break;
    if (got == 0) break;
    readTotal += got;
    hr = pstm->Write(buf, got, &put);
    writtenTotal += put;
    if (FAILED(hr)) break;
    left -= got;
  }
  if (pcbRead) pcbRead->QuadPart = readTotal;
  if (pcbWritten) pcbWritten->QuadPart = writtenTotal;
  return FAILED(hr) ? hr : S_OK;
}

// Streams are direct: their changes belong to the storage that holds them.
HRESULT StreamObject::Commit(DWORD) { return alive(); }
HRESULT StreamObject::Revert() { return alive(); }

// Compound file streams do not lock regions.
HRESULT StreamObject::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
HRESULT StreamObject::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT StreamObject::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  if (!pstatstg) return STG_E_INVALIDPOINTER;
  return fill_stat(*m_node, m_node->name, m_mode, grfStatFlag, pstatstg);
}

HRESULT StreamObject::Clone(IStream** ppstm) {
  if (!ppstm) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  HRESULT hr = alive();
  if (FAILED(hr)) return hr;
  auto* clone = new (std::nothrow) StreamObject(m_doc, m_node, m_mode, m_pos);
  if (!clone) return STG_E_INSUFFICIENTMEMORY;
  *ppstm = clone;
  return S_OK;
}

}  // namespace qv::storage
