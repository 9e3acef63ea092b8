// The printer DC and its documents (PDF files of page images).

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "base/winerror.h"
#include "gdi/printer.h"
#include "kernel/prefix.h"
#include "objects.h"
#include "pdf.h"
#include "printer_internal.h"
#include "raster.h"

namespace qv::gdi {

namespace {

std::mutex g_mutex;
PrinterSettings g_settings;
int g_next_job = 1;

struct Paper {
  short id;
  int w, h;  // tenths of a millimetre
};
const Paper kPapers[] = {{DMPAPER_LETTER, 2159, 2794},
                         {DMPAPER_LEGAL, 2159, 3556},
                         {DMPAPER_A3, 2970, 4200},
                         {DMPAPER_A4, 2100, 2970},
                         {DMPAPER_A5, 1480, 2100}};

std::string file_name_of(const char* name) {
  std::string out;
  for (const char* p = name; p && *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    out.push_back((c < 32 || std::strchr("\\/:*?\"<>|", c)) ? '_' : static_cast<char>(c));
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  if (out.empty() || out == "." || out == "..") out = "document";
  return out;
}

}  // namespace

struct PrintJob {
  int id = 0;
  PdfWriter pdf;
  std::filesystem::path out, part;
  std::string title;
  bool page_open = false;
};

void set_printer_settings(const PrinterSettings& s) {
  std::lock_guard lock(g_mutex);
  g_settings = s;
}

PrinterSettings printer_settings() {
  std::lock_guard lock(g_mutex);
  return g_settings;
}

std::shared_ptr<DC> make_printer_dc(LPCSTR device, const DEVMODEA* dm, bool info) {
  (void)device;
  PrinterSettings s = printer_settings();
  int pw = s.paper_width_mm10, ph = s.paper_length_mm10, dx = s.dpi_x, dy = s.dpi_y;
  if (dm) {
    if (dm->dmFields & DM_PAPERSIZE) {
      auto it = std::find_if(std::begin(kPapers), std::end(kPapers),
                             [&](const Paper& p) { return p.id == dm->dmPaperSize; });
      if (it != std::end(kPapers)) {
        pw = it->w;
        ph = it->h;
      }
    }
    if (dm->dmFields & DM_PAPERWIDTH) pw = dm->dmPaperWidth;
    if (dm->dmFields & DM_PAPERLENGTH) ph = dm->dmPaperLength;
    if ((dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0) dx = dy = dm->dmPrintQuality;
    if ((dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0) dy = dm->dmYResolution;
    if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE) std::swap(pw, ph);
  }
  if (pw < 100 || ph < 100 || pw > 20000 || ph > 20000 || dx < 72 || dy < 72 || dx > 2400 || dy > 2400 ||
      s.margin_mm10 < 0 || 2 * s.margin_mm10 >= std::min(pw, ph)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_shared<DC>();
  dc->type = info ? DC::Type::Info : DC::Type::Printer;
  DC::Device& d = dc->device;
  d.printer = true;
  d.dpi_x = dx;
  d.dpi_y = dy;
  d.phys_width = static_cast<int>((long(pw) * dx + 127) / 254);
  d.phys_height = static_cast<int>((long(ph) * dy + 127) / 254);
  d.offset_x = static_cast<int>((long(s.margin_mm10) * dx + 127) / 254);
  d.offset_y = static_cast<int>((long(s.margin_mm10) * dy + 127) / 254);
  d.width = d.phys_width - 2 * d.offset_x;
  d.height = d.phys_height - 2 * d.offset_y;
  dc->logpixels = dy;
  init_dc_defaults(*dc);
  // A white page, filled as it is allocated (one pass over a page of tens
  // of megabytes).
  dc->target = info ? make_ddb(1, 1, 32, 0xFF) : make_ddb(d.width, d.height, 32, 0xFF);
  if (!dc->target) return nullptr;
  return dc;
}

void abort_print_job(DC& dc) {
  if (!dc.job) return;
  dc.job->pdf.close();
  std::error_code ec;
  std::filesystem::remove(dc.job->part, ec);
  dc.job.reset();
}

}  // namespace qv::gdi

using namespace qv::gdi;

namespace {

std::shared_ptr<DC> printer_dc(HDC hdc) {
  auto dc = dc_from_handle(hdc);
  if (dc && dc->type != DC::Type::Printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return dc;
}

}  // namespace

int StartDoc(HDC hdc, const DOCINFOA* lpdi) {
  auto dc = printer_dc(hdc);
  if (!dc || !lpdi || dc->job) {
    if (dc && !lpdi) SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  auto job = std::make_shared<PrintJob>();
  job->title = lpdi->lpszDocName ? lpdi->lpszDocName : "";
  if (lpdi->lpszOutput && *lpdi->lpszOutput) {
    if (!qv::prefix::to_host(lpdi->lpszOutput, job->out)) return SP_ERROR;
  } else {
    // A later job of the same name never replaces an earlier one's pages.
    const std::filesystem::path folder = qv::prefix::root() / "printer";
    const std::string name = file_name_of(lpdi->lpszDocName);
    job->out = folder / (name + ".pdf");
    std::error_code probe;
    for (int n = 2; std::filesystem::exists(job->out, probe) || std::filesystem::exists(job->out.string() + ".part", probe);
         ++n)
      job->out = folder / (name + " (" + std::to_string(n) + ").pdf");
  }
  std::error_code ec;
  std::filesystem::create_directories(job->out.parent_path(), ec);
  job->part = job->out;
  job->part += ".part";
  if (!job->pdf.open(job->part)) {
    SetLastError(ERROR_CANTWRITE);
    std::filesystem::remove(job->part, ec);
    return SP_ERROR;
  }
  {
    std::lock_guard lock(g_mutex);
    job->id = g_next_job++;
  }
  dc->job = job;
  return job->id;
}

int StartPage(HDC hdc) {
  auto dc = printer_dc(hdc);
  if (!dc || !dc->job || dc->job->page_open) return SP_ERROR;
  std::memset(dc->target->storage.data(), 0xFF, dc->target->storage.size());
  dc->job->page_open = true;
  return 1;
}

int EndPage(HDC hdc) {
  auto dc = printer_dc(hdc);
  if (!dc || !dc->job || !dc->job->page_open) return SP_ERROR;
  PrintJob& job = *dc->job;
  job.page_open = false;
  if (dc->abort_proc && !dc->abort_proc(hdc, 0)) {
    abort_print_job(*dc);
    return SP_APPABORT;
  }
  const DC::Device& d = dc->device;
  double w = d.width * 72.0 / d.dpi_x, h = d.height * 72.0 / d.dpi_y;
  if (!job.pdf.add_page(dc->target->surf, w, h)) {
    abort_print_job(*dc);
    SetLastError(ERROR_DISK_FULL);
    return SP_OUTOFDISK;
  }
  return 1;
}

int EndDoc(HDC hdc) {
  auto dc = printer_dc(hdc);
  if (!dc || !dc->job) return SP_ERROR;
  if (dc->job->page_open) {
    int r = EndPage(hdc);
    if (r <= 0) return r;
  }
  auto job = dc->job;
  dc->job.reset();
  if (!job->pdf.finish(job->title)) {
    std::error_code ec;
    std::filesystem::remove(job->part, ec);
    SetLastError(ERROR_CANTWRITE);
    return SP_ERROR;
  }
  std::error_code ec;
  std::filesystem::rename(job->part, job->out, ec);
  if (ec) {
    std::filesystem::remove(job->part, ec);
    SetLastError(ERROR_CANTWRITE);
    return SP_ERROR;
  }
  return 1;
}

int AbortDoc(HDC hdc) {
  auto dc = printer_dc(hdc);
  if (!dc || !dc->job) return SP_ERROR;
  abort_print_job(*dc);
  return 1;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  auto dc = printer_dc(hdc);
  if (!dc) return SP_ERROR;
  dc->abort_proc = proc;
  return 1;
}
