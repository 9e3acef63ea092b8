#include "mfc/CMenu.h"

#include <map>

#include "mfc/AfxResourceHandle.h"
#include "mfc/CWnd.h"
#include "resource/resource.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// Menus live on the user-interface thread; these maps are its.
std::map<HMENU, CMenu*>& permanent() {
  static std::map<HMENU, CMenu*> m;
  return m;
}
// Temporaries left at exit are freed without touching their menus.
struct TempMap {
  std::map<HMENU, CMenu*> m;
  ~TempMap() {
    for (auto& [h, p] : m) {
      p->m_hMenu = nullptr;
      delete p;
    }
  }
};
std::map<HMENU, CMenu*>& temporary() {
  static TempMap t;
  return t.m;
}

void install() {
  static bool done = [] {
    AfxSetMenuFromHandle(&CMenu::FromHandle);
    AfxSetMenuOwnerDrawRoute(&AfxRouteMenuOwnerDraw, &CMenu::DeleteTempMap);
    return true;
  }();
  (void)done;
}

// The window classes turn menu handles into CMenu objects from the start.
const bool g_installed = (install(), true);

// Whether h has an item of that id: a command id, or for an item that
// opens a submenu the submenu's handle (what WM_MEASUREITEM carries as the
// id of such an item).
bool directly_holds(HMENU h, UINT id) {
  int n = ::GetMenuItemCount(h);
  for (int i = 0; i < n; ++i) {
    HMENU sub = ::GetSubMenu(h, i);
    UINT item = sub ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub)) : ::GetMenuItemID(h, i);
    if (item == id) return true;
  }
  return false;
}

}  // namespace

CMenu::CMenu() { install(); }

CMenu::~CMenu() {
  if (m_hMenu) {
    HMENU h = m_hMenu;
    Detach();
    ::DestroyMenu(h);
  }
}

CMenu* PASCAL CMenu::FromHandlePermanent(HMENU hMenu) {
  auto it = permanent().find(hMenu);
  return it == permanent().end() ? nullptr : it->second;
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
  install();
  if (!hMenu) return nullptr;
  if (CMenu* p = FromHandlePermanent(hMenu)) return p;
  auto& temps = temporary();
  // Temporaries of menus that are gone are freed here.
  for (auto it = temps.begin(); it != temps.end();) {
    if (!::IsMenu(it->first)) {
      it->second->m_hMenu = nullptr;
      delete it->second;
      it = temps.erase(it);
    } else {
      ++it;
    }
  }
  auto it = temps.find(hMenu);
  if (it != temps.end()) return it->second;
  auto* p = new CMenu;
  p->m_hMenu = hMenu;
  temps[hMenu] = p;
  return p;
}

void PASCAL CMenu::DeleteTempMap() {
  for (auto& [h, p] : temporary()) {
    p->m_hMenu = nullptr;  // a temporary never destroys the menu
    delete p;
  }
  temporary().clear();
}

BOOL CMenu::Attach(HMENU hMenu) {
  if (!hMenu || m_hMenu || !::IsMenu(hMenu)) return FALSE;
  m_hMenu = hMenu;
  permanent()[hMenu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) {
    auto it = permanent().find(h);
    if (it != permanent().end() && it->second == this) permanent().erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) { return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName)); }
BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }
BOOL CMenu::LoadMenuIndirect(const void* lpMenuTemplate) { return Attach(::LoadMenuIndirectA(lpMenuTemplate)); }
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
  return ::InsertMenuItemA(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (n <= 0) {
    rString.Empty();
    return 0;
  }
  ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(n + 1), n + 1, nFlags);
  rString.ReleaseBuffer();
  return rString.GetLength();
}
BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
  return ::GetMenuItemInfoA(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
  return ::SetMenuItemInfoA(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
  return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked) {
  return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags,
                              pBmpUnchecked ? static_cast<HBITMAP>(pBmpUnchecked->GetSafeHandle()) : nullptr,
                              pBmpChecked ? static_cast<HBITMAP>(pBmpChecked->GetSafeHandle()) : nullptr);
}
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
UINT CMenu::GetDefaultItem(UINT gmdiFlags, BOOL fByPos) { return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags); }
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL AFXAPI AfxRouteMenuOwnerDraw(UINT message, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    if (!dis || dis->CtlType != ODT_MENU) return FALSE;
    CMenu* p = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem));
    if (!p) return FALSE;
    p->DrawItem(dis);
    return TRUE;
  }
  if (message == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
    if (!mis || mis->CtlType != ODT_MENU) return FALSE;
    for (auto& [h, p] : permanent()) {
      if (directly_holds(h, mis->itemID)) {
        p->MeasureItem(mis);
        return TRUE;
      }
    }
  }
  return FALSE;
}
