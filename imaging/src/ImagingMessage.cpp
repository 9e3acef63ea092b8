#include "imaging/ImagingMessage.h"

#include "dialogs/msgbox.h"

namespace qv::imaging {

int ImagingMessageBox(LPCSTR text, UINT type) { return ::MessageBoxA(nullptr, text, "QVExplorerVorna2", type); }

}  // namespace qv::imaging
