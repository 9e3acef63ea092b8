#pragma once
#include <memory>

#include "dc.h"

namespace qv::gdi {
// A printer DC (info = an information context: no documents).
std::shared_ptr<DC> make_printer_dc(LPCSTR device, const DEVMODEA* dm, bool info);
// Drops the document in progress (DeleteDC, AbortDoc).
void abort_print_job(DC& dc);

// While a printer page holds only pictures and rules, they are kept as drawn
// and become the PDF page as such; the first other operation makes the page
// raster (surface()), draws what was kept into it and the page goes on as an
// image. These keep an operation (surface coordinates) and return true, or
// return false when the DC is not keeping its page or the operation cannot
// be kept: the caller then draws it as usual.
//
// StretchDIBits of src's (sx, sy, sw, sh), rows from the top, into (dx, dy,
// dw, dh).
bool keep_picture(DC& dc, int dx, int dy, int dw, int dh, const Surface& src, int sx, int sy, int sw, int sh,
                  DWORD rop);
// LineTo from a to b with the selected pen.
bool keep_line(DC& dc, POINT a, POINT b);
}  // namespace qv::gdi
