#pragma once
// Frames, control bars and the menu class.
#include "mfc/CControlBar.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CMenu.h"
#include "mfc/afxwin.h"
