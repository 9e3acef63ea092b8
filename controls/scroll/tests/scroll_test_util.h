#pragma once
// Helpers of the scroll tests: an owner window that records the commands its
// children send, and 24-bit BMP files made in code.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mfc/afxwin.h"

namespace qvtest {

struct Command {
  WPARAM wParam;
  LPARAM lParam;
};

// A visible pop-up that keeps every WM_COMMAND it gets.
class SpyOwner : public CWnd {
 public:
  std::vector<Command> commands;
  BOOL CreateAt(int x, int y, int cx, int cy) {
    return CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, x, y, cx, cy, nullptr, nullptr);
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back({wParam, lParam});
    return TRUE;
  }
};

// A bottom-up 24-bit BMP file of w x h pixels coloured by colour(x, y)
// (0xBBGGRR, y counted from the top).
inline std::string MakeBmp(int w, int h, const std::function<COLORREF(int, int)>& colour) {
  int stride = (w * 3 + 3) & ~3;
  uint32_t imageSize = static_cast<uint32_t>(stride * h);
  std::string out(54 + imageSize, '\0');
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageSize);
  for (int y = 0; y < h; ++y) {
    size_t row = 54 + static_cast<size_t>(stride) * static_cast<size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      COLORREF c = colour(x, y);
      out[row + 3 * x] = static_cast<char>((c >> 16) & 0xFF);     // blue
      out[row + 3 * x + 1] = static_cast<char>((c >> 8) & 0xFF);  // green
      out[row + 3 * x + 2] = static_cast<char>(c & 0xFF);         // red
    }
  }
  return out;
}

}  // namespace qvtest
