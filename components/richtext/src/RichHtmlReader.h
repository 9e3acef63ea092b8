#pragma once
// Reads HTML (cp1252 bytes) into a rich-text document: character formats
// (B, STRONG, I, EM, U, SUP, SUB, FONT with FACE, SIZE and COLOR, H1-H6),
// paragraphs (P, DIV and CENTER with their alignment), line breaks (BR),
// tables (TABLE, TR, TD and TH with WIDTH; a table inside a cell is read
// as its cells' text), character entities. Other tags are skipped, and
// so are the texts of HEAD, TITLE, SCRIPT and STYLE. IMG tags are not
// read: pictures come through InsertPicture only.

#include <string_view>

#include "RichDocument.h"

namespace qv::richtext {

void ReadHtml(std::string_view html, RichDocument& doc);

}  // namespace qv::richtext
