#pragma once
// The developer message boxes of the container reader: the application's
// message box (caption "QVExplorerVorna2", no owner). Tests read what was
// shown from qv::dialogs::answered_message_boxes (dialogs/msgbox.h).

#include "base/windef.h"

#ifndef MB_OK
#define MB_OK 0x00000000L  // as the windowing layer defines it
#endif

namespace qv::archive {

// Shows text with the given MB_ style; returns the button chosen (0 when
// the box could not be shown).
int ArchiveMessageBox(LPCSTR text, UINT type);

}  // namespace qv::archive
