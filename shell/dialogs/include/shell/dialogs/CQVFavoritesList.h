#pragma once
// CQVFavoritesList: the favourites manager's list: a result list whose
// button release selects the entry under the pointer and tells the parent
// with NM_CLICK even when no entry lies there.

#include "navcontrols/CQVResultList.h"

class CQVFavoritesList : public CQVResultList {
 public:
  CQVFavoritesList() : CQVResultList(FALSE) {}

 protected:
  void DoLButtonUp(UINT flags, CPoint point) override;
};
