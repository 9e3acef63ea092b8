#pragma once
// The developer message boxes of the picture classes: the application's
// message box (caption "QVExplorerVorna2", no owner). Tests read what was
// shown from qv::dialogs::answered_message_boxes (dialogs/msgbox.h).

#include "base/windef.h"

namespace qv::imaging {

// Shows text with the given MB_ style; returns the button chosen (0 when
// the box could not be shown).
int ImagingMessageBox(LPCSTR text, UINT type);

}  // namespace qv::imaging
