#pragma once
// What the bars share: the help-bubble option, bitmap files of the skin
// folder.

#include "base/windef.h"
#include "mfc/CString.h"

namespace qv::bars {

// The DWORD "InfoBulle" of the options key (help bubbles); 0 when missing.
DWORD ReadInfoBulle();

// A bitmap file as a DIB section, or null when the file is missing or
// unreadable.
HBITMAP LoadBitmapFile(const CString& path);

// Is the cursor inside hwnd's client area?
bool CursorInClient(HWND hwnd);

}  // namespace qv::bars
