// The records owned by an engine: highlights, bubble and link zones, and the
// pictures of its list.

#include "textengine/QVTextTypes.h"

#include "mfc/CArchive.h"
#include "user/usergdi.h"

IMPLEMENT_SERIAL(CQVLight, CObject, 1)

CQVLight::CQVLight() : m_nStart(0), m_nEnd(0), m_crColor(0x797979), m_hRegion(nullptr) {}

CQVLight::CQVLight(int nStart, int nEnd, COLORREF cr) : m_nStart(nStart), m_nEnd(nEnd), m_crColor(cr), m_hRegion(nullptr) {}

CQVLight::CQVLight(const CQVLight& src) : CQVLight() { *this = src; }

CQVLight& CQVLight::operator=(const CQVLight& src) {
  if (this == &src) return *this;
  m_nStart = src.m_nStart;
  m_nEnd = src.m_nEnd;
  m_crColor = src.m_crColor;
  SetRegion(src.m_hRegion);
  return *this;
}

CQVLight::~CQVLight() {
  if (m_hRegion) DeleteObject(m_hRegion);
}

void CQVLight::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    LONG s = 0, e = 0;
    DWORD c = 0;
    ar >> s >> e >> c;
    m_nStart = s;
    m_nEnd = e;
    m_crColor = c;
  } else {
    ar << static_cast<LONG>(m_nStart) << static_cast<LONG>(m_nEnd) << static_cast<DWORD>(m_crColor);
  }
}

void CQVLight::SetRegion(HRGN hRgn) {
  if (m_hRegion) DeleteObject(m_hRegion);
  m_hRegion = nullptr;
  if (hRgn) {
    m_hRegion = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(m_hRegion, hRgn, nullptr, RGN_COPY);
  }
}

void CQVLight::Fill(HDC hdc, int nScrollY) const {
  if (!hdc || !m_hRegion) return;
  OffsetRgn(m_hRegion, 0, -nScrollY);
  HBRUSH br = CreateSolidBrush(m_crColor);
  FillRgn(hdc, m_hRegion, br);
  DeleteObject(br);
  OffsetRgn(m_hRegion, 0, nScrollY);
}

CQVBubbleZone::~CQVBubbleZone() {
  if (m_hRegion) DeleteObject(m_hRegion);
}

void CQVBubbleZone::SetTextSpan(LPCSTR pFirst, LPCSTR pEnd) {
  m_nTextLen = pFirst && pEnd > pFirst ? static_cast<int>(pEnd - pFirst) : 0;
  m_strText = m_nTextLen ? CString(pFirst, m_nTextLen) : CString();
}

int CQVBubbleZone::SetRegion(HRGN hRgn, int nTop, int nBottom) {
  if (!hRgn || m_nLeft == -1 || m_nRight == -1 || m_nStartLine == -1 || m_nEndLine == -1) return 0;
  if (m_hRegion) DeleteObject(m_hRegion);
  m_hRegion = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(m_hRegion, hRgn, nullptr, RGN_COPY);
  m_nTop = nTop;
  m_nBottom = nBottom;
  return 1;
}

BOOL CQVBubbleZone::HitTest(POINT pt) const { return m_hRegion && PtInRegion(m_hRegion, pt.x, pt.y); }

CString CQVBubbleZone::GetText() const { return m_strText; }

CQVLinkZone::CQVLinkZone() : m_hRegion(CreateRectRgn(0, 0, 0, 0)) {}

CQVLinkZone::~CQVLinkZone() {
  if (m_hRegion) DeleteObject(m_hRegion);
}

CQVEnginePicture::~CQVEnginePicture() {
  if (m_hBitmap) DeleteObject(m_hBitmap);
}

BOOL CQVEnginePicture::LoadBmp(LPCSTR path) {
  m_strFileName = path;
  if (m_hBitmap) DeleteObject(m_hBitmap);
  m_hBitmap = static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  m_nWidth = m_nHeight = 0;
  if (!m_hBitmap) return FALSE;
  BITMAP bm{};
  if (GetObject(m_hBitmap, sizeof(bm), &bm)) {
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  }
  return TRUE;
}

BOOL CQVEnginePicture::StretchDraw(HDC hdc, int x, int y, int cx, int cy) const {
  if (!m_hBitmap || !hdc) return FALSE;
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem) return FALSE;
  HGDIOBJ old = SelectObject(mem, m_hBitmap);
  BOOL ok = StretchBlt(hdc, x, y, cx, cy, mem, 0, 0, m_nWidth, m_nHeight, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  return ok;
}
