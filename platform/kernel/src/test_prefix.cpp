#include "kernel/test_prefix.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kernel/prefix.h"
#include "prefix_internal.h"

namespace fs = std::filesystem;

namespace qv {

namespace {

fs::path make_unique_folder() {
  fs::path base;
  if (const char* bin = std::getenv("QV_BINARY_DIR"); bin && *bin)
    base = fs::path(bin) / "test-prefixes";
  else
    base = fs::temp_directory_path();
  fs::create_directories(base);
  std::string pattern = (base / "qvprefix-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test prefix in " + base.string());
  return fs::path(pattern);
}

}  // namespace

ScopedTestPrefix::ScopedTestPrefix() {
  m_root = make_unique_folder();
  for (const char* sub : {"drive_c/windows/system32", "drive_c/windows/temp", "drive_c/windows/fonts",
                          "drive_c/Program Files"})
    fs::create_directories(m_root / sub);
  m_previous_root = prefix::explicit_root();
  m_previous_current = prefix::current_directory();
  prefix::set_root(m_root);
}

ScopedTestPrefix::~ScopedTestPrefix() {
  prefix::set_root(m_previous_root);
  prefix::set_current_unchecked(m_previous_current);
  std::error_code ec;
  // Tests may leave read-only files and folders behind; make them deletable.
  for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(m_root, ec);
}

fs::path ScopedTestPrefix::host(std::string_view windows_path) const {
  fs::path out;
  if (!prefix::to_host(windows_path, out))
    throw std::runtime_error("cannot map " + std::string(windows_path));
  return out;
}

void ScopedTestPrefix::write(std::string_view windows_path, std::string_view bytes) const {
  fs::path p = host(windows_path);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string ScopedTestPrefix::read(std::string_view windows_path) const {
  std::ifstream in(host(windows_path), std::ios::binary);
  if (!in) return {};
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

}  // namespace qv
