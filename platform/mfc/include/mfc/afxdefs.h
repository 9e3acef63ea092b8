#pragma once
// Definitions every part of the class library shares: POSITION, the
// diagnostic macros and the validity checks. ASSERT and VERIFY check the
// program's own invariants (never outside input, which is an error to
// report): in debug and test builds a false condition stops the process
// with the file, line and condition; in release builds (NDEBUG) ASSERT
// vanishes and VERIFY only evaluates its argument. TRACE always vanishes.

#include "base/windef.h"

#define AFXAPI
#define AFX_DATA
#define AFX_CDECL
#define AFX_INLINE inline
#ifndef PASCAL
#define PASCAL
#endif

// An opaque iteration position of the lists and maps.
struct __POSITION {};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)(intptr_t)-1)

#ifndef _countof
#define _countof(array) (sizeof(array) / sizeof((array)[0]))
#endif

namespace qv::mfc {
// Reports a failed ASSERT or VERIFY on stderr and aborts.
[[noreturn]] void assert_failed(const char* file, int line, const char* condition);
}  // namespace qv::mfc

#ifdef NDEBUG
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(pOb) ((void)0)
#define ASSERT_KINDOF(class_name, object) ((void)0)
#define ASSERT_POINTER(p, type) ((void)0)
#define ASSERT_NULL_OR_POINTER(p, type) ((void)0)
#else
#define ASSERT(f) ((f) ? (void)0 : qv::mfc::assert_failed(__FILE__, __LINE__, #f))
#define VERIFY(f) ASSERT(f)
// The object is not null and its own AssertValid holds.
#define ASSERT_VALID(pOb) (ASSERT((pOb) != nullptr), (pOb)->AssertValid())
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define ASSERT_POINTER(p, type) ASSERT((p) != nullptr)
#define ASSERT_NULL_OR_POINTER(p, type) ((void)0)
#endif
#define TRACE(...) ((void)0)
#define TRACE0(sz) ((void)0)
#define TRACE1(sz, p1) ((void)0)
#define TRACE2(sz, p1, p2) ((void)0)
#define TRACE3(sz, p1, p2, p3) ((void)0)
#define DEBUG_NEW new
#define DEBUG_ONLY(f) ((void)0)

// Without a process-wide address map the only invalid address we can tell is
// the null pointer, which is the check callers depend on.
inline BOOL AfxIsValidAddress(const void* lp, UINT /*nBytes*/, BOOL /*bReadWrite*/ = TRUE) {
  return lp != nullptr;
}
inline BOOL AfxIsValidString(LPCSTR lpsz, int /*nLength*/ = -1) { return lpsz != nullptr; }
inline BOOL AfxIsValidString(LPCWSTR lpsz, int /*nLength*/ = -1) { return lpsz != nullptr; }

namespace qv::mfc {
// A caller broke a precondition that MFC only asserts (an index outside an
// array, the head of an empty list). Continuing would read or write outside
// the object, so the process stops with a message naming the operation.
[[noreturn]] void precondition_failed(const char* what);
}  // namespace qv::mfc
