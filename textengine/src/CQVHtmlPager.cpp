// Printing pages of tagged text: pagination by the engine's own paging (page
// mode) or by recorded page starts (text with tables, rectangle mode).

#include "textengine/CQVHtmlPager.h"

#include "textengine/CQVTextEngine.h"
#include "user/usergdi.h"

CQVHtmlPager::CQVHtmlPager()
    : m_pEngine(nullptr), m_nPageCount(0), m_bTableMode(FALSE), m_pBackBrush(nullptr) {}

CQVHtmlPager::CQVHtmlPager(CString strMarkup, CDC* pDC, int nPageWidth, int nPageHeight, CFont* pFont)
    : CQVHtmlPager() {
  if (pFont && pFont->GetSafeHandle()) {
    LOGFONT lf{};
    if (pFont->GetLogFont(&lf)) {
      if (m_font.GetSafeHandle()) m_font.DeleteObject();
      m_font.CreateFontIndirect(&lf);
    }
  }
  if (pDC) {
    m_rcPage = CRect(0, 0, nPageWidth, nPageHeight);
    Paginate(strMarkup, pDC, nPageWidth, nPageHeight);
  }
}

CQVHtmlPager::~CQVHtmlPager() {
  delete m_pEngine;
  m_pEngine = nullptr;
  m_arrPageStarts.RemoveAll();
  if (m_font.GetSafeHandle()) m_font.DeleteObject();
}

void CQVHtmlPager::Paginate(CString strMarkup, CDC* pDC, int nPageWidth, int nPageHeight) {
  if (strMarkup.IsEmpty() || !pDC) return;
  if (!m_pEngine) m_pEngine = new CQVTextEngine(nullptr, FALSE);
  if (m_font.GetSafeHandle()) {
    LOGFONT lf{};
    if (m_font.GetLogFont(&lf)) {
      QV_FONTDESC desc = QVFontDescFromLogFont(lf);
      m_pEngine->SetFont(desc);
      SysFreeString(desc.bstrFaceName);
    }
  }
  m_pEngine->SetText(strMarkup);
  int st;
  if (strMarkup.Find("</TABLE>") < 0) {
    m_pEngine->SetVertexCount(4);
    m_pEngine->SetVertex(0, 0, 0);
    m_pEngine->SetVertex(1, nPageWidth, 0);
    m_pEngine->SetVertex(2, nPageWidth, nPageHeight);
    st = m_pEngine->SetVertex(3, 0, nPageHeight);
    m_bTableMode = FALSE;
  } else {
    st = m_pEngine->SetRect(0, 0, nPageWidth, nPageHeight);
    m_bTableMode = TRUE;
  }
  if (st == 0) m_pEngine->Layout(pDC->GetSafeHdc());
  m_arrPageStarts.RemoveAll();
  if (!m_bTableMode) {
    WORD n = 0;
    m_pEngine->GetPageCount(&n);
    m_nPageCount = n;
    return;
  }
  int l = 0, t = 0, r = 0, b = 0;
  m_pEngine->GetTextExtent(&l, &t, &r, &b);
  m_arrPageStarts.Add(0);
  int previous = 0;
  // Each break lies below the previous one; the search ends when the engine
  // finds no further break or the text's bottom is reached.
  while (previous < b) {
    int position = previous;
    if (m_pEngine->GetNextPageBreak(previous, &position) != 0 || position <= previous) break;
    m_arrPageStarts.Add(static_cast<DWORD>(position));
    previous = position;
  }
  m_nPageCount = m_arrPageStarts.GetSize();
}

void CQVHtmlPager::DrawPage(HDC hdc, int nPage) {
  if (!m_pEngine || !hdc || nPage < 0) return;
  if (!m_bTableMode) {
    WORD cur = 0;
    m_pEngine->GetCurrentPage(&cur);
    // The engine's paging moves forward and stops at its last page: the
    // wait ends when it no longer advances.
    while (static_cast<int>(cur) < nPage) {
      m_pEngine->NextPage();
      WORD now = cur;
      m_pEngine->GetCurrentPage(&now);
      if (now == cur) break;
      cur = now;
    }
    if (static_cast<int>(cur) == nPage) m_pEngine->Draw(hdc);
    return;
  }
  if (nPage >= m_arrPageStarts.GetSize()) return;
  if (m_pBackBrush && m_pBackBrush->GetSafeHandle()) FillRect(hdc, &m_rcPage, static_cast<HBRUSH>(m_pBackBrush->GetSafeHandle()));
  const int start = static_cast<int>(m_arrPageStarts[nPage]);
  m_pEngine->ScrollToY(start);
  m_pEngine->Draw(hdc);
  if (nPage + 1 < m_arrPageStarts.GetSize() && m_pBackBrush && m_pBackBrush->GetSafeHandle()) {
    // The engine also drew the beginning of the next page: covered again.
    RECT below = m_rcPage;
    below.top = m_rcPage.top + (static_cast<int>(m_arrPageStarts[nPage + 1]) - start);
    if (below.top < below.bottom) FillRect(hdc, &below, static_cast<HBRUSH>(m_pBackBrush->GetSafeHandle()));
  }
}
