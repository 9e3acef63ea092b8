#pragma once
// CQVHistory: the entries of the documents shown, one entry file each in
// the history folder (DOCUMENTS_PATH + "History\"), at most 50, oldest
// first, with back, forward and the history menu (commands 32900 and up).
//
// An entry's name is its file name without ".vnx": the document's plain
// title (at most 50 characters), a try number 0 to 9 that keeps names
// apart, and the world digit w (world + 2): "Coeur anatomie.0.2".

#include "mfc/afxcoll.h"
#include "shell/stores/CQVViewStore.h"

class CMenu;

// The entry file CQVHistory::AddEntry wrote last (full path; empty until
// the first): adding a favourite copies it.
extern CString g_strLastHistoryFile;

class CQVHistory : public CQVViewStore {
 public:
  static constexpr int kMaxEntries = 50;
  static constexpr UINT kFirstCommand = 32900;
  // A new menu column every so many items.
  static constexpr int kMenuColumn = 25;

  CQVHistory();
  ~CQVHistory() override;

  // Attaches the store, makes its folder and, when the frame has the
  // history menu, loads the kept entries (trimmed to the 50 listed last).
  virtual void Init(IQVViewStoreHost* pHost);

  // Records the document shown (nothing when it is the one recorded or
  // replayed last): forward entries and, beyond 49, the oldest are deleted
  // first. The selection and mode come from the frame. 0.
  int AddEntry(const CQVDocRef& ref, int nSelect, int nMode);
  // Goes to another entry (clamped to the first and last) and replays it;
  // the replay's result, 0 with no entries.
  int Navigate(int n, BOOL bAbsolute);
  // Refills the history popup, newest first; -1 without a menu, else 0.
  int FillMenu(CMenu* pMenu);
  // Deletes every entry file of the folder; stops at the first that cannot
  // be removed, with a message. TRUE when all were removed.
  BOOL DeleteAllEntries();
  // The history bar's tooltips: the titles of the entries around i.
  void UpdateHistoryBar(int i);

  int GetCurrent() const { return m_nCurrent; }
  const CStringArray& GetNames() const { return m_arNames; }

 protected:
  void LoadNames();
  // Removes the name at i and deletes its file.
  void DropEntry(int i);

  CStringArray m_arNames;
  int m_nCurrent = -1;
};
