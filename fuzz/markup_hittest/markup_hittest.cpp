// Feeds markup to the tagged-text engine, lays it out, then asks what lies
// under a grid of points (every mode), locates positions, highlights ranges,
// converts the markup to plain text and searches its words. The first input
// byte chooses the area; the rest is the markup, cut at 4 KB, and the number
// of points and positions is fixed, so every input runs in bounded time.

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
                   {"nbsp", 0xA0, "News Gothic MT", 0},
                   {"schwa", 0, "News Gothic MT", 0}});
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  World& w = world();
  const uint8_t mode = data[0];
  std::string markup(reinterpret_cast<const char*>(data + 1), size - 1 > 4096 ? 4096 : size - 1);
  CString text(markup.data(), static_cast<int>(markup.size()));
  CQVTextEngine e(w.dc, FALSE);
  e.SetText(text);
  const int width = qv::fuzz::SetMarkupArea(e, mode, 120);
  e.Layout(w.dc);
  if (mode & 0x20) {
    e.ScrollLineDown();
    e.ScrollLineDown();
  } else if (!(mode & 0x80)) {
    e.NextPage();
  }
  // A grid of points over and around the area, in every mode.
  static const WORD kModes[3] = {1, 2, 4};
  int k = 0;
  for (int y = -8; y < 140; y += 13)
    for (int x = -8; x < width + 20; x += 17) {
      int pos = -2;
      e.HitTest(w.dc, x, y, &pos, kModes[k++ % 3]);
      if (pos < -1 || pos > e.m_nTextLen) __builtin_trap();
    }
  BSTR b = nullptr;
  int kind = 0, pos = 0;
  for (int y = 0; y < 120; y += 23) {
    if (e.GetObjectAt(w.dc, 10 + y, y, &b, &kind, &pos) == 0 && b) SysFreeString(b);
    b = nullptr;
    CString s;
    int index = 0;
    RECT rc{};
    e.GetBubbleAt(POINT{10 + y, y}, s, &index, &rc);
  }
  const int len = e.m_nTextLen;
  for (int i = 0; i < 24 && len > 0; ++i) {
    int p = static_cast<int>((static_cast<long long>(i) * 7919) % (len + 1));
    int x = 0, y = 0, line = 0;
    e.LocatePosition(w.dc, &x, &y, &line, p, static_cast<WORD>(i & 1));
    e.SetSelectionStart(p);
    e.SetSelectionEnd(p + (i % 5) * 3 > len ? len : p + (i % 5) * 3);
    if (i % 3) e.AddHighlight(0x00FFFF);
    else e.RemoveHighlight();
  }
  e.Draw(w.dc);
  e.SetSelectionStart(len / 4);
  e.SetSelectionEnd(len / 2);
  if (e.GetSelectedText(&b, 1) == 0) SysFreeString(b);
  b = text.AllocSysString();
  if (b && e.MarkupToPlainText(&b) == 0 && b) {
    CString plain(b);
    CDWordArray found;
    CString word = plain.Left(plain.GetLength() < 5 ? plain.GetLength() : 5);
    CQVTextEngine::FindWordPositions(text, word, &found);
  }
  SysFreeString(b);
  int l = 0, t = 0, r = 100, bt = 20;
  BSTR m = text.AllocSysString();
  if (m) {
    e.MeasureMarkup(w.dc, m, &l, &t, &r, &bt);
    e.DrawMarkup(w.dc, m, 0, 0, 300, 20);
    SysFreeString(m);
  }
  return 0;
}
