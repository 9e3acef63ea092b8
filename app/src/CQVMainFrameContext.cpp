// The main frame's skinned context menu, asked for by renderers and the
// home movie, and the clipboard formats the article export left delayed.

#include "app/CQVMainFrame.h"
#include "bars/CQVMenu.h"
#include "display/CQVArticleExport.h"
#include "display/CQVHabLight.h"
#include "dialogs/clipboard.h"
#include "mfc/CMenu.h"
#include "skinwindows/CQVMessageBox.h"

namespace {
// Outside the home movie, menu 167 is loaded whatever menu id the caller passed.
constexpr UINT kViewMenu = 167;
constexpr UINT kMainMenu = 128;
constexpr UINT kToolsPopup = 2;
constexpr UINT kKeepClipboardString = 62107;
constexpr UINT kCaptionString = 3030;
}  // namespace

// Returns a submenu that still belongs to `loaded`, so the caller must keep that object alive
// while the handle is in use. With the home movie shown, a menuId of 0 picks the popup at index 2
// of menu 128, and any other value picks the first popup of that menu.
HMENU CQVMainFrame::LoadContextMenu(CMenu& loaded, HMENU extra, UINT menuId) {
  int popupIndex = 0;
  UINT id = kViewMenu;
  if (IsHomeMovieShown()) {
    id = menuId ? menuId : kMainMenu;
    popupIndex = menuId ? 0 : kToolsPopup;
  }
  if (!loaded.LoadMenu(id)) return nullptr;
  CMenu* popup = loaded.GetSubMenu(popupIndex);
  if (!popup) {
    loaded.DestroyMenu();
    return nullptr;
  }
  if (id == kMainMenu) popup->DeleteMenu(32740, MF_BYCOMMAND);
  // The cast keeps accented characters, which are negative as signed char, inside the range
  // isalpha accepts.
  if (m_strHypertextWord.IsEmpty() || !isalpha(static_cast<unsigned char>(m_strHypertextWord[0])))
    popup->DeleteMenu(32770, MF_BYCOMMAND);
  if (extra && ::IsMenu(extra)) {
    CMenu* items = CMenu::FromHandle(extra);
    popup->AppendMenu(MF_SEPARATOR);
    const int count = static_cast<int>(items->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
      char text[1025] = {};
      items->GetMenuString(static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      popup->AppendMenu(MF_STRING, items->GetMenuItemID(i), text);
    }
  }
  // The target is reset on each call, so a command chosen later cannot inherit an earlier one. It
  // becomes LIGHTHABVIEW only when the cursor lies where the viewer overlaps the frame.
  m_strCommandTarget = "";
  if (m_pLightViewer && m_pLightViewer->GetSafeHwnd()) {
    CRect frame, viewer, both;
    GetWindowRect(&frame);
    m_pLightViewer->GetWindowRect(&viewer);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (both.IntersectRect(&viewer, &frame) && both.PtInRect(cursor)) {
      m_strCommandTarget = "LIGHTHABVIEW";
      popup->DeleteMenu(32750, MF_BYCOMMAND);
    }
  }
  return popup->GetSafeHmenu();
}

LRESULT CQVMainFrame::OnPopupContextMenu(HMENU extra, UINT menuId) {
  CMenu loaded;
  const HMENU popup = LoadContextMenu(loaded, extra, menuId);
  if (!popup) return 0;
  CQVMenu skinned;
  skinned.SetSkin(&m_skin);
  SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  skinned.Attach(popup);
  // This points at a local object, valid only while TrackPopupMenu blocks below, and is cleared
  // before that object goes away.
  m_pContextMenu = &skinned;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // With TPM_RETURNCMD the chosen id is returned instead of being sent as WM_COMMAND, hence the
  // PostMessage once the menus are gone.
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, GetSafeHwnd(), nullptr));
  m_pContextMenu = nullptr;
  // Detaching first leaves `loaded` as the sole owner, so the popup is destroyed once, with its
  // parent menu.
  skinned.Detach();
  loaded.DestroyMenu();
  PostMessage(WM_COMMAND, chosen, 0);
  return static_cast<LRESULT>(chosen);
}

void CQVMainFrame::OnRenderFormat(UINT nFormat) { GetExport().RenderClipboardFormat(nFormat); }

// Unlike OnRenderFormat, which runs while the requesting program holds the clipboard open, this
// has to open and close it itself. The question is asked before opening, so other programs are not
// locked out while the box waits.
void CQVMainFrame::OnRenderAllFormats() {
  CString question, caption;
  question.LoadString(kKeepClipboardString);
  caption.LoadString(kCaptionString);
  const CString slot = CQVMessageBox::CaptionPath(caption);
  CString found;
  CQVMessageBox box(question, &found, slot, slot, slot, QV_MSGBOX_YESNO, 0, &m_skin);
  const BOOL keep = box.DoModal() == 1;
  if (!::OpenClipboard(GetSafeHwnd())) return;
  if (keep)
    GetExport().RenderClipboardFormat(0);
  else
    ::EmptyClipboard();
  ::CloseClipboard();
}
