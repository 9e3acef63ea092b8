// Menu objects and their items: creation, loading from templates, the item
// functions of the old (MF_) and new (MENUITEMINFO) interfaces, the menu bar
// of a window and the system menu.

#include <algorithm>
#include <cstring>
#include <map>

#include "internal.h"
#include "menu_internal.h"
#include "resource/resource.h"

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif

namespace qv::dialogs {

namespace {

qv::HandleTable& table() {
  static qv::HandleTable t(qv::HandleKind::Menu);
  return t;
}

HMENU new_menu(bool popup) {
  auto m = std::make_shared<MenuObject>();
  m->popup = popup;
  uint32_t v = table().add(m);
  if (!v) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return qv::make_handle<HMENU>(v);
}

std::shared_ptr<MenuObject> checked_menu(HMENU h) {
  auto m = get_menu(h);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

struct Found {
  std::shared_ptr<MenuObject> menu;
  size_t index = 0;
  MenuEntry* operator->() const { return &menu->items[index]; }
  MenuEntry& entry() const { return menu->items[index]; }
};

// By command, submenus are searched depth first; the depth is bounded so
// that a menu made its own descendant cannot loop.
bool find_by_command(const std::shared_ptr<MenuObject>& m, UINT id, Found* out, int depth) {
  if (depth > 32) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& it = m->items[i];
    if (!it.sub && it.id == id) {
      *out = Found{m, i};
      return true;
    }
    if (it.sub) {
      auto sub = get_menu(it.sub);
      if (sub && find_by_command(sub, id, out, depth + 1)) return true;
      if (it.id == id) {
        *out = Found{m, i};
        return true;
      }
    }
  }
  return false;
}

bool find_item(HMENU h, UINT item, bool by_pos, Found* out) {
  auto m = checked_menu(h);
  if (!m) return false;
  if (by_pos) {
    if (item >= m->items.size()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return false;
    }
    *out = Found{m, item};
    return true;
  }
  if (find_by_command(m, item, out, 0)) return true;
  SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return false;
}

// An item from the flags of AppendMenu / InsertMenu / ModifyMenu.
MenuEntry entry_from_flags(UINT flags, UINT_PTR id, LPCSTR item) {
  MenuEntry e;
  if (flags & MF_SEPARATOR) {
    e.type = MFT_SEPARATOR;
  } else if (flags & MF_BITMAP) {
    e.type = MFT_BITMAP;
    e.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(item));
  } else if (flags & MF_OWNERDRAW) {
    e.type = MFT_OWNERDRAW;
    e.data = reinterpret_cast<ULONG_PTR>(item);
  } else {
    e.type = MFT_STRING;
    if (item) e.text = item;
  }
  e.type |= flags & (MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY);
  e.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) e.sub = reinterpret_cast<HMENU>(id);
  e.id = static_cast<UINT>(id);
  return e;
}

bool insert_entry(HMENU h, UINT pos, bool by_pos, MenuEntry e) {
  if (e.sub && !get_menu(e.sub)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  if (e.sub == h) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (by_pos) {
    auto m = checked_menu(h);
    if (!m) return false;
    size_t at = pos >= m->items.size() ? m->items.size() : pos;
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
    return true;
  }
  Found f;
  if (!find_item(h, pos, false, &f)) {
    // By command with no such item: appended, as Windows does.
    auto m = checked_menu(h);
    if (!m) return false;
    m->items.push_back(std::move(e));
    return true;
  }
  f.menu->items.insert(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index), std::move(e));
  return true;
}

void apply_info(MenuEntry& e, const MENUITEMINFOA& mi) {
  if (mi.fMask & MIIM_TYPE) {
    e.type = mi.fType;
    if (mi.fType & MFT_BITMAP)
      e.bitmap = reinterpret_cast<HBITMAP>(mi.dwTypeData);
    else if (!(mi.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))
      e.text = mi.dwTypeData ? mi.dwTypeData : "";
  }
  if (mi.fMask & MIIM_FTYPE) e.type = (e.type & MFT_BITMAP) | (mi.fType & ~static_cast<UINT>(MFT_BITMAP));
  if (mi.fMask & MIIM_STRING) e.text = mi.dwTypeData ? mi.dwTypeData : "";
  if (mi.fMask & MIIM_BITMAP) e.bitmap = mi.hbmpItem;
  if (mi.fMask & MIIM_STATE) e.state = mi.fState;
  if (mi.fMask & MIIM_ID) e.id = mi.wID;
  if (mi.fMask & MIIM_SUBMENU) e.sub = mi.hSubMenu;
  if (mi.fMask & MIIM_CHECKMARKS) {
    e.checked = mi.hbmpChecked;
    e.unchecked = mi.hbmpUnchecked;
  }
  if (mi.fMask & MIIM_DATA) e.data = mi.dwItemData;
}

constexpr UINT kMiiSizeWithoutBitmap = offsetof(MENUITEMINFOA, hbmpItem);

bool info_size_ok(UINT cb) { return cb >= kMiiSizeWithoutBitmap && cb <= sizeof(MENUITEMINFOA); }

void destroy_tree(HMENU h, int depth) {
  if (depth > 32) return;
  auto obj = std::dynamic_pointer_cast<MenuObject>(table().remove(qv::handle_value(h)));
  if (!obj) return;
  for (auto& it : obj->items)
    if (it.sub) destroy_tree(it.sub, depth + 1);
}

UINT state_flags(const MenuEntry& e) {
  UINT f = e.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  f |= e.type & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY);
  if (e.sub) f |= MF_POPUP;
  return f;
}

HMENU build_menu(const std::vector<qv::resource::MenuItem>& items, bool popup, int depth) {
  HMENU h = new_menu(popup);
  if (!h) return nullptr;
  auto m = get_menu(h);
  for (const auto& it : items) {
    MenuEntry e;
    if (it.is_separator()) {
      e.type = MFT_SEPARATOR;
    } else {
      e.text = it.text;
      e.id = it.id;
    }
    if (it.flags & qv::resource::kMenuGrayed) e.state |= MF_GRAYED;
    if (it.flags & qv::resource::kMenuInactive) e.state |= MF_DISABLED;
    if (it.flags & qv::resource::kMenuChecked) e.state |= MFS_CHECKED;
    if (it.flags & qv::resource::kMenuBarBreak) e.type |= MFT_MENUBARBREAK;
    if (it.flags & qv::resource::kMenuBreak) e.type |= MFT_MENUBREAK;
    if (it.flags & qv::resource::kMenuHelp) e.type |= MFT_RIGHTJUSTIFY;
    if (it.popup) {
      if (depth >= qv::resource::kMaxMenuDepth) continue;
      e.sub = build_menu(it.children, true, depth + 1);
      if (!e.sub) {
        destroy_tree(h, 0);
        return nullptr;
      }
      e.id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(e.sub));
    }
    m->items.push_back(std::move(e));
  }
  return h;
}

std::map<HWND, HMENU>& system_menus() {
  static std::map<HWND, HMENU> m;
  return m;
}

}  // namespace

std::shared_ptr<MenuObject> get_menu(HMENU h) {
  return table().get_as<MenuObject>(qv::handle_value(h));
}

HMENU menu_from_template(const qv::resource::MenuTemplate& t) { return build_menu(t.items, false, 0); }

}  // namespace qv::dialogs

using namespace qv::dialogs;

HMENU CreateMenu() { return new_menu(false); }
HMENU CreatePopupMenu() { return new_menu(true); }

BOOL DestroyMenu(HMENU h) {
  if (!get_menu(h)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  destroy_tree(h, 0);
  return TRUE;
}

BOOL IsMenu(HMENU h) { return get_menu(h) ? TRUE : FALSE; }

HMENU LoadMenuA(HINSTANCE inst, LPCSTR name) {
  auto t = qv::resource::load_menu(inst, name);
  if (!t) return nullptr;
  return menu_from_template(*t);
}

HMENU LoadMenuIndirectA(const void* tmpl) {
  if (!tmpl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto t = qv::resource::parse_menu_template(std::span(static_cast<const uint8_t*>(tmpl), kMemoryTemplateSpan));
  if (!t) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu_from_template(*t);
}

BOOL AppendMenuA(HMENU h, UINT flags, UINT_PTR id, LPCSTR item) {
  return insert_entry(h, 0xFFFFFFFF, true, entry_from_flags(flags, id, item)) ? TRUE : FALSE;
}

BOOL InsertMenuA(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCSTR item) {
  return insert_entry(h, pos, (flags & MF_BYPOSITION) != 0, entry_from_flags(flags, id, item)) ? TRUE : FALSE;
}

BOOL ModifyMenuA(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCSTR item) {
  Found f;
  if (!find_item(h, pos, (flags & MF_BYPOSITION) != 0, &f)) return FALSE;
  MenuEntry e = entry_from_flags(flags, id, item);
  if (e.sub && (!get_menu(e.sub) || e.sub == h)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuEntry& old = f.entry();
  HMENU old_sub = old.sub;
  e.checked = old.checked;
  e.unchecked = old.unchecked;
  if (!(e.type & MFT_OWNERDRAW)) e.data = old.data;
  old = std::move(e);
  // A replaced submenu is destroyed.
  if (old_sub && old_sub != old.sub) destroy_tree(old_sub, 0);
  return TRUE;
}

BOOL InsertMenuItemA(HMENU h, UINT item, BOOL by_pos, LPCMENUITEMINFOA mi) {
  if (!mi || !info_size_ok(mi->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MenuEntry e;
  apply_info(e, *mi);
  return insert_entry(h, item, by_pos != FALSE, std::move(e)) ? TRUE : FALSE;
}

BOOL DeleteMenu(HMENU h, UINT pos, UINT flags) {
  Found f;
  if (!find_item(h, pos, (flags & MF_BYPOSITION) != 0, &f)) return FALSE;
  HMENU sub = f->sub;
  f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
  if (sub) destroy_tree(sub, 0);
  return TRUE;
}

BOOL RemoveMenu(HMENU h, UINT pos, UINT flags) {
  Found f;
  if (!find_item(h, pos, (flags & MF_BYPOSITION) != 0, &f)) return FALSE;
  f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
  return TRUE;
}

int GetMenuItemCount(HMENU h) {
  auto m = checked_menu(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int pos) {
  auto m = checked_menu(h);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return 0xFFFFFFFF;
  const auto& e = m->items[static_cast<size_t>(pos)];
  return e.sub ? 0xFFFFFFFF : e.id;
}

int GetMenuStringA(HMENU h, UINT item, LPSTR buf, int max, UINT flags) {
  Found f;
  if (buf && max > 0) buf[0] = 0;
  if (!find_item(h, item, (flags & MF_BYPOSITION) != 0, &f)) return 0;
  const auto& e = f.entry();
  if (e.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW) && e.text.empty()) return 0;
  int len = static_cast<int>(e.text.size());
  if (!buf || max <= 0) return len;
  int n = std::min(len, max - 1);
  memcpy(buf, e.text.data(), static_cast<size_t>(n));
  buf[n] = 0;
  return n;
}

HMENU GetSubMenu(HMENU h, int pos) {
  auto m = checked_menu(h);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(pos)].sub;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  Found f;
  if (!find_item(h, item, (flags & MF_BYPOSITION) != 0, &f)) return 0xFFFFFFFF;
  const auto& e = f.entry();
  UINT st = state_flags(e);
  if (e.sub) {
    auto sub = get_menu(e.sub);
    UINT n = sub ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 0xFF)) : 0;
    return (n << 8) | (st & 0xFF);
  }
  return st;
}

BOOL GetMenuItemInfoA(HMENU h, UINT item, BOOL by_pos, LPMENUITEMINFOA mi) {
  if (!mi || !info_size_ok(mi->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Found f;
  if (!find_item(h, item, by_pos != FALSE, &f)) return FALSE;
  const auto& e = f.entry();
  UINT mask = mi->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) mi->fType = e.type;
  bool want_text = (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(e.type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)));
  if ((mask & MIIM_TYPE) && (e.type & MFT_BITMAP)) mi->dwTypeData = reinterpret_cast<LPSTR>(e.bitmap);
  if (want_text) {
    UINT len = static_cast<UINT>(e.text.size());
    if (mi->dwTypeData && mi->cch > 0) {
      UINT n = std::min(len, mi->cch - 1);
      memcpy(mi->dwTypeData, e.text.data(), n);
      mi->dwTypeData[n] = 0;
      mi->cch = n;
    } else {
      mi->cch = len;
    }
  } else if (mask & MIIM_TYPE) {
    mi->cch = 0;
  }
  if (mask & MIIM_BITMAP && mi->cbSize == sizeof(MENUITEMINFOA)) mi->hbmpItem = e.bitmap;
  if (mask & MIIM_STATE) mi->fState = e.state;
  if (mask & MIIM_ID) mi->wID = e.id;
  if (mask & MIIM_SUBMENU) mi->hSubMenu = e.sub;
  if (mask & MIIM_CHECKMARKS) {
    mi->hbmpChecked = e.checked;
    mi->hbmpUnchecked = e.unchecked;
  }
  if (mask & MIIM_DATA) mi->dwItemData = e.data;
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU h, UINT item, BOOL by_pos, LPCMENUITEMINFOA mi) {
  if (!mi || !info_size_ok(mi->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((mi->fMask & MIIM_SUBMENU) && mi->hSubMenu && (!get_menu(mi->hSubMenu) || mi->hSubMenu == h)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  Found f;
  if (!find_item(h, item, by_pos != FALSE, &f)) return FALSE;
  MENUITEMINFOA copy{};
  memcpy(&copy, mi, mi->cbSize);
  if (copy.cbSize < sizeof(MENUITEMINFOA)) copy.fMask &= ~static_cast<UINT>(MIIM_BITMAP);
  apply_info(f.entry(), copy);
  return TRUE;
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT check) {
  Found f;
  if (!find_item(h, item, (check & MF_BYPOSITION) != 0, &f)) return 0xFFFFFFFF;
  DWORD old = f->state & MF_CHECKED;
  f->state = (f->state & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU h, UINT item, UINT enable) {
  Found f;
  if (!find_item(h, item, (enable & MF_BYPOSITION) != 0, &f)) return -1;
  UINT old = f->state & (MF_GRAYED | MF_DISABLED);
  f->state = (f->state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

BOOL CheckMenuRadioItem(HMENU h, UINT first, UINT last, UINT check, UINT flags) {
  std::shared_ptr<MenuObject> m;
  size_t lo, hi, chk;
  if (flags & MF_BYPOSITION) {
    m = checked_menu(h);
    if (!m || first > last || last >= m->items.size() || check < first || check > last) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    lo = first, hi = last, chk = check;
    for (size_t i = lo; i <= hi; ++i) {
      auto& e = m->items[i];
      if (e.sub || e.separator()) continue;
      if (i == chk)
        e.state |= MFS_CHECKED, e.type |= MFT_RADIOCHECK;
      else
        e.state &= ~static_cast<UINT>(MFS_CHECKED);
    }
    return TRUE;
  }
  Found f;
  if (!find_item(h, check, false, &f)) return FALSE;
  for (auto& e : f.menu->items) {
    if (e.sub || e.separator() || e.id < first || e.id > last) continue;
    if (e.id == check)
      e.state |= MFS_CHECKED, e.type |= MFT_RADIOCHECK;
    else
      e.state &= ~static_cast<UINT>(MFS_CHECKED);
  }
  return TRUE;
}

BOOL HiliteMenuItem(HWND, HMENU h, UINT item, UINT hilite) {
  Found f;
  if (!find_item(h, item, (hilite & MF_BYPOSITION) != 0, &f)) return FALSE;
  f->state = (f->state & ~static_cast<UINT>(MF_HILITE)) | (hilite & MF_HILITE);
  return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU h, UINT pos, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  Found f;
  if (!find_item(h, pos, (flags & MF_BYPOSITION) != 0, &f)) return FALSE;
  f->checked = checked;
  f->unchecked = unchecked;
  return TRUE;
}

LONG GetMenuCheckMarkDimensions() {
  return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}

UINT GetMenuDefaultItem(HMENU h, UINT by_pos, UINT) {
  auto m = checked_menu(h);
  if (!m) return 0xFFFFFFFF;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].state & MFS_DEFAULT) return by_pos ? static_cast<UINT>(i) : m->items[i].id;
  return 0xFFFFFFFF;
}

BOOL SetMenuDefaultItem(HMENU h, UINT item, UINT by_pos) {
  auto m = checked_menu(h);
  if (!m) return FALSE;
  bool found = item == 0xFFFFFFFF;
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& e = m->items[i];
    bool match = by_pos ? i == item : e.id == item;
    found |= match;
    e.state = match ? (e.state | MFS_DEFAULT) : (e.state & ~static_cast<UINT>(MFS_DEFAULT));
  }
  return found ? TRUE : FALSE;
}

BOOL SetMenu(HWND hwnd, HMENU h) {
  if (!IsWindow(hwnd) || (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (h && !get_menu(h)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  register_classes();  // the windowing layer draws and tracks the bar through the menu hooks
  SetWindowLongPtrA(hwnd, GWLP_ID, reinterpret_cast<LONG_PTR>(h));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  paint_menu_bar(hwnd);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  paint_menu_bar(hwnd);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto& map = system_menus();
  // Forget menus of windows that are gone.
  for (auto it = map.begin(); it != map.end();) {
    if (!IsWindow(it->first)) {
      DestroyMenu(it->second);
      it = map.erase(it);
    } else {
      ++it;
    }
  }
  auto it = map.find(hwnd);
  if (revert) {
    if (it != map.end()) {
      DestroyMenu(it->second);
      map.erase(it);
    }
    return nullptr;
  }
  if (it != map.end()) return it->second;
  HMENU m = CreatePopupMenu();
  if (!m) return nullptr;
  AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  map[hwnd] = m;
  return m;
}
