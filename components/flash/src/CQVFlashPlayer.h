/*
 * Declares a COM object that is both a dispatch target and a windowed control: property and method
 * calls reach it through the dispatch table, window messages through OnMessage. Both routes work
 * on the state held here, namely the loaded movie, its painter, the variables and the frame and
 * button positions. The movie and the painter are owned by the object, while the site is held by a
 * counted pointer.
 */
#pragma once
// The Flash control stand-in (flash/QVFlashPlayer.h): the control object,
// its window and its play clock.

#include <map>
#include <memory>
#include <span>
#include <string>

#include "com/component.h"
#include "com/comptr.h"
#include "com/connection.h"
#include "com/dispatch.h"
#include "com/olecontrol.h"
#include "flash/QVFlashPlayer.h"
#include "flash/QVMovie.h"
#include "flash/QVMoviePainter.h"
#include "mfc/CString.h"

class CQVFlashPlayer : public qv::com::DispatchImpl<CQVFlashPlayer, IDispatch>, public IQVControl {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable();
  static std::span<const qv::com::DispatchEntry> DispatchTable();

  CQVFlashPlayer();
  virtual ~CQVFlashPlayer();
  // Fails while the setting QVFLASH_FAIL_SETTING is on.
  HRESULT FinalConstruct();

  // ---- IQVControl ----
  HRESULT CreateControlWindow(IQVControlSite* site, HWND parent, LPCSTR name, DWORD style, const RECT* rect, UINT id,
                              HWND* phwnd) override;
  HRESULT GetEventInterface(IID* piid) override;

  // ---- Dispatch members ----
  HRESULT get_Movie(BSTR* path);
  HRESULT put_Movie(BSTR path);
  HRESULT Play();
  HRESULT get_ScaleMode(LONG* mode);
  HRESULT put_ScaleMode(LONG mode);
  HRESULT GotoFrame(LONG frame);
  HRESULT CurrentFrame(LONG* frame);
  HRESULT IsPlaying(bool* playing);
  HRESULT get_Menu(bool* menu);
  HRESULT put_Menu(bool menu);
  HRESULT get_Loop(bool* loop);
  HRESULT put_Loop(bool loop);
  HRESULT SetVariable(BSTR name, BSTR value);
  HRESULT GetVariable(BSTR name, BSTR* value);

  // The window procedure's work (the procedure holds a reference meanwhile).
  LRESULT OnMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Bind(HWND hWnd) { m_hWnd = hWnd; }

 private:
  static IUnknown* Container(void* object);
  void Redraw();
  void StartClock();
  void StopClock();
  // One tick of the play clock.
  void Advance();
  void SetHover(int hover);
  int ButtonAtClient(LPARAM lParam) const;
  void FireCommand(const std::string& command, const std::string& arg);
  void ShowMenu(LPARAM lParam);
  void Paint(HDC dc, int width, int height);

  qv::com::ConnectionPoint m_events;
  qv::com::ConnectionPointContainer m_container;
  qv::com::ComPtr<IQVControlSite> m_site;
  HWND m_hWnd = nullptr;

  std::unique_ptr<qv::flash::Movie> m_movie;  // null: none loaded
  // MoviePainter keys its text cache by the addresses of elements inside m_movie, so one painter
  // must not be carried over to another movie. Being declared later, it is also destroyed before
  // the movie.
  std::unique_ptr<qv::flash::MoviePainter> m_painter;
  CString m_strMovie;
  std::map<std::string, std::string> m_variables;
  int m_nFrame = 0;
  bool m_bPlaying = false;
  bool m_bClock = false;
  LONG m_nScaleMode = 0;
  bool m_bMenu = true;
  bool m_bLoop = true;
  // An index into the elements of the key frame shown, counted as in MoviePainter::ButtonAt; -1
  // stands for no button.
  int m_nHover = -1;
  int m_nPressed = -1;
  bool m_bTracking = false;
};
