#pragma once
// What the display windows share when they talk to a renderer:
// sizes as the renderer interface's 16-bit values, and texts as BSTRs for
// one call.

#include <algorithm>

#include "base/bstr.h"
#include "base/windef.h"
#include "mfc/CString.h"

// A window extent for the renderer: at least 1 (a window of no size is no
// window) and at most the largest 16-bit value.
inline SHORT QVRendererExtent(LONG v) { return static_cast<SHORT>(std::clamp<LONG>(v, 1, 32767)); }
// A position for the renderer, within the 16-bit range.
inline SHORT QVRendererCoord(LONG v) { return static_cast<SHORT>(std::clamp<LONG>(v, -32768, 32767)); }

// A text (embedded NULs kept) as a BSTR for the life of the object.
class QVRendererText {
 public:
  explicit QVRendererText(const CString& s) : m_b(s.AllocSysString()) {}
  ~QVRendererText() { SysFreeString(m_b); }
  QVRendererText(const QVRendererText&) = delete;
  QVRendererText& operator=(const QVRendererText&) = delete;
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};
