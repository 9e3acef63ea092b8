#pragma once
// Font objects (HFONT) and their realisation into shared instances.

#include <atomic>
#include <memory>

#include "dc.h"
#include "font/font_instance.h"
#include "gdi/font.h"

namespace qv::gdi {

struct FontObject : GdiObject {
  LOGFONT lf{};
  // The "TestFont" setting when the font was made (reading the setting costs
  // a file check, too much for every text call).
  bool test_setting = false;
  // Set by DeleteObject (a thread's cached lookup may outlive the handle).
  std::atomic<bool> deleted{false};
  // The instance the font realised to, per mode (0 real, 1 test face). Each
  // is set once, under the font lock, and kept for the font's life, so a
  // realised instance can be read without the lock.
  std::shared_ptr<FontInstance> holder[2];
  std::atomic<FontInstance*> inst[2] = {nullptr, nullptr};
};

// The font object of a handle, or null.
std::shared_ptr<FontObject> font_object(HGDIOBJ h);

// Whether the font realises to the test face now.
int font_mode(const FontObject& f);

// The realised instance of a font in a mode (call under the font lock).
// Null when no font at all can be loaded (last error set).
FontInstance* realize(FontObject& f, int mode);

// Forgets set_test_font, so that the "TestFont" setting decides again (tests).
void clear_test_font_override();

// The instance for a LOGFONT, shared through the cache (call under the lock).
std::shared_ptr<FontInstance> instance_for(const LOGFONT& lf, bool test);

}  // namespace qv::gdi
