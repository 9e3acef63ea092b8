// Parlova: the translation dictionary's window, titled "Parlova" (the name
// the family's uninstall closes it by). It runs in its own folder and shows
// the version of the dictionary's configuration there ("Parlova.xml", root
// "Config" with its "version" attribute).
//
// Exit codes: 0 closed by the reader, 1 the window could not be made.

#include <fstream>
#include <iterator>
#include <string>

#include "QVConfigVersion.h"
#include "mfc/CFrameWnd.h"
#include "gdi/font.h"
#include "gdi/wingdi.h"
#include "user/user.h"

namespace {

// The dictionary's version from the configuration in the current folder;
// empty when the file or the attribute is missing.
std::string ConfigVersion() {
  std::ifstream in("Parlova.xml", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return qv::companions::ConfigVersion(text);
}

class CParlovaFrame : public CFrameWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      ::SetBkMode(dc, TRANSPARENT);
      const std::string version = ConfigVersion();
      const std::string lines[] = {"Dictionnaire de traduction fran\xE7" "ais-anglais",
                                   version.empty() ? std::string("Configuration introuvable dans le dossier du programme.")
                                                   : "Version " + version};
      int y = 10;
      for (const auto& line : lines) {
        ::TextOut(dc, 10, y, line.c_str(), static_cast<int>(line.size()));
        y += 20;
      }
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

int main() {
  auto* frame = new CParlovaFrame;
  if (!frame->Create(nullptr, "Parlova", WS_OVERLAPPEDWINDOW)) return 1;
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->UpdateWindow();
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
