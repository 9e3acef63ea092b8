#pragma once
// Path helpers of the shell's light-weight utility library.

#include "base/windef.h"

// Appends pszMore to pszPath (a buffer of MAX_PATH characters) with one
// backslash between them; a pszMore that names a drive ("D:\x") replaces
// the path. "." and ".." components of the result are resolved (".." never
// goes above a drive root). FALSE, with pszPath unchanged, when either is
// null or the result would not fit in MAX_PATH characters.
BOOL PathAppendA(LPSTR pszPath, LPCSTR pszMore);
#define PathAppend PathAppendA
