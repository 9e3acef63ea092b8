#pragma once
// CImage: a picture chosen by file extension ("BMP" 0, "JPG" 1, "GIF" 2;
// "XPM" 3 and "PNG" 4 are recognised and refused) over one body
// (CImageImpl). Pixel coordinates address the bottom-up store.

#include "imaging/CImageImpl.h"
#include "mfc/CObject.h"
#include "mfc/CString.h"

class CDC;
class CBitmap;
class CPalette;

#define CIMAGE_BMP 0
#define CIMAGE_JPEG 1
#define CIMAGE_GIF 2
#define CIMAGE_XPM 3
#define CIMAGE_PNG 4

class CImage : public CObject {
 public:
  // type -1: from the extension. The load's result is not reported: test
  // IsValid.
  CImage(const CString& fileName, int type = -1);
  // A BMP picture of a bitmap's pixels (the CBitmap form needs the class
  // library's CBitmap).
  explicit CImage(CBitmap* bitmap);
  explicit CImage(HBITMAP bitmap);
  ~CImage() override;

  virtual int GetRowBytes();
  virtual int GetWidth();
  virtual int GetHeight();
  virtual int GetBitsPerPixel();
  virtual int GetColorFlags();
  virtual BOOL ContainsPoint(int x, int y);
  virtual void Create(int width, int height, int bitsPerPixel, int colorFlags);
  virtual BOOL CreateImpl(CString* fileName, int* type);
  virtual BOOL Draw(CDC* dc, int xDest, int yDest, int width = -1, int height = -1, int xSrc = 0,
                    int ySrc = 0);
  virtual BOOL StretchDraw(CDC* dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                           int ySrc, int srcWidth, int srcHeight);
  virtual int GetIndexAt(int x, int y);
  virtual BOOL GetColorAt(int x, int y, BYTE* red, BYTE* green, BYTE* blue);
  virtual BOOL SetIndexAt(int x, int y, BYTE index);
  virtual BOOL SetColorAt(int x, int y, BYTE red, BYTE green, BYTE blue);
  virtual BOOL SetPaletteArrays(int count, const BYTE* reds, const BYTE* greens, const BYTE* blues);
  virtual BOOL SetPaletteTriples(int count, const BYTE* rgb);
  virtual BOOL SetPalette(CPalette* palette);
  virtual CImagePalette* GetPalette();
  virtual BOOL IsValid();
  virtual CImageImpl* GetImpl();
  virtual BYTE* GetBitsPointer();

  // The source rectangle stretched into the destination (StretchDraw), and
  // the palette index of a pixel (GetIndexAt), as the document display
  // calls them.
  BOOL Draw(CDC* dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
            int srcWidth, int srcHeight) {
    return StretchDraw(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight);
  }
  int GetPixelIndex(int x, int y) { return GetIndexAt(x, y); }

  CString GetFileName() const { return m_strFileName; }
  int GetType() const { return m_nType; }
  BOOL Load(const CString& fileName, int type);
  BOOL SaveAs(const CString& fileName, int type);

  // Type of a file name's extension (-1: none or unknown).
  static int TypeFromFileName(const CString& fileName);

 protected:
  int m_nType = 0;
  CString m_strFileName;
  CImageImpl* m_pImpl = nullptr;
};
