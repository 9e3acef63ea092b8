/*
 * Runs the bar where the user picks a mode (0 search, 1 explore, 2 browse), a world and a search
 * scope, and types the query. Each mode method sets the buttons for the current world and ends in
 * FinishMode, which refills the world list and posts the mode's command to the main window.
 * SetWorld goes the other way: it tries the modes until one lists the wanted world. The world
 * index describes only the list as last filled, so it is cleared and rebuilt at each mode change.
 * Create must come before any mode change, since the modes act on the subclassed controls.
 */
#include "app/CQVModeBar.h"

#include "app/CQVMainFrame.h"
#include "app/QVBarButtons.h"
#include "imaging/TransparentBitmap.h"
#include "mfc/CImageList.h"
#include "mfc/CPaintDC.h"
#include "mfc/afxmsg.h"
#include "skin/CQVSkin.h"

namespace {
// The worlds each mode lists, in display order; a world's place here is its position in the combo
// box, so world 4 is item 3 in search mode. FinishMode passes the lengths 6, 4 and 2 as literals,
// which must change along with these arrays.
constexpr int kSearchWorlds[] = {0, 1, 2, 4, 5, 7};
constexpr int kExploreWorlds[] = {0, 1, 3, 6};
constexpr int kBrowseWorlds[] = {0, 6};

bool In(int w, std::initializer_list<int> set) {
  for (int v : set)
    if (v == w) return true;
  return false;
}

// The caller owns the bitmap and frees it with DeleteBitmap. A file that cannot be loaded gives
// null, which OnPaint checks for.
HBITMAP LoadDib(const CString& path) {
  return static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// The handle is taken by reference and cleared, so OnDestroy and the destructor can both release
// the same bitmaps without deleting one twice.
void DeleteBitmap(HBITMAP& bitmap) {
  if (bitmap) ::DeleteObject(bitmap);
  bitmap = nullptr;
}
}  // namespace

// A stock brush belongs to the system, so it is not deleted with the others.
CQVModeBar::CQVModeBar() { m_hHollowBrush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)); }

CQVModeBar::~CQVModeBar() {
  DeleteBitmap(m_hbmTabSearch);
  DeleteBitmap(m_hbmTabExplore);
  DeleteBitmap(m_hbmTabBrowse);
  DeleteBitmap(m_hbmTabInactive);
}

QVBitmapButton& CQVModeBar::GetButton(UINT id) {
  switch (id) {
    case 1007: return m_btnSearch;
    case 3012: return m_btnScopeSimple;
    case 3013: return m_btnScopeExtended;
    case 3014: return m_btnScopeFull;
    case 1008: return m_btnExplore;
    case 1009: return m_btnBrowse;
    // Covers 1000 and every unlisted id, so the returned reference is always valid but a mistyped
    // id silently acts on the OK button.
    default: return m_btnOk;
  }
}

BOOL CQVModeBar::Create(CWnd* parent, UINT templateId, UINT style, UINT barId) {
  if (!CQVDialogBar::Create(parent, templateId, style, barId)) return FALSE;
  // Lets the Tab key move into the controls of the bar from the window around it.
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  CString text;
  m_btnSearch.SubclassDlgItem(1007, this);
  m_btnSearch.ModifyStyle(0, BS_OWNERDRAW);
  m_btnSearch.SetState(TRUE);
  text.LoadString(62001);
  m_btnSearch.SetHelpText(text);
  for (UINT id : {3012u, 3013u, 3014u}) {
    GetButton(id).SubclassDlgItem(id, this);
    GetButton(id).ModifyStyle(0, BS_OWNERDRAW);
    GetButton(id).ShowWindow(SW_SHOW);
  }
  m_btnExplore.SubclassDlgItem(1008, this);
  m_btnExplore.ModifyStyle(0, BS_OWNERDRAW);
  text.LoadString(62002);
  m_btnExplore.SetHelpText(text);
  m_btnExplore.ShowWindow(SW_SHOW);
  m_btnBrowse.SubclassDlgItem(1009, this);
  m_btnBrowse.ModifyStyle(0, BS_OWNERDRAW);
  text.LoadString(62003);
  m_btnBrowse.SetHelpText(text);
  m_btnBrowse.ShowWindow(SW_SHOW);
  // A negative height asks for the character height, without the internal leading. The edit
  // control only borrows this font, so the member must live as long as the control uses it.
  m_fieldFont.CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_STROKE_PRECIS,
                         CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "News Gothic MT");
  m_editSearch.SubclassDlgItem(1001, this);
  m_editSearch.SetFont(&m_fieldFont);
  text.LoadString(62004);
  m_editSearch.SetTipText(text);
  m_comboWorld.SubclassDlgItem(1002, this);
  // The image list may arrive before or after the window: SetImageList keeps the pointer and this
  // line hands it over if it is already there.
  if (m_pImages) m_comboWorld.SetImageList(m_pImages);
  m_btnOk.SubclassDlgItem(1000, this);
  m_btnOk.ModifyStyle(0, BS_OWNERDRAW);
  // Must stay last, because it touches the buttons, the combo box and the edit field prepared
  // above.
  SearchMode();
  return TRUE;
}

void CQVModeBar::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  // A null skin is remembered, but the bitmaps and the brush of the previous one stay in use.
  if (!skin) return;
  CString folder = skin->GetFolder();
  QVLoadButtonStates(m_btnSearch, folder, "btrechercher", "sel", "roll", "dis");
  QVLoadButtonStates(m_btnScopeSimple, folder, "PuceSimple", "Sel", "Roll", "Dis");
  QVLoadButtonStates(m_btnScopeExtended, folder, "PuceElargie", "Sel", "Roll", "Dis");
  QVLoadButtonStates(m_btnScopeFull, folder, "PuceIntegrale", "Sel", "Roll", "Dis");
  QVLoadButtonStates(m_btnExplore, folder, "btexplorer", "sel", "roll", "dis");
  QVLoadButtonStates(m_btnBrowse, folder, "btparcours", "sel", "roll", "dis");
  QVLoadButtonStates(m_btnOk, folder, "btok", "sel", "roll", "dis");
  DeleteBitmap(m_hbmTabSearch);
  DeleteBitmap(m_hbmTabExplore);
  DeleteBitmap(m_hbmTabBrowse);
  DeleteBitmap(m_hbmTabInactive);
  m_hbmTabSearch = LoadDib(folder + "OngletRech.bmp");
  m_hbmTabExplore = LoadDib(folder + "OngletExpl.bmp");
  m_hbmTabBrowse = LoadDib(folder + "OngletParc.bmp");
  m_hbmTabInactive = LoadDib(folder + "OngletInactif.bmp");
  // The old brush must be released first, since a CBrush that still holds a handle cannot take a
  // new one.
  m_fieldBrush.DeleteObject();
  m_fieldBrush.CreateSolidBrush(skin->GetColor(SKIN_BKG_SEARCH_COLOR));
  if (m_hWnd) {
    m_comboWorld.SetSkin(skin);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

void CQVModeBar::SetImageList(CImageList* images) {
  m_pImages = images;
  if (m_comboWorld.m_hWnd) m_comboWorld.SetImageList(images);
}

// Returns 0 when the mode was accepted and the rejected number itself otherwise, in which case
// nothing changes.
int CQVModeBar::SetMode(int mode) {
  switch (mode) {
    case 0: SearchMode(); return 0;
    case 1: ExploreMode(); return 0;
    case 2: BrowseMode(); return 0;
    default: return mode;
  }
}

void CQVModeBar::Place(QVBitmapButton& button, BOOL shown, BOOL enabled, BOOL pressed) {
  button.ShowWindow(shown ? SW_SHOW : SW_HIDE);
  button.EnableWindow(enabled);
  button.SetState(pressed);
}

void CQVModeBar::SearchMode() {
  m_nMode = 0;
  m_worldIndex.clear();
  // Read before FinishMode empties the list. This is a position and not a world, so the same
  // number can mean another world in another mode; SetWorld selects again by world afterwards.
  int selected = m_comboWorld.GetCurSel();
  int w = m_nWorld;
  m_btnScopeSimple.SetState(m_nScope == 0);
  m_btnScopeExtended.SetState(m_nScope == 1);
  m_btnScopeFull.SetState(m_nScope == 2);
  // The button of the current mode is hidden, as OnPaint draws that mode's tab instead.
  Place(m_btnSearch, FALSE, TRUE, TRUE);
  Place(m_btnExplore, TRUE, In(w, {0, 1, 3}), FALSE);
  Place(m_btnBrowse, TRUE, w == 0, FALSE);
  m_btnScopeSimple.ShowWindow(SW_SHOW);
  m_btnScopeSimple.EnableWindow(TRUE);
  m_btnScopeExtended.ShowWindow(SW_SHOW);
  m_btnScopeExtended.EnableWindow(w != 2);
  m_btnScopeFull.ShowWindow(SW_SHOW);
  m_btnScopeFull.EnableWindow(In(w, {0, 1, -1}));
  m_btnOk.ShowWindow(SW_SHOW);
  m_btnOk.EnableWindow(TRUE);
  // Sent rather than posted, so whatever the main window does in response is finished before the
  // scope buttons are read below.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_KICKIDLE, 0, 0);
  // A scope the world does not offer falls back to the simple one.
  BOOL extended = (m_btnScopeExtended.GetState() & BST_PUSHED) && m_btnScopeExtended.IsWindowEnabled();
  BOOL full = (m_btnScopeFull.GetState() & BST_PUSHED) && m_btnScopeFull.IsWindowEnabled();
  // A scope counts only if its button is both pushed and enabled. Scope 2 in world 4 finds the
  // full button disabled and becomes 0, as does scope 1 in world 2, while scope 2 in world 1 is
  // kept.
  if (!extended && !full) {
    m_nScope = 0;
    m_btnScopeSimple.SetState(TRUE);
    m_btnScopeExtended.SetState(FALSE);
    m_btnScopeFull.SetState(FALSE);
  }
  FinishMode(0, selected, 1007);
}

void CQVModeBar::ExploreMode() {
  m_nMode = 1;
  m_worldIndex.clear();
  int selected = m_comboWorld.GetCurSel();
  int w = m_nWorld;
  Place(m_btnSearch, TRUE, In(w, {0, 1, 2, 4, 5, 6, 7}), FALSE);
  Place(m_btnExplore, FALSE, TRUE, TRUE);
  Place(m_btnBrowse, TRUE, w == 0, FALSE);
  // The scope buttons are only hidden; m_nScope keeps its value, and SearchMode pushes the
  // matching button again.
  m_btnScopeSimple.ShowWindow(SW_HIDE);
  m_btnScopeExtended.ShowWindow(SW_HIDE);
  m_btnScopeFull.ShowWindow(SW_HIDE);
  m_btnOk.ShowWindow(SW_SHOW);
  m_btnOk.EnableWindow(FALSE);
  FinishMode(1, selected, 1008);
}

void CQVModeBar::BrowseMode() {
  m_nMode = 2;
  m_worldIndex.clear();
  int selected = m_comboWorld.GetCurSel();
  int w = m_nWorld;
  Place(m_btnSearch, TRUE, In(w, {0, 1, 2, 4, 5, 6, 7}), FALSE);
  Place(m_btnExplore, TRUE, In(w, {0, 1, 3}), FALSE);
  Place(m_btnBrowse, FALSE, TRUE, TRUE);
  // The enabled state is passed back unchanged. The simple button is shown as pushed, but m_nScope
  // is not touched, so a return to search mode starts from the scope chosen earlier.
  Place(m_btnScopeSimple, FALSE, m_btnScopeSimple.IsWindowEnabled(), TRUE);
  Place(m_btnScopeExtended, FALSE, m_btnScopeExtended.IsWindowEnabled(), FALSE);
  Place(m_btnScopeFull, FALSE, m_btnScopeFull.IsWindowEnabled(), FALSE);
  m_btnOk.ShowWindow(SW_SHOW);
  m_btnOk.EnableWindow(TRUE);
  FinishMode(2, selected, 1009);
}

// The common end of the three mode methods, which must have set m_nMode and cleared m_worldIndex
// already.
void CQVModeBar::FinishMode(int mode, int selected, UINT command) {
  m_comboWorld.ResetContent();
  auto fill = [this](const int* worlds, int count) {
    for (int i = 0; i < count; ++i) {
      int w = worlds[i];
      CString name;
      // Text, image and data all derive from the world number: world 4 takes string 61305, image 5
      // and item data 4.
      name.LoadString(61301 + w);
      COMBOBOXEXITEM item{};
      item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
      item.iItem = i;
      item.pszText = name.GetBuffer(0);
      item.iImage = w + 1;
      item.iSelectedImage = w + 1;
      item.lParam = w;
      int index = m_comboWorld.InsertItem(&item);
      // Keys are the world plus one, and SetWorld must look them up the same way.
      m_worldIndex[w + 1] = static_cast<WORD>(index);
    }
  };
  if (mode == 0) fill(kSearchWorlds, 6);
  if (mode == 1) fill(kExploreWorlds, 4);
  if (mode == 2) fill(kBrowseWorlds, 2);
  m_comboWorld.SetCurSel(selected < 0 ? 0 : selected);
  if (mode == 1) {
    // The selection is dropped before the field is disabled, as exploring takes no query.
    m_editSearch.SetSel(-1, 0);
    m_editSearch.EnableWindow(FALSE);
  } else {
    m_editSearch.EnableWindow(TRUE);
    m_editSearch.SetFocus();
  }
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Posted in the form of a button click, so the main window handles it after the current change
  // is complete. SetWorld can pass through several modes and then posts one command for each.
  if (CWnd* main = AfxGetMainWnd())
    main->PostMessage(WM_COMMAND, command, reinterpret_cast<LPARAM>(GetButton(command).GetSafeHwnd()));
}

// Returns the world that was current before. World -1 stands for no world: the list is disabled
// and most buttons are hidden.
int CQVModeBar::SetWorld(int world) {
  int previous = m_nWorld;
  if (world == -1) {
    m_comboWorld.SetCurSel(-1);
    m_comboWorld.EnableWindow(FALSE);
    m_nWorld = -1;
    for (UINT id : {1007u, 3013u, 1008u, 1009u, 1000u}) GetButton(id).ShowWindow(SW_HIDE);
    // During a quiz the field and the remaining scope buttons go too, and the mode stays as it
    // was. Otherwise SearchMode brings back the scope and OK buttons; explore and browse reappear
    // disabled, since neither accepts world -1.
    if (QuizShown()) {
      m_editSearch.EnableWindow(FALSE);
      m_btnScopeSimple.ShowWindow(SW_HIDE);
      m_btnScopeFull.ShowWindow(SW_HIDE);
    } else {
      SearchMode();
    }
  } else {
    m_nWorld = world;
    m_comboWorld.EnableWindow(TRUE);
    SearchMode();
    // The modes are tried in the order search, browse, explore, and the first that lists the world
    // stays. World 6 is missing from search and is found in browse at position 1; world 3 fails in
    // both and ends in explore at position 2.
    auto found = m_worldIndex.find(world + 1);
    if (found == m_worldIndex.end()) {
      BrowseMode();
      found = m_worldIndex.find(world + 1);
    }
    if (found == m_worldIndex.end()) {
      ExploreMode();
      found = m_worldIndex.find(world + 1);
    }
    if (found != m_worldIndex.end()) m_comboWorld.SetCurSel(found->second);
  }
  if (m_nWorld == -1) m_editSearch.SetSel(-1, 0);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return previous;
}

BOOL CQVModeBar::QuizShown() const { return CQVMainFrame::IsQuizShown(); }

CString CQVModeBar::GetSearchText() const {
  CString text;
  if (m_editSearch.m_hWnd) m_editSearch.GetWindowText(text);
  return text;
}

void CQVModeBar::SetSearchText(const CString& text) {
  // Takes back the style bit set by SelectInSearchText. CorrectSpelling marks words one after the
  // other and finishes with this call.
  m_editSearch.ModifyStyle(ES_NOHIDESEL, 0);
  m_editSearch.SetWindowText(text);
}

void CQVModeBar::SelectInSearchText(const CString& word) {
  m_editSearch.SetSel(-1, 0);
  m_editSearch.SendMessage(EM_SCROLLCARET);
  m_editSearch.ModifyStyle(0, ES_NOHIDESEL);
  if (word.IsEmpty()) return;
  // Only the first occurrence is marked: for "chat" in "le chat" the match is at 3 and the
  // selection runs from 3 to 7. A word that is not found leaves nothing selected.
  int at = GetSearchText().Find(word);
  if (at >= 0) m_editSearch.SetSel(at, at + word.GetLength());
}

// Nothing is sent to the main window; the frame asks for the scope when it runs the next search.
void CQVModeBar::ChooseScope(int scope) {
  m_nScope = scope;
  m_btnScopeSimple.SetState(scope == 0);
  m_btnScopeExtended.SetState(scope == 1);
  m_btnScopeFull.SetState(scope == 2);
  m_editSearch.SetFocus();
}

void CQVModeBar::OnWorldChosen() {
  int index = m_comboWorld.GetCurSel();
  if (index < 0) return;
  int world = static_cast<int>(m_comboWorld.GetItemData(index));
  SetWorld(world);
  // The mode is tested after SetWorld, which may have changed it. Of the listed worlds only 3 ends
  // in explore mode, so choosing it posts 1020, while choosing world 0 from explore mode ends in
  // search mode and posts nothing here.
  if (m_nMode == 1)
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, 1017 + world, 0);
}

BOOL CQVModeBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  switch (id) {
    case 1007: SearchMode(); return TRUE;
    case 1008: ExploreMode(); return TRUE;
    case 1009: BrowseMode(); return TRUE;
    case 3012:
    case 3013:
    case 3014: ChooseScope(static_cast<int>(id - 3012)); return TRUE;
    case 1002:
      // Acts only on a confirmed choice; the combo box's other notifications stop here without
      // effect.
      if (code == CBN_SELENDOK) OnWorldChosen();
      return TRUE;
    // The OK button and the edit field have no case of their own, so their notifications leave the
    // bar here.
    default: return QVForwardBarCommand(this, wParam, lParam);
  }
}

void CQVModeBar::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_RETURN) m_btnOk.SendMessage(BM_CLICK);
  CQVDialogBar::OnKeyDown(nChar, nRepCnt, nFlags);
}

HBRUSH CQVModeBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_MSGBOX) {
    pDC->SetBkMode(TRANSPARENT);
    if (m_pSkin) pDC->SetTextColor(m_pSkin->GetColor(m_editSearch.IsWindowEnabled() ? 28 : 30));
    // The brush stays owned by the bar; the control only paints its background with it, and the
    // transparent text mode lets that colour show behind the letters.
    return static_cast<HBRUSH>(m_fieldBrush.GetSafeHandle());
  }
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    // The hollow brush paints nothing, so the tab drawn by OnPaint stays visible behind the
    // labels.
    return m_hHollowBrush;
  }
  return CQVDialogBar::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CQVModeBar::OnPaint() {
  // Created before the early return, because its constructor validates the area to paint; without
  // it Windows would keep sending WM_PAINT when there is no tab.
  CPaintDC dc(this);
  HBITMAP tab = m_hbmTabSearch;
  // Without a world the search tab is drawn whatever the mode.
  if (m_nWorld != -1 && m_nMode == 1) tab = m_hbmTabExplore;
  if (m_nWorld != -1 && m_nMode == 2) tab = m_hbmTabBrowse;
  if (!tab) return;
  BITMAP bm{};
  ::GetObject(tab, sizeof(bm), &bm);
  DrawTransparentBitmap(dc.GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight, tab, 0, 0, kMagenta, nullptr);
}

void CQVModeBar::OnDestroy() {
  CQVDialogBar::OnDestroy();
  // The font and brush go after the base class has handled the destruction. A bar created again
  // gets its font from Create, but needs SetSkin for the brush and the tabs.
  m_fieldBrush.DeleteObject();
  m_fieldFont.DeleteObject();
  DeleteBitmap(m_hbmTabSearch);
  DeleteBitmap(m_hbmTabExplore);
  DeleteBitmap(m_hbmTabBrowse);
  DeleteBitmap(m_hbmTabInactive);
}
