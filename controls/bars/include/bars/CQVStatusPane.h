#pragma once
// CQVStatusPane: how one pane of the skinned status bar is painted: its
// kind (text, bitmap or slider, in the format word), colours and texts for
// the enabled and the disabled state, font, and up to three bitmaps.

#include "gdi/wingdi.h"
#include "mfc/CObject.h"
#include "mfc/CString.h"

// Pane kinds (bits 0x00F00000 of the format word); the low 20 bits are
// DrawText flags for a text pane and alignment bits for a bitmap pane.
#define QV_PANE_TEXT 0x00100000
#define QV_PANE_SLIDER 0x00200000
#define QV_PANE_BITMAP 0x00400000
#define QV_PANE_KIND_MASK 0x00F00000
#define QV_PANE_FLAGS_MASK 0x000FFFFF
// Clears DT_CENTER and DT_RIGHT before the text is drawn.
#define QV_PANE_LEFT 0x01000000

class CQVStatusPane : public CObject {
 public:
  CQVStatusPane();
  // Copies colours, texts, font and format; the copy has no bitmaps.
  CQVStatusPane(const CQVStatusPane& other);
  CQVStatusPane& operator=(const CQVStatusPane& other);
  ~CQVStatusPane() override;

  void SetFormat(DWORD format) { m_dwFormat = format; }
  // The same (the name the frame uses for the format word).
  void SetWidth(DWORD format) { m_dwFormat = format; }
  // disabledText (COLORREF)-1: the menu colour with each component halved.
  void SetColors(COLORREF text, COLORREF disabledText);
  // (COLORREF)-1: the menu colour.
  void SetAltColors(COLORREF background, COLORREF disabledBackground);
  void SetTexts(const char* text, const char* disabledText);
  void SetFont(const char* face, int pointSizeTenths);
  // Slots with a null path or a missing file become empty.
  void SetBitmaps(const char* path0, const char* path1, const char* path2);

  COLORREF m_crDisabledText;
  COLORREF m_crText;
  COLORREF m_crDisabledBkg;
  COLORREF m_crBkg;
  CString m_strDisabledText;
  CString m_strText;
  HBITMAP m_hBitmaps[3] = {nullptr, nullptr, nullptr};
  LOGFONT m_font{};
  DWORD m_dwFormat = QV_PANE_TEXT;

 private:
  void CopyFrom(const CQVStatusPane& other);
  void FreeBitmaps();
};
