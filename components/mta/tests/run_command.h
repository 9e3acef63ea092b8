#pragma once

#include <string>

#include "kernel/kernel.h"

namespace qv::mta::test {

// Runs a command line to its end; its exit code, or 1000 when it could not
// be started.
inline DWORD RunCommand(std::string line) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1000;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1001;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

}  // namespace qv::mta::test
