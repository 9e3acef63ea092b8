#pragma once
// The class library's window classes with everything they build on: the
// core, the drawing classes, windows, command targets, the application and
// its threads, and the window DCs.
#include "mfc/afx.h"
#include "mfc/afxmsg.h"
#include "mfc/CGdiObject.h"
#include "mfc/CDC.h"
#include "mfc/CCmdTarget.h"
#include "mfc/CCmdUI.h"
#include "mfc/CDataExchange.h"
#include "mfc/CWnd.h"
#include "mfc/CPaintDC.h"
#include "mfc/CWinThread.h"
#include "mfc/CWinApp.h"
#include "mfc/CWaitCursor.h"
#include "mfc/AfxModuleState.h"
