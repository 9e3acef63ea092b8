// The central view's display road over the sample installation: documents
// shown by the renderers the content server names (article, picture,
// sound), the status and notifications the frame gets, and each failure of
// the road, after which the view stays usable.

#include <algorithm>

#include "display/CQVHabView.h"
#include "display/CQVViewerAutomation.h"
#include "docref/QVDocRefArray.h"
#include "display_fixture.h"
#include "renderers/QVRendererClasses.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "test_renderer.h"

namespace qv::display::test {
namespace {

constexpr COLORREF kYellow = 0x0000FFFF;
const char kRenderersKey[] = "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Renderers";

class HabViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestRenderers();
    ASSERT_TRUE(m_frame.Make(640, 480));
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
  // Shows a reference and lets the windows paint.
  int Show(const CQVDocRef& ref, const CString& title = CString(), const CString& state = CString()) {
    m_frame.statuses.clear();
    m_frame.received.clear();
    const int result = m_view.DisplayElement(ref, title, state);
    qv::testkit::run_until_idle();
    return result;
  }
  CLSID Shown() const { return m_view.m_pHabilleur ? m_view.m_clsidHabilleur : GUID_NULL; }
  std::vector<UINT> ReadyRoad() const { return {V2_ISPREPAREDISPLAY, V2_ISREADY}; }
  HWND RendererWindow() const {
    const std::vector<HWND> children = Children(m_view.m_hWnd);
    return children.empty() ? nullptr : children.front();
  }

  TestFrame m_frame;
  CQVHabView m_view;
  CComObject<CQVViewerAutomation>* m_automation = nullptr;
};

TEST_F(HabViewTest, AnArticleIsShownWithTheQueryWordsHighlighted) {
  m_frame.m_strForm2 = "c\x9Cur/";
  m_frame.m_strField = "c\x9Cur";
  // A full-text hit (flags 1 to 255) gets the query words.
  ASSERT_EQ(Show(Ref(1001, 1001, "NOM-COMMUN-NOM", 87)), 0);
  EXPECT_EQ(m_frame.statuses, ReadyRoad());
  EXPECT_EQ(m_frame.NotifyCodes(CQVHabView::kNotifyId), std::vector<int>{CQVHabView::kDisplayEnded});
  EXPECT_TRUE(IsEqualCLSID(Shown(), CLSID_QVHabMot));
  ASSERT_EQ(m_frame.titles.size(), 1u);
  EXPECT_EQ(m_frame.titles[0], "<B>C\x9Cur</B> (anatomie)");
  const HWND window = RendererWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(::IsWindowVisible(window));
  // Text in the test face and the highlights under the query word.
  EXPECT_GT(CountPixels(window, 0x00000000), 2000);
  EXPECT_GT(CountPixels(window, kYellow), 100);
  // The outline and the associated documents went to the frame.
  EXPECT_EQ(m_frame.associatedCalls, 1);
  EXPECT_EQ(m_frame.associatedId, 1001);
  EXPECT_EQ(m_frame.legendTarget, "<PLAN>");
  EXPECT_EQ(m_frame.Of(WM_SETASSOCIATEDDOCUMENT).size(), 1u);
  EXPECT_EQ(m_frame.Of(WM_SETLOADLEGEND).size(), 1u);
  SaveScreenshot(m_frame.m_hWnd, "habview_article");

  // Without query words (flags 0) the same article has no highlight.
  ASSERT_EQ(Show(Ref(1001, 1001, "NOM-COMMUN-NOM", 0)), 0);
  EXPECT_EQ(CountPixels(RendererWindow(), kYellow), 0);
}

TEST_F(HabViewTest, APictureIsShownByThePictureRendererAndTheFrameGrowsForIt) {
  m_frame.m_nGrowBy = 200;
  m_view.MoveWindow(0, 0, 400, 300, TRUE);
  const CRect before = [&] {
    CRect r;
    m_view.GetClientRect(&r);
    return r;
  }();
  // 4002 is a 480 x 360 picture: more than the view holds.
  ASSERT_EQ(Show(Ref(4002, 4002, "IMAGE")), 0);
  EXPECT_TRUE(IsEqualCLSID(Shown(), CLSID_QVHabImage));
  EXPECT_EQ(m_frame.resizes, 1);
  CRect after;
  m_view.GetClientRect(&after);
  EXPECT_GT(after.Height(), before.Height());
  // The renderer's window took the grown size.
  CRect renderer;
  ::GetClientRect(RendererWindow(), &renderer);
  EXPECT_EQ(renderer.Height(), after.Height());
  EXPECT_EQ(m_frame.statuses, ReadyRoad());
  // A picture has many colours: most pixels are neither the background nor black.
  RECT r{};
  ::GetClientRect(RendererWindow(), &r);
  const int all = r.right * r.bottom;
  EXPECT_LT(CountPixels(RendererWindow(), 0x00FFFFFF), all * 2 / 3);
  SaveScreenshot(m_frame.m_hWnd, "habview_picture");
}

TEST_F(HabViewTest, ASoundIsPlayedThroughTheSoundManagerAndHoldsItAlone) {
  ASSERT_NE(m_frame.GetSoundManager(), nullptr);
  ASSERT_EQ(Show(Ref(4010, 4010, "MUSIQUE")), 0);
  EXPECT_TRUE(IsEqualCLSID(Shown(), CLSID_QVHabSon));
  EXPECT_TRUE(m_view.m_bSoundGiven);
  EXPECT_TRUE(m_view.m_bExclusiveSound);
  EXPECT_EQ(m_view.m_nSoundRule, 1);
  // A voice plays and advances on the clock.
  LONG playing = 0, position = 0, length = 0;
  ASSERT_EQ(m_frame.GetSoundManager()->GetVoiceState(1, &playing, &position, &length), S_OK);
  EXPECT_EQ(playing, 1);
  EXPECT_GT(length, 1000);
  qv::testkit::advance(500);
  ASSERT_EQ(m_frame.GetSoundManager()->GetVoiceState(1, &playing, &position, &length), S_OK);
  EXPECT_EQ(position, 500);
  SaveScreenshot(m_frame.m_hWnd, "habview_sound");
  // Releasing the renderer stops its voice.
  m_view.ReleaseRenderer();
  EXPECT_EQ(m_frame.GetSoundManager()->GetVoiceState(1, &playing, &position, &length), E_INVALIDARG);
  EXPECT_FALSE(m_view.m_bSoundGiven);
}

TEST_F(HabViewTest, EachFailureOfTheRoadLeavesTheViewUsable) {
  const CString test = ClassText(CLSID_TestRenderer);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    CQVDocRef ref;
    bool previousStays;  // the failure comes before the renderer is replaced
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"no data element", [] {}, Ref(1, 999999, "DIVERS"), true, {CQVHabView::kDisplayEnded}},
      {"no renderer class", [] {}, Ref(2001, 2001, "DIVERS"), true, {CQVHabView::kDisplayEnded}},
      {"renderer not created", [] { Script().failCreate = true; }, Ref(2001, 2001, "DIVERS"), false,
       {CQVHabView::kDisplayEnded}},
      {"resources short", [] { Script().resourcePercent = 95; }, Ref(2001, 2001, "DIVERS"), false,
       {CQVHabView::kDisplayEnded}},
      {"sound manager refused", [] { Script().soundResult = E_FAIL; }, Ref(2001, 2001, "DIVERS"), false,
       {CQVHabView::kDisplayEnded}},
      {"window not created", [] { Script().windowResult = E_OUTOFMEMORY; }, Ref(2001, 2001, "DIVERS"), false,
       {CQVHabView::kDisplayEnded}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetTestRenderers();
    ASSERT_EQ(Show(Ref(1001, 1001, "NOM-COMMUN-NOM")), 0);
    IQVHabilleur* previous = m_view.m_pHabilleur;
    c.arrange();
    int result = 0;
    {
      // The test renderer is named for the type, except for the missing class.
      ScopedRegValue type(kRenderersKey, "DIVERS", std::string(c.what) == "no renderer class" ? CString() : test);
      ScopedRegValue sound(QV_KEY_RENDERERS, QV_VAL_SOUND_RENDERER_CLASSES, test);
      result = Show(c.ref);
    }
    EXPECT_NE(result, 0);
    EXPECT_EQ(m_frame.NotifyCodes(CQVHabView::kNotifyId), c.codes);
    if (c.previousStays) {
      EXPECT_EQ(m_view.m_pHabilleur, previous);
      EXPECT_NE(RendererWindow(), nullptr);
    } else {
      EXPECT_EQ(m_view.m_pHabilleur, nullptr);
      EXPECT_EQ(Script().living, 0);
      EXPECT_TRUE(Children(m_view.m_hWnd).empty());
    }
    // The view shows the next document.
    ResetTestRenderers();
    EXPECT_EQ(Show(Ref(1001, 1001, "NOM-COMMUN-NOM")), 0);
    EXPECT_TRUE(IsEqualCLSID(Shown(), CLSID_QVHabMot));
  }
}

TEST_F(HabViewTest, ResourceShortageTellsTheFrameTheDisplayEndedThenWhy) {
  ScopedRegValue type(kRenderersKey, "DIVERS", ClassText(CLSID_TestRenderer));
  Script().resourcePercent = 95;
  EXPECT_EQ(Show(Ref(2001, 2001, "DIVERS")), 1);
  ASSERT_EQ(m_frame.received.size(), 2u);
  EXPECT_EQ(m_frame.received[0].wParam, CQVHabView::kNotifyId);
  EXPECT_EQ(m_frame.received[0].notifyCode, CQVHabView::kDisplayEnded);
  EXPECT_EQ(m_frame.received[1].wParam, WM_NORESOURCES);
  EXPECT_EQ(m_frame.received[1].notifyId, WM_NORESOURCES);
  EXPECT_EQ(m_frame.received[1].notifyCode, 0);
  // The status stays for the frame's own message.
  EXPECT_EQ(m_frame.statuses, std::vector<UINT>{V2_ISPREPAREDISPLAY});
}

TEST_F(HabViewTest, TheRoadFeedsTheRendererInOrder) {
  ScopedRegValue type(kRenderersKey, "DIVERS", ClassText(CLSID_TestRenderer));
  CQVSkin skin;
  m_view.SetSkin(&skin);
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS"), CString(), "etat"), 0);
  const std::vector<std::string> expected = {
      "SetRegistryKey:SOFTWARE\\Brevanix\\Vorna_medical",
      "SetItemId:2001",
      "SetState:etat",
      "SetTitle:<B>C\x9Cur artificiel</B>",
      "SetItemDescription",
      "SetBrowser",
      "SetSoundManager:null",
      "SetSkinFolder:" + std::string(skin.GetFolder()),
      "GetPreferredSize",
      "CreateWindowAtl:0,640x480",
  };
  EXPECT_EQ(Script().calls, expected);
  m_view.SetSkin(nullptr);
}

// The word renderer gets the query's forms for a reference with flags 1 to
// 255 or a search score, else its id.
TEST_F(HabViewTest, TheWordRendererGetsTheQueryFormOrTheId) {
  const CString test = ClassText(CLSID_TestRenderer);
  ScopedRegValue type(kRenderersKey, "DIVERS", test);
  ScopedRegValue role(QV_KEY_RENDERERS, QV_VAL_CLSID_HABMOT, test);
  m_frame.m_strForm2 = "coeur/artificiel/";
  m_frame.m_strField = "coeur artificiel";
  const struct {
    LONG flags;
    const char* text;
  } cases[] = {{0, "LoadDocument:2001"},
               {256, "LoadDocument:2001"},
               {0x200, "LoadDocument:2001"},
               {255, "LoadDocument:Mot:coeur/artificiel/coeur artificiel/"},
               {1, "LoadDocument:Mot:coeur/artificiel/coeur artificiel/"},
               // Search hits with a score: a headword, a mention in a definition.
               {0x1F0000, "LoadDocument:Mot:coeur/artificiel/coeur artificiel/"},
               {0x10080, "LoadDocument:Mot:coeur/artificiel/coeur artificiel/"}};
  for (const auto& c : cases) {
    Script().calls.clear();
    ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS", c.flags)), 0);
    EXPECT_NE(std::find(Script().calls.begin(), Script().calls.end(), c.text), Script().calls.end()) << c.flags;
  }
}

TEST_F(HabViewTest, LabelDocumentsAreFedByTheirLabelAndTitleRulesHold) {
  ScopedRegValue type(kRenderersKey, "CITATION", ClassText(CLSID_TestRenderer));
  CQVDocRef ref = Ref(3401, 3401, "CITATION", 0, "3401");
  ref.m_strTitle = "Pascal";
  ASSERT_EQ(Show(ref), 0);
  const auto& calls = Script().calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "LoadDocument:3401"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "SetItemDescription"), calls.end());
  EXPECT_EQ(m_frame.titles.back(), "Pascal");
  // The caller's title wins, also under the label rule.
  ASSERT_EQ(Show(ref, "Ma citation"), 0);
  EXPECT_EQ(m_frame.titles.back(), "Ma citation");
  // An empty label gives a null text.
  ref.m_strLabel.Empty();
  Script().calls.clear();
  ASSERT_EQ(Show(ref), 0);
  EXPECT_NE(std::find(Script().calls.begin(), Script().calls.end(), "LoadDocument:(null)"), Script().calls.end());
}

TEST_F(HabViewTest, ARendererOfTheCurrentModeIsReusedEvenWithoutItsSecondInterface) {
  for (const CLSID& clsid : {CLSID_TestRenderer, CLSID_TestRendererPlain}) {
    ResetTestRenderers();
    ScopedRegValue type(kRenderersKey, "CITATION", ClassText(clsid));
    m_view.m_nViewMode = 5;
    ASSERT_EQ(Show(Ref(3401, 3401, "CITATION", 0, "3401")), 0);
    IQVHabilleur* first = m_view.m_pHabilleur;
    Script().calls.clear();
    // A second quotation: the same renderer, no window, size or sound steps.
    EXPECT_EQ(Show(Ref(3402, 3402, "CITATION", 0, "3402"), "Saint-Exupéry"), 0);
    EXPECT_EQ(m_view.m_pHabilleur, first);
    EXPECT_EQ(Script().created, 1);
    for (const std::string& call : Script().calls) {
      EXPECT_EQ(call.find("CreateWindowAtl"), std::string::npos);
      EXPECT_EQ(call.find("GetPreferredSize"), std::string::npos);
      EXPECT_EQ(call.find("SetSoundManager"), std::string::npos);
    }
    EXPECT_EQ(m_frame.titles.back(), "Saint-Exupéry");
    EXPECT_EQ(m_frame.NotifyCodes(CQVHabView::kNotifyId), std::vector<int>{CQVHabView::kDisplayEnded});
    // Outside the mode's world a new renderer is made.
    m_view.m_nViewMode = 4;
    EXPECT_EQ(Show(Ref(3402, 3402, "CITATION", 0, "3402")), 0);
    EXPECT_EQ(Script().created, 2);
    m_view.ReleaseRenderer();
  }
}

TEST_F(HabViewTest, TheSoundRuleFollowsTheOtherHost) {
  const CString test = ClassText(CLSID_TestRenderer);
  ScopedRegValue type(kRenderersKey, "DIVERS", test);
  const struct {
    BOOL otherGiven, otherExclusive;
    bool exclusiveClass, needsClass, inList;
    LONG kind;  // the renderer's resource kind
    int result;
    BOOL given, exclusive;
    bool managerGiven;
    size_t boxes;  // strings 62101-62103 shown
  } cases[] = {
      // The other host without sound: the sound goes to listed classes.
      {FALSE, FALSE, false, false, true, 0, 0, TRUE, FALSE, true, 0},
      {FALSE, FALSE, true, false, true, 0, 0, TRUE, TRUE, true, 0},
      {FALSE, FALSE, false, false, false, 0, 0, FALSE, FALSE, false, 0},
      // Without sound a renderer of kind 1 is told so and shown.
      {FALSE, FALSE, false, false, false, 1, 0, FALSE, FALSE, false, 1},
      // The other host shares it: an exclusive class does without.
      {TRUE, FALSE, false, false, true, 0, 0, TRUE, FALSE, true, 0},
      {TRUE, FALSE, true, false, true, 0, 0, FALSE, FALSE, false, 0},
      // The other host holds it alone: the exclusive class is refused, a
      // class that needs it is refused, the others do without.
      {TRUE, TRUE, true, false, true, 0, 1, FALSE, FALSE, false, 1},
      {TRUE, TRUE, false, true, true, 0, 1, FALSE, FALSE, true, 1},
      {TRUE, TRUE, false, true, true, 1, 1, FALSE, FALSE, true, 1},
      {TRUE, TRUE, false, false, true, 0, 0, FALSE, FALSE, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.otherGiven << c.otherExclusive << c.exclusiveClass << c.needsClass << c.inList);
    ResetTestRenderers();
    ScopedRegValue exclusive(QV_KEY_RENDERERS, QV_VAL_CLSID_HABSOUNDEXCLUSIVE, c.exclusiveClass ? test : CString());
    ScopedRegValue needs(QV_KEY_RENDERERS, QV_VAL_CLSID_HABNEEDSSOUND, c.needsClass ? test : CString());
    ScopedRegValue list(QV_KEY_RENDERERS, QV_VAL_SOUND_RENDERER_CLASSES, c.inList ? test : CString());
    Script().resourceKind = c.kind;
    m_frame.boxes.clear();
    m_view.InheritCapabilities(c.otherGiven, c.otherExclusive);
    EXPECT_EQ(Show(Ref(2001, 2001, "DIVERS")), c.result);
    EXPECT_EQ(m_frame.boxes.size(), c.boxes);
    EXPECT_EQ(m_view.m_bSoundGiven, c.given);
    EXPECT_EQ(m_view.m_bExclusiveSound, c.exclusive);
    EXPECT_EQ(Script().soundGiven, c.managerGiven);
    EXPECT_EQ(m_frame.NotifyCodes(CQVHabView::kNotifyId), std::vector<int>{CQVHabView::kDisplayEnded});
    // The rule goes back to free only when the road reached its end.
    EXPECT_EQ(m_view.m_nSoundRule, c.result == 0 ? 1 : (!c.otherGiven ? 1 : c.otherExclusive ? -1 : 0));
    m_view.ReleaseRenderer();
  }
}

TEST_F(HabViewTest, DisplayElementAtChecksItsIndex) {
  CQVDocRefArray refs;
  CQVDocRef article = Ref(1001, 1001, "NOM-COMMUN-NOM");
  refs.Add(&article);
  m_frame.received.clear();
  EXPECT_EQ(m_view.DisplayElementAt(refs, 1, CString(), CString()), 1);
  EXPECT_EQ(m_view.DisplayElementAt(refs, -1, CString(), CString()), 1);
  EXPECT_TRUE(m_frame.received.empty());
  EXPECT_EQ(m_view.DisplayElementAt(refs, 0, CString(), CString()), 0);
  EXPECT_TRUE(IsEqualCLSID(Shown(), CLSID_QVHabMot));
}

TEST_F(HabViewTest, TheViewPassesOnSizesStatesOptionsAndWheelTurns) {
  LONG w = 0, h = 0;
  m_view.GetPreferredSize(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 200);
  CString state;
  EXPECT_FALSE(m_view.GetRendererState(state));
  ScopedRegValue type(kRenderersKey, "DIVERS", ClassText(CLSID_TestRenderer));
  Script().preferredWidth = 321;
  ASSERT_EQ(Show(Ref(2001, 2001, "DIVERS")), 0);
  m_view.GetPreferredSize(w, h);
  EXPECT_EQ(w, 321);
  EXPECT_TRUE(m_view.SetRendererState("x=3"));
  EXPECT_TRUE(m_view.GetRendererState(state));
  EXPECT_EQ(state, "x=3");
  Script().calls.clear();
  m_view.MoveWindow(0, 0, 500, 400, TRUE);
  m_view.ApplyDisplayOptions();
  m_view.SendRendererText("s1001_1");
  CQVSkin skin;
  m_view.SetSkin(&skin);
  const std::vector<std::string> expected = {"ResizeWindow:0,0,500x400", "UpdateLayout", "RefreshOptions",
                                             "LoadDocument:s1001_1",
                                             "SetSkinFolder:" + std::string(skin.GetFolder())};
  EXPECT_EQ(Script().calls, expected);
  // The focus goes on to the renderer's window.
  m_view.SetSkin(nullptr);
  m_view.SetFocus();
  EXPECT_EQ(::GetFocus(), RendererWindow());
  // Wheel turns go to the renderer's window while the point is in the view.
  HWND renderer = RendererWindow();
  qv::testkit::MessageSpy spy;
  spy.watch(renderer);
  POINT inside = qv::testkit::client_point(m_view.m_hWnd, 10, 10);
  m_view.RouteMouseWheel(0, 120, inside.x, inside.y);
  m_view.RouteMouseWheel(0, 120, inside.x + 1000, inside.y);
  m_view.m_nViewMode = 1;
  m_view.RouteMouseWheel(0, 120, inside.x, inside.y);
  int wheels = 0;
  for (const auto& m : spy.messages()) wheels += m.message == WM_MOUSEWHEEL;
  EXPECT_EQ(wheels, 1);
  // The window's end releases the renderer.
  m_view.DestroyWindow();
  EXPECT_EQ(m_view.m_pHabilleur, nullptr);
  EXPECT_EQ(Script().living, 0);
}

TEST_F(HabViewTest, InheritCapabilitiesMakesTheRule) {
  m_view.InheritCapabilities(FALSE, TRUE);
  EXPECT_EQ(m_view.m_nSoundRule, 1);
  m_view.InheritCapabilities(TRUE, TRUE);
  EXPECT_EQ(m_view.m_nSoundRule, -1);
  m_view.InheritCapabilities(TRUE, FALSE);
  EXPECT_EQ(m_view.m_nSoundRule, 0);
}

TEST_F(HabViewTest, TableFilesAndGeneratedPagesGoToTheTableRenderer) {
  const auto& prefix = DisplayEnvironment::Get().Prefix();
  prefix.write(std::string(kDataPath) + "tableaux\\vaccins.htm",
               "<HTML><HEAD><TITLE>Vaccins</TITLE></HEAD><BODY><TABLE BORDER=1><TR><TH>Age</TH><TH>Vaccin</TH></TR>"
               "<TR><TD>2 mois</TD><TD>DTP</TD></TR></TABLE></BODY></HTML>");
  prefix.write(std::string(kDataPath) + "cache\\page.htm", "<P>Une page <B>faite</B> ici</P>");
  for (const char* path : {"tableaux\\vaccins.htm", "cache\\page.htm"}) {
    EXPECT_TRUE(m_view.OpenTableFile(CString(kDataPath) + path)) << path;
    qv::testkit::run_until_idle();
    EXPECT_TRUE(IsEqualCLSID(m_view.m_clsidHabilleur, CLSID_QVHabTableau));
    Bstr copy;
    ASSERT_NE(m_view.m_pHabilleur, nullptr);
    const HRESULT hr = m_view.m_pHabilleur->GetCopyText(copy.put());
    EXPECT_EQ(hr, S_OK);
    if (CString(path).Find("cache") >= 0)
      EXPECT_EQ(copy.Text(), "Une page <B>faite</B> ici");
    else
      EXPECT_EQ(copy.Text(), "Csv|Vaccins\n\nAge;Vaccin\n2 mois;DTP\n");
    EXPECT_NE(RendererWindow(), nullptr);
  }
  // Without the table role nothing is created.
  ScopedRegValue role(QV_KEY_RENDERERS, QV_VAL_CLSID_HABTABLEAU, CString());
  EXPECT_FALSE(m_view.OpenTableFile(CString(kDataPath) + "tableaux\\vaccins.htm"));
  EXPECT_EQ(m_view.m_pHabilleur, nullptr);
}

}  // namespace
}  // namespace qv::display::test
