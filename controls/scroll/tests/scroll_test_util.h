#pragma once
// Helpers of the scroll tests: an owner window that records the commands its
// children send, and 24-bit BMP files made in code.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testkit/bmpfile.h"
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

using qv::testkit::MakeBmp;

}  // namespace qvtest
