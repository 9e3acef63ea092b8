#pragma once
// What every text function starts with: the DC and its realised font. The
// font lock is taken for the whole call, except by measuring calls whose
// font is already realised and measured (those read only immutable data).

#include <memory>
#include <mutex>

#include "dc.h"
#include "font/font_instance.h"
#include "font/font_lock.h"
#include "font/font_object.h"

namespace qv::gdi {

class TextContext {
 public:
  std::shared_ptr<DC> dc;
  FontObject* font = nullptr;
  FontInstance* inst = nullptr;

  // False (last error set) for a bad DC or a font that cannot be realised.
  // measureOnly: the caller only reads metrics and advances.
  bool open(HDC hdc, bool measureOnly = false);

 private:
  std::unique_lock<std::recursive_mutex> m_lock;
};

// Width of a run of bytes: the sum of their advances plus the character
// extra after each.
inline long run_width(const int* adv, const unsigned char* s, int n, int extra) {
  long w = 0;
  for (int i = 0; i < n; ++i) w += adv[s[i]];
  return w + static_cast<long>(extra) * n;
}

}  // namespace qv::gdi
