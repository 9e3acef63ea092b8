// The views share one back buffer that keeps the last paint's pixels: no
// paint may show any of them. Before each paint another view fills the
// buffer with a colour of its own; the view must look the same whatever
// that colour, with none of it showing, after scrolling, resizing, a
// partial invalidation, a background picture smaller than the view and a
// view without a brush.

#include <functional>
#include <memory>
#include <vector>

#include "scroll/CQVSkinScrollBar.h"
#include "textview_fixture.h"

namespace qv::textview::test {
namespace {

using namespace qv::testkit;

constexpr COLORREF kSoils[] = {RGB(250, 0, 250), RGB(0, 250, 0), RGB(0, 0, 250)};

class BufferTest : public TextViewTest {
 protected:
  void SetUp() override {
    TextViewTest::SetUp();
    // Beside the parent, so that its view's paints never touch the view's
    // window on the screen.
    ASSERT_TRUE(m_other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, kParentX + kParentW + 10, kParentY,
                                 kParentW, kParentH, nullptr, nullptr));
    run_until_idle();
  }
  void TearDown() override {
    if (m_other.GetSafeHwnd()) m_other.DestroyWindow();
    TextViewTest::TearDown();
  }
  // Another view, larger than any view tested, paints itself all in colour.
  void Soil(COLORREF colour) {
    CQVTextView soil;
    soil.SetBkColor(colour);
    CreateView(soil, &m_other, 0, 0, kParentW, kParentH);
    soil.DestroyWindow();
    run_until_idle();
  }
  // The client pixels of a window, read back from the screen.
  static std::vector<DWORD> Pixels(const CWnd& wnd) {
    CRect rc;
    wnd.GetClientRect(&rc);
    HDC screen = ::GetDC(wnd.m_hWnd);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, rc.Width(), rc.Height());
    HGDIOBJ old = SelectObject(mem, copy);
    BitBlt(mem, 0, 0, rc.Width(), rc.Height(), screen, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    std::vector<DWORD> pixels(static_cast<size_t>(rc.Width()) * rc.Height());
    GetBitmapBits(copy, static_cast<LONG>(pixels.size() * sizeof(DWORD)), pixels.data());
    DeleteObject(copy);
    DeleteDC(mem);
    ::ReleaseDC(wnd.m_hWnd, screen);
    return pixels;
  }
  static int CountOf(const std::vector<DWORD>& pixels, COLORREF colour) {
    // Device pixels are 0x00RRGGBB.
    const DWORD want = (DWORD{GetRValue(colour)} << 16) | (DWORD{GetGValue(colour)} << 8) | GetBValue(colour);
    int n = 0;
    for (DWORD p : pixels) n += (p & 0xFFFFFF) == want;
    return n;
  }
  // The view repainted whole after each soil, and partly (the rectangle
  // part invalidated) after the last: the same pixels each time, no soil.
  void ExpectNothingStale(CQVTextView& view, const CRect& part) {
    std::vector<DWORD> first;
    for (COLORREF soil : kSoils) {
      SCOPED_TRACE(static_cast<unsigned>(soil));
      Soil(soil);
      if (soil == kSoils[2]) {
        view.InvalidateRect(&part, FALSE);
      } else {
        view.Invalidate(FALSE);
      }
      view.UpdateWindow();
      const std::vector<DWORD> pixels = Pixels(view);
      for (COLORREF any : kSoils) EXPECT_EQ(CountOf(pixels, any), 0);
      if (first.empty()) {
        first = pixels;
      } else {
        EXPECT_TRUE(pixels == first);
      }
    }
  }

  CWnd m_other;
};

TEST_F(BufferTest, APaintShowsNothingOfTheBuffersEarlierPixels) {
  const struct {
    const char* name;
    std::function<void(BufferTest&, CQVTextView&)> change;
  } cases[] = {
      {"as made", [](BufferTest&, CQVTextView&) {}},
      {"scrolled",
       [](BufferTest&, CQVTextView& view) {
         view.GetScrollBar()->ChangePos(6);
         run_until_idle();
         ASSERT_EQ(view.m_nScrollPos, 6);
       }},
      {"made smaller",
       [](BufferTest&, CQVTextView& view) {
         view.MoveWindow(0, 0, 180, 90);
         run_until_idle();
       }},
      {"made larger",
       [](BufferTest&, CQVTextView& view) {
         view.MoveWindow(0, 0, 390, 290);
         run_until_idle();
       }},
      {"a picture smaller than the view, set after the layout",
       [](BufferTest&, CQVTextView& view) {
         HDC screen = ::GetDC(nullptr);
         view.m_hBkPicture = CreateCompatibleBitmap(screen, 40, 30);  // black, owned by the view
         ::ReleaseDC(nullptr, screen);
       }},
      {"no brush",
       [](BufferTest&, CQVTextView& view) {
         delete view.m_pBkBrush;
         view.m_pBkBrush = nullptr;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CQVTextView view;
    view.SetSkin(SampleSkin());
    view.SetText(Markup(Corpus("sang.txt")));
    CreateView(view, &m_parent, 5, 5, 300, 200);
    ASSERT_FALSE(view.m_bTextFits);
    c.change(*this, view);
    ExpectNothingStale(view, CRect(40, 30, 160, 120));
  }
}

TEST_F(BufferTest, AViewWhoseBarDoesNotShowPaintsItsWholeColumn) {
  CQVTextView view;
  view.SetSkin(SampleSkin());
  view.SetText(Markup(Corpus("sang.txt")));
  CreateView(view, &m_parent, 5, 5, 300, 200);
  ASSERT_FALSE(view.m_bTextFits);
  // A bar that was never made: the column is copied out whole.
  view.GetScrollBar()->DestroyWindow();
  ExpectNothingStale(view, CRect(0, 0, 40, 200));
}

}  // namespace
}  // namespace qv::textview::test
