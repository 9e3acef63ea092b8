// ShellExecute's "open": programs (".exe" names) run through CreateProcess
// with their parameters and folder; addresses and documents go to xdg-open,
// as one argument, through the process launcher.

#include "kernel/shellapi.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "kernel/prefix.h"
#include "kernel/processapi.h"
#include "kernel/shelllink.h"
#include "kernel/winbase.h"
#include "kernel_internal.h"

namespace fs = std::filesystem;

namespace {

// "scheme:rest" with a scheme of two characters or more (one letter and a
// colon is a drive).
bool is_address(std::string_view s) {
  size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alpha(s[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    char c = s[i];
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// The desktop's opener on the host's PATH, or empty.
fs::path find_opener() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    size_t cut = dirs.find(':');
    // With no colon left, cut is npos and substr takes the whole rest; the next line then empties
    // dirs, which ends the loop.
    std::string_view dir = dirs.substr(0, cut);
    dirs = cut == std::string_view::npos ? std::string_view{} : dirs.substr(cut + 1);
    // An empty entry would give the bare relative name "xdg-open", looked up in the current
    // folder.
    if (dir.empty()) continue;
    fs::path candidate = fs::path(std::string(dir)) / "xdg-open";
    struct stat st;
    // A folder can also pass the X_OK test, so the regular-file check is needed as well.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

bool ends_with(std::string_view s, std::string_view ext) {
  // The name must be longer than the extension, so ".exe" by itself is not a program name.
  return s.size() > ext.size() && qv::cp1252_iequals(s.substr(s.size() - ext.size()), ext);
}
bool ends_with_exe(std::string_view s) { return ends_with(s, ".exe"); }

// The code travels in the returned handle, where ShellExecute callers take 32 or less as failure.
// SE_ERR_NOASSOC (31) is a return value only, so the last error gets ERROR_NO_ASSOCIATION in its
// place.
HINSTANCE fail(DWORD code) {
  SetLastError(code == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : code);
  return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(code));
}

// A program named by file (relative to directory when it has no folder of
// its own) started with its parameters, in directory.
HINSTANCE run_program(const std::string& file, LPCSTR parameters, LPCSTR directory, INT show) {
  std::string program = file;
  // Reading program[0] needs a name that is not empty; both callers have already matched it
  // against ".exe".
  const bool relative = !(program.size() >= 2 && program[1] == ':') && program[0] != '\\' && program[0] != '/';
  if (relative && directory && *directory) {
    program = directory;
    if (program.back() != '\\' && program.back() != '/') program += '\\';
    program += file;
  }
  // The quotes keep a path with spaces in one piece. "tool.exe" with directory "C:\My App" and
  // parameters "-v" gives "C:\My App\tool.exe" -v, where only the program is quoted.
  std::string line = "\"" + program + "\"";
  if (parameters && *parameters) line += std::string(" ") + parameters;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory && *directory ? directory : nullptr, &si, &pi)) {
    const DWORD error = GetLastError();
    switch (error) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
        return fail(error);
      case ERROR_BAD_EXE_FORMAT:
        // ERROR_BAD_EXE_FORMAT is 193, which a caller would read as success, so the handle carries
        // ERROR_BAD_FORMAT (11) while the last error keeps the exact code.
        SetLastError(error);
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(ERROR_BAD_FORMAT));
      default:
        // A folder that does not exist, among others.
        return fail(error == ERROR_DIRECTORY ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    }
  }
  // The caller gets only a number back and could never close these handles. Closing them does not
  // end the program.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  SetLastError(ERROR_SUCCESS);
  // A value above 32 reports success; it is not a handle to anything.
  return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(42));
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR op, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show) {
  // A null or empty verb means "open"; any other verb is refused before the file is looked at.
  if (op && *op && !qv::cp1252_iequals(op, "open")) return fail(SE_ERR_NOASSOC);
  if (!file || !*file) return fail(ERROR_FILE_NOT_FOUND);
  std::string target(file);
  if (!is_address(target) && ends_with_exe(target)) return run_program(target, parameters, directory, show);
  if (!is_address(target) && ends_with(target, ".lnk")) {
    // A shortcut: its target with its arguments, in its folder. A shortcut
    // to a shortcut is refused (it could loop).
    std::string path = target;
    bool relative = !(path.size() >= 2 && path[1] == ':') && path[0] != '\\' && path[0] != '/';
    if (relative && directory && *directory) path = std::string(directory) + "\\" + target;
    qv::shelllink::Link link;
    if (!qv::shelllink::load(path, link)) return fail(ERROR_FILE_NOT_FOUND);
    if (link.target.empty() || ends_with(link.target, ".lnk")) return fail(ERROR_FILE_NOT_FOUND);
    // A shortcut without a folder passes null; the caller's directory served only to find the
    // shortcut itself.
    const char* dir = link.working_dir.empty() ? nullptr : link.working_dir.c_str();
    // A stored show_cmd of 0 counts as not set, and the caller's show value is used.
    int link_show = link.show_cmd ? link.show_cmd : show;
    if (ends_with_exe(link.target)) return run_program(link.target, link.arguments.c_str(), dir, link_show);
    // A document or address goes through the whole choice again, without the shortcut's arguments.
    // Since a ".lnk" target was refused above, this goes one level deep at most.
    return ShellExecuteA(nullptr, op, link.target.c_str(), nullptr, dir, link_show);
  }
  std::string argument;
  if (is_address(target)) {
    argument = target;
  } else {
    std::string windows = target;
    bool relative = !(windows.size() >= 2 && windows[1] == ':') && windows[0] != '\\' && windows[0] != '/';
    if (relative && directory && *directory) {
      windows = directory;
      if (windows.back() != '\\' && windows.back() != '/') windows += '\\';
      windows += target;
    }
    fs::path host;
    struct stat st;
    if (qv::prefix::to_host(windows, host) && ::stat(host.c_str(), &st) == 0) {
      bool lossy = false;
      argument = qv::utf8_to_cp1252(host.string(), '?', &lossy);
      // With '?' in place of a character the argument would name a different file, so the open
      // fails instead.
      if (lossy) return fail(ERROR_FILE_NOT_FOUND);
    } else if (target.size() > 4 && qv::cp1252_iequals(std::string_view(target).substr(0, 4), "www.")) {
      // No such file: the shell takes "www.x" for a web address.
      argument = "http://" + target;
    } else {
      return fail(GetLastError() == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    }
  }
  qv::process::LaunchRequest r;
  r.windows_program = "xdg-open";
  r.host_opener = true;
  r.program = find_opener();
  // A missing opener does not return here: the error goes into the request, and the result depends
  // on start_detached.
  if (r.program.empty()) r.error = ERROR_FILE_NOT_FOUND;
  r.args.push_back(argument);
  r.command_line = "xdg-open";
  r.show = static_cast<WORD>(show);
  if (directory && *directory) {
    fs::path host_dir;
    struct stat st;
    // A directory that does not map to an existing host folder is left out and the opener still
    // starts, whereas run_program fails on a bad folder.
    if (qv::prefix::to_host(directory, host_dir) && ::stat(host_dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      r.directory = host_dir;
  }
  if (!qv::process::start_detached(r)) return fail(SE_ERR_NOASSOC);
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(42));
}
