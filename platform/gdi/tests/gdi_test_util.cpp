#include "gdi_test_util.h"

#include <gtest/gtest.h>

#include "gdi/gdi.h"

namespace qv::gdi::test {

TestDC::TestDC(int width, int height, COLORREF fill_color) : m_w(width), m_h(height) {
  BITMAPINFO bmi = qv::gdi::dib_info_32bpp(width, height);
  void* bits = nullptr;
  m_dc = CreateCompatibleDC(nullptr);
  m_bm = CreateDIBSection(m_dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  EXPECT_NE(m_bm, nullptr);
  m_bits = static_cast<uint32_t*>(bits);
  m_old = SelectObject(m_dc, m_bm);
  fill(fill_color);
}

TestDC::~TestDC() {
  SelectObject(m_dc, m_old);
  DeleteObject(m_bm);
  DeleteDC(m_dc);
}

COLORREF TestDC::at(int x, int y) const {
  uint32_t v = m_bits[y * m_w + x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void TestDC::fill(COLORREF c) {
  uint32_t v = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
  for (int i = 0; i < m_w * m_h; ++i) m_bits[i] = v;
}

void fill_rect(HDC dc, const RECT& rc, HBRUSH brush) {
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, PATCOPY);
  SelectObject(dc, old);
}

MonoDC::MonoDC(int width, int height) {
  m_dc = CreateCompatibleDC(nullptr);
  m_bm = CreateBitmap(width, height, 1, 1, nullptr);
  m_old = SelectObject(m_dc, m_bm);
}

MonoDC::~MonoDC() {
  SelectObject(m_dc, m_old);
  DeleteObject(m_bm);
  DeleteDC(m_dc);
}

int MonoDC::bit(int x, int y) const {
  COLORREF c = GetPixel(m_dc, x, y);
  EXPECT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << std::hex << c;
  return c == RGB(255, 255, 255) ? 1 : 0;
}

}  // namespace qv::gdi::test
