/*
 * Keeps bitmaps by file name so each is asked for once, and a single strip bitmap together with
 * the look it was made for.
 */
#include "panes/QVKeptBitmaps.h"

#include "gdi/wingdi.h"
#include "imaging/CImage.h"
#include "imaging/QVSharedPictures.h"

HBITMAP QVKeptBitmaps::Get(const CString& file) {
  for (const auto& [name, bitmap] : m_bitmaps)
    if (name == file) return bitmap.get();
  // A missing file is remembered too: it is not looked for again.
  m_bitmaps.emplace_back(file, qv::imaging::SharedBitmap(file));
  return m_bitmaps.back().second.get();
}

QVKeptBitmaps::~QVKeptBitmaps() { DropStripLook(); }

HBITMAP QVKeptBitmaps::FindStripLook(const StripLook& look) const {
  return m_hStripLook && m_stripLook == look ? m_hStripLook : nullptr;
}

HBITMAP QVKeptBitmaps::KeepStripLook(StripLook look, HDC dc) {
  DropStripLook();
  if (look.width <= 0 || look.height <= 0) return nullptr;
  m_hStripLook = ::CreateCompatibleBitmap(dc, look.width, look.height);
  // Stored only when the bitmap exists; FindStripLook needs both. The handle stays owned here, so
  // callers must not delete it.
  if (m_hStripLook) m_stripLook = std::move(look);
  return m_hStripLook;
}

void QVKeptBitmaps::DropStripLook() {
  if (m_hStripLook) ::DeleteObject(m_hStripLook);
  m_hStripLook = nullptr;
  m_stripLook = StripLook{};
}
