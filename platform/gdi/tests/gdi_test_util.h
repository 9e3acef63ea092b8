#pragma once
// A memory DC over a 32 bpp top-down DIB section, for reading back pixels.

#include <cstdint>

#include "gdi/wingdi.h"

namespace qv::gdi::test {

class TestDC {
 public:
  TestDC(int width, int height, COLORREF fill = RGB(255, 255, 255));
  ~TestDC();
  TestDC(const TestDC&) = delete;
  TestDC& operator=(const TestDC&) = delete;

  HDC dc() const { return m_dc; }
  HBITMAP bitmap() const { return m_bm; }
  int width() const { return m_w; }
  int height() const { return m_h; }
  // The pixel as a COLORREF, read straight from the bits.
  COLORREF at(int x, int y) const;
  uint32_t raw(int x, int y) const { return m_bits[y * m_w + x] & 0x00FFFFFF; }
  void fill(COLORREF c);

 private:
  HDC m_dc = nullptr;
  HBITMAP m_bm = nullptr;
  HGDIOBJ m_old = nullptr;
  uint32_t* m_bits = nullptr;
  int m_w, m_h;
};

// A monochrome device bitmap selected into a memory DC.
class MonoDC {
 public:
  MonoDC(int width, int height);
  ~MonoDC();
  MonoDC(const MonoDC&) = delete;
  MonoDC& operator=(const MonoDC&) = delete;
  HDC dc() const { return m_dc; }
  HBITMAP bitmap() const { return m_bm; }
  // 1 or 0.
  int bit(int x, int y) const;

 private:
  HDC m_dc = nullptr;
  HBITMAP m_bm = nullptr;
  HGDIOBJ m_old = nullptr;
};

// Fills rc with brush by PATCOPY, leaving the DC's selected brush as it was.
void fill_rect(HDC dc, const RECT& rc, HBRUSH brush);

// A BITMAPINFO with room for a 256-entry colour table.
struct BitmapInfo256 {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

}  // namespace qv::gdi::test
