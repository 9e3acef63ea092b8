// Fonts realised through FreeType, with Windows' TrueType metrics: the cell
// is the OS/2 table's usWinAscent + usWinDescent; a negative LOGFONT height is
// the em, a positive one the cell. Advances are the unhinted advances rounded
// to whole pixels, so a run's width is the sum of its characters' widths.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "font/encoding.h"
#include "font/face_catalog.h"
#include "font/font_instance.h"
#include "font/font_lock.h"

namespace qv::gdi {

namespace {

constexpr long kMaxHeight = 2048;

int round_px(double v) { return static_cast<int>(std::lround(v)); }

// A face whose characters are addressed by their Symbol byte codes (a
// Microsoft symbol cmap, or a Unicode cmap that puts "alpha" at 'a').
bool byte_coded_symbol_face(FT_Face face, bool& msSymbol) {
  msSymbol = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
  if (msSymbol) return true;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return false;
  if (!FT_HAS_GLYPH_NAMES(face)) return false;
  FT_UInt g = FT_Get_Char_Index(face, 'a');
  char name[32] = {};
  if (!g || FT_Get_Glyph_Name(face, g, name, sizeof name) != 0) return false;
  return std::strcmp(name, "alpha") == 0;
}

class FreeTypeInstance final : public FontInstance {
 public:
  FreeTypeInstance(FT_Face face, const LOGFONT& lf, const ResolvedFace& rf) : m_ft(face) {
    init_face(lf, rf);
  }
  ~FreeTypeInstance() override { FT_Done_Face(m_ft); }

  bool ok() const { return m_ok; }

 protected:
  void fill_advances(int* adv) override {
    for (int c = 0; c < 256; ++c) {
      FT_Fixed a = 0;
      if (FT_Get_Advance(m_ft, m_gid[c], FT_LOAD_NO_HINTING, &a) != 0) a = 0;
      adv[c] = static_cast<int>((a + 0x8000) >> 16) + m_boldPx;
    }
  }

  void render(unsigned char c, Glyph& g, std::vector<uint8_t>& bits) override {
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (m_mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(m_ft, m_gid[c], flags) != 0) return;
    FT_GlyphSlot slot = m_ft->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (m_boldStrength) FT_Outline_EmboldenXY(&slot->outline, m_boldStrength, 0);
      if (m_synthItalic) {
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
      }
    }
    if (FT_Render_Glyph(slot, m_mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0 || !bm.buffer) return;
    g.left = slot->bitmap_left;
    g.top = -slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    bits.assign(size_t(g.width) * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      uint8_t* out = bits.data() + size_t(y) * size_t(g.width);
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (int x = 0; x < g.width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        if (bm.num_grays == 256) {
          std::memcpy(out, row, size_t(g.width));
        } else {
          const int maxv = std::max(1, bm.num_grays - 1);
          for (int x = 0; x < g.width; ++x) out[x] = static_cast<uint8_t>(row[x] * 255 / maxv);
        }
      } else {
        bits.clear();
        g.width = g.height = 0;
        return;
      }
    }
  }

 private:
  void init_face(const LOGFONT& lf, const ResolvedFace& rf) {
    FT_Face face = m_ft;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return;
    const double upem = face->units_per_EM;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea =
        static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    double winA = 0, winD = 0;
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      winA = os2->usWinAscent;
      winD = os2->usWinDescent;
    } else {
      winA = face->ascender;
      winD = -face->descender;
    }
    if (winA + winD <= 0) {
      winA = upem * 0.8;
      winD = upem * 0.2;
    }

    long h = lf.lfHeight == 0 ? -kDefaultEm : lf.lfHeight;
    h = std::clamp(h, -kMaxHeight, kMaxHeight);
    int ascent, descent, ppem;
    if (h < 0) {
      ppem = static_cast<int>(-h);
      ascent = round_px(winA * ppem / upem);
      descent = round_px(winD * ppem / upem);
    } else {
      ppem = std::max(1, round_px(h * upem / (winA + winD)));
      ascent = round_px(winA * h / (winA + winD));
      descent = static_cast<int>(h) - ascent;
    }
    m_ppem = ppem;
    const double yscale = ppem / upem;

    double xppem = ppem;
    if (lf.lfWidth != 0) {
      const double avgUnits =
          (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : upem / 2;
      const double natural = avgUnits * yscale;
      xppem = std::clamp(ppem * std::min(std::labs(lf.lfWidth), kMaxHeight) / natural, 1.0,
                         double(kMaxHeight) * 4);
    }
    if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(xppem * 64)), ppem * 64, 72,
                         72) != 0)
      return;
    const double xscale = xppem / upem;

    // Glyph of every byte.
    bool msSymbol = false;
    const bool byteCoded = byte_coded_symbol_face(face, msSymbol);
    if (!byteCoded) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    for (int b = 0; b < 256; ++b) {
      FT_UInt g = 0;
      if (byteCoded) {
        if (msSymbol) g = FT_Get_Char_Index(face, 0xF000 + b);
        if (!g && b >= 0x20) g = FT_Get_Char_Index(face, b);
      } else {
        const char32_t u = decode_byte(rf.encoding, static_cast<unsigned char>(b));
        if (u) g = FT_Get_Char_Index(face, u);
      }
      m_gid[b] = g;
    }

    m_synthItalic = rf.synth_italic;
    if (rf.synth_bold) {
      m_boldPx = std::max(1, ppem / 24);
      m_boldStrength = m_boldPx * 64;
    }
    m_mono = lf.lfQuality == NONANTIALIASED_QUALITY;

    m_face = rf.face_name;
    m_tm.tmHeight = ascent + descent;
    m_tm.tmAscent = ascent;
    m_tm.tmDescent = descent;
    m_tm.tmInternalLeading = std::max(0, ascent + descent - ppem);
    int ext = 0;
    if (os2 && hhea && os2->version != 0xFFFF) {
      const double gap = hhea->Line_Gap - ((winA + winD) - (hhea->Ascender - hhea->Descender));
      ext = std::max(0, round_px(gap * yscale));
    }
    m_tm.tmExternalLeading = ext;
    int avg = 0;
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) avg = round_px(os2->xAvgCharWidth * xscale);
    if (avg <= 0) {
      FT_Fixed a = 0;
      if (FT_Get_Advance(face, FT_Get_Char_Index(face, 'x'), FT_LOAD_NO_HINTING, &a) == 0)
        avg = static_cast<int>((a + 0x8000) >> 16);
    }
    m_tm.tmAveCharWidth = std::max(1, avg) + m_boldPx;
    m_tm.tmMaxCharWidth =
        static_cast<int>(std::ceil(face->max_advance_width * xscale)) + m_boldPx;
    m_tm.tmWeight = rf.weight;
    set_common_metrics(lf, rf.italic);
    BYTE pitch = FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH;
    m_tm.tmPitchAndFamily = static_cast<BYTE>(rf.family_bits | pitch | TMPF_VECTOR |
                                              (FT_IS_SFNT(face) ? TMPF_TRUETYPE : 0));
    m_tm.tmCharSet = byteCoded ? SYMBOL_CHARSET : rf.charset;

    // Decorations.
    int ut = std::max(1, round_px(face->underline_thickness * yscale));
    double uc = -face->underline_position * yscale;
    int utop = round_px(uc - ut / 2.0);
    utop = std::max(utop, 1);
    if (utop + ut > descent) utop = std::max(0, descent - ut);
    m_lines.underline_top = utop;
    m_lines.underline_size = ut;
    double spos = ascent * 0.3 / yscale, ssize = face->underline_thickness;
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
      spos = os2->yStrikeoutPosition;
      ssize = os2->yStrikeoutSize;
    }
    m_lines.strike_size = std::max(1, round_px(ssize * yscale));
    m_lines.strike_top = -round_px(spos * yscale);

    m_ok = true;
  }

  FT_Face m_ft;
  std::array<FT_UInt, 256> m_gid{};
  int m_ppem = 0;
  int m_boldPx = 0;
  FT_Pos m_boldStrength = 0;
  bool m_synthItalic = false;
  bool m_mono = false;
  bool m_ok = false;
};

}  // namespace

std::unique_ptr<FontInstance> make_freetype_instance(const LOGFONT& lf, const ResolvedFace& rf) {
  FT_Library lib = ft_library();
  if (!lib || !rf.file) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, rf.file->path.c_str(), rf.file->index, &face) != 0 || !face) return nullptr;
  auto inst = std::make_unique<FreeTypeInstance>(face, lf, rf);
  if (!inst->ok()) return nullptr;
  return inst;
}

}  // namespace qv::gdi
