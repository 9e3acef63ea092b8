// The light viewer over the sample installation, with an owner that plays
// the main frame: the display road and its sizes, captions, notifications
// and failures, the sound rule, the legend band and panel, sizing, skin, and
// the fixed renderers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display/CQVHabLight.h"
#include "display/CQVViewerAutomation.h"
#include "docref/QVDocRefArray.h"
#include "display_fixture.h"
#include "gdi/gdi.h"
#include "interfaces/IQVHabilleur.h"
#include "light_fixture.h"
#include "navcontrols/CQVResultList.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "test_renderer.h"

namespace qv::display::test {
namespace {

const char kRenderersKey[] = "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Renderers";

// A missing string gives an empty text, so a comparison made only with Str() can pass on two empty
// sides.
CString Str(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Compares the whole recorded text, arguments included: "LoadDocument:3402" does not match a bare
// "LoadDocument".
bool Called(const std::string& call) {
  const auto& calls = Script().calls;
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Clicks the middle of a window.
void ClickMiddle(HWND hwnd) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const POINT p = qv::testkit::client_point(hwnd, r.right / 2, r.bottom / 2);
  qv::testkit::click(p.x, p.y);
  // Draining the queue also delivers the owner's posted kDestroy, so after a click on a close
  // button Light() may no longer be used.
  qv::testkit::run_until_idle();
}

// Two windows listen: m_frame collects the statuses and message boxes, m_owner the viewer's
// notifications and commands. Show() clears only statuses and notes, so a test that counts boxes
// or commands clears those itself.
class LightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestRenderers();
    ASSERT_TRUE(m_frame.Make(160, 120));
    ASSERT_TRUE(m_owner.Make(0, 0, 640, 480));
    ASSERT_EQ(CComObject<CQVViewerAutomation>::CreateInstance(&m_automation), S_OK);
    m_automation->AddRef();
    NewViewer();
  }
  // The viewer goes first because it was given the automation object; only after the queue has run
  // dry must no test renderer be left alive.
  void TearDown() override {
    m_owner.light.reset();
    m_automation->Release();
    qv::testkit::run_until_idle();
    EXPECT_EQ(Script().living, 0);
  }
  // The assignment destroys the previous viewer, with its renderer, before the new one's window is
  // created. Loops call this to start each case with nothing shown.
  void NewViewer() {
    m_owner.light = std::make_unique<CQVHabLight>();
    ASSERT_TRUE(m_owner.light->Create(&m_owner, nullptr));
    m_owner.light->SetBrowserObject(m_automation);
  }
  CQVHabLight& Light() { return *m_owner.light; }
  // The title is taken by value and handed on by reference, so m_title holds what the viewer made
  // of it. The result is kept before the queue runs, as posted messages may still change the
  // viewer.
  HRESULT Show(const CQVDocRef& ref, CString title = CString()) {
    m_frame.statuses.clear();
    m_owner.notes.clear();
    CString state;
    const HRESULT hr = Light().DisplayReference(ref, title, state);
    m_title = title;
    qv::testkit::run_until_idle();
    return hr;
  }
  CSize WindowSize() {
    CRect r;
    Light().GetWindowRect(&r);
    return r.Size();
  }

  TestFrame m_frame;
  LightOwner m_owner;
  CComObject<CQVViewerAutomation>* m_automation = nullptr;
  CString m_title;
  // A member, so that the type DIVERS names the test renderer before SetUp runs and through the
  // whole test; single tests lay another value over it.
  ScopedRegValue m_divers{kRenderersKey, "DIVERS", ClassText(CLSID_TestRenderer)};
};

TEST_F(LightTest, AQuotationWithoutTitleTakesItsReferenceTitleAndIsLoadedByItsLabel) {
  ScopedRegValue type(kRenderersKey, "CITATION", ClassText(CLSID_TestRenderer));
  CQVDocRef ref = Ref(3402, 3402, "CITATION", 0, "3402");
  ref.m_strTitle = "Le rire est le propre de l'homme";
  ASSERT_EQ(Show(ref), S_OK);
  EXPECT_EQ(m_title, "Le rire est le propre de l'homme");
  CString caption;
  // The expected caption is built from the same resource format, with the reference's title as its
  // argument.
  caption.FormatMessage(Str(61432), "Le rire est le propre de l'homme");
  EXPECT_EQ(Light().GetCaptionText(), caption);
  // Guards the comparison above: were the format string missing, both captions could be empty and
  // still be equal.
  EXPECT_NE(caption.Find("Le rire"), -1);
  EXPECT_TRUE(Called("LoadDocument:3402"));
  EXPECT_TRUE(Called("SetTitle:" + std::string(caption)));
  EXPECT_FALSE(Called("SetItemDescription"));
  EXPECT_EQ(m_owner.Codes(WM_NOTIFY, CQVHabLight::kNotifyId), std::vector<int>{CQVHabLight::kDisplayEnded});
  EXPECT_EQ(m_frame.statuses, (std::vector<UINT>{V2_ISPREPAREDISPLAY, V2_ISREADY}));
  EXPECT_TRUE(Light().IsWindowVisible());
  EXPECT_EQ(Light().GetDocRef().m_nIDL, 3402);
}

// A preferred size without a positive height is dropped whole, width included, and the renderer
// becomes 350 x 350; a complete size is taken as it is.
TEST_F(LightTest, ThePreferredSizeMakesTheRendererAndTheWindow) {
  const struct {
    LONG cx, cy;
    const char* created;
  } cases[] = {
      {100, 0, "CreateWindowAtl:1,350x350"},
      {100, -40, "CreateWindowAtl:1,350x350"},  // a negative height is no height
      {400, 300, "CreateWindowAtl:1,400x300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.created);
    NewViewer();
    // The script is filled after the reset, so the reset cannot undo it, and the calls searched
    // below belong to this case alone.
    ResetTestRenderers();
    Script().preferredWidth = c.cx;
    Script().preferredHeight = c.cy;
    ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
    EXPECT_TRUE(Called(c.created));
    const CRect r = Light().GetRendererRect();
    // The window is the renderer plus 8 across and 95 down, which hold the frame, the caption and
    // the bands.
    EXPECT_EQ(WindowSize(), CSize(r.Width() + 8, r.Height() + 95));
    // The renderer sits under the tool band.
    CRect renderer;
    ::GetWindowRect(Light().RendererWindow(), &renderer);
    Light().ScreenToClient(&renderer);
    EXPECT_EQ(renderer.TopLeft(), CPoint(0, CQVHabLight::kToolBand));
  }
  // The viewer of the last case is still open: 400 + 8 = 408 and 300 + 95 = 395.
  EXPECT_EQ(WindowSize(), CSize(408, 395));
}

TEST_F(LightTest, ANarrowScreenNarrowsTheRenderer) {
  // A screen whose maximised width is 800.
  const SIZE before = qv::gdi::screen_size();
  ASSERT_TRUE(qv::gdi::set_screen_size(792, 600));
  // With its left edge at 200 the window has 800 - 200 = 600 left on the screen; less its own 8
  // that makes 592 for the renderer, not the 700 it prefers.
  Light().MoveWindow(200, 0, 700, 700, FALSE);
  Script().preferredWidth = 700;
  const HRESULT hr = Show(Ref(2001, 2001, "DIVERS"));
  // The screen size is put back before the result is asserted, since a failed ASSERT leaves the
  // test at once and later tests would run on the small screen.
  qv::gdi::set_screen_size(before.cx, before.cy);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(Called("CreateWindowAtl:1,592x100"));
  EXPECT_EQ(Light().GetRendererRect().Width(), 592);
}

TEST_F(LightTest, TheWordRendererHasTheOpenInViewButton) {
  const CString test = ClassText(CLSID_TestRenderer);
  {
    // Another renderer: no open-in-view, the close button at the band's right.
    ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
    EXPECT_FALSE(Light().GetOpenInViewButton().IsWindowVisible());
    CRect close, client;
    Light().GetCloseButton().GetWindowRect(&close);
    Light().ScreenToClient(&close);
    Light().GetClientRect(&client);
    EXPECT_EQ(close.right, client.right - 4);
    // A renderer outside the word role is not sent its id as a document; the same reference is
    // below, once the role names the class.
    EXPECT_FALSE(Called("LoadDocument:2001"));
  }
  NewViewer();
  ResetTestRenderers();
  // The role alone makes the difference: the class and the reference are the same as in the first
  // half.
  ScopedRegValue role(QV_KEY_RENDERERS, QV_VAL_CLSID_HABMOT, test);
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
  EXPECT_TRUE(Light().IsWordRenderer());
  ASSERT_TRUE(Light().GetOpenInViewButton().IsWindowVisible());
  // The word renderer reads its document once its window is shown.
  const auto& calls = Script().calls;
  // Searched by its beginning because the call's text also carries the size. If no window was
  // made, the iterator is the end and the order check below fails, as it should.
  const auto created = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("CreateWindowAtl", 0) == 0; });
  const auto loaded = std::find(calls.begin(), calls.end(), "LoadDocument:2001");
  ASSERT_NE(loaded, calls.end());
  EXPECT_LT(created, loaded);
  // The button asks for the central view; the frame destroys the viewer
  // after the notification (a posted request), which the viewer survives.
  m_owner.notes.clear();
  ClickMiddle(Light().GetOpenInViewButton().m_hWnd);
  EXPECT_EQ(m_owner.Codes(WM_NOTIFY, CQVHabLight::kNotifyId), std::vector<int>{CQVHabLight::kOpenInView});
  // ClickMiddle has already run the queue, so the owner's posted request has been carried out by
  // now.
  EXPECT_EQ(m_owner.light, nullptr);
}

TEST_F(LightTest, BothCloseButtonsSendClosed) {
  for (const bool caption : {true, false}) {
    SCOPED_TRACE(caption ? "caption" : "band");
    NewViewer();
    ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
    m_owner.notes.clear();
    if (caption) {
      // The caption is non-client area, so its button is a drawn rectangle and no window. The
      // paint message, with 1 for the whole frame, comes before the rectangle is read.
      Light().SendMessage(WM_NCPAINT, 1, 0);
      const CRect close = Light().GetCloseRect();
      ASSERT_FALSE(close.IsRectEmpty());
      CRect window;
      Light().GetWindowRect(&window);
      // The rectangle counts from the window's corner, not the client area's, hence the window's
      // own position is added.
      qv::testkit::click(window.left + close.CenterPoint().x, window.top + close.CenterPoint().y);
      qv::testkit::run_until_idle();
    } else {
      ClickMiddle(Light().GetCloseButton().m_hWnd);
    }
    EXPECT_EQ(m_owner.Codes(WM_NOTIFY, CQVHabLight::kNotifyId), std::vector<int>{CQVHabLight::kClosed});
    EXPECT_EQ(m_owner.light, nullptr);
  }
  // The last pass left the owner without a viewer; another one can still be created after that.
  NewViewer();
}

TEST_F(LightTest, CopyAndPrintGoToTheFrameForTheViewer) {
  CQVSkin skin;
  Light().SetSkin(&skin);
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
  // Show() does not clear the commands, and the count below must be the button's own.
  m_owner.commands.clear();
  ClickMiddle(Light().GetCopyButton().m_hWnd);
  ASSERT_EQ(m_owner.commands.size(), 1u);
  EXPECT_EQ(m_owner.commands[0].first, CQVHabLight::kCopy);
  // As with a control's own WM_COMMAND, lParam carries the button's handle.
  EXPECT_EQ(reinterpret_cast<HWND>(m_owner.commands[0].second), Light().GetCopyButton().m_hWnd);
  EXPECT_EQ(m_frame.commandTarget, "LIGHTHABVIEW");
  // A child's command of the range is passed on too; others are not.
  Light().SendMessage(WM_COMMAND, 1050, 0);
  Light().SendMessage(WM_COMMAND, 1070, 0);
  qv::testkit::run_until_idle();
  ASSERT_EQ(m_owner.commands.size(), 2u);
  EXPECT_EQ(m_owner.commands[1].first, 1050u);
  // The skin is a local of this test while the viewer lives until TearDown, so it is taken away
  // before it is destroyed.
  Light().SetSkin(nullptr);
}

TEST_F(LightTest, ALegendGrowsTheBandOnceAndTheLegendPanelShowsIt) {
  CQVSkin skin;
  Light().SetSkin(&skin);
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
  // Without a legend button the panel command does nothing.
  Light().SendMessage(WM_COMMAND, CQVHabLight::kLegendPanel, 0);
  EXPECT_FALSE(Light().IsLegendPanelShown());
  const CSize start = WindowSize();
  CString longLegend;
  // About 1200 characters, enough to wrap over several lines and need more than the smallest band.
  for (int i = 0; i < 40; ++i) longLegend += "Une longue légende de l'image ";
  Bstr target("popup|" + longLegend), second("Source : atlas");
  Light().SetLegend(target, second);
  // The part up to the bar is cut off and only the text behind it is the legend.
  EXPECT_EQ(Light().GetLegendText(), longLegend);
  Light().SendMessage(WM_SETLOADLEGEND, 0, 0);
  const int band = Light().GetLegendHeight();
  ASSERT_GT(band, CQVHabLight::kLegendMin);
  // The window grows by just what the band gained over its minimum, so the renderer keeps its
  // room: a band of 90 over a minimum of 50 would add 40.
  EXPECT_EQ(WindowSize(), CSize(start.cx, start.cy + band - CQVHabLight::kLegendMin));
  // The same legend again changes nothing.
  Light().SendMessage(WM_SETLOADLEGEND, 0, 0);
  EXPECT_EQ(Light().GetLegendHeight(), band);
  // The growth is reckoned from the band's present height and does not add up when the message
  // comes again.
  EXPECT_EQ(WindowSize(), CSize(start.cx, start.cy + band - CQVHabLight::kLegendMin));
  SaveScreenshot(Light().m_hWnd, "light_legend_band");
  // The panel lists both texts under their headings, cut out of the renderer.
  Light().SendMessage(WM_COMMAND, CQVHabLight::kLegendPanel, 0);
  ASSERT_TRUE(Light().IsLegendPanelShown());
  qv::testkit::run_until_idle();
  SaveScreenshot(Light().m_hWnd, "light_legend");
  ASSERT_NE(Light().GetLegendPanel(), nullptr);
  // Two headings and two texts make four items.
  EXPECT_EQ(Light().GetLegendPanel()->GetItemCount(), 4);
  EXPECT_TRUE(Light().GetLegendPanel()->IsWindowVisible());
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  // A rectangle with a piece cut out cannot be one rectangle, hence the complex region.
  // GetWindowRgn copies into a region that must already exist.
  EXPECT_EQ(::GetWindowRgn(Light().RendererWindow(), region), COMPLEXREGION);
  ::DeleteObject(region);
  // The same command hides the panel again; its window is kept, only invisible.
  Light().SendMessage(WM_COMMAND, CQVHabLight::kLegendPanel, 0);
  EXPECT_FALSE(Light().IsLegendPanelShown());
  EXPECT_FALSE(Light().GetLegendPanel()->IsWindowVisible());
  // A short legend, or none, keeps the band at 50 and gives the room back.
  for (const char* text : {"popup|Court", "popup|"}) {
    Bstr t(text), s("");
    Light().SetLegend(t, s);
    Light().SendMessage(WM_SETLOADLEGEND, 0, 0);
    EXPECT_EQ(Light().GetLegendHeight(), CQVHabLight::kLegendMin);
    EXPECT_EQ(WindowSize(), start);
  }
  Light().SetSkin(nullptr);
}

TEST_F(LightTest, TheSoundRuleRefusesTheExclusiveClassWhenTheViewHoldsTheSound) {
  const CString test = ClassText(CLSID_TestRenderer);
  // The class stands in both lists: the sound list lets it have the sound at all, the exclusive
  // one makes it hold the sound alone.
  ScopedRegValue exclusive(QV_KEY_RENDERERS, QV_VAL_CLSID_HABSOUNDEXCLUSIVE, test);
  ScopedRegValue list(QV_KEY_RENDERERS, QV_VAL_SOUND_RENDERER_CLASSES, test);
  // Free: the renderer holds the sound alone.
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
  EXPECT_TRUE(Light().m_bSoundGiven);
  EXPECT_TRUE(Light().m_bExclusiveSound);
  // The central view holds it alone: refused with string 62101.
  NewViewer();
  ResetTestRenderers();
  m_frame.boxes.clear();
  // Another host that has the sound and holds it alone sets the rule to -1, which an exclusive
  // class cannot pass.
  Light().InheritCapabilities(TRUE, TRUE);
  EXPECT_EQ(Light().m_nSoundRule, -1);
  EXPECT_EQ(Show(Ref(2001, 2001, "DIVERS")), E_POINTER);
  EXPECT_EQ(m_frame.boxes.size(), 1u);
  EXPECT_FALSE(Light().m_bSoundGiven);
  EXPECT_EQ(Light().GetRenderer(), nullptr);
  EXPECT_EQ(Script().living, 0);
  // A refusal still ends the road in the usual way, with the ended notification and the ready
  // status.
  EXPECT_EQ(m_owner.Codes(WM_NOTIFY, CQVHabLight::kNotifyId), std::vector<int>{CQVHabLight::kDisplayEnded});
  EXPECT_EQ(m_frame.statuses.back(), V2_ISREADY);
}

TEST_F(LightTest, AResourceShortageIsNotifiedAlone) {
  Script().resourcePercent = 95;
  EXPECT_EQ(Show(Ref(2001, 2001, "DIVERS")), E_POINTER);
  // The code is 1, but under another wParam than kNotifyId, so the owner does not take it for a
  // close and Light() stays valid below.
  EXPECT_EQ(m_owner.Codes(WM_NOTIFY, WM_NORESOURCES), std::vector<int>{1});
  EXPECT_TRUE(m_owner.Codes(WM_NOTIFY, CQVHabLight::kNotifyId).empty());
  // No ready status follows, unlike after the other failures.
  EXPECT_EQ(m_frame.statuses, std::vector<UINT>{V2_ISPREPAREDISPLAY});
  EXPECT_EQ(Light().GetRenderer(), nullptr);
  EXPECT_EQ(Script().living, 0);
}

// Failures before the renderer's window give E_POINTER, while the window's own error comes back
// unchanged. Each case ends with no renderer held and none alive.
TEST_F(LightTest, EachFailureEndsTheDisplayAndSaysSo) {
  const struct {
    const char* what;
    CQVDocRef ref;
    bool named;
    HRESULT windowResult;
    HRESULT result;
  } cases[] = {
      {"no data element", Ref(1, 999999, "DIVERS"), true, S_OK, E_POINTER},
      {"no renderer named", Ref(2001, 2001, "DIVERS"), false, S_OK, E_POINTER},
      {"window not created", Ref(2001, 2001, "DIVERS"), true, E_OUTOFMEMORY, E_OUTOFMEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewViewer();
    ResetTestRenderers();
    Script().windowResult = c.windowResult;
    // An empty class text hides the fixture's value for the type, which leaves DIVERS without a
    // renderer.
    ScopedRegValue type(kRenderersKey, "DIVERS", c.named ? ClassText(CLSID_TestRenderer) : CString());
    EXPECT_EQ(Show(c.ref), c.result);
    EXPECT_EQ(m_owner.Codes(WM_NOTIFY, CQVHabLight::kNotifyId), std::vector<int>{CQVHabLight::kDisplayEnded});
    EXPECT_EQ(m_frame.statuses.back(), V2_ISREADY);
    EXPECT_EQ(Light().GetRenderer(), nullptr);
    EXPECT_EQ(Script().living, 0);
  }
  // An index outside the array.
  CQVDocRefArray none;
  CString title, state;
  EXPECT_EQ(Light().DisplayElement(none, 0, title, state), E_POINTER);
}

TEST_F(LightTest, AFixedSizeRendererKeepsTheWindowToItsSize) {
  // A width of -1 together with the fixed measures marks a renderer that cannot be resized.
  Script().preferredWidth = -1;
  Script().fixedWidth = 400;
  Script().fixedHeight = 300;
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
  RECT r{100, 100, 300, 200};
  Light().SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
  // The rectangle is corrected in place to 430 x 395, that is 400 + 30 and 300 + 95, with the top
  // left corner held because the bottom right one is dragged.
  EXPECT_EQ(CRect(r), CRect(100, 100, 530, 495));
  r = RECT{100, 100, 900, 900};
  Light().SendMessage(WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&r));
  // Dragged from the top left, the other corner holds: 900 - 430 = 470 and 900 - 395 = 505. The
  // fixed size limits growth as well as shrinking.
  EXPECT_EQ(CRect(r), CRect(470, 505, 900, 900));
  // Otherwise the preferred size is a minimum only.
  Script().preferredWidth = 500;
  Script().preferredHeight = 400;
  r = RECT{100, 100, 300, 200};
  Light().SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
  // The 200 x 100 drag is raised to 508 x 473, which is 500 + 8 and 400 + 73.
  EXPECT_EQ(CRect(r), CRect(100, 100, 608, 573));
  r = RECT{0, 0, 700, 600};
  Light().SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(CRect(r), CRect(0, 0, 700, 600));
}

TEST_F(LightTest, ASkinSwitchReachesTheOpenViewer) {
  CQVSkin first;
  Light().SetSkin(&first);
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
  EXPECT_TRUE(Called("SetSkinFolder:" + std::string(first.GetFolder())));
  // The literal is split because a hex escape takes in all hex digits that follow, and the "a" of
  // "an" is one.
  CQVSkin second(CString(kDataPath) + "GUI\\skins\\Oc\xE9" "an");
  // With equal folders the check after the switch could not tell the new skin from the old.
  ASSERT_NE(second.GetFolder(), first.GetFolder());
  Script().calls.clear();
  Light().SetSkin(&second);
  qv::testkit::run_until_idle();
  // The full list is compared: the switch tells the renderer its folder once and neither reloads
  // the document nor makes a new window.
  EXPECT_EQ(Script().calls, std::vector<std::string>{"SetSkinFolder:" + std::string(second.GetFolder())});
  // The caption is drawn from the new skin's bitmap, the band's text buttons
  // in its colours.
  EXPECT_EQ(Light().GetCloseButton().GetNormalTextColor(), second.GetColor(28));
  Light().SetSkin(nullptr);
}

TEST_F(LightTest, ARendererWithoutTheSecondInterfaceIsShown) {
  ScopedRegValue type(kRenderersKey, "DIVERS", ClassText(CLSID_TestRendererPlain));
  CQVSkin skin;
  Light().SetSkin(&skin);
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
  EXPECT_NE(Light().GetRenderer(), nullptr);
  // The item id is not passed to this class, and the display goes on without that step.
  EXPECT_FALSE(Called("SetItemId:2001"));
  EXPECT_NE(Light().RendererWindow(), nullptr);
  Light().SetSkin(nullptr);
}

TEST_F(LightTest, TheFixedRenderersOpenByRole) {
  // The converter and the conjugation table of the installation.
  Light().OpenConverter("37,5 °C");
  ASSERT_NE(Light().GetRenderer(), nullptr);
  EXPECT_EQ(Light().GetCaptionText(), Str(32742));
  EXPECT_FALSE(Light().GetCopyButton().IsWindowVisible());
  EXPECT_NE(Light().RendererWindow(), nullptr);
  NewViewer();
  Light().OpenConjugation();
  ASSERT_NE(Light().GetRenderer(), nullptr);
  EXPECT_EQ(Light().GetCaptionText(), Str(32810));
  // A table file is read whole; one that cannot be read shows nothing.
  NewViewer();
  // The role is given to the test renderer so that the text it is loaded with can be read from the
  // script.
  ScopedRegValue role(QV_KEY_RENDERERS, QV_VAL_CLSID_HABTABLEAU, ClassText(CLSID_TestRenderer));
  Script().preferredWidth = 400;
  Script().preferredHeight = 300;
  EXPECT_FALSE(Light().OpenTableFile(CString(kDataPath) + "tableaux\\absent.htm"));
  // The file is read before a renderer is made. The converter and the conjugation table above are
  // not test renderers and do not count here.
  EXPECT_EQ(Script().created, 0);
  DisplayEnvironment::Get().Prefix().write(std::string(kDataPath) + "tableaux\\page.htm", "<P>Une page</P>");
  EXPECT_TRUE(Light().OpenTableFile(CString(kDataPath) + "tableaux\\page.htm"));
  // The file's text is passed on unchanged behind a fixed prefix.
  EXPECT_TRUE(Called("LoadDocument:script#type|<P>Une page</P>"));
  EXPECT_TRUE(Called("CreateWindowAtl:1,400x300"));
  EXPECT_EQ(WindowSize(), CSize(408, 395));
  // Without the role nothing is made.
  ScopedRegValue none(QV_KEY_RENDERERS, QV_VAL_CLSID_HABCONVERTISSEUR, CString());
  Light().OpenConverter("");
  // The table's renderer was still shown before this call, so the old one is given up even though
  // no new one can be made.
  EXPECT_EQ(Light().GetRenderer(), nullptr);
}

TEST_F(LightTest, WheelTurnsReachTheRendererInsideTheViewer) {
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), S_OK);
  qv::testkit::MessageSpy spy;
  spy.watch(Light().RendererWindow());
  const POINT inside = qv::testkit::client_point(Light().m_hWnd, 20, 40);
  // Here the turn of 120 sits in the low word of wParam; WM_MOUSEWHEEL carries it in the high
  // word. The position is in screen coordinates.
  Light().SendMessage(MSWHEEL_ROLLMSG, MAKEWPARAM(static_cast<WORD>(120), 0),
                      MAKELPARAM(static_cast<WORD>(inside.x), static_cast<WORD>(inside.y)));
  // 2000 to the right lies outside the viewer, so of the two turns just the first may reach the
  // renderer's window.
  Light().RouteMouseWheel(0, 120, inside.x + 2000, inside.y);
  int wheels = 0;
  for (const auto& m : spy.messages()) wheels += m.message == WM_MOUSEWHEEL;
  EXPECT_EQ(wheels, 1);
}

}  // namespace
}  // namespace qv::display::test
