/*
 * Shared helpers for skinned button bars: they load a button's state pictures, shape and tooltip
 * colours from the skin's folder, and pass a bar's commands up to its frame.
 */
#include "app/QVBarButtons.h"

#include "basic/QVBitmapButton.h"
#include "kernel/winbase.h"
#include "skin/CQVSkin.h"

namespace {
CString ExistingOrEmpty(const CString& path) {
  return ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? CString() : path;
}
// The pointer is into the given string, which must outlive its use; hence the named locals in
// QVLoadButtonStates.
LPCSTR OrNull(const CString& path) { return path.IsEmpty() ? nullptr : static_cast<LPCSTR>(path); }
}  // namespace

void QVLoadButtonStates(QVBitmapButton& button, const CString& folder, LPCSTR base, LPCSTR selected,
                        LPCSTR rollover, LPCSTR disabled) {
  CString stem = folder + base;
  CString normal = ExistingOrEmpty(stem + ".bmp");
  // Base "bthome" with suffix "sel" gives "bthomesel.bmp"; a missing file ends up as a null
  // argument.
  CString sel = ExistingOrEmpty(stem + selected + ".bmp");
  CString roll = ExistingOrEmpty(stem + rollover + ".bmp");
  CString dis = ExistingOrEmpty(stem + disabled + ".bmp");
  button.LoadStateBitmaps(OrNull(normal), OrNull(sel), OrNull(roll), OrNull(dis));
}

void QVSkinBarButton(QVBitmapButton& button, CQVSkin* skin, LPCSTR base) {
  if (!skin) return;
  CString folder = skin->GetFolder();
  QVLoadButtonStates(button, folder, base, "sel", "roll", "dis");
  button.SetShapeFromBitmap(folder + base + ".bmp", QVBitmapButton::kKeyColour);
  button.SetToolTipColors(skin->GetColor(SKIN_TEXT_CONTROL_COLOR), skin->GetColor(SKIN_BKG_CONTROL_COLOR), skin->GetColor(SKIN_LINE_CONTROL_COLOR));
}

BOOL QVForwardBarCommand(CWnd* bar, WPARAM wParam, LPARAM lParam) {
  CWnd* frame = bar->GetParent();
  while (frame && !frame->IsFrameWnd()) frame = frame->GetParent();
  // FALSE only when no ancestor is a frame; otherwise TRUE, whatever the frame answers.
  if (!frame) return FALSE;
  frame->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}
