// Markup on its way to RTF as the basket export takes it (picture tags
// masked, the HTML read by the rich-text control, RTF written), the RTF
// read back and written again unchanged; and the input read as RTF.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RichHtmlReader.h"
#include "RichRtfReader.h"
#include "RichRtfWriter.h"
#include "display/CQVArticleExport.h"
#include "rtf_checks.h"

using namespace qv::richtext;

namespace {

void Check(const RichDocument& doc) {
  const std::string rtf = WriteRtf(doc);
  if (!qv::richtext::test::RtfFault(rtf).empty()) std::abort();
  RichDocument again;
  if (!ReadRtf(rtf, again)) std::abort();
  if (WriteRtf(again) != rtf) {
    fprintf(stderr, "FIRST\n%s\nSECOND\n%s\n", rtf.c_str(), WriteRtf(again).c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  MaskImageTags(text.data());
  RichDocument doc;
  ReadHtml(text, doc);
  Check(doc);
  RichDocument read;
  if (ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size), read)) Check(read);
  return 0;
}
