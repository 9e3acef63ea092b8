#pragma once
// A dialog without a resource template: RunModal builds an empty template
// (no controls, no font) in memory and runs it modally like DoModal. The
// base of the message boxes, which make their controls in OnInitDialog.

#include "mfc/CDialog.h"

class CQVTemplateDialog : public CDialog {
 public:
  CQVTemplateDialog();
  ~CQVTemplateDialog() override;

  // Runs the dialog modally with the given style, placed at position
  // (pixels, in the parent's coordinates for a child, else the screen's)
  // with size in dialog units. Answers the argument of EndDialog, or -1
  // when the window could not be made.
  int RunModal(const CPoint& position, const CSize& size, DWORD style);
};
