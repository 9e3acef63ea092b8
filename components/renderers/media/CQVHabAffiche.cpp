#include "CQVHabAffiche.h"

#include <algorithm>

#include "imaging/CImage.h"

CString CQVHabAffiche::KindOf(const CString& typeWord) {
  CString word = typeWord;
  if (word.Left(5) == "ACTU-") word = word.Mid(5);
  if (word == "VRML") return "Modèle en 3D";
  return "Animation";
}

void CQVHabAffiche::FetchPoster() {
  m_poster.reset();
  const LONG id = ItemId() ? ItemId() : Item().nIDL;
  if (!Browser() || id <= 0) return;
  BSTR text = nullptr;
  const HRESULT hr = Browser()->GetThumbnail(id, &text);
  SysFreeString(text);
  if (hr != S_OK) return;
  CString cached;
  cached.Format("Cache\\~vignette%ld.jpg", static_cast<long>(id));
  m_poster = LoadPicture(MediaFile(cached));
}

void CQVHabAffiche::OnItemChanged() {
  if (Window() && Window()->GetSafeHwnd()) FetchPoster();
  CQVHabMedia::OnItemChanged();
}

void CQVHabAffiche::OnWindowCreated() {
  FetchPoster();
  CQVHabMedia::OnWindowCreated();
}

void CQVHabAffiche::PreferredSize(LONG& width, LONG& height) {
  width = 360;
  height = 300 + LegendHeight(360);
}

void CQVHabAffiche::Paint(HDC dc, const CRect& rect) {
  HBRUSH back = ::CreateSolidBrush(Background());
  ::FillRect(dc, &rect, back);
  ::DeleteObject(back);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, TextColour());
  CRect head(rect.left + 16, rect.top + 8, rect.right - 16, rect.top + 28);
  ::DrawText(dc, KindOf(Item().strTypeWord) + " : " + Item().strTitle, -1, &head,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  const int legend = DrawLegend(dc, rect.left, rect.top, rect.Width(), rect.bottom, FALSE);
  const int legendTop = std::max<int>(rect.top + rect.Height() / 2, rect.bottom - legend);
  const CRect box(rect.left + 16, head.bottom + 6, rect.right - 16, legendTop - 4);
  if (m_poster) {
    const CRect drawn = DrawFitted(dc, *m_poster, box);
    // A frame around the poster, as around a screen.
    HBRUSH frame = ::CreateSolidBrush(0x00808080);
    CRect outline = drawn;
    outline.InflateRect(1, 1);
    ::FrameRect(dc, &outline, frame);
    ::DeleteObject(frame);
  }
  DrawLegend(dc, rect.left, legendTop, rect.Width(), rect.bottom, TRUE);
}
