// Safe arrays. A descriptor is allocated with a 16-byte prefix whose last
// four bytes hold the element VARTYPE (FADF_HAVEVARTYPE); the elements live
// in a separate zero-filled block, the leftmost index varying fastest.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "com/oleauto.h"
#include "vartypes.h"

namespace {

constexpr size_t kPrefix = 16;
constexpr USHORT kNotOurs = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;
// Limits that keep every size computation inside 32 bits of element count and
// well inside the address space.
constexpr uint64_t kMaxElements = std::numeric_limits<LONG>::max();
constexpr uint64_t kMaxBytes = uint64_t{1} << 40;

size_t descriptor_size(UINT cDims) { return sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND); }

USHORT features_for(VARTYPE vt) {
  USHORT f = FADF_HAVEVARTYPE;
  if (vt == VT_BSTR) f |= FADF_BSTR;
  if (vt == VT_UNKNOWN) f |= FADF_UNKNOWN;
  if (vt == VT_DISPATCH) f |= FADF_DISPATCH;
  if (vt == VT_VARIANT) f |= FADF_VARIANT;
  return f;
}

// Number of elements, or -1 when the bounds are too large.
int64_t element_count(const SAFEARRAY* psa) {
  uint64_t n = 1;
  for (USHORT i = 0; i < psa->cDims; ++i) {
    n *= psa->rgsabound[i].cElements;
    if (n > kMaxElements) return -1;
  }
  return static_cast<int64_t>(n);
}

bool bounds_valid(const SAFEARRAYBOUND& b) {
  return int64_t{b.lLbound} + int64_t{b.cElements} - 1 <= std::numeric_limits<LONG>::max();
}

SAFEARRAY* allocate_descriptor(VARTYPE vt, UINT cDims) {
  auto* block = static_cast<uint8_t*>(std::calloc(1, kPrefix + descriptor_size(cDims)));
  if (!block) return nullptr;
  auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
  DWORD stored = vt;
  std::memcpy(block + kPrefix - sizeof(DWORD), &stored, sizeof stored);
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = features_for(vt);
  psa->cbElements = qv::com::detail::ElementSize(vt);
  return psa;
}

void free_descriptor(SAFEARRAY* psa) { std::free(reinterpret_cast<uint8_t*>(psa) - kPrefix); }

// Allocates the zeroed element block; false when too large.
bool allocate_data(SAFEARRAY* psa) {
  int64_t count = element_count(psa);
  if (count < 0) return false;
  uint64_t bytes = static_cast<uint64_t>(count) * psa->cbElements;
  if (bytes > kMaxBytes) return false;
  psa->pvData = std::calloc(1, bytes ? static_cast<size_t>(bytes) : 1);
  return psa->pvData != nullptr;
}

// Releases what the elements own and zeroes them.
void clear_elements(SAFEARRAY* psa) {
  if (!psa->pvData) return;
  int64_t count = element_count(psa);
  if (count <= 0) return;
  if (psa->fFeatures & FADF_BSTR) {
    auto* items = static_cast<BSTR*>(psa->pvData);
    for (int64_t i = 0; i < count; ++i) SysFreeString(std::exchange(items[i], nullptr));
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* items = static_cast<IUnknown**>(psa->pvData);
    for (int64_t i = 0; i < count; ++i)
      if (IUnknown* p = std::exchange(items[i], nullptr)) p->Release();
  } else if (psa->fFeatures & FADF_VARIANT) {
    auto* items = static_cast<VARIANT*>(psa->pvData);
    for (int64_t i = 0; i < count; ++i) VariantClear(&items[i]);
  }
}

// Copies one element into dest (an uninitialised slot of the same type).
HRESULT copy_element(const SAFEARRAY* psa, const void* src, void* dest) {
  if (psa->fFeatures & FADF_BSTR) {
    BSTR s = *static_cast<const BSTR*>(src);
    BSTR copy = nullptr;
    if (s) {
      copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s));
      if (!copy) return E_OUTOFMEMORY;
    }
    *static_cast<BSTR*>(dest) = copy;
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* p = *static_cast<IUnknown* const*>(src);
    if (p) p->AddRef();
    *static_cast<IUnknown**>(dest) = p;
  } else if (psa->fFeatures & FADF_VARIANT) {
    auto* d = static_cast<VARIANT*>(dest);
    VariantInit(d);
    return VariantCopy(d, static_cast<const VARIANT*>(src));
  } else {
    std::memcpy(dest, src, psa->cbElements);
  }
  return S_OK;
}

HRESULT element_pointer(SAFEARRAY* psa, const LONG* rgIndices, void** out) {
  if (!psa || !rgIndices || !out) return E_INVALIDARG;
  if (!psa->pvData) return E_INVALIDARG;
  // rgsabound[cDims - 1] is the leftmost dimension, which varies fastest.
  uint64_t cell = 0;
  uint64_t stride = 1;
  for (USHORT d = 0; d < psa->cDims; ++d) {
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - d];
    int64_t offset = int64_t{rgIndices[d]} - b.lLbound;
    if (offset < 0 || offset >= int64_t{b.cElements}) return DISP_E_BADINDEX;
    cell += static_cast<uint64_t>(offset) * stride;
    stride *= b.cElements;
  }
  *out = static_cast<uint8_t*>(psa->pvData) + cell * psa->cbElements;
  return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
  if (cDims == 0 || cDims > 0xFFFF || !rgsabound) return nullptr;
  if (qv::com::detail::ElementSize(vt) == 0) return nullptr;
  for (UINT i = 0; i < cDims; ++i)
    if (!bounds_valid(rgsabound[i])) return nullptr;
  SAFEARRAY* psa = allocate_descriptor(vt, cDims);
  if (!psa) return nullptr;
  // Stored from the rightmost dimension to the leftmost.
  for (UINT i = 0; i < cDims; ++i) psa->rgsabound[cDims - 1 - i] = rgsabound[i];
  if (!allocate_data(psa)) {
    free_descriptor(psa);
    return nullptr;
  }
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  SAFEARRAYBOUND bound{cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  clear_elements(psa);
  if (psa->fFeatures & kNotOurs) return S_OK;
  std::free(psa->pvData);
  free_descriptor(psa);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (!psa || !pvt) return E_INVALIDARG;
  if (psa->fFeatures & FADF_HAVEVARTYPE) {
    DWORD stored;
    std::memcpy(&stored, reinterpret_cast<uint8_t*>(psa) - sizeof(DWORD), sizeof stored);
    *pvt = static_cast<VARTYPE>(stored);
  } else if (psa->fFeatures & FADF_BSTR) {
    *pvt = VT_BSTR;
  } else if (psa->fFeatures & FADF_UNKNOWN) {
    *pvt = VT_UNKNOWN;
  } else if (psa->fFeatures & FADF_DISPATCH) {
    *pvt = VT_DISPATCH;
  } else if (psa->fFeatures & FADF_VARIANT) {
    *pvt = VT_VARIANT;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
  *plUbound = static_cast<LONG>(int64_t{b.lLbound} + int64_t{b.cElements} - 1);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks >= 0xFFFF) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  HRESULT hr = SafeArrayLock(psa);
  if (FAILED(hr)) {
    *ppvData = nullptr;
    return hr;
  }
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData) {
  return element_pointer(psa, rgIndices, ppvData);
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  if (!pv) return E_INVALIDARG;
  void* cell = nullptr;
  HRESULT hr = element_pointer(psa, rgIndices, &cell);
  if (FAILED(hr)) return hr;
  return copy_element(psa, cell, pv);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  void* cell = nullptr;
  HRESULT hr = element_pointer(psa, rgIndices, &cell);
  if (FAILED(hr)) return hr;
  if (psa->fFeatures & FADF_BSTR) {
    // pv is the text itself.
    auto s = static_cast<BSTR>(pv);
    BSTR copy = nullptr;
    if (s) {
      copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s));
      if (!copy) return E_OUTOFMEMORY;
    }
    SysFreeString(*static_cast<BSTR*>(cell));
    *static_cast<BSTR*>(cell) = copy;
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    // pv is the interface pointer itself.
    auto* p = static_cast<IUnknown*>(pv);
    if (p) p->AddRef();
    if (IUnknown* old = *static_cast<IUnknown**>(cell)) old->Release();
    *static_cast<IUnknown**>(cell) = p;
  } else if (psa->fFeatures & FADF_VARIANT) {
    if (!pv) return E_INVALIDARG;
    return VariantCopy(static_cast<VARIANT*>(cell), static_cast<const VARIANT*>(pv));
  } else {
    if (!pv) return E_INVALIDARG;
    std::memcpy(cell, pv, psa->cbElements);
  }
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (!psa) return S_OK;
  VARTYPE vt;
  HRESULT hr = SafeArrayGetVartype(psa, &vt);
  if (FAILED(hr)) return hr;
  if (qv::com::detail::ElementSize(vt) != psa->cbElements) return E_INVALIDARG;
  SAFEARRAY* copy = allocate_descriptor(vt, psa->cDims);
  if (!copy) return E_OUTOFMEMORY;
  for (USHORT i = 0; i < psa->cDims; ++i) copy->rgsabound[i] = psa->rgsabound[i];
  if (!allocate_data(copy)) {
    free_descriptor(copy);
    return E_OUTOFMEMORY;
  }
  int64_t count = element_count(psa);
  if (psa->pvData) {
    const auto* src = static_cast<const uint8_t*>(psa->pvData);
    auto* dest = static_cast<uint8_t*>(copy->pvData);
    for (int64_t i = 0; i < count; ++i) {
      hr = copy_element(psa, src + i * psa->cbElements, dest + i * psa->cbElements);
      if (FAILED(hr)) {
        SafeArrayDestroy(copy);
        return hr;
      }
    }
  }
  *ppsaOut = copy;
  return S_OK;
}
