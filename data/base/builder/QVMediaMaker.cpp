/*
 * Turns source documents into media files under the data folder and gathers their thumbnails into
 * one container file. Begin must run first, because Document looks up the base it stores; Document
 * makes the file that a recipe asks for and passes on the picture, if one came out of it, to the
 * thumbnail step; Finish writes the gathered entries as vignette.cat. Pictures are drawn with GDI
 * on an in-memory canvas, copied out as packed pixels and encoded from that copy. A failure is
 * printed to stderr and travels up as false.
 */
#include "QVMediaMaker.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <system_error>

#include "archive/writer/ContainerWriter.h"
#include "base/codepage.h"
#include "gdi/font.h"
#include "gdi/gdi.h"
#include "imaging/CImage.h"
#include "imaging/CImageImplJPEG.h"
#include "mfc/CArchive.h"
#include "mfc/CMemFile.h"
#include "user/usergdi.h"

namespace qv::basebuild {

namespace fs = std::filesystem;

namespace {

// The thumbnail size is the same for every picture. Scaled maps each axis on its own, so a picture
// that is not 4:3 is squeezed rather than cropped.
constexpr int kThumbWidth = 80;
constexpr int kThumbHeight = 60;

// A host path as the platform's file functions take it (Windows-1252).
CString ApiPath(const fs::path& file) { return CString(qv::utf8_to_cp1252(file.string()).c_str()); }

// The result is always false, so callers can report and fail in one expression, as in "return
// WriteAll(...) || Fail(...)".
bool Fail(const std::string& where, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
  return false;
}

// A white 24-bit top-down DIB section selected into a memory DC.
class Canvas {
 public:
  Canvas(int width, int height) : m_w(width), m_h(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // The negative height asks GDI for top-down rows. Picture depends on it when it reads row y at
    // offset y * Stride().
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    m_bmp = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<uint8_t*>(bits);
    if (m_bmp) m_old = SelectObject(m_dc, m_bmp);
    if (m_bits) std::memset(m_bits, 0xFF, Stride() * static_cast<size_t>(height));
    // Without an opaque background, title letters leave the colour of the band visible around
    // them.
    SetBkMode(m_dc, TRANSPARENT);
  }
  // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first
  // and the DC goes last.
  ~Canvas() {
    if (m_old) SelectObject(m_dc, m_old);
    if (m_bmp) DeleteObject(m_bmp);
    if (m_dc) DeleteDC(m_dc);
  }
  // A copy would hold the same handles and delete them a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // To be checked after construction: Picture reads m_bits without a test of its own.
  bool Ok() const { return m_dc && m_bmp && m_bits; }
  HDC dc() const { return m_dc; }
  // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  size_t Stride() const { return (static_cast<size_t>(m_w) * 3 + 3) & ~size_t{3}; }

  // FillRect leaves out the right and bottom edges, so areas that share an edge coordinate meet
  // without overlapping.
  void Fill(int l, int t, int r, int b, COLORREF c) {
    RECT rc{l, t, r, b};
    HBRUSH br = CreateSolidBrush(c);
    FillRect(m_dc, &rc, br);
    DeleteObject(br);
  }
  // Runs draw with the brush and pen selected, then puts the old objects back before deleting the
  // new ones. Passing the same colour for fill and line gives a shape without a visible outline.
  void Shape(COLORREF fill, COLORREF line, int width, const std::function<void(HDC)>& draw) {
    HBRUSH br = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, width, line);
    HGDIOBJ ob = SelectObject(m_dc, br), op = SelectObject(m_dc, pen);
    draw(m_dc);
    SelectObject(m_dc, ob);
    SelectObject(m_dc, op);
    DeleteObject(br);
    DeleteObject(pen);
  }
  void Line(int x1, int y1, int x2, int y2, COLORREF c, int width) {
    HPEN pen = CreatePen(PS_SOLID, width, c);
    HGDIOBJ op = SelectObject(m_dc, pen);
    MoveToEx(m_dc, x1, y1, nullptr);
    LineTo(m_dc, x2, y2);
    SelectObject(m_dc, op);
    DeleteObject(pen);
  }
  void Text(int x, int y, const std::string& utf8, int height, COLORREF c, int weight = FW_BOLD) {
    const std::string text = qv::utf8_to_cp1252(utf8);
    // A negative height sets the height of the characters rather than of the whole text cell.
    // After the conversion each character is one byte, so text.size() is the character count that
    // TextOut needs.
    HFONT font = CreateFont(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
    HGDIOBJ of = SelectObject(m_dc, font);
    SetTextColor(m_dc, c);
    TextOut(m_dc, x, y, text.c_str(), static_cast<int>(text.size()));
    SelectObject(m_dc, of);
    DeleteObject(font);
  }
  // Measures in bold, which is the default weight of Text. A text drawn in another weight would
  // not have the width returned here.
  int TextWidth(const std::string& utf8, int height) {
    const std::string text = qv::utf8_to_cp1252(utf8);
    HFONT font = CreateFont(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
    HGDIOBJ of = SelectObject(m_dc, font);
    SIZE size{};
    GetTextExtentPoint32(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(m_dc, of);
    DeleteObject(font);
    return size.cx;
  }
  // Drops the row padding: rows in the result are exactly width * 3 bytes apart. Scaled, Fill24
  // and WriteGif compute their offsets on that basis.
  QVPicture Picture() const {
    QVPicture p;
    p.width = m_w;
    p.height = m_h;
    p.bgr.resize(static_cast<size_t>(m_w) * 3 * static_cast<size_t>(m_h));
    for (int y = 0; y < m_h; ++y)
      std::memcpy(p.bgr.data() + static_cast<size_t>(y) * static_cast<size_t>(m_w) * 3,
                  m_bits + static_cast<size_t>(y) * Stride(), static_cast<size_t>(m_w) * 3);
    return p;
  }

 private:
  int m_w, m_h;
  HDC m_dc = nullptr;
  HBITMAP m_bmp = nullptr;
  // The bitmap the DC came with; null until the canvas's own bitmap has been selected.
  HGDIOBJ m_old = nullptr;
  // Points into the memory of m_bmp and is valid only as long as that bitmap.
  uint8_t* m_bits = nullptr;
};

// A small deterministic generator, so that a build gives the same files.
struct Random {
  uint32_t state;
  // One step of a linear congruential generator modulo 2^32, giving 0 to bound - 1. The lowest
  // eight bits are shifted out because they repeat after short periods. The bound is a divisor and
  // must be above zero.
  int Next(int bound) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
  }
};

// Reads RRGGBB and repacks it, because a COLORREF keeps red in its lowest byte: "FF8000" becomes
// red 255, green 128, blue 0. Text that is not hexadecimal gives black.
COLORREF HexColour(const std::string& hex) {
  const unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// An empty string gives no items, and a comma at the end adds none, but "a,,b" gives three with an
// empty one in the middle.
std::vector<std::string> SplitComma(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(item);
  return out;
}

// Draws two ellipses side by side over a triangle, all sized from r. With r = 20 the body is about
// 80 pixels wide and runs from cy - 20 to cy + 50, while the vessels reach up to cy - 40.
void Heart(Canvas& c, int cx, int cy, int r, COLORREF fill) {
  // The vessels first, so that the heart covers their roots.
  c.Line(cx - r / 2, cy, cx - r / 2, cy - 2 * r, RGB(30, 60, 200), std::max(2, r / 5));
  c.Line(cx + r / 3, cy, cx + r, cy - 2 * r, RGB(200, 30, 40), std::max(2, r / 4));
  c.Shape(fill, fill, 1, [&](HDC dc) {
    Ellipse(dc, cx - 2 * r, cy - r, cx, cy + r);
    Ellipse(dc, cx, cy - r, cx + 2 * r, cy + r);
    POINT tri[3] = {{cx - 2 * r + 1, cy + r / 3}, {cx + 2 * r - 1, cy + r / 3}, {cx, cy + 2 * r + r / 2}};
    Polygon(dc, tri, 3);
  });
  // The groove between the two ventricles.
  c.Line(cx, cy - r / 3, cx - r / 6, cy + 2 * r, RGB(150, 20, 30), std::max(1, r / 12));
}

bool DrawMotif(Canvas& c, const std::string& motif, int w, int h, Random& rnd) {
  // The foot of the picture is left for the title. DrawPicture computes the same band, and the two
  // must stay equal: a height of 120 gives 18 and leaves an area of 102.
  const int band = std::max(18, h / 7);
  const int area = h - band;
  if (motif == "heart") {
    c.Fill(0, 0, w, area, RGB(250, 240, 235));
    Heart(c, w / 2, area / 2 - area / 8, std::min(w, area) / 6, RGB(200, 30, 45));
  } else if (motif == "cells") {
    c.Fill(0, 0, w, area, RGB(250, 225, 210));
    for (int i = 0; i < 40; ++i) {
      // Declarators are evaluated from left to right, so the generator's numbers go to r, x and y
      // in a fixed order. Reordering them changes the pictures.
      const int r = 10 + rnd.Next(12), x = rnd.Next(w), y = rnd.Next(area);
      c.Shape(RGB(190, 25, 35), RGB(130, 10, 20), 1, [&](HDC dc) { Ellipse(dc, x - r, y - r, x + r, y + r); });
      c.Shape(RGB(225, 90, 90), RGB(225, 90, 90), 1,
              [&](HDC dc) { Ellipse(dc, x - r / 3, y - r / 3, x + r / 3, y + r / 3); });
    }
  } else if (motif == "lungs") {
    c.Fill(0, 0, w, area, RGB(235, 242, 250));
    c.Line(w / 2, area / 8, w / 2, area / 2, RGB(150, 150, 170), 10);
    for (int side : {-1, 1})
      c.Shape(RGB(235, 150, 160), RGB(150, 60, 80), 2, [&](HDC dc) {
        const int x = w / 2 + side * w / 6;
        Ellipse(dc, x - w / 8, area / 4, x + w / 8, area - area / 10);
      });
  } else if (motif == "virus") {
    c.Fill(0, 0, w, area, RGB(230, 245, 235));
    const int cx = w / 2, cy = area / 2, r = std::min(w, area) / 4;
    for (int i = 0; i < 16; ++i) {
      // Sixteen spikes stand 22.5 degrees apart and end at one and a half times r. They start at
      // the centre, and the body drawn after the loop hides their inner part.
      const double a = 2 * std::numbers::pi * i / 16;
      const int x = cx + static_cast<int>((r + r / 2) * std::cos(a)), y = cy + static_cast<int>((r + r / 2) * std::sin(a));
      c.Line(cx, cy, x, y, RGB(60, 120, 60), 3);
      c.Shape(RGB(220, 80, 60), RGB(150, 40, 30), 1, [&](HDC dc) { Ellipse(dc, x - 5, y - 5, x + 5, y + 5); });
    }
    c.Shape(RGB(120, 190, 110), RGB(40, 100, 40), 2, [&](HDC dc) { Ellipse(dc, cx - r, cy - r, cx + r, cy + r); });
  } else if (motif == "neuron" || motif == "brain") {
    c.Fill(0, 0, w, area, RGB(240, 236, 250));
    const int cx = w / 2, cy = area / 2;
    for (int i = 0; i < 9; ++i) {
      // The nine branches are 40 degrees apart, each turned by a random 0 to 0.29 radians so that
      // the star looks less regular.
      const double a = 2 * std::numbers::pi * i / 9 + rnd.Next(30) / 100.0;
      c.Line(cx, cy, cx + static_cast<int>(w / 3 * std::cos(a)), cy + static_cast<int>(area / 3 * std::sin(a)),
             RGB(120, 80, 160), 3);
    }
    const int r = std::min(w, area) / (motif == "brain" ? 3 : 8);
    c.Shape(RGB(200, 170, 230), RGB(100, 60, 140), 2, [&](HDC dc) { Ellipse(dc, cx - r - r / 3, cy - r, cx + r + r / 3, cy + r); });
  } else if (motif.starts_with("flag:") || motif.starts_with("hflag:")) {
    // The first letter tells the two prefixes apart: "flag:" sets the stripes side by side,
    // "hflag:" stacks them.
    const bool vertical = motif[0] == 'f';
    const auto colours = SplitComma(motif.substr(motif.find(':') + 1));
    if (colours.empty()) return false;
    const int n = static_cast<int>(colours.size());
    for (int i = 0; i < n; ++i) {
      const COLORREF col = HexColour(colours[static_cast<size_t>(i)]);
      if (vertical) {
        // Both edges come from the full width, so rounding leaves no gap: a width of 100 with
        // three colours gives edges at 0, 33, 66 and 100.
        c.Fill(w * i / n, 0, w * (i + 1) / n, area, col);
      } else {
        c.Fill(0, area * i / n, w, area * (i + 1) / n, col);
      }
    }
  } else if (motif == "chart") {
    c.Fill(0, 0, w, area, RGB(250, 250, 245));
    c.Line(20, area - 15, w - 10, area - 15, RGB(60, 60, 60), 2);
    c.Line(20, 10, 20, area - 15, RGB(60, 60, 60), 2);
    for (int i = 0; i < 6; ++i) {
      const int bh = 20 + rnd.Next(area - 50), x = 35 + i * (w - 50) / 6;
      c.Fill(x, area - 15 - bh, x + (w - 50) / 9, area - 16, i % 2 ? RGB(60, 110, 190) : RGB(200, 80, 60));
    }
  } else if (motif == "satellite") {
    // Desert, the sea at the top, and a green fan of irrigated land along
    // the river where it meets the sea.
    c.Fill(0, 0, w, area, RGB(205, 180, 130));
    for (int i = 0; i < 80; ++i) {
      const int r = 3 + rnd.Next(10), x = rnd.Next(w), y = area / 5 + rnd.Next(area);
      const COLORREF sand = rnd.Next(2) ? RGB(190, 165, 115) : RGB(215, 195, 150);
      c.Shape(sand, sand, 1, [&](HDC dc) { Ellipse(dc, x - r, y - r, x + r, y + r); });
    }
    c.Shape(RGB(60, 120, 60), RGB(50, 105, 50), 1, [&](HDC dc) {
      POINT fan[4] = {{w / 2 - w / 30, area}, {w / 2 + w / 30, area}, {w / 2 + w / 4, area / 5}, {w / 2 - w / 4, area / 5}};
      Polygon(dc, fan, 4);
    });
    c.Line(w / 2, area, w / 2 - w / 10, area / 5, RGB(40, 80, 150), 3);
    c.Line(w / 2, area * 2 / 3, w / 2 + w / 8, area / 5, RGB(40, 80, 150), 2);
    // The sea is painted last because sand dots near the shore can reach above area / 5, and this
    // covers them.
    c.Fill(0, 0, w, area / 5, RGB(30, 70, 140));
  } else if (motif == "panorama") {
    c.Fill(0, 0, w, area * 2 / 3, RGB(210, 230, 225));
    c.Fill(0, area * 2 / 3, w, area, RGB(170, 180, 185));
    for (int x = w / 8; x < w; x += w / 4) {
      c.Fill(x - 40, area / 2, x + 40, area / 2 + 12, RGB(120, 140, 150));
      c.Line(x, area / 2 + 12, x, area * 2 / 3 + 20, RGB(90, 90, 90), 4);
      c.Shape(RGB(250, 250, 200), RGB(160, 160, 120), 1, [&](HDC dc) { Ellipse(dc, x - 25, 10, x + 25, 40); });
    }
  } else if (motif == "organ") {
    c.Fill(0, 0, w, area, RGB(248, 238, 228));
    c.Shape(RGB(170, 70, 60), RGB(100, 30, 25), 2,
            [&](HDC dc) { Ellipse(dc, w / 4, area / 4, w * 3 / 4, area * 3 / 4); });
  } else if (motif == "sound" || motif == "video" || motif == "scene" || motif == "animation") {
    // Icons of the media without a picture of their own.
    c.Fill(0, 0, w, area, RGB(235, 238, 245));
    const int cx = w / 2, cy = area / 2, r = std::min(w, area) / 4;
    if (motif == "sound") {
      c.Fill(cx - r, cy - r / 3, cx - r / 3, cy + r / 3, RGB(60, 70, 90));
      for (int k = 1; k <= 3; ++k)
        c.Shape(RGB(235, 238, 245), RGB(60, 70, 90), 2,
                [&](HDC dc) { Arc(dc, cx - k * r / 2, cy - k * r / 2, cx + k * r / 2, cy + k * r / 2, cx, cy - r, cx, cy + r); });
    } else if (motif == "video") {
      c.Fill(cx - r - r / 2, cy - r, cx + r + r / 2, cy + r, RGB(40, 40, 50));
      for (int k = -3; k <= 3; ++k) {
        c.Fill(cx + k * r / 2 - 3, cy - r + 3, cx + k * r / 2 + 3, cy - r + 9, RGB(230, 230, 230));
        c.Fill(cx + k * r / 2 - 3, cy + r - 9, cx + k * r / 2 + 3, cy + r - 3, RGB(230, 230, 230));
      }
    } else if (motif == "scene") {
      c.Shape(RGB(120, 160, 220), RGB(40, 60, 110), 2, [&](HDC dc) { Rectangle(dc, cx - r, cy - r / 2, cx + r / 2, cy + r); });
      c.Line(cx - r, cy - r / 2, cx - r / 2, cy - r, RGB(40, 60, 110), 2);
      c.Line(cx + r / 2, cy - r / 2, cx + r, cy - r, RGB(40, 60, 110), 2);
      c.Line(cx - r / 2, cy - r, cx + r, cy - r, RGB(40, 60, 110), 2);
      c.Line(cx + r, cy - r, cx + r, cy + r / 2, RGB(40, 60, 110), 2);
      c.Line(cx + r / 2, cy + r, cx + r, cy + r / 2, RGB(40, 60, 110), 2);
    } else {
      c.Shape(RGB(230, 90, 40), RGB(140, 40, 10), 2, [&](HDC dc) {
        POINT tri[3] = {{cx - r / 2, cy - r}, {cx - r / 2, cy + r}, {cx + r, cy}};
        Polygon(dc, tri, 3);
      });
    }
  } else {
    return false;
  }
  return true;
}

// Scales a picture down with a box filter.
QVPicture Scaled(const QVPicture& p, int w, int h) {
  QVPicture out;
  out.width = w;
  out.height = h;
  out.bgr.resize(static_cast<size_t>(w) * 3 * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each target pixel averages the source columns x0 to x1 - 1: from 160 down to 80, column 3
      // averages columns 6 and 7. The max keeps at least one column when the source is smaller
      // than the target, so n below is never zero.
      const int x0 = x * p.width / w, x1 = std::max(x0 + 1, (x + 1) * p.width / w);
      const int y0 = y * p.height / h, y1 = std::max(y0 + 1, (y + 1) * p.height / h);
      for (int ch = 0; ch < 3; ++ch) {
        unsigned sum = 0, n = 0;
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx, ++n)
            sum += p.bgr[(static_cast<size_t>(sy) * static_cast<size_t>(p.width) + static_cast<size_t>(sx)) * 3 + static_cast<size_t>(ch)];
        out.bgr[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3 + static_cast<size_t>(ch)] =
            static_cast<uint8_t>(sum / n);
      }
    }
  return out;
}

// The picture in a 24-bit CImage store (bottom-up).
void Fill24(CImage& img, const QVPicture& p) {
  img.Create(p.width, p.height, 24, -1);
  BYTE* bits = img.GetBitsPointer();
  // A row of the store can be longer than width * 3, so the target advances by this stride while
  // the packed source advances by width * 3.
  const int stride = img.GetRowBytes();
  for (int y = 0; y < p.height; ++y)
    std::memcpy(bits + static_cast<size_t>(p.height - 1 - y) * static_cast<size_t>(stride),
                p.bgr.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width) * 3, static_cast<size_t>(p.width) * 3);
}

bool WriteGif(const QVPicture& p, const fs::path& file) {
  // Colours to a palette of 6 x 6 x 6 levels and 40 greys.
  BYTE rgb[256 * 3] = {};
  int n = 0;
  // The nesting fixes the index of a colour as r * 36 + g * 6 + b, which the lookup further down
  // repeats. Levels are 51 apart, so six of them span 0 to 255.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b, ++n) {
        rgb[3 * n] = static_cast<BYTE>(r * 51);
        rgb[3 * n + 1] = static_cast<BYTE>(g * 51);
        rgb[3 * n + 2] = static_cast<BYTE>(b * 51);
      }
  // The greys take the entries 216 to 255, which fills the palette exactly.
  for (int k = 0; k < 40; ++k, ++n) rgb[3 * n] = rgb[3 * n + 1] = rgb[3 * n + 2] = static_cast<BYTE>(k * 255 / 39);
  CImage img(static_cast<HBITMAP>(nullptr));
  img.Create(p.width, p.height, 8, -1);
  if (!img.IsValid() || !img.SetPaletteTriples(256, rgb)) return false;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = &p.bgr[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3];
      const int b = px[0], g = px[1], r = px[2];
      int index;
      // Pixels with nearly equal channels use the finer grey ramp, chosen by red alone: 200, 205,
      // 198 gives 216 + 31 = 247, a grey of 202.
      if (std::abs(r - g) < 12 && std::abs(g - b) < 12) {
        index = 216 + (r * 39 + 127) / 255;
      } else {
        // Adding 25 rounds each channel to the nearest level. Red 200, green 30, blue 45 becomes
        // levels 4, 1 and 1, index 151, which is the colour 204, 51, 51.
        index = ((r + 25) / 51) * 36 + ((g + 25) / 51) * 6 + (b + 25) / 51;
      }
      img.SetIndexAt(x, p.height - 1 - y, static_cast<BYTE>(index));
    }
  return img.SaveAs(ApiPath(file), CIMAGE_GIF) != FALSE;
}

// A file that cannot be opened gives an empty string, which JpegBytes treats as a failure.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteAll(const fs::path& file, const std::string& bytes) {
  // An error in making the folder is not reported here; the file then fails to open and the
  // stream's state gives false.
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

bool JpegBytes(const QVPicture& picture, int quality, std::string& out) {
  // The encoder writes to a path, so the bytes take a detour through a temporary file. The process
  // id keeps builds running side by side apart, but calls within one process share the name and
  // must not overlap.
  const fs::path temp = fs::temp_directory_path() / ("qvbase-" + std::to_string(::getpid()) + ".jpg");
  if (!WritePicture(picture, temp, quality)) return false;
  out = ReadAll(temp);
  std::error_code ec;
  fs::remove(temp, ec);
  return !out.empty();
}

bool WritePicture(const QVPicture& picture, const fs::path& file, int quality) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::string ext = file.extension().string();
  // The cast matters because tolower is undefined for negative char values other than EOF.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == ".bmp") return WriteAll(file, BmpFile(picture));
  if (ext == ".gif") return WriteGif(picture, file);
  if (ext != ".jpg" && ext != ".jpeg") return false;
  CImage img(static_cast<HBITMAP>(nullptr));
  Fill24(img, picture);
  // This save has to come before the cast below, which takes the image's body to be a
  // CImageImplJPEG.
  if (!img.IsValid() || !img.SaveAs(ApiPath(file), CIMAGE_JPEG)) return false;
  // The JPEG body starts with a low quality: write again at the one asked.
  auto* jpeg = static_cast<CImageImplJPEG*>(img.GetImpl());
  jpeg->SetQuality(quality);
  return jpeg->Write(ApiPath(file)) != FALSE;
}

bool QVMediaMaker::DrawPicture(const std::string& motif, int width, int height, const std::string& title, int seed,
                               QVPicture& out) {
  Canvas c(width, height);
  if (!c.Ok()) return false;
  // The multiplication spreads neighbouring ids over the 32-bit range, so documents with the same
  // motif get different random details. Unsigned overflow simply wraps.
  Random rnd{static_cast<uint32_t>(seed) * 2654435761u + 1u};
  if (!DrawMotif(c, motif, width, height, rnd)) return false;
  const int band = std::max(18, height / 7);
  // Painted after the motif, so it also covers shapes that spill below the drawing area.
  c.Fill(0, height - band, width, height, RGB(60, 50, 70));
  // The title starts at three fifths of the band and shrinks until it leaves about 4 pixels on
  // either side. It stops at 8, so a very long title can still run past the edges and be clipped.
  int size = band * 3 / 5;
  while (size > 8 && c.TextWidth(title, size) > width - 8) --size;
  c.Text((width - c.TextWidth(title, size)) / 2, height - band + (band - size) / 2 - 1, title, size, RGB(255, 255, 255));
  out = c.Picture();
  return true;
}

bool QVMediaMaker::Begin(const QVSourceBase& base) {
  // Only the address is kept, so the base must outlive the calls to Document.
  m_base = &base;
  m_thumbnails.clear();
  m_thumbnailNames.clear();
  return true;
}

// Fills picture only for the kinds "picture" and "video". For the others its width stays 0, which
// later selects an icon as the thumbnail.
bool QVMediaMaker::MakeFile(const QVSourceDoc& d, QVPicture* picture) {
  const QVMediaRecipe& r = d.recipe;
  std::string rel = d.media;
  for (char& ch : rel)
    if (ch == '\\') ch = '/';
  const fs::path file = m_dataDir / rel;
  // Reads argument i as a size such as "320x240". A missing argument, a malformed one, or a side
  // outside 1 to 4096 gives false.
  auto size = [&](size_t i, int& w, int& h) {
    return i < r.args.size() && std::sscanf(r.args[i].c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 &&
           h <= 4096;
  };
  if (r.kind == "picture") {
    int w = 0, h = 0;
    if (r.args.empty() || !size(1, w, h)) return Fail(d.where, "make: picture <motif> <w>x<h>");
    if (!DrawPicture(r.args[0], w, h, d.title, d.id, *picture)) return Fail(d.where, "unknown motif " + r.args[0]);
    // The quality of 85 matters for JPEG only; the BMP and GIF branches ignore it.
    return WritePicture(*picture, file, 85) || Fail(d.where, "cannot write " + file.string());
  }
  if (r.kind == "sound") {
    const double seconds = r.args.size() >= 2 ? std::atof(r.args[1].c_str()) : 0;
    // Text that atof cannot read becomes 0 and is refused here together with a missing length.
    if (r.args.empty() || seconds <= 0 || seconds > 30) return Fail(d.where, "make: sound <kind> <seconds>");
    return WriteAll(file, WavFile(MakeSound(r.args[0], seconds, 11025), 11025)) || Fail(d.where, "cannot write");
  }
  if (r.kind == "midi") {
    if (r.args.size() < 2) return Fail(d.where, "make: midi <tempo> <note:eighths>...");
    std::vector<QVNote> notes;
    for (size_t i = 1; i < r.args.size(); ++i) {
      // "F#4:2" splits into the key name "F#4" and a length of 2. Without a colon the length
      // becomes 0 and the note is refused.
      const size_t colon = r.args[i].find(':');
      const int key = NoteKey(r.args[i].substr(0, colon));
      const int len = colon == std::string::npos ? 0 : std::atoi(r.args[i].c_str() + colon + 1);
      if (key < 0 || len <= 0) return Fail(d.where, "bad note " + r.args[i]);
      notes.push_back({key, len});
    }
    // The lower limit of 30 also catches a tempo that atoi reads as 0.
    return WriteAll(file, MidiFile(notes, std::max(30, std::atoi(r.args[0].c_str())))) || Fail(d.where, "cannot write");
  }
  if (r.kind == "video") {
    int w = 0, h = 0;
    const int frames = r.args.size() >= 3 ? std::atoi(r.args[2].c_str()) : 0;
    if (r.args.empty() || !size(1, w, h) || frames <= 0 || frames > 200) return Fail(d.where, "make: video <motif> <w>x<h> <frames>");
    std::vector<QVPicture> pictures;
    for (int f = 0; f < frames; ++f) {
      Canvas c(w, h);
      if (!c.Ok()) return Fail(d.where, "no canvas");
      c.Fill(0, 0, w, h, RGB(20, 20, 30));
      // A beating heart: its size follows the beat.
      const double beat = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * f / 12.0);
      // The beat swings between 0 and 1 over 12 frames, scaling the heart by 0.8 to 1.1. For
      // 320x240 the base radius is 30, so it moves between 24 and about 33.
      Heart(c, w / 2, h / 2 - h / 10, static_cast<int>(std::min(w, h) / 8 * (0.8 + 0.3 * beat)), RGB(200, 30, 45));
      pictures.push_back(c.Picture());
    }
    *picture = pictures[0];
    // At 12 frames a second, the 12-frame cycle above makes one beat a second.
    return WriteAll(file, AviFile(pictures, 12)) || Fail(d.where, "cannot write");
  }
  if (r.kind == "vrml") {
    return WriteAll(file, VrmlScene(r.args.empty() ? "heart" : r.args[0], qv::utf8_to_cp1252(d.title))) ||
           Fail(d.where, "cannot write");
  }
  return Fail(d.where, "unknown make kind " + r.kind);
}

bool QVMediaMaker::AddThumbnail(const QVSourceDoc& d, const QVPicture* picture) {
  // Documents sharing an IDL share its stream: the first one's stays.
  const std::string name = std::to_string(d.idl);
  if (!m_thumbnailNames.insert(name).second) return true;
  // Media without a picture of its own get an icon of their kind.
  QVPicture icon;
  if (!picture || picture->width == 0) {
    const std::string& k = d.recipe.kind;
    // The last choice catches every remaining kind, including the empty one of a document without
    // a recipe.
    const std::string motif = k == "sound" || k == "midi" ? "sound" : k == "video" ? "video" : k == "vrml" ? "scene" : "animation";
    if (!DrawPicture(motif, 160, 120, d.title, d.id, icon)) return Fail(d.where, "no thumbnail");
    // The icon is declared outside this block so that the pointer stays valid for the rest of the
    // method.
    picture = &icon;
  }
  std::string jpeg;
  if (!JpegBytes(Scaled(*picture, kThumbWidth, kThumbHeight), 80, jpeg)) return Fail(d.where, "thumbnail not written");
  // n, the JPEG bytes, then width, height, title and media path in the
  // class library's archive form.
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    // The order of these writes is the entry's format; a reader has to take the fields in the same
    // order.
    ar << static_cast<DWORD>(jpeg.size());
    ar.Write(jpeg.data(), static_cast<UINT>(jpeg.size()));
    // These are the dimensions of the full picture or of the 160x120 icon, not of the thumbnail.
    // Recipe sizes stop at 4096, so they fit a WORD.
    ar << static_cast<WORD>(picture->width) << static_cast<WORD>(picture->height);
    ar << CString(qv::utf8_to_cp1252(d.title).c_str()) << CString(qv::utf8_to_cp1252(d.media).c_str());
    // Closing flushes the archive's buffer into the memory file; the length read below would
    // otherwise miss bytes.
    ar.Close();
  }
  // The length is taken before Detach, which leaves the memory file without its buffer.
  const DWORD length = mem.GetLength();
  BYTE* bytes = mem.Detach();
  m_thumbnails.push_back({name, std::string(reinterpret_cast<const char*>(bytes), length)});
  // Detach hands over ownership of the buffer, so it is released here once the entry holds its own
  // copy.
  std::free(bytes);
  return true;
}

// The type is an index into the types of the base given to Begin and is not checked here.
bool QVMediaMaker::Document(const QVSourceDoc& d, int type) {
  QVPicture picture;
  if (!d.recipe.kind.empty() && !MakeFile(d, &picture)) return false;
  // Every document of the media world gets a thumbnail.
  const uint32_t worlds = m_base->types[static_cast<size_t>(type)].worlds;
  // Both the type's world bit and the document's own flag must be set. A width of 0 means that no
  // picture was made, and the null pointer then asks for an icon.
  if ((worlds & 2u) && d.thumbnail && !AddThumbnail(d, picture.width ? &picture : nullptr)) return false;
  return true;
}

bool QVMediaMaker::Finish() {
  std::vector<qv::archive::ContainerStream> streams;
  // The data is moved out of the entries, so a further Finish needs a new Begin and new documents
  // first.
  for (Entry& e : m_thumbnails) streams.push_back({e.name, std::move(e.data)});
  std::string out, error;
  if (!qv::archive::BuildContainer(streams, {}, out, &error)) return Fail("vignette.cat", error);
  return WriteAll(m_dataDir / "vignette.cat", out) || Fail("vignette.cat", "cannot be written");
}

}  // namespace qv::basebuild
