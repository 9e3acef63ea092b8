#pragma once
// The sound renderer (CLSID_QVHabSon): plays the element's WAV file through
// the sound manager it was given, from the moment its window is made, and
// shows its title, a play / stop button, the time played and its legend. A
// click on the button plays the sound again or stops it. Without a sound
// manager (or when the manager cannot play the file) it says so and shows
// the rest. Its voice stops when the renderer goes or shows another sound.

#include "CQVHabMedia.h"

class CQVHabSon : public CQVHabMedia {
 public:
  static constexpr UINT_PTR kPollTimer = 1;
  static constexpr UINT kPollMs = 200;

  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabSon>(); }

  void Paint(HDC dc, const CRect& rect) override;
  void OnTimerTick(UINT_PTR id) override;
  void OnClick(CPoint point) override;

  // The voice playing (0: none) and the last state read.
  LONG Voice() const { return m_nVoice; }
  BOOL IsPlaying() const { return m_bPlaying; }
  LONG PositionMs() const { return m_nPosition; }
  HRESULT LastPlayResult() const { return m_hrPlay; }
  // Where the play / stop button is, in a rectangle of that size.
  static CRect ButtonRect(const CRect& rect);
  // Starts the element's sound from its start (stopping the voice before).
  void Play();
  void Stop();

 protected:
  ~CQVHabSon() override;
  void OnItemChanged() override;
  void OnWindowCreated() override;
  void PreferredSize(LONG& width, LONG& height) override;

 private:
  void Poll();

  LONG m_nVoice = 0;
  BOOL m_bPlaying = FALSE;
  LONG m_nPosition = 0;
  LONG m_nLength = 0;
  HRESULT m_hrPlay = S_FALSE;  // not tried yet
};
