#pragma once
// What the Flash container's, the view modes' and the quotation's tests
// share: the Flash control registered in the test prefix as its set-up
// does it, and a test frame that also records the commands posted to it,
// the history entries and the mode bar's world.

#include <string>
#include <vector>

#include "docref/QVDocRef.h"
#include "display_fixture.h"

namespace qv::display::test {

// Registers the sample installation's Flash control (once) and enables the
// control container.
void RegisterFlashPlayer();

// The program folder of the sample installation.
extern const char kBinPath[];

class ModeFrame : public TestFrame {
 public:
  void AddHistoryEntry(const CQVDocRef& entry) override { history.push_back(entry); }
  void SetModeBarWorld(int world) override { modeBarWorlds.push_back(world); }

  std::vector<CQVDocRef> history;
  std::vector<int> modeBarWorlds;
  std::vector<Received> commands;  // WM_COMMAND

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      commands.push_back({message, wParam, lParam});
      return 0;
    }
    return TestFrame::WindowProc(message, wParam, lParam);
  }
};

}  // namespace qv::display::test
