#pragma once
// The media strip's decoded thumbnails, kept across fillings of the strip
// and shared by the items that show the same picture: decoding a JPEG costs
// far more than reading it, and an article's pictures come back often, each
// time written again into the cache folder. A picture is known by its type
// and its file's bytes, so a file rewritten with other bytes is decoded
// again whatever its name and dates.

#include <memory>

#include "mfc/CString.h"

class CImage;

namespace qv::panes {

// The picture of the file (type as CImage takes it): the one kept for the
// same bytes, else decoded now. A file that cannot be read gives a picture
// of width 0, which is not kept.
std::shared_ptr<CImage> SharedPicture(const CString& path, int type);

}  // namespace qv::panes
