#include "base/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A block is [uint32 byte length][bytes][two NUL bytes], and the BSTR points
// just past the length.
BSTR allocate(const void* data, size_t bytes) {
  if (bytes > std::numeric_limits<uint32_t>::max() - 16) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  uint32_t len = static_cast<uint32_t>(bytes);
  std::memcpy(block, &len, sizeof len);
  uint8_t* chars = block + sizeof(uint32_t);
  if (data)
    std::memcpy(chars, data, bytes);
  else
    std::memset(chars, 0, bytes);
  chars[bytes] = 0;
  chars[bytes + 1] = 0;
  return reinterpret_cast<BSTR>(chars);
}

size_t wide_length(const OLECHAR* psz) {
  size_t n = 0;
  while (psz[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  return allocate(psz, wide_length(psz) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
  return allocate(pch, size_t{cch} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) { return allocate(psz, len); }

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
  if (!pbstr) return FALSE;
  BSTR fresh = SysAllocStringLen(psz, len);
  if (!fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (!pbstr) return FALSE;
  if (!psz) {
    SysFreeString(*pbstr);
    *pbstr = nullptr;
    return TRUE;
  }
  return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(wide_length(psz)));
}

void SysFreeString(BSTR bstr) {
  if (bstr) std::free(reinterpret_cast<uint8_t*>(bstr) - sizeof(uint32_t));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t len;
  std::memcpy(&len, reinterpret_cast<uint8_t*>(bstr) - sizeof(uint32_t), sizeof len);
  return len;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }
