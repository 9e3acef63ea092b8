#pragma once
// The list box engine shared by the "ListBox" class and the drop-down list
// ("ComboLBox") of combo boxes.

#include "common.h"

namespace qv::controls {

// Private messages between a combo box and its drop-down list.
constexpr UINT kListSetCombo = WM_USER + 0x3F00;  // wParam: the combo box
constexpr UINT kComboListDone = WM_USER + 0x3F01;  // to the combo: wParam 1 chosen, 0 cancelled
constexpr UINT kListTrack = WM_USER + 0x3F02;      // start tracking after a drop (capture)

LRESULT CALLBACK listbox_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace qv::controls
