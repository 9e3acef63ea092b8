/*
 * Decodes the item's picture once per item change and keeps it, so that sizing and painting work
 * from the same image and both cope with its absence.
 */
#include "CQVHabImage.h"

#include <algorithm>

#include "imaging/CImage.h"

void CQVHabImage::OnItemChanged() {
  m_picture = LoadPicture(MediaFile(Item().strMediaPath));
  CQVHabMedia::OnItemChanged();
}

void CQVHabImage::PreferredSize(LONG& width, LONG& height) {
  const int w = m_picture ? m_picture->GetWidth() + 20 : 320;
  width = std::max(w, 200);
  height = (m_picture ? m_picture->GetHeight() + 20 : 240) + LegendHeight(static_cast<int>(width));
}

void CQVHabImage::Paint(HDC dc, const CRect& rect) {
  HBRUSH brush = ::CreateSolidBrush(Background());
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
  const int legend = DrawLegend(dc, rect.left, rect.top, rect.Width(), rect.bottom, FALSE);
  // The legend never starts above the middle: in a window 300 high a legend of 200 starts at 150,
  // not 100, which leaves the picture the upper half.
  const int legendTop = std::max<int>(rect.top + rect.Height() / 2, rect.bottom - legend);
  CRect box(rect.left + 10, rect.top + 10, rect.right - 10, legendTop - 4);
  if (m_picture) {
    DrawFitted(dc, *m_picture, box);
  } else {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, TextColour());
    ::DrawText(dc, Item().strTitle, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  DrawLegend(dc, rect.left, legendTop, rect.Width(), rect.bottom, TRUE);
}
