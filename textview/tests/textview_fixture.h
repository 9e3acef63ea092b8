#pragma once
// The text view tests' fixture: a fresh prefix with the sample registry and
// skins, small tag catalogues, the fixed-metric test face, the virtual clock
// and a visible parent window.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/test_prefix.h"
#include "mfc/afxwin.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"
#include "textview/CQVTextView.h"

namespace qv::textview::test {

// A markup string as the BSTR SetText takes (freed by the object).
class Markup {
 public:
  explicit Markup(const CString& text) : m_bstr(text.AllocSysString()) {}
  ~Markup() { SysFreeString(m_bstr); }
  Markup(const Markup&) = delete;
  Markup& operator=(const Markup&) = delete;
  operator BSTR() const { return m_bstr; }

 private:
  BSTR m_bstr;
};

class TextViewTest : public ::testing::Test {
 protected:
  // Where the parent window stands on the screen, and its size.
  static constexpr int kParentX = 100, kParentY = 100, kParentW = 400, kParentH = 300;

  void SetUp() override;
  void TearDown() override;

  // A file of the markup corpus, as its Windows-1252 bytes.
  static CString Corpus(const char* name);
  // The sample skin "défaut" (loaded once per test).
  CQVSkin* SampleSkin();
  // Creates the view's window as a visible child of the parent and paints it.
  static void CreateView(CQVTextView& view, CWnd* parent, int x, int y, int cx, int cy);
  // "x" lines, line i holding i + 1 letters, each ended by <BR>.
  static CString Lines(int count);
  // Height of each laid-out line (all equal in the texts used here).
  static int LineHeight(const CQVTextView& view);
  // Pixel of the view's client area.
  static COLORREF At(const CWnd& wnd, int x, int y) { return qv::testkit::client_pixel(wnd.m_hWnd, x, y); }
  // Number of runs of colour c along the client row y from x0 to x1.
  static int RunsOf(const CWnd& wnd, COLORREF c, int y, int x0, int x1);

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  std::unique_ptr<CQVSkin> m_skin;
  CWnd m_parent;
};

}  // namespace qv::textview::test
