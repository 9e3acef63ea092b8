// QVExplorerVorna2: the viewer's program.

#include <cstdio>
#include <string>

#include "app/CQVExplorerApp.h"
#include "app/CQVMainFrame.h"
#include "kernel/processapi.h"
#include "kernel/settings.h"
#include "user/user.h"

// The component libraries link their own copy of the platform libraries,
// whose calls bind to this program's copy: the duplicates are by design.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }

// The application object, made before the entry code as the class library
// expects.
CQVExplorerApp theApp;

int main(int argc, char** argv) {
  qv::process::set_command_line(argc, argv);
  qv::settings::apply_clock_setting();
  // A presenter that cannot start (x11 without a display) is said at once,
  // before any window; the headless one starts with the first window.
  if (qv::settings::get_string("Presenter", "headless") != "headless") {
    std::string why;
    if (!qv::user::init_presenter(&why)) {
      std::fprintf(stderr, "QVExplorerVorna2: %s\n", why.c_str());
      return 1;
    }
  }
  QVInstallMainFrame();
  CString arguments = QVCommandLineArguments(GetCommandLineA());
  return AfxWinMain(nullptr, nullptr, arguments.GetBuffer(0), SW_SHOWDEFAULT);
}
