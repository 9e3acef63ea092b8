// A skin's color.txt is outside data: load any bytes as one and ask the skin
// everything it offers; the font face must still fit a LOGFONT.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gdi/wingdi.h"
#include "kernel/test_prefix.h"
#include "skin/CQVSkin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::ScopedTestPrefix prefix;
  prefix.write("C:\\skins\\fuzz\\color.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  CQVSkin skin(CString("C:\\skins\\fuzz"));
  CString face;
  int height = 0, weight = 0;
  skin.GetFont(face, height, weight);
  if (face.GetLength() >= LF_FACESIZE) __builtin_trap();
  COLORREF all = 0;
  for (int i = -1; i <= QV_SKIN_COLOR_COUNT; ++i) all |= skin.GetColor(i);
  if (all > 0xFFFFFF || skin.GetColor(-1) || skin.GetColor(QV_SKIN_COLOR_COUNT)) __builtin_trap();
  return 0;
}
