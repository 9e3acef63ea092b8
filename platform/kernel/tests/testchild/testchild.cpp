// A small program the process and named-event tests start.
//   testchild exit N            ends with exit code N
//   testchild args FILE ...     writes its arguments, folder and prefix to FILE
//   testchild set NAME          sets the named event NAME of the prefix in QV_PREFIX
//   testchild pulse NAME        waits until someone waits on NAME, then pulses it
//   testchild sleep             sleeps until killed
//   testchild waitexit NAME N   waits for the named event NAME, then ends
//                               with exit code N (a number, maybe negative)
//   testchild kill PID N        terminates the process PID with code N
//   testchild spawn FILE LINE   starts LINE, writes its pid to FILE and ends
//                               (the program started is not the test's child)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "kernel/kernel.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string mode = argv[1];
  if (mode == "exit" && argc >= 3) return std::atoi(argv[2]);
  if (mode == "args" && argc >= 3) {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) out << "arg:" << argv[i] << "\n";
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) out << "cwd:" << cwd << "\n";
    const char* prefix = std::getenv("QV_PREFIX");
    out << "prefix:" << (prefix ? prefix : "") << "\n";
    const char* extra = std::getenv("QV_TEST_EXTRA");
    out << "extra:" << (extra ? extra : "") << "\n";
    return 0;
  }
  if ((mode == "set" || mode == "pulse") && argc >= 3) {
    HANDLE e = OpenEventA(EVENT_ALL_ACCESS, FALSE, argv[2]);
    if (!e) return 101;
    if (mode == "pulse") {
      for (int i = 0; i < 2000 && qv::sync::waiting_threads(e) < 1; ++i) usleep(5000);
      if (qv::sync::waiting_threads(e) < 1) return 102;
      return PulseEvent(e) ? 0 : 103;
    }
    return SetEvent(e) ? 0 : 103;
  }
  if (mode == "spawn" && argc >= 4) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string line = argv[3];
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 104;
    std::ofstream(argv[2]) << pi.dwProcessId << "\n";
    return 0;
  }
  if (mode == "waitexit" && argc >= 4) {
    HANDLE e = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    if (!e || WaitForSingleObject(e, INFINITE) != WAIT_OBJECT_0) return 101;
    return static_cast<int>(std::strtol(argv[3], nullptr, 0));
  }
  if (mode == "kill" && argc >= 4) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    if (!h) return 105;
    BOOL ok = TerminateProcess(h, static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)));
    CloseHandle(h);
    return ok ? 0 : 106;
  }
  if (mode == "sleep") {
    for (;;) pause();
  }
  return 100;
}
