/*
 * Stands in for the main frame in the viewer and popup tests. WindowProc records incoming
 * notifications and commands in public vectors that a test reads afterwards, and turns codes -1
 * and 1 into a posted kDestroy, which deletes the light viewer or the popup once the message loop
 * runs. A test must therefore drain the queue before it checks that either is gone.
 */
#include "light_fixture.h"

#include "display/CQVRendererPopup.h"
#include "navcontrols/CQVResultList.h"
#include "shell/common/QVConstants.h"

namespace qv::display::test {

// The popup and the viewer go while the owner's window still exists; destroying that window first
// would take its child and owned windows along beneath the two live objects.
LightOwner::~LightOwner() {
  delete popup;
  light.reset();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL LightOwner::Make(int x, int y, int width, int height) {
  return CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height, nullptr,
                  nullptr);
}

std::vector<int> LightOwner::Codes(UINT message, WPARAM wParam) const {
  std::vector<int> out;
  for (const Note& n : notes)
    if (n.message == message && n.wParam == wParam) out.push_back(n.code);
  return out;
}

LRESULT LightOwner::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The test for a nonzero WM_HYPERTEXT_WND keeps WM_NULL, which is message 0, from counting as a
  // notification.
  const bool notify = message == WM_NOTIFY || (WM_HYPERTEXT_WND && message == WM_HYPERTEXT_WND);
  if (notify && lParam) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    notes.push_back({message, wParam, hdr->hwndFrom, static_cast<UINT>(hdr->idFrom), static_cast<int>(hdr->code)});
    const int code = static_cast<int>(hdr->code);
    // Posted, not done here: the sender is still inside its own SendMessage call, and deleting it
    // now would return into a destroyed object.
    if (message == WM_NOTIFY && wParam == CQVHabLight::kNotifyId && (code == -1 || code == 1))
      PostMessage(kDestroy, 0, 0);
    if (message != WM_NOTIFY && (code == -1 || code == 1)) PostMessage(kDestroy, 1, 0);
    if (message == WM_NOTIFY && wParam == CQVRendererPopup::kListId && code == static_cast<int>(NM_CLICK)) {
      const auto* click = reinterpret_cast<const QV_RESULTLIST_NOTIFY*>(lParam);
      rows.push_back(click->nSelection);
      if (popup) popup->GetContent()->ShowReference(click->nSelection);
    }
    return 0;
  }
  if (message == kDestroy) {
    if (wParam == 0) {
      light.reset();
    } else {
      delete popup;
      popup = nullptr;
    }
    return 0;
  }
  if (message == WM_COMMAND) {
    commands.emplace_back(wParam, lParam);
    return 0;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

}  // namespace qv::display::test
