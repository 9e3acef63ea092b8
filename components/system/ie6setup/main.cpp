// ie6setup: the web browser's set-up program, started by the browser set-up
// launcher. It installs nothing: it records each start (its folder and
// arguments) in "ie6setup.log" beside itself, so that a run can be checked.

#include <cstdio>
#include <string>

#include "kernel/winbase.h"

int main(int argc, char** argv) {
  char self[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string log(self, n);
  const size_t cut = log.find_last_of("\\/");
  log = (cut == std::string::npos ? std::string() : log.substr(0, cut + 1)) + "ie6setup.log";
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  std::string line = std::string("started in ") + folder;
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  line += "\n";
  HANDLE f = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  SetFilePointer(f, 0, nullptr, FILE_END);
  DWORD written = 0;
  const BOOL ok = WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(f);
  return ok ? 0 : 1;
}
