#pragma once
// The printer: one virtual printer whose documents are PDF files under the
// prefix (pages of pictures and rules as drawn, other pages as images). CreateDC("WINSPOOL", <name>, ...) or
// CreateDC(NULL, <name>, ...) with any printer name gives a printer DC; a
// DEVMODE overrides the paper (dmPaperSize, dmPaperWidth/dmPaperLength),
// orientation and resolution (dmPrintQuality, dmYResolution) of the
// defaults below.
//
// A document goes to DOCINFO::lpszOutput (a prefix path) when given, else to
// <prefix>/printer/<document name>.pdf.

#include <string>

#include "gdi/wingdi.h"

namespace qv::gdi {

struct PrinterSettings {
  std::string name = "QV PDF Printer";
  int paper_width_mm10 = 2100;   // A4 portrait, tenths of a millimetre
  int paper_length_mm10 = 2970;
  int dpi_x = 300;
  int dpi_y = 300;
  int margin_mm10 = 0;           // unprintable margin on every side
};

// The defaults of new printer DCs (not thread-safe against CreateDC).
void set_printer_settings(const PrinterSettings& s);
PrinterSettings printer_settings();

}  // namespace qv::gdi
