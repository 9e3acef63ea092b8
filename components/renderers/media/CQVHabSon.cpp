/*
 * Plays the item's sound as a voice of the sound manager and draws the controls from the state
 * last polled. Play stops the current voice before starting another, so at most one is held, and
 * m_nVoice is 0 when there is none. While the sound plays, a timer polls the voice and repaints;
 * Paint itself does not ask for the voice's state.
 */
#include "CQVHabSon.h"

#include <algorithm>

#include "interfaces/IQVSoundManager.h"

namespace {

CString Clock(LONG ms) {
  CString s;
  // 125000 ms gives "2:05"; the minutes run on past 59.
  s.Format("%d:%02d", static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60));
  return s;
}

}  // namespace

CQVHabSon::~CQVHabSon() { Stop(); }

void CQVHabSon::OnItemChanged() {
  Stop();
  // S_FALSE is not a failure code, so Paint shows the times and no error until Play has been
  // tried.
  m_hrPlay = S_FALSE;
  CQVHabMedia::OnItemChanged();
  // Without a window the sound waits for OnWindowCreated.
  if (Window() && Window()->GetSafeHwnd()) Play();
}

void CQVHabSon::OnWindowCreated() {
  CQVHabMedia::OnWindowCreated();
  if (Item().bValid) Play();
}

void CQVHabSon::PreferredSize(LONG& width, LONG& height) {
  width = 360;
  height = 120 + LegendHeight(360);
}

void CQVHabSon::Play() {
  Stop();
  IQVSoundManager* manager = SoundManager();
  if (!manager) {
    m_hrPlay = E_POINTER;
    Redraw();
    return;
  }
  BSTR path = NewBstr(MediaFile(Item().strMediaPath));
  m_hrPlay = manager->PlayFile(path, &m_nVoice);
  SysFreeString(path);
  // After a failure no voice is held, so Poll, Stop and the timer below leave the manager alone.
  if (FAILED(m_hrPlay)) m_nVoice = 0;
  // Polled at once, so the first paint has the button and the length right without waiting 200 ms
  // for the timer.
  Poll();
  if (m_nVoice && Window() && Window()->GetSafeHwnd()) Window()->SetTimer(kPollTimer, kPollMs, nullptr);
  Redraw();
}

void CQVHabSon::Stop() {
  if (m_nVoice && SoundManager()) SoundManager()->StopVoice(m_nVoice);
  // The position and length stay as last read, so the time bar still shows where the sound was
  // stopped.
  m_nVoice = 0;
  m_bPlaying = FALSE;
  if (Window() && Window()->GetSafeHwnd()) Window()->KillTimer(kPollTimer);
}

void CQVHabSon::Poll() {
  LONG playing = 0, position = 0, length = 0;
  if (m_nVoice && SoundManager() && SoundManager()->GetVoiceState(m_nVoice, &playing, &position, &length) == S_OK) {
    m_bPlaying = playing != 0;
    m_nPosition = position;
    m_nLength = length;
  } else {
    // Only the playing flag drops when there is no state to read; the last times remain.
    m_bPlaying = FALSE;
  }
}

void CQVHabSon::OnTimerTick(UINT_PTR id) {
  if (id != kPollTimer) return;
  Poll();
  // When the sound ends by itself the timer goes, but the voice number is kept until the next Stop
  // or Play.
  if (!m_bPlaying && Window()) Window()->KillTimer(kPollTimer);
  Redraw();
}

// Painting and hit testing both take the button from here, so they agree on its place; it depends
// only on the left and top edges.
CRect CQVHabSon::ButtonRect(const CRect& rect) { return CRect(rect.left + 16, rect.top + 40, rect.left + 56, rect.top + 80); }

void CQVHabSon::OnClick(CPoint point) {
  CRect client;
  Window()->GetClientRect(&client);
  if (!ButtonRect(client).PtInRect(point)) return;
  if (m_bPlaying)
    Stop();
  else
    Play();
  Redraw();
}

void CQVHabSon::Paint(HDC dc, const CRect& rect) {
  HBRUSH back = ::CreateSolidBrush(Background());
  ::FillRect(dc, &rect, back);
  ::DeleteObject(back);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, TextColour());
  CRect title(rect.left + 16, rect.top + 10, rect.right - 16, rect.top + 34);
  ::DrawText(dc, Item().strTitle, -1, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

  // The button: a triangle to play, a square while playing.
  const CRect button = ButtonRect(rect);
  HBRUSH face = ::CreateSolidBrush(0x00E0E0E0);
  ::FillRect(dc, &button, face);
  ::DeleteObject(face);
  HBRUSH mark = ::CreateSolidBrush(0x00303030);
  // Polygon fills with the selected brush, while FillRect is handed it. It must be deselected
  // again before it is deleted.
  HGDIOBJ oldBrush = ::SelectObject(dc, mark);
  if (m_bPlaying) {
    const CRect square(button.left + 12, button.top + 12, button.right - 12, button.bottom - 12);
    ::FillRect(dc, &square, mark);
  } else {
    POINT tri[3] = {{button.left + 14, button.top + 10}, {button.left + 14, button.bottom - 10},
                    {button.right - 10, button.top + button.Height() / 2}};
    ::Polygon(dc, tri, 3);
  }
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(mark);

  // The time bar and its text.
  CRect bar(button.right + 12, button.top + 14, rect.right - 16, button.top + 26);
  if (bar.Width() > 0) {
    HBRUSH track = ::CreateSolidBrush(0x00C0C0C0);
    ::FillRect(dc, &bar, track);
    ::DeleteObject(track);
    if (m_nLength > 0) {
      CRect done = bar;
      // A bar of 400 pixels at 30000 of 120000 ms is filled for 100. The product is taken in 64
      // bits because 400 times 6000000 ms already exceeds a 32-bit LONG, and a position past the
      // length is held to the full bar.
      done.right = bar.left + static_cast<int>(static_cast<long long>(bar.Width()) * std::min(m_nPosition, m_nLength) /
                                               m_nLength);
      HBRUSH fill = ::CreateSolidBrush(0x00B06020);
      ::FillRect(dc, &done, fill);
      ::DeleteObject(fill);
    }
  }
  CString status;
  // A missing manager is tested before the play result, so it gets its own message and not an
  // error code.
  if (!SoundManager())
    status = "Son indisponible : pas de gestionnaire de son";
  else if (FAILED(m_hrPlay))
    status.Format("Ce son ne peut pas être joué (0x%08X)", static_cast<unsigned>(m_hrPlay));
  else
    status = Clock(m_nPosition) + " / " + Clock(m_nLength);
  CRect line(button.right + 12, button.top + 28, rect.right - 16, button.bottom + 4);
  ::DrawText(dc, status, -1, &line, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  // The legend follows the button directly and is not anchored at the foot, so it needs no
  // measuring pass.
  DrawLegend(dc, rect.left, button.bottom + 10, rect.Width(), rect.bottom, TRUE);
}
