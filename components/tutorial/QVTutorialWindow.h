#pragma once
// The tutorial's window: one page of a topic at a time under the topic's
// title band, with "< Précédente" and "Suivante >" buttons. The arrows,
// Page Up / Page Down, Home and End, and the buttons turn the pages; Escape
// or the close box closes it.

#include "QVTopicFile.h"
#include "base/windef.h"

namespace qv::tutorial {

class TutorialWindow {
 public:
  static constexpr COLORREF kBand = 0x00000080;  // the title band, RGB(128, 0, 0)

  explicit TutorialWindow(Topic topic);
  ~TutorialWindow();
  TutorialWindow(const TutorialWindow&) = delete;
  TutorialWindow& operator=(const TutorialWindow&) = delete;

  // Makes the top-level window (not shown); FALSE when it cannot.
  bool Create(int width = 640, int height = 480);
  HWND Handle() const { return m_hWnd; }
  size_t Page() const { return m_page; }
  void ShowPage(size_t page);
  // The caption: "Didacticiel - <title>".
  std::string Caption() const;
  // Closing the window ends the thread's message loop (the program's).
  void SetQuitOnClose(bool quit) { m_quitOnClose = quit; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc, const RECT& client);
  RECT PreviousButton(const RECT& client) const;
  RECT NextButton(const RECT& client) const;

  Topic m_topic;
  size_t m_page = 0;
  HWND m_hWnd = nullptr;
  HFONT m_title = nullptr;
  HFONT m_bold = nullptr;
  HFONT m_text = nullptr;
  bool m_quitOnClose = false;
};

}  // namespace qv::tutorial
