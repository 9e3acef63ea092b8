// qv_storage_corpus <folder>: writes the damaged compound-file images of the
// storage tests, and one sound small tree, as the regression inputs of the
// compound_file fuzz target (fuzz/compound_file/corpus).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage_fixtures.h"

namespace {

bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "qv_storage_corpus: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv::storage_test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_storage_corpus <folder>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "qv_storage_corpus: cannot make %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  for (const Damaged& d : damaged_images())
    if (!write_file(dir / (d.name + ".cfb"), d.bytes)) return 1;
  auto root = new_root();
  add_stream(*root, u"Small", pattern(1, 100));
  add_stream(*root, u"Big", pattern(2, 5000));
  add_stream(add_storage(*root, u"Sub"), u"Inner", pattern(3, 300));
  return write_file(dir / "small_tree.cfb", write_image(*root)) ? 0 : 1;
}
