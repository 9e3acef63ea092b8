/*
 * Caption text is measured and drawn through the renderer when one was given, else with plain GDI.
 * SetFont and SetColor store their value and also pass it to the renderer, so they count only for
 * the Measure and Draw calls made after them. The GDI path builds a font from the stored LOGFONT
 * on each call and puts the device context back as it was.
 */
#include "QVTabText.h"

#include "base/bstr.h"
#include "base/codepage.h"
#include "gdi/font.h"
#include "qvtext/QVTextFont.h"

namespace qv::bars {

namespace {

// A BSTR made from Windows-1252 text, freed with the object.
class Bstr {
 public:
  explicit Bstr(const CString& text) {
    // The first pass only counts characters and SysAllocStringLen adds the terminator itself, so n
    // leaves it out: "Page" gives 4. Empty text gives 0, an empty BSTR and no second pass.
    int n = MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), nullptr, 0);
    m_b = SysAllocStringLen(nullptr, static_cast<UINT>(n));
    if (m_b && n > 0) MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), m_b, n);
  }
  ~Bstr() { SysFreeString(m_b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b = nullptr;
};

}  // namespace

TabText::TabText(IQVtexte* renderer) : m_renderer(renderer) {
  if (m_renderer) m_renderer->AddRef();
}

TabText::~TabText() {
  if (m_renderer) m_renderer->Release();
}

void TabText::SetFont(const LOGFONT& lf) {
  m_font = lf;
  m_hasFont = true;
  if (!m_renderer) return;
  SetQVTextFont(m_renderer, lf);
}

void TabText::SetColor(COLORREF colour) {
  m_colour = colour;
  if (m_renderer) m_renderer->SetColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

SIZE TabText::Measure(HDC dc, const CString& text, const RECT& area) {
  if (m_renderer) {
    Bstr b(text);
    LONG w = 0, h = 0;
    if (m_renderer->GetMetricsLine(dc, b, area.left, area.top, area.right, area.bottom, &w, &h) != S_OK)
      return SIZE{0, 0};
    return SIZE{w, h};
  }
  SIZE s{0, 0};
  if (text.IsEmpty()) return s;
  HFONT font = m_hasFont ? CreateFontIndirect(&m_font) : nullptr;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  GetTextExtentPoint32(dc, text, text.GetLength(), &s);
  // The font has to leave the device context before it can be deleted.
  if (old) SelectObject(dc, old);
  if (font) DeleteObject(font);
  return s;
}

void TabText::Draw(HDC dc, const CString& text, const RECT& area) {
  if (m_renderer) {
    Bstr b(text);
    m_renderer->DrawText(dc, b, area.left, area.top, area.right, area.bottom);
    return;
  }
  if (text.IsEmpty()) return;
  HFONT font = m_hasFont ? CreateFontIndirect(&m_font) : nullptr;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = ::SetTextColor(dc, m_colour);
  RECT r = area;
  ::DrawText(dc, text, text.GetLength(), &r, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
  ::SetTextColor(dc, oldColour);
  SetBkMode(dc, mode);
  if (old) SelectObject(dc, old);
  if (font) DeleteObject(font);
}

}  // namespace qv::bars
