// Rectangle mode and the measures owners read after a layout, the font-size
// steps, the data folder, the picture list, the highlight list and the table
// tag entry point.

#include <cstring>

#include "base/codepage.h"
#include "base/crt.h"
#include "mfc/CArchive.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"

using qv::textengine::Shared;

namespace {
inline RECT* LineRect(const CPtrArray& a, int i) { return static_cast<RECT*>(a[i]); }
}  // namespace

int CQVTextEngine::SetRect(int left, int top, int right, int bottom) {
  SetVertexCount(4);
  SetVertex(0, left, top);
  SetVertex(1, right, top);
  SetVertex(2, right, bottom);
  SetVertex(3, left, bottom);
  m_bRectMode = 1;
  return 0;
}

int CQVTextEngine::GetRect(int* left, int* top, int* right, int* bottom) const {
  if (!m_bRectMode || m_arrVertX.GetSize() < 3) return 1;
  *left = static_cast<int>(m_arrVertX[0]);
  *top = static_cast<int>(m_arrVertY[0]);
  *right = static_cast<int>(m_arrVertX[1]);
  *bottom = static_cast<int>(m_arrVertY[2]);
  return 0;
}

int CQVTextEngine::GetTextExtent(int* left, int* top, int* right, int* bottom) const {
  int l = 0, t = 0, r = 0, b = 0;
  int st = GetRect(&l, &t, &r, &b);
  if (st != 0 && !m_strText.IsEmpty()) return 1;
  *left = l;
  *top = t;
  *right = r;
  if (m_strText.IsEmpty()) {
    *bottom = t;
    return 0;
  }
  int sum = 0;
  for (int i = 0; i < m_arrLineRects.GetSize(); ++i) sum += LineRect(m_arrLineRects, i)->bottom - LineRect(m_arrLineRects, i)->top;
  *bottom = m_nMinY + sum - (m_bTableText ? 6 : 0);
  return 0;
}

int CQVTextEngine::GetLineCount(WORD* pnCount) const {
  *pnCount = static_cast<WORD>(m_arrLineRects.GetSize());
  return 0;
}

int CQVTextEngine::GetPageBottom(int* pnBottom) const {
  int n = m_arrLineRects.GetSize();
  if (m_arrPageStarts.GetSize() < 2) {
    if (n == 0) {
      *pnBottom = -1;
      return 1;
    }
    *pnBottom = LineRect(m_arrLineRects, n - 1)->bottom;
    return 0;
  }
  int first = m_nCurPage < m_arrPageStarts.GetSize() ? m_arrPageStarts[m_nCurPage] : n;
  int last = m_nCurPage + 1 < m_arrPageStarts.GetSize() ? m_arrPageStarts[m_nCurPage + 1] : n;
  int bottom = -1;
  for (int i = first; i < last && i < n; ++i) {
    const RECT* rc = LineRect(m_arrLineRects, i);
    if (rc->top < rc->bottom && rc->bottom > bottom) bottom = rc->bottom;
  }
  *pnBottom = bottom;
  return 0;
}

int CQVTextEngine::GetPageAt(int y) const {
  int page = -1;
  for (int p = 0; p + 1 < m_arrPageStarts.GetSize(); ++p) {
    int line = m_arrPageStarts[p];
    if (line >= m_arrLineRects.GetSize()) break;
    if (LineRect(m_arrLineRects, line)->top <= y) page = p;
  }
  return page;
}

void CQVTextEngine::ResetBaseFont() {
  int s = m_arrSizes.GetSize() >= 3 ? static_cast<int>(m_arrSizes[2]) : 12;
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  char face[LF_FACESIZE];
  std::memcpy(face, m_lfBase.lfFaceName, LF_FACESIZE);
  std::memset(&m_lfBase, 0, sizeof(m_lfBase));
  m_lfBase.lfHeight = -MulDiv(s, dpi, 72);
  m_lfBase.lfWeight = 400;
  m_lfBase.lfOutPrecision = 3;
  m_lfBase.lfClipPrecision = 2;
  m_lfBase.lfQuality = 1;
  m_lfBase.lfPitchAndFamily = 0x22;
  std::memcpy(m_lfBase.lfFaceName, face, LF_FACESIZE);
  m_lfBase.lfFaceName[LF_FACESIZE - 1] = '\0';
  ResetBaseFormat();
}

int CQVTextEngine::SetTextSizeStep(HDC hdc, WORD nStep) {
  if (nStep <= 2 && m_arrSizeBase.GetSize() >= 7) {
    int delta = nStep == 0 ? -2 : (nStep == 2 ? 2 : 0);
    m_arrSizes.RemoveAll();
    for (int i = 0; i < 7; ++i) m_arrSizes.Add(static_cast<UINT>(static_cast<int>(m_arrSizeBase[i]) + delta));
    ResetBaseFont();
    if (hdc) Layout(hdc);
  }
  for (int i = 0; i < m_arrTables.GetSize(); ++i) {
    auto* t = static_cast<QV_TABLE*>(m_arrTables[i]);
    for (int c = 0; c < t->arrCells.GetSize(); ++c) static_cast<CQVTextEngine*>(t->arrCells[c])->SetTextSizeStep(hdc, nStep);
  }
  return 0;
}

int CQVTextEngine::SetDataPath(BSTR bstrFolder) {
  CString folder;
  if (bstrFolder && SysStringLen(bstrFolder) > 0) {
    int len = static_cast<int>(SysStringLen(bstrFolder));
    int n = WideCharToMultiByte(CP_ACP, 0, bstrFolder, len, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      LPSTR p = folder.GetBufferSetLength(n);
      WideCharToMultiByte(CP_ACP, 0, bstrFolder, len, p, n, nullptr, nullptr);
      folder.ReleaseBuffer(n);
    }
  }
  int st = 0;
  if (folder.IsEmpty()) {
    folder = "c:\\windows\\";
    st = 1;
  }
  m_strDataPath = folder;
  m_strThumbPrefix = folder + "cache\\~vignette";
  return st;
}

// ---- Pictures ----

int CQVTextEngine::ExtractFormulas(const CString& /*strText*/) {
  // Formula pictures come out of the formula container with the compression
  // component; both arrive with the picture step. Markup without formula
  // pictures needs nothing here, and the text itself is never changed.
  return 0;
}

int CQVTextEngine::LoadPictures() {
  FreePictures();
  const char* t = m_pszText;
  int len = m_nTextLen;
  if (!t) return 0;
  for (int p = 0; p + 5 <= len;) {
    const char* hit = nullptr;
    for (int i = p; i + 5 <= len; ++i)
      if (std::memcmp(t + i, "SRC=\"", 5) == 0) {
        hit = t + i;
        break;
      }
    if (!hit) break;
    int s = static_cast<int>(hit - t) + 5;
    p = s;
    int dot = -1;
    for (int i = s; i < len && t[i] != '>'; ++i)
      if (t[i] == '.') {
        dot = i;
        break;
      }
    if (dot < 0 || dot + 4 > len) continue;
    CString name(t + s, dot - s);
    CString ext(t + dot, 4);
    if (name.GetLength() > 999) continue;
    CString path = m_strDataPath + name + ext;
    if (path.GetLength() > 999) continue;
    bool listed = false;
    for (int i = 0; i < m_arrPictures.GetSize() && !listed; ++i)
      listed = static_cast<QV_PICTURE_ENTRY*>(m_arrPictures[i])->pPicture->GetFileName().CompareNoCase(path) == 0;
    if (listed) continue;
    if (m_bNoThumbnails && path.GetLength() >= m_strThumbPrefix.GetLength() &&
        path.Left(m_strThumbPrefix.GetLength()).CompareNoCase(m_strThumbPrefix) == 0)
      continue;
    // BMP (and the ".wmf" name the catalogue uses for them) are read here; GIF
    // and JPEG pictures arrive with the picture decoders.
    if (ext.CompareNoCase(".BMP") != 0 && ext.CompareNoCase(".wmf") != 0) continue;
    auto* pic = new CQVEnginePicture;
    pic->LoadBmp(path);
    auto* e = new QV_PICTURE_ENTRY;
    e->nNumber = std::atoi(name);
    e->pPicture = pic;
    m_arrPictures.Add(e);
  }
  return 0;
}

int CQVTextEngine::GetPictureSize(LPCSTR pszPath, int* pnWidth, int* pnHeight) const {
  CString path(pszPath);
  if (m_bNoThumbnails && path.GetLength() >= m_strThumbPrefix.GetLength() &&
      path.Left(m_strThumbPrefix.GetLength()).CompareNoCase(m_strThumbPrefix) == 0) {
    *pnWidth = *pnHeight = 0;
    return 0;
  }
  const CQVEnginePicture* pic = nullptr;
  for (int i = 0; i < m_arrPictures.GetSize() && !pic; ++i) {
    auto* e = static_cast<QV_PICTURE_ENTRY*>(m_arrPictures[i]);
    if (e->pPicture->GetFileName() == path) pic = e->pPicture;
  }
  if (!pic) return 13;
  if (pic->GetWidth() == 0) return 1;
  int W = m_nMaxX - m_nMinX;
  if (pic->GetWidth() >= W && pic->GetWidth() != 1500 && m_nMaxX != 0 && m_nMinX < m_nMaxX) {
    *pnWidth = W - 1;
    *pnHeight = static_cast<int>(static_cast<long long>(W - 1) * pic->GetHeight() / pic->GetWidth());
  } else {
    *pnWidth = pic->GetWidth();
    *pnHeight = pic->GetHeight();
  }
  return 0;
}

int CQVTextEngine::DrawPicturePlaceholder(HDC hdc, LPCSTR pszPath, int x, int y, int nHeight, int nWidth) {
  const CQVEnginePicture* def = Shared().defaultPicture;
  if (def && def->GetWidth() > 0) {
    def->StretchDraw(hdc, x, y, def->GetWidth(), def->GetHeight());
    return 0;
  }
  Rectangle(hdc, x, y, x + nWidth, y + nHeight);
  RECT rc{x + 1, y + 1, x + nWidth - 1, y + nHeight - 1};
  if (pszPath) ExtTextOut(hdc, x + 1, y + 1, ETO_CLIPPED, &rc, pszPath, static_cast<UINT>(std::strlen(pszPath)), nullptr);
  return 0;
}

// ---- Highlights ----

int CQVTextEngine::EnableHighlights(BOOL bEnable) {
  m_bHighlights = bEnable;
  return 0;
}

int CQVTextEngine::AddHighlight(COLORREF cr) {
  int lo = m_nSelAnchor < m_nSelEnd ? m_nSelAnchor : m_nSelEnd;
  int up = m_nSelAnchor < m_nSelEnd ? m_nSelEnd : m_nSelAnchor;
  if (lo == -1 || lo == up || !m_bHighlights) return 1;
  // The region of the range comes from the position locator of the hit-test
  // step; until then the light is listed without a region and not painted.
  m_arrLights.Add(CQVLight(lo, up, cr));
  m_nSelAnchor = m_nSelEnd = -1;
  return 0;
}

int CQVTextEngine::RemoveHighlight() {
  int lo = m_nSelAnchor < m_nSelEnd ? m_nSelAnchor : m_nSelEnd;
  int up = m_nSelAnchor < m_nSelEnd ? m_nSelEnd : m_nSelAnchor;
  if (lo == -1 || lo == up) return up;
  if (!m_bHighlights) return 0;
  for (int i = 0; i < m_arrLights.GetSize(); ++i) {
    CQVLight& l = m_arrLights.ElementAt(i);
    int s = l.m_nStart, e = l.m_nEnd;
    if (s < lo && lo < e && e <= up) {
      l.m_nEnd = lo;
    } else if (s < lo && up < e) {
      CQVLight head(s, lo, l.m_crColor);
      l.m_nStart = up;
      m_arrLights.InsertAt(i + 1, head);
      ++i;
    } else if (lo <= s && e <= up) {
      m_arrLights.RemoveAt(i);
      --i;
    } else if (lo <= s && s < up && up < e) {
      l.m_nStart = up;
    }
  }
  m_nSelAnchor = m_nSelEnd = -1;
  return -1;
}

int CQVTextEngine::SerializeHighlights(CArchive& ar) {
  if (ar.IsLoading()) {
    m_arrLights.RemoveAll();
    DWORD n = ar.ReadCount();
    ar.CheckReadCount(n, 12);
    for (DWORD i = 0; i < n; ++i) {
      CQVLight l;
      l.Serialize(ar);
      m_arrLights.Add(l);
    }
  } else {
    ar.WriteCount(static_cast<DWORD>(m_arrLights.GetSize()));
    for (int i = 0; i < m_arrLights.GetSize(); ++i) m_arrLights.ElementAt(i).Serialize(ar);
  }
  ar.Flush();
  return 0;
}

// ---- Tables ----

int CQVTextEngine::ReadTableTag(const RECT& /*rcLine*/) {
  // Tables are laid out by the table step (cell engines, grid, frames). Until
  // it reads them, every table tag answers "not read", which is what page
  // mode answers: the walk shows "<TABLE" as text and skips the cells.
  return 1;
}
