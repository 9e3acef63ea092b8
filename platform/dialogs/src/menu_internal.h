#pragma once
// Menu objects behind HMENU handles.

#include <memory>
#include <string>
#include <vector>

#include "base/handles.h"
#include "dialogs/menu.h"

namespace qv::dialogs {

struct MenuEntry {
  UINT type = MFT_STRING;  // MFT_ bits
  UINT state = 0;          // MFS_ bits
  UINT id = 0;
  HMENU sub = nullptr;
  HBITMAP checked = nullptr, unchecked = nullptr;  // opaque: never dereferenced here
  HBITMAP bitmap = nullptr;                        // MFT_BITMAP / MIIM_BITMAP, opaque
  ULONG_PTR data = 0;
  std::string text;
  bool separator() const { return (type & MFT_SEPARATOR) != 0; }
  bool disabled() const { return (state & MFS_GRAYED) != 0; }
};

struct MenuObject : qv::HandleObject {
  bool popup = false;
  std::vector<MenuEntry> items;
};

std::shared_ptr<MenuObject> get_menu(HMENU h);

}  // namespace qv::dialogs
