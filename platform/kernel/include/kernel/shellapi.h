#pragma once
// ShellExecute: running a program, or opening a document or an address
// with the desktop's associated program. The "open" verb (or none) is
// supported. A program (a name ending in ".exe") starts through
// CreateProcess; any other target is handed to xdg-open as a single argument
// through the process launcher (qv::process::set_launcher), never through a
// shell.

#include "base/windef.h"
#include "base/winerror.h"

// Values ShellExecute returns (32 or less) on failure.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

// A program lpFile ("x.exe", relative to lpDirectory when it names no
// folder; the Linux program "x" beside it runs) starts as CreateProcess of
// the command line "\"lpFile\" lpParameters" in the folder lpDirectory, shown
// with nShowCmd. A shortcut (".lnk", kernel/shelllink.h) starts its target
// the same way with the shortcut's arguments, folder and show command.
// Otherwise opens lpFile: an address ("scheme:...", or
// "www...." taken as http) as it stands, else a file (relative to
// lpDirectory when given) that must exist; lpParameters are then ignored,
// as Windows does for documents. Returns a value above 32 when the program
// or the opener started; else ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND
// (no such file or folder, or an empty name), ERROR_BAD_FORMAT (a ".exe"
// without a Linux program beside it), SE_ERR_NOASSOC (a verb other than
// "open", or no opener on this system), with the last error set.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);
#define ShellExecute ShellExecuteA
