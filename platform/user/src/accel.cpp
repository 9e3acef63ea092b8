// Accelerator tables: LoadAccelerators (the module's RT_ACCELERATOR
// resource through qv_resource), CreateAcceleratorTable, and
// TranslateAccelerator, which turns a key or character message into the
// WM_COMMAND of its entry.

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "internal.h"
#include "resource/resource.h"
#include "user/user.h"

namespace {

struct AccelObject : qv::HandleObject {
  std::vector<ACCEL> entries;
  bool shared = false;  // loaded from a module: lives as long as the process
};

qv::HandleTable& accel_table() {
  static qv::HandleTable t(qv::HandleKind::Accel);
  return t;
}

std::mutex g_loaded_m;
std::map<std::pair<HINSTANCE, std::string>, HACCEL> g_loaded;

HACCEL add_table(std::vector<ACCEL> entries, bool shared) {
  auto obj = std::make_shared<AccelObject>();
  obj->entries = std::move(entries);
  obj->shared = shared;
  uint32_t v = accel_table().add(obj);
  if (!v) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return qv::make_handle<HACCEL>(v);
}

bool key_down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

const ACCEL* find_entry(const std::vector<ACCEL>& entries, const MSG& m) {
  const bool key_msg = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  const bool shift = key_down(VK_SHIFT), ctrl = key_down(VK_CONTROL);
  const bool alt = key_down(VK_MENU) || m.message == WM_SYSKEYDOWN || m.message == WM_SYSCHAR;
  for (const ACCEL& a : entries) {
    const bool virt = (a.fVirt & FVIRTKEY) != 0;
    if (virt != key_msg || a.key != (m.wParam & 0xFFFF)) continue;
    if (((a.fVirt & FALT) != 0) != alt) continue;
    // A character entry's shift state is in the character itself.
    if (virt && (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl)) continue;
    return &a;
  }
  return nullptr;
}

}  // namespace

HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName) {
  if (!lpTableName) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::string key = IS_INTRESOURCE(lpTableName) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(lpTableName))
                                                : std::string(lpTableName);
  std::lock_guard lock(g_loaded_m);
  auto cache_key = std::make_pair(hInstance, key);
  if (auto it = g_loaded.find(cache_key); it != g_loaded.end()) {
    if (accel_table().get(qv::handle_value(it->second))) return it->second;
    g_loaded.erase(it);
  }
  SetLastError(ERROR_SUCCESS);
  auto table = qv::resource::load_accelerators(reinterpret_cast<HMODULE>(hInstance), lpTableName);
  if (!table) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_DATA);  // present but damaged
    return nullptr;
  }
  std::vector<ACCEL> entries;
  entries.reserve(table->size());
  for (const auto& a : *table) entries.push_back(ACCEL{static_cast<BYTE>(a.flags & 0x7F), a.key, a.cmd});
  HACCEL h = add_table(std::move(entries), true);
  if (h) g_loaded[cache_key] = h;
  return h;
}

HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel) {
  if (!paccel || cAccel <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<ACCEL> entries(paccel, paccel + cAccel);
  for (auto& a : entries) a.fVirt &= 0x7F;
  return add_table(std::move(entries), false);
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
  auto obj = accel_table().get_as<AccelObject>(qv::handle_value(hAccel));
  if (!obj) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return FALSE;
  }
  if (!obj->shared) accel_table().remove(qv::handle_value(hAccel));  // loaded tables stay with their module
  return TRUE;
}

int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
  auto obj = accel_table().get_as<AccelObject>(qv::handle_value(hAccelSrc));
  if (!obj) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  int n = static_cast<int>(obj->entries.size());
  if (!lpAccelDst) return n;
  int copied = std::min(n, std::max(cAccelEntries, 0));
  for (int i = 0; i < copied; ++i) lpAccelDst[i] = obj->entries[static_cast<size_t>(i)];
  return copied;
}

int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto obj = accel_table().get_as<AccelObject>(qv::handle_value(hAccTable));
  if (!obj) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  UINT m = lpMsg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
  const ACCEL* a = find_entry(obj->entries, *lpMsg);
  if (!a) return 0;
  const WORD cmd = a->cmd;
  // A command of the window's menu: the menu is prepared as if it were
  // opened, and a disabled item or a minimized window sends nothing.
  HMENU menu = (GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) ? nullptr : GetMenu(hWnd);
  const auto& hooks = qv::user::menu_hooks();
  if (menu && hooks.command_state) {
    UINT state = hooks.command_state(menu, cmd);
    if (state != 0xFFFFFFFF) {
      if (IsIconic(hWnd)) return 1;
      if (IsWindowEnabled(hWnd) && !GetCapture()) {
        SendMessageA(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        state = hooks.command_state(menu, cmd);
      }
      if (state != 0xFFFFFFFF && (state & 0x3 /* MF_GRAYED | MF_DISABLED */)) return 1;
    }
  }
  SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
  return 1;
}

namespace qv::user {

namespace {
MenuHooks g_menu_hooks;
}

void set_menu_hooks(const MenuHooks& hooks) { g_menu_hooks = hooks; }
const MenuHooks& menu_hooks() { return g_menu_hooks; }

}  // namespace qv::user
