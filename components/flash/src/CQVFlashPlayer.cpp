/*
 * Plays a loaded movie in a control window and lets a host drive it through a dispatch table.
 * put_Movie parses the file into m_movie and pairs it with a painter. Play starts a window timer,
 * whose ticks run Advance; that moves m_nFrame and invalidates the window when another key frame
 * shows, so WM_PAINT draws it. Mouse messages are turned into button indices, and a full click
 * leaves through m_events as an FSCommand event. Play and GotoFrame answer S_FALSE until a movie
 * is loaded, while the window may be created before or after loading.
 */
#include "CQVFlashPlayer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "com/controlwindow.h"
#include "dialogs/menu.h"
#include "gdi/wingdi.h"
#include "kernel/prefix.h"
#include "kernel/settings.h"
#include "user/winuser.h"

namespace {

constexpr char kWindowClass[] = "QVFlashPlayer";
constexpr UINT_PTR kClockTimer = 1;
// Numbered from 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is dismissed
// without a choice.
enum MenuItem : UINT { kMenuPlay = 1, kMenuLoop, kMenuRewind };

CString BstrText(BSTR b) { return b ? CString(b, static_cast<int>(SysStringLen(b))) : CString(); }

// The movie file read whole, at most what a movie may hold.
bool ReadMovie(const CString& path, std::string& bytes) {
  std::filesystem::path host;
  std::error_code ec;
  if (path.IsEmpty() || !qv::prefix::to_host(static_cast<LPCSTR>(path), host) ||
      !std::filesystem::is_regular_file(host, ec))
    return false;
  const auto size = std::filesystem::file_size(host, ec);
  if (ec || size > qv::flash::kMaxMovieBytes) return false;
  std::ifstream in(host, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that could not be opened leaves the stream in its failed state without end-of-file, so
  // it yields false here.
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

std::span<const qv::com::InterfaceEntry> CQVFlashPlayer::InterfaceTable() {
  static constexpr qv::com::InterfaceEntry table[] = {
      qv::com::Interface<CQVFlashPlayer, IDispatch>(IID_IDispatch),
      qv::com::Interface<CQVFlashPlayer, IQVControl>(IID_IQVControl),
      {&IID_IConnectionPointContainer, &CQVFlashPlayer::Container}};
  return table;
}

std::span<const qv::com::DispatchEntry> CQVFlashPlayer::DispatchTable() {
  using T = CQVFlashPlayer;
  static constexpr qv::com::DispatchEntry table[] = {
      qv::com::PropGet<T, &T::get_Movie>(QVFLASH_DISPID_MOVIE, u"Movie"),
      qv::com::PropPut<T, &T::put_Movie>(QVFLASH_DISPID_MOVIE, u"Movie"),
      qv::com::Method<T, &T::Play>(QVFLASH_DISPID_PLAY, u"Play"),
      qv::com::PropGet<T, &T::get_ScaleMode>(QVFLASH_DISPID_SCALEMODE, u"ScaleMode"),
      qv::com::PropPut<T, &T::put_ScaleMode>(QVFLASH_DISPID_SCALEMODE, u"ScaleMode"),
      qv::com::Method<T, &T::GotoFrame>(QVFLASH_DISPID_GOTOFRAME, u"GotoFrame"),
      qv::com::Method<T, &T::CurrentFrame>(QVFLASH_DISPID_CURRENTFRAME, u"CurrentFrame"),
      qv::com::Method<T, &T::IsPlaying>(QVFLASH_DISPID_ISPLAYING, u"IsPlaying"),
      qv::com::PropGet<T, &T::get_Menu>(QVFLASH_DISPID_MENU, u"Menu"),
      qv::com::PropPut<T, &T::put_Menu>(QVFLASH_DISPID_MENU, u"Menu"),
      qv::com::PropGet<T, &T::get_Loop>(QVFLASH_DISPID_LOOP, u"Loop"),
      qv::com::PropPut<T, &T::put_Loop>(QVFLASH_DISPID_LOOP, u"Loop"),
      qv::com::Method<T, &T::SetVariable>(QVFLASH_DISPID_SETVARIABLE, u"SetVariable"),
      qv::com::Method<T, &T::GetVariable>(QVFLASH_DISPID_GETVARIABLE, u"GetVariable")};
  return table;
}

CQVFlashPlayer::CQVFlashPlayer()
    : m_events(static_cast<IDispatch*>(this), &m_container, DIID_QVFlashPlayerEvents),
      m_container(static_cast<IDispatch*>(this)) {
  // Done in the body, when both members are constructed: each was handed the other or this object
  // while the initializers ran.
  m_container.Add(&m_events);
}

CQVFlashPlayer::~CQVFlashPlayer() { m_events.UnadviseAll(); }

HRESULT CQVFlashPlayer::FinalConstruct() { return qv::settings::get_bool(QVFLASH_FAIL_SETTING) ? E_FAIL : S_OK; }

IUnknown* CQVFlashPlayer::Container(void* object) { return &static_cast<CQVFlashPlayer*>(object)->m_container; }

// ---- IQVControl ----

HRESULT CQVFlashPlayer::CreateControlWindow(IQVControlSite* site, HWND parent, LPCSTR name, DWORD style,
                                            const RECT* rect, UINT id, HWND* phwnd) {
  if (!phwnd || !rect) return E_POINTER;
  *phwnd = nullptr;
  // One window per control at a time; WM_NCDESTROY clears m_hWnd, after which a new one may be
  // created.
  if (m_hWnd) return E_UNEXPECTED;
  if (!qv::com::RegisterControlWindowClass<CQVFlashPlayer>(kWindowClass, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                                        LoadCursorA(nullptr, IDC_ARROW)))
    return E_FAIL;
  HWND hwnd = CreateWindowExA(0, kWindowClass, name, style, rect->left, rect->top, rect->right - rect->left,
                              rect->bottom - rect->top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                              nullptr, this);
  if (!hwnd) return E_FAIL;
  // Kept only once the window exists, so a failed creation leaves no site behind to be told of a
  // destruction.
  m_site = qv::com::ComPtr<IQVControlSite>(site);
  *phwnd = hwnd;
  // Play may have been called before there was a window; it then set m_bPlaying but StartClock had
  // nothing to attach a timer to.
  if (m_bPlaying) StartClock();
  return S_OK;
}

HRESULT CQVFlashPlayer::GetEventInterface(IID* piid) {
  if (!piid) return E_POINTER;
  *piid = DIID_QVFlashPlayerEvents;
  return S_OK;
}

// ---- Dispatch members ----

HRESULT CQVFlashPlayer::get_Movie(BSTR* path) {
  *path = m_strMovie.AllocSysString();
  return *path ? S_OK : E_OUTOFMEMORY;
}

// Drops the old movie, its variables and its playing state before reading the new file, so a
// failed load leaves the control empty and white. The path is kept even then, and get_Movie
// returns it. Variables must be set after the movie, since loading clears them.
HRESULT CQVFlashPlayer::put_Movie(BSTR path) {
  StopClock();
  m_bPlaying = false;
  m_movie.reset();
  // The painter goes with its movie: it caches laid-out texts by the addresses of the movie's
  // elements.
  m_painter.reset();
  m_variables.clear();
  m_nFrame = 0;
  m_nHover = m_nPressed = -1;
  m_strMovie = BstrText(path);
  Redraw();
  std::string bytes;
  if (!ReadMovie(m_strMovie, bytes)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // Parsed into a separate object, so m_movie never holds a movie that the parser refused.
  auto movie = std::make_unique<qv::flash::Movie>();
  if (!qv::flash::ParseMovie(bytes, *movie)) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  // Either separator may come last. For "C:\films\a.txt" the cut is 8 and Left(9) gives
  // "C:\films\"; with no separator the cut is -1 and the folder is empty.
  const int cut = std::max(m_strMovie.ReverseFind('\\'), m_strMovie.ReverseFind('/'));
  m_painter = std::make_unique<qv::flash::MoviePainter>(std::string(m_strMovie.Left(cut + 1)));
  m_movie = std::move(movie);
  Redraw();
  return S_OK;
}

HRESULT CQVFlashPlayer::Play() {
  if (!m_movie) return S_FALSE;
  // A stop frame holds the movie: playing goes on from the others only.
  const qv::flash::MovieFrame* key = m_movie->FrameAt(m_nFrame);
  // FrameAt also returns an earlier key frame, hence the number check: with a stop at 10 and the
  // next key frame at 20, frame 10 holds but playing can start from frame 12.
  if (key && key->stop && key->number == m_nFrame) return S_OK;
  // On the last frame without looping there is nowhere to go, so the call succeeds without
  // starting the clock. A movie of length 1 is in this case at frame 0.
  if (m_nFrame >= m_movie->length - 1 && !m_bLoop) return S_OK;
  m_bPlaying = true;
  StartClock();
  return S_OK;
}

HRESULT CQVFlashPlayer::get_ScaleMode(LONG* mode) {
  *mode = m_nScaleMode;
  return S_OK;
}

HRESULT CQVFlashPlayer::put_ScaleMode(LONG mode) {
  if (mode < 0 || mode > 3) return E_INVALIDARG;
  if (mode != m_nScaleMode) {
    m_nScaleMode = mode;
    Redraw();
  }
  return S_OK;
}

HRESULT CQVFlashPlayer::GotoFrame(LONG frame) {
  StopClock();
  m_bPlaying = false;
  if (!m_movie) return S_FALSE;
  // For a length of 40, frame 100 becomes 39 and -5 becomes 0. The clamp needs a length of at
  // least 1.
  m_nFrame = static_cast<int>(std::clamp<LONG>(frame, 0, m_movie->length - 1));
  // Both are indices into the elements of the key frame shown, so they mean nothing after a jump.
  m_nHover = m_nPressed = -1;
  Redraw();
  return S_OK;
}

HRESULT CQVFlashPlayer::CurrentFrame(LONG* frame) {
  *frame = m_nFrame;
  return S_OK;
}

HRESULT CQVFlashPlayer::IsPlaying(bool* playing) {
  *playing = m_bPlaying;
  return S_OK;
}

HRESULT CQVFlashPlayer::get_Menu(bool* menu) {
  *menu = m_bMenu;
  return S_OK;
}

HRESULT CQVFlashPlayer::put_Menu(bool menu) {
  m_bMenu = menu;
  return S_OK;
}

HRESULT CQVFlashPlayer::get_Loop(bool* loop) {
  *loop = m_bLoop;
  return S_OK;
}

HRESULT CQVFlashPlayer::put_Loop(bool loop) {
  // Read by Advance when it reaches the end; turning it on does not restart a movie that has
  // already stopped.
  m_bLoop = loop;
  return S_OK;
}

HRESULT CQVFlashPlayer::SetVariable(BSTR name, BSTR value) {
  const CString key = BstrText(name);
  if (key.IsEmpty()) return E_INVALIDARG;
  const CString text = BstrText(value);
  if (static_cast<size_t>(text.GetLength()) > qv::flash::kMaxText) return E_INVALIDARG;
  // Stored with its explicit length, within kMaxText, whether or not a movie is loaded or has a
  // field of that name.
  m_variables[std::string(key)] = std::string(text, static_cast<size_t>(text.GetLength()));
  Redraw();
  return S_OK;
}

HRESULT CQVFlashPlayer::GetVariable(BSTR name, BSTR* value) {
  const auto it = m_variables.find(std::string(BstrText(name)));
  // An unset variable gives an empty text and success, so the caller cannot tell it from one set
  // to empty.
  const CString text = it == m_variables.end() ? CString() : CString(it->second.c_str(), static_cast<int>(it->second.size()));
  *value = text.AllocSysString();
  return *value ? S_OK : E_OUTOFMEMORY;
}

// ---- Play clock ----

void CQVFlashPlayer::Redraw() {
  // No background erase is asked for, because painting covers the whole client area. Without a
  // window this does nothing.
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Safe to call repeatedly: m_bClock keeps a running timer from being set again, which would
// restart its interval. The interval is whole milliseconds, so rate 12 gives 83 and rate 60 gives
// 16; the rate must not be 0.
void CQVFlashPlayer::StartClock() {
  if (!m_hWnd || m_bClock || !m_movie) return;
  m_bClock = SetTimer(m_hWnd, kClockTimer, static_cast<UINT>(1000 / m_movie->rate), nullptr) != 0;
}

void CQVFlashPlayer::StopClock() {
  if (m_hWnd && m_bClock) KillTimer(m_hWnd, kClockTimer);
  m_bClock = false;
}

// One clock tick. With length 3 and no loop, ticks move frame 0 to 1 and 1 to 2; the third leaves
// frame 2 in place and ends playing.
void CQVFlashPlayer::Advance() {
  if (!m_movie || !m_bPlaying) {
    StopClock();
    return;
  }
  const qv::flash::MovieFrame* before = m_movie->FrameAt(m_nFrame);
  if (m_nFrame + 1 < m_movie->length) {
    ++m_nFrame;
  } else if (m_bLoop) {
    m_nFrame = 0;
  } else {
    m_bPlaying = false;
  }
  const qv::flash::MovieFrame* key = m_movie->FrameAt(m_nFrame);
  // Landing exactly on a stop key frame ends playing, also when looping has just led back to frame
  // 0.
  if (key && key->stop && key->number == m_nFrame) m_bPlaying = false;
  if (!m_bPlaying) StopClock();
  // Frames between two key frames look the same, so only a change of key frame needs a repaint.
  // The hover index belonged to the old elements and is set again by the next mouse move.
  if (key != before) {
    m_nHover = -1;
    Redraw();
  }
}

// ---- Window ----

int CQVFlashPlayer::ButtonAtClient(LPARAM lParam) const {
  if (!m_movie || !m_hWnd) return -1;
  RECT client;
  GetClientRect(m_hWnd, &client);
  // Uses the client size and scale mode that painting is given, so the hit test follows the stage
  // as drawn.
  const auto view = qv::flash::StageView::For(*m_movie, client.right, client.bottom, m_nScaleMode);
  // The casts keep the sign: with the mouse captured, a point 5 pixels left of the window arrives
  // as 0xFFFB and must read as -5, not 65531.
  const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  return qv::flash::MoviePainter::ButtonAt(*m_movie, m_nFrame, view.ToStage(p));
}

void CQVFlashPlayer::SetHover(int hover) {
  if (hover == m_nHover) return;
  m_nHover = hover;
  Redraw();
}

void CQVFlashPlayer::FireCommand(const std::string& command, const std::string& arg) {
  VARIANT v[2];
  v[0].vt = VT_BSTR;
  v[0].bstrVal = CString(command.c_str()).AllocSysString();
  v[1].vt = VT_BSTR;
  v[1].bstrVal = CString(arg.c_str(), static_cast<int>(arg.size())).AllocSysString();
  // Fired only if both texts were allocated. The strings belong to this method and are freed
  // either way; SysFreeString accepts null.
  if (v[0].bstrVal && v[1].bstrVal) m_events.FireEvent(QVFLASH_DISPID_FSCOMMAND, v);
  SysFreeString(v[0].bstrVal);
  SysFreeString(v[1].bstrVal);
}

void CQVFlashPlayer::ShowMenu(LPARAM lParam) {
  if (!m_bMenu || !m_movie) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuA(menu, MF_STRING | (m_bPlaying ? MF_CHECKED : 0), kMenuPlay, "Lecture");
  AppendMenuA(menu, MF_STRING | (m_bLoop ? MF_CHECKED : 0), kMenuLoop, "En boucle");
  AppendMenuA(menu, MF_STRING, kMenuRewind, "Rembobiner");
  POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  // TrackPopupMenu takes screen coordinates, whereas the mouse message carries client ones.
  ClientToScreen(m_hWnd, &p);
  const UINT chosen =
      static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, m_hWnd, nullptr));
  DestroyMenu(menu);
  switch (chosen) {
    case kMenuPlay:
      // Tested after the menu closes, not when it was built: messages are still handled while it
      // is open, so playing may have ended meanwhile.
      if (m_bPlaying) {
        m_bPlaying = false;
        StopClock();
      } else {
        Play();
      }
      break;
    case kMenuLoop:
      m_bLoop = !m_bLoop;
      break;
    case kMenuRewind:
      GotoFrame(0);
      break;
    default:
      break;
  }
}

void CQVFlashPlayer::Paint(HDC dc, int width, int height) {
  // Without a movie the window is plain white; it must still be filled, as WM_ERASEBKGND leaves
  // the background alone.
  if (!m_movie || !m_painter) {
    RECT r{0, 0, width, height};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &r, white);
    DeleteObject(white);
    return;
  }
  m_painter->Paint(dc, width, height, *m_movie, m_nFrame, static_cast<int>(m_nScaleMode), m_variables, m_nHover);
}

LRESULT CQVFlashPlayer::OnMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hWnd, &ps);
      RECT client;
      GetClientRect(hWnd, &client);
      if (client.right > 0 && client.bottom > 0) {
        // Drawn off screen, so that a frame never shows half drawn.
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bitmap = mem ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
        if (bitmap) {
          HGDIOBJ old = SelectObject(mem, bitmap);
          Paint(mem, client.right, client.bottom);
          BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
          // A bitmap cannot be deleted while it is selected into a device context, so the old one
          // goes back first.
          SelectObject(mem, old);
          DeleteObject(bitmap);
        } else {
          // Without an off-screen bitmap the frame is drawn straight to the window, which may
          // flicker but still shows it.
          Paint(dc, client.right, client.bottom);
        }
        if (mem) DeleteDC(mem);
      }
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased, so that no blank flash comes before each frame.
      return 1;
    case WM_TIMER:
      if (wParam == kClockTimer) Advance();
      return 0;
    case WM_MOUSEMOVE: {
      // A TME_LEAVE request ends once WM_MOUSELEAVE is delivered, so it is made again at the first
      // move after each leave.
      if (!m_bTracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hWnd, 0};
        m_bTracking = TrackMouseEvent(&track) != FALSE;
      }
      SetHover(ButtonAtClient(lParam));
      return 0;
    }
    case WM_MOUSELEAVE:
      m_bTracking = false;
      SetHover(-1);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && m_nHover >= 0) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      m_nPressed = ButtonAtClient(lParam);
      // With the capture, the release reaches this window even when the mouse has left it, and
      // m_nPressed is then cleared.
      SetCapture(hWnd);
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() == hWnd) ReleaseCapture();
      const int pressed = m_nPressed;
      // Cleared before the event fires, since its handler can call back into the control.
      m_nPressed = -1;
      // A click counts only if press and release hit the same button; pressing one and releasing
      // over another or outside fires nothing.
      if (pressed >= 0 && pressed == ButtonAtClient(lParam) && m_movie) {
        const qv::flash::MovieFrame* key = m_movie->FrameAt(m_nFrame);
        if (key && static_cast<size_t>(pressed) < key->elements.size()) {
          // Copied: the event's handler may load another movie.
          const std::string command = key->elements[static_cast<size_t>(pressed)].command;
          const std::string arg = key->elements[static_cast<size_t>(pressed)].arg;
          FireCommand(command, arg);
        }
      }
      return 0;
    }
    case WM_RBUTTONUP:
      ShowMenu(lParam);
      return 0;
    case WM_NCDESTROY: {
      // Must come before m_hWnd is cleared, because StopClock needs the handle to kill the timer.
      StopClock();
      m_hWnd = nullptr;
      m_bTracking = false;
      // Moved to a local first, so m_site is already empty when the site is called and the
      // reference lasts until the call returns. After that only the message's own parameters are
      // used.
      qv::com::ComPtr<IQVControlSite> site = std::move(m_site);
      if (site) site->OnControlWindowDestroyed();
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(hWnd, message, wParam, lParam);
}
