#pragma once
// The Flash player check of start-up: the control registered under the
// ProgID "ShockwaveFlash.ShockwaveFlash" must be of at least a minimum
// version (Active Setup's "Version" of its class id) and must not be the
// old "swflash.ocx"; otherwise its silent set-up "FlashPlayer\Setup.Exe /Q"
// of the program's folder is run and waited for.

#include "base/windef.h"
#include "mfc/CString.h"
#include "textutil/QVVersions.h"

// Whether the registered control is fit (see above); no set-up is run.
BOOL IsFlashPlayerFit(const char* minimum);

// Starts a process with the command line in the caller's folder and waits
// for its end. FALSE when it cannot be started.
BOOL RunAndWait(LPCSTR commandLine);

// The folder of the running program, ending with its separator (Windows
// form inside the installation).
CString QVProgramFolder();

// TRUE when the control is fit, or when its set-up ("FlashPlayer\Setup.Exe"
// of programFolder, the program's own folder when empty) ran and the
// control is fit afterwards; FALSE when it is not fit and the set-up could
// not start or did not make it fit.
BOOL CheckFlashPlayer(const char* minimum, const CString& programFolder = CString());
