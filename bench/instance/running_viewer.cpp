// The running viewer of the benchmark: a main window of program 5 that reads
// a handed-over line and parses it into its words (its title shows how many
// lines it took). With "pause" it then waits a second, as the relay does.
#include <unistd.h>

#include <cstring>

#include "kernel/prefix.h"
#include "shell/instance/CQVSingleInstanceFrame.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"

namespace {

bool g_pause = false;

class CViewer : public CQVSingleInstanceFrame {
 public:
  CViewer() : CQVSingleInstanceFrame(QV_PROGRAM_VIEWER) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_QV_COMMAND_LINE) {
      if (IsIconic()) ShowWindow(SW_SHOWNORMAL);
      ::SetForegroundWindow(m_hWnd);
      ::BringWindowToTop(m_hWnd);
      CString line;
      QVReadHandedOverCommandLine(line);
      int words = 0;
      for (int i = 0; i < line.GetLength(); ++i)
        if (line[i] != ' ' && (i == 0 || line[i - 1] == ' ')) ++words;
      m_count += words > 0 ? 1 : 0;
      CString title;
      title.Format("%d", m_count);
      SetWindowText(title);
      if (g_pause) usleep(1000 * 1000);
      return 0;
    }
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return CQVSingleInstanceFrame::WindowProc(message, wParam, lParam);
  }

 private:
  int m_count = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  qv::prefix::set_root(argv[1]);
  g_pause = argc > 2 && strcmp(argv[2], "pause") == 0;
  if (!RegisterCommonMessages()) return 3;
  auto* frame = new CViewer;
  if (!frame->Create(nullptr, "0", WS_OVERLAPPEDWINDOW)) return 4;
  frame->ShowWindow(SW_SHOWMINIMIZED);
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) ::DispatchMessageA(&msg);
  return 0;
}
