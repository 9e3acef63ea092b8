#include "imaging/CImageImplGIF.h"

#include <algorithm>
#include <cstring>

#include "FileBytes.h"
#include "imaging/ImagingMessage.h"

using qv::imaging::GifPicture;
using qv::imaging::GifStatus;

CImageImplGIF::CImageImplGIF(const CString& fileName) : CImageImpl(fileName) {}

BOOL CImageImplGIF::Read(const CString& fileName) {
  SetFileNameIfGiven(fileName);
  std::vector<uint8_t> bytes;
  if (!qv::imaging::ReadFileBytes(m_strFileName, bytes)) return FALSE;
  return ReadBytes(bytes.data(), bytes.size());
}

BOOL CImageImplGIF::ReadBytes(const uint8_t* data, size_t size) {
  GifPicture gif;
  GifStatus status = qv::imaging::DecodeGif(data, size, gif);
  if (status != GifStatus::Ok) return FALSE;  // the body keeps what it held
  Create(gif.width, gif.height, 8, -1);
  m_nTransparentIndex = -1;
  if (!HasPixels()) return FALSE;
  for (int y = 0; y < gif.height; ++y)
    std::memcpy(m_pBits + size_t(gif.height - 1 - y) * size_t(m_nRowBytes),
                gif.pixels.get() + size_t(y) * size_t(gif.width), size_t(gif.width));
  // Transparency belongs to the picture just read, never to an earlier one.
  m_nTransparentIndex = gif.transparentIndex;
  if (gif.hasColorTable) {
    BYTE r[256], g[256], b[256];
    bool white = false;
    const int count = std::min(gif.colorCount, 256);
    for (int i = 0; i < count; ++i) {
      r[i] = gif.colors[3 * i];
      g[i] = gif.colors[3 * i + 1];
      b[i] = gif.colors[3 * i + 2];
      if (r[i] == 255 && g[i] == 255 && b[i] == 255) white = true;
    }
    const int t = m_nTransparentIndex;
    if (t >= 0) {
      // The mask drawing needs a black transparent entry and a white one.
      r[t] = g[t] = b[t] = 0;
      for (int i = count; i < 256; ++i) r[i] = g[i] = b[i] = 255;
      if (count < 256) white = true;
      if (!white) r[255] = g[255] = b[255] = 255;
    }
    SetPaletteArrays(t >= 0 ? 256 : count, r, g, b);
    m_nColorFlags = 3;
  }
  return TRUE;
}

BOOL CImageImplGIF::Encode(std::vector<uint8_t>& out) {
  out.clear();
  if (!HasPixels()) return FALSE;
  if (m_nBitsPerPixel > 8) {
    qv::imaging::ImagingMessageBox("GIF Images must be 8 bit or less", 0);
    return FALSE;
  }
  if (!m_pImagePalette) return FALSE;
  // Entries the palette does not have are written black.
  PALETTEENTRY entries[256] = {};
  m_pImagePalette->GetPaletteEntries(0, 256, entries);
  uint8_t rgb[256 * 3];
  for (int i = 0; i < 256; ++i) {
    rgb[3 * i] = entries[i].peRed;
    rgb[3 * i + 1] = entries[i].peGreen;
    rgb[3 * i + 2] = entries[i].peBlue;
  }
  // Pixels top row first, one index per pixel whatever the store's depth.
  std::vector<uint8_t> pixels(size_t(m_nWidth) * size_t(m_nHeight));
  for (int y = 0; y < m_nHeight; ++y) {
    uint8_t* dst = pixels.data() + size_t(y) * size_t(m_nWidth);
    const int storeRow = m_nHeight - 1 - y;
    if (m_nBitsPerPixel == 8) {
      std::memcpy(dst, m_pBits + size_t(storeRow) * size_t(m_nRowBytes), size_t(m_nWidth));
    } else {
      for (int x = 0; x < m_nWidth; ++x) dst[x] = uint8_t(GetIndexAt(x, storeRow));
    }
  }
  qv::imaging::EncodeGif(m_nWidth, m_nHeight, rgb, pixels.data(), out);
  return TRUE;
}

BOOL CImageImplGIF::Write(const CString& fileName) {
  SetFileNameIfGiven(fileName);
  std::vector<uint8_t> out;
  if (!Encode(out)) return FALSE;
  bool opened = false;
  if (!qv::imaging::WriteFileBytes(m_strFileName, out.data(), out.size(), &opened)) {
    qv::imaging::ImagingMessageBox(opened ? "Write Error in GIF file" : "Can't open GIF for writing", 0);
    return FALSE;
  }
  return TRUE;
}
