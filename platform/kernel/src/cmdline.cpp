// The process's Windows command line (GetCommandLineA), rebuilt from the
// Linux argument vector the program was started with.

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "kernel/prefix.h"
#include "kernel/processapi.h"

namespace {

std::mutex g_m;
std::string* g_line = nullptr;  // never freed: GetCommandLineA's pointer stays valid

std::string program_windows_path(const std::string& fallback) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fallback;
  return qv::prefix::to_windows(self);
}

std::string build(const std::vector<std::string>& utf8_args) {
  std::string program = program_windows_path(utf8_args.empty() ? std::string() : qv::utf8_to_cp1252(utf8_args[0]));
  // The program name is read up to its closing quote, never unescaped.
  std::string line = program.find_first_of(" \t") == std::string::npos && !program.empty() ? program
                                                                                          : "\"" + program + "\"";
  for (size_t i = 1; i < utf8_args.size(); ++i) {
    line += ' ';
    line += qv::process::quote_argument(qv::utf8_to_cp1252(utf8_args[i]));
  }
  return line;
}

std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace

namespace qv::process {

std::string quote_argument(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

void set_command_line(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  std::string line = build(args);
  std::lock_guard lock(g_m);
  if (!g_line) g_line = new std::string;
  *g_line = std::move(line);
}

}  // namespace qv::process

LPSTR GetCommandLineA() {
  std::lock_guard lock(g_m);
  if (!g_line) g_line = new std::string(build(own_arguments()));
  return g_line->data();
}
