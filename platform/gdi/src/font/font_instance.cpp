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

}  // namespace qv::gdi
