#pragma once
// The media strip's decoded thumbnails, kept across fillings of the strip
// and shared by the items that show the same file: decoding a JPEG costs
// far more than reading it, and an article's pictures come back often. A
// picture is decoded again when its file was replaced or rewritten.

#include <memory>

#include "mfc/CString.h"

class CImage;

namespace qv::panes {

// The picture of the file (type as CImage takes it), decoded now unless a
// picture of the same file as it is now is kept. A file that cannot be
// read gives a picture of width 0, which is not kept.
std::shared_ptr<CImage> SharedPicture(const CString& path, int type);
// Forgets every kept picture (items keep those they hold).
void ForgetSharedPictures();

}  // namespace qv::panes
