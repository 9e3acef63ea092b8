#pragma once
// Shared fixture of the result list tests: a fresh prefix holding the sample
// installation's registry, skins and icon strip, the fixed-metric test face,
// the virtual clock, and a frame (the application's main window) holding a
// parent window; both record what the list tells them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/test_prefix.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CWinThread.h"
#include "navcontrols/CQVResultList.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace qv::navcontrols::test {

// One message a spy heard.
struct Heard {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // WM_NOTIFY: the record's fields.
  HWND from = nullptr;
  UINT_PTR id = 0;
  UINT code = 0;
  int selection = -2;
  int reserved = -2;
  // WM_DOHYPERTEXT: the word, copied during the call.
  std::string word;
};

// Records WM_NOTIFY and the registered messages the list sends.
class Recorder {
 public:
  std::vector<Heard> heard;
  std::vector<UINT> codes() const;  // the notification codes, in order
  int count(UINT message) const;
  bool Record(UINT message, WPARAM wParam, LPARAM lParam);
};

class SpyParent : public CWnd, public Recorder {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class SpyFrame : public CFrameWnd, public Recorder {
 protected:
  // A member of the fixture: not deleted with its window.
  void PostNcDestroy() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class ResultListTest : public ::testing::Test {
 public:
  static constexpr int kListX = 10;
  static constexpr int kListY = 10;
  static constexpr UINT kListId = 146;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the list's window as a child of the parent (w x h at kListX,
  // kListY), as the owners do.
  void CreateList(CQVResultList& list, int w = 200, int h = 100);
  // Paints the list now.
  static void PaintNow(CQVResultList& list);
  // Screen point of a client point of the list.
  static POINT At(const CQVResultList& list, int x, int y);
  // Screen point of the middle of entry i as displayed.
  static POINT ItemPoint(const CQVResultList& list, int i);
  // The colour of a client pixel of the list on the screen.
  static COLORREF Pixel(const CQVResultList& list, int x, int y);
  // The sample skin "défaut", loaded.
  CQVSkin& Skin();
  // The markup of entry i as stored.
  static std::string Markup(const CQVResultList& list, int i);

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  std::unique_ptr<CWinThread> m_thread;
  std::unique_ptr<CQVSkin> m_skin;
  SpyFrame m_frame;
  SpyParent m_parent;
};

}  // namespace qv::navcontrols::test
