// Permfix: the access-rights repair program (see CPermfixApp.h).

#include <string>

#include "CPermfixApp.h"
#include "kernel/processapi.h"
#include "kernel/settings.h"

CPermfixApp theApp;

int main(int argc, char** argv) {
  qv::process::set_command_line(argc, argv);
  qv::settings::apply_clock_setting();
  // The switches are read from the arguments after the program's name.
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += std::string(i > 1 ? " " : "") + argv[i];
  return AfxWinMain(nullptr, nullptr, arguments.data(), SW_SHOWDEFAULT);
}
