#pragma once
// Global and local memory. A GMEM_FIXED block's handle is its address, as on
// Windows; a GMEM_MOVEABLE block's handle comes from the handle table of
// kind Global and its address is obtained with GlobalLock. Local memory is
// the same heap with the LMEM_ names.

#include "base/windef.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF
#define LMEM_INVALID_HANDLE 0x8000
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Returns null with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had,
// ERROR_INVALID_PARAMETER for unknown flags. A moveable block of 0 bytes is
// created discarded (GlobalLock returns null for it until it is reallocated).
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Address of the block; increments the lock count of a moveable block.
// Null with ERROR_INVALID_HANDLE for a bad handle, null with
// ERROR_DISCARDED for a discarded block.
LPVOID GlobalLock(HGLOBAL hMem);
// Decrements the lock count of a moveable block. Returns TRUE while still
// locked; FALSE with last error NO_ERROR when the count reaches 0; FALSE
// with ERROR_NOT_LOCKED when it was not locked. Fixed blocks return TRUE.
BOOL GlobalUnlock(HGLOBAL hMem);
// Resizes (keeping content; new bytes zeroed with GMEM_ZEROINIT). A fixed
// block moves only with GMEM_MOVEABLE; a locked moveable block moves only
// with GMEM_MOVEABLE too. GMEM_MODIFY changes flags only. Returns the
// (possibly new) handle, or null and the block unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// Bytes of the block; 0 for a bad handle (ERROR_INVALID_HANDLE) or a
// discarded block.
SIZE_T GlobalSize(HGLOBAL hMem);
// Null on success, else hMem with ERROR_INVALID_HANDLE.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The handle of a block from its address (from GlobalLock or a fixed block).
HGLOBAL GlobalHandle(LPCVOID pMem);
// Lock count in the low byte, GMEM_DISCARDED / GMEM_DISCARDABLE flags;
// GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL hMem);

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
LPVOID LocalLock(HLOCAL hMem);
BOOL LocalUnlock(HLOCAL hMem);
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
SIZE_T LocalSize(HLOCAL hMem);
HLOCAL LocalFree(HLOCAL hMem);
HLOCAL LocalHandle(LPCVOID pMem);
UINT LocalFlags(HLOCAL hMem);

namespace qv {
// Live global/local blocks (tests check for leaks with it).
size_t global_block_count();
}  // namespace qv
