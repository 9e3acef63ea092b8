// The atom table file of a prefix, as another process may have left it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/prefix.h"
#include "user/atoms.h"

namespace {

// A prefix of its own below the working folder (the test's build folder when
// the suite replays the corpus), removed at exit.
struct FuzzPrefix {
  std::filesystem::path root;
  FuzzPrefix() : root(std::filesystem::current_path() / ("atom_table_prefix." + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root);
    qv::prefix::set_root(root);
  }
  ~FuzzPrefix() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

std::filesystem::path Prefix() {
  static FuzzPrefix prefix;
  return prefix.root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path root = Prefix();
  for (const char* file : {"atoms.txt", "globalatoms.txt"}) {
    std::ofstream out(root / file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  RegisterWindowMessage("WM_POPUPWITHIDL");
  RegisterWindowMessage("wm_popupwithidl");
  ATOM atom = GlobalFindAtom("Rich Text Format");
  char name[64];
  for (UINT n = 0xC000; n < 0xC010; ++n) GlobalGetAtomName(static_cast<ATOM>(n), name, sizeof name);
  GlobalGetAtomName(atom, name, sizeof name);
  GlobalAddAtom("X");
  return 0;
}
