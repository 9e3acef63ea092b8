// qvzippack in out: packs the file `in` into zip data (one entry, deflated)
// written to `out`, the form the compression component unpacks. The entry
// carries the file's name and a fixed date (1980-01-01), so that the same
// input always gives the same bytes.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "zip_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qvzippack in out\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qvzippack: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "qvzippack: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> packed;
  std::string name = std::filesystem::path(argv[1]).filename().string();
  if (!qv::zip::pack_one(name, data.data(), data.size(), qv::zip::DosTime{}, packed)) {
    std::fprintf(stderr, "qvzippack: cannot pack %s\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "qvzippack: cannot write %s\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
