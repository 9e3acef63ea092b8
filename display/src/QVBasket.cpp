/*
 * Manages the basket folder on disk: it makes the folder, finds a free number for a document and
 * adds that document's line to the list file. The folder text ends in a backslash, and the other
 * two functions rely on that when they append file names. An empty folder text means failure.
 */
#include "display/QVBasket.h"

#include "kernel/winbase.h"

CString QVBasketFolder(const CString& documentsPath) {
  if (documentsPath.IsEmpty()) return CString();
  CString folder = documentsPath;
  if (folder[folder.GetLength() - 1] != '\\') folder += '\\';
  folder += "Panier\\";
  if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return CString();
  return folder;
}

long QVNextBasketNumber(const CString& basketFolder, long t) {
  for (long n = t;; ++n) {
    CString path;
    // With t = 5 and 5.rtf and 6.rtf present, the result is 7.
    path.Format("%s%ld.rtf", static_cast<LPCSTR>(basketFolder), n);
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return n;
  }
}

BOOL QVAppendBasketLine(const CString& basketFolder, long number, int world, const CString& title) {
  HANDLE file = CreateFileA(basketFolder + "liste.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  CString line;
  line.Format("%ld.rtf|%d|%s\r\n", number, world, static_cast<LPCSTR>(title));
  DWORD written = 0;
  // OPEN_ALWAYS starts at the beginning of the file, so without this move the new line would
  // overwrite the first ones.
  const BOOL ok = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                  WriteFile(file, static_cast<LPCSTR>(line), static_cast<DWORD>(line.GetLength()), &written, nullptr) &&
                  written == static_cast<DWORD>(line.GetLength());
  CloseHandle(file);
  return ok;
}
