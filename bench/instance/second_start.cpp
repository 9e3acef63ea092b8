// A second start as start-up makes it: the instance lock, the running viewer
// found, restored and brought to the front, the command line handed over.
#include "kernel/prefix.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  qv::prefix::set_root(argv[1]);
  if (!RegisterCommonMessages()) return 3;
  CQVInstanceLock lock;
  lock.Acquire(30000);
  if (!ActivateRunningInstance(QV_PROGRAM_VIEWER)) return 4;
  HWND running = FindProgramWindow(QV_PROGRAM_VIEWER);
  if (!running || !QVHandOverCommandLine(running, argv[2])) return 5;
  return 0;
}
