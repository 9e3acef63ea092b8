// Font objects: creation, the handle hooks of the object functions, the stock
// fonts, the instance cache and the test-face switch.

#include "font/font_object.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "base/winerror.h"
#include "font/face_catalog.h"
#include "font/font_lock.h"
#include "kernel/settings.h"

namespace qv::gdi {

namespace {

// -1: the "TestFont" setting decides; 0 or 1: set_test_font.
std::atomic<int> g_testOverride{-1};
// The "TestFont" setting as last read (at every font creation), for the
// stock fonts, which live for the whole run.
std::atomic<bool> g_testSetting{false};
// Moves on whenever either of the two above changes.
std::atomic<unsigned> g_modeGeneration{0};

bool read_test_setting() {
  // Kept per prefix: overrides and the environment are still seen at once.
  const bool on = qv::settings::get_int_kept("TestFont", 0) != 0;
  if (g_testSetting.exchange(on) != on) ++g_modeGeneration;
  return on;
}

void set_override(int v) {
  if (g_testOverride.exchange(v) != v) ++g_modeGeneration;
}

std::string face_string(const LOGFONT& lf) {
  size_t n = 0;
  while (n < LF_FACESIZE - 1 && lf.lfFaceName[n]) ++n;
  return std::string(lf.lfFaceName, n);
}

// What realisation depends on.
struct InstanceKey {
  bool test;
  LONG height, width;
  bool bold, italic, underline, strike, mono;
  BYTE charset, pitch_family;
  std::string face;
  auto tie() const {
    return std::tie(test, height, width, bold, italic, underline, strike, mono, charset,
                    pitch_family, face);
  }
  bool operator<(const InstanceKey& o) const { return tie() < o.tie(); }
};

struct CacheEntry {
  std::shared_ptr<FontInstance> inst;
  uint64_t last_use = 0;
};

constexpr size_t kCacheLimit = 256;
std::map<InstanceKey, CacheEntry>& instance_cache() {
  static std::map<InstanceKey, CacheEntry> cache;
  return cache;
}
uint64_t g_useClock = 0;

void cut_face(LOGFONT& lf) { lf.lfFaceName[LF_FACESIZE - 1] = 0; }

qv::HandleTable& font_table() {
  static qv::HandleTable fonts(qv::HandleKind::Font);
  return fonts;
}

HFONT add_font(LOGFONT lf, bool stock) {
  cut_face(lf);
  auto obj = std::make_shared<FontObject>();
  obj->lf = lf;
  obj->stock = stock;
  obj->test_setting = read_test_setting();
  return qv::make_handle<HFONT>(font_table().add(std::move(obj)));
}

struct StockFont {
  int index;
  LONG height;
  LONG weight;
  BYTE charset;
  BYTE pitch_family;
  const char* face;
};
// The stock fonts: the system font (a DC's font until another is
// selected), the variable and fixed ANSI fonts and the dialog font.
constexpr StockFont kStockFonts[] = {
    {SYSTEM_FONT, 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"},
    {DEVICE_DEFAULT_FONT, 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"},
    {ANSI_VAR_FONT, 13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"},
    {ANSI_FIXED_FONT, 13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"},
    {SYSTEM_FIXED_FONT, 15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"},
    {DEFAULT_GUI_FONT, -11, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"},
};

}  // namespace

std::recursive_mutex& font_mutex() {
  static std::recursive_mutex m;
  return m;
}

FT_Library ft_library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

void set_test_font(bool on) { set_override(on ? 1 : 0); }
void clear_test_font_override() { set_override(-1); }

unsigned font_mode_generation() { return g_modeGeneration.load(std::memory_order_relaxed); }

bool test_font_enabled() {
  int v = g_testOverride.load();
  if (v >= 0) return v != 0;
  return read_test_setting();
}

int font_mode(const FontObject& f) {
  const int v = g_testOverride.load(std::memory_order_relaxed);
  if (v >= 0) return v;
  return (f.stock ? g_testSetting.load(std::memory_order_relaxed) : f.test_setting) ? 1 : 0;
}

int point_font_height(int pointTenths, HDC hdc) {
  int dpi = 96;
  if (hdc) {
    if (auto dc = dc_from_handle(hdc)) dpi = dc->logpixels;
  }
  // MulDiv rounding: tenths of a point at dpi pixels per 72 points.
  const long long num = static_cast<long long>(dpi) * pointTenths;
  long long px = (num >= 0 ? num + 360 : num - 360) / 720;
  return -static_cast<int>(px < 0 ? -px : px);
}

std::shared_ptr<FontInstance> instance_for(const LOGFONT& lf, bool test) {
  InstanceKey key{test,
                  lf.lfHeight,
                  lf.lfWidth,
                  lf.lfWeight >= FW_SEMIBOLD,
                  lf.lfItalic != 0,
                  lf.lfUnderline != 0,
                  lf.lfStrikeOut != 0,
                  lf.lfQuality == NONANTIALIASED_QUALITY,
                  lf.lfCharSet,
                  lf.lfPitchAndFamily,
                  face_string(lf)};
  auto& cache = instance_cache();
  auto it = cache.find(key);
  if (it != cache.end()) {
    it->second.last_use = ++g_useClock;
    return it->second.inst;
  }
  const ResolvedFace rf = FaceCatalog::get().resolve(lf);
  std::shared_ptr<FontInstance> inst;
  if (test) {
    inst = make_test_instance(lf, rf, key.face.empty() ? rf.face_name : key.face);
  } else {
    inst = make_freetype_instance(lf, rf);
  }
  if (!inst) return nullptr;
  if (cache.size() >= kCacheLimit) {
    auto oldest = std::min_element(cache.begin(), cache.end(), [](const auto& a, const auto& b) {
      return a.second.last_use < b.second.last_use;
    });
    cache.erase(oldest);
  }
  cache.emplace(std::move(key), CacheEntry{inst, ++g_useClock});
  return inst;
}

FontInstance* realize(FontObject& f, int mode) {
  mode = mode ? 1 : 0;
  if (FontInstance* i = f.inst[mode].load(std::memory_order_acquire)) return i;
  f.holder[mode] = instance_for(f.lf, mode == 1);
  if (!f.holder[mode]) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  f.inst[mode].store(f.holder[mode].get(), std::memory_order_release);
  return f.holder[mode].get();
}

std::shared_ptr<FontObject> font_object(HGDIOBJ h) {
  if (!h) return nullptr;
  // The font table holds nothing but font objects.
  return std::static_pointer_cast<FontObject>(font_table().get(qv::handle_value(h)));
}

bool is_font(HGDIOBJ h) {
  // SelectObject asks at every font change of a text walk, which goes back
  // and forth between a few fonts: the fonts this thread found last are kept
  // (with a reference, so a kept entry is never a freed object) and checked
  // before the locked table. A deleted font is looked up again.
  struct Recent {
    uint32_t value = 0;
    std::shared_ptr<FontObject> font;
  };
  static thread_local std::array<Recent, 8> t_recent;
  static thread_local size_t t_next = 0;
  const uint32_t v = qv::handle_value(h);
  if (!v) return false;
  for (const Recent& r : t_recent)
    if (r.value == v && r.font && !r.font->deleted.load(std::memory_order_relaxed)) return true;
  auto f = font_object(h);
  if (!f) return false;
  t_recent[t_next] = Recent{v, std::move(f)};
  t_next = (t_next + 1) % t_recent.size();
  return true;
}

int font_get_object(HGDIOBJ h, int cb, void* out) {
  FontLock lock(font_mutex());
  auto f = font_object(h);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!out) return sizeof(LOGFONT);
  if (cb <= 0) return 0;
  const int n = std::min<int>(cb, sizeof(LOGFONT));
  std::memcpy(out, &f->lf, static_cast<size_t>(n));
  return n;
}

BOOL font_delete_object(HGDIOBJ h) {
  FontLock lock(font_mutex());
  auto f = font_object(h);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (f->stock) return TRUE;
  f->deleted = true;
  font_table().remove(qv::handle_value(h));
  return TRUE;
}

HFONT stock_font(int index) {
  static const std::map<int, HFONT> fonts = [] {
    std::map<int, HFONT> m;
    for (const StockFont& s : kStockFonts) {
      LOGFONT lf{};
      lf.lfHeight = s.height;
      lf.lfWeight = s.weight;
      lf.lfCharSet = s.charset;
      lf.lfPitchAndFamily = s.pitch_family;
      std::strncpy(lf.lfFaceName, s.face, LF_FACESIZE - 1);
      m[s.index] = add_font(lf, true);
    }
    return m;
  }();
  auto it = fonts.find(index);
  return it == fonts.end() ? nullptr : it->second;
}

bool is_stock_font(HGDIOBJ h) {
  auto f = font_object(h);
  return f && f->stock;
}

}  // namespace qv::gdi

HFONT CreateFontIndirect(const LOGFONT* lplf) {
  if (!lplf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  qv::gdi::FontLock lock(qv::gdi::font_mutex());
  HFONT h = qv::gdi::add_font(*lplf, false);
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                 DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                 DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                 DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  LOGFONT lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = static_cast<BYTE>(bItalic);
  lf.lfUnderline = static_cast<BYTE>(bUnderline);
  lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
  lf.lfCharSet = static_cast<BYTE>(iCharSet);
  lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  lf.lfQuality = static_cast<BYTE>(iQuality);
  lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
