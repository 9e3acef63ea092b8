#pragma once
// CQVViewStore: writes one entry file (CQVEntryFile) from the state of the
// main frame's panes and replays one. The history and favourites stores
// derive from it and name and keep the files.
//
// The store reaches the frame only through IQVViewStoreHost, given by
// Attach. Its path (CProfileData's) is the file written or replayed last;
// SaveRendererState writes the renderer's state into that file. The store
// keeps that file's lines while the file on disk is the one it wrote or
// read, so that adding the state neither reads nor parses the file again
// (a search entry holds every result).

#include <memory>
#include <string>

#include "shell/profile/CProfileData.h"

namespace qv::profile {
class Document;
}

class CQVDocRef;
class CQVTextEngine;
class IQVViewStoreHost;
struct QVEntry;

class CQVViewStore : public CProfileData {
 public:
  CQVViewStore();
  ~CQVViewStore() override;
  CQVViewStore(const CQVViewStore&) = delete;
  CQVViewStore& operator=(const CQVViewStore&) = delete;

  virtual void Attach(IQVViewStoreHost* pHost);

  // Writes the entry of the document shown (IdArticle 0: the home page of
  // the mode bar's world) to path, whole or not at all; remembers the
  // document's identifiers (not for a home page). 0.
  int SaveViewState(LPCSTR pszPath, const CQVDocRef& ref);
  // The renderer's state into the current file's HAB section; 0 when there
  // is no current file or no state, else the write's success flag.
  int SaveRendererState();
  // Replays the entry at path. -1 when the file cannot be read or names a
  // world out of range (nothing replayed); 0 when no document was named;
  // else the display road's result.
  int RestoreViewState(LPCSTR pszPath, BOOL bFromFavorite);
  // The title in place as the plain text of a file name: markup dropped,
  // entities resolved, the ligatures Œ œ Æ æ spelt out.
  void MakePlainTitle(CString& strText);

  const CString& GetFolder() const { return m_strFolder; }

 protected:
  // A title or name made a file name's first part: ".", ":", "*" and "?"
  // dropped, plain text, then every character a file name cannot hold
  // dropped, blanks around it trimmed, at most 50 characters.
  CString MakeFileName(const CString& strText);
  // The folder for a store: DOCUMENTS_PATH of the product key + sub-folder;
  // without it, the reader's documents folder (or "c:\temp\") + sub-folder,
  // so that two stores never share a folder.
  static CString StoreFolder(LPCSTR pszSubFolder);

  CString m_strFolder = "c:\\temp\\";
  LONG m_nIDL = 0;
  LONG m_nIdArticle = 0;
  LONG m_nBase = 0;
  CQVTextEngine* m_pEngine = nullptr;  // owned; converts titles only
  IQVViewStoreHost* m_pHost = nullptr;

 private:
  struct Kept;
  // Writes the entry to path and keeps it when written; pOnDisk, when given,
  // is what the file holds now: the same bytes are not written again.
  BOOL WriteEntry(LPCSTR pszPath, qv::profile::Document&& doc, const std::string* pOnDisk = nullptr);
  void Keep(LPCSTR pszPath, qv::profile::Document&& doc, std::string&& bytes);
  // Forgets the kept entry, keeping the room of its text.
  void DropKept();
  std::unique_ptr<Kept> m_pKept;
  // The text of an entry no longer kept, whose room the next write takes (an
  // entry of a long result list is megabytes, written at every click).
  std::string m_spareBytes;
};
