// A file loaded through CImage by its extension (the first byte picks BMP,
// JPG or GIF; the rest is the file), then drawn and saved as BMP.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/CImage.h"
#include "imaging/ImagingMessage.h"
#include "kernel/test_prefix.h"
#include "dialogs/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::ScopedTestPrefix* prefix = new qv::ScopedTestPrefix;
  if (size < 1) return 0;
  static const char* const names[3] = {"C:\\f.bmp", "C:\\f.jpg", "C:\\f.gif"};
  const char* name = names[data[0] % 3];
  prefix->write(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  CImage img{CString(name)};
  if (img.IsValid()) {
    static HDC dc = [] {
      HDC d = CreateCompatibleDC(nullptr);
      SelectObject(d, CreateBitmap(16, 16, 1, 32, nullptr));
      return d;
    }();
    img.GetImpl()->StretchDrawDC(dc, 0, 0, 16, 16, 0, 0, -1, -1);
    img.SaveAs("C:\\out.bmp", 0);
  }
  qv::dialogs::clear_answered_message_boxes();
  return 0;
}
