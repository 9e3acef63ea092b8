#pragma once
// A fresh prefix for one test: made in a new temporary folder (below
// $QV_BINARY_DIR/test-prefixes when that is set, else the system temporary
// folder), with drive_c/windows/system32, drive_c/windows/temp,
// drive_c/windows/fonts and drive_c/Program Files. It becomes the prefix root
// and the current directory becomes "C:\" for its lifetime; the destructor
// restores the previous root and current directory and deletes the folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

class ScopedTestPrefix {
 public:
  ScopedTestPrefix();
  ~ScopedTestPrefix();
  ScopedTestPrefix(const ScopedTestPrefix&) = delete;
  ScopedTestPrefix& operator=(const ScopedTestPrefix&) = delete;

  // The root folder on the host.
  const std::filesystem::path& path() const { return m_root; }
  // Host path of a cp1252 Windows path ("C:\x\y.ini"), mapped like
  // qv::prefix::to_host; throws std::runtime_error when it cannot be mapped.
  std::filesystem::path host(std::string_view windows_path) const;
  // Writes bytes to a Windows path, creating its folders.
  void write(std::string_view windows_path, std::string_view bytes) const;
  // Reads a whole file ("" when missing).
  std::string read(std::string_view windows_path) const;

  // Fills the prefix with the build's sample installation
  // ($QV_BINARY_DIR/sample, else ./sample): its registry, folders and
  // files, read-only files staying read-only. Linked hard-links the files of
  // program folders ("bin", "system32"), which are large and never written;
  // tests that delete, clear or change rights take Copied, since a change
  // made through a link would reach the build's sample. Throws
  // std::runtime_error when the sample has not been built.
  enum class Programs { Linked, Copied };
  void copy_sample(Programs programs = Programs::Linked) const;
  // The same into any folder (a prefix made by other means).
  static void copy_sample_into(const std::filesystem::path& root, Programs programs = Programs::Linked);

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_previous_root;
  std::string m_previous_current;
};

}  // namespace qv
