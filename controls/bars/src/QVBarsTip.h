#pragma once
// The delayed tooltip the bars show over their items: one CQVToolTip that
// hides itself after a while, made when the hover delay runs out and
// destroyed when the pointer leaves.

#include "mfc/CString.h"

namespace qv::bars {

class Tip {
 public:
  Tip() = default;
  ~Tip() { Hide(); }
  Tip(const Tip&) = delete;
  Tip& operator=(const Tip&) = delete;

  // Creates the tooltip window with the text and no bounding window. FALSE
  // when it could not be made (or there is no tooltip window to make).
  bool Show(const CString& text);
  void Hide();
  bool IsShown() const;

 private:
  void* m_tip = nullptr;  // the CQVToolTip, owned
};

}  // namespace qv::bars
