/*
 * Shows a menu's top-level items as toolbar buttons and opens their popups. LoadMenu gives the
 * button for menu position n the command QV_MENUBAR_FIRST + n, and later steps convert between the
 * two. A click or mnemonic ends in OnDropDown, which stays inside TrackPopupMenu while the popup
 * is open. Meanwhile the watch timer looks for arrow keys and pointer movement; to switch menus it
 * closes the popup and starts the reopen timer, which clicks the new button. m_bSwitching tells
 * the closing OnDropDown to leave the timers running.
 */
#include "bars/CQVMenuBar.h"

#include <vector>

#include "QVBarsCommon.h"
#include "bars/CQVMenu.h"
#include "skin/CQVSkin.h"
#include "textutil/TextUtil.h"
#include "user/winuser.h"

using namespace qv::bars;

namespace {

constexpr UINT_PTR kWatchTimer = 315;
constexpr UINT_PTR kReopenTimer = 316;

// The letter after the first single "&", accents folded and upper-cased;
// 0 without one.
BYTE MnemonicOf(const CString& text) {
  for (int i = 0; i + 1 < text.GetLength(); ++i) {
    if (text[i] != '&') continue;
    // A doubled ampersand is a literal one and is skipped: "A && &B" gives B.
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    CString rest = text.Mid(i + 1);
    FoldAccents(rest);
    if (rest.IsEmpty()) return 0;
    return static_cast<BYTE>(toupper(static_cast<BYTE>(rest[0])));
  }
  return 0;
}

// Folded as MnemonicOf does it, so a typed letter and a stored one compare equal.
BYTE FoldedUpper(int ch) {
  char s[2] = {static_cast<char>(ch), 0};
  CString c(s);
  FoldAccents(c);
  if (c.IsEmpty()) return 0;
  return static_cast<BYTE>(toupper(static_cast<BYTE>(c[0])));
}

}  // namespace

CQVMenuBar::~CQVMenuBar() {
  if (m_hWnd) DestroyWindow();
}

void CQVMenuBar::SetSkin(CQVSkin* skin) {
  if (skin) m_pSkin = skin;
}

int CQVMenuBar::GetButtonCount() const { return m_hWnd ? static_cast<int>(SendMessage(TB_BUTTONCOUNT)) : 0; }

// Button index and menu position differ once LoadMenu has skipped an item: with a separator at
// position 1, the item at position 2 is button 1.
int CQVMenuBar::PositionToButton(int position) const {
  if (!m_hWnd || position < 0 || position > QV_MENUBAR_LAST - QV_MENUBAR_FIRST) return -1;
  return CommandToIndex(static_cast<UINT>(QV_MENUBAR_FIRST + position));
}

int CQVMenuBar::ButtonToPosition(int button) const {
  if (button < 0 || button >= GetButtonCount()) return -1;
  UINT id = GetItemID(button);
  if (id < QV_MENUBAR_FIRST || id > QV_MENUBAR_LAST) return -1;
  return static_cast<int>(id - QV_MENUBAR_FIRST);
}

void CQVMenuBar::LoadMenu(CMenu* menu) {
  if (!menu || !menu->GetSafeHmenu() || !m_hWnd) return;
  m_hMenu = menu->GetSafeHmenu();
  SendMessage(TB_SETIMAGELIST, 0, 0);
  SendMessage(TB_SETHOTIMAGELIST, 0, 0);
  while (SendMessage(TB_BUTTONCOUNT) > 0)
    if (!SendMessage(TB_DELETEBUTTON, 0)) break;
  m_mnemonics.clear();
  const int count = std::min(::GetMenuItemCount(m_hMenu), QV_MENUBAR_LAST - QV_MENUBAR_FIRST + 1);
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    MENUITEMINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
    mi.dwTypeData = text;
    mi.cch = sizeof text;
    if (!::GetMenuItemInfoA(m_hMenu, static_cast<UINT>(i), TRUE, &mi) || (mi.fType & MFT_SEPARATOR)) continue;
    // The string list ends with an empty string.
    std::vector<char> strings(text, text + strlen(text) + 1);
    strings.push_back('\0');
    LRESULT string = SendMessage(TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings.data()));
    TBBUTTON b{};
    b.iBitmap = 0;
    b.idCommand = QV_MENUBAR_FIRST + i;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;
    b.iString = string;
    SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
    // emplace keeps the first entry, so of two items with the same letter the earlier one answers.
    if (BYTE letter = MnemonicOf(text)) m_mnemonics.emplace(letter, static_cast<UINT>(QV_MENUBAR_FIRST + i));
  }
  SendMessage(TB_AUTOSIZE);
}

void CQVMenuBar::ClickButton(int button) {
  CRect r;
  GetItemRect(button, &r);
  const LPARAM at = MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
  SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  // The button-down can run a whole popup session before it returns, so the window is checked
  // again.
  if (m_hWnd) SendMessage(WM_LBUTTONUP, 0, at);
}

int CQVMenuBar::TranslateMnemonic(int ch) {
  auto it = m_mnemonics.find(FoldedUpper(ch));
  if (it == m_mnemonics.end()) return 0;
  int button = CommandToIndex(it->second);
  if (button < 0 || button >= GetButtonCount()) return 0;
  ClickButton(button);
  return 1;
}

BOOL CQVMenuBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY && lParam) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->hwndFrom == m_hWnd && hdr->code == TBN_DROPDOWN) {
      LRESULT r = OnDropDown(reinterpret_cast<NMTOOLBAR*>(lParam));
      if (pResult) *pResult = r;
      return TRUE;
    }
    if (hdr->hwndFrom == m_hWnd && hdr->code == NM_CUSTOMDRAW) {
      LRESULT r = OnCustomDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(lParam));
      if (pResult) *pResult = r;
      return TRUE;
    }
  }
  return CToolBar::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CQVMenuBar::OnDropDown(NMTOOLBAR* nm) {
  m_bSwitching = 0;
  CRect button(nm->rcButton);
  ClientToScreen(&button);
  m_nCurrent = nm->iItem - QV_MENUBAR_FIRST;
  HMENU sub = m_hMenu ? ::GetSubMenu(m_hMenu, m_nCurrent) : nullptr;
  if (sub) {
    CWnd* main = GetTopLevelParent();
    SetTimer(kWatchTimer, 50, nullptr);
    POINT pt;
    // Starting point for the watch timer, so that a pointer at rest does not count as a move.
    if (GetCursorPos(&pt)) m_ptLast = pt;
    m_bTracking = 1;
    Invalidate(FALSE);
    auto* popup = new CQVMenu;
    popup->SetImageList(m_pImages);
    if (m_pSkin) popup->SetSkin(m_pSkin);
    HWND owner = main ? main->GetSafeHwnd() : nullptr;
    // The owner gets to fill or change the submenu before Attach reads it; IsMenu then covers a
    // handler that destroyed it.
    if (owner) ::SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), m_nCurrent);
    if (::IsMenu(sub) && popup->Attach(sub)) {
      ::TrackPopupMenu(sub, 0, button.left, button.bottom, 0, owner, nullptr);
      // Puts the items back as they were before the wrapper, and with it the records they point
      // to, is deleted.
      popup->Detach();
    }
    m_bTracking = 0;
    delete popup;
    if (m_hWnd) Invalidate(FALSE);
  }
  // During a switch the timers must live on, as the reopen timer is what opens the next popup.
  if (!m_bSwitching && m_hWnd) {
    KillTimer(kWatchTimer);
    KillTimer(kReopenTimer);
    m_nLastKey = 0;  // the pointer hot-tracks again once no popup is open
  }
  return TBDDRET_DEFAULT;
}

// TrackPopupMenu's loop ends when asked to; that closes every popup it shows.
void CQVMenuBar::ClosePopups() { ::EndMenu(); }

void CQVMenuBar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kWatchTimer) {
    if (!m_bTracking) return;
    const int buttons = GetButtonCount();
    const int current = PositionToButton(m_nCurrent);
    int candidate = -1;
    BYTE key = 0;
    // Arrow keys wrap around: with 5 buttons, left from 0 gives 4 and right from 4 gives 0.
    if (GetAsyncKeyState(VK_LEFT) & 0x8000) {
      key = VK_LEFT;
      candidate = current <= 0 ? buttons - 1 : current - 1;
    } else if (GetAsyncKeyState(VK_RIGHT) & 0x8000) {
      key = VK_RIGHT;
      candidate = current < 0 || current + 1 >= buttons ? 0 : current + 1;
    } else {
      POINT pt;
      // A pointer that moves straight up or down, as along the items of an open popup, is ignored.
      if (GetCursorPos(&pt) && pt.x != m_ptLast.x) {
        m_ptLast = pt;
        ScreenToClient(&pt);
        candidate = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
      }
    }
    // A hit test outside the buttons comes back negative or out of range and ends here, as does
    // the button that is already open.
    if (candidate < 0 || candidate >= buttons || candidate == current) return;
    int position = ButtonToPosition(candidate);
    if (position < 0) return;
    m_nLastKey = key;
    m_nCurrent = position;
    KillTimer(kWatchTimer);
    // Set before the popup closes, since OnDropDown reads it as soon as TrackPopupMenu returns.
    m_bSwitching = 1;
    ClosePopups();
    SetTimer(kReopenTimer, 10, nullptr);
    return;
  }
  if (nIDEvent == kReopenTimer) {
    KillTimer(kReopenTimer);
    int button = PositionToButton(m_nCurrent);
    if (button >= 0) ClickButton(button);
    return;
  }
  CToolBar::OnTimer(nIDEvent);
}

LRESULT CQVMenuBar::OnCustomDraw(NMTBCUSTOMDRAW* cd) {
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      cd->clrText = m_pSkin ? m_pSkin->GetColor(SKIN_TEXT_CAPTION_COLOR) : GetSysColor(COLOR_MENUTEXT);
      return TBCDRF_NOEDGES | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT:
      // Equality, not a bit test: an item with another state bit beside hot gets no frame.
      if (cd->nmcd.uItemState == CDIS_HOT) {
        COLORREF a = m_pSkin ? m_pSkin->GetColor(SKIN_LINE1_MENU_COLOR) : GetSysColor(COLOR_3DHILIGHT);
        COLORREF b = m_pSkin ? m_pSkin->GetColor(SKIN_LINE2_MENU_COLOR) : GetSysColor(COLOR_3DSHADOW);
        // Swapped edges make the button look pressed while a popup is open.
        if (m_bTracking) std::swap(a, b);
        CDC::FromHandle(cd->nmcd.hdc)->Draw3dRect(&cd->nmcd.rc, a, b);
      }
      return CDRF_DODEFAULT;
  }
  return CDRF_DODEFAULT;
}

void CQVMenuBar::OnMouseMove(UINT nFlags, CPoint point) {
  // After a switch by arrow key the pointer may not take over hot-tracking until OnDropDown clears
  // the key.
  if (m_nLastKey) return;
  CToolBar::OnMouseMove(nFlags, point);
}

void CQVMenuBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  if (!m_hMenu || !::IsMenu(m_hMenu)) return;
  const int buttons = GetButtonCount();
  for (int i = 0; i < buttons; ++i) {
    int position = ButtonToPosition(i);
    if (position < 0) continue;
    UINT state = ::GetMenuState(m_hMenu, static_cast<UINT>(position), MF_BYPOSITION);
    // GetMenuState returns -1 for a position that no longer exists; that button is disabled too.
    BOOL enable = state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
    SendMessage(TB_ENABLEBUTTON, QV_MENUBAR_FIRST + position, MAKELONG(enable, 0));
  }
}
