#pragma once
// Kernel calls with their Windows names and semantics: paths, files, find,
// attributes and file times, the OpenFile/_lopen family, private profiles
// (ini files), modules and the event log. Paths are cp1252 and go through
// the prefix (kernel/prefix.h). Every failure sets the last error.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/codepage.h"
#include "base/globalmem.h"
#include "base/handles.h"
#include "base/windef.h"
#include "base/winerror.h"

// ---------------------------------------------------------------- handles

// Closes a file handle, or a handle of any kind whose owner registered a
// closer (events, threads, processes...). FALSE with ERROR_INVALID_HANDLE
// for a bad handle. Find handles are closed with FindClose, event sources
// with DeregisterEventSource, as on Windows.
BOOL CloseHandle(HANDLE hObject);

namespace qv {
// Lets another area make CloseHandle close its handles of a kind. The
// closer returns FALSE (with the last error set) for a bad handle.
void register_handle_closer(HandleKind kind, std::function<BOOL(HANDLE)> closer);
}  // namespace qv

// ---------------------------------------------------------------- paths

// Each returns the length copied without the NUL, or, when the buffer is too
// small, the size needed including the NUL (nothing copied).
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);       // "C:\WINDOWS\TEMP\"
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);         // "C:\WINDOWS"
// The system this layer stands for: Windows XP, 5.1 build 2600 (NT: the
// top bit is clear).
DWORD GetVersion();
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);          // "C:\WINDOWS\system32"
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
// lpFilePart (may be null) receives the start of the last component, or
// null when the path ends with a separator.
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
// The module's path in the Windows view ("C:\...") or its host path when it
// lies outside the prefix. A buffer too small receives the cut,
// NUL-terminated path; the return is then nSize with
// ERROR_INSUFFICIENT_BUFFER. hModule null: the program itself.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
#define GetTempPath GetTempPathA
#define GetWindowsDirectory GetWindowsDirectoryA
#define GetSystemDirectory GetSystemDirectoryA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define GetFullPathName GetFullPathNameA
#define GetModuleFileName GetModuleFileNameA
#define GetTempFileName GetTempFileNameA

// ---------------------------------------------------------------- files

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100
#define DELETE 0x00010000
#define SYNCHRONIZE 0x00100000

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800
#define FILE_ATTRIBUTE_OFFLINE 0x00001000
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

// Supported: access GENERIC_READ/GENERIC_WRITE/GENERIC_ALL (and the
// FILE_*_DATA rights), 0 for attribute queries; every share mode (sharing is
// enforced between handles of this process: a conflicting open fails with
// ERROR_SHARING_VIOLATION); the five dispositions; attributes READONLY,
// HIDDEN, SYSTEM, ARCHIVE, NORMAL, TEMPORARY for new files; flags
// WRITE_THROUGH, RANDOM_ACCESS, SEQUENTIAL_SCAN, DELETE_ON_CLOSE. Overlapped
// and unbuffered handles and directory handles are refused with
// ERROR_INVALID_PARAMETER. Opening an existing file with CREATE_ALWAYS or
// OPEN_ALWAYS succeeds with last error ERROR_ALREADY_EXISTS (else 0).
// Writing to a read-only file fails with ERROR_ACCESS_DENIED, as does
// opening a folder. Returns INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// lpOverlapped must be null (ERROR_INVALID_PARAMETER otherwise). At the end
// of the file ReadFile succeeds with 0 bytes.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// Returns the low 32 bits of the new position (high bits in
// *lpDistanceToMoveHigh when given, which also supplies the high bits of the
// distance). INVALID_SET_FILE_POINTER with ERROR_NEGATIVE_SEEK before the
// start; on success the last error is NO_ERROR, so a position whose low
// part is 0xFFFFFFFF can be told from a failure.
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod);
// Low 32 bits of the size, high bits in *lpFileSizeHigh; INVALID_FILE_SIZE
// with an error for a bad handle.
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
// Truncates or extends the file to the current position.
BOOL SetEndOfFile(HANDLE hFile);
BOOL FlushFileBuffers(HANDLE hFile);
#define CreateFile CreateFileA

// The 16-bit file family. An HFILE is the handle value of a CreateFile
// handle, so the two families mix.
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000
#define OFS_MAXPATHNAME 128

typedef struct _OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT, *POFSTRUCT;

// OF_READ/WRITE/READWRITE, OF_CREATE, OF_EXIST (opens, closes, returns a
// non-error value), OF_DELETE (returns 1), OF_PARSE (fills szPathName only,
// returns 0) and OF_REOPEN (uses szPathName). szPathName receives the full
// Windows path; nErrCode the error on failure. OF_PROMPT, OF_VERIFY and
// OF_CANCEL are refused with ERROR_INVALID_PARAMETER.
HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);
HFILE _lopen(LPCSTR lpPathName, int iReadWrite);
HFILE _lcreat(LPCSTR lpPathName, int iAttribute);
UINT _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);    // HFILE_ERROR on failure
long _hread(HFILE hFile, LPVOID lpBuffer, long lBytes);
UINT _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes);   // 0 bytes truncates, as on Windows
long _hwrite(HFILE hFile, LPCSTR lpBuffer, long lBytes);
LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin);
HFILE _lclose(HFILE hFile);                                // 0, or HFILE_ERROR

// ---------------------------------------------------------------- find

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;

// lpFileName is a folder and a pattern in the last component: '*' any run
// of characters, '?' one character (or none before a '.' or the end), a '.'
// that may also match the end of a name ("*.*" matches every name, "*."
// names without an extension), all case-insensitive. Folders other than a
// drive root give "." and ".." first when the pattern matches them; the rest
// come in the case-insensitive order of their names. Names are cp1252
// (characters that have none become '?'); cAlternateFileName is empty.
// Failures: ERROR_FILE_NOT_FOUND (nothing matches), ERROR_PATH_NOT_FOUND
// (no such folder). The listing is taken when the search starts.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
// FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA

// ---------------------------------------------------------------- file operations

// Copies content, the read-only/hidden/system attributes and the last write
// time. bFailIfExists: ERROR_FILE_EXISTS when the target exists. A read-only
// target fails with ERROR_ACCESS_DENIED.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008
// Renames a file or folder. An existing target fails with
// ERROR_ALREADY_EXISTS (MoveFileEx: unless MOVEFILE_REPLACE_EXISTING, which
// replaces files, not folders). A change of case only is a rename.
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
// ERROR_ACCESS_DENIED for a read-only file or a folder,
// ERROR_SHARING_VIOLATION while open without FILE_SHARE_DELETE.
BOOL DeleteFileA(LPCSTR lpFileName);
// ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND when the parent is missing.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file.
BOOL RemoveDirectoryA(LPCSTR lpPathName);
// FILE_ATTRIBUTE_DIRECTORY for folders; READONLY when the file has no
// owner write permission; HIDDEN, SYSTEM, TEMPORARY and ARCHIVE from the
// attribute store in the prefix (files start with ARCHIVE); NORMAL when
// nothing else is set. INVALID_FILE_ATTRIBUTES on failure.
DWORD GetFileAttributesA(LPCSTR lpFileName);
// READONLY sets or clears the write permission bits of a file (of a folder
// it is kept in the store, as it does not stop writes on Windows); HIDDEN,
// SYSTEM, ARCHIVE, TEMPORARY go to the store; NORMAL alone clears all.
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;
typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;
BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);

#define CopyFile CopyFileA
#define MoveFile MoveFileA
#define MoveFileEx MoveFileExA
#define DeleteFile DeleteFileA
#define CreateDirectory CreateDirectoryA
#define RemoveDirectory RemoveDirectoryA
#define GetFileAttributes GetFileAttributesA
#define SetFileAttributes SetFileAttributesA
#define GetFileAttributesEx GetFileAttributesExA

// ---------------------------------------------------------------- time

// File times are UTC, 100 ns units since 1601-01-01. The creation time is
// the host's birth time when it has one, else the last write time, unless
// SetFileTime stored one (kept in the attribute store).
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime);
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);
// ERROR_INVALID_PARAMETER for times past year 30827 or fields out of range.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
// Read the layer's clock (virtual under test).
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// ---------------------------------------------------------------- profiles

// Ini files of cp1252 text (a file with a UTF-16LE byte-order mark is read
// as such and written back in the same form; a UTF-8 mark is read as three
// cp1252 characters, as Windows does). A file name without
// '\' or '/' lies in the Windows folder. Section and key names are
// case-insensitive; names and values are read without surrounding blanks,
// and a value quoted with one pair of matching ' or " loses the quotes.
// A line without '=' inside a section is a key without a value (read as "");
// a line starting with ';' is a comment; lines before the first section
// belong to no section; a repeated section is listed again but only the
// first one is searched. A cut value or list sets ERROR_MORE_DATA.
//
// GetPrivateProfileString: lpAppName null lists the section names, lpKeyName
// null the section's key names, each NUL-terminated and the list ended by a
// second NUL; the return is the characters copied without the final NUL.
// A value or default that does not fit is cut to nSize - 1 characters and
// the return is nSize - 1; a list that does not fit ends with its cut last
// name and two NULs and the return is nSize - 2. A missing key (or file)
// gives lpDefault (null counts as "", trailing blanks dropped).
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
// The value as a signed decimal number (blanks, sign, then digits; 0 when
// it starts otherwise); nDefault when the key is missing or empty.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// "key=value" lines of a section as a double-NUL list (lines without '='
// as they stand, comments left out); nSize - 2 when cut.
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
// Sets key=value (creating the section and the file, not the folder);
// lpString null deletes the key, lpKeyName null the whole section. Other
// lines, comments included, stay as they are. The file is written with CRLF
// line ends, atomically (a temporary file renamed over it).
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
// Replaces every key of the section with the double-NUL list of "key=value"
// lines in lpString (null deletes the section).
BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
// The same on "win.ini" in the Windows folder.
DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                        DWORD nSize);
UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define GetPrivateProfileSection GetPrivateProfileSectionA
#define GetPrivateProfileSectionNames GetPrivateProfileSectionNamesA
#define WritePrivateProfileString WritePrivateProfileStringA
#define WritePrivateProfileSection WritePrivateProfileSectionA
#define GetProfileString GetProfileStringA
#define GetProfileInt GetProfileIntA
#define WriteProfileString WriteProfileStringA

// ---------------------------------------------------------------- modules

// Declared as the generic function pointer type (Windows returns INT_PTR) so
// that the usual casts to the real signature compile without warnings.
typedef void(FAR WINAPI* FARPROC)();

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

// A module "name.ext" (".dll" is added to a name without extension; a
// trailing '.' means none) is the shared library "name.so", else
// "libname.so", else the file itself, in the folder the name gives. A
// bare name is looked for in the program's folder, the current directory,
// the system folder and the Windows folder (never the host's search path).
// Loading a loaded module again returns the same handle and counts it.
// ERROR_MOD_NOT_FOUND when no file exists, ERROR_BAD_EXE_FORMAT when it is
// not a loadable library. With LOAD_LIBRARY_AS_DATAFILE a file that is no
// library is still loaded as data: GetProcAddress fails on it, and
// qv::module_host_path gives its file to resource readers.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// Decrements the count; unloads at 0.
BOOL FreeLibrary(HMODULE hLibModule);
// Ordinals (names whose address is below 0x10000) fail with
// ERROR_PROC_NOT_FOUND, as do missing names.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Null: the program's own module. Otherwise a module already loaded, found
// by its file name (case-insensitive, ".dll" added when missing).
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
#define LoadLibrary LoadLibraryA
#define LoadLibraryEx LoadLibraryExA
#define GetModuleHandle GetModuleHandleA

namespace qv {
// Host file of a module (empty for a bad handle).
std::filesystem::path module_host_path(HMODULE module);
// dlopen handle of a module (null for data-file modules and bad handles).
void* module_dl_handle(HMODULE module);
// The same, with the module's load serial: a number no other module loaded
// in this process ever had, so a freed and reloaded library (even at the
// same handle and address) tells itself apart (0 for a bad handle).
void* module_dl_handle(HMODULE module, uint64_t& load_serial);
}  // namespace qv

// ---------------------------------------------------------------- event log

#define EVENTLOG_SUCCESS 0x0000
#define EVENTLOG_ERROR_TYPE 0x0001
#define EVENTLOG_WARNING_TYPE 0x0002
#define EVENTLOG_INFORMATION_TYPE 0x0004
#define EVENTLOG_AUDIT_SUCCESS 0x0008
#define EVENTLOG_AUDIT_FAILURE 0x0010

typedef void* PSID;

// The event log is the text file <prefix>/eventlog.txt; each ReportEvent
// appends one line (see qv::eventlog). lpUNCServerName must be null (no
// remote logs: ERROR_INVALID_PARAMETER otherwise).
HANDLE RegisterEventSourceA(LPCSTR lpUNCServerName, LPCSTR lpSourceName);
BOOL DeregisterEventSource(HANDLE hEventLog);
BOOL ReportEventA(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID lpUserSid,
                  WORD wNumStrings, DWORD dwDataSize, LPCSTR* lpStrings, LPVOID lpRawData);
#define RegisterEventSource RegisterEventSourceA
#define ReportEvent ReportEventA

namespace qv::eventlog {
struct Entry {
  std::string time;  // "YYYY-MM-DD hh:mm:ss" UTC
  std::string source;
  WORD type = 0;
  WORD category = 0;
  DWORD event_id = 0;
  std::vector<std::string> strings;  // cp1252
  std::vector<BYTE> data;
};
// Every entry of the current prefix's log, oldest first (malformed lines are
// skipped).
std::vector<Entry> read_all();
std::filesystem::path file();
}  // namespace qv::eventlog

// Wait objects, threads and processes.
#include "kernel/processapi.h"
#include "kernel/synchapi.h"
