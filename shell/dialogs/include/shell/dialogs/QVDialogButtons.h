#pragma once
// The skin's default look of the small dialogs' bitmap buttons.

#include "base/windef.h"

class QVBitmapButton;
class CQVSkin;
class CWnd;

namespace qv::shell {

// Subclasses the dialog's item to the button, gives it the skin and the
// skin's default button pictures and colours.
void AttachSkinButton(QVBitmapButton& button, UINT nID, CWnd* pDialog, CQVSkin* pSkin);
// The skin's default pictures and colours again (after a skin change or an
// enabling change).
void UpdateSkinButton(QVBitmapButton& button);

}  // namespace qv::shell
