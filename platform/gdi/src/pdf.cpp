#include "pdf.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "page_flate.h"

namespace qv::gdi {

PdfWriter::~PdfWriter() { close(); }

void PdfWriter::close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

bool PdfWriter::write(const void* p, size_t n) {
  if (!m_file || !m_ok) return false;
  if (n && std::fwrite(p, 1, n, m_file) != n) m_ok = false;
  m_pos += static_cast<long>(n);
  return m_ok;
}

bool PdfWriter::writef(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  if (n < 0 || size_t(n) >= sizeof(buf)) return m_ok = false;
  return write(buf, size_t(n));
}

bool PdfWriter::begin_object(int num) {
  if (m_offsets.size() <= size_t(num)) m_offsets.resize(size_t(num) + 1, 0);
  m_offsets[size_t(num)] = m_pos;
  return writef("%d 0 obj\n", num);
}

bool PdfWriter::open(const std::filesystem::path& path) {
  close();
  m_file = std::fopen(path.c_str(), "wb");
  m_ok = m_file != nullptr;
  m_pos = 0;
  m_offsets.clear();
  m_pages.clear();
  m_next = 3;
  // The binary comment marks the file as binary for transfer programs.
  return writef("%%PDF-1.4\n%%\xE2\xE3\xCF\xD3\n");
}

bool PdfWriter::add_page(const Surface& s, double width_pt, double height_pt) {
  if (!m_file || !m_ok || !s.valid()) return false;
  std::vector<uint8_t>& out = m_compressed;
  out.clear();
  out.reserve(size_t(s.height) * 96 + 4096);
  PageFlate flate(out, s.width);
  const bool direct = s.bpp == 32 && s.masks[0] == 0x00FF0000 && s.masks[1] == 0x0000FF00 && s.masks[2] == 0x000000FF;
  // Two converted rows, this one and the one above.
  std::vector<uint32_t> rows(direct ? 0 : 2 * size_t(s.width));
  for (int y = 0; y < s.height; ++y) {
    if (direct) {
      const size_t bytes = size_t(s.width) * 4;
      if (y > 0 && std::memcmp(s.row(y), s.row(y - 1), bytes) == 0)
        flate.repeat_row();
      else
        flate.add_row(s.row(y), 4);
      continue;
    }
    uint32_t* row = rows.data() + size_t(y & 1) * size_t(s.width);
    const uint32_t* above = rows.data() + size_t((y + 1) & 1) * size_t(s.width);
    for (int x = 0; x < s.width; ++x) {
      const COLORREF c = s.rgb_of_pixel(s.get(x, y));
      row[size_t(x)] = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    if (y > 0 && std::memcmp(row, above, size_t(s.width) * 4) == 0)
      flate.repeat_row();
    else
      flate.add_row(row);
  }
  flate.finish();

  int img = m_next++, content = m_next++, page = m_next++;
  begin_object(img);
  writef("<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
         "/BitsPerComponent 8 /Filter /FlateDecode /Length %zu >>\nstream\n",
         s.width, s.height, out.size());
  write(out.data(), out.size());
  writef("\nendstream\nendobj\n");
  char ops[160];
  int n = std::snprintf(ops, sizeof(ops), "q %.4f 0 0 %.4f 0 0 cm /Im0 Do Q\n", width_pt, height_pt);
  begin_object(content);
  writef("<< /Length %d >>\nstream\n", n);
  write(ops, size_t(n));
  writef("endstream\nendobj\n");
  begin_object(page);
  writef("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.4f %.4f] /Resources << /XObject << /Im0 %d 0 R >> >> "
         "/Contents %d 0 R >>\nendobj\n",
         width_pt, height_pt, img, content);
  m_pages.push_back(page);
  return m_ok;
}

namespace {

void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  if (n > 0) out.append(buf, std::min(size_t(n), sizeof(buf) - 1));
}

// A rule's stroke in device pixels. A thin rule covers the pixels LineTo
// sets: a horizontal or vertical one exactly (a one-pixel band through the
// pixel centres, the end pixel left out); a wide one is the pen's round-ended
// band through the pixel centres.
void append_rule(std::string& out, const KeptPage::Rule& r) {
  appendf(out, "%.4f %.4f %.4f RG\n", GetRValue(r.color) / 255.0, GetGValue(r.color) / 255.0,
          GetBValue(r.color) / 255.0);
  if (r.width > 1) {
    appendf(out, "%d w 1 J 1 j %d.5 %d.5 m %d.5 %d.5 l S\n", r.width, int(r.a.x), int(r.a.y), int(r.b.x),
            int(r.b.y));
    return;
  }
  long x0 = r.a.x, y0 = r.a.y, x1 = r.b.x, y1 = r.b.y;
  if (y0 == y1) {
    if (x1 < x0) {
      const long t = x0 + 1;
      x0 = x1 + 1;
      x1 = t;
    }
    appendf(out, "1 w 0 J %ld %ld.5 m %ld %ld.5 l S\n", x0, y0, x1, y1);
  } else if (x0 == x1) {
    if (y1 < y0) {
      const long t = y0 + 1;
      y0 = y1 + 1;
      y1 = t;
    }
    appendf(out, "1 w 0 J %ld.5 %ld m %ld.5 %ld l S\n", x0, y0, x1, y1);
  } else {
    appendf(out, "1 w 0 J %ld.5 %ld.5 m %ld.5 %ld.5 l S\n", x0, y0, x1, y1);
  }
}

}  // namespace

bool PdfWriter::add_kept_page(const KeptPage& kept, int dpi_x, int dpi_y, double width_pt, double height_pt) {
  if (!m_file || !m_ok || dpi_x <= 0 || dpi_y <= 0) return false;
  // The pictures' image objects first, at their own size; the page shows
  // them scaled into place without smoothing, as the printer drew them.
  const int first_image = m_next;
  for (const KeptPage::Picture& p : kept.pictures) {
    begin_object(m_next++);
    writef("<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /Interpolate false /Filter /FlateDecode /Length %zu >>\nstream\n",
           p.width, p.height, p.size);
    write(kept.data.data() + p.offset, p.size);
    writef("\nendstream\nendobj\n");
  }
  std::string& ops = m_content;
  ops.clear();
  // Device pixels, y down.
  appendf(ops, "q %.6f 0 0 %.6f 0 %.4f cm\n", 72.0 / dpi_x, -72.0 / dpi_y, height_pt);
  for (const KeptPage::Op& op : kept.ops) {
    if (op.picture) {
      const KeptPage::Picture& p = kept.pictures[op.index];
      appendf(ops, "q %ld 0 0 %ld %ld %ld cm /Im%zu Do Q\n", long(p.at.right - p.at.left), -long(p.at.bottom - p.at.top),
              long(p.at.left), long(p.at.bottom), op.index);
    } else {
      append_rule(ops, kept.rules[op.index]);
    }
  }
  ops += "Q\n";
  const int content = m_next++, page = m_next++;
  begin_object(content);
  writef("<< /Length %zu >>\nstream\n", ops.size());
  write(ops.data(), ops.size());
  writef("endstream\nendobj\n");
  begin_object(page);
  writef("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.4f %.4f] /Resources << /XObject <<", width_pt, height_pt);
  for (size_t i = 0; i < kept.pictures.size(); ++i) writef(" /Im%zu %d 0 R", i, first_image + int(i));
  writef(" >> >> /Contents %d 0 R >>\nendobj\n", content);
  m_pages.push_back(page);
  return m_ok;
}

bool PdfWriter::finish(const std::string& title) {
  if (!m_file) return false;
  begin_object(2);
  writef("<< /Type /Pages /Count %zu /Kids [", m_pages.size());
  for (int p : m_pages) writef(" %d 0 R", p);
  writef(" ] >>\nendobj\n");
  begin_object(1);
  writef("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  int info = m_next++;
  begin_object(info);
  // The title as a literal string, with the characters that need it escaped.
  writef("<< /Producer (QV GDI) /Title (");
  for (unsigned char c : title) {
    if (c == '(' || c == ')' || c == '\\') writef("\\%c", c);
    else if (c < 32 || c > 126) writef("\\%03o", c);
    else write(&c, 1);
  }
  writef(") >>\nendobj\n");
  long xref = m_pos;
  writef("xref\n0 %d\n0000000000 65535 f \n", m_next);
  for (int i = 1; i < m_next; ++i) writef("%010ld 00000 n \n", size_t(i) < m_offsets.size() ? m_offsets[size_t(i)] : 0L);
  writef("trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%ld\n%%%%EOF\n", m_next, info, xref);
  bool ok = m_ok && std::fflush(m_file) == 0;
  if (std::fclose(m_file) != 0) ok = false;
  m_file = nullptr;
  return ok;
}

}  // namespace qv::gdi
