/*
 * Holds the folder and file name rules that the favourites and the history share. Names are a
 * title followed by numbers, parted by dots, and the lists keep them without ".vnx"; NameLabel and
 * NameNumber take them apart again.
 */
#include "shell/stores/QVStoreFiles.h"

#include "kernel/winbase.h"
#include "mfc/CFileFind.h"
#include "mfc/afxcoll.h"
#include "shell/stores/CQVEntryFile.h"

namespace qv::stores {

namespace {
constexpr char kExtension[] = ".vnx";
constexpr int kExtensionLength = 4;
}  // namespace

// Creates missing parents first, by calling itself on the path up to the last separator. TRUE
// means the folder is there, whether made now or found.
BOOL MakeFolder(const CString& folder) {
  CString path = folder;
  while (!path.IsEmpty() && (path[path.GetLength() - 1] == '\\' || path[path.GetLength() - 1] == '/'))
    path = path.Left(path.GetLength() - 1);
  if (path.IsEmpty()) return FALSE;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  if (slash > 0) MakeFolder(path.Left(slash));
  return CreateDirectoryA(path, nullptr) || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void ListEntryNames(const CString& folder, BOOL bSkipHidden, CStringArray& names) {
  CFileFind finder;
  BOOL more = finder.FindFile(folder + "*.vnx");
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDirectory() || finder.IsHidden() || finder.IsSystem()) continue;
    const CString file = finder.GetFileName();
    // Windows can match "*.vnx" against short names too, so a longer extension such as ".vnx~" is
    // sorted out here.
    if (file.GetLength() <= kExtensionLength || file.Right(kExtensionLength) != kExtension) continue;
    if (bSkipHidden && file[0] == '_') continue;
    names.Add(file.Left(file.GetLength() - kExtensionLength));
  }
}

BOOL FileExists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

CString NameLabel(const CString& name) {
  const int dot = name.Find('.');
  return dot < 0 ? name : name.Left(dot);
}

// Reads the number after the n-th dot: "Paris.0.3" gives 0 for n = 1 and 3 for n = 2. A missing,
// unreadable or negative number gives -1.
int NameNumber(const CString& name, int n) {
  int at = -1;
  for (int i = 0; i < n; ++i) {
    at = name.Find('.', at + 1);
    if (at < 0) return -1;
  }
  const int end = name.Find('.', at + 1);
  const CString digits = end < 0 ? name.Mid(at + 1) : name.Mid(at + 1, end - at - 1);
  auto value = CQVEntryFile::ParseInt(std::string_view(digits, digits.GetLength()));
  return value && *value >= 0 ? *value : -1;
}

}  // namespace qv::stores
