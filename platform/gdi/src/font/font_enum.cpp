// EnumFontFamilies and EnumFontFamiliesEx over the installed families and the
// declared substitution names (which stand for their substitutes' styles).

#include <cstring>
#include <string>
#include <vector>

#include "base/winerror.h"
#include "font/face_catalog.h"
#include "font/font_lock.h"
#include "font/font_object.h"

namespace {

using qv::gdi::FaceCatalog;
using qv::gdi::FontFamily;

struct Entry {
  std::string name;
  const FontFamily* family;
};

std::vector<Entry> entries(const FaceCatalog& cat) {
  std::vector<Entry> out;
  for (const auto& s : qv::gdi::face_substitutes())
    if (const FontFamily* f = cat.find(s.family)) out.push_back(Entry{s.face, f});
  for (const auto& f : cat.families()) {
    bool dup = false;
    for (const auto& e : out) dup = dup || qv::gdi::face_equals(e.name, f.name);
    if (!dup) out.push_back(Entry{f.name, &f});
  }
  return out;
}

struct Style {
  bool bold;
  bool italic;
};

// The distinct regular/bold/italic styles of a family, regular first.
std::vector<Style> styles(const FontFamily& f) {
  std::vector<Style> out;
  for (int k = 0; k < 4; ++k) {
    const Style s{(k & 1) != 0, (k & 2) != 0};
    for (const auto& file : f.faces) {
      if (file.width != 100) continue;
      if ((file.weight >= FW_SEMIBOLD) == s.bold && file.italic == s.italic) {
        out.push_back(s);
        break;
      }
    }
  }
  if (out.empty()) out.push_back(Style{false, false});
  return out;
}

bool is_symbol(const FontFamily& f) {
  for (const auto& file : f.faces)
    if (file.symbol) return true;
  return false;
}
bool has_greek(const FontFamily& f) {
  for (const auto& file : f.faces)
    if (file.greek) return true;
  return false;
}

const char* style_name(const Style& s) {
  if (s.bold && s.italic) return "Bold Italic";
  if (s.bold) return "Bold";
  if (s.italic) return "Italic";
  return "Regular";
}

const char* script_name(BYTE charset) {
  switch (charset) {
    case SYMBOL_CHARSET: return "Symbol";
    case GREEK_CHARSET: return "Greek";
    default: return "Western";
  }
}

void copy_text(BYTE* dst, size_t size, const std::string& s) {
  const size_t n = std::min(s.size(), size - 1);
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

// One callback. Returns the callback's result, or 0 after a failure to
// realise the font (last error set).
int call(FONTENUMPROC proc, LPARAM lParam, const Entry& e, const Style& st, BYTE charset,
         bool& failed) {
  LOGFONT lf{};
  lf.lfHeight = -qv::gdi::kDefaultEm;
  lf.lfWeight = st.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = st.italic ? 1 : 0;
  lf.lfCharSet = charset;
  std::strncpy(lf.lfFaceName, e.name.c_str(), LF_FACESIZE - 1);
  auto inst = qv::gdi::instance_for(lf, qv::gdi::test_font_enabled());
  if (!inst) {
    failed = true;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const TEXTMETRIC& tm = inst->metrics();

  ENUMLOGFONTEX elf{};
  elf.elfLogFont = lf;
  elf.elfLogFont.lfHeight = tm.tmHeight;
  elf.elfLogFont.lfWidth = tm.tmAveCharWidth;
  elf.elfLogFont.lfCharSet = tm.tmCharSet;
  elf.elfLogFont.lfOutPrecision = OUT_STROKE_PRECIS;
  elf.elfLogFont.lfClipPrecision = CLIP_STROKE_PRECIS;
  elf.elfLogFont.lfQuality = DRAFT_QUALITY;
  const bool variable = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
  elf.elfLogFont.lfPitchAndFamily =
      static_cast<BYTE>((variable ? VARIABLE_PITCH : FIXED_PITCH) | (tm.tmPitchAndFamily & 0xF0));
  std::string full = e.name;
  if (st.bold || st.italic) full += std::string(" ") + style_name(st);
  copy_text(elf.elfFullName, sizeof elf.elfFullName, full);
  copy_text(elf.elfStyle, sizeof elf.elfStyle, style_name(st));
  copy_text(elf.elfScript, sizeof elf.elfScript, script_name(tm.tmCharSet));

  NEWTEXTMETRICEX ntm{};
  NEWTEXTMETRIC& n = ntm.ntmTm;
  static_cast<TEXTMETRIC&>(n) = tm;
  n.ntmFlags = (st.italic ? NTM_ITALIC : 0) | (st.bold ? NTM_BOLD : 0) |
               (!st.bold && !st.italic ? NTM_REGULAR : 0);
  n.ntmSizeEM = static_cast<UINT>(qv::gdi::kDefaultEm);
  n.ntmCellHeight = static_cast<UINT>(tm.tmHeight);
  n.ntmAvgWidth = static_cast<UINT>(tm.tmAveCharWidth);
  ntm.ntmFontSig.fsCsb[0] = tm.tmCharSet == SYMBOL_CHARSET   ? 0x80000000u
                            : tm.tmCharSet == GREEK_CHARSET ? 0x00000008u
                                                            : 0x00000001u;

  // As on Windows, the callback's LOGFONT and TEXTMETRIC pointers address
  // the larger ENUMLOGFONTEX and NEWTEXTMETRICEX records.
  return proc(reinterpret_cast<const LOGFONT*>(&elf), reinterpret_cast<const TEXTMETRIC*>(&ntm),
              TRUETYPE_FONTTYPE, lParam);
}

// The character sets a family is enumerated in for a request.
std::vector<BYTE> charsets(const FontFamily& f, BYTE asked) {
  const bool sym = is_symbol(f);
  std::vector<BYTE> all;
  if (sym) {
    all.push_back(SYMBOL_CHARSET);
  } else {
    all.push_back(ANSI_CHARSET);
    if (has_greek(f)) all.push_back(GREEK_CHARSET);
  }
  if (asked == DEFAULT_CHARSET) return all;
  std::vector<BYTE> one;
  for (BYTE c : all)
    if (c == asked) one.push_back(c);
  return one;
}

// One family in one character set: the regular style alone, or each of its
// styles when a face was named. False when the enumeration stops (a failure,
// or the callback answered 0); result holds the last answer.
bool call_family(FONTENUMPROC proc, LPARAM lParam, const Entry& e, BYTE charset, bool everyStyle, int& result,
                 bool& failed) {
  if (!everyStyle) {
    result = call(proc, lParam, e, Style{false, false}, charset, failed);
    return !failed && result != 0;
  }
  for (const Style& st : styles(*e.family)) {
    result = call(proc, lParam, e, st, charset, failed);
    if (failed || result == 0) return false;
  }
  return true;
}

}  // namespace

int EnumFontFamiliesEx(HDC hdc, LPLOGFONT lpLogfont, FONTENUMPROC lpProc, LPARAM lParam,
                       DWORD dwFlags) {
  (void)dwFlags;  // reserved, must be 0
  if (!lpLogfont || !lpProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (hdc && !qv::gdi::dc_from_handle(hdc)) return 0;
  qv::gdi::FontLock lock(qv::gdi::font_mutex());
  const FaceCatalog& cat = FaceCatalog::get();
  size_t faceLen = 0;
  while (faceLen < LF_FACESIZE - 1 && lpLogfont->lfFaceName[faceLen]) ++faceLen;
  const std::string face(lpLogfont->lfFaceName, faceLen);
  int result = 1;
  bool failed = false;
  for (const Entry& e : entries(cat)) {
    if (!face.empty() && !qv::gdi::face_equals(face, e.name)) continue;
    for (BYTE cs : charsets(*e.family, lpLogfont->lfCharSet))
      if (!call_family(lpProc, lParam, e, cs, !face.empty(), result, failed)) return result;
  }
  return result;
}

int EnumFontFamilies(HDC hdc, LPCSTR lpLogfont, FONTENUMPROC lpProc, LPARAM lParam) {
  if (!lpProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (hdc && !qv::gdi::dc_from_handle(hdc)) return 0;
  qv::gdi::FontLock lock(qv::gdi::font_mutex());
  const FaceCatalog& cat = FaceCatalog::get();
  int result = 1;
  bool failed = false;
  for (const Entry& e : entries(cat)) {
    if (lpLogfont && !qv::gdi::face_equals(lpLogfont, e.name)) continue;
    const BYTE cs = is_symbol(*e.family) ? SYMBOL_CHARSET : ANSI_CHARSET;
    if (!call_family(lpProc, lParam, e, cs, lpLogfont != nullptr, result, failed)) return result;
  }
  return result;
}
