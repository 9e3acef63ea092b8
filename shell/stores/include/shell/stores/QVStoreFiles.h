#pragma once
// File helpers the history and favourites stores share.

#include "mfc/CString.h"

class CStringArray;

namespace qv::stores {

// Creates the folder and any missing parent; TRUE when it exists afterwards.
BOOL MakeFolder(const CString& folder);
// The entry names of a folder (file names without ".vnx") in the order the
// file system lists them: files matching "*.vnx" that are neither hidden,
// system nor folders and end with ".vnx" exactly; with bSkipHidden, names
// starting with "_" (the desktop shortcuts' favourites) are left out.
void ListEntryNames(const CString& folder, BOOL bSkipHidden, CStringArray& names);
BOOL FileExists(const CString& path);
// The part of a name before its first "."; the number after its n-th "."
// (-1 when there is none).
CString NameLabel(const CString& name);
int NameNumber(const CString& name, int n);

}  // namespace qv::stores
