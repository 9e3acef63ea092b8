#include "kernel/test_prefix.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kernel/prefix.h"
#include "kernel/process_ending.h"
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
  // A program the test started may still be ending (a companion following
  // the program it watched): its files must be gone before the folder is.
  installation::end_processes(m_root, std::chrono::seconds(10));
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

void ScopedTestPrefix::copy_sample(Programs programs) const { copy_sample_into(m_root, programs); }

void ScopedTestPrefix::copy_sample_into(const fs::path& root, Programs programs) {
  const char* binary = std::getenv("QV_BINARY_DIR");
  const fs::path sample = fs::path(binary && *binary ? binary : ".") / "sample";
  if (!fs::exists(sample / "registry.reg")) throw std::runtime_error(sample.string() + ": build the target qv_sample");
  for (auto it = fs::recursive_directory_iterator(sample); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path to = root / fs::relative(it->path(), sample);
    if (it->is_directory()) {
      fs::create_directories(to);
      continue;
    }
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(to, ec))) {
      // A read-only copy of an earlier run cannot be written over.
      fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, ec);
      fs::remove(to, ec);
    }
    std::string folder = it->path().parent_path().filename().string();
    for (char& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (programs == Programs::Linked && (folder == "bin" || folder == "system32")) {
      // A symbolic link would give a program the build's path as its own.
      fs::create_hard_link(it->path(), to, ec);
      if (!ec) continue;
    }
    fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing);
  }
}

}  // namespace qv
