// TextOut and ExtTextOut.

#include "base/winerror.h"
#include "font/text_context.h"
#include "font/text_render.h"

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString,
                UINT c, const INT* lpDx) {
  constexpr UINT kSupported = ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING | ETO_IGNORELANGUAGE;
  if (options & ~kSupported) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if ((c > 0 && !lpString) || c > 0x7FFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  qv::gdi::TextContext t;
  if (!t.open(hdc)) return FALSE;
  qv::gdi::DC& dc = *t.dc;

  qv::gdi::RunRequest req;
  const bool updateCp = (dc.text_align & TA_UPDATECP) != 0;
  req.x = updateCp ? dc.cur_pos.x : x;
  req.y = updateCp ? dc.cur_pos.y : y;
  req.align = dc.text_align;
  req.text = reinterpret_cast<const unsigned char*>(lpString);
  req.count = static_cast<int>(c);
  req.dx = lpDx;
  req.options = options;
  req.rect = lprect;
  long w = 0;
  if (!qv::gdi::draw_run(dc, *t.font, *t.inst, req, &w)) return FALSE;
  if (updateCp) {
    // The current position moves along the baseline past the text (before
    // it for right-aligned text; centred text leaves it).
    long d = 0;
    if ((dc.text_align & TA_CENTER) == TA_LEFT) d = w;
    if ((dc.text_align & TA_CENTER) == TA_RIGHT) d = -w;
    long e = t.font->lf.lfEscapement % 3600;
    if (e < 0) e += 3600;
    switch (e / 900) {
      case 1: dc.cur_pos.y -= d; break;
      case 2: dc.cur_pos.x -= d; break;
      case 3: dc.cur_pos.y += d; break;
      default: dc.cur_pos.x += d; break;
    }
  }
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  if (c < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOut(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}
