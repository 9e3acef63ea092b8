// qvf_pack [--length-prefix] [--entries-per-block N] out.qv [NAME=]file...
// Packs files into a container file, one stream each, named NAME or, without
// it, by the file's name. With --length-prefix each stream is the file's
// size as a 32-bit little-endian value followed by its bytes (the form of
// the formula and table containers).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/writer/ContainerWriter.h"

namespace {

// Packs files into one container held in memory: main reads the options, then the output path,
// then turns each remaining argument into a stream and hands them all to BuildContainer. The
// output is opened only after that succeeds, so an unreadable input or a refused name leaves an
// existing output file untouched. The exit code is 2 for bad usage, 1 for a failure and 0 on
// success.
int Usage() {
  std::fprintf(stderr, "usage: qvf_pack [--length-prefix] [--entries-per-block N] out.qv [NAME=]file...\n");
  return 2;
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  bool lengthPrefix = false;
  qv::archive::ContainerLayout layout;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (std::strcmp(argv[i], "--length-prefix") == 0) {
      lengthPrefix = true;
    } else if (std::strcmp(argv[i], "--entries-per-block") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      // An empty value parses as 0 and is refused by the lower bound; an overflowing one is
      // clamped by strtol and refused by a bound.
      if (*end != '\0' || n < 1 || n > 100000) return Usage();
      layout.entries_per_block = static_cast<size_t>(n);
    } else {
      return Usage();
    }
  }
  if (argc - i < 1) return Usage();
  const std::string outPath = argv[i++];

  std::vector<qv::archive::ContainerStream> streams;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    qv::archive::ContainerStream s;
    // The first '=' splits, so "A=b=c" stores file "b=c" as "A"; a path containing '=' needs an
    // explicit name.
    const size_t eq = arg.find('=');
    std::string path = eq == std::string::npos ? arg : arg.substr(eq + 1);
    s.name = eq == std::string::npos ? std::filesystem::path(arg).filename().string() : arg.substr(0, eq);
    std::string bytes;
    if (!ReadFile(path, bytes)) {
      std::fprintf(stderr, "qvf_pack: cannot read %s\n", path.c_str());
      return 1;
    }
    if (lengthPrefix) {
      // The prefix is a signed 32-bit value. A 3-byte file becomes a 7-byte stream.
      if (bytes.size() > 0x7FFFFFFFu) {
        std::fprintf(stderr, "qvf_pack: %s is too large\n", path.c_str());
        return 1;
      }
      qv::archive::PutI32(s.data, static_cast<int32_t>(bytes.size()));
    }
    s.data += bytes;
    streams.push_back(std::move(s));
  }

  std::string container, error;
  if (!qv::archive::BuildContainer(streams, layout, container, &error)) {
    std::fprintf(stderr, "qvf_pack: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(container.data(), static_cast<std::streamsize>(container.size()));
  // Closing flushes the buffer, so a late write error shows in the check below.
  out.close();
  if (!out) {
    std::fprintf(stderr, "qvf_pack: cannot write %s\n", outPath.c_str());
    std::remove(outPath.c_str());
    return 1;
  }
  return 0;
}
