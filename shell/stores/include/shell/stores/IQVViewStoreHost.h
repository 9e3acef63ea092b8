#pragma once
// IQVViewStoreHost: what the history and favourites stores need of the main
// frame and its panes. The main frame implements it and hands itself to the
// stores (CQVViewStore::Attach); the stores own nothing behind it.
//
// Recording an entry reads the mode bar, the title band, the panes'
// selections and the renderer's state; replaying one drives the same
// windows back and has the frame display the document.

#include "mfc/CString.h"

class CQVDocRef;
class CQVSearchClient;
class CQVSkin;
class CWnd;

class IQVViewStoreHost {
 public:
  virtual ~IQVViewStoreHost() = default;

  // ---- The frame's parts ----
  // The search client whose main result array an entry records and
  // refills; it also names the world of a document type.
  virtual CQVSearchClient* GetSearchClient() = 0;
  // Owner of the stores' dialogs and message boxes, and their skin.
  virtual CWnd* GetWindow() = 0;
  virtual CQVSkin* GetSkin() = 0;
  // TRUE when the frame's menu has the history popup (top level, position 5).
  virtual BOOL HasHistoryMenu() = 0;

  // ---- State an entry records ----
  virtual int GetModeBarWorld() = 0;
  // 1: explore (the plan tree led to the document); else search or browse.
  virtual int GetModeBarMode() = 0;
  // 2: full-text scope; -1 outside search mode.
  virtual int GetSearchScope() = 0;
  virtual CString GetSearchText() = 0;
  // The title band's text line and its title.
  virtual CString GetTitleBandText() = 0;
  virtual CString GetTitleBandTitle() = 0;
  // The plan tree's selected item (1-based, -1 none) and its parent (0 none).
  virtual void GetTreeSelection(int* pSelect, int* pParent) = 0;
  // The search-results list's selection (-1 none).
  virtual int GetResultSelection() = 0;
  // The associated-documents panel's tab, counted from 1.
  virtual int GetAssociatedTab() = 0;
  // The shown renderer's state text; FALSE when it has none.
  virtual BOOL GetRendererState(CString& strState) = 0;

  // ---- Replaying an entry ----
  // The home page of a world: the view's no-history flag, then the world
  // command (1017 + world).
  virtual void ShowWorldHome(int nWorld) = 0;
  virtual void SetTitleBandText(const CString& strText) = 0;
  virtual void SetModeBarWorld(int nWorld) = 0;
  // Explore mode in the world, the panes on the plan tree, the tree's
  // selection restored under its parent.
  virtual void RestoreExplore(int nWorld, int nSelect, int nParent) = 0;
  virtual void SetSearchText(const CString& strText) = 0;
  // Grouped display of the search-results list, and the search scope.
  virtual void SetSearchOptions(BOOL bGrouped, int nScope) = 0;
  // Search mode in the world, the panes on the results showing the search
  // client's main array (cleared when empty), nSelect selected without a
  // notification unless -1.
  virtual void ShowSearchResults(int nWorld, int nSelect) = 0;
  // Displays the document; for a favourite, when the display succeeded,
  // records it in the history. The display road's result.
  virtual int DisplayFromHistory(const CQVDocRef& ref, int nSelect, int nTab, int nMode, const CString& strTitle,
                                 const CString& strRendererState, BOOL bFromFavorite) = 0;

  // ---- The history bar ----
  // Tooltips of back and forward: the neighbours' titles (empty: none).
  virtual void SetNeighbourTitles(const CString& strPrevious, const CString& strNext) = 0;
};
