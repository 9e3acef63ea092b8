#pragma once
// Writes a rich-text document as RTF: a cp1252 header with font and colour
// tables, 7-bit text (\'hh for cp1252 characters, \uN? for the rest),
// CRLF line ends and no NUL byte. Superscript is written as the raised
// position \up6, subscript as \sub.

#include <string>

#include "RichDocument.h"

namespace qv::richtext {

struct RtfPage {
  long width = 0, height = 0;  // twips; 0 leaves them out
  long margin = 0;             // twips on every side; 0 leaves it out
};

std::string WriteRtf(const RichDocument& doc, const RtfPage& page = {});
// Appends a cp1252 text's characters as RTF text (escapes included).
void AppendRtfText(std::string& out, std::u16string_view text);

}  // namespace qv::richtext
