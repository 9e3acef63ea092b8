// The running program of the instance tests, in its own process: a main
// window of the given program number in the prefix given.
//   instancechild <prefix> <number> [min]
// A command-line request makes it read CMD_LINE and add the line to its
// title ("lines:" then each line read, after a '|').

#include <cstdlib>
#include <cstring>

#include "kernel/prefix.h"
#include "shell/instance/CQVSingleInstanceFrame.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"

namespace {

class CChildFrame : public CQVSingleInstanceFrame {
 public:
  explicit CChildFrame(UINT number) : CQVSingleInstanceFrame(number) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_QV_COMMAND_LINE) {
      CString line;
      QVReadHandedOverCommandLine(line);
      m_lines += "|" + line;
      SetWindowText(m_lines);
      return 0;
    }
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return CQVSingleInstanceFrame::WindowProc(message, wParam, lParam);
  }

 private:
  CString m_lines = "lines:";
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  qv::prefix::set_root(argv[1]);
  if (!RegisterCommonMessages()) return 3;
  auto* frame = new CChildFrame(static_cast<UINT>(atoi(argv[2])));
  if (!frame->Create(nullptr, "lines:", WS_OVERLAPPEDWINDOW)) return 4;
  frame->ShowWindow(argc > 3 && strcmp(argv[3], "min") == 0 ? SW_SHOWMINIMIZED : SW_SHOW);
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
