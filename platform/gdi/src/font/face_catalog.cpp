#include "font/face_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace qv::gdi {

namespace {

// Faces the program and the stock fonts ask for, and what stands in for them.
// Liberation is metric-compatible with Arial, Times New Roman and Courier New;
// the humanist faces (Tahoma, Verdana, Comic Sans MS) take DejaVu Sans, whose
// proportions are closest; Standard Symbols PS carries the Symbol encoding.
const std::vector<FaceSubstitute> kSubstitutes = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"News Gothic MT", "Liberation Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Serif", "Liberation Serif"},
    {"Comic Sans MS", "DejaVu Sans"},
    {"System", "Liberation Sans"},
    {"Courier", "Liberation Mono"},
    {"Terminal", "Liberation Mono"},
    {"Helvetica", "Liberation Sans"},
    {"Times", "Liberation Serif"},
    {"Symbol", "Standard Symbols PS"},
};

constexpr const char* kSymbolFace = "Symbol";

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The system's font folders only (no user fonts, no user configuration), so
// every run of an installation sees the same faces; the system's font cache
// keeps the scan fast.
constexpr const char* kFontConfig =
    "<?xml version=\"1.0\"?><fontconfig>"
    "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
    "<cachedir>/var/cache/fontconfig</cachedir>"
    "<cachedir prefix=\"xdg\">fontconfig</cachedir>"
    "</fontconfig>";

std::vector<FontFamily> scan_fontconfig() {
  std::vector<FontFamily> out;
  FcConfig* config = FcConfigCreate();
  if (!config) return out;
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfig),
                                      FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return out;
  }
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                     FC_SPACING, FC_FONTFORMAT, FC_OUTLINE, FC_CHARSET, nullptr);
  FcFontSet* fs = (pat && os) ? FcFontList(config, pat, os) : nullptr;
  std::map<std::string, FontFamily> byLower;
  if (fs) {
    for (int i = 0; i < fs->nfont; ++i) {
      FcPattern* p = fs->fonts[i];
      FcBool outline = FcFalse;
      if (FcPatternGetBool(p, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
      FcChar8* file = nullptr;
      if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      FaceFile f;
      f.path = reinterpret_cast<const char*>(file);
      int v = 0;
      if (FcPatternGetInteger(p, FC_INDEX, 0, &v) == FcResultMatch) f.index = v;
      double d = 0;
      if (FcPatternGetDouble(p, FC_WEIGHT, 0, &d) == FcResultMatch)
        f.weight = static_cast<int>(FcWeightToOpenTypeDouble(d));
      else if (FcPatternGetInteger(p, FC_WEIGHT, 0, &v) == FcResultMatch)
        f.weight = FcWeightToOpenType(v);
      if (FcPatternGetInteger(p, FC_SLANT, 0, &v) == FcResultMatch) f.italic = v != FC_SLANT_ROMAN;
      if (FcPatternGetDouble(p, FC_WIDTH, 0, &d) == FcResultMatch)
        f.width = static_cast<int>(d);
      else if (FcPatternGetInteger(p, FC_WIDTH, 0, &v) == FcResultMatch)
        f.width = v;
      if (FcPatternGetInteger(p, FC_SPACING, 0, &v) == FcResultMatch) f.fixed_pitch = v >= FC_MONO;
      FcChar8* fmt = nullptr;
      f.format = 1;
      if (FcPatternGetString(p, FC_FONTFORMAT, 0, &fmt) == FcResultMatch && fmt) {
        const char* s = reinterpret_cast<const char*>(fmt);
        if (!std::strcmp(s, "TrueType") || !std::strcmp(s, "CFF")) f.format = 2;
        if (!std::strcmp(s, "Type 1")) f.format = 0;
      }
      FcCharSet* cs = nullptr;
      if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
        f.greek = FcCharSetHasChar(cs, 0x03B1) && FcCharSetHasChar(cs, 0x03A9);
        // Symbol fonts put their glyphs at byte codes: nothing beyond Latin-1.
        f.symbol = !FcCharSetHasChar(cs, 0x2013) && !FcCharSetHasChar(cs, 0x2019) &&
                   !FcCharSetHasChar(cs, 0x0152) && !FcCharSetHasChar(cs, 0x0131);
      }
      FcChar8* fam = nullptr;
      for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &fam) == FcResultMatch; ++k) {
        std::string name = reinterpret_cast<const char*>(fam);
        if (name.empty()) continue;
        std::string key;
        for (char c : name) key += ascii_lower(c);
        FontFamily& family = byLower[key];
        if (family.name.empty()) family.name = name;
        family.faces.push_back(f);
      }
    }
    FcFontSetDestroy(fs);
  }
  if (os) FcObjectSetDestroy(os);
  if (pat) FcPatternDestroy(pat);
  FcConfigDestroy(config);
  for (auto& [key, fam] : byLower) {
    std::sort(fam.faces.begin(), fam.faces.end(),
              [](const FaceFile& a, const FaceFile& b) {
                return a.path != b.path ? a.path < b.path : a.index < b.index;
              });
    out.push_back(std::move(fam));
  }
  return out;
}

std::string face_of(const LOGFONT& lf) {
  // A face that fills the whole array without a NUL keeps its first 31 bytes.
  size_t n = 0;
  while (n < LF_FACESIZE - 1 && lf.lfFaceName[n]) ++n;
  return std::string(lf.lfFaceName, n);
}

const FaceSubstitute* find_substitute(std::string_view face) {
  for (const auto& s : kSubstitutes)
    if (face_equals(face, s.face)) return &s;
  return nullptr;
}

BYTE guess_family_bits(std::string_view name, bool fixed) {
  if (fixed) return FF_MODERN;
  auto has = [&](const char* w) {
    std::string lower;
    for (char c : name) lower += ascii_lower(c);
    return lower.find(w) != std::string::npos;
  };
  if (has("symbol")) return FF_DECORATIVE;
  if (has("sans") || has("gothic")) return FF_SWISS;
  if (has("serif") || has("roman") || has("times")) return FF_ROMAN;
  return FF_SWISS;
}

}  // namespace

const std::vector<FaceSubstitute>& face_substitutes() { return kSubstitutes; }

bool face_equals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

FaceCatalog::FaceCatalog(std::vector<FontFamily> families) : m_families(std::move(families)) {}

const FaceCatalog& FaceCatalog::get() {
  static const FaceCatalog catalog(scan_fontconfig());
  return catalog;
}

const FontFamily* FaceCatalog::find(std::string_view name) const {
  for (const auto& f : m_families)
    if (face_equals(f.name, name)) return &f;
  return nullptr;
}

const FaceFile* FaceCatalog::pick(const FontFamily& fam, bool bold, bool italic) const {
  const FaceFile* best = nullptr;
  long bestScore = 0;
  const int target = bold ? FW_BOLD : FW_NORMAL;
  for (const auto& f : fam.faces) {
    // Lexicographic: normal width, slant, weight, file format.
    long score = std::abs(f.width - 100) * 1000000L + (f.italic != italic ? 100000L : 0) +
                 std::abs(f.weight - target) * 10L + (2 - f.format);
    // A face of the wrong weight class cannot be fixed later when it is
    // heavier than asked; a lighter one can be emboldened.
    if (!bold && f.weight >= FW_SEMIBOLD) score += 50000L;
    if (!best || score < bestScore) {
      best = &f;
      bestScore = score;
    }
  }
  return best;
}

ResolvedFace FaceCatalog::resolve(const LOGFONT& lf) const {
  ResolvedFace r;
  const std::string face = face_of(lf);
  r.bold = lf.lfWeight >= FW_SEMIBOLD;
  r.italic = lf.lfItalic != 0;
  const bool symbolSet = lf.lfCharSet == SYMBOL_CHARSET;

  const FontFamily* fam = nullptr;
  bool symbolFace = false;
  if (!face.empty()) {
    if (const FaceSubstitute* s = find_substitute(face)) {
      fam = find(s->family);
      if (fam) {
        r.face_name = s->face;
        symbolFace = face_equals(s->face, kSymbolFace);
      }
    }
    if (!fam && (fam = find(face))) r.face_name = fam->name;
  }
  if (!fam) {
    const BYTE pitch = lf.lfPitchAndFamily & 0x03;
    const BYTE family = lf.lfPitchAndFamily & 0xF0;
    const char* want = "Liberation Sans";
    if (symbolSet) {
      want = "Standard Symbols PS";
      symbolFace = true;
    } else if (pitch == FIXED_PITCH || family == FF_MODERN) {
      want = "Liberation Mono";
    } else if (family == FF_ROMAN) {
      want = "Liberation Serif";
    }
    fam = find(want);
    if (!fam) {
      symbolFace = false;
      fam = find("Liberation Sans");
    }
    if (!fam) fam = find("DejaVu Sans");
    if (!fam && !m_families.empty()) fam = &m_families.front();
    if (fam) r.face_name = fam->name;
  }

  if (fam) {
    r.file = pick(*fam, r.bold, r.italic);
    if (r.file) {
      r.synth_bold = r.bold && r.file->weight < FW_SEMIBOLD;
      r.synth_italic = r.italic && !r.file->italic;
      r.fixed_pitch = r.file->fixed_pitch;
      r.weight = r.synth_bold ? FW_BOLD : (r.file->weight > 0 ? r.file->weight : FW_NORMAL);
    }
  }
  if (!r.file) r.weight = r.bold ? FW_BOLD : FW_NORMAL;

  if (symbolSet || symbolFace) {
    r.encoding = TextEncoding::Symbol;
    r.charset = SYMBOL_CHARSET;
  } else if (lf.lfCharSet == GREEK_CHARSET) {
    r.encoding = TextEncoding::Cp1253;
    r.charset = GREEK_CHARSET;
  } else {
    r.encoding = TextEncoding::Cp1252;
    r.charset = ANSI_CHARSET;
  }
  r.family_bits = (lf.lfPitchAndFamily & 0xF0) ? static_cast<BYTE>(lf.lfPitchAndFamily & 0xF0)
                                               : guess_family_bits(r.face_name, r.fixed_pitch);
  if (symbolFace) r.family_bits = FF_DECORATIVE;
  return r;
}

}  // namespace qv::gdi
