#pragma once
// What the main frame's button bars share: the state pictures of a skinned
// button from its base name, and the passing of their commands to the frame
// (the bars sit in rebars, so their parent is not the frame).

#include "mfc/CWnd.h"

class QVBitmapButton;
class CQVSkin;

// Loads folder + base + ".bmp" and the selected, rollover and disabled
// pictures folder + base + suffix + ".bmp", each only when its file exists.
void QVLoadButtonStates(QVBitmapButton& button, const CString& folder, LPCSTR base, LPCSTR selected,
                        LPCSTR rollover, LPCSTR disabled);
// The bar buttons' look: the state pictures with "sel", "roll" and "dis",
// the window shaped by the normal picture's non-magenta pixels, the tooltip
// colours 28, 32 and 31 of the skin.
void QVSkinBarButton(QVBitmapButton& button, CQVSkin* skin, LPCSTR base);
// Sends a bar's WM_COMMAND on to the frame that holds it; FALSE without one.
BOOL QVForwardBarCommand(CWnd* bar, WPARAM wParam, LPARAM lParam);
