/*
 * Reads the item's AVI file whole, parses it into frames and shows them one by one on a window
 * timer, each stretched as a device-independent bitmap. Playing runs once and rests on the last
 * frame; a click then starts it over. m_nFrame is the shared position: the timer advances it,
 * DrawFrame reads it and the saved state carries it.
 */
#include "CQVHabVideo.h"

#include <algorithm>
#include <cstdlib>

#include "mfc/CFile.h"
#include "mfc/CException.h"

namespace {

// Fails on an empty path, a file that cannot be opened, one longer than limit or a short read.
// After a short read out still has the full length, so the caller must discard it.
bool ReadWhole(const CString& path, size_t limit, std::string& out) {
  out.clear();
  CFile file;
  if (path.IsEmpty() || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
  try {
    const ULONGLONG length = file.GetLength();
    // Tested before the buffer is sized, so an oversized file costs no memory.
    if (length > limit) return false;
    out.resize(static_cast<size_t>(length));
    return file.Read(out.data(), static_cast<UINT>(length)) == length;
  } catch (CException* e) {
    // MFC throws exceptions by pointer, and the handler that keeps one has to release it.
    e->Delete();
    return false;
  }
}

}  // namespace

void CQVHabVideo::OnItemChanged() {
  m_video = qv::media::QVVideo();
  m_nFrame = 0;
  const char* error = nullptr;
  if (!ReadWhole(MediaFile(Item().strMediaPath), kMaxFileBytes, m_bytes) ||
      !qv::media::ReadAvi({reinterpret_cast<const uint8_t*>(m_bytes.data()), m_bytes.size()}, m_video, &error)) {
    // Whatever a failed read left is dropped, because Paint takes a non-empty frame list as
    // something to show and falls back to the title otherwise.
    m_video = qv::media::QVVideo();
    m_bytes.clear();
  }
  CQVHabMedia::OnItemChanged();
  if (Window() && Window()->GetSafeHwnd()) Start();
}

void CQVHabVideo::OnWindowCreated() {
  CQVHabMedia::OnWindowCreated();
  Start();
}

void CQVHabVideo::Start() {
  if (!Window() || !Window()->GetSafeHwnd()) return;
  Window()->KillTimer(kFrameTimer);
  // A single frame is shown still, without a timer. Playing goes on from m_nFrame, so a caller
  // that wants the beginning resets it first.
  m_bPlaying = m_video.frames.size() > 1;
  if (m_bPlaying) Window()->SetTimer(kFrameTimer, m_video.frameMs, nullptr);
  Redraw();
}

void CQVHabVideo::OnTimerTick(UINT_PTR id) {
  if (id != kFrameTimer) return;
  // With 3 frames the ticks move to 1 and then 2, and the second one also ends the playing.
  // Comparing m_nFrame + 1 avoids size() - 1, which would wrap round for an empty list.
  if (m_nFrame + 1 < m_video.frames.size()) ++m_nFrame;
  if (m_nFrame + 1 >= m_video.frames.size()) {
    m_bPlaying = FALSE;
    Window()->KillTimer(kFrameTimer);
  }
  Redraw();
}

void CQVHabVideo::OnClick(CPoint) {
  // A click during playing is ignored; it neither pauses nor restarts.
  if (m_bPlaying) return;
  m_nFrame = 0;
  Start();
}

void CQVHabVideo::PreferredSize(LONG& width, LONG& height) {
  // Shown at twice its size: the sample videos are small.
  const int w = m_video.width ? m_video.width * 2 + 20 : 320;
  width = std::max(w, 200);
  // The legend is measured at the final width, after the minimum of 200 is applied, since its line
  // breaks depend on it. A video of 160 by 120 asks for 340 by 260 plus the legend.
  height = (m_video.height ? m_video.height * 2 + 20 : 240) + LegendHeight(static_cast<int>(width));
}

void CQVHabVideo::DrawFrame(HDC dc, const CRect& box) {
  if (m_video.frames.empty() || box.Width() <= 0 || box.Height() <= 0) return;
  const double scale = std::min({static_cast<double>(box.Width()) / m_video.width,
                                 static_cast<double>(box.Height()) / m_video.height, 2.0});
  const int w = std::max(1, static_cast<int>(m_video.width * scale));
  const int h = std::max(1, static_cast<int>(m_video.height * scale));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = m_video.width;
  // In a bitmap header a positive height means rows stored from the bottom up and a negative one
  // from the top down; the wrong sign would show the frame upside down.
  bi.bmiHeader.biHeight = m_video.topDown ? -m_video.height : m_video.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = m_video.bitsPerPixel;
  bi.bmiHeader.biCompression = BI_RGB;
  ::SetStretchBltMode(dc, COLORONCOLOR);
  ::StretchDIBits(dc, box.left + (box.Width() - w) / 2, box.top + (box.Height() - h) / 2, w, h, 0, 0, m_video.width,
                  m_video.height, m_video.frames[std::min(m_nFrame, m_video.frames.size() - 1)].data(), &bi,
                  DIB_RGB_COLORS, SRCCOPY);
}

void CQVHabVideo::Paint(HDC dc, const CRect& rect) {
  HBRUSH back = ::CreateSolidBrush(Background());
  ::FillRect(dc, &rect, back);
  ::DeleteObject(back);
  // Measured without drawing first, because the frame's box has to end 4 pixels above the legend.
  const int legend = DrawLegend(dc, rect.left, rect.top, rect.Width(), rect.bottom, FALSE);
  const int legendTop = std::max<int>(rect.top + rect.Height() / 2, rect.bottom - legend);
  CRect box(rect.left + 10, rect.top + 10, rect.right - 10, legendTop - 4);
  if (!m_video.frames.empty()) {
    DrawFrame(dc, box);
  } else {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, TextColour());
    ::DrawText(dc, Item().strTitle, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  DrawLegend(dc, rect.left, legendTop, rect.Width(), rect.bottom, TRUE);
}

CString CQVHabVideo::SaveState() {
  CString state;
  state.Format("image=%u", static_cast<unsigned>(m_nFrame));
  return state;
}

HRESULT CQVHabVideo::RestoreState(const CString& state) {
  CQVHabilleur::RestoreState(state);
  if (state.Left(6) == "image=") {
    const long frame = std::atol(static_cast<LPCSTR>(state) + 6);
    // A number outside the loaded frames is ignored and the current frame stays. The item must
    // therefore be loaded before the state is restored; loading it afterwards would also set the
    // frame back to 0.
    if (frame >= 0 && static_cast<size_t>(frame) < m_video.frames.size()) m_nFrame = static_cast<size_t>(frame);
    Redraw();
  }
  return S_OK;
}
