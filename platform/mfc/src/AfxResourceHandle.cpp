// The resource module of the class library and CString's string loader over
// the resource layer.

#include "mfc/AfxResourceHandle.h"

#include <atomic>

#include "kernel/winbase.h"
#include "mfc/CString.h"
#include "resource/resource.h"

namespace {

std::atomic<HINSTANCE> g_resource_handle{nullptr};

bool load_from_resource_module(UINT id, CString& out) {
  auto s = qv::resource::load_string(AfxGetResourceHandle(), id);
  if (!s) return false;
  out = CString(s->data(), static_cast<int>(s->size()));
  return !s->empty();
}

// CString::LoadString reads the program's module until another is set, as
// dialogs and menus do (a program's own texts are found without a call).
[[maybe_unused]] const bool g_default_loader = [] {
  if (auto previous = qv::mfc::set_string_loader(&load_from_resource_module)) qv::mfc::set_string_loader(previous);
  return true;
}();

}  // namespace

HINSTANCE AfxGetResourceHandle() {
  HINSTANCE h = g_resource_handle.load();
  return h ? h : GetModuleHandleA(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
  g_resource_handle.store(hInstResource);
  qv::mfc::set_string_loader(&load_from_resource_module);
}
