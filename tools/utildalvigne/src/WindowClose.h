#pragma once
// Closing the family's running products by their main window's title.

#include "base/windef.h"

namespace utildalvigne {

// Posts WM_CLOSE to the window with this title, then waits for it to go
// (100 ms at a time, 30 times); one still there gets WM_QUIT. Nothing for a
// null or empty title (FindWindow would take any window).
void CloseWindowByTitle(const char* title);

// Posts message (wParam, lParam) to the window with this exact title;
// PostMessage's result, 0 when there is none or the title is null or empty.
int PostToTitle(const char* title, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace utildalvigne
