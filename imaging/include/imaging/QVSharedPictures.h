#pragma once
// Pictures kept for the process and shared by every window that draws them
// (the panels and the text view's scroll bars are made again for each
// article):
// - decoded thumbnails: decoding a JPEG costs far more than reading it, and
//   an article's pictures come back often, each time written again into the
//   cache folder. A picture is known by its type and its file's bytes, so a
//   file rewritten with other bytes is decoded again whatever its name; the
//   path it was last read from is checked first with one status at the place
//   it was found (device, inode, size, modification time), and the file is
//   read only when that differs;
// - skin bitmaps (the media strip's, the skinned scroll bar's), read again
//   when their file is replaced or rewritten (device, inode, size and
//   modification time, checked with one status at the place it was found).

#include <memory>

#include "base/windef.h"
#include "mfc/CString.h"

class CImage;

namespace qv::imaging {

// The picture of the file (type as CImage takes it): the one kept for the
// same bytes, else decoded now. A file that cannot be read gives a picture
// of width 0, which is not kept.
std::shared_ptr<CImage> SharedPicture(const CString& path, int type);

// The bitmap of a BMP file in the screen's format, shared: the last holder
// deletes it; nobody may draw into it or select it into a device context
// for longer than one drawing. Null when the file is missing or cannot be read.
using SharedBitmapPtr = std::shared_ptr<HBITMAP__>;
SharedBitmapPtr SharedBitmap(const CString& file);

}  // namespace qv::imaging
