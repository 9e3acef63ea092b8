#pragma once
// Dialogs and their data exchange.
#include "mfc/CDialog.h"
#include "mfc/afxwin.h"
