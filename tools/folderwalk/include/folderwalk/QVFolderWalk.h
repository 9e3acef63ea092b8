#pragma once
// The folder walks of the installation tools. They work on absolute paths
// (never on the current folder, so a failed step cannot act on the wrong
// folder), never follow a symbolic link (a link cycle cannot recurse) and
// ask the installation's guard before each change.

#include <vector>

#include "kernel/installation.h"
#include "mfc/CString.h"

namespace qv::folderwalk {

struct Entry {
  CString path;  // absolute: the folder's path, '\', the name
  bool folder;
};

// The entries of a folder ("." and ".." left out), read before anything is
// changed in it.
std::vector<Entry> Entries(const CString& folder);

// The installation's guard (qv::installation::may_destroy) for one path.
bool Allowed(const CString& path, qv::installation::Step step);

// The path without one trailing backslash ("C:\" stays as it is).
CString WithoutTrailingBackslash(const CString& path);

// Clears the read-only attribute of one file or folder (times untouched);
// false when the guard refuses or the attributes cannot be written.
bool ClearReadOnly(const CString& path);
// Every entry of the folder (files and sub-folders, not recursive).
void ClearReadOnlyInFolder(const CString& folder);
// Every file of the folder's tree; folders keep their attributes.
void ClearReadOnlyInTree(const CString& folder);

// Whether DeleteFolderTree also deletes sub-folders whose name begins with
// '.' (UtilDalvigne's steps keep them, Permfix's temp cleaning does not).
enum class DotFolders { Keep, Delete };
// Deletes what the folder holds, keeping the folder; nothing when the guard
// refuses to empty it.
void DeleteFolderTree(const CString& folder, DotFolders dots);
// Whether the guard lets the folder be removed (checked before a tree is
// touched at all).
bool MayRemoveFolder(const CString& folder);
// DeleteFolderTree, then the folder itself. False when the guard refuses
// the folder (a drive root, a system folder, a link, outside the prefix)
// or an empty path; nothing is touched then.
bool RemoveFolder(const CString& folder, DotFolders dots);

}  // namespace qv::folderwalk
