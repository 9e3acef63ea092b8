/*
 * Builds the frame and automation object the renderer tests share, and wraps calls on the renderer
 * under test. A test must create m_renderer itself before using these wrappers, as SetUp leaves it
 * null. Creating the window and setting the state also run the message queue, so the test sees the
 * settled result.
 */
#include "renderer_fixture.h"

namespace qv::display::test {

void RendererFixture::SetUp() {
  ASSERT_TRUE(m_frame.Make(m_nWidth, m_nHeight));
  ASSERT_EQ(CComObject<CQVViewerAutomation>::CreateInstance(&m_automation), S_OK);
  m_automation->AddRef();
}

void RendererFixture::TearDown() {
  // The renderer goes first, while the automation object and the frame it was given still exist.
  m_renderer.reset();
  if (m_automation) m_automation->Release();
  m_automation = nullptr;
  qv::testkit::run_until_idle();
}

HRESULT RendererFixture::CreateRendererWindow() {
  const HRESULT hr = m_renderer->CreateWindowAtl(0, m_frame.m_hWnd, 0, 0, m_nWidth, m_nHeight);
  qv::testkit::run_until_idle();
  return hr;
}

CString RendererFixture::Copy() {
  Bstr text;
  m_renderer->GetCopyText(text.put());
  return text.Text();
}

CString RendererFixture::State() {
  ComPtr<IQVHabilleur2> h2;
  m_renderer->QueryInterface(IID_IQVHabilleur2, h2.put_void());
  Bstr state;
  if (h2) h2->GetState(state.put());
  return state.Text();
}

HRESULT RendererFixture::SetState(const char* state) {
  ComPtr<IQVHabilleur2> h2;
  m_renderer->QueryInterface(IID_IQVHabilleur2, h2.put_void());
  const HRESULT hr = h2 ? h2->SetState(Bstr(state)) : E_NOINTERFACE;
  qv::testkit::run_until_idle();
  return hr;
}

}  // namespace qv::display::test
