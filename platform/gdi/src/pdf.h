#pragma once
// A minimal PDF writer: one page image (8-bit RGB, Flate) per page.

#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "dc.h"

namespace qv::gdi {

class PdfWriter {
 public:
  PdfWriter() = default;
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  bool open(const std::filesystem::path& path);
  // Adds a page showing the surface over a page of width x height points.
  bool add_page(const Surface& s, double width_pt, double height_pt);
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
  std::vector<uint8_t> m_compressed;  // the last page's image, kept for its capacity
};

}  // namespace qv::gdi
