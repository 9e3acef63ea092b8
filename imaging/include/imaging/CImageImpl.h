#pragma once
// The pixel store of a picture: a packed DIB (header, colour table, bottom-up
// rows padded to 4 bytes) in locked movable global memory, with an optional
// palette and a transparent index. The file formats derive from it
// (CImageImplBMP, CImageImplJPEG, CImageImplGIF).
//
// Pixel coordinates address the store: y = 0 is the first row in memory,
// the bottom row of the picture.

#include "base/windef.h"
#include "gdi/wingdi.h"
#include "imaging/CImagePalette.h"
#include "mfc/CString.h"

class CDC;
class CPalette;

class CImageImpl {
 public:
  explicit CImageImpl(const CString& fileName);
  virtual ~CImageImpl();
  CImageImpl(const CImageImpl&) = delete;
  CImageImpl& operator=(const CImageImpl&) = delete;

  virtual BOOL ContainsPoint(int x, int y);
  // A new, zeroed store; on failure (sizes out of range, no memory) the body
  // has no store (HasPixels() is false).
  virtual void Create(int width, int height, int bitsPerPixel, int colorFlags);
  virtual int GetIndexAt(int x, int y);
  virtual BOOL GetColorAt(int x, int y, BYTE* red, BYTE* green, BYTE* blue);
  virtual BOOL SetIndexAt(int x, int y, BYTE index);
  virtual BOOL SetColorAt(int x, int y, BYTE red, BYTE green, BYTE blue);
  virtual BOOL Read(const CString& fileName);
  virtual BOOL Write(const CString& fileName);

  // The palette, as CPalette (class library) or as a handle. The entries are
  // copied into the body's own palette; the caller keeps its object. Giving
  // back the body's own palette (after changing its entries) re-applies it.
  BOOL SetPalette(CPalette* palette);
  BOOL SetPaletteHandle(HPALETTE palette);
  BOOL SetPaletteArrays(int count, const BYTE* reds, const BYTE* greens, const BYTE* blues);
  BOOL SetPaletteTriples(int count, const BYTE* rgb);
  CImagePalette* GetPalette() { return m_pImagePalette; }

  // Drawing: width/height -1 stand for the picture's. The CDC forms need the
  // class library's CDC; the HDC forms do the work.
  BOOL Draw(CDC* dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc);
  BOOL StretchDraw(CDC* dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                   int srcWidth, int srcHeight);
  BOOL DrawDC(HDC dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc);
  BOOL StretchDrawDC(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                     int srcWidth, int srcHeight);

  // Moves the other body's store, palette and transparent index here.
  void TakeOver(CImageImpl* other);

  BOOL HasPixels() const { return m_pDib != nullptr && m_pBits != nullptr; }
  BYTE* GetBits() const { return m_pBits; }
  BITMAPINFOHEADER* GetDib() const { return m_pDib; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetBitsPerPixel() const { return m_nBitsPerPixel; }
  int GetColorFlags() const { return m_nColorFlags; }
  int GetRowBytes() const { return m_nRowBytes; }
  int GetTransparentIndex() const { return m_nTransparentIndex; }
  void SetTransparentIndex(int index) { m_nTransparentIndex = index; }
  const CString& GetFileName() const { return m_strFileName; }

  // DIB storage helpers shared by the bodies.
  // Colour count: biClrUsed when non-zero, else 2^bits up to 8 bits; never
  // above 256.
  static int DibColorCount(const BITMAPINFOHEADER* dib);
  // Locked packed DIB of the given size with the standard colours in its
  // table; null when the sizes are out of range or memory is short.
  static BITMAPINFOHEADER* AllocDib(int bitsPerPixel, int width, int height);
  // Offset of the first pixel byte from the header.
  static size_t DibBitsOffset(const BITMAPINFOHEADER* dib);
  // Colour table to palette indices (toIndices) or back to the palette's
  // colours (a null palette stands for DEFAULT_PALETTE).
  static void MapColorTable(BITMAPINFOHEADER* dib, HPALETTE palette, BOOL toIndices);
  // A palette of the colour table's entries, or null above 8 bits.
  static HPALETTE CreateDibPalette(const BITMAPINFOHEADER* dib, BYTE flags);

 protected:
  // Frees the store and deletes the palette.
  void FreeStore();
  // Adopts a locked DIB made by AllocDib (or compatible): sets the sizes,
  // stride and bits pointer. The previous store must be freed.
  void AdoptDib(BITMAPINFOHEADER* dib);
  // Attaches a palette handle made from the colour table: flags 3, table to
  // indices.
  void AttachDibPalette(HPALETTE palette);
  void SetFileNameIfGiven(const CString& fileName) {
    if (!fileName.IsEmpty()) m_strFileName = fileName;
  }

  BYTE* m_pBits = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nBitsPerPixel = 0;
  int m_nColorFlags = 0;
  int m_nRowBytes = 0;
  BITMAPINFOHEADER* m_pDib = nullptr;
  int m_nTransparentIndex = -1;
  CImagePalette* m_pImagePalette = nullptr;
  CString m_strFileName;
};
