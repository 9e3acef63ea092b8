// make_formules <folder>: draws the formula pictures of the sample
// installation with the GDI into 24-bit bitmaps and writes them as BMP files
// into folder: F1.BMP (a fraction), F2.BMP (an integral) and F3.BMP (Greek
// letters).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace {

void Put16(std::vector<uint8_t>& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A white 24-bit bottom-up DIB section selected into a memory DC.
struct Canvas {
  int w, h;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint8_t* bits = nullptr;

  Canvas(int width, int height) : w(width), h(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    if (bmp) old = SelectObject(dc, bmp);
    if (bits) std::memset(bits, 0xFF, Stride() * h);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
  }
  ~Canvas() {
    if (old) SelectObject(dc, old);
    if (bmp) DeleteObject(bmp);
    if (dc) DeleteDC(dc);
  }
  size_t Stride() const { return (static_cast<size_t>(w) * 3 + 3) & ~size_t{3}; }
  bool Ok() const { return dc && bmp && bits; }

  void Text(int x, int y, const char* text, int height, BYTE charset, const char* face, bool italic = false) {
    HFONT font = CreateFont(-height, 0, 0, 0, FW_NORMAL, italic, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    HGDIOBJ was = SelectObject(dc, font);
    TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc, was);
    DeleteObject(font);
  }
  void Line(int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
  }

  bool Save(const std::string& path) {
    GdiFlush();
    std::vector<uint8_t> b;
    const size_t image = Stride() * h;
    b.push_back('B');
    b.push_back('M');
    Put32(b, static_cast<unsigned>(54 + image));
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, static_cast<unsigned>(image));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    b.insert(b.end(), bits, bits + image);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_formules <folder>\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = true;
  {
    // (a + b) / c
    Canvas c(64, 48);
    ok = ok && c.Ok();
    c.Text(8, 2, "a + b", 18, ANSI_CHARSET, "Times New Roman", true);
    c.Line(4, 24, 60, 24);
    c.Text(26, 26, "c", 18, ANSI_CHARSET, "Times New Roman", true);
    ok = ok && c.Save(dir + "F1.BMP");
  }
  {
    // the integral of x² dx from 0 to 1
    Canvas c(96, 56);
    ok = ok && c.Ok();
    c.Text(4, 8, "\xF2", 36, SYMBOL_CHARSET, "Symbol");
    c.Text(20, 0, "1", 11, ANSI_CHARSET, "Times New Roman");
    c.Text(16, 42, "0", 11, ANSI_CHARSET, "Times New Roman");
    c.Text(32, 16, "x\xB2 dx", 20, ANSI_CHARSET, "Times New Roman", true);
    ok = ok && c.Save(dir + "F2.BMP");
  }
  {
    // alpha + beta = pi
    Canvas c(88, 32);
    ok = ok && c.Ok();
    c.Text(4, 4, "a + b = p", 20, SYMBOL_CHARSET, "Symbol");
    ok = ok && c.Save(dir + "F3.BMP");
  }
  if (!ok) std::fprintf(stderr, "make_formules: cannot draw or write the pictures in %s\n", argv[1]);
  return ok ? 0 : 1;
}
