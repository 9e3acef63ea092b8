#pragma once
// The main windows of the product family's programs, found through the
// registered window query (each program's main window answers it for its
// own program number).

#include "user/winuser.h"

// Program numbers of the query.
constexpr UINT kProgramNumberAssistant = 1;  // the presentation assistant

// The first top-level window that answers the query for number; null when
// none does within its time-out (a hung window is passed over).
HWND FindProgramWindow(UINT number);
