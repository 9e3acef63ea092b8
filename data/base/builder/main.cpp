// qvbasebuild: builds an encyclopedia base for the content server from its
// sources (data/base/README.md).
//
//   qvbasebuild <manifest> <data folder>
//       the base "<name>.qvdb", the media files and "vignette.cat" in the
//       data folder (the installation's DATA_PATH)
//   qvbasebuild --large <count> <manifest> <file>
//       the benchmarks' large base: the sample's documents and <count>
//       generated ones, without media
//   qvbasebuild --check <manifest>
//       reads and checks the sources only
//
// Exit code 0 when done; 1 with a message on stderr at the first error (an
// undefined entity, a bad header, a missing associated document...); 2 for
// bad arguments.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QVBaseWriter.h"
#include "QVLargeBase.h"
#include "QVMediaMaker.h"
#include "QVSourceBase.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qvbasebuild <manifest> <data folder>\n"
               "       qvbasebuild --large <count> <manifest> <file>\n"
               "       qvbasebuild --check <manifest>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv::basebuild;
  std::vector<std::string> args(argv + 1, argv + argc);
  QVSourceBase base;
  if (args.size() == 2 && args[0] == "--check") return ReadSourceBase(args[1], base) ? 0 : 1;
  if (args.size() == 4 && args[0] == "--large") {
    const long count = std::strtol(args[1].c_str(), nullptr, 10);
    if (count <= 0 || count > 10000000) return Usage();
    if (!ReadSourceBase(args[2], base)) return 1;
    AddGeneratedDocuments(base, static_cast<size_t>(count));
    QVBaseWriter writer{std::filesystem::path(args[3])};
    return WalkDocuments(base, {&writer}) ? 0 : 1;
  }
  if (args.size() != 2 || args[0].starts_with("--")) return Usage();
  if (!ReadSourceBase(args[0], base)) return 1;
  const std::filesystem::path data(args[1]);
  QVBaseWriter writer{data / (base.name + ".qvdb")};
  QVMediaMaker media{data};
  return WalkDocuments(base, {&writer, &media}) ? 0 : 1;
}
