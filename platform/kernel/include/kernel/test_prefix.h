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

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_previous_root;
  std::string m_previous_current;
};

}  // namespace qv
