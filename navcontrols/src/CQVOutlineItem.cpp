// CQVOutlineItem: one entry of the outline: its markup by kind, colours,
// measure, bullet and drawing.
#include "navcontrols/CQVOutlineItem.h"

#include <cstring>

#include "textengine/CQVTextEngine.h"

namespace {

// SetText puts this pair around entries of kinds 1 and 2 after removing the tags they came with,
// so the only markup left in them is this one.
constexpr char kStrongOpen[] = "<STRONG>";
constexpr char kStrongClose[] = "</STRONG>";

// text without its tags, between prefix and suffix, in one allocation.
CString StripTagsBetween(const CString& text, const char* prefix, const char* suffix) {
  // One pass: what precedes a removed tag holds no "<", so the next search
  // may start where the last tag ended.
  const LPCSTR s = text;
  const int n = text.GetLength();
  // The buffer takes the full text plus both ends, an upper bound because removing tags only
  // shortens the text. For "a<B>b" between the STRONG pair that is 8 + 5 + 9 = 22 characters, of
  // which 8 + 2 + 9 = 19 are used.
  const int before = static_cast<int>(std::strlen(prefix)), after = static_cast<int>(std::strlen(suffix));
  CString out;
  LPSTR buffer = out.GetBufferSetLength(before + n + after);
  std::memcpy(buffer, prefix, static_cast<size_t>(before));
  int length = before;
  int i = 0;
  while (i < n) {
    if (s[i] != '<') {
      buffer[length++] = s[i++];
      continue;
    }
    int close = i + 1;
    while (close < n && s[close] != '>') ++close;
    // A "<" with no ">" after it is not a tag: the rest is copied as it stands, so "5 < 6" comes
    // out whole.
    if (close >= n) {
      while (i < n) buffer[length++] = s[i++];
      break;
    }
    i = close + 1;
  }
  std::memcpy(buffer + length, suffix, static_cast<size_t>(after));
  // The explicit length cuts the string down from the upper bound; the bytes past it were not
  // written here.
  out.ReleaseBuffer(length + after);
  return out;
}

}  // namespace

CQVOutlineItem::CQVOutlineItem() = default;

CQVOutlineItem::~CQVOutlineItem() {
  delete m_pEngine;
  m_pEngine = nullptr;
}

CString CQVOutlineItem::RemoveTags(const CString& text) { return StripTagsBetween(text, "", ""); }

// The kind must be set before this call, since the markup is derived from it here and not again
// later. Empty text is ignored and leaves the old markup and engine in place. Otherwise the engine
// is dropped, which ends the life of a pointer GetEngine gave out earlier, and the next use builds
// one for the new markup.
void CQVOutlineItem::SetText(const CString& text) {
  if (text.IsEmpty()) return;
  delete m_pEngine;
  m_pEngine = nullptr;
  if (m_nKind == 1 || m_nKind == 2)
    m_strMarkup = StripTagsBetween(text, kStrongOpen, kStrongClose);
  else if (m_nKind == 3 || m_nKind == 4)
    m_strMarkup = RemoveTags(text);
  else
    m_strMarkup = text;
}

// Only the pointer is kept. GetEngine reads the font when it builds an engine, so the font must
// still exist then, and an engine already built keeps the font it has.
void CQVOutlineItem::SetFont(CFont* pFont) { m_pFont = pFont; }

// Built on first need and owned by the entry; null is returned as long as there is no markup. The
// last colour given to PassColor is applied at the end, so colours set before the engine existed
// are not lost.
CQVTextEngine* CQVOutlineItem::GetEngine() {
  if (m_pEngine || m_strMarkup.IsEmpty()) return m_pEngine;
  m_pEngine = new CQVTextEngine(nullptr, FALSE);
  m_pEngine->SetText(m_strMarkup);
  LOGFONT lf{};
  if (m_pFont && m_pFont->GetSafeHandle() && m_pFont->GetLogFont(&lf)) {
    QV_FONTDESC desc = QVFontDescFromLogFont(lf);
    m_pEngine->SetFont(desc);
    // The face name in the description is a BSTR that belongs to this caller, to be freed once the
    // engine has been given the font.
    SysFreeString(desc.bstrFaceName);
    m_pEngine->SetTextSizeStep(nullptr, 0);
  }
  m_pEngine->SetTextColor(GetRValue(m_crEngine), GetGValue(m_crEngine), GetBValue(m_crEngine));
  return m_pEngine;
}

void CQVOutlineItem::PassColor(COLORREF cr) {
  m_crEngine = cr;
  if (m_pEngine) m_pEngine->SetTextColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

void CQVOutlineItem::SetTextColor(COLORREF cr) {
  m_crText = cr;
  PassColor(cr);
}

// Kind 1 switches between its own pair of heading colours, kind 5 keeps its text colour whatever
// the selection, and the rest use the common pair.
void CQVOutlineItem::SetHighlight(BOOL bSelected) {
  m_bSelected = bSelected;
  if (m_nKind == 1)
    PassColor(bSelected ? m_crHeadingSelText : m_crHeadingText);
  else if (m_nKind != 5)
    PassColor(bSelected ? m_crSelText : m_crText);
}

void CQVOutlineItem::GetMarkup(CString& out) const {
  if (!m_strMarkup.IsEmpty()) out = m_strMarkup;
}

// On entry r gives the place and the width; on return it has the same top left corner and the
// measured height. The entry's own rectangles start at 0,0, so Draw expects a device context
// already moved to the entry's place. With text 14 high, r at top 50 comes back with bottom 50 +
// 14 + 4 = 68.
void CQVOutlineItem::Measure(CDC* pDC, CRect& r) {
  m_rcBounds = r;
  m_rcItem.SetRect(0, 0, r.Width(), r.Height());
  m_ptPos = r.TopLeft();
  if (m_nKind <= 2)
    m_rcBullet.SetRect(2, 0, 2 + m_cxBullet, m_cyBullet);
  else if (m_nKind <= 4)
    m_rcBullet.SetRect(0, 0, m_cxBullet, m_cyBullet);
  else
    m_rcBullet.SetRectEmpty();
  if (CQVTextEngine* engine = GetEngine()) {
    // The height of 65000 leaves the text room to wrap downwards; the extent read afterwards gives
    // the real height. Without a bullet its rectangle is empty and the text starts at x = 2.
    if (engine->SetRect(m_rcBullet.right + 2, 0, m_rcItem.right - 2, 65000) == 0)
      engine->Layout(pDC ? pDC->GetSafeHdc() : nullptr);
    int left = 0, top = 0, right = 0, bottom = 0;
    engine->GetTextExtent(&left, &top, &right, &bottom);
    m_rcText.SetRect(left, top, right, bottom);
  }
  m_rcItem.bottom = m_rcItem.top + m_rcText.Height() + 4;
  r = CRect(m_ptPos, m_rcItem.Size());
}

void CQVOutlineItem::Draw(CDC* pDC, CBrush* pBkBrush) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  // Kinds 1 and 5 get no selection fill; for kind 1 the selection shows in the text colour alone.
  if (m_bSelected && m_nKind != 1 && m_nKind != 5) pDC->FillSolidRect(&m_rcItem, m_crSelBk);
  if (m_nKind == 0 || (m_nKind >= 2 && m_nKind <= 4)) {
    const COLORREF c = m_bSelected ? m_crSelText : m_crText;
    CPen pen;
    pen.CreatePen(PS_SOLID, 0, c);
    CBrush brush;
    brush.CreateSolidBrush(c);
    CBrush selBk;
    selBk.CreateSolidBrush(m_crSelBk);
    // Kinds 0 and 4 leave the inside of their bullet in the entry's ground.
    CBrush* ground = m_bSelected ? &selBk : pBkBrush;
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    CRect r = m_rcBullet;
    if (m_nKind == 0) {
      r.OffsetRect(0, 1);
      r.DeflateRect(m_nInset + 1, m_nInset + 1);
      if (ground && ground->GetSafeHandle()) pDC->FillRect(&r, ground);
      for (int k : {3, 6, 9}) {
        pDC->MoveTo(r.left + 3, r.top + k);
        pDC->LineTo(r.right - 3, r.top + k);
      }
      pDC->FrameRect(&r, &brush);
    } else if (m_nKind == 2) {
      r.DeflateRect(m_nInset + 1, m_nInset + 1);
      pDC->FillRect(&r, &brush);
      pDC->FrameRect(&r, &brush);
    } else {
      r.DeflateRect(m_nInset + 3, m_nInset + 3);
      // With the ground brush selected the ellipse becomes a ring drawn by the pen; without a
      // usable ground it stays a filled disc, as for kind 3.
      if (m_nKind == 4 && ground && ground->GetSafeHandle()) pDC->SelectObject(ground);
      pDC->Ellipse(&r);
    }
    // The pen and brushes are locals that are deleted at the end of this block, so they must be
    // out of the device context first. oldBrush was taken before any of them went in, so one call
    // undoes the ground brush too.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
  }
  if (CQVTextEngine* engine = GetEngine()) engine->Draw(pDC->GetSafeHdc());
}
