// LoadImage of bitmaps (BMP files, the system bitmaps, a module's bitmap
// resources), icons and cursors; CopyImage and LoadBitmap.

#include <cstring>
#include <fstream>
#include <vector>

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "internal.h"
#include "kernel/prefix.h"
#include "resource/resource.h"
#include "sysbitmaps.h"

namespace {

// BMP files larger than this are refused before reading.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

// Fills out with the whole file. Each failure has its own last error: a size that cannot be had, a
// file over the limit, or one that will not open.
bool read_file(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (size > kMaxFileBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  out.resize(size_t(size));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  // Trims out to the bytes really read, so a file that shrank after the size check leaves no zero
  // padding at the end.
  out.resize(size_t(in.gcount()));
  return true;
}

// Bitmap requests with one of these flags fail with ERROR_CALL_NOT_IMPLEMENTED, so the caller
// never gets a bitmap on which the flag was quietly ignored.
constexpr UINT kUnsupported = LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS | LR_VGACOLOR;

// A BMP file or a system bitmap (no module).
HANDLE load_bitmap(HINSTANCE hInst, LPCSTR name, int cx, int cy, UINT fuLoad) {
  if ((fuLoad & kUnsupported) || hInst) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An ordinal is a small number in place of a pointer, so this test must come before anything
  // reads name as a string.
  if (IS_INTRESOURCE(name)) {
    HBITMAP h = LoadBitmap(nullptr, name);
    // With both sizes 0 the system bitmap is returned as it is. Otherwise CopyImage makes the
    // resized one and deletes this one once the copy exists.
    if (!h || (cx == 0 && cy == 0)) return h;
    HANDLE c = CopyImage(h, IMAGE_BITMAP, cx, cy, LR_COPYDELETEORG);
    return c;
  }
  if (!(fuLoad & LR_LOADFROMFILE)) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  std::filesystem::path host;
  if (!qv::prefix::to_host(name, host)) return nullptr;
  std::vector<uint8_t> data;
  if (!read_file(host, data)) return nullptr;
  // A file must carry the BMP file header.
  if (data.size() < 14 || data[0] != 'B' || data[1] != 'M') {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return qv::gdi::create_bitmap_from_bmp(data.data(), data.size(), fuLoad, cx, cy);
}

}  // namespace

HANDLE LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_BITMAP) {
    // Files and system bitmaps; a module's bitmaps come from its resources.
    if (!inst || (flags & LR_LOADFROMFILE)) return load_bitmap(inst, name, cx, cy, flags);
    if (flags & kUnsupported) {
      SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
      return nullptr;
    }
    // Cleared so that an empty result can be told apart below: an error set by the look-up is
    // kept, and only if there was none is the name reported as not found.
    SetLastError(ERROR_SUCCESS);
    auto bytes = qv::resource::find_bitmap(reinterpret_cast<HMODULE>(inst), name);
    if (bytes.empty()) {
      if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    return qv::gdi::create_bitmap_from_bmp(bytes.data(), bytes.size(), flags, cx, cy);
  }
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  if (flags & LR_LOADFROMFILE) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  if (!inst) {
    if (type == IMAGE_CURSOR) return LoadCursorA(nullptr, name);
    return LoadIconA(nullptr, name);
  }
  return qv::user::load_module_image(inst, name, type == IMAGE_CURSOR, cx, cy);
}

HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_BITMAP || (flags & kUnsupported)) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  HBITMAP src = static_cast<HBITMAP>(h);
  BITMAP bm{};
  if (GetObjectType(src) != OBJ_BITMAP || !GetObject(src, sizeof bm, &bm) || cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A size of 0 keeps that dimension. For a 32 x 16 bitmap, cx 0 with cy 16 counts as the same
  // size, and cx 64 does not.
  bool same_size = (cx == 0 || cx == bm.bmWidth) && (cy == 0 || cy == bm.bmHeight);
  // Returns h itself, before the LR_COPYDELETEORG step could delete it. A monochrome or DIB
  // section request may need another format, so it goes through the copy even at the same size.
  if ((flags & LR_COPYRETURNORG) && same_size && !(flags & (LR_MONOCHROME | LR_CREATEDIBSECTION))) return h;
  HBITMAP r = qv::gdi::copy_bitmap(src, cx, cy, flags & (LR_MONOCHROME | LR_CREATEDIBSECTION));
  // The original goes only after a successful copy; when null is returned the caller still has h.
  if (r && (flags & LR_COPYDELETEORG)) DeleteObject(h);
  return r;
}

// Takes ordinals of system bitmaps only; bitmaps in a module are reached through LoadImageA.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR name) {
  if (hInstance || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  return qv::user::make_system_bitmap(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
}
