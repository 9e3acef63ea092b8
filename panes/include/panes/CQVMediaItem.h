#pragma once
// CQVMediaItem: one thumbnail of the media strip: the document's id (also
// the code of the notification a click sends), the picture file, its type
// and the caption the tooltip shows. The picture is read when the strip
// first draws it and kept; items showing the same picture share it, and it
// outlives the strip (see imaging/QVSharedPictures.h). Created, owned and
// deleted by CQVMediaBar.

#include <memory>

#include "mfc/CString.h"

class CImage;

class CQVMediaItem {
 public:
  explicit CQVMediaItem(int id);
  ~CQVMediaItem();
  CQVMediaItem(const CQVMediaItem&) = delete;
  CQVMediaItem& operator=(const CQVMediaItem&) = delete;

  // type: -1 from the extension, 0 BMP, 1 JPEG, 2 GIF.
  void Set(const CString& path, const CString& caption, int type);
  // Reads the picture when there is none and the path is not empty; a file
  // that cannot be read leaves a picture of width 0.
  void LoadPicture();
  // Lets the picture go (it is freed when nothing else holds it).
  void FreePicture();
  // What holds m_pPicture (empty when LoadPicture did not set it).
  const std::shared_ptr<CImage>& GetSharedPicture() const { return m_picture; }

  // ---- Fields (declaration order of the record) ----
  CImage* m_pPicture = nullptr;  // held by m_picture
  int m_nId;
  int m_nType = 1;
  CString m_strCaption;
  CString m_strPath;

 private:
  std::shared_ptr<CImage> m_picture;
};
