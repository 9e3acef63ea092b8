#pragma once
// The installed font families (from fontconfig) and the mapping of a
// LOGFONT's face name, weight, slant and character set to one font file.

#include <string>
#include <string_view>
#include <vector>

#include "font/encoding.h"
#include "gdi/font.h"

namespace qv::gdi {

// One font file (or one face of a collection) of an installed family.
struct FaceFile {
  std::string path;
  int index = 0;
  int weight = FW_NORMAL;  // OpenType scale
  bool italic = false;
  bool fixed_pitch = false;
  int width = 100;   // fontconfig width, 100 = normal
  int format = 0;    // preference: 2 TrueType/CFF, 1 other, 0 Type 1
  bool greek = false;  // has the Greek letters (GREEK_CHARSET)
  bool symbol = false; // addressed by Symbol byte codes (no Latin letters)
};

struct FontFamily {
  std::string name;
  std::vector<FaceFile> faces;
};

// A declared substitution: a Windows face name and the installed family
// that stands in for it.
struct FaceSubstitute {
  const char* face;
  const char* family;
};
// The declared table, in lookup order.
const std::vector<FaceSubstitute>& face_substitutes();

// What a LOGFONT resolves to.
struct ResolvedFace {
  const FaceFile* file = nullptr;  // null when nothing is installed at all
  std::string face_name;           // GetTextFace
  bool bold = false;               // weight >= FW_SEMIBOLD requested
  bool italic = false;
  bool synth_bold = false;         // the file is lighter than asked
  bool synth_italic = false;       // the file is upright
  TextEncoding encoding = TextEncoding::Cp1252;
  BYTE charset = ANSI_CHARSET;     // tmCharSet
  BYTE family_bits = FF_SWISS;     // FF_* of tmPitchAndFamily
  bool fixed_pitch = false;
  int weight = FW_NORMAL;          // tmWeight
};

class FaceCatalog {
 public:
  // The process-wide catalogue, scanned from fontconfig on first use.
  static const FaceCatalog& get();

  // The installed family of that name (case-insensitive), or null.
  const FontFamily* find(std::string_view name) const;
  const std::vector<FontFamily>& families() const { return m_families; }

  ResolvedFace resolve(const LOGFONT& lf) const;

  // Builds a catalogue from given families (tests); get() uses fontconfig.
  explicit FaceCatalog(std::vector<FontFamily> families);

 private:
  const FaceFile* pick(const FontFamily& fam, bool bold, bool italic) const;

  std::vector<FontFamily> m_families;
};

// Case-insensitive ASCII comparison of face names.
bool face_equals(std::string_view a, std::string_view b);

}  // namespace qv::gdi
