#pragma once
// IQVSearchHost: what the search client needs of the application object and
// of the main frame, in one narrow interface, so that the search library
// depends on neither. The application and the main frame implement it
// together and install it with QVSetSearchHost before the first search; the
// search client reads it at every call (nothing is cached), so a host may be
// replaced between searches.

#include "base/windef.h"
#include "mfc/CString.h"

struct IQVContentServer;
class CQVSkin;

class IQVSearchHost {
 public:
  // ---- The application ----
  // The content server of the run (not AddRef'd: the application keeps it);
  // null when none could be created.
  virtual IQVContentServer* GetContentServer() = 0;
  // The content server's identifier of document type index (0 to 69, the
  // words of g_szDocTypes); 0 for an index out of range or a word the server
  // did not map.
  virtual LONG GetTypeId(int index) = 0;
  // Shows a status: one of the registered codes V2_IS... (shell/QVConstants.h).
  virtual void SetStatusCode(UINT code) = 0;
  // The result limit MAX_RES of the installation (g_nMaxRes).
  virtual int GetMaxResults() = 0;
  // The installation's Debug flag: developer messages are shown when set.
  virtual BOOL IsDebug() = 0;

  // ---- The main frame ----
  // The world the reader is in (0 to 7; -1 before any).
  virtual int GetCurrentWorld() = 0;
  // Offers the reader the spelling corrections of the words of misspelled
  // (each closed by "/") found in query, and answers the query with the
  // chosen corrections put in (the query, lower-cased, when none was chosen).
  virtual CString CorrectSpelling(const CString& query, const CString& misspelled) = 0;
  // The flag that the reader refused to see more results than the limit.
  virtual BOOL IsSearchCancelled() = 0;
  virtual void SetSearchCancelled(BOOL cancelled) = 0;
  // The query text the results panel shows its results for.
  virtual void SetQueryText(const CString& text) = 0;
  // Grouped (or plain) display of the results panel's search-results list.
  virtual void SetResultsGrouped(BOOL grouped) = 0;
  // Shows the movie file (a path under the interface folder) at frame 0 in
  // the central view and plays it.
  virtual void PlayHomeMovie(const CString& file) = 0;
  // The skin of the main frame for the prompts (null: the registry's skin).
  virtual CQVSkin* GetSkin() = 0;

 protected:
  ~IQVSearchHost() = default;
};

// The host of the process (null before one is installed). Installing null
// removes it; the host must outlive its installation.
void QVSetSearchHost(IQVSearchHost* host);
IQVSearchHost* QVGetSearchHost();
