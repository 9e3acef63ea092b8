#pragma once
// IQVPanesHost: what the navigation panes need of the application and the
// main frame beyond the search host (IQVSearchHost, which they also use for
// the content server, the type table, the status codes, the Debug flag, the
// current world and the search-cancelled flag). The main frame implements
// both and installs this one with QVSetPanesHost; the panes read it at every
// call, so a host may be replaced at any time.

#include "base/windef.h"
#include "mfc/CString.h"

class CQVSearchClient;
struct IQVViewerAutomation;

class IQVPanesHost {
 public:
  // The main frame's search client (null when it has none).
  virtual CQVSearchClient* GetSearchClient() = 0;
  // Leaves an opening request's kind ("TABLEAU") and name in the main frame
  // before the opening message is sent to it.
  virtual void SetPendingDocument(const CString& kind, const CString& name) = 0;
  // The text of the mode bar's search field.
  virtual CString GetSearchText() = 0;
  // The main frame's served automation object (not AddRef'd; null when
  // none): it hands out the thumbnails of the media strip.
  virtual IQVViewerAutomation* GetViewerAutomation() = 0;
  // The installation's data and interface folders (DATA_PATH, GUI_PATH),
  // each ending with "\".
  virtual CString GetDataPath() = 0;
  virtual CString GetGuiPath() = 0;

 protected:
  ~IQVPanesHost() = default;
};

// The host of the process (null before one is installed). Installing null
// removes it; the host must outlive its installation.
void QVSetPanesHost(IQVPanesHost* host);
IQVPanesHost* QVGetPanesHost();
