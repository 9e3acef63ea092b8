// The class-library forms of the picture operations (CDC, CBitmap,
// CPalette): the HDC, HBITMAP and HPALETTE forms do the work.

#include "mfc/CDC.h"
#include "mfc/CGdiObject.h"
#include "imaging/CImage.h"
#include "imaging/CImageImplBMP.h"

BOOL CImageImpl::SetPalette(CPalette* palette) {
  return palette ? SetPaletteHandle(static_cast<HPALETTE>(palette->GetSafeHandle())) : FALSE;
}

BOOL CImageImpl::Draw(CDC* dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc) {
  return DrawDC(dc ? dc->GetSafeHdc() : nullptr, xDest, yDest, width, height, xSrc, ySrc);
}

BOOL CImageImpl::StretchDraw(CDC* dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                             int ySrc, int srcWidth, int srcHeight) {
  return StretchDrawDC(dc ? dc->GetSafeHdc() : nullptr, xDest, yDest, destWidth, destHeight, xSrc, ySrc,
                       srcWidth, srcHeight);
}

CImageImplBMP::CImageImplBMP(CBitmap* bitmap) : CImageImpl(CString()) {
  InitFromBitmap(bitmap ? static_cast<HBITMAP>(bitmap->GetSafeHandle()) : nullptr);
}

CImage::CImage(CBitmap* bitmap) : m_nType(CIMAGE_BMP) { m_pImpl = new CImageImplBMP(bitmap); }

BOOL CImage::Draw(CDC* dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc) {
  return m_pImpl && m_pImpl->Draw(dc, xDest, yDest, width, height, xSrc, ySrc);
}

BOOL CImage::StretchDraw(CDC* dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                         int srcWidth, int srcHeight) {
  return m_pImpl && m_pImpl->StretchDraw(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth,
                                         srcHeight);
}

BOOL CImage::SetPalette(CPalette* palette) { return m_pImpl && m_pImpl->SetPalette(palette); }
