#pragma once
// Module resources: FindResource and friends over the resource container a
// library exports (resource/container.h), LoadString, the process-wide
// resource module of the class library, and the look-ups of the binary data
// that the windowing and GDI layers turn into menus, accelerator tables,
// cursors, icons and bitmaps.
//
// A module without a container (the program itself, an ordinary library, a
// library loaded as a data file) has no resources: look-ups fail with
// ERROR_RESOURCE_DATA_NOT_FOUND.

#include <optional>
#include <span>
#include <vector>

#include "base/windef.h"
#include "resource/templates.h"

#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#endif

#ifndef RT_CURSOR
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#endif

#ifndef MAKELANGID
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#endif
#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_FRENCH 0x0c
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#endif

// hModule null: the program's module. The name and type are ordinals
// (MAKEINTRESOURCE) or strings, compared case-insensitively; "#123" is the
// ordinal 123.
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HRSRC FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
// The data stays valid while the module is loaded; the handle is its address.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Resources need no freeing: FALSE, as Win32 answers.
BOOL FreeResource(HGLOBAL hResData);
// Copies at most cchBufferMax - 1 characters (cp1252) and a NUL; returns the
// number copied. 0 when the string is missing or empty (the buffer then
// holds ""), or when the buffer is null or cchBufferMax is not positive.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
#define FindResource FindResourceA
#define FindResourceEx FindResourceExA
#define LoadString LoadStringA

namespace qv::resource {

// A resource's bytes (empty span and the Windows error when missing).
std::span<const uint8_t> find_data(HMODULE module, LPCSTR name, LPCSTR type);
// Full text of a string (no length limit); nullopt when missing.
std::optional<std::string> load_string(HMODULE module, UINT id);
std::optional<DialogTemplate> load_dialog(HMODULE module, LPCSTR name);
std::optional<MenuTemplate> load_menu(HMODULE module, LPCSTR name);
std::optional<std::vector<Accelerator>> load_accelerators(HMODULE module, LPCSTR name);

// One image of an icon or cursor group: a DIB (BITMAPINFOHEADER, colours,
// XOR and AND masks) or PNG bytes, with a cursor's hotspot.
struct IconImage {
  IconGroupEntry entry;
  uint16_t hotspot_x = 0, hotspot_y = 0;
  std::span<const uint8_t> bits;
};
// Every image of group `name` (RT_GROUP_ICON or RT_GROUP_CURSOR); nullopt when
// the group or one of its images is missing or damaged.
std::optional<std::vector<IconImage>> load_icon_group(HMODULE module, LPCSTR name, bool cursor);
// A bitmap resource: a packed DIB (BITMAPINFOHEADER, colours, bits).
std::span<const uint8_t> find_bitmap(HMODULE module, LPCSTR name);

}  // namespace qv::resource
