#pragma once
// Shared fixture of the media strip's tests: a fresh prefix holding the
// sample installation's registry, skins, interface pictures and thumbnail
// catalogue, the virtual clock, the fixed-metric test face, and an owner
// window (child of a frame) that records the notifications and commands it
// receives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/test_prefix.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CWinThread.h"
#include "panes/CQVMediaBar.h"
#include "testkit/testkit.h"

namespace qv::panes::test {

extern const char kData[];  // DATA_PATH of the sample installation
extern const char kGui[];   // GUI_PATH
extern const char kSkin[];  // the skin "défaut", ending with "\"

class Owner : public CWnd {
 public:
  std::vector<NMHDR> notes;  // WM_NOTIFY headers
  std::vector<std::pair<UINT, HWND>> commands;  // WM_COMMAND ids and senders

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A frame that is a member of the fixture: not deleted with its window.
class Frame : public CFrameWnd {
 protected:
  void PostNcDestroy() override {}
};

class MediaBarTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A strip set up as the panel does it, with one item per caption (the
  // picture files as given, type -1: by extension).
  std::unique_ptr<CQVMediaBar> MakeStrip(const std::vector<int>& ids, const std::vector<std::string>& captions,
                                         const std::vector<std::string>& paths);
  // Creates the strip's window (w x h at (10, 10) of the owner), shows it
  // with its buttons and paints.
  void CreateStrip(CQVMediaBar& strip, int w, int h);
  static void Paint(CQVMediaBar& strip);
  // A w x h 24-bit BMP of one colour at a Windows path of the prefix.
  void WriteBmp(const std::string& path, int w, int h, COLORREF colour) const;
  static COLORREF Pixel(const CWnd& wnd, int x, int y);
  // The screen point of a client point.
  static POINT At(const CWnd& wnd, int x, int y);
  // Clicks the middle of a button.
  static void ClickButton(CQVRepeatButton& button);

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  std::unique_ptr<CWinThread> m_thread;
  Frame m_frame;
  Owner m_owner;
  COLORREF m_bk = RGB(12, 34, 56);
};

}  // namespace qv::panes::test
