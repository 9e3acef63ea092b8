/*
 * Shows the archive code's messages, with no owner window and one caption.
 */
#include "archive/ArchiveMessage.h"

#include "dialogs/msgbox.h"

namespace qv::archive {

int ArchiveMessageBox(LPCSTR text, UINT type) { return ::MessageBoxA(nullptr, text, "QVExplorerVorna2", type); }

}  // namespace qv::archive
