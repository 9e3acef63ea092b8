/*
 * Draws a topic one page at a time in a top-level window and turns its pages on keys and clicks.
 * Create passes the object as the creation parameter, Proc ties it to the window on WM_NCCREATE,
 * and Handle then works through the messages. The page index and the window handle are the shared
 * state: ShowPage clamps the index and invalidates the client area, and the next WM_PAINT redraws
 * from it. WM_DESTROY cuts the tie, so either the window or the object can go first.
 */
#include "QVTutorialWindow.h"

#include <algorithm>
#include <utility>

#include "gdi/font.h"
#include "user/usergdi.h"
#include "user/winuser.h"

namespace qv::tutorial {

namespace {

constexpr char kClassName[] = "QVTutorialWindow";
constexpr int kBandHeight = 44;
constexpr int kMargin = 16;
constexpr int kLineHeight = 18;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 26;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kText = 0x00000000;
constexpr COLORREF kGrey = 0x00808080;
constexpr COLORREF kButton = 0x00E0E0E0;

// The left and top edges count, the right and bottom do not, as usual for a RECT: a button from x
// 514 to 624 takes 514 but not 624.
bool PointIn(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

// Puts the old font back before returning, since a font should not be deleted while a DC still has
// it selected.
void Write(HDC dc, HFONT font, int x, int y, const std::string& text, COLORREF colour) {
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetTextColor(dc, colour);
  ::TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  ::SelectObject(dc, old);
}

}  // namespace

TutorialWindow::TutorialWindow(Topic topic) : m_topic(std::move(topic)) {
  m_title = ::CreateFont(-18, 0, 0, 0, 700, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
  m_bold = ::CreateFont(-15, 0, 0, 0, 700, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
  m_text = ::CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
}

TutorialWindow::~TutorialWindow() {
  // The window goes before the fonts because painting uses them. DestroyWindow sends WM_DESTROY to
  // Handle while the object is still whole; after an earlier close m_hWnd is already null.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  for (HFONT f : {m_title, m_bold, m_text})
    if (f) ::DeleteObject(f);
}

std::string TutorialWindow::Caption() const { return "Didacticiel - " + m_topic.title; }

bool TutorialWindow::Create(int width, int height) {
  WNDCLASSA wc{};
  // The class is registered once and found here by later windows; registering the same name again
  // would fail.
  if (!::GetClassInfoA(nullptr, kClassName, &wc)) {
    wc = WNDCLASSA{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &TutorialWindow::Proc;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (!::RegisterClassA(&wc)) return false;
  }
  m_hWnd = ::CreateWindowExA(0, kClassName, Caption().c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             width, height, nullptr, nullptr, nullptr, this);
  return m_hWnd != nullptr;
}

void TutorialWindow::ShowPage(size_t page) {
  if (m_topic.pages.empty()) return;
  // With three pages, index 3 becomes 2, so a caller may pass m_page + 1 from the last page. It
  // must not pass m_page - 1 from page 0: size_t wraps to a huge value and the clamp would jump to
  // the last page.
  m_page = std::min(page, m_topic.pages.size() - 1);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

RECT TutorialWindow::PreviousButton(const RECT& client) const {
  const int top = client.bottom - kMargin - kButtonHeight;
  // Leaves 8 pixels before the next button: in a client area 640 wide, that one spans x 514 to 624
  // and this one 396 to 506.
  const int right = client.right - kMargin - kButtonWidth - 8;
  return RECT{right - kButtonWidth, top, right, top + kButtonHeight};
}

RECT TutorialWindow::NextButton(const RECT& client) const {
  const int top = client.bottom - kMargin - kButtonHeight;
  return RECT{client.right - kMargin - kButtonWidth, top, client.right - kMargin, top + kButtonHeight};
}

void TutorialWindow::Paint(HDC dc, const RECT& client) {
  FillColour(dc, client, kWhite);
  FillColour(dc, RECT{client.left, client.top, client.right, client.top + kBandHeight}, kBand);
  ::SetBkMode(dc, TRANSPARENT);
  Write(dc, m_title, kMargin, 12, m_topic.title, kWhite);
  if (m_topic.pages.empty()) return;
  const TopicPage& page = m_topic.pages[m_page];
  Write(dc, m_bold, kMargin, kBandHeight + 14, page.title, kBand);
  int y = kBandHeight + 44;
  for (const std::string& line : page.lines) {
    Write(dc, m_text, kMargin, y, line, kText);
    y += kLineHeight;
  }
  // The literal is split after \xC9 because a hex escape swallows the hex digits that follow it,
  // and the "c" of "chap" is one.
  const std::string where =
      "Page " + std::to_string(m_page + 1) + " sur " + std::to_string(m_topic.pages.size()) + "     \xC9" "chap : fermer";
  Write(dc, m_text, kMargin, client.bottom - kMargin - 20, where, kGrey);
  const RECT previous = PreviousButton(client), next = NextButton(client);
  const bool hasPrevious = m_page > 0, hasNext = m_page + 1 < m_topic.pages.size();
  FillColour(dc, previous, kButton);
  FillColour(dc, next, kButton);
  HGDIOBJ old = ::SelectObject(dc, m_text);
  ::SetTextColor(dc, hasPrevious ? kText : kGrey);
  RECT r = previous;
  ::DrawText(dc, "< Pr\xE9" "c\xE9" "dente", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SetTextColor(dc, hasNext ? kText : kGrey);
  r = next;
  ::DrawText(dc, "Suivante >", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

LRESULT CALLBACK TutorialWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* self = static_cast<TutorialWindow*>(create->lpCreateParams);
    // CreateWindowExA has not returned yet, so m_hWnd is set here for the messages handled during
    // creation.
    self->m_hWnd = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TutorialWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE or after WM_DESTROY, when no object is attached.
  if (!self) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT TutorialWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const size_t last = m_topic.pages.empty() ? 0 : m_topic.pages.size() - 1;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      Paint(dc, client);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    // Reports the background as erased: Paint fills the whole client area itself, and a separate
    // erase would flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RIGHT:
        case VK_NEXT:
        case VK_SPACE: ShowPage(m_page + 1); return 0;
        case VK_LEFT:
        case VK_PRIOR:
          if (m_page > 0) ShowPage(m_page - 1);
          return 0;
        case VK_HOME: ShowPage(0); return 0;
        case VK_END: ShowPage(last); return 0;
        case VK_ESCAPE: ::DestroyWindow(m_hWnd); return 0;
        default: break;
      }
      break;
    case WM_LBUTTONDOWN: {
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      // The casts to short keep the sign of the coordinates, which LOWORD and HIWORD return
      // unsigned.
      const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      if (PointIn(NextButton(client), x, y)) ShowPage(m_page + 1);
      if (PointIn(PreviousButton(client), x, y) && m_page > 0) ShowPage(m_page - 1);
      return 0;
    }
    case WM_DESTROY:
      ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
      m_hWnd = nullptr;
      if (m_quitOnClose) ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

}  // namespace qv::tutorial
