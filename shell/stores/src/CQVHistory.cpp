/*
 * Records each newly shown document as a file in the history folder and moves back and forth among
 * these files. m_arNames holds the file names without extension and m_nCurrent the index of the
 * entry on show. AddEntry cuts off what lies after m_nCurrent, saves the view and appends its
 * name; Navigate moves m_nCurrent and restores that file. Both then call UpdateHistoryBar, which
 * gives the host the titles on either side.
 */
#include "shell/stores/CQVHistory.h"

#include "docref/QVDocRef.h"
#include "kernel/winbase.h"
#include "mfc/CException.h"
#include "mfc/CFile.h"
#include "mfc/CFileFind.h"
#include "mfc/CMenu.h"
#include "search/CQVSearchClient.h"
#include "shell/stores/IQVViewStoreHost.h"
#include "shell/stores/QVStoreFiles.h"
#include "skinwindows/CQVMessageBox.h"
#include "dialogs/menu.h"

// Full path of the file AddEntry wrote last, empty before the first one. CQVFavorites copies this
// file and takes the world digit from its end.
CString g_strLastHistoryFile;

namespace {

constexpr char kSubFolder[] = "History\\";
constexpr char kExtension[] = ".vnx";
// Tries of one title in one world.
constexpr int kTries = 10;
// "." try digit "." w digit, after the title.
constexpr int kNameSuffix = 4;

}  // namespace

using namespace qv::stores;

CQVHistory::CQVHistory() = default;
CQVHistory::~CQVHistory() = default;

void CQVHistory::Init(IQVViewStoreHost* pHost) {
  m_nCurrent = 0;
  Attach(pHost);
  m_strFolder = StoreFolder(kSubFolder);
  MakeFolder(m_strFolder);
  if (!pHost || !pHost->HasHistoryMenu()) return;
  LoadNames();
  // A history kept from an earlier run keeps its 50 last entries.
  while (m_arNames.GetSize() > kMaxEntries) DropEntry(0);
  // An empty list gives -1, which UpdateHistoryBar accepts: both neighbour titles are then empty.
  m_nCurrent = static_cast<int>(m_arNames.GetSize()) - 1;
  UpdateHistoryBar(m_nCurrent);
}

void CQVHistory::LoadNames() {
  m_arNames.RemoveAll();
  ListEntryNames(m_strFolder, FALSE, m_arNames);
}

// The path is built before the name leaves the list. m_nCurrent is not adjusted, so callers set it
// afterwards.
void CQVHistory::DropEntry(int i) {
  const CString path = m_strFolder + m_arNames[i] + kExtension;
  m_arNames.RemoveAt(i);
  DeleteFileA(path);
}

int CQVHistory::AddEntry(const CQVDocRef& ref, int, int) {
  // SaveViewState remembers these three numbers for an article, so showing the same one again adds
  // no second entry.
  if (ref.m_nBase == m_nBase && ref.m_nIDL == m_nIDL && ref.m_nIdArticle == m_nIdArticle) return 0;
  if (!m_pHost) return 0;

  // A new entry replaces the forward branch: with five entries and m_nCurrent at 2, entries 4 and
  // 3 go. Counting down keeps the remaining indexes valid.
  for (int i = static_cast<int>(m_arNames.GetSize()) - 1; i > m_nCurrent; --i) DropEntry(i);
  if (m_arNames.GetSize() >= kMaxEntries) DropEntry(0);

  CString title = m_pHost->GetTitleBandTitle();
  if (title.IsEmpty()) title = m_pHost->GetTitleBandText();
  const CString name = MakeFileName(title);

  int world = 0;
  if (CQVSearchClient* client = m_pHost->GetSearchClient()) client->GetWorldOfType(ref.m_nBase, &world);
  const int w = world + 2;

  CString entry;
  CString path;
  // The first free name wins: "Paris" in world 1 becomes "Paris.0.3", or "Paris.1.3" if that file
  // exists. With all ten taken, the loop ends holding "Paris.9.3".
  for (int attempt = 0; attempt < kTries; ++attempt) {
    entry.Format("%s.%d.%d", static_cast<LPCSTR>(name), attempt, w);
    path = m_strFolder + entry + kExtension;
    if (!FileExists(path)) break;
  }
  g_strLastHistoryFile = path;
  SaveViewState(path, ref);

  // A tenth try overwrites the file of an entry that may be listed already.
  for (INT_PTR i = 0; i < m_arNames.GetSize(); ++i)
    if (m_arNames[i] == entry) {
      // Without this the list would name one file twice, and dropping either entry would delete
      // the file of both.
      m_arNames.RemoveAt(i);
      break;
    }
  m_nCurrent = static_cast<int>(m_arNames.Add(entry));
  UpdateHistoryBar(m_nCurrent);
  return 0;
}

int CQVHistory::Navigate(int n, BOOL bAbsolute) {
  const int count = static_cast<int>(m_arNames.GetSize());
  if (count == 0) return 0;
  // Out-of-range targets stop at the ends: from entry 1, a step of -3 gives -2 and so entry 0.
  int target = bAbsolute ? n : m_nCurrent + n;
  if (target < 0) target = 0;
  if (target > count - 1) target = count - 1;
  m_nCurrent = target;
  const int result = RestoreViewState(m_strFolder + m_arNames[target] + kExtension, FALSE);
  UpdateHistoryBar(m_nCurrent);
  return result;
}

void CQVHistory::UpdateHistoryBar(int i) {
  if (!m_pHost) return;
  const int count = static_cast<int>(m_arNames.GetSize());
  auto title = [this](int k) {
    const CString& name = m_arNames[k];
    // "Paris.0.3" loses its last four characters and gives "Paris". The lower bound covers files
    // with names shorter than the suffix.
    return name.Left(std::max(0, name.GetLength() - kNameSuffix));
  };
  const CString previous = i > 0 && i - 1 < count ? title(i - 1) : CString();
  const CString next = i + 1 >= 0 && i + 1 < count ? title(i + 1) : CString();
  m_pHost->SetNeighbourTitles(previous, next);
}

int CQVHistory::FillMenu(CMenu* pMenu) {
  if (!pMenu || !pMenu->GetSafeHmenu()) return -1;
  while (pMenu->GetMenuItemCount() > 0) pMenu->DeleteMenu(0, MF_BYPOSITION);
  const int last = static_cast<int>(m_arNames.GetSize()) - 1;
  // The last entry comes first in the menu, but the command carries the list index, which is what
  // Navigate takes as an absolute position.
  for (int i = last; i >= 0; --i) {
    const CString& name = m_arNames[i];
    CString label = NameLabel(name);
    UINT flags = MF_STRING;
    if (i == m_nCurrent)
      label += "\t<";
    else if (last - i != 0 && (last - i) % kMenuColumn == 0)
      flags |= MF_MENUBARBREAK;
    const UINT command = kFirstCommand + static_cast<UINT>(i);
    pMenu->AppendMenu(flags, command, label);
    // The owner-drawn menu shows the world's picture from this number.
    const int w = NameNumber(name, 2);
    if (w >= 0) {
      HBITMAP mark = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(w));
      ::SetMenuItemBitmaps(pMenu->GetSafeHmenu(), command, MF_BYCOMMAND, mark, mark);
    }
  }
  return 0;
}

BOOL CQVHistory::DeleteAllEntries() {
  // Every file the pattern matches, listed first: the folder changes as
  // they go.
  CStringArray files;
  CFileFind finder;
  BOOL more = finder.FindFile(m_strFolder + "*" + kExtension);
  while (more) {
    // FindNextFile returns FALSE on the last file while that file is still valid, so the result
    // only decides on another round.
    more = finder.FindNextFile();
    if (!finder.IsDirectory()) files.Add(finder.GetFilePath());
  }
  finder.Close();
  for (INT_PTR i = 0; i < files.GetSize(); ++i) {
    try {
      CFile::Remove(files[i]);
    } catch (CFileException* e) {
      char text[512] = {};
      e->GetErrorMessage(text, sizeof text);
      // An MFC exception caught by pointer has to be released by its handler.
      e->Delete();
      CString found;
      CQVMessageBox box(text, &found, "", "", "", QV_MSGBOX_OK, 0, m_pHost ? m_pHost->GetSkin() : nullptr);
      box.DoModal();
      return FALSE;
    }
  }
  return TRUE;
}
