#pragma once
// Reads RTF into a rich-text document: what the writer writes (fonts,
// colours, bold, italic, underline, superscript and subscript, sizes,
// alignment, paragraphs, line breaks, tabs, tables, PNG and JPEG
// pictures, \'hh and \uN characters) and skips what it does not know
// (destinations marked \*, style sheets, document information, other
// picture kinds). Returns false for text that is not RTF or whose groups
// do not balance.

#include <string_view>

#include "RichDocument.h"

namespace qv::richtext {

bool ReadRtf(std::string_view rtf, RichDocument& doc);

}  // namespace qv::richtext
