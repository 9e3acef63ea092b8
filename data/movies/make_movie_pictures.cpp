// Draws the pictures of the sample installation's movies into a folder: the
// encyclopedia's logo (a heart with a pulse line on a disc) and one tile per
// world, each a 24-bit BMP drawn with the GDI.
//
//   qv_make_movie_pictures <folder>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gdi/font.h"
#include "user/usergdi.h"
#include "gdi/wingdi.h"

namespace {

// A 24-bit drawing surface.
class Canvas {
 public:
  Canvas(int w, int h) : m_w(w), m_h(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    m_dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    m_bmp = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<uint8_t*>(bits);
    m_old = SelectObject(m_dc, m_bmp);
  }
  ~Canvas() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bmp);
    DeleteDC(m_dc);
  }
  bool Ok() const { return m_dc && m_bmp && m_bits; }
  HDC Dc() const { return m_dc; }

  void Fill(int l, int t, int r, int b, COLORREF c) {
    RECT rc{l, t, r, b};
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(m_dc, &rc, brush);
    DeleteObject(brush);
  }
  void Shape(COLORREF fill, COLORREF line, int width, const std::function<void(HDC)>& draw) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, width, line);
    HGDIOBJ ob = SelectObject(m_dc, brush);
    HGDIOBJ op = SelectObject(m_dc, pen);
    draw(m_dc);
    SelectObject(m_dc, op);
    SelectObject(m_dc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  void Line(int x0, int y0, int x1, int y1, COLORREF c, int width) {
    HPEN pen = CreatePen(PS_SOLID, width, c);
    HGDIOBJ op = SelectObject(m_dc, pen);
    MoveToEx(m_dc, x0, y0, nullptr);
    LineTo(m_dc, x1, y1);
    SelectObject(m_dc, op);
    DeleteObject(pen);
  }
  void Text(int x, int y, const char* text, int height, COLORREF c) {
    HFONT font = CreateFont(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
    HGDIOBJ of = SelectObject(m_dc, font);
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, c);
    TextOut(m_dc, x, y, text, static_cast<int>(std::strlen(text)));
    SelectObject(m_dc, of);
    DeleteObject(font);
  }

  bool Save(const std::string& path) const {
    GdiFlush();
    const int stride = (m_w * 3 + 3) & ~3;
    std::vector<uint8_t> b;
    auto put16 = [&](unsigned v) {
      b.push_back(static_cast<uint8_t>(v));
      b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](unsigned v) {
      put16(v & 0xFFFF);
      put16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    put32(static_cast<unsigned>(54 + stride * m_h));
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<unsigned>(m_w));
    put32(static_cast<unsigned>(m_h));
    put16(1);
    put16(24);
    put32(0);
    put32(static_cast<unsigned>(stride * m_h));
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // The section is bottom-up like the file.
    b.insert(b.end(), m_bits, m_bits + static_cast<size_t>(stride) * static_cast<size_t>(m_h));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
  }

 private:
  int m_w, m_h;
  HDC m_dc = nullptr;
  HBITMAP m_bmp = nullptr;
  HGDIOBJ m_old = nullptr;
  uint8_t* m_bits = nullptr;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);

void Heart(Canvas& c, int cx, int cy, int r, COLORREF fill) {
  c.Shape(fill, fill, 1, [&](HDC dc) {
    Ellipse(dc, cx - 2 * r, cy - r, cx, cy + r);
    Ellipse(dc, cx, cy - r, cx + 2 * r, cy + r);
    POINT tri[3] = {{cx - 2 * r + 1, cy + r / 3}, {cx + 2 * r - 1, cy + r / 3}, {cx, cy + 2 * r + r / 2}};
    Polygon(dc, tri, 3);
  });
}

// A pulse line across a heart.
void Pulse(Canvas& c, int x0, int y, int w, COLORREF colour, int width) {
  const POINT pts[] = {{x0, y},
                       {x0 + w * 30 / 100, y},
                       {x0 + w * 38 / 100, y - w / 5},
                       {x0 + w * 48 / 100, y + w / 4},
                       {x0 + w * 58 / 100, y - w / 3},
                       {x0 + w * 66 / 100, y},
                       {x0 + w, y}};
  for (size_t i = 0; i + 1 < std::size(pts); ++i) c.Line(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, colour, width);
}

bool Logo(const std::string& folder) {
  Canvas c(72, 72);
  if (!c.Ok()) return false;
  c.Fill(0, 0, 72, 72, RGB(16, 80, 96));
  c.Shape(RGB(236, 246, 248), RGB(236, 246, 248), 1, [](HDC dc) { Ellipse(dc, 3, 3, 69, 69); });
  Heart(c, 36, 30, 12, RGB(200, 24, 48));
  Pulse(c, 10, 38, 52, kWhite, 3);
  return c.Save(folder + "logo.bmp");
}

// One world's tile: a coloured square with its symbol.
bool Tile(const std::string& folder, int world) {
  static const COLORREF colours[8] = {RGB(200, 40, 60),  RGB(124, 72, 176), RGB(32, 128, 96),  RGB(220, 120, 30),
                                      RGB(150, 100, 50), RGB(40, 96, 170),  RGB(60, 140, 60),  RGB(20, 140, 160)};
  const int s = 56;
  Canvas c(s, s);
  if (!c.Ok()) return false;
  const COLORREF back = colours[world];
  c.Fill(0, 0, s, s, back);
  switch (world) {
    case 0:  // an open book
      c.Shape(kWhite, kWhite, 1, [](HDC dc) {
        POINT left[4] = {{8, 16}, {27, 19}, {27, 44}, {8, 41}};
        POINT right[4] = {{29, 19}, {48, 16}, {48, 41}, {29, 44}};
        Polygon(dc, left, 4);
        Polygon(dc, right, 4);
      });
      for (int i = 0; i < 4; ++i) {
        c.Line(12, 23 + 5 * i, 24, 25 + 5 * i, back, 1);
        c.Line(32, 25 + 5 * i, 44, 23 + 5 * i, back, 1);
      }
      break;
    case 1:  // a camera
      c.Shape(kWhite, kWhite, 1, [](HDC dc) { RoundRect(dc, 8, 18, 48, 44, 8, 8); });
      c.Fill(18, 13, 30, 19, kWhite);
      c.Shape(back, back, 1, [](HDC dc) { Ellipse(dc, 19, 22, 37, 40); });
      c.Shape(kWhite, kWhite, 1, [](HDC dc) { Ellipse(dc, 24, 27, 32, 35); });
      break;
    case 2:  // a globe
      c.Shape(kWhite, kWhite, 1, [](HDC dc) { Ellipse(dc, 8, 8, 48, 48); });
      c.Shape(kWhite, back, 2, [](HDC dc) { Ellipse(dc, 19, 9, 37, 47); });
      c.Line(9, 28, 47, 28, back, 2);
      c.Line(12, 18, 44, 18, back, 1);
      c.Line(12, 38, 44, 38, back, 1);
      break;
    case 3:  // a bar chart
      c.Fill(10, 44, 46, 47, kWhite);
      c.Fill(12, 30, 19, 44, kWhite);
      c.Fill(22, 20, 29, 44, kWhite);
      c.Fill(32, 26, 39, 44, kWhite);
      c.Fill(42, 12, 47, 44, kWhite);
      break;
    case 4:  // an hourglass
      c.Shape(kWhite, kWhite, 1, [](HDC dc) {
        POINT top[3] = {{14, 10}, {42, 10}, {28, 28}};
        POINT bottom[3] = {{28, 28}, {42, 46}, {14, 46}};
        Polygon(dc, top, 3);
        Polygon(dc, bottom, 3);
      });
      c.Fill(12, 8, 44, 11, kWhite);
      c.Fill(12, 45, 44, 48, kWhite);
      break;
    case 5:  // a speech bubble with quotation marks
      c.Shape(kWhite, kWhite, 1, [](HDC dc) {
        Ellipse(dc, 6, 8, 50, 40);
        POINT tail[3] = {{14, 32}, {24, 36}, {10, 48}};
        Polygon(dc, tail, 3);
      });
      c.Text(14, 10, "\xAB\xBB", 22, back);
      break;
    case 6:  // a map pin on a folded map
      c.Shape(kWhite, kWhite, 1, [](HDC dc) {
        POINT map[6] = {{6, 18}, {20, 14}, {36, 18}, {50, 14}, {50, 44}, {6, 44}};
        Polygon(dc, map, 6);
      });
      c.Line(20, 14, 20, 44, back, 1);
      c.Line(36, 18, 36, 44, back, 1);
      c.Shape(RGB(210, 40, 40), RGB(150, 20, 20), 1, [](HDC dc) {
        Ellipse(dc, 22, 6, 36, 20);
        POINT tip[3] = {{23, 16}, {35, 16}, {29, 30}};
        Polygon(dc, tip, 3);
      });
      c.Shape(kWhite, kWhite, 1, [](HDC dc) { Ellipse(dc, 27, 10, 31, 14); });
      break;
    default:  // two chain links
      c.Shape(back, kWhite, 4, [](HDC dc) { RoundRect(dc, 8, 20, 32, 36, 14, 14); });
      c.Shape(back, kWhite, 4, [](HDC dc) { RoundRect(dc, 24, 20, 48, 36, 14, 14); });
      break;
  }
  return c.Save(folder + "monde" + std::to_string(world) + ".bmp");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_make_movie_pictures <folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  if (!folder.empty() && folder.back() != '/') folder += '/';
  bool ok = Logo(folder);
  for (int w = 0; w < 8; ++w) ok = Tile(folder, w) && ok;
  return ok ? 0 : 1;
}
