#pragma once
// The prefix: the one host folder that holds the Windows side of an
// installation. Drive letters map below it ("C:\" is <root>/drive_c/), the
// registry file, platform.ini, the event log and the attribute store live
// in it. Names given to the API are cp1252; names on disk are UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::prefix {

// The prefix root: the folder set_root was last called with, else the
// environment variable QV_PREFIX, else "<home>/.qvprefix". Always absolute.
std::filesystem::path root();
// Replaces the root for the whole process (tests use ScopedTestPrefix). An
// empty path goes back to QV_PREFIX.
void set_root(const std::filesystem::path& root);

// Maps a cp1252 path to the host path it names:
//   "C:\dir\file" or "c:/dir/file"   <root>/drive_c/dir/file
//   "\dir\file"                      the current directory's drive
//   "dir\file", "..\file", "C:file"  against the layer's current directory
//   "/home/x/file"                   a Linux absolute path, taken as it is
// '\' and '/' both separate; "." and ".." are resolved; trailing dots and
// blanks of a component are dropped as Windows does. Below the drive each
// component is matched case-insensitively (cp1252 case rules) when the exact
// name is missing; components that do not exist are kept as given. Names are
// converted to UTF-8.
// Returns false and sets the last error for a path that cannot be mapped:
//   ERROR_ACCESS_DENIED   ".." above the drive root, or a symbolic link that
//                         leads out of the prefix
//   ERROR_BAD_PATHNAME    UNC names ("\\server\share"), device names
//   ERROR_PATH_NOT_FOUND  empty path
//   ERROR_INVALID_NAME    characters <>:"|?* or controls in a name
//   ERROR_FILENAME_EXCED_RANGE  a Windows path of MAX_PATH characters or more
bool to_host(std::string_view path, std::filesystem::path& out);

// The cp1252 Windows form of a host path: "C:\dir\file" for a path below
// <root>/drive_c (drive folder "drive_x" gives "X:"), else the host path
// itself. Characters without a cp1252 byte become '?'.
std::string to_windows(const std::filesystem::path& host);

// The normalised absolute form of a cp1252 path, as GetFullPathName gives
// it: "C:\dir\file", or the Linux path for a Linux absolute one. No file
// system access. Same failures as to_host.
bool full_path(std::string_view path, std::string& out);

// The layer's current directory (GetCurrentDirectory); it starts as the
// Windows form of the host's working folder and is reset to "C:\" whenever
// the root changes. The host's own working folder is never changed.
std::string current_directory();
// Sets it (after checking that the folder exists); false with the last
// error otherwise.
bool set_current_directory(std::string_view path);

// True when host lies below the prefix root (lexically, after
// normalisation).
bool is_inside(const std::filesystem::path& host);

}  // namespace qv::prefix
