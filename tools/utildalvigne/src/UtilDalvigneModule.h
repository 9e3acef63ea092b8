#pragma once
// The library's own module: its resources (strings, the prompt dialog)
// are found through it, never through the loading program's.

#include "base/windef.h"

namespace utildalvigne {

// The library's module handle (null when it was not loaded by LoadLibrary).
HINSTANCE OwnModule();

// Makes the library's module the class library's resource module for the
// life of the object, and the previous one again after.
class ScopedOwnResources {
 public:
  ScopedOwnResources();
  ~ScopedOwnResources();
  ScopedOwnResources(const ScopedOwnResources&) = delete;
  ScopedOwnResources& operator=(const ScopedOwnResources&) = delete;

 private:
  HINSTANCE m_previous;
  bool m_changed = false;
};

}  // namespace utildalvigne
