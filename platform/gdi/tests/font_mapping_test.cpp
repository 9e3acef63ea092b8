// Font objects and face mapping: the substitution table, styles, the
// Symbol and Greek character sets, LOGFONT round trips and enumeration.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "font/encoding.h"
#include "font/face_catalog.h"
#include "font_test_util.h"

using fonttest::Canvas;
using fonttest::FontSpec;
using fonttest::Selected;
using fonttest::TestFace;
using qv::gdi::FaceCatalog;
using qv::gdi::TextEncoding;

namespace {

LOGFONT logfont(const char* face, int weight = FW_NORMAL, bool italic = false,
                int charset = ANSI_CHARSET, int pitchFamily = 0) {
  LOGFONT lf{};
  lf.lfHeight = -16;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchFamily);
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

std::string file_name(const qv::gdi::ResolvedFace& r) {
  if (!r.file) return "";
  auto p = r.file->path.rfind('/');
  return r.file->path.substr(p + 1);
}

TEST(FontMapping, SubstitutionTable) {
  struct Case {
    const char* face;
    int weight;
    bool italic;
    const char* file;
    const char* name;
  };
  const Case cases[] = {
      {"Arial", FW_NORMAL, false, "LiberationSans-Regular.ttf", "Arial"},
      {"arial", FW_BOLD, false, "LiberationSans-Bold.ttf", "Arial"},
      {"Arial", FW_NORMAL, true, "LiberationSans-Italic.ttf", "Arial"},
      {"Arial", FW_BOLD, true, "LiberationSans-BoldItalic.ttf", "Arial"},
      {"Times New Roman", FW_NORMAL, false, "LiberationSerif-Regular.ttf", "Times New Roman"},
      {"Courier New", FW_NORMAL, false, "LiberationMono-Regular.ttf", "Courier New"},
      {"News Gothic MT", FW_NORMAL, false, "LiberationSans-Regular.ttf", "News Gothic MT"},
      {"News Gothic MT", 700, false, "LiberationSans-Bold.ttf", "News Gothic MT"},
      {"MS Sans Serif", FW_NORMAL, false, "LiberationSans-Regular.ttf", "MS Sans Serif"},
      {"Tahoma", FW_NORMAL, false, "DejaVuSans.ttf", "Tahoma"},
      {"Verdana", FW_BOLD, false, "DejaVuSans-Bold.ttf", "Verdana"},
      {"Comic Sans MS", FW_NORMAL, false, "DejaVuSans.ttf", "Comic Sans MS"},
      {"Symbol", FW_NORMAL, false, "StandardSymbolsPS.otf", "Symbol"},
      // Installed families are found by their own name.
      {"DejaVu Serif", FW_NORMAL, false, "DejaVuSerif.ttf", "DejaVu Serif"},
      // Unknown faces fall back by pitch and family.
      {"No Such Face", FW_NORMAL, false, "LiberationSans-Regular.ttf", "Liberation Sans"},
      {"", FW_NORMAL, false, "LiberationSans-Regular.ttf", "Liberation Sans"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.face);
    auto r = FaceCatalog::get().resolve(logfont(k.face, k.weight, k.italic));
    EXPECT_EQ(file_name(r), k.file);
    EXPECT_EQ(r.face_name, k.name);
    EXPECT_FALSE(r.synth_bold);
    EXPECT_FALSE(r.synth_italic);
  }
  auto roman = FaceCatalog::get().resolve(logfont("Unknown", FW_NORMAL, false, 0, FF_ROMAN));
  EXPECT_EQ(file_name(roman), "LiberationSerif-Regular.ttf");
  auto fixed = FaceCatalog::get().resolve(logfont("Unknown", FW_NORMAL, false, 0, FIXED_PITCH));
  EXPECT_EQ(file_name(fixed), "LiberationMono-Regular.ttf");
  auto sym = FaceCatalog::get().resolve(logfont("Unknown", FW_NORMAL, false, SYMBOL_CHARSET));
  EXPECT_EQ(file_name(sym), "StandardSymbolsPS.otf");
  EXPECT_EQ(sym.encoding, TextEncoding::Symbol);
}

TEST(FontMapping, BoldFromWeightSixHundred) {
  EXPECT_TRUE(FaceCatalog::get().resolve(logfont("Arial", 600)).bold);
  EXPECT_FALSE(FaceCatalog::get().resolve(logfont("Arial", 599)).bold);
  // Symbol has no bold or italic face: both are synthesised.
  auto r = FaceCatalog::get().resolve(logfont("Symbol", FW_BOLD, true));
  EXPECT_TRUE(r.synth_bold);
  EXPECT_TRUE(r.synth_italic);
  EXPECT_EQ(r.weight, FW_BOLD);
}

TEST(FontMapping, SyntheticBoldWidensAndDraws) {
  TestFace off(false);
  Canvas c(100, 40);
  int regular = 0, bold = 0;
  {
    FontSpec s;
    s.face = "Symbol";
    Selected f(c.dc(), s);
    GetCharWidth32(c.dc(), 'a', 'a', &regular);
  }
  {
    FontSpec s;
    s.face = "Symbol";
    s.weight = FW_BOLD;
    s.italic = true;
    Selected f(c.dc(), s);
    GetCharWidth32(c.dc(), 'a', 'a', &bold);
    EXPECT_TRUE(TextOut(c.dc(), 2, 2, "abc", 3));
  }
  EXPECT_EQ(bold, regular + 1);
  EXPECT_GT(c.inked(0, 0, 100, 40), 20);
}

TEST(FontMapping, EncodingTables) {
  using qv::gdi::decode_byte;
  EXPECT_EQ(decode_byte(TextEncoding::Cp1252, 0x80), U'\u20AC');
  EXPECT_EQ(decode_byte(TextEncoding::Cp1252, 0xE9), U'\u00E9');
  EXPECT_EQ(decode_byte(TextEncoding::Cp1253, 0xC1), U'\u0391');
  EXPECT_EQ(decode_byte(TextEncoding::Cp1253, 0xE1), U'\u03B1');
  EXPECT_EQ(decode_byte(TextEncoding::Cp1253, 0xF9), U'\u03C9');
  EXPECT_EQ(decode_byte(TextEncoding::Cp1253, 0xA2), U'\u0386');
  EXPECT_EQ(decode_byte(TextEncoding::Cp1253, 0xD2), 0u);
  EXPECT_EQ(decode_byte(TextEncoding::Cp1253, 0xFF), 0u);
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, 'a'), U'\u03B1');
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, 'W'), U'\u03A9');
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, 'p'), U'\u03C0');
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, 0xA5), U'\u221E');
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, 0xB3), U'\u2265');
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, 0xD6), U'\u221A');
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, 0xE5), U'\u2211');
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, 0xF2), U'\u222B');
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, '0'), U'0');
  EXPECT_EQ(decode_byte(TextEncoding::Symbol, 0x90), 0u);
}

// Advance in whole pixels of a glyph of a font file at ppem, straight from
// FreeType, as the oracle of the mapped widths.
class FreeTypeOracle {
 public:
  FreeTypeOracle() { FT_Init_FreeType(&m_lib); }
  ~FreeTypeOracle() { FT_Done_FreeType(m_lib); }
  int advance(const std::string& path, int ppem, FT_ULong code, bool byGlyphName = false,
              const char* glyphName = nullptr) {
    FT_Face face = nullptr;
    if (FT_New_Face(m_lib, path.c_str(), 0, &face) != 0) return -1;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
    FT_UInt g = byGlyphName ? FT_Get_Name_Index(face, glyphName) : FT_Get_Char_Index(face, code);
    FT_Fixed a = 0;
    int result = -1;
    if (g && FT_Get_Advance(face, g, FT_LOAD_NO_HINTING, &a) == 0)
      result = static_cast<int>((a + 0x8000) >> 16);
    FT_Done_Face(face);
    return result;
  }

 private:
  FT_Library m_lib = nullptr;
};

TEST(FontMapping, SymbolCharsetGivesSymbolGlyphs) {
  TestFace off(false);
  Canvas c(10, 10);
  FreeTypeOracle ft;
  const auto symbolFile = FaceCatalog::get().resolve(logfont("Symbol")).file;
  ASSERT_NE(symbolFile, nullptr);
  FontSpec s;
  s.face = "Symbol";
  s.charset = SYMBOL_CHARSET;
  s.height = -20;
  Selected f(c.dc(), s);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc(), &tm);
  EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
  struct G {
    unsigned char byte;
    const char* name;
  };
  const G glyphs[] = {{'a', "alpha"},     {'b', "beta"},     {'W', "Omega"},
                      {'p', "pi"},        {0xA5, "infinity"}, {0xB3, "greaterequal"},
                      {0xD6, "radical"},  {0xE5, "summation"}, {0xF2, "integral"}};
  for (const auto& g : glyphs) {
    int w = 0;
    GetCharWidth32(c.dc(), g.byte, g.byte, &w);
    EXPECT_EQ(w, ft.advance(symbolFile->path, 20, 0, true, g.name)) << g.name;
  }
  char face[LF_FACESIZE];
  GetTextFace(c.dc(), sizeof face, face);
  EXPECT_STREQ(face, "Symbol");
}

TEST(FontMapping, SymbolCharsetOnATextFaceUsesTheUnicodeTable) {
  TestFace off(false);
  Canvas c(10, 10);
  FreeTypeOracle ft;
  const auto arial = FaceCatalog::get().resolve(logfont("Arial")).file;
  ASSERT_NE(arial, nullptr);
  FontSpec s;
  s.charset = SYMBOL_CHARSET;
  s.height = -20;
  Selected f(c.dc(), s);
  int w[2];
  GetCharWidth32(c.dc(), 'a', 'b', w);
  EXPECT_EQ(w[0], ft.advance(arial->path, 20, 0x03B1));
  EXPECT_EQ(w[1], ft.advance(arial->path, 20, 0x03B2));
}

TEST(FontMapping, GreekCharsetGoesThroughCp1253) {
  TestFace off(false);
  Canvas c(10, 10);
  FreeTypeOracle ft;
  const auto arial = FaceCatalog::get().resolve(logfont("Arial")).file;
  FontSpec s;
  s.charset = GREEK_CHARSET;
  s.height = -20;
  Selected f(c.dc(), s);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc(), &tm);
  EXPECT_EQ(tm.tmCharSet, GREEK_CHARSET);
  int w[3];
  GetCharWidth32(c.dc(), 0xC1, 0xC3, w);  // Alpha, Beta, Gamma
  EXPECT_EQ(w[0], ft.advance(arial->path, 20, 0x0391));
  EXPECT_EQ(w[2], ft.advance(arial->path, 20, 0x0393));
  int omega = 0;
  GetCharWidth32(c.dc(), 0xF9, 0xF9, &omega);
  EXPECT_EQ(omega, ft.advance(arial->path, 20, 0x03C9));
}

TEST(FontMapping, LogFontRoundTripAndLongFaceNames) {
  LOGFONT lf = logfont("Times New Roman", FW_SEMIBOLD, true, GREEK_CHARSET, FF_ROMAN);
  lf.lfHeight = 23;
  lf.lfEscapement = 900;
  lf.lfOrientation = 900;
  lf.lfUnderline = 1;
  lf.lfQuality = ANTIALIASED_QUALITY;
  HFONT h = CreateFontIndirect(&lf);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetObjectType(h), static_cast<DWORD>(OBJ_FONT));
  EXPECT_EQ(GetObject(h, 0, nullptr), static_cast<int>(sizeof(LOGFONT)));
  LOGFONT back{};
  EXPECT_EQ(GetObject(h, sizeof back, &back), static_cast<int>(sizeof(LOGFONT)));
  EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
  EXPECT_TRUE(DeleteObject(h));
  EXPECT_EQ(GetObject(h, sizeof back, &back), 0);

  // A face that fills the whole array keeps its first 31 characters.
  LOGFONT longFace{};
  std::memset(longFace.lfFaceName, 'x', LF_FACESIZE);
  h = CreateFontIndirect(&longFace);
  GetObject(h, sizeof back, &back);
  EXPECT_EQ(std::string(back.lfFaceName), std::string(31, 'x'));
  DeleteObject(h);
  h = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                 "A face name much longer than thirty-one characters");
  GetObject(h, sizeof back, &back);
  EXPECT_EQ(std::string(back.lfFaceName), "A face name much longer than th");
  DeleteObject(h);
}

TEST(FontMapping, StockFonts) {
  HGDIOBJ sys = GetStockObject(SYSTEM_FONT);
  ASSERT_NE(sys, nullptr);
  EXPECT_TRUE(DeleteObject(sys));  // ignored
  LOGFONT lf{};
  EXPECT_EQ(GetObject(sys, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "System");
  ASSERT_TRUE(GetObject(GetStockObject(ANSI_VAR_FONT), sizeof lf, &lf));
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  ASSERT_TRUE(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf));
  EXPECT_EQ(lf.lfHeight, -11);
}

TEST(FontMapping, DeletedSelectedFontFallsBackToSystemFont) {
  TestFace on;
  Canvas c(10, 10);
  FontSpec s;
  s.height = -40;
  HFONT h = fonttest::make_font(s);
  HGDIOBJ old = SelectObject(c.dc(), h);
  EXPECT_EQ(fonttest::extent(c.dc(), "a").cx, 20);
  DeleteObject(h);
  EXPECT_EQ(fonttest::extent(c.dc(), "a").cx, 9);  // the bold 16-pixel system font
  SelectObject(c.dc(), old);
}

TEST(FontMapping, AFontDeletedOnAnotherThreadCannotBeSelected) {
  // SelectObject remembers the fonts this thread checked last.
  Canvas c(10, 10);
  HFONT h = fonttest::make_font(FontSpec{});
  HGDIOBJ old = SelectObject(c.dc(), h);
  ASSERT_NE(old, nullptr);
  SelectObject(c.dc(), old);
  std::thread([h] { EXPECT_TRUE(DeleteObject(h)); }).join();
  EXPECT_EQ(SelectObject(c.dc(), h), nullptr);
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_FONT), old);
}

struct EnumResult {
  std::vector<std::string> faces;
  std::vector<std::string> styles;
  std::set<int> charsets;
  int stop_after = -1;
};

int CALLBACK collect(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM lp) {
  auto* r = reinterpret_cast<EnumResult*>(lp);
  const auto* elf = reinterpret_cast<const ENUMLOGFONTEX*>(lf);
  const auto* ntm = reinterpret_cast<const NEWTEXTMETRICEX*>(tm);
  EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
  EXPECT_EQ(ntm->ntmTm.tmCharSet, lf->lfCharSet);
  r->faces.push_back(lf->lfFaceName);
  r->styles.push_back(reinterpret_cast<const char*>(elf->elfStyle));
  r->charsets.insert(lf->lfCharSet);
  if (r->stop_after >= 0 && static_cast<int>(r->faces.size()) >= r->stop_after) return 0;
  return 1;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(FontMapping, EnumerationListsFamiliesAndSubstitutes) {
  Canvas c(4, 4);
  EnumResult all;
  EXPECT_EQ(EnumFontFamilies(c.dc(), nullptr, collect, reinterpret_cast<LPARAM>(&all)), 1);
  for (const char* f : {"Arial", "News Gothic MT", "Times New Roman", "Symbol", "Tahoma",
                        "Liberation Sans", "DejaVu Sans"})
    EXPECT_TRUE(contains(all.faces, f)) << f;
  EXPECT_FALSE(contains(all.faces, "No Such Face"));

  EnumResult arial;
  EnumFontFamilies(c.dc(), "Arial", collect, reinterpret_cast<LPARAM>(&arial));
  EXPECT_EQ(arial.styles, (std::vector<std::string>{"Regular", "Bold", "Italic", "Bold Italic"}));

  EnumResult none;
  EXPECT_EQ(EnumFontFamilies(c.dc(), "No Such Face", collect, reinterpret_cast<LPARAM>(&none)), 1);
  EXPECT_TRUE(none.faces.empty());

  EnumResult stop;
  stop.stop_after = 2;
  EXPECT_EQ(EnumFontFamilies(c.dc(), nullptr, collect, reinterpret_cast<LPARAM>(&stop)), 0);
  EXPECT_EQ(stop.faces.size(), 2u);
}

TEST(FontMapping, EnumerationExByCharset) {
  Canvas c(4, 4);
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "Arial");
  EnumResult arial;
  EnumFontFamiliesEx(c.dc(), &lf, collect, reinterpret_cast<LPARAM>(&arial), 0);
  EXPECT_TRUE(arial.charsets.count(ANSI_CHARSET));
  EXPECT_TRUE(arial.charsets.count(GREEK_CHARSET));

  std::strcpy(lf.lfFaceName, "Symbol");
  EnumResult symbol;
  EnumFontFamiliesEx(c.dc(), &lf, collect, reinterpret_cast<LPARAM>(&symbol), 0);
  EXPECT_EQ(symbol.charsets, (std::set<int>{SYMBOL_CHARSET}));

  lf.lfFaceName[0] = 0;
  lf.lfCharSet = GREEK_CHARSET;
  EnumResult greek;
  EnumFontFamiliesEx(c.dc(), &lf, collect, reinterpret_cast<LPARAM>(&greek), 0);
  EXPECT_TRUE(contains(greek.faces, "Arial"));
  EXPECT_FALSE(contains(greek.faces, "Symbol"));
  EXPECT_EQ(greek.charsets, (std::set<int>{GREEK_CHARSET}));
}

}  // namespace
