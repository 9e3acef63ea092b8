// Feeds markup to the tagged-text engine: layout, then drawing of every page
// (page mode) or of a few scroll positions (rectangle mode), on a memory DC
// with the test face. The first input byte chooses the area; the rest is
// the markup (cut at 16 KB so that every input runs in bounded time).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gdi/wingdi.h"
#include "QVMarkupFuzzWorld.h"
#include "../common/markup_area.h"
#include "textengine/CQVTextEngine.h"

namespace {

using World = qv::textengine::MarkupFuzzWorld;

World& world() {
  // Never destroyed: the GDI is not called while the process's statics are
  // destroyed (its threads' caches are gone by then).
  static World& w = *new World({{"alpha", 0x61, "Symbol", 2},
                   {"oelig", 0x9C, "News Gothic MT", 0},
                   {"schwa", 0, "News Gothic MT", 0}});
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  World& w = world();
  const uint8_t mode = data[0];
  std::string markup(reinterpret_cast<const char*>(data + 1), size - 1 > 16384 ? 16384 : size - 1);
  CQVTextEngine e(w.dc, FALSE);
  e.SetText(CString(markup.data(), static_cast<int>(markup.size())));
  e.m_bUnderlineLinks = (mode & 0x10) != 0;
  qv::fuzz::SetMarkupArea(e, mode, 200);
  if (mode & 0x20) {
    e.SetSelectionStart(static_cast<int>(markup.size() / 3));
    e.SetSelectionEnd(static_cast<int>(markup.size() / 2));
  }
  e.Draw(w.dc);  // not laid out: lays out
  e.Draw(w.dc);
  WORD pages = 0;
  e.GetPageCount(&pages);
  for (int i = 0; i < pages && i < 8; ++i) {
    e.NextPage();
    e.Draw(w.dc);
  }
  return 0;
}
