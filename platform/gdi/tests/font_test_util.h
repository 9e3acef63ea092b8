#pragma once
// Helpers of the font tests: a memory DC over a white DIB section, fonts
// made in one call, and the test-face switch.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/winerror.h"
#include "gdi/wingdi.h"

namespace fonttest {

// A memory DC drawing into a top-down DIB section of the given depth,
// filled white; text black on white, transparent background.
class Canvas {
 public:
  Canvas(int w, int h, int bpp = 32) : m_w(w), m_h(h) {
    m_dc = CreateCompatibleDC(nullptr);
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = w;
    bi.h.biHeight = -h;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = static_cast<WORD>(bpp);
    bi.h.biCompression = BI_RGB;
    bi.colors[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    m_bmp = CreateDIBSection(m_dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits,
                             nullptr, 0);
    m_old = SelectObject(m_dc, m_bmp);
    PatBlt(m_dc, 0, 0, w, h, WHITENESS);
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, RGB(0, 0, 0));
  }
  ~Canvas() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bmp);
    DeleteDC(m_dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return m_dc; }
  COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }
  bool white(int x, int y) const { return at(x, y) == RGB(255, 255, 255); }
  void clear() { PatBlt(m_dc, 0, 0, m_w, m_h, WHITENESS); }
  // Number of pixels that are not white inside [l, r) x [t, b).
  int inked(int l, int t, int r, int b) const {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) n += white(x, y) ? 0 : 1;
    return n;
  }
  // The bounding box of every non-white pixel (empty when none).
  RECT ink_box() const {
    RECT r{m_w, m_h, 0, 0};
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x)
        if (!white(x, y)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    if (r.right <= r.left) r = RECT{0, 0, 0, 0};
    return r;
  }

 private:
  int m_w, m_h;
  HDC m_dc = nullptr;
  HBITMAP m_bmp = nullptr;
  HGDIOBJ m_old = nullptr;
};

struct FontSpec {
  int height = -16;
  const char* face = "Arial";
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int charset = ANSI_CHARSET;
  int escapement = 0;
  int pitch_family = 0;
  int width = 0;
};

inline HFONT make_font(const FontSpec& s) {
  return CreateFont(s.height, s.width, s.escapement, s.escapement, s.weight, s.italic, s.underline,
                    s.strike, static_cast<DWORD>(s.charset), OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                    ANTIALIASED_QUALITY, static_cast<DWORD>(s.pitch_family), s.face);
}

// Selects a font for the life of the scope and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, const FontSpec& s) : m_dc(dc), m_font(make_font(s)) {
    m_old = SelectObject(dc, m_font);
  }
  ~Selected() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_font);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  HFONT font() const { return m_font; }

 private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old;
};

// Turns the test face on (or off) for one test.
class TestFace {
 public:
  explicit TestFace(bool on = true) { qv::gdi::set_test_font(on); }
  ~TestFace() { qv::gdi::set_test_font(false); }
  TestFace(const TestFace&) = delete;
  TestFace& operator=(const TestFace&) = delete;
};

inline SIZE extent(HDC dc, const std::string& s) {
  SIZE sz{-1, -1};
  GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &sz);
  return sz;
}

}  // namespace fonttest
