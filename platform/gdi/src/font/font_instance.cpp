#include "font/font_instance.h"

namespace qv::gdi {

const Glyph& FontInstance::glyph(unsigned char c) {
  if (!m_rendered[c]) {
    Glyph& g = m_glyphs[c];
    std::vector<uint8_t>& bits = m_bits[c];
    g = Glyph{};
    bits.clear();
    render(c, g, bits);
    if (g.width <= 0 || g.height <= 0 || bits.size() < size_t(g.width) * size_t(g.height)) {
      g.width = g.height = 0;
      bits.clear();
    }
    g.bits = bits.empty() ? nullptr : bits.data();
    m_rendered[c] = true;
  }
  return m_glyphs[c];
}

void FontInstance::set_common_metrics(const LOGFONT& lf, bool italic) {
  m_tm.tmOverhang = 0;
  m_tm.tmDigitizedAspectX = 96;
  m_tm.tmDigitizedAspectY = 96;
  m_tm.tmFirstChar = 0x20;
  m_tm.tmLastChar = 0xFF;
  m_tm.tmDefaultChar = 0x1F;
  m_tm.tmBreakChar = 0x20;
  m_tm.tmItalic = italic ? 0xFF : 0;
  m_tm.tmUnderlined = lf.lfUnderline ? 0xFF : 0;
  m_tm.tmStruckOut = lf.lfStrikeOut ? 0xFF : 0;
}

}  // namespace qv::gdi
