#pragma once
// Skin bitmaps of the media strip and its buttons, each file read once for
// as long as the set lives. A strip makes its own set; the associated-
// documents panel hands one set to every strip it makes until its skin is
// set again, so a strip made for the next article reads no file (the tab
// strip likewise loads its pictures when the skin is set).

#include <memory>
#include <utility>
#include <vector>

#include "base/windef.h"
#include "mfc/CString.h"

class CImage;

class QVKeptBitmaps {
 public:
  // What a strip's pixels depend on besides the set's own bitmaps: its size
  // and colour, its slots and scroll, its frame and skin folder, and the
  // pictures of the items that show (held, so an equal pointer is the same
  // picture).
  struct StripLook {
    int width = 0, height = 0;
    COLORREF bk = 0;
    int slots = 0, centring = 0, offset = 0, count = 0;
    CString frame, skin;
    std::vector<std::shared_ptr<CImage>> pictures;
    bool operator==(const StripLook& o) const {
      return width == o.width && height == o.height && bk == o.bk && slots == o.slots && centring == o.centring &&
             offset == o.offset && count == o.count && frame == o.frame && skin == o.skin && pictures == o.pictures;
    }
  };

  QVKeptBitmaps() = default;
  ~QVKeptBitmaps();
  QVKeptBitmaps(const QVKeptBitmaps&) = delete;
  QVKeptBitmaps& operator=(const QVKeptBitmaps&) = delete;

  // The bitmap of the file (shared with other holders of the same file),
  // null when it is missing or cannot be read; valid while the set lives.
  HBITMAP Get(const CString& file);

  // The last strip look painted through the set, when it is look; else null.
  HBITMAP FindStripLook(const StripLook& look) const;
  // A bitmap compatible with dc to paint look into, kept as the set's strip
  // look in place of the last one; null when it cannot be made.
  HBITMAP KeepStripLook(StripLook look, HDC dc);
  // Forgets the kept look (its painting failed).
  void DropStripLook();

 private:
  std::vector<std::pair<CString, std::shared_ptr<HBITMAP__>>> m_bitmaps;
  StripLook m_stripLook;
  HBITMAP m_hStripLook = nullptr;
};
