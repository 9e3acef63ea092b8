/*
 * Looks up the library's own module handle and swaps it in as MFC's resource handle for a scope.
 */
#include "UtilDalvigneModule.h"

#include <string>

#include "com/component.h"
#include "kernel/winbase.h"
#include "mfc/AfxResourceHandle.h"

namespace utildalvigne {

HINSTANCE OwnModule() {
  // Only its address counts: it lies inside this module's image.
  static const char anchor = 0;
  const std::string path = qv::com::LibraryPathOf(&anchor);
  return path.empty() ? nullptr : ::GetModuleHandleA(path.c_str());
}

ScopedOwnResources::ScopedOwnResources() : m_previous(AfxGetResourceHandle()) {
  if (HINSTANCE own = OwnModule()) {
    AfxSetResourceHandle(own);
    m_changed = true;
  }
}

ScopedOwnResources::~ScopedOwnResources() {
  // Still false when no own handle was found, so nothing is restored.
  if (m_changed) AfxSetResourceHandle(m_previous);
}

}  // namespace utildalvigne
