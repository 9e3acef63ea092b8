// QVExplorerVorna2: the viewer's program.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CQVExplorerApp.h"
#include "app/CQVMainFrame.h"
#include "kernel/processapi.h"
#include "kernel/settings.h"

// The application object, made before the entry code as the class library
// expects.
CQVExplorerApp theApp;

int main(int argc, char** argv) {
  qv::process::set_command_line(argc, argv);
  qv::settings::apply_clock_setting();
  // The presenter starts with the first window shown: a start that only
  // hands its command line over opens no display. An x11 presenter with no
  // display named is said at once.
  const std::string presenter = qv::settings::get_string("Presenter", "headless");
  if (presenter == "x11" && !std::getenv("DISPLAY")) {
    std::fprintf(stderr, "QVExplorerVorna2: the x11 presenter needs DISPLAY (or use QV_PRESENTER=headless)\n");
    return 1;
  }
  QVInstallMainFrame();
  CString arguments = QVCommandLineArguments(GetCommandLineA());
  return AfxWinMain(nullptr, nullptr, arguments.GetBuffer(0), SW_SHOWDEFAULT);
}
