/*
 * Paints a document title and a short right-aligned text over a skin bitmap, fitting the title to
 * the baseline of the text. SetSkin loads colours, bitmap and font; SetTitle and SetText store new
 * text and force a repaint. The title is laid out only in OnPaint, where the baseline is known:
 * SetTitle and OnSize merely raise m_bRelayout, and the next paint that has a title clears it.
 * Before the window exists, SetTitle and SetText skip the repaint and just keep their values.
 */
#include "skinwindows/CQVTitleBand.h"

#include <memory>

#include "mfc/CPaintDC.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVTextEngine.h"

CQVTitleBand::CQVTitleBand() {
  m_pEngine = new CQVTextEngine(nullptr, FALSE);
  m_fontTitle.CreateFont(-18, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                         CLIP_STROKE_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
}

CQVTitleBand::~CQVTitleBand() {
  delete m_pEngine;
  m_pEngine = nullptr;
  if (m_hBackground) ::DeleteObject(m_hBackground);
  m_hBackground = nullptr;
}

void CQVTitleBand::SetSkin(CQVSkin* skin) {
  // The pointer is kept, not a copy, and painting reads through it, so the skin must stay alive
  // until another replaces it.
  m_pSkin = skin;
  if (!skin) return;  // never passed by the frame; nothing to load from
  if (m_pEngine) {
    COLORREF cr = skin->GetColor(SKIN_TEXT_TITLE_COLOR);
    m_pEngine->SetTextColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
  }

  if (m_hBackground) ::DeleteObject(m_hBackground);
  CString path = skin->GetFolder() + "SKIN_BKG_TITLE.bmp";
  // A missing or unreadable file leaves a null handle and a size of 0, 0; OnPaint then draws no
  // picture.
  m_hBackground = static_cast<HBITMAP>(
      ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
  BITMAP bm{};
  if (m_hBackground && ::GetObject(m_hBackground, sizeof(bm), &bm))
    m_sizeBackground = CSize(bm.bmWidth, bm.bmHeight);
  else
    m_sizeBackground = CSize(0, 0);

  // The old font handle must go before CreateFont stores a new one in the same object.
  m_fontSkin.DeleteObject();
  CString face;
  int height = 0, weight = 0;
  skin->GetFont(face, height, weight);
  m_fontSkin.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                        CLIP_STROKE_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, face);
}

void CQVTitleBand::SetTitle(const CString& title) {
  const CString shown = title.Find("pas de Libell") >= 0 ? CString(" ") : title;
  // The frame sets the title at every display; the same title keeps its
  // layout (the engine and its font never change) and its pixels.
  if (m_bTitleSet && shown == m_strTitle) return;
  // Without this flag a first empty title would equal the initial m_strTitle and never reach the
  // engine.
  m_bTitleSet = TRUE;
  m_strTitle = shown;
  if (m_pEngine) {
    m_pEngine->SetText(m_strTitle);
    LOGFONT lf{};
    m_fontTitle.GetLogFont(&lf);
    QV_FONTDESC desc{lf.lfHeight,   lf.lfWidth,       lf.lfEscapement,    lf.lfOrientation, lf.lfWeight,
                     lf.lfItalic,   lf.lfUnderline,   lf.lfStrikeOut,     lf.lfCharSet,     lf.lfOutPrecision,
                     lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, nullptr};
    desc.bstrFaceName = CString(lf.lfFaceName).AllocSysString();
    m_pEngine->SetFont(desc);
    ::SysFreeString(desc.bstrFaceName);
  }
  if (m_hWnd) {
    m_bRelayout = 1;
    Invalidate(TRUE);
    UpdateWindow();
  }
}

void CQVTitleBand::SetText(const CString& text) {
  // Set at every display, mostly to what is shown already: no repaint then.
  if (m_bTextSet && text == m_strText) return;
  m_bTextSet = TRUE;
  m_strText = text;
  if (m_hWnd) {
    Invalidate(TRUE);
    UpdateWindow();
  }
}

void CQVTitleBand::OnSize(UINT nType, int cx, int cy) {
  CQVDialogBar::OnSize(nType, cx, cy);
  m_bRelayout = 1;
  Invalidate(TRUE);
}

void CQVTitleBand::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  r.left += 5;
  r.right -= 2;
  r.bottom -= 2;

  // A band painted before its first skin borrows the registry's skin for
  // this paint only.
  std::unique_ptr<CQVSkin> temporary;
  if (!m_pSkin) {
    temporary = std::make_unique<CQVSkin>();
    m_pSkin = temporary.get();
  }

  if (m_hBackground) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), m_hBackground);
    int oldStretch = dc.SetStretchBltMode(COLORONCOLOR);
    dc.StretchBlt(0, 0, r.Width(), r.Height(), &mem, 0, 0, m_sizeBackground.cx, m_sizeBackground.cy, SRCCOPY);
    dc.SetStretchBltMode(oldStretch);
    ::SelectObject(mem.GetSafeHdc(), old);
  }

  // The plain text, right-aligned on the band's baseline.
  CFont* pOldFont = m_fontSkin.GetSafeHandle() ? dc.SelectObject(&m_fontSkin) : nullptr;
  int oldMode = dc.SetBkMode(TRANSPARENT);
  COLORREF oldColor = dc.SetTextColor(m_pSkin->GetColor(SKIN_WORLD_TITLE_COLOR));
  UINT oldAlign = dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
  TEXTMETRIC tm{};
  // Read while the text's font is selected, as its descent places the baseline: a bottom of 38 and
  // a descent of 4 give 34.
  dc.GetTextMetrics(&tm);
  const int baseline = r.bottom - tm.tmDescent;
  dc.TextOut(r.right, baseline, m_strText);
  dc.SetTextAlign(oldAlign);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
  if (pOldFont) dc.SelectObject(pOldFont);

  // The title, laid out again after SetTitle or a new size.
  HDC hdc = dc.GetSafeHdc();
  if (m_pEngine && !m_pEngine->GetText().IsEmpty() && m_bRelayout) {
    m_bRelayout = 0;
    if (m_pEngine->SetRect(r.left + 10, r.top, r.right - 10, r.bottom) == 0) m_pEngine->Layout(hdc);
    int left = 0, top = 0, right = 0, bottom = 0;
    m_pEngine->GetTextExtent(&left, &top, &right, &bottom);
    if (bottom - top > r.Height()) {
      // Too tall for the band: back to the engine's normal size table.
      m_pEngine->SetTextSizeStep(hdc, 1);
      m_pEngine->Layout(hdc);
      m_pEngine->GetTextExtent(&left, &top, &right, &bottom);
    }
    // A title that ends above the baseline moves down by the gap: with an extent of 0 to 24 and a
    // baseline of 34, the rectangle becomes 10 to 34. One that reaches lower stays where it is.
    if (bottom < baseline) {
      if (m_pEngine->SetRect(left, top + baseline - bottom, right, baseline) == 0) m_pEngine->Layout(hdc);
    }
  }
  if (m_pEngine) m_pEngine->Draw(hdc);

  // The borrowed skin is destroyed on return, so the member is cleared; otherwise the next paint
  // would use a dead pointer.
  if (temporary) m_pSkin = nullptr;
}
