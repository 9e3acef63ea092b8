// Feeds markup with tables to the tagged-text engine in rectangle mode:
// layout, then drawing at a few scroll positions, on a memory DC with the
// test face. The first input byte chooses the area width, the border fill
// and whether the rest is raw markup or a list of table tokens (each byte
// one token, so that random bytes make deep, wide and ragged tables). Input
// is cut at 16 KB of markup so that every input runs in bounded time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gdi/wingdi.h"
#include "QVMarkupFuzzWorld.h"
#include "textengine/CQVTextEngine.h"

namespace {

using World = qv::textengine::MarkupFuzzWorld;

World& world() {
  // The table error is recorded by the world, the engine's host.
  // Never destroyed: the GDI is not called while the process's statics are
  // destroyed (its threads' caches are gone by then).
  static World& w = *new World({{"alpha", 0x61, "Symbol", 2}});
  return w;
}

const char* const kTokens[] = {
    "<TABLE>", "<TABLE BORDER=1>", "<TABLE BORDER=\"3\" WIDTH=\"50%\">", "<TABLE WIDTH=120>", "<table>",
    "</TABLE>", "</table>", "<TR>", "</TR>", "<tr>", "<TD>", "</TD>", "<td>", "</td>",
    "<TD COLSPAN=2>", "<TD COLSPAN=40>", "<TD ROWSPAN=3>", "<TD ROWSPAN=999999999>", "<TD WIDTH=30%>",
    "<TD WIDTH=\"500\">", "<TD COLSPAN=0 ROWSPAN=-2>", "text ", "longerwordwithoutbreak", " ", "<BR>",
    "<B>", "</B>", "<FONT SIZE=7>", "</FONT>", "<IMG SRC=\"p.gif\" WIDTH=30 HEIGHT=60>", "<HR SIZE=3 WIDTH=40>",
    "<ESP=20>", "<DIV ALIGN=CENTER>", "</DIV>", "<A HREF=\"1\">", "</A>", "&alpha;", "<BULLE=\"b\">", "</BULLE>",
    "<SPAN STYLE=\"Color: #FF0000\">", "</SPAN>", "<TABLE", "<TD", "</TD", ">",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  World& w = world();
  const uint8_t mode = data[0];
  std::string markup;
  if (mode & 0x80) {
    constexpr size_t kCount = sizeof(kTokens) / sizeof(kTokens[0]);
    for (size_t i = 1; i < size && markup.size() < 16384; ++i) markup += kTokens[data[i] % kCount];
  } else {
    markup.assign(reinterpret_cast<const char*>(data + 1), size - 1 > 16384 ? 16384 : size - 1);
  }
  CQVTextEngine e(w.dc, FALSE);
  e.SetText(CString(markup.data(), static_cast<int>(markup.size())));
  e.m_bFillTables = (mode & 0x40) != 0;
  const int width = 40 + (mode & 7) * 40;
  e.SetRect(5 * ((mode >> 3) & 1), 5, 5 + width, 200);
  if (mode & 0x20) {
    e.SetSelectionStart(static_cast<int>(markup.size() / 3));
    e.SetSelectionEnd(static_cast<int>(markup.size() / 2));
  }
  e.Draw(w.dc);  // not laid out: lays out
  e.Draw(w.dc);
  for (int i = 0; i < e.m_arrTables.GetSize(); ++i) {
    const auto* t = static_cast<const QV_TABLE*>(e.m_arrTables[i]);
    if (e.FindTableAt(t->nTextPos) != i) __builtin_trap();
  }
  WORD pages = 0;
  e.GetPageCount(&pages);
  for (int i = 0; i < pages && i < 4; ++i) {
    e.NextPage();
    e.Draw(w.dc);
  }
  // Damaged tables are reported as table errors, never as a lack of memory.
  for (const std::string& report : w.world.reports())
    if (report.find("memory") != std::string::npos) __builtin_trap();
  w.world.ClearReports();
  return 0;
}
