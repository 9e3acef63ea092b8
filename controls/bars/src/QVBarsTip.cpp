#include "QVBarsTip.h"

#include "basic/CQVToolTip.h"
#include "user/winuser.h"

namespace qv::bars {

bool Tip::Show(const CString& text) {
  if (IsShown() || text.IsEmpty()) return false;
  Hide();
  auto* tip = new CQVToolTip(0);
  if (!tip->Create(text, nullptr)) {
    delete tip;
    return false;
  }
  m_tip = tip;
  return true;
}

// The tooltip may have closed itself already: its object is still ours.
void Tip::Hide() {
  auto* tip = static_cast<CQVToolTip*>(m_tip);
  m_tip = nullptr;
  if (!tip) return;
  if (tip->GetSafeHwnd()) tip->DestroyWindow();
  delete tip;
}

bool Tip::IsShown() const {
  auto* tip = static_cast<CQVToolTip*>(m_tip);
  return tip && ::IsWindow(tip->GetSafeHwnd());
}

}  // namespace qv::bars
