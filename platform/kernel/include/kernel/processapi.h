#pragma once
// Threads and processes with the Windows names, and the launcher that
// starts outside programs (qv::process).
//
// Outside programs are Linux programs, and only those inside the prefix run
// (ERROR_ACCESS_DENIED otherwise) unless the setting LaunchOutsidePrefix is
// on; a test turns it on to run its own helpers from the build folder.
// A program name without an extension gets ".exe"; a name ending in ".exe" stands for the program of that name
// without the suffix in the same folder ("C:\Tools\pack.exe" runs
// <prefix>/drive_c/Tools/pack). A name without a folder is looked for in the
// program's folder, the current directory, the system folder and the
// Windows folder, never on the host's PATH. The child gets the current
// prefix in QV_PREFIX, its arguments as UTF-8, and its current folder from
// lpCurrentDirectory or the layer's current directory.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/windef.h"
#include "base/winerror.h"
#include "kernel/synchapi.h"

struct _SECURITY_ATTRIBUTES;

// ---------------------------------------------------------------- threads

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

// The thread handle is signalled when the routine returns; its return value
// is the exit code. dwStackSize is a hint (0: the default).
HANDLE CreateThread(struct _SECURITY_ATTRIBUTES* lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// Starts a thread made with CREATE_SUSPENDED; returns the previous suspend
// count (0: it was running), (DWORD)-1 on failure.
DWORD ResumeThread(HANDLE hThread);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// Killing a thread from outside cannot be done safely here: fails with
// ERROR_CALL_NOT_IMPLEMENTED.
BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode);
// The Linux thread and process ids.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// Pseudo handles that mean the calling process and thread (for
// DuplicateHandle and GetExitCodeProcess; not waitable).
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
// The C runtime's thread start: a handle as CreateThread gives it (0 on
// failure, with errno set).
uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned(WINAPI* start_address)(void*),
                         void* arglist, unsigned initflag, unsigned* thrdaddr);

// ---------------------------------------------------------------- processes

#define DEBUG_PROCESS 0x00000001
#define DEBUG_ONLY_THIS_PROCESS 0x00000002
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_NO_WINDOW 0x08000000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESIZE 0x00000002
#define STARTF_USEPOSITION 0x00000004
#define STARTF_USESTDHANDLES 0x00000100

#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_ALL_ACCESS 0x001F0FFF
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;
typedef STARTUPINFOA STARTUPINFO;
typedef LPSTARTUPINFOA LPSTARTUPINFO;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// lpApplicationName null: the program is the first token of lpCommandLine
// (a quoted name up to its closing quote; otherwise, as Windows does, the
// shortest run of blank-separated words that names an existing program).
// The rest of the command line is split into arguments with the C
// runtime's rules (quotes, backslashes before quotes). lpEnvironment is an
// ANSI block ("name=value" strings ended by an empty one) or null for this
// process's environment. Failures: ERROR_FILE_NOT_FOUND (no program),
// ERROR_BAD_EXE_FORMAT (a ".exe" with no Linux program beside it, or a file
// that cannot run), ERROR_DIRECTORY (lpCurrentDirectory is no folder),
// ERROR_INVALID_PARAMETER (both names null, or STARTF_USESTDHANDLES, which
// is not supported). The process handle is signalled when the program
// ends; the thread handle stands for its main thread and ends with it.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                    struct _SECURITY_ATTRIBUTES* lpProcessAttributes,
                    struct _SECURITY_ATTRIBUTES* lpThreadAttributes, BOOL bInheritHandles,
                    DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                    LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
#define CreateProcess CreateProcessA
// CreateProcess of the command line, handles closed; returns 33 on success,
// else ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND or ERROR_BAD_FORMAT (0
// for other failures).
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
// The process's command line: the program's Windows path (quoted when it
// holds blanks), then its arguments quoted as the C runtime reads them back
// (qv::process::set_command_line, else rebuilt from the process's own
// arguments). The text stays valid for the life of the process.
LPSTR GetCommandLineA();
#define GetCommandLine GetCommandLineA
// Kills the program (SIGKILL); its exit code becomes uExitCode, recorded in
// the prefix for every process holding a handle on it (one that has begun
// to exit keeps its own). A program that has ended already:
// ERROR_ACCESS_DENIED. On this process: records the code and ends.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// STILL_ACTIVE while the program runs. Then the code the program gave
// exit() or returned from main, all 32 bits, or TerminateProcess's (the
// prefix's exit records, kernel/installation.h). A child killed by another
// signal ends with 0xC0000000 + the signal number; a process this one did
// not start that ended without a record (killed from outside the layer, or
// not a program of the layer) with 0xC0000000.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Processes this process started, itself, and the other processes of this
// prefix (kernel/installation.h); others fail with ERROR_ACCESS_DENIED,
// unknown ids with ERROR_INVALID_PARAMETER. A process of the prefix is
// pinned when opened: TerminateProcess never reaches another process that
// has taken its id since; its exit code is read from the prefix's records.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// Within this process only (both process handles GetCurrentProcess()), for
// events, mutexes, threads and processes; other kinds fail with
// ERROR_CALL_NOT_IMPLEMENTED.
BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);

namespace qv::process {

// What CreateProcess (and WinExec, ShellExecute) would start.
struct LaunchRequest {
  std::string application_name;  // cp1252, as given (may be empty)
  std::string command_line;      // cp1252, as given
  std::string windows_program;   // the program's Windows path, or the name as written when not found
  std::filesystem::path program; // the Linux program to run; empty when none was found
  DWORD error = 0;               // why program is empty (ERROR_FILE_NOT_FOUND, ERROR_BAD_EXE_FORMAT)
  std::vector<std::string> args; // arguments after the program, cp1252
  std::filesystem::path directory;  // the child's current folder (empty: this process's)
  std::optional<std::vector<std::string>> environment;  // cp1252 "name=value"; nullopt: inherited
  WORD show = 10;                // SW_SHOWDEFAULT unless STARTF_USESHOWWINDOW or WinExec says
  DWORD creation_flags = 0;
  bool host_opener = false;      // the desktop's opener of documents and addresses, a host program
};

struct LaunchOutcome {
  pid_t pid = 0;         // a real child to wait for, or 0
  bool finished = false; // no child: the process has ended already with exit_code
  DWORD exit_code = 0;
};

// Starts what the request names. Returns false with the last error set.
using Launcher = std::function<bool(const LaunchRequest&, LaunchOutcome&)>;
// Replaces the launcher for the whole process; an empty function restores
// the real one (posix_spawn).
void set_launcher(Launcher launcher);

// Parses a Windows command line into arguments as the C runtime does
// (including the program name as the first).
std::vector<std::string> split_command_line(std::string_view command_line);
// One argument as it must be written in a command line for the C runtime to
// read it back unchanged.
std::string quote_argument(std::string_view arg);
// Sets GetCommandLineA's text from a program's main arguments (UTF-8, as
// Linux passes them; argv[0] is replaced by the program's Windows path).
void set_command_line(int argc, char** argv);

// A launcher that records requests instead of starting anything; every
// request "starts" and ends at once with exit_code. With fail_missing a
// request whose program was not found fails as the real launcher would.
// Installs itself for its lifetime.
class Recorder {
 public:
  Recorder();
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  std::vector<LaunchRequest> requests() const;
  void set_exit_code(DWORD code);
  void set_fail_missing(bool fail);

 private:
  struct Data;
  std::shared_ptr<Data> m_data;
};

}  // namespace qv::process
