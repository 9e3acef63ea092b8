/*
 * Lists, unprotects and deletes folder contents by absolute path, asking the guard through Allowed
 * on the way. The walks first drop a trailing backslash, then go through the list from Entries,
 * which is complete before the first change, and recurse into sub-folders. No state is kept
 * between calls: a walk depends on the path and the flag passed down. An entry that fails inside a
 * walk is passed over, so the remaining ones are still handled.
 */
#include "folderwalk/QVFolderWalk.h"

#include <string>

#include "kernel/winbase.h"

namespace qv::folderwalk {

using qv::installation::Step;

namespace {

CString NameOf(const CString& path) {
  const int cut = path.ReverseFind('\\');
  return cut < 0 ? path : path.Mid(cut + 1);
}

}  // namespace

// A folder that cannot be read gives the same empty list as an empty one, so callers cannot tell
// the two apart.
std::vector<Entry> Entries(const CString& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAA data{};
  HANDLE find = ::FindFirstFileA(folder + "\\*.*", &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    entries.push_back({folder + "\\" + name.c_str(), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return entries;
}

bool Allowed(const CString& path, Step step) {
  return qv::installation::may_destroy(std::string(static_cast<LPCSTR>(path)), step);
}

CString WithoutTrailingBackslash(const CString& path) {
  if (path.GetLength() > 3 && path.Right(1) == "\\") return path.Left(path.GetLength() - 1);
  return path;
}

bool ClearReadOnly(const CString& path) {
  if (!Allowed(path, Step::ClearReadOnly)) return false;
  const DWORD attributes = ::GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // An entry that is already writable counts as success and is not written to.
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
  return ::SetFileAttributesA(path, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) != FALSE;
}

void ClearReadOnlyInFolder(const CString& folder) {
  const CString base = WithoutTrailingBackslash(folder);
  if (base.IsEmpty()) return;
  for (const Entry& e : Entries(base)) ClearReadOnly(e.path);
}

void ClearReadOnlyInTree(const CString& folder) {
  const CString base = WithoutTrailingBackslash(folder);
  if (base.IsEmpty()) return;
  for (const Entry& e : Entries(base)) {
    if (!e.folder) {
      ClearReadOnly(e.path);
    } else if (Allowed(e.path, Step::ClearReadOnly)) {  // refused for a link: not followed
      ClearReadOnlyInTree(e.path);
    }
  }
}

void DeleteFolderTree(const CString& folder, DotFolders dots) {
  const CString base = WithoutTrailingBackslash(folder);
  if (base.IsEmpty() || !Allowed(base, Step::EmptyFolder)) return;
  for (const Entry& e : Entries(base)) {
    if (!e.folder) {
      // A refused file is skipped. For the others the attributes are overwritten first, because
      // DeleteFileA fails on a read-only file.
      if (!Allowed(e.path, Step::RemoveFile)) continue;
      ::SetFileAttributesA(e.path, FILE_ATTRIBUTE_ARCHIVE);
      ::DeleteFileA(e.path);
    } else if ((dots == DotFolders::Delete || NameOf(e.path)[0] != '.') && Allowed(e.path, Step::RemoveFolder)) {
      // RemoveDirectoryA takes only an empty folder, so one that still holds a kept ".x" folder or
      // a refused entry stays, and so do the folders above it.
      DeleteFolderTree(e.path, dots);
      ::RemoveDirectoryA(e.path);
    }
  }
}

bool MayRemoveFolder(const CString& folder) {
  const CString base = WithoutTrailingBackslash(folder);
  return !base.IsEmpty() && Allowed(base, Step::RemoveFolder);
}

bool RemoveFolder(const CString& folder, DotFolders dots) {
  const CString base = WithoutTrailingBackslash(folder);
  // Asked before the deletion, so that a folder which must stay keeps its contents too.
  if (base.IsEmpty() || !Allowed(base, Step::RemoveFolder)) return false;
  DeleteFolderTree(base, dots);
  return ::RemoveDirectoryA(base) != FALSE;
}

}  // namespace qv::folderwalk
