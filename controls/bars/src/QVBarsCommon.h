#pragma once
// What the bars share: the skin colour numbers they read, the help-bubble
// option, bitmap files of the skin folder.

#include "base/windef.h"
#include "mfc/CString.h"

namespace qv::bars {

// Colour numbers of CQVSkin::GetColor (the [Color] keys of color.txt in order).
enum SkinColor : int {
  kBorder1 = 0,
  kBorder2 = 1,
  kBorder5 = 4,
  kBorder6 = 5,
  kBorder7 = 6,
  kTextCaption = 9,
  kBkgMenu = 11,
  kTextMenu = 12,
  kDisableTextMenu = 13,
  kSelectedTextMenu = 14,
  kSelectedBkgMenu = 15,
  kLine1Menu = 16,
  kLine2Menu = 17,
  kTextTab = 20,
  kSelectedTextTab = 21,
  kDisableTextTab = 22,
  kLineTab = 23,
  kBkgTab = 24,
  kSelectedBkgTab = 25,
  kTextControl = 28,
  kSelectedTextControl = 29,
  kBkgControl = 32,
  kSelectedBkgControl = 33,
};

// The DWORD "InfoBulle" of the options key (help bubbles); 0 when missing.
DWORD ReadInfoBulle();

// A bitmap file as a DIB section, or null when the file is missing or
// unreadable.
HBITMAP LoadBitmapFile(const CString& path);

// Size of a bitmap, (0, 0) for null.
SIZE BitmapSize(HBITMAP bitmap);

// Is the cursor inside hwnd's client area?
bool CursorInClient(HWND hwnd);

}  // namespace qv::bars
