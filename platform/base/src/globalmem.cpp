#include "base/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "base/handles.h"
#include "base/winerror.h"

namespace {

// A moveable block: its bytes may move while it is unlocked.
struct Moveable : qv::HandleObject {
  ~Moveable() override { std::free(data); }
  uint8_t* data = nullptr;  // null when discarded
  size_t size = 0;
  unsigned locks = 0;
  UINT flags = 0;
};

std::mutex g_mutex;
qv::HandleTable& table() {
  static qv::HandleTable t(qv::HandleKind::Global);
  return t;
}
std::unordered_map<const void*, size_t> g_fixed;        // address -> size
std::unordered_map<const void*, uint32_t> g_addresses;  // moveable address -> handle

constexpr UINT kKnownFlags = GMEM_MOVEABLE | GMEM_NOCOMPACT | GMEM_NODISCARD | GMEM_ZEROINIT | GMEM_MODIFY |
                             GMEM_DISCARDABLE | GMEM_NOT_BANKED | GMEM_SHARE | 0x0F00;

uint8_t* allocate(size_t bytes, bool zero) {
  // One byte at least, so that an empty block still has an address.
  size_t n = bytes ? bytes : 1;
  return static_cast<uint8_t*>(zero ? std::calloc(n, 1) : std::malloc(n));
}

std::shared_ptr<Moveable> moveable_of(HGLOBAL h) {
  return table().get_as<Moveable>(qv::handle_value(h));
}

bool is_handle_value(HGLOBAL h) {
  return qv::handle_kind(qv::handle_value(h)) == qv::HandleKind::Global &&
         reinterpret_cast<uintptr_t>(h) <= 0xFFFFFFFFu;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  if (uFlags & ~kKnownFlags) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool zero = uFlags & GMEM_ZEROINIT;
  if (!(uFlags & GMEM_MOVEABLE)) {
    uint8_t* p = allocate(dwBytes, zero);
    if (!p) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    std::lock_guard lock(g_mutex);
    g_fixed[p] = dwBytes;
    return p;
  }
  auto block = std::make_shared<Moveable>();
  block->flags = uFlags;
  if (dwBytes) {
    block->data = allocate(dwBytes, zero);
    if (!block->data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    block->size = dwBytes;
  }
  uint8_t* data = block->data;
  std::lock_guard lock(g_mutex);
  uint32_t h = table().add(std::move(block));
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (data) g_addresses[data] = h;
  return qv::make_handle<HGLOBAL>(h);
}

LPVOID GlobalLock(HGLOBAL hMem) {
  std::lock_guard lock(g_mutex);
  if (g_fixed.count(hMem)) return hMem;
  auto block = is_handle_value(hMem) ? moveable_of(hMem) : nullptr;
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!block->data) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  if (block->locks < GMEM_LOCKCOUNT) ++block->locks;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  std::lock_guard lock(g_mutex);
  if (g_fixed.count(hMem)) return TRUE;
  auto block = is_handle_value(hMem) ? moveable_of(hMem) : nullptr;
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->locks) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  if (uFlags & ~kKnownFlags) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard lock(g_mutex);
  bool zero = uFlags & GMEM_ZEROINIT;
  if (auto it = g_fixed.find(hMem); it != g_fixed.end()) {
    if (uFlags & GMEM_MODIFY) return hMem;  // a fixed block has no flags to change
    size_t old = it->second;
    if (dwBytes <= old) {
      it->second = dwBytes;  // shrinks in place
      return hMem;
    }
    if (!(uFlags & GMEM_MOVEABLE)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // a fixed block may not move
      return nullptr;
    }
    auto* p = static_cast<uint8_t*>(std::realloc(hMem, dwBytes));
    if (!p) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (zero) std::memset(p + old, 0, dwBytes - old);
    g_fixed.erase(it);
    g_fixed[p] = dwBytes;
    return p;
  }
  auto block = is_handle_value(hMem) ? moveable_of(hMem) : nullptr;
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (uFlags & GMEM_MODIFY) {
    block->flags = (block->flags & ~GMEM_DISCARDABLE) | (uFlags & GMEM_DISCARDABLE);
    return hMem;
  }
  uint32_t h = qv::handle_value(hMem);
  if (dwBytes == 0) {
    // A moveable block reallocated to nothing is discarded; its handle stays.
    if (block->locks) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (block->data) g_addresses.erase(block->data);
    std::free(block->data);
    block->data = nullptr;
    block->size = 0;
    return hMem;
  }
  size_t old = block->data ? block->size : 0;
  if (block->locks && dwBytes > old && !(uFlags & GMEM_MOVEABLE)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // locked blocks stay where they are
    return nullptr;
  }
  uint8_t* p = block->data ? static_cast<uint8_t*>(std::realloc(block->data, dwBytes)) : allocate(dwBytes, zero);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (zero && dwBytes > old) std::memset(p + old, 0, dwBytes - old);
  if (block->data) g_addresses.erase(block->data);
  block->data = p;
  block->size = dwBytes;
  g_addresses[p] = h;
  return hMem;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  std::lock_guard lock(g_mutex);
  if (auto it = g_fixed.find(hMem); it != g_fixed.end()) return it->second;
  auto block = is_handle_value(hMem) ? moveable_of(hMem) : nullptr;
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->data ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  std::lock_guard lock(g_mutex);
  if (auto it = g_fixed.find(hMem); it != g_fixed.end()) {
    g_fixed.erase(it);
    std::free(hMem);
    return nullptr;
  }
  auto obj = is_handle_value(hMem) ? table().remove(qv::handle_value(hMem)) : nullptr;
  auto* block = dynamic_cast<Moveable*>(obj.get());
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  if (block->data) g_addresses.erase(block->data);
  return nullptr;
}

HGLOBAL GlobalHandle(LPCVOID pMem) {
  std::lock_guard lock(g_mutex);
  if (g_fixed.count(pMem)) return const_cast<LPVOID>(pMem);
  if (auto it = g_addresses.find(pMem); it != g_addresses.end()) return qv::make_handle<HGLOBAL>(it->second);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

UINT GlobalFlags(HGLOBAL hMem) {
  std::lock_guard lock(g_mutex);
  if (g_fixed.count(hMem)) return 0;
  auto block = is_handle_value(hMem) ? moveable_of(hMem) : nullptr;
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  UINT flags = block->locks & GMEM_LOCKCOUNT;
  if (!block->data) flags |= GMEM_DISCARDED;
  if (block->flags & GMEM_DISCARDABLE) flags |= GMEM_DISCARDABLE;
  return flags;
}

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return GlobalAlloc((uFlags & ~LMEM_DISCARDABLE) | ((uFlags & LMEM_DISCARDABLE) ? GMEM_DISCARDABLE : 0), uBytes);
}
LPVOID LocalLock(HLOCAL hMem) { return GlobalLock(hMem); }
BOOL LocalUnlock(HLOCAL hMem) { return GlobalUnlock(hMem); }
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  return GlobalReAlloc(hMem, uBytes,
                       (uFlags & ~LMEM_DISCARDABLE) | ((uFlags & LMEM_DISCARDABLE) ? GMEM_DISCARDABLE : 0));
}
SIZE_T LocalSize(HLOCAL hMem) { return GlobalSize(hMem); }
HLOCAL LocalFree(HLOCAL hMem) { return GlobalFree(hMem); }
HLOCAL LocalHandle(LPCVOID pMem) { return GlobalHandle(pMem); }
UINT LocalFlags(HLOCAL hMem) {
  UINT f = GlobalFlags(hMem);
  if (f == GMEM_INVALID_HANDLE) return LMEM_INVALID_HANDLE;
  return (f & ~GMEM_DISCARDABLE) | ((f & GMEM_DISCARDABLE) ? LMEM_DISCARDABLE : 0);
}

namespace qv {
size_t global_block_count() {
  std::lock_guard lock(g_mutex);
  return g_fixed.size() + table().size();
}
}  // namespace qv
