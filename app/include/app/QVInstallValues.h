#pragma once
// The installation's folders and result limit, read once at start-up
// (CQVExplorerApp::ReadInstallPaths) and read directly by the display, the
// search and the shell afterwards. Empty (and 0) until start-up has read
// them; written only on the user-interface thread.

#include "mfc/CString.h"

extern CString g_strBinPath;         // BIN_PATH of the product key
extern CString g_strDataPath;        // DATA_PATH
extern CString g_strRDataPath;       // RDATA_PATH
extern CString g_strGuiPath;         // GUI_PATH
extern CString g_strDocumentsPath;   // DOCUMENTS_PATH
extern CString g_strSharedBinPath;   // BIN_PATH of the shared key (empty when unset)
extern int g_nMaxRes;                // MAX_RES as a decimal number (0 when not a number)

// A folder read from the registry, made to end with "\" (empty stays empty).
CString QVWithTrailingSeparator(const CString& folder);
