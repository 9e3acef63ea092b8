#include "mfc/CDC.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "gdi/font.h"
#include "user/usergdi.h"

IMPLEMENT_DYNCREATE(CDC, CObject)

namespace {

struct DCMaps {
  std::unordered_map<HDC, CDC*> permanent;
  std::unordered_map<HDC, std::unique_ptr<CDC>> temporary;
  ~DCMaps() {
    for (auto& [h, dc] : temporary) dc->m_hDC = dc->m_hAttribDC = nullptr;
  }
};

DCMaps& maps() {
  thread_local DCMaps m;
  return m;
}

HDC hdc_of(const CDC* dc) { return dc ? dc->m_hDC : nullptr; }
HGDIOBJ handle_of(const CGdiObject* o) { return o ? o->m_hObject : nullptr; }

}  // namespace

CDC::~CDC() {
  if (m_hDC) ::DeleteDC(Detach());
}

CDC* PASCAL CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  DCMaps& m = maps();
  if (auto it = m.permanent.find(hDC); it != m.permanent.end()) return it->second;
  auto& slot = m.temporary[hDC];
  if (!slot) {
    slot = std::make_unique<CDC>();
    slot->m_hDC = slot->m_hAttribDC = hDC;
  }
  return slot.get();
}

void PASCAL CDC::DeleteTempMap() {
  DCMaps& m = maps();
  for (auto& [h, dc] : m.temporary) dc->m_hDC = dc->m_hAttribDC = nullptr;  // wrappers never delete
  m.temporary.clear();
}

BOOL CDC::Attach(HDC hDC) {
  if (!hDC) return FALSE;
  if (m_hDC) Detach();
  m_hDC = m_hAttribDC = hDC;
  maps().permanent[hDC] = this;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  if (h) {
    auto& perm = maps().permanent;
    if (auto it = perm.find(h); it != perm.end() && it->second == this) perm.erase(it);
  }
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init) {
  HDC h = ::CreateDC(driver, device, output, static_cast<const DEVMODEA*>(init));
  if (!h) return FALSE;
  m_bPrinting = ::GetDeviceCaps(h, TECHNOLOGY) == DT_RASPRINTER;
  return Attach(h);
}
BOOL CDC::CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init) {
  HDC h = ::CreateIC(driver, device, output, static_cast<const DEVMODEA*>(init));
  return h ? Attach(h) : FALSE;
}
BOOL CDC::CreateCompatibleDC(CDC* pDC) {
  HDC h = ::CreateCompatibleDC(hdc_of(pDC));
  return h ? Attach(h) : FALSE;
}
BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }

// Objects ------------------------------------------------------------------------

CPen* CDC::SelectObject(CPen* pPen) {
  return static_cast<CPen*>(CGdiObject::FromHandle(::SelectObject(m_hDC, handle_of(pPen))));
}
CBrush* CDC::SelectObject(CBrush* pBrush) {
  return static_cast<CBrush*>(CGdiObject::FromHandle(::SelectObject(m_hDC, handle_of(pBrush))));
}
CFont* CDC::SelectObject(CFont* pFont) {
  return static_cast<CFont*>(CGdiObject::FromHandle(::SelectObject(m_hDC, handle_of(pFont))));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return static_cast<CBitmap*>(CGdiObject::FromHandle(::SelectObject(m_hDC, handle_of(pBitmap))));
}
int CDC::SelectObject(CRgn* pRgn) {
  return static_cast<int>(reinterpret_cast<intptr_t>(::SelectObject(m_hDC, handle_of(pRgn))));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, handle_of(pObject)));
}
CGdiObject* CDC::SelectStockObject(int nIndex) {
  HGDIOBJ h = ::GetStockObject(nIndex);
  return h ? CGdiObject::FromHandle(::SelectObject(m_hDC, h)) : nullptr;
}
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
  return CPalette::FromHandle(::SelectPalette(m_hDC, pPalette ? HPALETTE(*pPalette) : nullptr, bForceBackground));
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
  return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const {
  return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}
CPalette* CDC::GetCurrentPalette() const {
  return CPalette::FromHandle(static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL)));
}

// Attributes ---------------------------------------------------------------------

COLORREF CDC::GetNearestColor(COLORREF c) const { return ::GetNearestColor(m_hAttribDC, c); }
COLORREF CDC::SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
int CDC::SetBkMode(int n) { return ::SetBkMode(m_hDC, n); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
COLORREF CDC::SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
int CDC::SetROP2(int n) { return ::SetROP2(m_hDC, n); }
int CDC::GetROP2() const { return ::GetROP2(m_hAttribDC); }
int CDC::SetStretchBltMode(int n) { return ::SetStretchBltMode(m_hDC, n); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }
int CDC::SetPolyFillMode(int n) { return ::SetPolyFillMode(m_hDC, n); }
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hAttribDC); }
UINT CDC::SetTextAlign(UINT n) { return ::SetTextAlign(m_hDC, n); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
int CDC::SetTextCharacterExtra(int n) { return ::SetTextCharacterExtra(m_hDC, n); }
int CDC::GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hAttribDC); }
CPoint CDC::SetBrushOrg(int x, int y) {
  POINT p{0, 0};
  ::SetBrushOrgEx(m_hDC, x, y, &p);
  return CPoint(p);
}
CPoint CDC::SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
CPoint CDC::GetBrushOrg() const {
  POINT p{0, 0};
  ::GetBrushOrgEx(m_hDC, &p);
  return CPoint(p);
}

// Coordinates --------------------------------------------------------------------

int CDC::SetMapMode(int n) { return ::SetMapMode(m_hDC, n); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
CPoint CDC::SetViewportOrg(int x, int y) {
  POINT p{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &p);
  return CPoint(p);
}
CPoint CDC::SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
CPoint CDC::OffsetViewportOrg(int w, int h) {
  POINT p{0, 0};
  ::OffsetViewportOrgEx(m_hDC, w, h, &p);
  return CPoint(p);
}
CPoint CDC::GetViewportOrg() const {
  POINT p{0, 0};
  ::GetViewportOrgEx(m_hAttribDC, &p);
  return CPoint(p);
}
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT p{0, 0};
  ::SetWindowOrgEx(m_hDC, x, y, &p);
  return CPoint(p);
}
CPoint CDC::SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
CPoint CDC::OffsetWindowOrg(int w, int h) {
  POINT p{0, 0};
  ::OffsetWindowOrgEx(m_hDC, w, h, &p);
  return CPoint(p);
}
CPoint CDC::GetWindowOrg() const {
  POINT p{0, 0};
  ::GetWindowOrgEx(m_hAttribDC, &p);
  return CPoint(p);
}
void CDC::DPtoLP(LPPOINT pts, int n) const { ::DPtoLP(m_hAttribDC, pts, n); }
void CDC::DPtoLP(LPRECT r) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(r), 2); }
void CDC::DPtoLP(LPSIZE) const {}  // MM_TEXT: sizes are the same in both spaces
void CDC::LPtoDP(LPPOINT pts, int n) const { ::LPtoDP(m_hAttribDC, pts, n); }
void CDC::LPtoDP(LPRECT r) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(r), 2); }
void CDC::LPtoDP(LPSIZE) const {}

// Clipping -----------------------------------------------------------------------

int CDC::GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
BOOL CDC::RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }
int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? HRGN(*pRgn) : nullptr); }
int CDC::SelectClipRgn(CRgn* pRgn, int nMode) {
  return ::ExtSelectClipRgn(m_hDC, pRgn ? HRGN(*pRgn) : nullptr, nMode);
}
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
int CDC::OffsetClipRgn(SIZE s) { return ::OffsetClipRgn(m_hDC, s.cx, s.cy); }

// Lines and shapes ----------------------------------------------------------------

CPoint CDC::GetCurrentPosition() const {
  POINT p{0, 0};
  ::GetCurrentPositionEx(m_hAttribDC, &p);
  return CPoint(p);
}
CPoint CDC::MoveTo(int x, int y) {
  POINT p{0, 0};
  ::MoveToEx(m_hDC, x, y, &p);
  return CPoint(p);
}
CPoint CDC::MoveTo(POINT point) { return MoveTo(point.x, point.y); }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::LineTo(POINT point) { return LineTo(point.x, point.y); }
BOOL CDC::Polyline(const POINT* pts, int n) { return ::Polyline(m_hDC, pts, n); }
BOOL CDC::Polygon(const POINT* pts, int n) { return ::Polygon(m_hDC, pts, n); }
BOOL CDC::PolyPolygon(const POINT* pts, const INT* counts, int n) { return ::PolyPolygon(m_hDC, pts, counts, n); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}
BOOL CDC::RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Arc(LPCRECT r, POINT a, POINT b) {
  return ::Arc(m_hDC, r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y);
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Pie(LPCRECT r, POINT a, POINT b) {
  return ::Pie(m_hDC, r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y);
}
BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Chord(LPCRECT r, POINT a, POINT b) {
  return ::Chord(m_hDC, r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y);
}
void CDC::FillRect(LPCRECT r, CBrush* pBrush) { ::FillRect(m_hDC, r, pBrush ? HBRUSH(*pBrush) : nullptr); }
void CDC::FrameRect(LPCRECT r, CBrush* pBrush) { ::FrameRect(m_hDC, r, pBrush ? HBRUSH(*pBrush) : nullptr); }
void CDC::InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
void CDC::DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
  return ::FillRgn(m_hDC, pRgn ? HRGN(*pRgn) : nullptr, pBrush ? HBRUSH(*pBrush) : nullptr);
}
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int w, int h) {
  return ::FrameRgn(m_hDC, pRgn ? HRGN(*pRgn) : nullptr, pBrush ? HBRUSH(*pBrush) : nullptr, w, h);
}
BOOL CDC::InvertRgn(CRgn* pRgn) { return ::InvertRgn(m_hDC, pRgn ? HRGN(*pRgn) : nullptr); }
BOOL CDC::PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, pRgn ? HRGN(*pRgn) : nullptr); }

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  // The opaque rectangle is taken with its edges in order, as GDI does.
  RECT r{std::min(lpRect->left, lpRect->right), std::min(lpRect->top, lpRect->bottom),
         std::max(lpRect->left, lpRect->right), std::max(lpRect->top, lpRect->bottom)};
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, clr);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  FillSolidRect(x + cx, y, -1, cy, br);
  FillSolidRect(x, y + cy, cx, -1, br);
}
BOOL CDC::DrawEdge(LPRECT r, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, r, nEdge, nFlags); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
COLORREF CDC::SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
BOOL CDC::SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
BOOL CDC::SetPixelV(POINT p, COLORREF c) { return ::SetPixelV(m_hDC, p.x, p.y, c); }

// Blits --------------------------------------------------------------------------

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* pSrcDC, int xs, int ys, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, w, h, hdc_of(pSrcDC), xs, ys, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* pSrcDC, int xs, int ys, int ws, int hs, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, w, h, hdc_of(pSrcDC), xs, ys, ws, hs, rop);
}
BOOL CDC::MaskBlt(int x, int y, int w, int h, CDC* pSrcDC, int xs, int ys, CBitmap& mask, int xm, int ym,
                  DWORD rop) {
  return ::MaskBlt(m_hDC, x, y, w, h, hdc_of(pSrcDC), xs, ys, mask, xm, ym, rop);
}

// Text ---------------------------------------------------------------------------

BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n) { return ::TextOut(m_hDC, x, y, s, n); }
BOOL CDC::TextOut(int x, int y, const CString& str) { return ::TextOut(m_hDC, x, y, str, str.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT r, LPCTSTR s, UINT n, LPINT dx) {
  return ::ExtTextOut(m_hDC, x, y, opts, r, s, n, dx);
}
BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT r, const CString& str, LPINT dx) {
  return ::ExtTextOut(m_hDC, x, y, opts, r, str, static_cast<UINT>(str.GetLength()), dx);
}
int CDC::DrawText(LPCTSTR s, int n, LPRECT r, UINT fmt) { return ::DrawText(m_hDC, s, n, r, fmt); }
int CDC::DrawText(const CString& str, LPRECT r, UINT fmt) {
  return ::DrawText(m_hDC, str, str.GetLength(), r, fmt);
}
CSize CDC::GetTextExtent(LPCTSTR s, int n) const {
  SIZE sz{0, 0};
  ::GetTextExtentPoint32(m_hAttribDC, s, n, &sz);
  return CSize(sz);
}
CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
CSize CDC::GetOutputTextExtent(LPCTSTR s, int n) const {
  SIZE sz{0, 0};
  ::GetTextExtentPoint32(m_hDC, s, n, &sz);
  return CSize(sz);
}
CSize CDC::GetOutputTextExtent(const CString& str) const { return GetOutputTextExtent(str, str.GetLength()); }
BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hAttribDC, tm); }
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
int CDC::GetTextFace(int n, LPTSTR face) const { return ::GetTextFace(m_hDC, n, face); }
int CDC::GetTextFace(CString& rString) const {
  int n = ::GetTextFace(m_hDC, LF_FACESIZE, rString.GetBuffer(LF_FACESIZE));
  rString.ReleaseBuffer();
  return n;
}
BOOL CDC::GetCharWidth(UINT first, UINT last, LPINT buf) const { return ::GetCharWidth(m_hAttribDC, first, last, buf); }

// Printing -----------------------------------------------------------------------

int CDC::StartDoc(LPDOCINFO lpDocInfo) { return ::StartDoc(m_hDC, lpDocInfo); }
int CDC::StartDoc(LPCTSTR lpszDocName) {
  DOCINFO di{};
  di.cbSize = sizeof(di);
  di.lpszDocName = lpszDocName;
  return ::StartDoc(m_hDC, &di);
}
int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }
int CDC::SetAbortProc(BOOL(CALLBACK* lpfn)(HDC, int)) { return ::SetAbortProc(m_hDC, lpfn); }
