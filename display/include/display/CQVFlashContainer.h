#pragma once
// CQVFlashContainer: the child window "FlashContainer" through which the
// central view shows a Flash movie (the home movie above all). It hosts one
// Shockwave Flash control as its child 1036, drives it by dispatch id and
// turns the movie's FSCommand events (event 150) into commands for the
// main window (the display host's main frame):
//
//   "clic" n      WM_COMMAND (atoi(n), container window), posted
//   "aide" n      the help file's context n (HtmlHelp, HH_HELP_CONTEXT)
//   "tutorial" a  <program folder>demo32.exe "<program folder>a.dbd", in the
//                 program folder; an argument holding "\", "/", ".." or a
//                 quote is refused (it would name another file or add
//                 parameters)
//   "all", "pays", "world"   WM_COMMAND (WM_USER_ALL / _PAYS / _WORLD, window)
//   "menu" n      WM_POPUPCONTEXTMENU (0, atol(n)), posted
// Commands are compared without regard to case; others are ignored.

#include "mfc/COleEventSinkTarget.h"
#include "mfc/afxwin.h"

class CQVShockwaveFlash;

class CQVFlashContainer : public CWnd, public COleEventSinkTarget {
 public:
  static constexpr UINT kControlId = 1036;
  // The help file in the program folder.
  static constexpr char kHelpFile[] = "QVExplorerVorna2.chm";

  CQVFlashContainer();
  // The movie's full path and the program folder (BIN_PATH, ending with "\").
  CQVFlashContainer(const CString& moviePath, const CString& programFolder);
  ~CQVFlashContainer() override;

  // Makes the control (a previous one is destroyed first) at 0, 0, width,
  // height and starts the movie at frame: menu off, the movie, scale mode
  // 0, the frame, loop on, shown, playing. FALSE, with no control left,
  // when the control cannot be created or refuses the movie.
  BOOL CreateMovie(CWnd* view, int width, int height, int frame);
  // Scale mode 2 at frame 234 (the media page keeps its left part beside
  // the list), else 0; then the frame; a hidden control is shown.
  void GotoFrame(int frame);
  // Plays again; sets a movie variable. Nothing without a control.
  void Play();
  BOOL SetVariable(LPCSTR name, LPCSTR value);
  // The control (null when none).
  CQVShockwaveFlash* GetControl() const { return m_pFlash; }
  const CString& GetMoviePath() const { return m_strMoviePath; }

  // Destroys the control first, then the container's window.
  BOOL DestroyWindow() override;

  void OnFSCommand(LPCSTR command, LPCSTR args);

 protected:
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void DeleteControl();

  CString m_strMoviePath;
  CQVShockwaveFlash* m_pFlash = nullptr;  // owned
  CWnd* m_pView = nullptr;                // not owned
  CString m_strProgramFolder;

  DECLARE_EVENTSINK_MAP()
};
