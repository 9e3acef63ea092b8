#pragma once
// What the document display needs of the application, the main frame and
// the search client, through one narrow interface: the display library
// sits below them and includes nothing of theirs. The application (and its
// main frame) implements it and installs it at start-up with
// SetDisplayHost; tests install a frame of their own. Every call is made on
// the user-interface thread.

#include "base/windef.h"
#include "mfc/CString.h"

struct IQVContentServer;
struct IQVResultSet;
struct IQVSoundManager;
class CWnd;
class CQVDocRef;

class IQVDisplayHost {
 public:
  virtual ~IQVDisplayHost() = default;

  // ---- The application's values ----
  // The content server and the sound manager (not AddRef'd; null when the
  // application has none).
  virtual IQVContentServer* GetContentServer() = 0;
  virtual IQVSoundManager* GetSoundManager() = 0;
  // The content server's id of the document-type word of an index of the
  // 70-word table (0 when unknown).
  virtual LONG GetTypeId(int index) = 0;
  // The product's Debug flag: developer message boxes are shown.
  virtual BOOL IsDebug() = 0;
  // The status bar's status (a V2_IS... registered number).
  virtual void SetStatusCode(UINT code) = 0;
  // The data folder (DATA_PATH, ending with "\").
  virtual CString GetDataPath() = 0;

  // ---- The search client and the mode bar ----
  // The search client's second analysed form of the last query ("w1/w2/"),
  // empty without a search client.
  virtual CString GetAnalysedForm2() = 0;
  // The text of the mode bar's search field.
  virtual CString GetSearchFieldText() = 0;
  // The reader refused to see more results than the limit in the last read
  // (the look-up popup then says so instead of "nothing found").
  virtual BOOL IsSearchCancelled() = 0;
  // The source of the associated documents to look up next.
  virtual void SetAssociatedSource(LONG id, IQVResultSet* set) = 0;

  // ---- The main frame ----
  // The main frame window (null before it exists); requests are posted to it.
  virtual CWnd* GetMainFrame() = 0;
  // The request setters: what the frame reads when it handles the message
  // posted after them.
  virtual void SetPendingHypertext(const CString& reference, LONG a, LONG b) = 0;
  virtual void SetFullTextRequest(const CString& text) = 0;
  virtual void SetBranchRequest(const CString& key) = 0;
  virtual void SetPendingDocument(const CString& type, const CString& reference) = 0;
  // Direct calls: the definition of a document shown at target (TRUE when
  // asked), the sound manager made again, status-bar pane 0, the title.
  virtual BOOL GetDef(LONG id, LONG target, BOOL medical) = 0;
  virtual void InitSound() = 0;
  virtual void SetStatusText(const CString& text) = 0;
  virtual void SetDocumentTitle(const CString& text) = 0;
  // The window the next copy or print command acts on ("LIGHTHABVIEW": the
  // light viewer's renderer; empty: the central view's).
  virtual void SetCommandTarget(const CString& target) = 0;
  // A legend for the light viewer: it takes it and answers its window, or
  // null when there is no light viewer.
  virtual CWnd* SetLightViewerLegend(const CString& target, const CString& legend) = 0;
  // A legend for the associated-documents panel.
  virtual void SetPanelDocumentText(const CString& target, const CString& legend) = 0;

  // ---- The view modes (a host that has no such part keeps the default) ----
  // The install folders (ending with "\"): the interface folder (GUI_PATH),
  // the program folder (BIN_PATH) and the second data folder (RDATA_PATH).
  // By default read from the product key, each time.
  virtual CString GetGuiPath();
  virtual CString GetBinPath();
  virtual CString GetRDataPath();
  // A visit to record in the history: the frame's history adds a copy of
  // the entry (CQVHistory::AddEntry (entry, -1, 0)). By default none is kept.
  virtual void AddHistoryEntry(const CQVDocRef& entry);
  // The mode bar shows a world (-1: none). By default there is no mode bar.
  virtual void SetModeBarWorld(int world);
};

// The process's host (null until set).
IQVDisplayHost* GetDisplayHost();
// Installs the host; null removes it. Returns the previous one.
IQVDisplayHost* SetDisplayHost(IQVDisplayHost* host);
