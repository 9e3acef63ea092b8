// A program that reads its own resources through its module handle.
//   versionprog FILE   writes string 106 and the caption of dialog 102 to FILE
#include <fstream>
#include <string>

#include "kernel/kernel.h"
#include "resource/resource.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  char text[256];
  if (LoadStringA(GetModuleHandleA(nullptr), 106, text, sizeof text) <= 0) return 101;
  auto dialog = qv::resource::load_dialog(nullptr, MAKEINTRESOURCEA(102));
  if (!dialog) return 102;
  std::ofstream(argv[1], std::ios::binary) << text << "\n" << dialog->title << "\n";
  return 0;
}
