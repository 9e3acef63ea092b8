#pragma once
// Dialogs, message boxes, menus and the clipboard.

#include "dialogs/clipboard.h"
#include "dialogs/commdlg.h"
#include "dialogs/dialog.h"
#include "dialogs/menu.h"
#include "dialogs/msgbox.h"
