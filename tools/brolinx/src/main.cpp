// Brolinx: the browser set-up launcher (see CBrolinxApp.h).

#include "CBrolinxApp.h"
#include "kernel/processapi.h"
#include "kernel/settings.h"

CBrolinxApp theApp;

int main(int argc, char** argv) {
  qv::process::set_command_line(argc, argv);
  qv::settings::apply_clock_setting();
  return AfxWinMain(nullptr, nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
}
