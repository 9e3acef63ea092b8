// The baseline: a process of the layer (the same libraries as a second
// start) that opens its prefix and ends.
#include "kernel/prefix.h"
#include "shell/common/QVConstants.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  qv::prefix::set_root(argv[1]);
  return RegisterCommonMessages() ? 0 : 1;
}
