#pragma once
// The JPEG body, through libjpeg: colour pictures are read quantised to 128
// colours into an 8-bit palette picture, grey ones as 8-bit grey with a
// 256-entry ramp; pictures are written as 24-bit RGB baseline JPEG.

#include "imaging/CImageImpl.h"

class CImageImplJPEG : public CImageImpl {
 public:
  CImageImplJPEG(const CString& fileName, int quality);

  BOOL Read(const CString& fileName) override;
  BOOL Write(const CString& fileName) override;

  int GetQuality() const { return m_nQuality; }
  void SetQuality(int quality) { m_nQuality = quality; }

 private:
  int m_nQuality;
};
