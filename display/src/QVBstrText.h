#pragma once
// A text as a BSTR for one call to a renderer (the display's sources).

#include "base/bstr.h"
#include "mfc/CString.h"

namespace qv::display {

class Text {
 public:
  explicit Text(const CString& s) : m_b(s.AllocSysString()) {}
  ~Text() { SysFreeString(m_b); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

}  // namespace qv::display
