#include "shell/dialogs/QVDialogButtons.h"

#include "basic/QVBitmapButton.h"

namespace qv::shell {

namespace {
// Arguments of QVBitmapButton::UpdateSkin that take the skin's colours and
// its default pictures.
constexpr COLORREF kSkinHot = 0;
constexpr COLORREF kSkinDisabledText = 0x797979;
constexpr COLORREF kNormalText = 0;
}  // namespace

void AttachSkinButton(QVBitmapButton& button, UINT nID, CWnd* pDialog, CQVSkin* pSkin) {
  button.SubclassDlgItem(nID, pDialog);
  button.SetSkin(pSkin);
  UpdateSkinButton(button);
}

void UpdateSkinButton(QVBitmapButton& button) {
  if (button.GetSafeHwnd()) button.UpdateSkin(kSkinHot, "", "", "", "", kSkinDisabledText, kNormalText);
}

}  // namespace qv::shell
