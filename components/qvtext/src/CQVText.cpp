#include "CQVText.h"

#include "gdi/wingdi.h"
#include "kernel/settings.h"
#include "textengine/CQVTextEngine.h"

namespace {

// The layout area: wide enough that a line is never wrapped, tall enough for
// the few lines a break tag may make.
constexpr LONG kAreaWidth = 16384;
constexpr LONG kAreaHeight = 4096;

bool IsDC(HDC hdc) {
  if (!hdc) return false;
  DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(hdc));
  return type == OBJ_DC || type == OBJ_MEMDC || type == OBJ_ENHMETADC || type == OBJ_METADC;
}

}  // namespace

CQVText::CQVText() = default;
CQVText::~CQVText() = default;

std::span<const qv::com::InterfaceEntry> CQVText::InterfaceTable() {
  static constexpr qv::com::InterfaceEntry table[] = {qv::com::Interface<CQVText, IQVtexte>(IID_IQVtexte),
                                                      qv::com::Interface<CQVText, IDispatch>(IID_IDispatch)};
  return table;
}

std::span<const qv::com::DispatchEntry> CQVText::DispatchTable() { return {}; }

HRESULT CQVText::FinalConstruct() {
  if (qv::settings::get_bool(QVTEXT_FAIL_SETTING)) return E_FAIL;
  m_engine = std::make_unique<CQVTextEngine>(nullptr, FALSE);
  return S_OK;
}

HRESULT CQVText::SetColor(BYTE red, BYTE green, BYTE blue) {
  m_red = red;
  m_green = green;
  m_blue = blue;
  return S_OK;
}

HRESULT CQVText::SetFont(LONG lfHeight, LONG lfWidth, LONG lfEscapement, LONG lfOrientation, LONG lfWeight,
                         LONG lfItalic, LONG lfUnderline, LONG lfStrikeOut, LONG lfCharSet, LONG lfOutPrecision,
                         LONG lfClipPrecision, LONG lfQuality, LONG lfPitchAndFamily, BSTR bstrFaceName) {
  m_measured.valid = false;
  QV_FONTDESC desc{lfHeight,    lfWidth,        lfEscapement,    lfOrientation, lfWeight,
                   lfItalic,    lfUnderline,    lfStrikeOut,     lfCharSet,     lfOutPrecision,
                   lfClipPrecision, lfQuality,  lfPitchAndFamily, bstrFaceName};
  return m_engine->SetFont(desc) == QV_TE_OK ? S_OK : E_INVALIDARG;
}

HRESULT CQVText::LayOut(HDC hdc, BSTR text, LONG left, LONG top, Extent& extent) {
  extent = {};
  if (!text || SysStringLen(text) == 0) return S_FALSE;
  m_engine->SetTextW(text);
  m_engine->SetTextColor(m_red, m_green, m_blue);
  m_engine->SetRect(left, top, left + kAreaWidth, top + kAreaHeight);
  if (m_engine->Layout(hdc) != QV_TE_OK) return S_FALSE;

  // A line's rectangle holds its left edge relative to the area (the
  // alignment shift) and its right edge in DC coordinates. Every line starts
  // at the left edge unless the markup aligns it; an aligned line is placed
  // within the width of the widest line instead of the whole area, so that
  // measuring and drawing agree.
  LONG widest = 0;
  bool aligned = false;
  const int lines = static_cast<int>(m_engine->m_arrLineRects.GetSize());
  for (int i = 0; i < lines; ++i) {
    const RECT* rc = static_cast<const RECT*>(m_engine->m_arrLineRects[i]);
    const LONG width = rc->right - rc->left - left;
    if (width > widest) widest = width;
    if (rc->left != 0) aligned = true;
  }
  if (aligned) {
    m_engine->SetRect(left, top, left + widest, top + kAreaHeight);
    if (m_engine->Layout(hdc) != QV_TE_OK) return S_FALSE;
  }
  int l = 0, t = 0, r = 0, b = 0;
  if (m_engine->GetTextExtent(&l, &t, &r, &b) != QV_TE_OK) return S_FALSE;
  extent.width = widest;
  extent.height = b - t;
  return S_OK;
}

HRESULT CQVText::GetMetricsLine(HDC hdc, BSTR text, LONG left, LONG top, LONG /*right*/, LONG /*bottom*/,
                                LONG* width, LONG* height) {
  if (!width || !height) return E_POINTER;
  if (!IsDC(hdc)) return E_INVALIDARG;
  Extent extent;
  // Laying out selects fonts and colours into the DC: the caller's state
  // comes back with the saved one.
  int saved = SaveDC(hdc);
  HRESULT hr = LayOut(hdc, text, left, top, extent);
  if (saved) RestoreDC(hdc, saved);
  *width = extent.width;
  *height = extent.height;
  const UINT length = text ? SysStringLen(text) : 0;
  m_measured.valid = true;
  m_measured.hdc = hdc;
  m_measured.left = left;
  m_measured.top = top;
  m_measured.red = m_red;
  m_measured.green = m_green;
  m_measured.blue = m_blue;
  m_measured.hr = hr;
  m_measured.text.assign(reinterpret_cast<const char16_t*>(text), length);
  return hr;
}

bool CQVText::IsMeasured(HDC hdc, BSTR text, LONG left, LONG top) const {
  const Measured& m = m_measured;
  if (!m.valid || m.hdc != hdc || m.left != left || m.top != top || m.red != m_red || m.green != m_green ||
      m.blue != m_blue)
    return false;
  const UINT length = text ? SysStringLen(text) : 0;
  return length == m.text.size() &&
         (length == 0 || std::char_traits<char16_t>::compare(reinterpret_cast<const char16_t*>(text),
                                                              m.text.data(), length) == 0);
}

HRESULT CQVText::DrawText(HDC hdc, BSTR text, LONG left, LONG top, LONG right, LONG bottom) {
  if (!IsDC(hdc)) return E_INVALIDARG;
  Extent extent;
  // The engine leaves its own font, text colour and mode in the DC: the
  // caller's state comes back with the saved one.
  int saved = SaveDC(hdc);
  const bool measured = IsMeasured(hdc, text, left, top);
  // The layout is drawn once: a later call lays out again.
  m_measured.valid = false;
  HRESULT hr = measured ? m_measured.hr : LayOut(hdc, text, left, top, extent);
  if (hr == S_OK) {
    if (m_mode == 0) IntersectClipRect(hdc, left, top, right, bottom);
    m_engine->Draw(hdc);
  }
  if (saved) RestoreDC(hdc, saved);
  return hr;
}

HRESULT CQVText::SetMode(LONG mode, LONG reserved) {
  if ((mode != 0 && mode != 1) || reserved != 0) return E_INVALIDARG;
  m_mode = mode;
  return S_OK;
}
