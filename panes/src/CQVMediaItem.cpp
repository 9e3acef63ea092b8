// CQVMediaItem: one thumbnail of the media strip.
#include "panes/CQVMediaItem.h"

#include "imaging/CImage.h"
#include "imaging/QVSharedPictures.h"

CQVMediaItem::CQVMediaItem(int id) : m_nId(id) {}

CQVMediaItem::~CQVMediaItem() { FreePicture(); }

void CQVMediaItem::Set(const CString& path, const CString& caption, int type) {
  m_strPath = path;
  m_strCaption = caption;
  m_nType = type;
}

// Loads at first use. While no picture could be had the pointer stays null, so the next call tries
// again.
void CQVMediaItem::LoadPicture() {
  if (m_pPicture || m_strPath.IsEmpty()) return;
  m_picture = qv::imaging::SharedPicture(m_strPath, m_nType);
  m_pPicture = m_picture.get();
}

void CQVMediaItem::FreePicture() {
  // The plain pointer only borrows from m_picture, so both are cleared together.
  m_pPicture = nullptr;
  m_picture.reset();
}
