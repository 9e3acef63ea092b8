// mmc: the management console, as the installation tools meet it: a
// program that runs until it is ended (the repair program ends it by name).

#include <unistd.h>

int main() {
  for (;;) pause();
}
