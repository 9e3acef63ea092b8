// LoadImage of BMP files and of the system bitmaps, CopyImage, LoadBitmap.

#include <cstring>
#include <fstream>
#include <vector>

#include "base/winerror.h"
#include "bmp.h"
#include "gdi/gdi.h"
#include "kernel/prefix.h"
#include "objects.h"
#include "sysbitmaps.h"

using namespace qv::gdi;

namespace {

// BMP files larger than this are refused before reading.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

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
  out.resize(size_t(in.gcount()));
  return true;
}

constexpr UINT kUnsupported = LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS | LR_VGACOLOR;

}  // namespace

HANDLE LoadImage(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (type != IMAGE_BITMAP || (fuLoad & kUnsupported) || hInst) {
    // Icons, cursors and module resources belong to the windowing layer.
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (IS_INTRESOURCE(name)) {
    HBITMAP h = LoadBitmap(nullptr, name);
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

HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_BITMAP || (flags & kUnsupported)) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  auto src = get_bitmap(static_cast<HBITMAP>(h));
  if (!src || cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const Surface& s = src->surf;
  bool same_size = (cx == 0 || cx == s.width) && (cy == 0 || cy == s.height);
  if ((flags & LR_COPYRETURNORG) && same_size && !(flags & (LR_MONOCHROME | LR_CREATEDIBSECTION))) return h;
  std::shared_ptr<Bitmap> out;
  if (same_size && !(flags & (LR_MONOCHROME | LR_CREATEDIBSECTION))) {
    out = clone_bitmap(*src);
  } else {
    DibFormat fmt;
    DibFormat* pf = nullptr;
    UINT f = flags;
    if (src->dib) {
      fmt.top_down = src->top_down;
      fmt.bpp = s.bpp;
      fmt.colors = src->colors;
      std::memcpy(fmt.masks, s.masks, sizeof(fmt.masks));
      fmt.has_masks = src->dib_header.biCompression == BI_BITFIELDS;
      pf = &fmt;
      f |= LR_CREATEDIBSECTION;
    } else if (s.bpp == 1) {
      f |= LR_MONOCHROME;
    }
    out = convert_bitmap(s, pf, f, cx, cy);
  }
  if (!out) return nullptr;
  HBITMAP r = add_object<HBITMAP>(qv::HandleKind::Bitmap, out);
  if (r && (flags & LR_COPYDELETEORG)) DeleteObject(h);
  return r;
}

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR name) {
  if (hInstance || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  auto b = make_system_bitmap(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
  if (!b) return nullptr;
  return add_object<HBITMAP>(qv::HandleKind::Bitmap, b);
}
