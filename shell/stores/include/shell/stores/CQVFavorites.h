#pragma once
// CQVFavorites: the favourites: entry files of the favourites folder
// (DOCUMENTS_PATH + "Favoris\"), each a copy of the history entry shown when
// it was added, named by the reader: "<name>.<w>.vnx", w the world digit of
// the history entry. The file name is the favourite's identity. Menu items
// 32800 and up open them, sorted by name; names starting with "_" (the
// desktop shortcuts' favourites) stay out of the menu.

#include "mfc/afxcoll.h"
#include "shell/stores/CQVViewStore.h"

class CMenu;

class CQVFavorites : public CQVViewStore {
 public:
  static constexpr UINT kFirstCommand = 32800;
  // Items of the menu: the history's commands start 100 further on.
  static constexpr int kMaxMenuItems = 100;
  // Fixed commands at the top of the favourites popup.
  static constexpr int kFixedItems = 4;
  // Caption strings of the name dialog: add a favourite, desktop shortcut.
  static constexpr UINT kAddCaption = 32750;
  static constexpr UINT kShortcutCaption = 32752;

  CQVFavorites();
  ~CQVFavorites() override;

  // Attaches the store and makes its folder.
  virtual void Init(IQVViewStoreHost* pHost);

  // AddFavorite with the caption of the add command.
  int AddToFavorites();
  // Asks a name and saves the last history entry under it; 1 when saved
  // (strFile = "<name>.<w>.vnx"), else 0. Before any history entry, only a
  // message. An existing favourite is replaced only when the reader agrees;
  // otherwise the name is asked again.
  int AddFavorite(CString& strFile, UINT nCaption);
  // Saves a hidden favourite ("_<name>.<w>.vnx", through AddFavorite) and
  // puts a shortcut to the viewer with " -f<file>" on the desktop (HKCU's
  // Shell Folders "Desktop"), named after the favourite ("Coeur.lnk", then
  // "Coeur2.lnk"...), with the world's icon. 1 when the shortcut was saved;
  // 0 without asking anything when the desktop folder is unknown.
  int CreateDesktopShortcut();
  // Rebuilds the popup below its fixed items.
  void FillMenu(CMenu* pMenu);
  // Replays the favourite of menu item 32800 + i; -1 when there is none.
  int OpenFavoriteAt(int i);
  // Replays the favourite file (name with its extension, as the "-f"
  // command line passes it); -1 for a name that is not a bare file name.
  int OpenFavorite(const CString& strFile);

  BOOL IsAdded() const { return m_bAdded; }
  const CStringArray& GetNames() const { return m_arNames; }

 protected:
  int m_bAdded = 0;
  CStringArray m_arNames;  // menu order, without ".vnx"
};
