#pragma once
// How the tab strip measures and draws its captions: through the
// text-drawing object when it has one, else with GDI text.

#include "base/windef.h"
#include "gdi/wingdi.h"
#include "mfc/CString.h"

struct IQVtexte;

namespace qv::bars {

class TabText {
 public:
  // renderer may be null; the object takes its own reference.
  explicit TabText(IQVtexte* renderer);
  ~TabText();
  TabText(const TabText&) = delete;
  TabText& operator=(const TabText&) = delete;

  void SetFont(const LOGFONT& lf);
  void SetColor(COLORREF colour);
  // Width and height of one line of text (0 by 0 when it cannot be measured).
  SIZE Measure(HDC dc, const CString& text, const RECT& area);
  void Draw(HDC dc, const CString& text, const RECT& area);
  bool HasRenderer() const { return m_renderer != nullptr; }

 private:
  IQVtexte* m_renderer = nullptr;
  LOGFONT m_font{};
  bool m_hasFont = false;
  COLORREF m_colour = 0;
};

}  // namespace qv::bars
