// Measuring and drawing 1 MB of text through the GDI, against bare FreeType
// loops with an advance (and glyph) cache over the same font file, in the
// same run. Prints the ratios at the end; the goal for measuring is 2x.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "font/face_catalog.h"
#include "gdi/wingdi.h"
#include "../common/QVBenchReport.h"

namespace {

// Runs one generated text through two text paths, the GDI on a memory DC and plain loops over
// tables filled from FreeType. The text, the tables and the canvas are built once, on first use,
// and shared by the benchmarks after that. Both paths use Arial at 16 pixels and walk the same
// list of lines, so their times can be divided. main prints those ratios after the run.
constexpr size_t kTextBytes = 1 << 20;
constexpr int kPixelHeight = 16;
constexpr int kCanvasW = 1024, kCanvasH = 256;

// 1 MB of French-like cp1252 text in lines of about 80 bytes.
struct Corpus {
  std::string text;
  std::vector<std::pair<size_t, int>> lines;  // start, length
  Corpus() {
    // Some literals are split because a hex escape takes in every hex digit after it: in an
    // unsplit "m\xE9decin" the d, e and c would join the escape.
    const char* words[] = {"le",      "m\xE9" "decin", "\xE9tudie", "la",     "c\xF4te",
                           "du",      "c\x9Cur",  "et",       "l'art\xE8re", "pulmonaire",
                           "chez",    "l'enfant", "(voir",    "figure",    "12)",
                           "\xAB" "anatomie\xBB", "\x80",    "fr\xE9quence", "cardiaque;",
                           "syst\xE8me", "nerveux", "v\xE9g\xE9tatif."};
    uint32_t seed = 12345;
    size_t lineStart = 0;
    while (text.size() < kTextBytes) {
      seed = seed * 1103515245u + 12345u;
      // The index comes from the upper bits of the seed, as the low bits of such a generator
      // repeat after short cycles.
      const char* w = words[(seed >> 16) % (sizeof words / sizeof *words)];
      text += w;
      // A line closes once it passes 72 bytes. Before its last word it holds at most 73 bytes,
      // space included, and the longest word has 10, so full lines run from 73 to 83 bytes. No
      // space follows a closing word, so the lines cover the text without gaps and their lengths
      // add up to its size.
      if (text.size() - lineStart > 72) {
        lines.emplace_back(lineStart, static_cast<int>(text.size() - lineStart));
        lineStart = text.size();
      } else {
        text += ' ';
      }
    }
    if (text.size() > lineStart)
      lines.emplace_back(lineStart, static_cast<int>(text.size() - lineStart));
  }
};
const Corpus& corpus() {
  static const Corpus c;
  return c;
}

// Asks the GDI's own face catalogue for the file, so that the anchor opens the font the catalogue
// gives for Arial at this height. The result is empty if no file is found.
std::string arial_path() {
  LOGFONT lf{};
  lf.lfHeight = -kPixelHeight;
  std::strcpy(lf.lfFaceName, "Arial");
  auto r = qv::gdi::FaceCatalog::get().resolve(lf);
  return r.file ? r.file->path : std::string();
}

// The anchor: FreeType with a 256-entry advance cache and cached glyphs.
struct BareFreeType {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  std::array<int, 256> adv{};
  struct G {
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<uint8_t> bits;
  };
  std::array<G, 256> glyphs;
  BareFreeType() {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, arial_path().c_str(), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, kPixelHeight);
    for (int c = 0; c < 256; ++c) {
      // The tables are indexed by cp1252 byte, so the conversion to Unicode and the glyph lookup
      // are paid here and not in the timed loops.
      FT_UInt gi = FT_Get_Char_Index(face, qv::cp1252_to_unicode(static_cast<unsigned char>(c)));
      FT_Fixed a = 0;
      FT_Get_Advance(face, gi, FT_LOAD_NO_HINTING, &a);
      // The advance is 16.16 fixed point; adding one half before the shift rounds it to whole
      // pixels. 8.5 is 0x88000, plus 0x8000 gives 0x90000, which becomes 9.
      adv[c] = static_cast<int>((a + 0x8000) >> 16);
      // A glyph that fails to load or render keeps its zero size: the drawing loop paints nothing
      // for it but still moves the pen.
      if (FT_Load_Glyph(face, gi, FT_LOAD_TARGET_LIGHT) == 0 &&
          FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        G& g = glyphs[c];
        g.left = face->glyph->bitmap_left;
        // FreeType counts bitmap_top upwards from the baseline; the sign is turned because rows
        // count downwards here.
        g.top = -face->glyph->bitmap_top;
        g.w = static_cast<int>(bm.width);
        g.h = static_cast<int>(bm.rows);
        g.bits.resize(size_t(g.w) * size_t(g.h));
        // The bitmap belongs to the face's glyph slot and the next load overwrites it, so it is
        // copied. Rows go one at a time because the pitch can differ from the width.
        for (int y = 0; y < g.h; ++y)
          std::memcpy(g.bits.data() + size_t(y) * g.w, bm.buffer + y * bm.pitch, size_t(g.w));
      }
    }
  }
  ~BareFreeType() {
    // The face goes first, because closing the library would free it as well.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
};
BareFreeType& bare() {
  static BareFreeType b;
  return b;
}

// A memory DC over a 32-bit DIB section with Arial selected.
struct GdiCanvas : qv::bench::DibCanvas {
  HFONT font = nullptr;
  GdiCanvas() : DibCanvas(kCanvasW, kCanvasH) {
    // The negative height asks for a character height of 16 pixels, not a cell height, which
    // matches the pixel size set on the anchor's face.
    font = CreateFont(-kPixelHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_STROKE_PRECIS,
                      CLIP_STROKE_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    SelectObject(dc, font);
    // Only the glyphs are painted, with no background box, as in the anchor's loop.
    SetBkMode(dc, TRANSPARENT);
  }
};
GdiCanvas& canvas() {
  static GdiCanvas c;
  return c;
}

void BM_Measure_BareFreeType(benchmark::State& st) {
  const Corpus& c = corpus();
  // Fetched before the loop, so that loading the font stays out of the timing.
  const int* adv = bare().adv.data();
  for (auto _ : st) {
    long total = 0;
    for (const auto& [start, len] : c.lines) {
      // Unsigned, because accented letters are bytes above 0x7F and would otherwise become
      // negative indices.
      const auto* s = reinterpret_cast<const unsigned char*>(c.text.data() + start);
      long w = 0;
      for (int i = 0; i < len; ++i) w += adv[s[i]];
      total += w;
    }
    benchmark::DoNotOptimize(total);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * int64_t(c.text.size()));
}

void BM_Measure_GetTextExtentPoint32(benchmark::State& st) {
  const Corpus& c = corpus();
  HDC dc = canvas().dc;
  for (auto _ : st) {
    long total = 0;
    for (const auto& [start, len] : c.lines) {
      SIZE sz;
      GetTextExtentPoint32(dc, c.text.data() + start, len, &sz);
      total += sz.cx;
    }
    benchmark::DoNotOptimize(total);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * int64_t(c.text.size()));
}

// Measures the whole text as a single string, so the fixed cost of a call is paid once instead of
// once per line.
void BM_Measure_GetTextExtentPoint32_OneCall(benchmark::State& st) {
  const Corpus& c = corpus();
  HDC dc = canvas().dc;
  for (auto _ : st) {
    SIZE sz;
    GetTextExtentPoint32(dc, c.text.data(), static_cast<int>(c.text.size()), &sz);
    benchmark::DoNotOptimize(sz);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * int64_t(c.text.size()));
}

void BM_Draw_BareFreeType(benchmark::State& st) {
  const Corpus& c = corpus();
  BareFreeType& b = bare();
  std::vector<uint32_t> pixels(size_t(kCanvasW) * kCanvasH, 0xFFFFFFFFu);
  for (auto _ : st) {
    int y = 0;
    for (const auto& [start, len] : c.lines) {
      const auto* s = reinterpret_cast<const unsigned char*>(c.text.data() + start);
      const int baseline = y + 15;
      int pen = 0;
      for (int i = 0; i < len; ++i) {
        const auto& g = b.glyphs[s[i]];
        for (int gy = 0; gy < g.h; ++gy) {
          const int py = baseline + g.top + gy;
          if (py < 0 || py >= kCanvasH) continue;
          for (int gx = 0; gx < g.w; ++gx) {
            const int px = pen + g.left + gx;
            if (px < 0 || px >= kCanvasW) continue;
            const uint32_t a = g.bits[size_t(gy) * g.w + gx];
            uint32_t& d = pixels[size_t(py) * kCanvasW + px];
            // Black ink over grey: one channel is read and the result copied to all three.
            // Coverage 0 keeps the pixel, 255 makes it black, and 128 over white gives 255 * 127 /
            // 255 = 127.
            const uint32_t v = ((d & 0xFF) * (255 - a)) / 255;
            d = v | (v << 8) | (v << 16);
          }
        }
        pen += b.adv[s[i]];
      }
      // The remainder by 239 keeps y at 238 or less, so a 17-pixel line still fits in 256 rows.
      // After 238 comes 255 % 239 = 16, and later lines are painted over earlier ones.
      y = (y + 17) % (kCanvasH - 17);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * int64_t(c.text.size()));
}

void BM_Draw_TextOut(benchmark::State& st) {
  const Corpus& c = corpus();
  HDC dc = canvas().dc;
  for (auto _ : st) {
    int y = 0;
    for (const auto& [start, len] : c.lines) {
      TextOut(dc, 0, y, c.text.data() + start, len);
      // The same steps as in the anchor, so both paint their lines at the same heights.
      y = (y + 17) % (kCanvasH - 17);
    }
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * int64_t(c.text.size()));
}

BENCHMARK(BM_Measure_BareFreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Measure_GetTextExtentPoint32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Measure_GetTextExtentPoint32_OneCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_BareFreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_TextOut)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* a, const char* b) { reporter.PrintRatio(a, b, 40, 28); };
  std::printf("\nRatios to the bare FreeType loops (goal for measuring: <= 2x):\n");
  ratio("BM_Measure_GetTextExtentPoint32", "BM_Measure_BareFreeType");
  ratio("BM_Measure_GetTextExtentPoint32_OneCall", "BM_Measure_BareFreeType");
  ratio("BM_Draw_TextOut", "BM_Draw_BareFreeType");
  benchmark::Shutdown();
  return 0;
}
