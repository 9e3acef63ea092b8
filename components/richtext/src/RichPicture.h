#pragma once
// Picture files the control inserts: BMP (kept as PNG), PNG, and JPEG while
// the JPEG import filter module is loaded in the process.

#include "RichDocument.h"

namespace qv::richtext {

// FALSE for a file that is missing, damaged, of another kind, or a JPEG
// picture without the filter. Scales are percentages (1 to 1000).
bool LoadPictureFile(const char* path, int scaleX, int scaleY, Picture& out);
// The same over bytes already read.
bool MakePicture(const unsigned char* data, size_t size, int scaleX, int scaleY, Picture& out);

}  // namespace qv::richtext
