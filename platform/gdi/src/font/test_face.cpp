// The built-in test face: exact, simple metrics so that layout numbers can be
// computed by hand in tests. With e the height asked for (|lfHeight|, 16 for
// 0): tmHeight = e, ascent = ceil(0.8 e), descent = e - ascent, no leading;
// every byte advances ceil(e / 2) pixels (|lfWidth| when given), one more in
// bold. Glyphs are filled boxes inset by one pixel in the ascent area; the
// space, the no-break space and control characters are blank.

#include <algorithm>
#include <cstdlib>

#include "font/face_catalog.h"
#include "font/font_instance.h"

namespace qv::gdi {

namespace {

constexpr int kMaxHeight = 2048;

class TestInstance final : public FontInstance {
 public:
  TestInstance(const LOGFONT& lf, const ResolvedFace& rf, std::string faceName) {
    long e = lf.lfHeight == 0 ? kDefaultEm : std::labs(lf.lfHeight);
    e = std::clamp(e, 1L, long{kMaxHeight});
    const int em = static_cast<int>(e);
    m_ascent = (4 * em + 4) / 5;
    int adv = lf.lfWidth != 0 ? static_cast<int>(std::min(std::labs(lf.lfWidth), long{kMaxHeight}))
                              : (em + 1) / 2;
    if (rf.bold) ++adv;
    m_advance = adv;

    m_face = std::move(faceName);
    m_tm.tmHeight = em;
    m_tm.tmAscent = m_ascent;
    m_tm.tmDescent = em - m_ascent;
    m_tm.tmInternalLeading = 0;
    m_tm.tmExternalLeading = 0;
    m_tm.tmAveCharWidth = adv;
    m_tm.tmMaxCharWidth = adv;
    m_tm.tmWeight = rf.bold ? FW_BOLD : FW_NORMAL;
    set_common_metrics(lf, rf.italic);
    // Fixed pitch: TMPF_FIXED_PITCH stays clear.
    m_tm.tmPitchAndFamily = static_cast<BYTE>(rf.family_bits | TMPF_VECTOR | TMPF_TRUETYPE);
    m_tm.tmCharSet = rf.charset;

    const int t = 1 + em / 32;
    m_lines.underline_top = 0;
    m_lines.underline_size = t;
    m_lines.strike_top = m_ascent / 2 - m_ascent;
    m_lines.strike_size = t;
  }

 protected:
  void fill_advances(int* adv) override { std::fill(adv, adv + 256, m_advance); }

  void render(unsigned char c, Glyph& g, std::vector<uint8_t>& bits) override {
    if (c <= 0x20 || c == 0xA0) return;
    g.left = 1;
    g.width = m_advance - 2;
    g.top = 1 - m_ascent;
    g.height = m_ascent - 2;
    if (g.width <= 0 || g.height <= 0) return;
    bits.assign(size_t(g.width) * size_t(g.height), 255);
  }

 private:
  int m_ascent = 0;
  int m_advance = 0;
};

}  // namespace

std::unique_ptr<FontInstance> make_test_instance(const LOGFONT& lf, const ResolvedFace& rf,
                                                 std::string faceName) {
  return std::make_unique<TestInstance>(lf, rf, std::move(faceName));
}

}  // namespace qv::gdi
