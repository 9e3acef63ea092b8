#include "font/text_context.h"

#include "base/winerror.h"
#include "objects.h"

namespace qv::gdi {

namespace {

// The font selected in a DC, through a one-entry cache per thread (a DC
// keeps its font across many calls; the cache keeps the object alive, so
// the call needs no reference of its own). A deleted font is looked up
// again; a font that is gone gives the system font, which lives for the
// whole run.
FontObject* selected_font(const DC& dc) {
  static thread_local uint32_t t_value = 0;
  static thread_local std::shared_ptr<FontObject> t_font;
  const uint32_t v = qv::handle_value(dc.font);
  if (v && v == t_value && t_font && !t_font->deleted.load(std::memory_order_relaxed))
    return t_font.get();
  if (auto f = font_object(dc.font)) {
    t_value = v;
    t_font = std::move(f);
    return t_font.get();
  }
  return font_object(stock_font(SYSTEM_FONT)).get();
}

}  // namespace

bool TextContext::open(HDC hdc, bool measureOnly) {
  dc = dc_from_handle(hdc);
  if (!dc) return false;
  font = selected_font(*dc);
  if (!font) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const int mode = font_mode(*font);
  if (measureOnly) {
    FontInstance* i = font->inst[mode].load(std::memory_order_acquire);
    if (i && i->advances_ready()) {
      inst = i;
      return true;
    }
  }
  m_lock = std::unique_lock<std::recursive_mutex>(font_mutex());
  inst = realize(*font, mode);
  if (!inst) return false;
  inst->advances();
  return true;
}

}  // namespace qv::gdi
