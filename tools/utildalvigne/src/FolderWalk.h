#pragma once
// The folder walks of the installation steps. They work on absolute paths
// (never on the current folder, so a failed step cannot act on the wrong
// folder), never follow a symbolic link (a link cycle cannot recurse) and
// ask the installation's guard before each change.

#include "mfc/CString.h"

namespace utildalvigne {

// The path without one trailing backslash ("C:\" stays as it is).
CString WithoutTrailingBackslash(const CString& path);

// Clears the read-only attribute of one file or folder (times untouched);
// false when the guard refuses or the attributes cannot be written.
bool ClearReadOnly(const CString& path);
// Every entry of the folder (files and sub-folders, not recursive).
void ClearReadOnlyInFolder(const CString& folder);
// Every file of the folder's tree; folders keep their attributes.
void ClearReadOnlyInTree(const CString& folder);
// Deletes what the folder holds (files, and sub-folders whose name does
// not begin with '.'), keeping the folder.
void DeleteFolderTree(const CString& folder);
// Whether the guard lets the folder be removed (checked before a tree is
// touched at all).
bool MayRemoveFolder(const CString& folder);
// DeleteFolderTree, then the folder itself. False when the guard refuses
// the folder (a drive root, a system folder, a link, outside the prefix)
// or an empty path; nothing is touched then.
bool RemoveFolder(const CString& folder);

}  // namespace utildalvigne
