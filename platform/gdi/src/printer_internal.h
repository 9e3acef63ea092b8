#pragma once
#include <memory>

#include "dc.h"

namespace qv::gdi {
// A printer DC (info = an information context: no documents).
std::shared_ptr<DC> make_printer_dc(LPCSTR device, const DEVMODEA* dm, bool info);
// Drops the document in progress (DeleteDC, AbortDoc).
void abort_print_job(DC& dc);
}  // namespace qv::gdi
