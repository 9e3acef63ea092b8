// QVTalkboard: the presentation assistant. Its main window answers the
// family's instance query as program 1, so the viewer brings it to the front
// instead of starting it twice. Started with "/collect" it lists the
// documents collected into the basket: DOCUMENTS_PATH + "Panier\liste.txt",
// one "<time>.rtf|<world>|<title>" line each (a title may hold "|" itself,
// so a line is split at its first two only). The list is read again each
// time the window is activated, as the viewer keeps adding to it.
//
//   QVTalkboard [/collect]
//
// Exit codes: 0 closed by the reader, 1 the window could not be made.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QVBasketLine.h"
#include "kernel/prefix.h"
#include "shell/instance/CQVSingleInstanceFrame.h"
#include "shell/common/QVConstants.h"
#include "shell/instance/QVInstance.h"
#include "shell/common/QVRegistry.h"
#include "gdi/font.h"
#include "gdi/wingdi.h"

namespace {

constexpr int kLineHeight = 18;

class CTalkboardFrame : public CQVSingleInstanceFrame {
 public:
  explicit CTalkboardFrame(bool collect) : CQVSingleInstanceFrame(QV_PROGRAM_TALKBOARD), m_collect(collect) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) Reload();
        break;
      case WM_PAINT: Paint(); return 0;
      case WM_DESTROY: ::PostQuitMessage(0); break;
      default: break;
    }
    return CQVSingleInstanceFrame::WindowProc(message, wParam, lParam);
  }

  void Reload() {
    m_lines.clear();
    if (!m_collect) {
      m_lines.push_back("Assistant de pr\xE9sentation : lancez-le depuis Vorna pour voir le panier.");
    } else {
      const CString folder = qv::shell::ReadMachineString(QV_KEY_PRODUCT, QV_VAL_DOCUMENTS_PATH);
      std::filesystem::path list;
      if (!folder.IsEmpty() && qv::prefix::to_host(std::string(folder) + "Panier\\liste.txt", list)) {
        std::ifstream in(list, std::ios::binary);
        qv::companions::QVBasketLine entry;
        for (std::string line; std::getline(in, line);)
          if (qv::companions::ParseBasketLine(line, &entry)) m_lines.push_back(entry.title + "  (" + entry.file + ")");
      }
      if (m_lines.empty()) m_lines.push_back("Le panier est vide.");
    }
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }

  const std::vector<std::string>& Lines() const { return m_lines; }

 private:
  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    ::SetBkMode(dc, TRANSPARENT);
    int y = 8;
    for (const auto& line : m_lines) {
      ::TextOut(dc, 10, y, line.c_str(), static_cast<int>(line.size()));
      y += kLineHeight;
    }
    ::EndPaint(m_hWnd, &ps);
  }

  bool m_collect;
  std::vector<std::string> m_lines;
};

}  // namespace

int main(int argc, char** argv) {
  bool collect = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "/collect") == 0 || std::strcmp(argv[i], "-collect") == 0) collect = true;
  RegisterCommonMessages();
  auto* frame = new CTalkboardFrame(collect);
  frame->Reload();
  if (!frame->Create(nullptr, "Assistant de pr\xE9sentation", WS_OVERLAPPEDWINDOW)) return 1;
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->UpdateWindow();
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
