#pragma once
// The bare skinned frame: the frame window of resource 128 (title, icon,
// menu when the resource library has one) with its client area in the
// skin's background colour. Start-up shows it while the viewer has no main
// frame of its own; it handles no command line.

#include "app/IQVAppFrame.h"
#include "skin/CQVSkin.h"

// The skin colour the bare frame fills its client area with
// (SKIN_BKG_HAB_COLOR, the central view's background).
#define QV_BARE_FRAME_COLOR 42

class CQVBareFrame : public CFrameWnd, public IQVAppFrame {
 public:
  CQVBareFrame() = default;
  ~CQVBareFrame() override = default;

  CFrameWnd* GetFrameWnd() override { return this; }
  void SetStatusText(const CString& text) override { m_strStatus = text; }
  // A non-empty command line is refused loudly: opening documents and
  // favourites is the main frame's.
  void ParseCommandLine(const CString& commandLine) override;

  const CString& GetStatusText() const { return m_strStatus; }
  CQVSkin& GetSkin() { return m_skin; }

  static IQVAppFrame* Make();

 protected:
  BOOL OnEraseBkgnd(CDC* pDC) override;

 private:
  CQVSkin m_skin;  // the skin the registry names
  CString m_strStatus;
};
