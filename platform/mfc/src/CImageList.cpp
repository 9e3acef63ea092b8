#include "mfc/CImageList.h"

#include <map>
#include <memory>

#include "mfc/AfxResourceHandle.h"
#include "resource/resource.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace {

// Objects bound to lists, and the temporary ones FromHandle made, per thread.
thread_local std::map<HIMAGELIST, CImageList*> t_permanent;

struct TempMap {
  std::map<HIMAGELIST, std::unique_ptr<CImageList>> objects;
  ~TempMap() {
    for (auto& [h, o] : objects) o->m_hImageList = nullptr;  // temporaries never destroy the list
  }
};
thread_local TempMap t_temp;

}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Create(MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
  // The bitmap resource of the resource module, cut into images cx wide.
  return Attach(ImageList_LoadImageA(AfxGetResourceHandle(), lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP,
                                     LR_CREATEDIBSECTION));
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  if (!hImageList || m_hImageList) return FALSE;
  m_hImageList = hImageList;
  t_permanent[hImageList] = this;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  if (h) {
    auto it = t_permanent.find(h);
    if (it != t_permanent.end() && it->second == this) t_permanent.erase(it);
  }
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  auto temp = t_temp.objects.find(m_hImageList);
  if (temp != t_temp.objects.end() && temp->second.get() == this) return FALSE;  // not ours to destroy
  return ImageList_Destroy(Detach());
}

CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST h) {
  auto it = t_permanent.find(h);
  return it == t_permanent.end() ? nullptr : it->second;
}

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST h) {
  if (!h) return nullptr;
  if (CImageList* p = FromHandlePermanent(h)) return p;
  auto& slot = t_temp.objects[h];
  if (!slot) {
    slot = std::make_unique<CImageList>();
    slot->m_hImageList = h;
  }
  return slot.get();
}
