#pragma once
// What the kernel's own sources need of the prefix beyond its public face.

#include <filesystem>
#include <string>

namespace qv::prefix {
// The root set with set_root (empty when QV_PREFIX is in use).
std::filesystem::path explicit_root();
// Sets the current directory without checking the folder (restoring a saved
// one).
void set_current_unchecked(const std::string& windows_path);
}  // namespace qv::prefix
