// CQVOutlineItem: one entry of the outline: its markup by kind, colours,
// measure, bullet and drawing.
#include "navcontrols/CQVOutlineItem.h"

#include "textengine/CQVTextEngine.h"

namespace {

constexpr char kStrongOpen[] = "<STRONG>";
constexpr char kStrongClose[] = "</STRONG>";

}  // namespace

CQVOutlineItem::CQVOutlineItem() = default;

CQVOutlineItem::~CQVOutlineItem() {
  delete m_pEngine;
  m_pEngine = nullptr;
}

CString CQVOutlineItem::RemoveTags(const CString& text) {
  // One pass: what precedes a removed tag holds no "<", so the next search
  // may start where the last tag ended.
  const LPCSTR s = text;
  const int n = text.GetLength();
  CString out;
  LPSTR buffer = out.GetBufferSetLength(n);
  int length = 0;
  int i = 0;
  while (i < n) {
    if (s[i] != '<') {
      buffer[length++] = s[i++];
      continue;
    }
    int close = i + 1;
    while (close < n && s[close] != '>') ++close;
    if (close >= n) {
      while (i < n) buffer[length++] = s[i++];
      break;
    }
    i = close + 1;
  }
  out.ReleaseBuffer(length);
  return out;
}

void CQVOutlineItem::SetText(const CString& text) {
  if (text.IsEmpty()) return;
  delete m_pEngine;
  m_pEngine = new CQVTextEngine(nullptr, FALSE);
  CString markup = text;
  if (m_nKind >= 1 && m_nKind <= 4) markup = RemoveTags(text);
  if (m_nKind == 1 || m_nKind == 2) markup = CString(kStrongOpen) + markup + kStrongClose;
  m_pEngine->SetText(markup);
}

void CQVOutlineItem::SetFont(CFont* pFont) {
  if (!m_pEngine || !pFont || !pFont->GetSafeHandle()) return;
  LOGFONT lf{};
  if (!pFont->GetLogFont(&lf)) return;
  QV_FONTDESC desc = QVFontDescFromLogFont(lf);
  m_pEngine->SetFont(desc);
  SysFreeString(desc.bstrFaceName);
  m_pEngine->SetTextSizeStep(nullptr, 0);
}

void CQVOutlineItem::PassColor(COLORREF cr) {
  if (m_pEngine) m_pEngine->SetTextColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

void CQVOutlineItem::SetTextColor(COLORREF cr) {
  m_crText = cr;
  PassColor(cr);
}

void CQVOutlineItem::SetHighlight(BOOL bSelected) {
  m_bSelected = bSelected;
  if (m_nKind == 1)
    PassColor(bSelected ? m_crHeadingSelText : m_crHeadingText);
  else if (m_nKind != 5)
    PassColor(bSelected ? m_crSelText : m_crText);
}

void CQVOutlineItem::GetMarkup(CString& out) const {
  if (m_pEngine) out = m_pEngine->GetText();
}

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
  if (m_pEngine && !m_pEngine->GetText().IsEmpty()) {
    if (m_pEngine->SetRect(m_rcBullet.right + 2, 0, m_rcItem.right - 2, 65000) == 0)
      m_pEngine->Layout(pDC ? pDC->GetSafeHdc() : nullptr);
    int left = 0, top = 0, right = 0, bottom = 0;
    m_pEngine->GetTextExtent(&left, &top, &right, &bottom);
    m_rcText.SetRect(left, top, right, bottom);
  }
  m_rcItem.bottom = m_rcItem.top + m_rcText.Height() + 4;
  r = CRect(m_ptPos, m_rcItem.Size());
}

void CQVOutlineItem::Draw(CDC* pDC, CBrush* pBkBrush) {
  if (!pDC || !pDC->GetSafeHdc()) return;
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
      if (m_nKind == 4 && ground && ground->GetSafeHandle()) pDC->SelectObject(ground);
      pDC->Ellipse(&r);
    }
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
  }
  if (m_pEngine) m_pEngine->Draw(pDC->GetSafeHdc());
}
