#pragma once
// The one blit engine behind BitBlt, StretchBlt, MaskBlt, StretchDIBits and
// SetDIBitsToDevice.

#include "dc.h"

namespace qv::gdi {

struct BlitSource {
  const Surface* surf = nullptr;  // null when the operation takes no source
  // A monochrome device bitmap: its 0 bits take the destination DC's text
  // colour and its 1 bits its background colour. (1 bpp DIBs use their
  // colour table.)
  bool mono_ddb = false;
  // The source DC's background colour: colour pixels equal to it become 1
  // (white) on a monochrome device bitmap, the others 0.
  COLORREF bk_color = RGB(255, 255, 255);
};

// Draws source rectangle (sx, sy, sw, sh) (surface coordinates of the
// source) onto destination rectangle (dx, dy, dw, dh) (surface coordinates
// of dst) through rop. Negative widths or heights mirror, as StretchBlt.
// mask (1 bpp, optional) selects the foreground ROP (bits 1) or the
// background ROP (high byte of rop) per pixel from (mx, my).
bool blit(DC& dst, int dx, int dy, int dw, int dh, const BlitSource& src, int sx, int sy, int sw, int sh,
          DWORD rop, const Surface* mask = nullptr, int mx = 0, int my = 0);

}  // namespace qv::gdi
