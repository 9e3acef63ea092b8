// The central view's modes over the sample installation: the home movie's
// first show and later frames, the mode to frame table, the media list
// beside the movie, the atlas mode, the document list, the quiz and the
// all-items renderers, the history rows each mode records, and the type
// rule of the current mode.

#include "display/CQVFlashContainer.h"
#include "display/CQVHabView.h"
#include "display/CQVShockwaveFlash.h"
#include "display/CQVViewerAutomation.h"
#include "docref/QVDocRefArray.h"
#include "flash_fixture.h"
#include "shell/common/QVConstants.h"
#include "test_renderer.h"

namespace qv::display::test {
namespace {

LONG CurrentFrame(CQVHabView& view) {
  if (!view.m_pFlash || !view.m_pFlash->GetControl()) return -1;
  LONG frame = -1;
  view.m_pFlash->GetControl()->InvokeHelper(128, DISPATCH_METHOD, VT_I4, &frame, nullptr);
  return frame;
}

LONG ScaleMode(CQVHabView& view) {
  LONG mode = -1;
  view.m_pFlash->GetControl()->GetProperty(CQVShockwaveFlash::kScaleMode, VT_I4, &mode);
  return mode;
}

class ViewModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFlashPlayer();
    ResetTestRenderers();
    ASSERT_TRUE(m_frame.Make(820, 560));
    CRect client;
    m_frame.GetClientRect(&client);
    ASSERT_TRUE(m_view.Create(&m_frame, client, 110));
    ASSERT_EQ(CComObject<CQVViewerAutomation>::CreateInstance(&m_automation), S_OK);
    m_automation->AddRef();
    m_view.SetBrowserObject(m_automation);
    qv::testkit::run_until_idle();
  }
  void TearDown() override {
    if (m_view.GetSafeHwnd()) m_view.DestroyWindow();
    m_automation->Release();
    qv::testkit::run_until_idle();
    EXPECT_EQ(Script().living, 0);
  }
  // The base of each history row, and its IdArticle.
  std::vector<std::pair<LONG, LONG>> History() const {
    std::vector<std::pair<LONG, LONG>> rows;
    for (const CQVDocRef& r : m_frame.history) rows.emplace_back(r.m_nBase, r.m_nIdArticle);
    return rows;
  }
  LONG Type(int index) const { return DisplayEnvironment::Get().TypeIdOfIndex(index); }

  ModeFrame m_frame;
  CQVHabView m_view;
  CComObject<CQVViewerAutomation>* m_automation = nullptr;
};

TEST_F(ViewModesTest, TheFirstShowIsAtFrameZeroLaterOnesAtTheModesFrame) {
  m_view.SetViewMode(3);
  ASSERT_NE(m_view.m_pFlash, nullptr);
  EXPECT_EQ(m_view.m_strMovie, CQVHabView::kHomeMovie);
  EXPECT_EQ(CurrentFrame(m_view), 0);
  EXPECT_FALSE(m_view.m_bFirstShow);
  // The container window fills the view; the frame is 156 + 78 x mode.
  CRect r;
  m_view.m_pFlash->GetClientRect(&r);
  EXPECT_EQ(r.Width(), 820);
  CQVFlashContainer* home = m_view.m_pFlash;
  for (int mode : {0, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(mode);
    m_view.SetViewMode(mode);
    EXPECT_EQ(m_view.m_nViewMode, mode);
    EXPECT_EQ(m_view.m_pFlash, home);  // the same movie, moved
    EXPECT_EQ(CurrentFrame(m_view), 156 + 78 * mode);
    EXPECT_EQ(ScaleMode(m_view), 0);
  }
  // History rows: none for mode 0, the mode's type for the others (mode 3
  // twice, the first show included).
  const std::vector<std::pair<LONG, LONG>> expected = {{Type(19), 0}, {Type(19), 0}, {Type(29), 0},
                                                       {Type(30), 0}, {Type(32), 0}, {Type(31), 0}};
  EXPECT_EQ(History(), expected);
  // The current mode asked again while the movie shows: nothing happens.
  m_frame.history.clear();
  m_view.m_pFlash->GotoFrame(12);
  m_view.SetViewMode(7);
  EXPECT_EQ(CurrentFrame(m_view), 12);
  EXPECT_TRUE(m_frame.history.empty());
  // The served object was told the container's window.
  // Any other mode makes the home movie anew, at frame 12 now.
  m_view.SetViewMode(-1);
  ASSERT_NE(m_view.m_pFlash, nullptr);
  EXPECT_EQ(CurrentFrame(m_view), 12);
  EXPECT_TRUE(m_frame.history.empty());
}

TEST_F(ViewModesTest, MediaModeShowsTheListBesideTheStretchedMovie) {
  m_view.SetViewMode(1);
  ASSERT_NE(m_view.m_pFlash, nullptr);
  EXPECT_EQ(CurrentFrame(m_view), 0);  // the first show
  m_view.SetViewMode(0);
  m_view.SetViewMode(1);
  EXPECT_EQ(CurrentFrame(m_view), 234);
  EXPECT_EQ(ScaleMode(m_view), 2);
  ASSERT_NE(m_view.m_pHabilleur, nullptr);  // the list renderer
  // Its window lies in the container, right of the movie's 300 of 820.
  const std::vector<HWND> children = Children(m_view.m_pFlash->m_hWnd);
  HWND list = nullptr;
  for (HWND h : children)
    if (::GetDlgCtrlID(h) != static_cast<int>(CQVFlashContainer::kControlId)) list = h;
  ASSERT_NE(list, nullptr);
  RECT r;
  ::GetWindowRect(list, &r);
  POINT p{r.left, r.top};
  ::ScreenToClient(m_view.m_hWnd, &p);
  EXPECT_EQ(p.x, 820 * 300 / 820);
  EXPECT_EQ(r.right - r.left, 820 - 300);
  EXPECT_FALSE(m_frame.Of(WM_RESIZEFRAME).empty());
  EXPECT_EQ(History().back(), std::make_pair(Type(22), LONG{0}));
  // Another mode releases the list and moves the movie.
  m_view.SetViewMode(4);
  EXPECT_EQ(m_view.m_pHabilleur, nullptr);
  EXPECT_EQ(CurrentFrame(m_view), 468);
  EXPECT_EQ(ScaleMode(m_view), 0);
}

TEST_F(ViewModesTest, AtlasModeAndItsRenderer) {
  // No atlas renderer in the installation: the movie goes, the history row
  // is still added.
  m_view.SetViewMode(0);
  m_view.SetViewMode(2);
  EXPECT_EQ(m_view.m_pFlash, nullptr);
  EXPECT_EQ(m_view.m_pHabilleur, nullptr);
  EXPECT_EQ(History().back(), std::make_pair(Type(28), LONG{68569}));
  // With one: created over the view, titled, its row added; asked again,
  // it only loses its item description.
  ScopedRegValue role(QV_KEY_RENDERERS, QV_VAL_CLSID_HABMODE2, ClassText(CLSID_TestRenderer));
  m_frame.history.clear();
  m_view.SetViewMode(0);
  m_view.SetViewMode(2);
  ASSERT_NE(m_view.m_pHabilleur, nullptr);
  EXPECT_EQ(m_frame.history.size(), 1u);
  EXPECT_EQ(m_frame.titles.size(), 1u);
  Script().calls.clear();
  m_view.SetViewMode(2);
  EXPECT_EQ(Script().calls, std::vector<std::string>{"SetItemDescription:null"});
  EXPECT_EQ(m_frame.history.size(), 1u);
  // A window that fails: no row, the frame gets command 32700.
  m_view.SetViewMode(0);
  Script().windowResult = E_FAIL;
  m_frame.history.clear();
  m_view.SetViewMode(2);
  EXPECT_TRUE(m_frame.history.empty());
  ASSERT_FALSE(m_frame.commands.empty());
  EXPECT_EQ(m_frame.commands.back().wParam, MAKEWPARAM(32700, 287));
  // Resources short: reported (code 2), no row.
  Script().windowResult = S_OK;
  Script().resourcePercent = 1000;
  m_view.SetViewMode(0);
  m_frame.received.clear();
  m_view.SetViewMode(2);
  EXPECT_TRUE(m_frame.history.empty());
  EXPECT_EQ(m_frame.NotifyCodes(WM_NORESOURCES), std::vector<int>{2});
}

TEST_F(ViewModesTest, DocumentListQuizAndAllItems) {
  ScopedRegValue list(QV_KEY_RENDERERS, QV_VAL_CLSID_HABLISTE, ClassText(CLSID_TestRenderer));
  ScopedRegValue quiz(QV_KEY_RENDERERS, QV_VAL_CLSID_HABQUIZ, ClassText(CLSID_TestRenderer));
  ScopedRegValue world5(QV_KEY_RENDERERS, QV_VAL_CLSID_HABWORLD5, ClassText(CLSID_TestRenderer));
  m_view.SetViewMode(0);
  // The media documents of the array, as "id|id".
  CQVDocRefArray refs;
  CQVDocRef a = Ref(1, 101, "IMAGE"), b = Ref(2, 102, "ARTICLE"), c = Ref(3, 103, "ACTU-VIDEO");
  refs.Add(&a);
  refs.Add(&b);
  refs.Add(&c);
  m_view.ShowDocumentList(refs);
  EXPECT_EQ(m_view.m_pFlash, nullptr);
  ASSERT_NE(m_view.m_pHabilleur, nullptr);
  const auto& calls = Script().calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "LoadDocument:101|103"), calls.end());
  // No media document: nothing shown, the renderer stays released.
  CQVDocRefArray none;
  none.Add(&b);
  m_view.ShowDocumentList(none);
  EXPECT_EQ(m_view.m_pHabilleur, nullptr);
  // The quiz: the engine key, the mode bar set to no world.
  Script().calls.clear();
  m_view.ShowQuiz();
  ASSERT_NE(m_view.m_pHabilleur, nullptr);
  EXPECT_TRUE(m_view.m_bForceNewHabilleur);
  EXPECT_EQ(m_frame.modeBarWorlds, std::vector<int>{-1});
  EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("SetRegistryKey:") + QV_KEY_ENGINE), calls.end());
  // World 5's all-items renderer with its history row; world 3 changes nothing.
  m_frame.history.clear();
  m_view.ShowWorldAll(3);
  EXPECT_TRUE(m_frame.history.empty());
  m_frame.statuses.clear();
  m_view.ShowWorldAll(5);
  ASSERT_NE(m_view.m_pHabilleur, nullptr);
  ASSERT_EQ(m_frame.history.size(), 1u);
  EXPECT_EQ(m_frame.history[0].m_nIdArticle, 3475);
  EXPECT_EQ(m_frame.history[0].m_nBase, Type(30));
  EXPECT_EQ(m_frame.history[0].m_nFlags, 0);
  EXPECT_EQ(m_frame.statuses, (std::vector<UINT>{V2_ISPREPAREDISPLAY, V2_ISREADY}));
  // World 4 has no renderer here: the mode's movie comes back.
  m_view.ShowWorldAll(4);
  EXPECT_EQ(m_view.m_pHabilleur, nullptr);
  ASSERT_NE(m_view.m_pFlash, nullptr);
  EXPECT_EQ(CurrentFrame(m_view), 12);
  m_view.ReleaseRenderer();
}

TEST_F(ViewModesTest, AMovieThatCannotBeShownLeavesNoWindow) {
  m_view.SetViewMode(3);
  ASSERT_NE(m_view.m_pFlash, nullptr);
  m_view.ShowMovie(0, "ge\\absent.swf");
  EXPECT_EQ(m_view.m_pFlash, nullptr);
  EXPECT_TRUE(Children(m_view.m_hWnd).empty());
  // The home movie comes back at frame 12 with the next mode.
  m_view.SetViewMode(4);
  EXPECT_EQ(CurrentFrame(m_view), 12);
}

TEST_F(ViewModesTest, TypesBelongToTheirModes) {
  m_view.m_nViewMode = 4;
  EXPECT_TRUE(m_view.IsTypeOfCurrentMode(Type(29)));
  m_view.m_nViewMode = 5;
  EXPECT_FALSE(m_view.IsTypeOfCurrentMode(Type(29)));
  EXPECT_TRUE(m_view.IsTypeOfCurrentMode(Type(65)));
  m_view.m_nViewMode = 6;
  EXPECT_TRUE(m_view.IsTypeOfCurrentMode(Type(1)));
  EXPECT_FALSE(m_view.IsTypeOfCurrentMode(Type(22)));
}

}  // namespace
}  // namespace qv::display::test
