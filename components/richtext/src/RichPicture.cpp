#include "RichPicture.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "gdi/gdi.h"
#include "gdi/wingdi.h"
#include "kernel/file_identity.h"
#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "richtext/QVRichTextIds.h"

namespace qv::richtext {

namespace {

constexpr int kTwipsPerPixel = 15;  // 96 dpi
// A picture is kept only when its file was last modified at least this long
// (nanoseconds) before it was read: file times move in ticks of a few
// milliseconds, and a rewrite in the same tick would leave the time as it was.
constexpr int64_t kSettled = 100000000;
constexpr size_t kMaxKept = 64;
constexpr size_t kMaxKeptBytes = size_t{32} << 20;

// The JPEG filter's reader, while the filter is loaded.
QVRichTextJpegReader JpegReader() {
  HMODULE filter = GetModuleHandleA(QV_RICHTEXT_JPEG_FILTER);
  return filter ? reinterpret_cast<QVRichTextJpegReader>(
                      reinterpret_cast<void*>(GetProcAddress(filter, QV_RICHTEXT_JPEG_EXPORT)))
                : nullptr;
}

uint32_t BigEndian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool PngFromBmp(const unsigned char* data, size_t size, Picture& out) {
  HBITMAP bmp = qv::gdi::create_bitmap_from_bmp(data, size, LR_CREATEDIBSECTION);
  if (!bmp) return false;
  BITMAP info{};
  bool ok = GetObject(bmp, sizeof info, &info) != 0 && info.bmWidth > 0 && info.bmHeight > 0;
  std::vector<uint8_t> bgra;
  if (ok) {
    BITMAPINFO bi = qv::gdi::dib_info_32bpp(info.bmWidth, info.bmHeight);
    bgra.resize(size_t(info.bmWidth) * size_t(info.bmHeight) * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    ok = dc && GetDIBits(dc, bmp, 0, static_cast<UINT>(info.bmHeight), bgra.data(), &bi, DIB_RGB_COLORS) ==
                   info.bmHeight;
    if (dc) DeleteDC(dc);
  }
  DeleteObject(bmp);
  if (!ok) return false;
  std::vector<uint8_t> rgb(size_t(info.bmWidth) * size_t(info.bmHeight) * 3);
  for (size_t i = 0, j = 0; i < bgra.size(); i += 4, j += 3) {
    rgb[j] = bgra[i + 2];
    rgb[j + 1] = bgra[i + 1];
    rgb[j + 2] = bgra[i];
  }
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(info.bmWidth);
  img.height = static_cast<png_uint_32>(info.bmHeight);
  img.format = PNG_FORMAT_RGB;
  // Encoded once into room for the raw rows and the format's overhead; only
  // a picture that does not fit is measured and encoded again.
  img.flags = PNG_IMAGE_FLAG_FAST;
  png_alloc_size_t bytes = rgb.size() + size_t(info.bmHeight) + rgb.size() / 64 + 4096;
  out.data.resize(bytes);
  if (!png_image_write_to_memory(&img, out.data.data(), &bytes, 0, rgb.data(), info.bmWidth * 3, nullptr)) {
    png_image_free(&img);
    if (bytes <= out.data.size()) return false;
    img = png_image{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(info.bmWidth);
    img.height = static_cast<png_uint_32>(info.bmHeight);
    img.format = PNG_FORMAT_RGB;
    img.flags = PNG_IMAGE_FLAG_FAST;
    out.data.resize(bytes);
    if (!png_image_write_to_memory(&img, out.data.data(), &bytes, 0, rgb.data(), info.bmWidth * 3, nullptr)) {
      png_image_free(&img);
      return false;
    }
  }
  out.data.resize(bytes);
  out.jpeg = false;
  out.width = info.bmWidth;
  out.height = info.bmHeight;
  return true;
}

}  // namespace

bool MakePicture(const unsigned char* data, size_t size, int scaleX, int scaleY, Picture& out) {
  out = Picture{};
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    if (!PngFromBmp(data, size, out)) return false;
  } else if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
    const uint32_t w = BigEndian(data + 16), h = BigEndian(data + 20);
    if (w == 0 || h == 0 || w > 30000 || h > 30000) return false;
    out.data.assign(data, data + size);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
  } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    const QVRichTextJpegReader read = JpegReader();
    int w = 0, h = 0;
    if (!read || !read(data, static_cast<unsigned long>(size), &w, &h) || w <= 0 || h <= 0) return false;
    out.data.assign(data, data + size);
    out.jpeg = true;
    out.width = w;
    out.height = h;
  } else {
    return false;
  }
  out.goalWidth = std::min(out.width * kTwipsPerPixel, 31680 * 4);
  out.goalHeight = std::min(out.height * kTwipsPerPixel, 31680 * 4);
  out.scaleX = std::clamp(scaleX, 1, 1000);
  out.scaleY = std::clamp(scaleY, 1, 1000);
  return true;
}

template <class Match>
bool PictureFiles::TakeKept(Match matches, int scaleX, int scaleY, Picture& out) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (!matches(*it)) continue;
    qv::prefix::file_identity now;
    if (qv::prefix::identity_of_host(it->host, now) && now == it->identity && (!it->picture.jpeg || JpegReader())) {
      out = it->picture;
      out.scaleX = std::clamp(scaleX, 1, 1000);
      out.scaleY = std::clamp(scaleY, 1, 1000);
      return true;
    }
    m_bytes -= it->picture.data.size();
    m_entries.erase(it);
    return false;
  }
  return false;
}

bool PictureFiles::Load(const char* path, int scaleX, int scaleY, Picture& out) {
  if (!path) return false;
  // The same request, its file unchanged: no mapping, one status. A kept
  // picture whose file changed is dropped, and the path mapped again.
  if (TakeKept([&](const Entry& e) { return e.request == path; }, scaleX, scaleY, out)) return true;
  std::filesystem::path host;
  if (!qv::prefix::to_host(path, host)) return false;
  if (TakeKept([&](const Entry& e) { return e.host == host; }, scaleX, scaleY, out)) return true;
  // Open, size and one read: each system call counts when an article
  // names many pictures. A file that shrank meanwhile is taken as far as it
  // was read, and not kept.
  std::string bytes;
  qv::prefix::file_identity read;
  if (!qv::prefix::read_host_file(host, bytes, &read)) return false;
  if (!MakePicture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), scaleX, scaleY, out))
    return false;
  struct timespec clock {};
  clock_gettime(CLOCK_REALTIME, &clock);
  const int64_t now = static_cast<int64_t>(clock.tv_sec) * 1000000000LL + clock.tv_nsec;
  if (static_cast<int64_t>(bytes.size()) == read.size && now - read.modified_ns >= kSettled &&
      m_entries.size() < kMaxKept && m_bytes + out.data.size() <= kMaxKeptBytes) {
    m_entries.push_back(Entry{path, std::move(host), read, out});
    m_bytes += out.data.size();
  }
  return true;
}

}  // namespace qv::richtext
