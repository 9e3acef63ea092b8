#pragma once
// A realised font: one face at one pixel size and style, with its metrics,
// its advance table and its glyph cache. Instances are shared by every
// HFONT that realises to the same thing (font_cache.h) and used under the
// font lock (font_lock.h).

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/font.h"

namespace qv::gdi {

// A glyph's coverage mask, placed relative to the pen on the baseline.
struct Glyph {
  int left = 0;    // x of the first column from the pen position
  int top = 0;     // y of the first row from the baseline (negative: above)
  int width = 0;
  int height = 0;
  const uint8_t* bits = nullptr;  // width * height coverage values, row by row
};

// Decoration lines, as rows relative to the baseline (positive: below).
struct LineMetrics {
  int underline_top = 1;
  int underline_size = 1;
  int strike_top = -4;
  int strike_size = 1;
};

class FontInstance {
 public:
  virtual ~FontInstance() = default;
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  const TEXTMETRIC& metrics() const { return m_tm; }
  const LineMetrics& lines() const { return m_lines; }
  // GetTextFace.
  const std::string& face_name() const { return m_face; }

  // The advance of every byte in whole pixels; filled on first use (under
  // the font lock), read-only afterwards.
  const int* advances() {
    if (!m_advReady.load(std::memory_order_acquire)) {
      fill_advances(m_adv.data());
      m_advReady.store(true, std::memory_order_release);
    }
    return m_adv.data();
  }
  bool advances_ready() const { return m_advReady.load(std::memory_order_acquire); }
  // The glyph of byte c; rendered on first use and kept.
  const Glyph& glyph(unsigned char c);

 protected:
  FontInstance() = default;
  virtual void fill_advances(int* adv) = 0;
  // Renders byte c: sets g's placement and size and fills bits.
  virtual void render(unsigned char c, Glyph& g, std::vector<uint8_t>& bits) = 0;
  // The metrics every face fills alike: no overhang, a 96 dpi aspect, the
  // byte range 0x20..0xFF, and the style flags of the request.
  void set_common_metrics(const LOGFONT& lf, bool italic);

  TEXTMETRIC m_tm{};
  LineMetrics m_lines;
  std::string m_face;

 private:
  std::array<int, 256> m_adv{};
  std::atomic<bool> m_advReady{false};
  std::array<Glyph, 256> m_glyphs{};
  std::array<std::vector<uint8_t>, 256> m_bits;
  std::bitset<256> m_rendered;
};

struct ResolvedFace;

// The built-in test face (no FreeType; see README.md for its metrics).
std::unique_ptr<FontInstance> make_test_instance(const LOGFONT& lf, const ResolvedFace& rf,
                                                 std::string faceName);
// A FreeType face; null when the file cannot be opened or sized.
std::unique_ptr<FontInstance> make_freetype_instance(const LOGFONT& lf, const ResolvedFace& rf);

// The em height in pixels of a LOGFONT height (0 takes the default size).
constexpr int kDefaultEm = 16;

}  // namespace qv::gdi
