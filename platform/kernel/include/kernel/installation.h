#pragma once
// The processes of the installation (the programs running in this prefix)
// and the one guard that every destructive step of the installation tools
// asks first.
//
// A process belongs to the prefix when its environment names the prefix in
// QV_PREFIX (every program the launcher starts gets it), and this process
// always does. Its Windows image name is its program file's name, with
// ".exe" added to a name without extension, as the launcher maps
// "C:\dir\tool.exe" to the program "tool".

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"

namespace qv::installation {

struct PrefixProcess {
  DWORD pid = 0;
  DWORD parent = 0;
  std::string image;              // Windows image name, cp1252 ("qvsrv3.exe")
  std::filesystem::path program;  // the host program file
  unsigned long long start = 0;   // start time in clock ticks since boot
};

// The processes of the current prefix, this one first, then by pid.
std::vector<PrefixProcess> processes();
// The process `pid` when it belongs to the current prefix.
bool find_process(DWORD pid, PrefixProcess& out);
// The start time of any process, one that has ended but is not reaped yet
// included (what PrefixProcess::start holds).
bool start_time(DWORD pid, unsigned long long& start);

// Exit codes of the prefix's processes, kept in the prefix so that a
// process that did not start another still reads its real code. Every
// process of the layer records its own when it calls exit() or returns from
// main, TerminateProcess the code it passes. A record is
// <root>/exit-codes/<boot id>/<pid>-<start>: the boot and the start time
// tie it to one process, so a later process with the same pid never reads
// it. The first record of a process wins (it is linked into place, whole),
// so one that has begun to exit keeps its own code. Writing a record removes
// those of earlier boots, of earlier processes with the same pid, and those
// older than exit_record_life: readers read theirs as the process ends.
enum class ExitRecord { Written, Exists, Failed };
ExitRecord record_exit(const std::filesystem::path& root, DWORD pid, unsigned long long start, DWORD code);
bool recorded_exit(const std::filesystem::path& root, DWORD pid, unsigned long long start, DWORD& code);
// Removes a record (TerminateProcess's, when its signal reached nothing).
void forget_exit(const std::filesystem::path& root, DWORD pid, unsigned long long start);
// The folder of this boot's records.
std::filesystem::path exit_record_folder(const std::filesystem::path& root);
constexpr long long exit_record_life = 300;  // seconds

// True when the file at `host` is the program or a loaded library of a
// process of this prefix (this one included). Only files that can be
// images (executable, or named .so/.dll/.ocx/.exe) are looked for.
bool image_in_use(const std::filesystem::path& host);

// What a destructive step is about to do to its target.
enum class Step {
  EmptyFolder,    // delete what a folder holds, keep the folder
  RemoveFolder,   // delete a folder and what it holds
  RemoveFile,
  ClearReadOnly,  // change a file's or folder's attributes or rights
};

// Whether `windows_path` may undergo `step`. Refused, with the last error:
//   ERROR_ACCESS_DENIED   the path does not map inside the prefix, or maps to
//                         a drive root, the Windows, system, program-files or
//                         common-files folder, or the layer's bookkeeping
//                         (registry, stores, settings, event log, security
//                         store, exit records), or passes through a symbolic
//                         link;
//   ERROR_SHARING_VIOLATION  a file that a running program uses as its image;
//   the mapping errors of qv::prefix::to_host for a path that cannot map.
// A target that does not exist is allowed (the step finds nothing to do).
bool may_destroy(std::string_view windows_path, Step step);

}  // namespace qv::installation
