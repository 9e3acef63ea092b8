// The renderer stand-ins' own behaviour, through their interfaces as the
// hosts use them: the word renderer's document forms, highlights, anchors,
// short reading and word look-ups; the markup renderer's label documents
// and legends; the sound renderer's voice; the video's frames and the
// panorama's turning on the clock; posters and lists from the thumbnails.

#include "renderer_fixture.h"
#include "renderers/QVRendererClasses.h"
#include "shell/common/QVConstants.h"

namespace qv::display::test {
namespace {

constexpr COLORREF kYellow = 0x0000FFFF;

class RendererTest : public RendererFixture {
 protected:
  RendererTest() : RendererFixture(500, 400) {}
  // A renderer of a class with the element (IdArticle, type) and its window.
  void Make(REFCLSID clsid, LONG idArticle, const char* type, bool withSound = true, bool withBrowser = true) {
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IQVHabilleur, m_renderer.put_void()), S_OK);
    m_renderer->SetRegistryKey(Bstr(QV_KEY_PRODUCT));
    if (withBrowser) m_renderer->SetBrowser(m_automation);
    if (withSound) m_renderer->SetSoundManager(m_frame.GetSoundManager());
    if (idArticle) m_renderer->SetItemDescription(Item(idArticle, type).get());
    ASSERT_EQ(CreateRendererWindow(), S_OK);
  }
  static ComPtr<IQVItemDescription> Item(LONG idArticle, const char* type) {
    ComPtr<IUnknown> element;
    ComPtr<IQVItemDescription> item;
    EXPECT_EQ(DisplayEnvironment::Get().Server()->GetDataElement2(idArticle, DisplayEnvironment::Get().TypeId(type),
                                                                  element.put()),
              S_OK);
    if (element) element->QueryInterface(IID_IQVItemDescription, item.put_void());
    return item;
  }
  HRESULT Load(const char* text) {
    const HRESULT hr = m_renderer->LoadDocument(Bstr(text));
    qv::testkit::run_until_idle();
    return hr;
  }
};

TEST_F(RendererTest, TheWordRendererTakesEveryDocumentForm) {
  Make(CLSID_QVHabMot, 1001, "NOM-COMMUN-NOM");
  EXPECT_EQ(Copy().Find("<TITRE-ARTICLE"), 0);
  EXPECT_EQ(CountPixels(Window(), kYellow), 0);
  // The query words, highlighted without regard to case.
  EXPECT_EQ(Load("Mot:C\x9CUR/ventricules/"), S_OK);
  EXPECT_GT(CountPixels(Window(), kYellow), 100);
  // A word the markup writes only with an entity ("n&oelig;ud sinusal").
  EXPECT_EQ(Load("Mot:n\x9Cud/"), S_OK);
  EXPECT_GT(CountPixels(Window(), kYellow), 50);
  EXPECT_EQ(Load("Mot:C\x9CUR/ventricules/"), S_OK);
  // An anchor brings its heading into view.
  EXPECT_EQ(State(), "ligne=0");
  EXPECT_EQ(Load("s1001_3"), S_OK);
  EXPECT_NE(State(), "ligne=0");
  // Its own id changes nothing; another id or a label loads that document.
  EXPECT_EQ(Load("1001"), S_OK);
  EXPECT_EQ(Load("1005"), S_OK);
  EXPECT_GE(Copy().Find("Endocarde"), 0);
  EXPECT_EQ(Load("Cardiologie"), S_OK);
  EXPECT_GE(Copy().Find("Cardiologie"), 0);
  EXPECT_EQ(Load("Rien de tel dans la base"), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(Load("99999999"), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(m_renderer->LoadDocument(nullptr), S_OK);
  // The short reading of the popups, and back.
  SetState("DEFINITION");
  EXPECT_EQ(State(), "DEFINITION");
  EXPECT_EQ(Copy(), "<B>Cardiologie</B><BR><BR><I>Spécialité médicale consacrée à l'appareil cardiovasculaire.</I>");
  SetState("ligne=0");
  EXPECT_EQ(Copy().Find("<TITRE-ARTICLE"), 0);
}

TEST_F(RendererTest, TheWordRendererLooksUpADoubleClickedWord) {
  Make(CLSID_QVHabMot, 1001, "NOM-COMMUN-NOM");
  m_frame.received.clear();
  // The definition's first word, in the second line.
  const POINT at = qv::testkit::client_point(Window(), 40, 30);
  qv::testkit::double_click(at.x, at.y);
  qv::testkit::run_until_idle();
  ASSERT_EQ(m_frame.Of(WM_DOHYPERTEXT).size(), 1u);
  EXPECT_FALSE(m_frame.hypertext.IsEmpty());
  EXPECT_EQ(m_frame.hypertextA, at.x);
}

TEST_F(RendererTest, TheWordRendererHandsOverItsOutlineAndAssociatedDocumentsInTheCentralViewOnly) {
  Make(CLSID_QVHabMot, 1001, "NOM-COMMUN-NOM");
  EXPECT_EQ(m_frame.legendTarget, "<PLAN>");
  EXPECT_EQ(m_frame.associatedId, 1001);
  m_renderer.reset();
  m_frame.legendTarget.Empty();
  m_frame.associatedId = 0;
  ASSERT_EQ(CoCreateInstance(CLSID_QVHabMot, nullptr, CLSCTX_ALL, IID_IQVHabilleur, m_renderer.put_void()), S_OK);
  m_renderer->SetBrowser(m_automation);
  m_renderer->SetItemDescription(Item(1001, "NOM-COMMUN-NOM").get());
  ASSERT_EQ(m_renderer->CreateWindowAtl(1, m_frame.m_hWnd, 0, 0, 300, 300), S_OK);
  EXPECT_EQ(m_frame.legendTarget, "");
  EXPECT_EQ(m_frame.associatedId, 0);
}

TEST_F(RendererTest, TheMarkupRendererShowsLabelDocumentsAndLegends) {
  Make(CLSID_QVHabMarkup, 0, nullptr);
  EXPECT_EQ(Load("3301|3302| |x|3303"), S_OK);
  const CString all = Copy();
  EXPECT_GE(all.Find("Harvey"), 0);
  EXPECT_GT(all.Find("Laennec"), all.Find("Harvey"));
  EXPECT_GT(all.Find("Barnard"), all.Find("Laennec"));
  EXPECT_EQ(Load("3401"), S_OK);
  EXPECT_GE(Copy().Find("&laquo;"), 0);
  EXPECT_EQ(Load("999999"), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_GE(Copy().Find("&laquo;"), 0);  // the shown document stays
  // A map hands its legend over.
  m_frame.legendTarget.Empty();
  m_renderer->SetItemDescription(Item(5001, "CARTES").get());
  EXPECT_EQ(m_frame.legendTarget, "<B>Carte : mortalité cardiovasculaire dans le monde</B>");
  EXPECT_GE(m_frame.legendText.Find("Taux de décès"), 0);
}

TEST_F(RendererTest, TheSoundRendererPlaysStopsAndPlaysAgain) {
  Make(CLSID_QVHabSon, 4010, "MUSIQUE");
  IQVSoundManager* sound = m_frame.GetSoundManager();
  LONG playing = 0, position = 0, length = 0;
  ASSERT_EQ(sound->GetVoiceState(1, &playing, &position, &length), S_OK);
  EXPECT_EQ(playing, 1);
  // The button stops it, a second click plays a new voice.
  RECT client{};
  ::GetClientRect(Window(), &client);
  const POINT button = qv::testkit::client_point(Window(), 36, 60);
  qv::testkit::click(button.x, button.y);
  EXPECT_EQ(sound->GetVoiceState(1, &playing, &position, &length), E_INVALIDARG);
  qv::testkit::click(button.x, button.y);
  ASSERT_EQ(sound->GetVoiceState(2, &playing, &position, &length), S_OK);
  EXPECT_EQ(playing, 1);
  // Another sound replaces the voice.
  m_renderer->SetItemDescription(Item(4012, "MUSIQUE").get());
  EXPECT_EQ(sound->GetVoiceState(2, &playing, &position, &length), E_INVALIDARG);
  ASSERT_EQ(sound->GetVoiceState(3, &playing, &position, &length), S_OK);
  qv::testkit::advance(static_cast<uint64_t>(length) + 500);
  ASSERT_EQ(sound->GetVoiceState(3, &playing, &position, &length), S_OK);
  EXPECT_EQ(playing, 0);
  // The renderer's end stops its voice.
  m_renderer.reset();
  EXPECT_EQ(sound->GetVoiceState(3, &playing, &position, &length), E_INVALIDARG);
}

TEST_F(RendererTest, ASoundRendererWithoutAManagerStillShowsItsDocument) {
  Make(CLSID_QVHabSon, 4010, "MUSIQUE", /*withSound=*/false);
  EXPECT_NE(Window(), nullptr);
  LONG playing = 0, position = 0, length = 0;
  EXPECT_EQ(m_frame.GetSoundManager()->GetVoiceState(1, &playing, &position, &length), E_INVALIDARG);
  // A file the manager cannot play (a MIDI tune) is said so, not played.
  m_renderer.reset();
  Make(CLSID_QVHabSon, 4011, "MUSIQUE");
  EXPECT_EQ(m_frame.GetSoundManager()->GetVoiceState(1, &playing, &position, &length), E_INVALIDARG);
  SaveScreenshot(m_frame.m_hWnd, "renderer_sound_midi");
}

TEST_F(RendererTest, TheVideoShowsItsFramesOnTheClockOnce) {
  Make(CLSID_QVHabVideo, 4020, "VIDEO");
  EXPECT_EQ(State(), "image=0");
  // 12 frames a second: 83 ms a frame.
  qv::testkit::advance(83 * 3);
  EXPECT_EQ(State(), "image=3");
  qv::testkit::advance(60000);
  const CString last = State();
  qv::testkit::advance(1000);
  EXPECT_EQ(State(), last);
  // A click plays it again from the start.
  const POINT at = qv::testkit::client_point(Window(), 250, 150);
  qv::testkit::click(at.x, at.y);
  EXPECT_EQ(State(), "image=0");
}

TEST_F(RendererTest, ThePanoramaTurnsUntilDragged) {
  Make(CLSID_QVHabPanorama, 4060, "QTVR");
  EXPECT_EQ(State(), "x=0");
  qv::testkit::advance(500);
  EXPECT_EQ(State(), "x=20");
  // A drag turns it by hand and stops the turning.
  const POINT from = qv::testkit::client_point(Window(), 300, 100), to = qv::testkit::client_point(Window(), 260, 100);
  qv::testkit::drag(from, to);
  const CString dragged = State();
  EXPECT_NE(dragged, "x=20");
  qv::testkit::advance(500);
  EXPECT_EQ(State(), dragged);
  // A click turns it again; the ring wraps at the picture's width.
  qv::testkit::click(from.x, from.y);
  SetState("x=959");
  qv::testkit::advance(50);
  EXPECT_EQ(State(), "x=1");
}

TEST_F(RendererTest, PostersAndListsComeFromTheThumbnails) {
  Make(CLSID_QVHabAffiche, 4030, "VRML");
  const int withPoster = CountPixels(Window(), 0x00808080);  // the poster's frame
  EXPECT_GT(withPoster, 100);
  m_renderer.reset();
  Make(CLSID_QVHabAffiche, 4030, "VRML", true, /*withBrowser=*/false);
  EXPECT_EQ(CountPixels(Window(), 0x00808080), 0);
  m_renderer.reset();
  Make(CLSID_QVHabListe, 0, nullptr);
  EXPECT_EQ(Load("4001|x|4010|-3|99999"), S_OK);
  EXPECT_EQ(Copy(), "Schéma du c\x9Cur<BR>Bruits du c\x9Cur<BR>99999<BR>");
  LONG pages = 0;
  EXPECT_EQ(m_renderer->GetPageCount(150 + 10, 140 + 10, &pages), S_OK);
  EXPECT_EQ(pages, 3);
}

}  // namespace
}  // namespace qv::display::test
