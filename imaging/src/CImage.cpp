#include "imaging/CImage.h"

#include <cstring>

#include "base/crt.h"
#include "imaging/CImageImplBMP.h"
#include "imaging/CImageImplGIF.h"
#include "imaging/CImageImplJPEG.h"
#include "imaging/ImagingMessage.h"

namespace {

struct ExtensionType {
  const char* ext;
  int type;
};
// Sorted by extension, searched by halving.
constexpr ExtensionType kExtensions[] = {
    {"BMP", CIMAGE_BMP}, {"GIF", CIMAGE_GIF}, {"JPG", CIMAGE_JPEG}, {"PNG", CIMAGE_PNG}, {"XPM", CIMAGE_XPM}};

}  // namespace

int CImage::TypeFromFileName(const CString& fileName) {
  int dot = fileName.ReverseFind('.');
  if (dot < 0 || dot + 1 >= fileName.GetLength()) return -1;
  CString ext = fileName.Mid(dot + 1);
  int low = 0, high = 5;
  while (low < high) {
    int middle = (low + high) / 2;
    int cmp = _stricmp(kExtensions[middle].ext, ext);
    if (cmp == 0) return kExtensions[middle].type;
    if (cmp < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return -1;
}

CImage::CImage(const CString& fileName, int type) {
  if (type == -1) type = TypeFromFileName(fileName);
  Load(fileName, type);
}

// Without a body (unknown type) the queries answer as for an empty picture.

CImage::CImage(HBITMAP bitmap) : m_nType(CIMAGE_BMP) { m_pImpl = new CImageImplBMP(bitmap); }

CImage::~CImage() { delete m_pImpl; }

int CImage::GetRowBytes() { return m_pImpl ? m_pImpl->GetRowBytes() : 0; }
int CImage::GetWidth() { return m_pImpl ? m_pImpl->GetWidth() : 0; }
int CImage::GetHeight() { return m_pImpl ? m_pImpl->GetHeight() : 0; }
int CImage::GetBitsPerPixel() { return m_pImpl ? m_pImpl->GetBitsPerPixel() : 0; }
int CImage::GetColorFlags() { return m_pImpl ? m_pImpl->GetColorFlags() : 0; }
BOOL CImage::ContainsPoint(int x, int y) { return m_pImpl && m_pImpl->ContainsPoint(x, y); }
int CImage::GetIndexAt(int x, int y) { return m_pImpl ? m_pImpl->GetIndexAt(x, y) : -1; }
BOOL CImage::GetColorAt(int x, int y, BYTE* red, BYTE* green, BYTE* blue) {
  return m_pImpl && m_pImpl->GetColorAt(x, y, red, green, blue);
}
BOOL CImage::SetIndexAt(int x, int y, BYTE index) { return m_pImpl && m_pImpl->SetIndexAt(x, y, index); }
BOOL CImage::SetColorAt(int x, int y, BYTE red, BYTE green, BYTE blue) {
  return m_pImpl && m_pImpl->SetColorAt(x, y, red, green, blue);
}
BOOL CImage::SetPaletteArrays(int count, const BYTE* reds, const BYTE* greens, const BYTE* blues) {
  return m_pImpl && m_pImpl->SetPaletteArrays(count, reds, greens, blues);
}
BOOL CImage::SetPaletteTriples(int count, const BYTE* rgb) {
  return m_pImpl && m_pImpl->SetPaletteTriples(count, rgb);
}
CImagePalette* CImage::GetPalette() { return m_pImpl ? m_pImpl->GetPalette() : nullptr; }
BOOL CImage::IsValid() { return m_pImpl && m_pImpl->HasPixels(); }
CImageImpl* CImage::GetImpl() { return m_pImpl; }
BYTE* CImage::GetBitsPointer() { return m_pImpl ? m_pImpl->GetBits() : nullptr; }

void CImage::Create(int width, int height, int bitsPerPixel, int colorFlags) {
  if (!m_pImpl) {
    CString empty;
    int type = CIMAGE_BMP;
    CreateImpl(&empty, &type);
    m_nType = CIMAGE_BMP;
    m_strFileName.Empty();
    if (!m_pImpl) return;
  }
  m_pImpl->Create(width, height, bitsPerPixel, colorFlags);
}

BOOL CImage::CreateImpl(CString* fileName, int* type) {
  delete m_pImpl;
  m_pImpl = nullptr;
  const CString name = fileName ? *fileName : CString();
  switch (type ? *type : -1) {
    case CIMAGE_BMP: m_pImpl = new CImageImplBMP(name); break;
    case CIMAGE_JPEG: m_pImpl = new CImageImplJPEG(name, 30); break;
    case CIMAGE_GIF: m_pImpl = new CImageImplGIF(name); break;
    default:
      qv::imaging::ImagingMessageBox("Unrecognized CImage format", 0);
      return FALSE;
  }
  return TRUE;
}

BOOL CImage::Load(const CString& fileName, int type) {
  const int oldType = m_nType;
  m_strFileName = fileName;
  if (type == -1) type = TypeFromFileName(fileName);
  m_nType = type;
  if (!m_pImpl || type != oldType) {
    if (!CreateImpl(&m_strFileName, &type)) return FALSE;
  }
  return m_pImpl->Read(m_strFileName);
}

BOOL CImage::SaveAs(const CString& fileName, int type) {
  if (!m_pImpl) return FALSE;
  const int oldType = m_nType;
  m_strFileName = fileName;
  if (type == -1) type = TypeFromFileName(fileName);
  m_nType = type;
  if (type != oldType) {
    CImageImpl* old = m_pImpl;
    m_pImpl = nullptr;
    if (!CreateImpl(&m_strFileName, &type)) {
      m_pImpl = old;
      m_nType = oldType;
      return FALSE;
    }
    m_pImpl->TakeOver(old);
    delete old;
  }
  return m_pImpl->Write(m_strFileName);
}
