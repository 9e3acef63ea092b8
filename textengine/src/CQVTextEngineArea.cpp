// Rectangle mode and the measures owners read after a layout, the font-size
// steps and the data folder (pictures and tables have files of their own).

#include <cstring>

#include "base/codepage.h"
#include "base/crt.h"
#include "mfc/CArchive.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"
#include "user/usergdi.h"

using qv::textengine::Shared;

namespace {
inline RECT* LineRect(const CQVTextEngine::LineRectArray& a, int i) { return static_cast<RECT*>(a[i]); }
}  // namespace

int CQVTextEngine::SetRect(int left, int top, int right, int bottom) {
  // Table cells are given their rectangle twice at every layout: four
  // vertices stay four (the working copies are made by the layout).
  if (m_arrVertX.GetSize() != 4) m_arrVertX.SetSize(4);
  if (m_arrVertY.GetSize() != 4) m_arrVertY.SetSize(4);
  DWORD* x = m_arrVertX.GetData();
  DWORD* y = m_arrVertY.GetData();
  x[0] = x[3] = static_cast<DWORD>(left);
  x[1] = x[2] = static_cast<DWORD>(right);
  y[0] = y[1] = static_cast<DWORD>(top);
  y[2] = y[3] = static_cast<DWORD>(bottom);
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
  // The cell's layout was made with the sizes before.
  m_cellMemo = CellMemo{};
  if (nStep <= 2 && m_arrSizeBase.GetSize() >= 7) {
    int delta = nStep == 0 ? -2 : (nStep == 2 ? 2 : 0);
    m_arrSizes.RemoveAll();
    for (int i = 0; i < 7; ++i) m_arrSizes.Add(static_cast<UINT>(static_cast<int>(m_arrSizeBase[i]) + delta));
    ResetBaseFont();
    // A cell keeps the origin its table gave it (Layout would reset it and
    // misplace the cell's nested tables).
    if (hdc) {
      if (m_bIsCell)
        LayoutArea(hdc);
      else
        Layout(hdc);
    }
  }
  // The cells take the step too. A layout just made them afresh from this
  // engine, with the new sizes, and laid them out where their table put
  // them: they only take the sizes, never a layout of their own.
  for (int i = 0; i < m_arrTables.GetSize(); ++i) {
    auto* t = static_cast<QV_TABLE*>(m_arrTables[i]);
    for (int c = 0; c < t->arrCells.GetSize(); ++c)
      static_cast<CQVTextEngine*>(t->arrCells[c])->SetTextSizeStep(nullptr, nStep);
  }
  return 0;
}

int CQVTextEngine::SetDataPath(BSTR bstrFolder) {
  m_cellMemo = CellMemo{};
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
