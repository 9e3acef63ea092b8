/*
 * Keeps the colours, texts, font description and three bitmaps of a status pane as plain values.
 * The constructor takes its defaults from the system menu colours and a stock font, and the
 * setters replace them group by group. The font is held as a LOGFONT, so the bitmaps are the only
 * GDI handles the pane has to free.
 */
#include "bars/CQVStatusPane.h"

#include "QVBarsCommon.h"
#include "mfc/CGdiObject.h"
#include "user/winuser.h"

namespace {

COLORREF HalvedMenuColour() {
  COLORREF c = GetSysColor(COLOR_MENU);
  // Each channel is halved on its own, rounding down: 240, 240, 241 gives 120, 120, 120.
  return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
}

}  // namespace

CQVStatusPane::CQVStatusPane()
    : m_crDisabledText(HalvedMenuColour()),
      m_crText(GetSysColor(COLOR_MENUTEXT)),
      m_crDisabledBkg(GetSysColor(COLOR_MENU)),
      m_crBkg(GetSysColor(COLOR_MENU)) {
  GetObject(GetStockObject(ANSI_VAR_FONT), sizeof m_font, &m_font);
}

CQVStatusPane::CQVStatusPane(const CQVStatusPane& other) : CObject() { CopyFrom(other); }

CQVStatusPane& CQVStatusPane::operator=(const CQVStatusPane& other) {
  if (this != &other) {
    FreeBitmaps();
    CopyFrom(other);
  }
  return *this;
}

CQVStatusPane::~CQVStatusPane() { FreeBitmaps(); }

// The bitmaps are not shared: the copy starts with null handles, so two panes never delete the
// same one. Old handles are overwritten here, not freed, which is why assignment calls FreeBitmaps
// first.
void CQVStatusPane::CopyFrom(const CQVStatusPane& other) {
  m_crDisabledText = other.m_crDisabledText;
  m_crText = other.m_crText;
  m_crDisabledBkg = other.m_crDisabledBkg;
  m_crBkg = other.m_crBkg;
  m_strDisabledText = other.m_strDisabledText;
  m_strText = other.m_strText;
  m_font = other.m_font;
  m_dwFormat = other.m_dwFormat;
  for (HBITMAP& b : m_hBitmaps) b = nullptr;
}

void CQVStatusPane::FreeBitmaps() {
  for (HBITMAP& b : m_hBitmaps) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
}

void CQVStatusPane::SetColors(COLORREF text, COLORREF disabledText) {
  m_crText = text;
  m_crDisabledText = disabledText == static_cast<COLORREF>(-1) ? HalvedMenuColour() : disabledText;
}

void CQVStatusPane::SetAltColors(COLORREF background, COLORREF disabledBackground) {
  m_crBkg = background == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_MENU) : background;
  m_crDisabledBkg = disabledBackground == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_MENU) : disabledBackground;
}

void CQVStatusPane::SetTexts(const char* text, const char* disabledText) {
  m_strText = text ? text : "";
  m_strDisabledText = disabledText ? disabledText : "";
}

void CQVStatusPane::SetFont(const char* face, int pointSizeTenths) {
  CFont font;
  // If the font can't be created, m_font keeps its former value.
  if (font.CreatePointFont(pointSizeTenths, face ? face : "")) font.GetLogFont(&m_font);
}

void CQVStatusPane::SetBitmaps(const char* path0, const char* path1, const char* path2) {
  const char* paths[3] = {path0, path1, path2};
  for (int i = 0; i < 3; ++i) {
    if (m_hBitmaps[i]) DeleteObject(m_hBitmaps[i]);
    m_hBitmaps[i] = paths[i] ? qv::bars::LoadBitmapFile(paths[i]) : nullptr;
  }
}
