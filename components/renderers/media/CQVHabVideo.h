#pragma once
// The video renderer (CLSID_QVHabVideo): the frames of the element's
// uncompressed AVI file (components/mediafiles) shown one after the other at
// the video's rate on the layer's clock, fitted to the window above the
// legend; it plays once from the window's making and a click plays it
// again. A file that cannot be read shows its title instead.

#include <string>

#include "CQVHabMedia.h"
#include "mediafiles/QVAviFile.h"

class CQVHabVideo : public CQVHabMedia {
 public:
  static constexpr UINT_PTR kFrameTimer = 1;
  // Video files larger than this are refused.
  static constexpr size_t kMaxFileBytes = size_t{256} << 20;

  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabVideo>(); }

  void Paint(HDC dc, const CRect& rect) override;
  void OnTimerTick(UINT_PTR id) override;
  void OnClick(CPoint point) override;

  size_t FrameCount() const { return m_video.frames.size(); }
  size_t CurrentFrame() const { return m_nFrame; }
  BOOL IsPlaying() const { return m_bPlaying; }

 protected:
  void OnItemChanged() override;
  void OnWindowCreated() override;
  void PreferredSize(LONG& width, LONG& height) override;
  CString SaveState() override;
  HRESULT RestoreState(const CString& state) override;

 private:
  void Start();
  void DrawFrame(HDC dc, const CRect& box);

  std::string m_bytes;  // the file: the frames point into it
  qv::media::QVVideo m_video;
  size_t m_nFrame = 0;
  BOOL m_bPlaying = FALSE;
};
