#include "panes/QVKeptBitmaps.h"

#include "imaging/QVSharedPictures.h"

HBITMAP QVKeptBitmaps::Get(const CString& file) {
  for (const auto& [name, bitmap] : m_bitmaps)
    if (name == file) return bitmap.get();
  // A missing file is remembered too: it is not looked for again.
  m_bitmaps.emplace_back(file, qv::imaging::SharedBitmap(file));
  return m_bitmaps.back().second.get();
}
