/*
 * Draws the entries of an extended combo box in the skin's colours, with the item's image to the
 * left of the text when the control has an image list. SetSkin rebuilds the brush that OnCtlColor
 * hands back, while OnDrawItem asks the skin for its colours at every paint. Timer 1 is a single
 * shot that shows or hides the tooltip.
 */
#include "bars/CQVComboBox.h"

#include "QVBarsCommon.h"
#include "QVBarsTip.h"
#include "gdi/font.h"
#include "skin/CQVSkin.h"

using namespace qv::bars;

CQVComboBox::CQVComboBox() : m_pTip(new Tip) {
  m_bkgBrush.CreateSysColorBrush(COLOR_WINDOW);
  m_nullBrush.Attach(GetStockObject(NULL_BRUSH));
}

CQVComboBox::~CQVComboBox() {
  delete m_pTip;
  m_nullBrush.Detach();  // a stock object is never deleted
}

void CQVComboBox::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  // With a null skin the brush keeps its last colour, and OnDrawItem leaves the DC's background
  // and text colours alone.
  if (!skin) return;
  m_bkgBrush.DeleteObject();
  m_bkgBrush.CreateSolidBrush(skin->GetColor(SKIN_BKG_CONTROL_COLOR));
  if (m_hWnd) Invalidate(TRUE);
}

void CQVComboBox::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
  // An item ID of -1 means there is no item to draw, as in an empty combo.
  if (!dis || static_cast<int>(dis->itemID) < 0) return;
  HDC dc = dis->hDC;
  SetBkMode(dc, TRANSPARENT);
  char text[50] = {};
  COMBOBOXEXITEM item{};
  item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
  item.iItem = static_cast<INT_PTR>(dis->itemID);
  item.pszText = text;
  item.cchTextMax = sizeof text;
  if (!GetItem(&item)) return;
  // Text longer than 49 characters is cut; the last byte is set in case the copy filled the
  // buffer.
  text[sizeof text - 1] = '\0';
  RECT r = dis->rcItem;
  if (m_pSkin) {
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    HBRUSH b = CreateSolidBrush(m_pSkin->GetColor(selected ? SKIN_SELECTED_BKG_CONTROL_COLOR : SKIN_BKG_CONTROL_COLOR));
    FillRect(dc, &r, b);
    DeleteObject(b);
    ::SetTextColor(dc, m_pSkin->GetColor(selected ? SKIN_SELECTED_TEXT_CONTROL_COLOR : SKIN_TEXT_CONTROL_COLOR));
  }
  if (HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_GETIMAGELIST))) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    r.left += 2;
    ImageList_Draw(images, item.iImage, dc, r.left, r.top, ILD_TRANSPARENT);
    r.left += cx + 2;
  }
  ::DrawText(dc, text, -1, &r, DT_VCENTER | DT_SINGLELINE);
}

HBRUSH CQVComboBox::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  if (pDC) pDC->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(m_bkgBrush.GetSafeHandle());
}

void CQVComboBox::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != 1) return;
  KillTimer(1);
  if (CursorInClient(m_hWnd)) {
    if (!m_pTip->IsShown() && !m_strTip.IsEmpty()) m_pTip->Show(m_strTip);
  } else {
    m_pTip->Hide();
  }
}
