#pragma once
// A minimal PDF writer. A page is either one page image (8-bit RGB, Flate)
// or a kept page: pictures at their own resolution placed where they were
// drawn, and rules as strokes.

#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "dc.h"

namespace qv::gdi {

// A printer page kept as drawn, in device pixels (y down).
struct KeptPage {
  struct Picture {
    RECT at;              // destination rectangle
    int width, height;    // the picture's own size
    size_t offset, size;  // its image stream (zlib, RGB rows) within data
  };
  struct Rule {
    POINT a, b;           // as LineTo draws them: b itself is not drawn
    int width;            // 1 = the thinnest line the printer draws
    COLORREF color;
  };
  struct Op {
    bool picture;
    size_t index;  // into pictures or rules
  };
  std::vector<Op> ops;  // in drawing order
  std::vector<Picture> pictures;
  std::vector<Rule> rules;
  std::vector<uint8_t> data;

  void clear() {
    ops.clear();
    pictures.clear();
    rules.clear();
    data.clear();
  }
};

class PdfWriter {
 public:
  PdfWriter() = default;
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  bool open(const std::filesystem::path& path);
  // Adds a page showing the surface over a page of width x height points.
  bool add_page(const Surface& s, double width_pt, double height_pt);
  // Adds a kept page of a device of dpi_x x dpi_y dots per inch.
  bool add_kept_page(const KeptPage& page, int dpi_x, int dpi_y, double width_pt, double height_pt);
  // Writes the page tree, catalogue and cross-reference table and closes.
  bool finish(const std::string& title);
  // Closes without finishing (the file is left as is).
  void close();
  int pages() const { return static_cast<int>(m_pages.size()); }

 private:
  bool begin_object(int num);
  bool write(const void* p, size_t n);
  bool writef(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  FILE* m_file = nullptr;
  long m_pos = 0;
  bool m_ok = true;
  std::vector<long> m_offsets;  // by object number (0 unused)
  std::vector<int> m_pages;     // page object numbers
  int m_next = 3;               // 1 catalogue, 2 page tree
  std::string m_content;              // a kept page's content stream
  std::vector<uint8_t> m_compressed;  // the last page's image, kept for its capacity
};

}  // namespace qv::gdi
