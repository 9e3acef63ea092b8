// CQVMapDocView: the media strip of tab 0 and the outline of tab 1.
#include "navcontrols/CQVResultList.h"
#include "panes/CQVMapDocView.h"

BOOL CQVMapDocView::FillMediaBar(const std::vector<CQVDocRef*>& media, CQVDocRefArray& records) {
  for (CQVDocRef* record : media) records.Add(record);
  return FALSE;
}

void CQVMapDocView::CreateMediaBarWindow() {}
CRect CQVMapDocView::MediaBarRect() { return CRect(); }
void CQVMapDocView::PlaceMediaBar() {}
void CQVMapDocView::DestroyMediaBar() {}
BOOL CQVMapDocView::BuildOutlineMap() { return FALSE; }
void CQVMapDocView::ClearOutline() {}
