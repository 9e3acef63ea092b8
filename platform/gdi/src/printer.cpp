// The printer DC and its documents (PDF files).

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include <zlib.h>

#include "base/winerror.h"
#include "blit.h"
#include "draw.h"
#include "gdi/printer.h"
#include "kernel/prefix.h"
#include "objects.h"
#include "pdf.h"
#include "page_flate.h"
#include "printer_internal.h"
#include "raster.h"

namespace qv::gdi {

namespace {

// Guards both g_settings and g_next_job; hold it for each access to either.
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

// Turns a document name into a single file name: control characters and those special in paths
// become '_', then trailing dots and spaces go. "Sales: Q1/Q2." becomes "Sales_ Q1_Q2", and a null
// or empty name becomes "document". Bytes from 128 up pass unchanged.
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

// Lives from StartDoc until EndDoc or an abort. Pages are written to part, which gets the name out
// only once the PDF is complete. keeping counts only while page_open is set.
struct PrintJob {
  int id = 0;
  PdfWriter pdf;
  std::filesystem::path out, part;
  std::string title;
  bool page_open = false;
  bool keeping = false;  // the open page is kept as drawn
  KeptPage kept;
  std::vector<uint32_t> row;  // two converted picture rows
};

void set_printer_settings(const PrinterSettings& s) {
  std::lock_guard lock(g_mutex);
  g_settings = s;
}

// Returns a copy, so the caller works on a consistent set without holding the lock.
PrinterSettings printer_settings() {
  std::lock_guard lock(g_mutex);
  return g_settings;
}

// Starts from the stored settings and lets dm override just the fields flagged in dmFields. Sizes
// stay in tenths of a millimetre until they have been checked, then become device pixels.
std::shared_ptr<DC> make_printer_dc(LPCSTR device, const DEVMODEA* dm, bool info) {
  (void)device;
  PrinterSettings s = printer_settings();
  int pw = s.paper_width_mm10, ph = s.paper_length_mm10, dx = s.dpi_x, dy = s.dpi_y;
  if (dm) {
    if (dm->dmFields & DM_PAPERSIZE) {
      auto it = std::find_if(std::begin(kPapers), std::end(kPapers),
                             [&](const Paper& p) { return p.id == dm->dmPaperSize; });
      // An unknown paper id is no error; the size from the settings stays.
      if (it != std::end(kPapers)) {
        pw = it->w;
        ph = it->h;
      }
    }
    // Read after the paper size, so an explicit width or length wins over the named paper.
    if (dm->dmFields & DM_PAPERWIDTH) pw = dm->dmPaperWidth;
    if (dm->dmFields & DM_PAPERLENGTH) ph = dm->dmPaperLength;
    // Zero or negative qualities are ignored here. The quality sets both axes and the next line
    // may then change the vertical one: quality 600 with a y resolution of 300 gives 600 x 300.
    if ((dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0) dx = dy = dm->dmPrintQuality;
    if ((dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0) dy = dm->dmYResolution;
    // Swapped last, so that it turns whichever size was chosen above: A4 becomes 2970 x 2100.
    if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE) std::swap(pw, ph);
  }
  // Paper sides run from 10 mm to 2 m and resolutions from 72 to 2400 dpi. The margin is taken off
  // both sides, so twice its width must be less than the shorter side.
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
  // An inch is 254 tenths of a millimetre, and adding 127 rounds to the nearest pixel: 2100 at 300
  // dpi gives 630127 / 254 = 2480.
  d.phys_width = static_cast<int>((long(pw) * dx + 127) / 254);
  d.phys_height = static_cast<int>((long(ph) * dy + 127) / 254);
  d.offset_x = static_cast<int>((long(s.margin_mm10) * dx + 127) / 254);
  d.offset_y = static_cast<int>((long(s.margin_mm10) * dy + 127) / 254);
  d.width = d.phys_width - 2 * d.offset_x;
  d.height = d.phys_height - 2 * d.offset_y;
  dc->logpixels = dy;
  init_dc_defaults(*dc);
  // An information context reports the full page measurements set above but gets just a one-pixel
  // target, so the size limits for a page raster below don't apply to it.
  if (info) {
    dc->target = make_ddb(1, 1, 32, 0xFF);
    if (!dc->target) return nullptr;
    return dc;
  }
  // The page raster (tens of megabytes) is made when first drawn into; a
  // page no bitmap could hold is refused now, as making it would be.
  if (d.width > kMaxBitmapSide || d.height > kMaxBitmapSide ||
      size_t(d.width) * size_t(d.height) * 4 > kMaxBitmapBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->raster_pending = true;
  return dc;
}

namespace {

// Gives the job only while its open page can still be kept as drawn. Null tells keep_picture and
// keep_line to refuse, and the caller then draws into the raster.
PrintJob* keeping_job(DC& dc) {
  if (dc.type != DC::Type::Printer || !dc.job || !dc.job->page_open || !dc.job->keeping) return nullptr;
  // Clipping is left to the raster.
  if (dc.clip_rgn || dc.vis_rgn) return nullptr;
  return dc.job.get();
}

// Draws a kept picture into the raster as StretchDIBits would have.
void replay_picture(DC& dc, const KeptPage& kept, const KeptPage::Picture& p) {
  std::vector<uint8_t> rgb(size_t(p.width) * size_t(p.height) * 3);
  uLongf len = rgb.size();
  // uncompress sets len to the bytes it produced; a picture that doesn't fill the buffer exactly
  // is left out of the raster.
  if (uncompress(rgb.data(), &len, kept.data.data() + p.offset, p.size) != Z_OK || len != rgb.size()) return;
  std::vector<uint32_t> pixels(size_t(p.width) * size_t(p.height));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  // The surface only borrows pixels, which must stay alive until blit returns.
  Surface s;
  s.bits = reinterpret_cast<uint8_t*>(pixels.data());
  s.width = p.width;
  s.height = p.height;
  s.stride = ptrdiff_t(p.width) * 4;
  s.bpp = 32;
  BlitSource src;
  src.surf = &s;
  src.bk_color = dc.bk_color;
  blit(dc, p.at.left, p.at.top, p.at.right - p.at.left, p.at.bottom - p.at.top, src, 0, 0, p.width, p.height,
       SRCCOPY);
}

}  // namespace

// Switches the open page from kept operations to an image, for good until the next StartPage. The
// pending flag and keeping are cleared before anything is drawn, since the replay itself draws
// through the DC and must not start this again or be kept.
void prepare_printer_raster(DC& dc) {
  dc.raster_pending = false;
  PrintJob* job_kept = dc.job && dc.job->page_open && dc.job->keeping ? dc.job.get() : nullptr;
  // From here on the page is an image (without a raster, one that fails).
  if (job_kept) job_kept->keeping = false;
  if (!dc.target) {
    dc.target = make_ddb(dc.device.width, dc.device.height, 32, 0xFF);
    if (!dc.target) return;
  } else if (dc.raster_stale) {
    // The raster of an earlier page is reused; filling it with 0xFF makes it white again without a
    // new allocation.
    std::memset(dc.target->storage.data(), 0xFF, dc.target->storage.size());
  }
  dc.raster_stale = false;
  if (!job_kept) return;
  PrintJob& job = *job_kept;
  // What was kept was drawn without the clip set since.
  std::optional<Region> clip;
  clip.swap(dc.clip_rgn);
  dc.clip_changed();
  // Replayed in the order drawn, because later operations cover earlier ones. op.picture selects
  // the list that op.index refers to.
  for (const KeptPage::Op& op : job.kept.ops) {
    if (op.picture) {
      replay_picture(dc, job.kept, job.kept.pictures[op.index]);
      continue;
    }
    const KeptPage::Rule& r = job.kept.rules[op.index];
    PenState pen;
    pen.null = false;
    pen.width = r.width;
    pen.raw = dc.target->surf.pixel_of_rgb(r.color);
    // keep_line accepts R2_COPYPEN alone, so no other mode has to be stored with a rule.
    pen.rop = rop2_to_rop3(R2_COPYPEN);
    POINT pts[2] = {r.a, r.b};
    draw_path(dc, pts, 2, false, pen);
  }
  // Puts the caller's clip back, so the operation that asked for the raster is clipped as usual.
  dc.clip_rgn.swap(clip);
  dc.clip_changed();
  job.kept.clear();
}

bool keep_picture(DC& dc, int dx, int dy, int dw, int dh, const Surface& src, int sx, int sy, int sw, int sh,
                  DWORD rop) {
  PrintJob* job = keeping_job(dc);
  // SRCCOPY is the one operation kept here: a picture placed on the PDF page simply covers what
  // lies below and can't combine with it.
  if (!job || rop != SRCCOPY || !src.valid()) return false;
  // Kept when copied or enlarged, where every stretch mode repeats pixels
  // as a PDF reader does without smoothing. Shrunk (readers average, the
  // modes differ), mirrored or partly outside the source: the raster does it.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || sw > dw || sh > dh || sx < 0 || sy < 0 || sx > src.width - sw ||
      sy > src.height - sh)
    return false;
  KeptPage& kept = job->kept;
  KeptPage::Picture p;
  p.at = RECT{dx, dy, dx + dw, dy + dh};
  p.width = sw;
  p.height = sh;
  // Streams are appended to one shared buffer, so the offset is taken before encoding and the size
  // is the growth measured after finish().
  p.offset = kept.data.size();
  // True when the colour bytes already lie in memory as blue, green, red, so the rows need no
  // conversion.
  const bool direct = (src.bpp == 24 || src.bpp == 32) && src.masks[0] == 0x00FF0000 && src.masks[1] == 0x0000FF00 &&
                      src.masks[2] == 0x000000FF;
  PageFlate flate(kept.data, sw);
  if (direct) {
    // Encoded from the source rows themselves; most rows of a page repeat
    // the one above.
    const int bytes = src.bpp / 8;
    const size_t left = size_t(sx) * size_t(bytes), row_bytes = size_t(sw) * size_t(bytes);
    for (int y = sy; y < sy + sh; ++y) {
      // The first row has no encoded row before it to repeat, and the row above it may lie outside
      // the source. At 32 bpp the fourth byte is compared too; rows differing only there are just
      // encoded again.
      if (y > sy && std::memcmp(src.row(y) + left, src.row(y - 1) + left, row_bytes) == 0)
        flate.repeat_row();
      else
        flate.add_row(src.row(y) + left, bytes);
    }
  } else {
    std::vector<uint32_t>& rows = job->row;
    rows.resize(2 * size_t(sw));
    for (int y = sy; y < sy + sh; ++y) {
      // The two halves of the buffer take turns by the parity of y: row 7 is written to the second
      // half while row 6 is still in the first.
      uint32_t* row = rows.data() + size_t(y & 1) * size_t(sw);
      const uint32_t* above = rows.data() + size_t((y + 1) & 1) * size_t(sw);
      for (int x = 0; x < sw; ++x) {
        const COLORREF c = src.rgb_of_pixel(src.get(sx + x, y));
        row[size_t(x)] = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
      }
      // For the first row the other half may hold leftovers of an earlier picture, hence the y >
      // sy test.
      if (y > sy && std::memcmp(row, above, size_t(sw) * 4) == 0)
        flate.repeat_row();
      else
        flate.add_row(row);
    }
  }
  flate.finish();
  p.size = kept.data.size() - p.offset;
  // The index is taken before the push below, so it is that of the new picture.
  kept.ops.push_back(KeptPage::Op{true, kept.pictures.size()});
  kept.pictures.push_back(p);
  return true;
}

bool keep_line(DC& dc, POINT a, POINT b) {
  PrintJob* job = keeping_job(dc);
  if (!job || dc.rop2 != R2_COPYPEN) return false;
  const Pen* pen = dc.pen_obj.get();
  if (!pen || pen->ext) return false;
  const UINT style = pen->lp.lopnStyle & PS_STYLE_MASK;
  // A null pen draws nothing, so the line counts as kept without a record and the page needs no
  // raster for it.
  if (style == PS_NULL) return true;
  // Widths of zero or less mean the thinnest line and are stored as 1.
  const int width = std::max<int>(1, pen->lp.lopnWidth.x);
  // Styled thin lines are left to the raster; wide ones are solid there too.
  if (width <= 1 && style != PS_SOLID && style != PS_INSIDEFRAME) return false;
  // The colour is settled now, as the DC's pen and pen colour may change before the page is
  // written. The stock DC_PEN takes its colour from the DC, not from the pen.
  const COLORREF color = dc.resolve(dc.pen == GetStockObject(DC_PEN) ? dc.dc_pen_color : pen->lp.lopnColor);
  KeptPage& kept = job->kept;
  kept.ops.push_back(KeptPage::Op{false, kept.rules.size()});
  kept.rules.push_back(KeptPage::Rule{a, b, width, color});
  return true;
}

// Closes the file before deleting it. With the job gone, the DC can take a new StartDoc.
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

// Resolves a handle for the document functions below, refusing anything but a real printer DC,
// information contexts included.
std::shared_ptr<DC> printer_dc(HDC hdc) {
  auto dc = dc_from_handle(hdc);
  if (dc && dc->type != DC::Type::Printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return dc;
}

}  // namespace

// Returns a positive job number. The job is attached to the DC only after its file is open, so a
// failure leaves the DC without a document; a second call during a job is refused.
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
    // The ".part" name is probed too, so a job still being written holds its name. If "Report.pdf"
    // is taken, the next one tried is "Report (2).pdf".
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
  // A white page: kept as drawn until an operation needs the raster, which
  // is whitened then.
  dc->raster_stale = dc->target != nullptr;
  // Set even when a raster exists, so that its first use passes through prepare_printer_raster and
  // gets whitened.
  dc->raster_pending = true;
  dc->job->kept.clear();
  dc->job->keeping = true;
  dc->job->page_open = true;
  return 1;
}

// Writes the open page either from the kept operations or from the raster. A page on which nothing
// was drawn is still kept, so it needs no raster.
int EndPage(HDC hdc) {
  auto dc = printer_dc(hdc);
  if (!dc || !dc->job || !dc->job->page_open) return SP_ERROR;
  PrintJob& job = *dc->job;
  job.page_open = false;
  const bool kept = job.keeping;
  // Read and cleared before the abort procedure runs, so nothing drawn from there is added to the
  // kept page.
  job.keeping = false;
  // A zero result from the procedure cancels the whole document, not just this page.
  if (dc->abort_proc && !dc->abort_proc(hdc, 0)) {
    abort_print_job(*dc);
    return SP_APPABORT;
  }
  const DC::Device& d = dc->device;
  // The page size in points, 72 to the inch, of the printable area without margins: 2480 pixels at
  // 300 dpi give 595.2.
  double w = d.width * 72.0 / d.dpi_x, h = d.height * 72.0 / d.dpi_y;
  if (!(kept ? job.pdf.add_kept_page(job.kept, d.dpi_x, d.dpi_y, w, h) : job.pdf.add_page(dc->surface(), w, h))) {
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
    // When EndPage fails here it has already dropped the job and its file, so there is nothing
    // left to finish.
    if (r <= 0) return r;
  }
  // The local reference keeps the job alive while the DC is freed for a new document, whether or
  // not the rest succeeds.
  auto job = dc->job;
  dc->job.reset();
  if (!job->pdf.finish(job->title)) {
    std::error_code ec;
    std::filesystem::remove(job->part, ec);
    SetLastError(ERROR_CANTWRITE);
    return SP_ERROR;
  }
  std::error_code ec;
  // The final name appears only now, with a complete file behind it; an existing file of that name
  // is replaced.
  std::filesystem::rename(job->part, job->out, ec);
  if (ec) {
    std::filesystem::remove(job->part, ec);
    SetLastError(ERROR_CANTWRITE);
    return SP_ERROR;
  }
  return 1;
}

// An open page is dropped with the document, without asking the abort procedure.
int AbortDoc(HDC hdc) {
  auto dc = printer_dc(hdc);
  if (!dc || !dc->job) return SP_ERROR;
  abort_print_job(*dc);
  return 1;
}

// Stored with the DC rather than the job, so it may be set before StartDoc and stays for later
// documents. Null turns the check in EndPage off.
int SetAbortProc(HDC hdc, ABORTPROC proc) {
  auto dc = printer_dc(hdc);
  if (!dc) return SP_ERROR;
  dc->abort_proc = proc;
  return 1;
}
