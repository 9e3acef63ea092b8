#pragma once
// What the renderer tests share: a test frame of a given size, the served
// automation object given to each renderer as its browser, and the
// renderer's copy text and state read and set through its interfaces.

#include "display/CQVViewerAutomation.h"
#include "display_fixture.h"
#include "interfaces/IQVHabilleur.h"

namespace qv::display::test {

class RendererFixture : public ::testing::Test {
 protected:
  RendererFixture(int width, int height) : m_nWidth(width), m_nHeight(height) {}
  void SetUp() override;
  void TearDown() override;

  // The renderer's window in the frame at full size, the queue run.
  HRESULT CreateRendererWindow();
  CString Copy();
  CString State();
  // The queue is run after the state is set.
  HRESULT SetState(const char* state);
  HWND Window() const { return ::GetWindow(m_frame.m_hWnd, GW_CHILD); }

  const int m_nWidth;
  const int m_nHeight;
  TestFrame m_frame;
  CComObject<CQVViewerAutomation>* m_automation = nullptr;
  ComPtr<IQVHabilleur> m_renderer;
};

}  // namespace qv::display::test
