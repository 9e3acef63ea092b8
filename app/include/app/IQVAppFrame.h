#pragma once
// What the application needs of its main frame: the frame window that
// start-up loads from resource 128 and shows, the status text of
// CQVExplorerApp::SetStatusCode and the command line of the start. Start-up
// makes the frame through one replaceable factory (QVSetMainFrameFactory),
// so that the main frame, the bare frame of the program and the tests'
// frames all start the same way. A frame object deletes itself when its
// window ends (CFrameWnd::PostNcDestroy).

#include "mfc/CFrameWnd.h"

class IQVAppFrame {
 public:
  virtual CFrameWnd* GetFrameWnd() = 0;
  // Status-bar pane 0.
  virtual void SetStatusText(const CString& text) = 0;
  // The program's command line (the text behind the program's name).
  virtual void ParseCommandLine(const CString& commandLine) = 0;

  // Cleared when the frame object is deleted: the application sets it to
  // its own flag and so never uses a frame that has gone.
  bool* m_pAlive = nullptr;

 protected:
  ~IQVAppFrame() {
    if (m_pAlive) *m_pAlive = false;
  }
};

// Makes a new main frame object (no window yet); null when none can be made.
using QVMainFrameFactory = IQVAppFrame* (*)();
// Installs the factory start-up uses; null restores the bare frame.
// Returns the previous one.
QVMainFrameFactory QVSetMainFrameFactory(QVMainFrameFactory factory);
QVMainFrameFactory QVGetMainFrameFactory();
