#pragma once
// Tool-help process snapshots. A snapshot lists the processes of this
// prefix (qv::installation::processes) under their Windows image names;
// the processes of other prefixes and of the host are not seen.

#include "base/windef.h"

#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008

typedef struct tagPROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];
} PROCESSENTRY32, *LPPROCESSENTRY32, *PPROCESSENTRY32;

// Only TH32CS_SNAPPROCESS is supported (other kinds: ERROR_INVALID_PARAMETER,
// INVALID_HANDLE_VALUE). th32ProcessID is ignored, as for processes on
// Windows. Close with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// dwSize must be at least sizeof(PROCESSENTRY32) (else
// ERROR_BAD_LENGTH). FALSE with ERROR_NO_MORE_FILES after the last one.
BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
