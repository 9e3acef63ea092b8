/*
 * Runs a dialog bar of nine bitmap buttons from one table that ties each control id to a bitmap
 * base name and a tooltip string. Create attaches the button objects to the template's controls,
 * SetSkin gives them their pictures, and commands go on to the frame window. Table and button
 * array are walked with the same index, so their orders must agree.
 */
#include "app/CQVNavigationBar.h"

#include "app/QVBarButtons.h"

namespace {
struct NavButton {
  UINT id;
  LPCSTR base;
  UINT tip;
};
constexpr NavButton kButtons[CQVNavigationBar::kButtonCount] = {
    {1014, "bthome", 61300},  {1017, "btency", 61301}, {1018, "btmedia", 61302},
    {1019, "btatlas", 61303}, {1020, "btstat", 61304}, {1021, "btchrono", 61305},
    {1024, "btsite", 61308},  {1023, "btreso", 61307}, {1022, "btcita", 61306}};
}  // namespace

QVBitmapButton* const* CQVNavigationBar::Buttons() {
  if (!m_buttons[0]) {
    // Ends with World7, World6, World5 to match the table's 1024, 1023, 1022.
    QVBitmapButton* order[kButtonCount] = {&m_btnHome,   &m_btnWorld0, &m_btnWorld1, &m_btnWorld2, &m_btnWorld3,
                                           &m_btnWorld4, &m_btnWorld7, &m_btnWorld6, &m_btnWorld5};
    for (int i = 0; i < kButtonCount; ++i) m_buttons[i] = order[i];
  }
  return m_buttons;
}

BOOL CQVNavigationBar::Create(CWnd* parent, UINT templateId, UINT style, UINT barId) {
  if (!CQVDialogBar::Create(parent, templateId, style, barId)) return FALSE;
  for (int i = 0; i < kButtonCount; ++i) {
    QVBitmapButton& button = GetButton(i);
    // Needs the template's controls, which exist only once the base Create has succeeded.
    button.SubclassDlgItem(kButtons[i].id, this);
    CString tip;
    tip.LoadString(kButtons[i].tip);
    button.SetToolTipText(tip);
  }
  // Only home, articles and media are offered.
  for (int i = 0; i < kButtonCount; ++i)
    if (kButtons[i].id >= 1019) GetButton(i).ShowWindow(SW_HIDE);
  return TRUE;
}

void CQVNavigationBar::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  for (int i = 0; i < kButtonCount; ++i) QVSkinBarButton(GetButton(i), skin, kButtons[i].base);
}

BOOL CQVNavigationBar::OnCommand(WPARAM wParam, LPARAM lParam) { return QVForwardBarCommand(this, wParam, lParam); }
