// Table pages through the HTML subset's conversion, and the copy's table
// made from the cells it kept.
#include <cstddef>
#include <cstdint>

#include "QVHtmlPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString html(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const QVHtmlPage page = ConvertHtmlPage(html);
  CsvOfRows(page.strTitle, page.rows);
  return 0;
}
