// FindResource and friends over the container a module exports, LoadString,
// and the class library's resource module.

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/codepage.h"
#include "base/handles.h"
#include "kernel/winbase.h"
#include "resource/container.h"
#include "resource/resource.h"

namespace qv::resource {
namespace {

// Containers parsed already, by module. The module's load serial is never
// given to another module, so a freed and reloaded library (even at the same
// handle and address) is parsed again.
struct ParsedContainer {
  uint32_t module = 0;
  uint64_t serial = 0;
  void* dl = nullptr;
  std::shared_ptr<const ContainerView> view;
};
constexpr size_t kParsedKept = 16;
std::mutex g_parsed_mutex;
std::vector<ParsedContainer>& parsed() {
  static std::vector<ParsedContainer> v;
  return v;
}

// The container of a loaded module. Its bytes live in the module's image,
// so the view stays valid while the module stays loaded.
std::shared_ptr<const ContainerView> container_of(HMODULE module) {
  if (!module) module = GetModuleHandleA(nullptr);
  uint64_t serial = 0;
  void* dl = module_dl_handle(module, serial);
  if (!dl) {
    SetLastError(module_host_path(module).empty() ? ERROR_INVALID_HANDLE : ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const uint32_t key = handle_value(module);
  {
    std::lock_guard lock(g_parsed_mutex);
    for (const ParsedContainer& p : parsed())
      if (p.module == key && p.serial == serial && p.dl == dl) return p.view;
  }
  dlerror();
  auto* image = static_cast<const ContainerImage*>(dlsym(dl, kContainerSymbol));
  if (!image || image->magic != kContainerMagic || !image->data) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  auto view = ContainerView::parse(std::span(image->data, image->size));
  if (!view) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  auto shared = std::make_shared<const ContainerView>(std::move(*view));
  std::lock_guard lock(g_parsed_mutex);
  auto& kept = parsed();
  if (kept.size() >= kParsedKept) kept.erase(kept.begin());
  kept.push_back({key, serial, dl, shared});
  return shared;
}

std::optional<ResourceId> id_of(LPCSTR s) {
  if (!s) return std::nullopt;
  if (IS_INTRESOURCE(s)) {
    auto v = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(s));
    if (!v) return std::nullopt;
    return ResourceId::from(v);
  }
  return ResourceId::from_string(s);
}

// An HRSRC names one entry of one module's container. Handles are interned,
// so repeated look-ups reuse them.
struct ResourceRecord : HandleObject {
  HMODULE module = nullptr;
  void* dl = nullptr;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

std::mutex g_mutex;
HandleTable& record_table() {
  static HandleTable t(HandleKind::Resource);
  return t;
}
std::map<const uint8_t*, uint32_t>& interned() {
  static std::map<const uint8_t*, uint32_t> m;
  return m;
}

HRSRC make_record(HMODULE module, const ResourceEntry& e) {
  if (!module) module = GetModuleHandleA(nullptr);
  void* dl = module_dl_handle(module);
  std::lock_guard lock(g_mutex);
  auto& map = interned();
  if (auto it = map.find(e.data.data()); it != map.end()) {
    auto rec = record_table().get_as<ResourceRecord>(it->second);
    if (rec && rec->dl == dl && rec->module == module && rec->size == e.data.size())
      return make_handle<HRSRC>(it->second);
    record_table().remove(it->second);
    map.erase(it);
  }
  auto rec = std::make_shared<ResourceRecord>();
  rec->module = module;
  rec->dl = dl;
  rec->data = e.data.data();
  rec->size = static_cast<uint32_t>(e.data.size());
  uint32_t h = record_table().add(rec);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  map[rec->data] = h;
  return make_handle<HRSRC>(h);
}

// The record of a handle whose module is still the one it came from.
std::shared_ptr<ResourceRecord> record_of(HMODULE module, HRSRC h) {
  if (!h || reinterpret_cast<uintptr_t>(h) > 0xFFFFFFFFu) return nullptr;
  std::shared_ptr<ResourceRecord> rec;
  {
    std::lock_guard lock(g_mutex);
    rec = record_table().get_as<ResourceRecord>(handle_value(h));
  }
  if (!rec) return nullptr;
  if (!module) module = GetModuleHandleA(nullptr);
  if (module != rec->module || module_dl_handle(module) != rec->dl || !rec->dl) return nullptr;
  return rec;
}

const ResourceEntry* lookup(const ContainerView& view, LPCSTR name, LPCSTR type, int language) {
  auto n = id_of(name);
  auto t = id_of(type);
  if (!n || !t) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (const ResourceEntry* e = view.find(*t, *n, language)) return e;
  const bool type_seen = std::any_of(view.entries().begin(), view.entries().end(),
                                     [&](const ResourceEntry& e) { return e.type == *t; });
  SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

std::optional<std::u16string_view> string_view_of(HMODULE module, UINT id) {
  if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  auto view = container_of(module);
  if (!view) return std::nullopt;
  const ResourceEntry* e = lookup(*view, MAKEINTRESOURCE(string_block_of(id)), RT_STRING, -1);
  if (!e) return std::nullopt;
  auto s = string_in_block(e->data, id & 15);
  if (!s) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return s;
}

}  // namespace

std::span<const uint8_t> find_data(HMODULE module, LPCSTR name, LPCSTR type) {
  auto view = container_of(module);
  if (!view) return {};
  const ResourceEntry* e = lookup(*view, name, type, -1);
  return e ? e->data : std::span<const uint8_t>();
}

std::optional<std::string> load_string(HMODULE module, UINT id) {
  auto s = string_view_of(module, id);
  if (!s) return std::nullopt;
  if (s->empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  return utf16_to_cp1252(*s);
}

std::optional<DialogTemplate> load_dialog(HMODULE module, LPCSTR name) {
  auto data = find_data(module, name, RT_DIALOG);
  if (data.empty()) return std::nullopt;
  auto t = parse_dialog_template(data);
  if (!t) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return t;
}

std::optional<MenuTemplate> load_menu(HMODULE module, LPCSTR name) {
  auto data = find_data(module, name, RT_MENU);
  if (data.empty()) return std::nullopt;
  auto m = parse_menu_template(data);
  if (!m) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return m;
}

std::optional<std::vector<Accelerator>> load_accelerators(HMODULE module, LPCSTR name) {
  auto data = find_data(module, name, RT_ACCELERATOR);
  if (data.empty()) return std::nullopt;
  auto a = parse_accelerators(data);
  if (!a) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return a;
}

std::optional<std::vector<IconImage>> load_icon_group(HMODULE module, LPCSTR name, bool cursor) {
  auto data = find_data(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  if (data.empty()) return std::nullopt;
  auto group = parse_icon_group(data, cursor);
  if (!group) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  std::vector<IconImage> out;
  for (const IconGroupEntry& e : *group) {
    auto bits = find_data(module, MAKEINTRESOURCE(e.id), cursor ? RT_CURSOR : RT_ICON);
    IconImage image;
    image.entry = e;
    if (cursor) {
      if (bits.size() < 4) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
      }
      image.hotspot_x = static_cast<uint16_t>(bits[0] | (bits[1] << 8));
      image.hotspot_y = static_cast<uint16_t>(bits[2] | (bits[3] << 8));
      bits = bits.subspan(4);
    }
    if (bits.empty()) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return std::nullopt;
    }
    image.bits = bits;
    out.push_back(image);
  }
  return out;
}

std::span<const uint8_t> find_bitmap(HMODULE module, LPCSTR name) { return find_data(module, name, RT_BITMAP); }


}  // namespace qv::resource

using namespace qv::resource;

HRSRC FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  auto view = container_of(hModule);
  if (!view) return nullptr;
  const ResourceEntry* e = lookup(*view, lpName, lpType, wLanguage);
  return e ? make_record(hModule, *e) : nullptr;
}

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  auto view = container_of(hModule);
  if (!view) return nullptr;
  const ResourceEntry* e = lookup(*view, lpName, lpType, -1);
  return e ? make_record(hModule, *e) : nullptr;
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
  auto rec = record_of(hModule, hResInfo);
  if (!rec) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<uint8_t*>(rec->data);
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  auto rec = record_of(hModule, hResInfo);
  if (!rec) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return rec->size;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lpBuffer[0] = '\0';
  auto s = string_view_of(hInstance, uID);
  if (!s) return 0;
  if (s->empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  std::string text = qv::utf16_to_cp1252(s->substr(0, std::min(s->size(), static_cast<size_t>(cchBufferMax - 1))));
  size_t n = std::min(text.size(), static_cast<size_t>(cchBufferMax - 1));
  std::memcpy(lpBuffer, text.data(), n);
  lpBuffer[n] = '\0';
  return static_cast<int>(n);
}
