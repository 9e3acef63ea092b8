#include "imaging/CImageImpl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/globalmem.h"
#include "imaging/ImagingMessage.h"

namespace {

constexpr int kMaxSide = 32767;
constexpr uint64_t kMaxStore = 256u << 20;

// The 16 standard colours (red, green, blue) that fill a new colour table.
constexpr BYTE kStandardColors[16][3] = {
    {0, 0, 0},       {0x80, 0, 0},    {0, 0x80, 0},    {0x80, 0x80, 0},
    {0, 0, 0x80},    {0x80, 0, 0x80}, {0, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0, 0}, {0, 0xFF, 0},    {0xFF, 0xFF, 0},
    {0, 0, 0xFF},    {0xFF, 0, 0xFF}, {0, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};

bool ValidBpp(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

}  // namespace

CImageImpl::CImageImpl(const CString& fileName) : m_strFileName(fileName) {}

CImageImpl::~CImageImpl() { FreeStore(); }

void CImageImpl::FreeStore() {
  if (m_pDib) {
    HGLOBAL h = GlobalHandle(m_pDib);
    if (h) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
  }
  m_pDib = nullptr;
  m_pBits = nullptr;
  delete m_pImagePalette;
  m_pImagePalette = nullptr;
}

BOOL CImageImpl::ContainsPoint(int x, int y) {
  return x >= 0 && x < m_nWidth && y >= 0 && y < m_nHeight;
}

int CImageImpl::DibColorCount(const BITMAPINFOHEADER* dib) {
  if (!dib) return 0;
  if (dib->biClrUsed) return int(std::min<DWORD>(dib->biClrUsed, 256));
  if (dib->biBitCount <= 8) return 1 << dib->biBitCount;
  return 0;
}

size_t CImageImpl::DibBitsOffset(const BITMAPINFOHEADER* dib) {
  return dib->biSize + (dib->biCompression == BI_BITFIELDS ? 12 : 0) +
         size_t(DibColorCount(dib)) * sizeof(RGBQUAD);
}

BITMAPINFOHEADER* CImageImpl::AllocDib(int bitsPerPixel, int width, int height) {
  if (!ValidBpp(bitsPerPixel) || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    return nullptr;
  uint64_t stride = ((uint64_t(width) * bitsPerPixel + 31) / 32) * 4;
  uint64_t image = stride * uint64_t(height);
  if (image > kMaxStore) return nullptr;
  // Header, a full 256-entry colour table and the rows.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(image + 1064));
  if (!h) return nullptr;
  auto* dib = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
  if (!dib) {
    GlobalFree(h);
    return nullptr;
  }
  dib->biSize = sizeof(BITMAPINFOHEADER);
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biPlanes = 1;
  dib->biBitCount = WORD(bitsPerPixel);
  dib->biCompression = BI_RGB;
  dib->biSizeImage = DWORD(image);
  // 1-bit pictures get a black and white table so that they draw as such.
  dib->biClrUsed = bitsPerPixel == 1 ? 2 : bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
  auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(dib) + dib->biSize);
  if (bitsPerPixel == 1) {
    table[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  } else {
    for (DWORD i = 0; i < dib->biClrUsed; ++i) {
      const BYTE* c = kStandardColors[i % 16];
      table[i] = RGBQUAD{c[2], c[1], c[0], 0};
    }
  }
  return dib;
}

void CImageImpl::AdoptDib(BITMAPINFOHEADER* dib) {
  m_pDib = dib;
  m_nWidth = dib->biWidth;
  m_nHeight = dib->biHeight;
  m_nBitsPerPixel = dib->biBitCount;
  m_nRowBytes = ((m_nWidth * m_nBitsPerPixel + 31) / 32) * 4;
  m_pBits = reinterpret_cast<BYTE*>(dib) + DibBitsOffset(dib);
}

void CImageImpl::Create(int width, int height, int bitsPerPixel, int colorFlags) {
  m_nWidth = width;
  m_nHeight = height;
  m_nBitsPerPixel = bitsPerPixel;
  m_nColorFlags = colorFlags >= 0 ? colorFlags : (bitsPerPixel <= 8 ? 0 : 2);
  FreeStore();
  BITMAPINFOHEADER* dib = AllocDib(bitsPerPixel, width, height);
  if (!dib) {
    // No store: the picture is empty, whatever sizes were asked for.
    m_nWidth = m_nHeight = m_nBitsPerPixel = m_nRowBytes = 0;
    return;
  }
  AdoptDib(dib);
}

int CImageImpl::GetIndexAt(int x, int y) {
  if (!m_pBits || !ContainsPoint(x, y) || m_nBitsPerPixel > 8) return -1;
  const BYTE* row = m_pBits + size_t(y) * m_nRowBytes;
  switch (m_nBitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

BOOL CImageImpl::SetIndexAt(int x, int y, BYTE index) {
  if (!m_pBits || !ContainsPoint(x, y) || m_nBitsPerPixel > 8) return FALSE;
  BYTE* row = m_pBits + size_t(y) * m_nRowBytes;
  switch (m_nBitsPerPixel) {
    case 1: {
      BYTE bit = BYTE(0x80 >> (x & 7));
      row[x >> 3] = (index & 1) ? BYTE(row[x >> 3] | bit) : BYTE(row[x >> 3] & ~bit);
      break;
    }
    case 4: {
      BYTE& b = row[x >> 1];
      b = (x & 1) ? BYTE((b & 0xF0) | (index & 0x0F)) : BYTE((b & 0x0F) | (index << 4));
      break;
    }
    default: row[x] = index; break;
  }
  return TRUE;
}

BOOL CImageImpl::GetColorAt(int x, int y, BYTE* red, BYTE* green, BYTE* blue) {
  if (!m_pBits || !ContainsPoint(x, y)) return FALSE;
  if (m_pImagePalette) return m_pImagePalette->GetEntryColor(GetIndexAt(x, y), red, green, blue);
  if (m_nBitsPerPixel < 24) return FALSE;  // no colours to read without a palette
  const BYTE* p = m_pBits + size_t(y) * m_nRowBytes + size_t(x) * (m_nBitsPerPixel / 8);
  if (blue) *blue = p[0];
  if (green) *green = p[1];
  if (red) *red = p[2];
  return TRUE;
}

BOOL CImageImpl::SetColorAt(int x, int y, BYTE red, BYTE green, BYTE blue) {
  if (!m_pBits || !ContainsPoint(x, y)) return FALSE;
  if (m_nColorFlags & 1) {
    if (!m_pImagePalette) return FALSE;
    return SetIndexAt(x, y, BYTE(m_pImagePalette->GetNearestIndex(red, green, blue)));
  }
  if (m_nBitsPerPixel < 24) return FALSE;
  BYTE* p = m_pBits + size_t(y) * m_nRowBytes + size_t(x) * (m_nBitsPerPixel / 8);
  p[0] = blue;
  p[1] = green;
  p[2] = red;
  return TRUE;
}

BOOL CImageImpl::Read(const CString&) { return FALSE; }
BOOL CImageImpl::Write(const CString&) { return FALSE; }

void CImageImpl::MapColorTable(BITMAPINFOHEADER* dib, HPALETTE palette, BOOL toIndices) {
  if (!dib) return;
  int count = DibColorCount(dib);
  if (count == 3 && dib->biCompression == BI_BITFIELDS) count = 0;
  if (count == 0) return;
  BYTE* table = reinterpret_cast<BYTE*>(dib) + dib->biSize +
                (dib->biCompression == BI_BITFIELDS ? 12 : 0);
  if (toIndices) {
    // The DIB_PAL_COLORS form: 16-bit indices into the selected palette.
    auto* idx = reinterpret_cast<WORD*>(table);
    for (int i = 0; i < count; ++i) idx[i] = WORD(i);
    return;
  }
  if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  PALETTEENTRY entries[256] = {};
  UINT got = GetPaletteEntries(palette, 0, UINT(count), entries);
  auto* quads = reinterpret_cast<RGBQUAD*>(table);
  for (int i = 0; i < count; ++i) {
    // Entries the palette does not have are written black, never left as
    // index words.
    const PALETTEENTRY e = UINT(i) < got ? entries[i] : PALETTEENTRY{0, 0, 0, 0};
    quads[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
  }
}

HPALETTE CImageImpl::CreateDibPalette(const BITMAPINFOHEADER* dib, BYTE flags) {
  if (!dib || dib->biBitCount > 8) return nullptr;
  int count = DibColorCount(dib);
  if (count == 0) return nullptr;
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(dib) + dib->biSize);
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(count));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(count);
  for (int i = 0; i < count; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, flags};
  return CreatePalette(lp);
}

void CImageImpl::AttachDibPalette(HPALETTE palette) {
  if (!palette) return;
  delete m_pImagePalette;
  m_pImagePalette = new CImagePalette;
  m_pImagePalette->Attach(palette);  // a new object: cannot fail
  MapColorTable(m_pDib, palette, TRUE);
  m_nColorFlags = 3;
}

BOOL CImageImpl::SetPaletteHandle(HPALETTE palette) {
  if (!palette) return FALSE;
  if (m_pImagePalette && m_pImagePalette->GetHandle() == palette) {
    // The body's own palette, given back after its entries changed.
    m_nColorFlags |= 3;
    MapColorTable(m_pDib, palette, TRUE);
    return TRUE;
  }
  PALETTEENTRY entries[256] = {};
  UINT n = GetPaletteEntries(palette, 0, 256, entries);
  if (n == 0) return FALSE;
  BYTE r[256], g[256], b[256];
  for (UINT i = 0; i < n; ++i) {
    r[i] = entries[i].peRed;
    g[i] = entries[i].peGreen;
    b[i] = entries[i].peBlue;
  }
  return SetPaletteArrays(int(n), r, g, b);
}

BOOL CImageImpl::SetPaletteArrays(int count, const BYTE* reds, const BYTE* greens, const BYTE* blues) {
  if (!greens) greens = reds;
  if (!blues) blues = greens;
  auto* pal = new CImagePalette;
  if (!pal->CreateFromArrays(count, reds, greens, blues)) {
    delete pal;
    return FALSE;
  }
  delete m_pImagePalette;
  m_pImagePalette = pal;
  m_nColorFlags |= 3;
  MapColorTable(m_pDib, pal->GetHandle(), TRUE);
  return TRUE;
}

BOOL CImageImpl::SetPaletteTriples(int count, const BYTE* rgb) {
  if (m_pImagePalette) qv::imaging::ImagingMessageBox("CImageImpl::imagePalette already exists!", 0);
  if (!rgb || count <= 0) return FALSE;
  count = std::min(count, 256);
  BYTE r[256], g[256], b[256];
  for (int i = 0; i < count; ++i) {
    r[i] = rgb[3 * i];
    g[i] = rgb[3 * i + 1];
    b[i] = rgb[3 * i + 2];
  }
  return SetPaletteArrays(count, r, g, b);
}

BOOL CImageImpl::DrawDC(HDC dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc) {
  if (!m_pDib) return FALSE;
  if (!dc) return TRUE;
  RealizePalette(dc);
  if (width == -1) width = m_nWidth;
  if (height == -1) height = m_nHeight;
  // The table is in index form only while a palette is attached.
  UINT usage = m_pImagePalette ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  SetDIBitsToDevice(dc, xDest, yDest, DWORD(std::max(width, 0)), DWORD(std::max(height, 0)), xSrc,
                    ySrc, 0, UINT(m_nHeight), m_pBits, reinterpret_cast<BITMAPINFO*>(m_pDib), usage);
  return TRUE;
}

BOOL CImageImpl::StretchDrawDC(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                               int ySrc, int srcWidth, int srcHeight) {
  if (!m_pDib) return FALSE;
  if (!dc) return TRUE;
  if (destWidth == -1) destWidth = m_nWidth;
  if (destHeight == -1) destHeight = m_nHeight;
  if (srcWidth == -1) srcWidth = m_nWidth - xSrc;
  if (srcHeight == -1) srcHeight = m_nHeight - ySrc;
  RealizePalette(dc);
  SetStretchBltMode(dc, COLORONCOLOR);
  const auto* bmi = reinterpret_cast<BITMAPINFO*>(m_pDib);
  UINT usage = m_pImagePalette ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  if (m_nTransparentIndex < 0 || !m_pImagePalette || m_nBitsPerPixel > 8) {
    StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, m_pBits,
                  bmi, usage, SRCCOPY);
    return TRUE;
  }
  // Transparent pixels: a mask pass clears the opaque area to black
  // (SRCAND with white where transparent), then the picture with black in
  // its transparent pixels is ORed in. The store is restored afterwards.
  size_t bytes = size_t(m_nRowBytes) * size_t(m_nHeight);
  std::vector<BYTE> saved(m_pBits, m_pBits + bytes);
  const int transparent = m_nTransparentIndex;
  const BYTE black = BYTE(m_pImagePalette->GetNearestIndex(0, 0, 0));
  const BYTE white = BYTE(m_pImagePalette->GetNearestIndex(255, 255, 255));
  auto rewrite = [&](auto pixel) {
    for (int y = 0; y < m_nHeight; ++y)
      for (int x = 0; x < m_nWidth; ++x) {
        BYTE* row = saved.data() + size_t(y) * m_nRowBytes;
        int index = m_nBitsPerPixel == 8 ? row[x] : [&] {
          switch (m_nBitsPerPixel) {
            case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
            default: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
          }
        }();
        SetIndexAt(x, y, pixel(index));
      }
  };
  rewrite([&](int index) { return index == transparent ? white : black; });
  StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, m_pBits, bmi,
                usage, SRCAND);
  rewrite([&](int index) { return index == transparent ? black : BYTE(index); });
  StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, m_pBits, bmi,
                usage, SRCPAINT);
  std::memcpy(m_pBits, saved.data(), bytes);
  return TRUE;
}

void CImageImpl::TakeOver(CImageImpl* other) {
  if (!other || other == this) return;
  FreeStore();
  m_pDib = other->m_pDib;
  m_nTransparentIndex = other->m_nTransparentIndex;
  m_pImagePalette = other->m_pImagePalette;
  m_pBits = other->m_pBits;
  m_nWidth = other->m_nWidth;
  m_nHeight = other->m_nHeight;
  m_nBitsPerPixel = other->m_nBitsPerPixel;
  m_nColorFlags = other->m_nColorFlags;
  m_nRowBytes = other->m_nRowBytes;
  other->m_pDib = nullptr;
  other->m_pBits = nullptr;
  other->m_pImagePalette = nullptr;
}
