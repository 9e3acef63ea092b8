#pragma once
// What the light viewer's and the popup's tests share: an owner window
// that plays the main frame's part. It records the notifications and
// commands it gets and, as the frame does, destroys the light viewer or the
// popup from a message it posts to itself after a "closed" or "open in
// view" notification; a click on a popup row shows that row.

#include <memory>
#include <vector>

#include "display/CQVHabLight.h"
#include "display/CQVPopupFrame.h"
#include "mfc/CFrameWnd.h"

namespace qv::display::test {

class LightOwner : public CFrameWnd {
 public:
  // Posted to itself: destroy the light viewer (wParam 0) or the popup (1).
  static constexpr UINT kDestroy = WM_APP + 36;

  LightOwner() = default;
  ~LightOwner() override;
  BOOL Make(int x, int y, int width, int height);

  std::unique_ptr<CQVHabLight> light;
  CQVPopupFrame* popup = nullptr;  // owned

  struct Note {
    UINT message;  // WM_NOTIFY or WM_HYPERTEXT_WND
    WPARAM wParam;
    HWND from;
    UINT id;
    int code;
  };
  std::vector<Note> notes;
  std::vector<std::pair<WPARAM, LPARAM>> commands;  // WM_COMMAND received
  std::vector<int> rows;                            // popup rows clicked (3009)

  // The codes of the notifications of one message and wParam.
  std::vector<int> Codes(UINT message, WPARAM wParam) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The test owns the object: no self-deletion as frames do.
  void PostNcDestroy() override {}
};

}  // namespace qv::display::test
