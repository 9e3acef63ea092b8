#include "mfc/CGdiObject.h"

#include <memory>
#include <unordered_map>

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "gdi/font.h"
#include "mfc/AfxResourceHandle.h"
#include "mfc/CDC.h"
#include "mfc/CException.h"
#include "resource/resource.h"
#include "user/usergdi.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace {

// The objects attached to handles, and the temporary wrappers, of this
// thread (as MFC keeps them per thread).
struct GdiMaps {
  std::unordered_map<HGDIOBJ, CGdiObject*> permanent;
  std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> temporary;
  ~GdiMaps() {
    for (auto& [h, obj] : temporary) obj->m_hObject = nullptr;
  }
};

GdiMaps& maps() {
  thread_local GdiMaps m;
  return m;
}

std::unique_ptr<CGdiObject> wrapper_for(HGDIOBJ h) {
  switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return std::make_unique<CPen>();
    case OBJ_BRUSH: return std::make_unique<CBrush>();
    case OBJ_FONT: return std::make_unique<CFont>();
    case OBJ_BITMAP: return std::make_unique<CBitmap>();
    case OBJ_REGION: return std::make_unique<CRgn>();
    case OBJ_PAL: return std::make_unique<CPalette>();
    default: return std::make_unique<CGdiObject>();
  }
}

BOOL attach_new(CGdiObject* obj, HGDIOBJ h) { return h ? obj->Attach(h) : FALSE; }

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) {
  if (!hObject) return nullptr;
  GdiMaps& m = maps();
  if (auto it = m.permanent.find(hObject); it != m.permanent.end()) return it->second;
  auto& slot = m.temporary[hObject];
  if (!slot) {
    slot = wrapper_for(hObject);
    slot->m_hObject = hObject;
  }
  return slot.get();
}

void PASCAL CGdiObject::DeleteTempMap() {
  GdiMaps& m = maps();
  for (auto& [h, obj] : m.temporary) obj->m_hObject = nullptr;  // wrappers never delete
  m.temporary.clear();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (!hObject) return FALSE;
  if (m_hObject) Detach();  // the map must not keep pointing here for the old handle
  m_hObject = hObject;
  maps().permanent[hObject] = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h) {
    auto& perm = maps().permanent;
    if (auto it = perm.find(h); it != perm.end() && it->second == this) perm.erase(it);
  }
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }
BOOL CGdiObject::CreateStockObject(int nIndex) { return attach_new(this, ::GetStockObject(nIndex)); }
BOOL CGdiObject::UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

// Pens ---------------------------------------------------------------------------

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
  if (!CreatePen(nPenStyle, nWidth, crColor)) AfxThrowResourceException();
}
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  return attach_new(this, ::CreatePen(nPenStyle, nWidth, crColor));
}
BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) { return attach_new(this, ::CreatePenIndirect(lpLogPen)); }

// Brushes ------------------------------------------------------------------------

CBrush::CBrush(COLORREF crColor) {
  if (!CreateSolidBrush(crColor)) AfxThrowResourceException();
}
CBrush::CBrush(int nIndex, COLORREF crColor) {
  if (!CreateHatchBrush(nIndex, crColor)) AfxThrowResourceException();
}
CBrush::CBrush(CBitmap* pBitmap) {
  if (!CreatePatternBrush(pBitmap)) AfxThrowResourceException();
}
BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return attach_new(this, ::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) {
  return attach_new(this, ::CreateHatchBrush(nIndex, crColor));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) {
  return attach_new(this, ::CreateBrushIndirect(lpLogBrush));
}
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return pBitmap ? attach_new(this, ::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject))) : FALSE;
}
BOOL CBrush::CreateDIBPatternBrush(const void* lpPackedDIB, UINT nUsage) {
  return attach_new(this, ::CreateDIBPatternBrushPt(lpPackedDIB, nUsage));
}
BOOL CBrush::CreateSysColorBrush(int nIndex) { return attach_new(this, ::CreateSolidBrush(::GetSysColor(nIndex))); }

// Fonts --------------------------------------------------------------------------

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
  return attach_new(this, ::CreateFontIndirect(lpLogFont));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
  return attach_new(this, ::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                       cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality,
                                       nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = nPointSize;
  if (lpszFaceName) {
    size_t i = 0;
    for (; i + 1 < sizeof(lf.lfFaceName) && lpszFaceName[i]; ++i) lf.lfFaceName[i] = lpszFaceName[i];
    lf.lfFaceName[i] = 0;
  }
  return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
  if (!lpLogFont) return FALSE;
  LOGFONT lf = *lpLogFont;
  // lfHeight holds tenths of a point; it becomes a character height.
  lf.lfHeight = qv::gdi::point_font_height(lpLogFont->lfHeight, pDC ? pDC->m_hAttribDC : nullptr);
  return CreateFontIndirect(&lf);
}

// Bitmaps ------------------------------------------------------------------------

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
  // The bitmap resource of the resource module.
  if (!lpszResourceName) return FALSE;
  SetLastError(ERROR_SUCCESS);
  auto bytes = qv::resource::find_bitmap(reinterpret_cast<HMODULE>(AfxGetResourceHandle()), lpszResourceName);
  if (bytes.empty()) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
  }
  return Attach(qv::gdi::create_bitmap_from_bmp(bytes.data(), bytes.size(), 0));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  if (LoadBitmap(MAKEINTRESOURCE(nIDResource))) return TRUE;
  // The system's bitmaps by their OBM_ ids, as the class library's callers use them.
  if (nIDResource >= OBM_LFARROWI && nIDResource <= OBM_SIZE) return LoadOEMBitmap(nIDResource);
  return FALSE;
}

BOOL CBitmap::LoadOEMBitmap(UINT nIDBitmap) {
  return attach_new(this, ::LoadBitmap(nullptr, MAKEINTRESOURCE(nIDBitmap)));
}
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
  return attach_new(this, ::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) { return attach_new(this, ::CreateBitmapIndirect(lpBitmap)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return pDC ? attach_new(this, ::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight)) : FALSE;
}
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) {
  return CreateCompatibleBitmap(pDC, nWidth, nHeight);
}
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits) {
  return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits));
}
DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
  return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(dwCount), lpBits));
}
CSize CBitmap::SetBitmapDimension(int nWidth, int nHeight) {
  SIZE s{0, 0};
  ::SetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), nWidth, nHeight, &s);
  return CSize(s);
}
CSize CBitmap::GetBitmapDimension() const {
  SIZE s{0, 0};
  ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
  return CSize(s);
}

// Regions ------------------------------------------------------------------------

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return attach_new(this, ::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return attach_new(this, ::CreateRectRgnIndirect(lpRect)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
  return attach_new(this, ::CreateEllipticRgn(x1, y1, x2, y2));
}
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect) {
  return attach_new(this, ::CreateEllipticRgnIndirect(lpRect));
}
BOOL CRgn::CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode) {
  return attach_new(this, ::CreatePolygonRgn(lpPoints, nCount, nMode));
}
BOOL CRgn::CreatePolyPolygonRgn(LPPOINT lpPoints, LPINT lpPolyCounts, int nCount, int nPolyFillMode) {
  return attach_new(this, ::CreatePolyPolygonRgn(lpPoints, lpPolyCounts, nCount, nPolyFillMode));
}
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
  return attach_new(this, ::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}
BOOL CRgn::CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData) {
  if (nCount < 0) return FALSE;
  return attach_new(this, ::ExtCreateRegion(lpXForm, static_cast<DWORD>(nCount), pRgnData));
}
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(*this, x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode) {
  return ::CombineRgn(*this, pRgn1 ? HRGN(*pRgn1) : nullptr, pRgn2 ? HRGN(*pRgn2) : nullptr, nCombineMode);
}
int CRgn::CopyRgn(CRgn* pRgnSrc) { return ::CombineRgn(*this, pRgnSrc ? HRGN(*pRgnSrc) : nullptr, nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(CRgn* pRgn) const { return pRgn ? ::EqualRgn(*this, *pRgn) : FALSE; }
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(*this, x, y); }
int CRgn::OffsetRgn(POINT point) { return ::OffsetRgn(*this, point.x, point.y); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(*this, lpRect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
BOOL CRgn::PtInRegion(POINT point) const { return ::PtInRegion(*this, point.x, point.y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(*this, lpRect); }
int CRgn::GetRegionData(LPRGNDATA lpRgnData, int nCount) const {
  return static_cast<int>(::GetRegionData(*this, static_cast<DWORD>(nCount < 0 ? 0 : nCount), lpRgnData));
}

// Palettes -----------------------------------------------------------------------

BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette) { return attach_new(this, ::CreatePalette(lpLogPalette)); }
BOOL CPalette::CreateHalftonePalette(CDC* pDC) {
  return attach_new(this, ::CreateHalftonePalette(pDC ? pDC->m_hDC : nullptr));
}
int CPalette::GetEntryCount() {
  WORD n = 0;
  if (!::GetObject(m_hObject, sizeof(n), &n)) return 0;
  return n;
}
UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const {
  return ::GetPaletteEntries(*this, nStartIndex, nNumEntries, lpPaletteColors);
}
UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) {
  return ::SetPaletteEntries(*this, nStartIndex, nNumEntries, lpPaletteColors);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const { return ::GetNearestPaletteIndex(*this, crColor); }
BOOL CPalette::ResizePalette(UINT nNumEntries) { return ::ResizePalette(*this, nNumEntries); }
