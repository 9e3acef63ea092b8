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

class QVKeptBitmaps {
 public:
  // The bitmap of the file (shared with other holders of the same file),
  // null when it is missing or cannot be read; valid while the set lives.
  HBITMAP Get(const CString& file);

 private:
  std::vector<std::pair<CString, std::shared_ptr<HBITMAP__>>> m_bitmaps;
};
