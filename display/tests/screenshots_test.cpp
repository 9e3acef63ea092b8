// Documents of every renderer shown through the central view, written as
// screenshots (<build>/screenshots/view_*.png) for looking at them, and
// checked for what each must show.

#include <set>

#include "display/CQVHabView.h"
#include "display/CQVViewerAutomation.h"
#include "display_fixture.h"
#include "gdi/font.h"
#include "interfaces/IQVHabilleur.h"
#include "renderers/QVRendererClasses.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace qv::display::test {
namespace {

// The fixture opens a real frame with the view filling its client area, so the renderers draw as
// children of the view and their pixels can be read back and saved.
class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Real faces, for looking at the pictures.
    qv::gdi::set_test_font(false);
    ASSERT_TRUE(m_frame.Make(640, 480));
    CRect client;
    m_frame.GetClientRect(&client);
    ASSERT_TRUE(m_view.Create(&m_frame, client, 110));
    // CreateInstance hands back an object with a reference count of zero. The AddRef takes the
    // fixture's own reference, which TearDown gives back with Release.
    ASSERT_EQ(CComObject<CQVViewerAutomation>::CreateInstance(&m_automation), S_OK);
    m_automation->AddRef();
    m_view.SetBrowserObject(m_automation);
    m_view.SetSkin(&m_skin);
  }
  void TearDown() override {
    // The view's window goes first, while the automation object it was handed is still referenced.
    // The idle run then handles the messages left over from both.
    m_view.DestroyWindow();
    m_automation->Release();
    qv::testkit::run_until_idle();
    // Turns the test font on again, so that the real faces chosen in SetUp do not carry over into
    // later tests.
    qv::gdi::set_test_font(true);
  }
  // Distinct colours in the renderer's window (sampled every 4 pixels).
  int Colours() {
    // GW_CHILD gives the topmost child of the view, taken here as the renderer's window. Without a
    // child the rectangle stays zero, the loops do not run and the count is 0, which fails the
    // callers' minimum.
    HWND w = ::GetWindow(m_view.m_hWnd, GW_CHILD);
    RECT r{};
    ::GetClientRect(w, &r);
    std::set<COLORREF> seen;
    // A step of 4 keeps the reading short: a client area of 640 by 480 takes 160 x 120 = 19200
    // pixel reads. The set counts a repeated colour once.
    for (int y = 0; y < r.bottom; y += 4)
      for (int x = 0; x < r.right; x += 4) seen.insert(qv::testkit::client_pixel(w, x, y));
    return static_cast<int>(seen.size());
  }

  TestFrame m_frame;
  CQVHabView m_view;
  CQVSkin m_skin;
  CComObject<CQVViewerAutomation>* m_automation = nullptr;
};

// One view shows all the cases in turn, so each document also has to replace the one before it. A
// failed ASSERT ends the whole run, and the trace names the case.
TEST_F(ScreenshotTest, EveryRendererShowsItsDocuments) {
  const struct {
    const char* name;
    LONG idl, idArticle;
    const char* type;
    const char* label;
    CLSID clsid;
    int minColours;  // a picture has many, text a few
    uint64_t play;   // ms of the clock before the shot
  } cases[] = {
      {"article", 1001, 1001, "NOM-COMMUN-NOM", "", CLSID_QVHabMot, 3, 0},
      {"person", 2020, 2020, "PERSONNAGE", "", CLSID_QVHabMot, 3, 0},
      {"figures", 3001, 3001, "CHIFFRES", "", CLSID_QVHabMarkup, 3, 0},
      {"atlas", 68501, 68501, "ATLAS", "", CLSID_QVHabMarkup, 3, 0},
      {"chronology", 3301, 3301, "CHRONO", "3301", CLSID_QVHabMarkup, 3, 0},
      {"quotation", 3401, 3401, "CITATION", "3401", CLSID_QVHabMarkup, 3, 0},
      {"weblink", 2901, 2901, "URL", "2901", CLSID_QVHabMarkup, 3, 0},
      {"map", 5001, 5001, "CARTES", "", CLSID_QVHabMarkup, 3, 0},
      {"picture_bmp", 4001, 4001, "IMAGE", "", CLSID_QVHabImage, 8, 0},
      {"picture_gif", 4004, 4004, "IMAGE", "", CLSID_QVHabImage, 8, 0},
      {"satellite", 4050, 4050, "SAT", "", CLSID_QVHabImage, 8, 0},
      {"sound", 4010, 4010, "MUSIQUE", "", CLSID_QVHabSon, 3, 1200},
      {"video", 4020, 4020, "VIDEO", "", CLSID_QVHabVideo, 8, 400},
      {"panorama", 4060, 4060, "QTVR", "", CLSID_QVHabPanorama, 8, 1000},
      {"scene3d", 4030, 4030, "VRML", "", CLSID_QVHabAffiche, 8, 0},
      {"animation", 4040, 4040, "FLASH", "", CLSID_QVHabAffiche, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CQVDocRef ref = Ref(c.idl, c.idArticle, c.type, 0, c.label);
    ASSERT_EQ(m_view.DisplayElement(ref, CString(), CString()), 0);
    // The view is given only a type, such as "SAT"; this checks the renderer class it chose from
    // it.
    EXPECT_TRUE(IsEqualCLSID(m_view.m_clsidHabilleur, c.clsid));
    // The first idle run lets the document finish loading before the clock moves; the one after
    // the advance handles the timers that came due, for instance in the 1200 ms given to the
    // sound.
    qv::testkit::run_until_idle();
    if (c.play) qv::testkit::advance(c.play);
    qv::testkit::run_until_idle();
    // A blank window has one colour, so even the text minimum of 3 shows that something was drawn.
    EXPECT_GE(Colours(), c.minColours);
    SaveScreenshot(m_frame.m_hWnd, std::string("view_") + c.name);
  }
}

// The list is made directly through COM instead of by the view, but its window is a child of the
// view, so Colours() finds it the same way.
TEST_F(ScreenshotTest, TheListAndTheTableRenderers) {
  ComPtr<IQVHabilleur> list;
  ASSERT_EQ(CoCreateInstance(CLSID_QVHabListe, nullptr, CLSCTX_ALL, IID_IQVHabilleur, list.put_void()), S_OK);
  list->SetRegistryKey(Bstr("SOFTWARE\\Brevanix\\Vorna_medical"));
  list->SetBrowser(m_automation);
  // The ids are separated by "|". Their order matters below, since 4002 is expected under the
  // second thumbnail.
  list->LoadDocument(Bstr("4001|4002|4003|4004|4010|4020|4030|4040"));
  ASSERT_EQ(list->CreateWindowAtl(0, m_view.m_hWnd, 0, 0, 640, 480), S_OK);
  qv::testkit::run_until_idle();
  EXPECT_GE(Colours(), 8);
  SaveScreenshot(m_frame.m_hWnd, "view_list");
  // A click on the second thumbnail opens it in a popup.
  HWND window = ::GetWindow(m_view.m_hWnd, GW_CHILD);
  // The sums give x = 230 and y = 60: past a margin of 10 and one cell of 150, then 70 into the
  // next.
  const POINT at = qv::testkit::client_point(window, 10 + 150 + 70, 10 + 50);
  m_frame.received.clear();
  qv::testkit::click(at.x, at.y);
  qv::testkit::run_until_idle();
  // Exactly one popup message may follow the click; the ASSERT also guards the index 0 used next.
  ASSERT_EQ(m_frame.Of(WM_POPUPWITHIDL).size(), 1u);
  EXPECT_EQ(m_frame.Of(WM_POPUPWITHIDL)[0].wParam, 4002u);
  // Gives up the test's reference before the view puts up a renderer of its own.
  list.reset();

  const auto& prefix = DisplayEnvironment::Get().Prefix();
  // The page is written into the test prefix, under the same Windows path that OpenTableFile is
  // given afterwards.
  prefix.write(std::string(kDataPath) + "tableaux\\calendrier.htm",
               "<HTML><HEAD><TITLE>Calendrier vaccinal</TITLE><STYLE>td{color:red}</STYLE></HEAD><BODY>"
               "<H2>Calendrier des vaccinations</H2><P>Pour les <B>nourrissons</B> :</P>"
               "<TABLE BORDER=1 WIDTH=420><CAPTION>Vaccins obligatoires</CAPTION>"
               "<TR><TH>&Acirc;ge</TH><TH>Vaccins</TH></TR>"
               "<TR><TD>2 mois</TD><TD>DTP, coqueluche, Hib, h&eacute;patite B</TD></TR>"
               "<TR><TD>4 mois</TD><TD>DTP, coqueluche, Hib, h&eacute;patite B</TD></TR>"
               "<TR><TD>11 mois</TD><TD>rappel</TD></TR></TABLE><P>Source : calendrier officiel.</P></BODY></HTML>");
  ASSERT_TRUE(m_view.OpenTableFile(CString(kDataPath) + "tableaux\\calendrier.htm"));
  qv::testkit::run_until_idle();
  EXPECT_GE(Colours(), 3);
  SaveScreenshot(m_frame.m_hWnd, "view_table");
}

}  // namespace
}  // namespace qv::display::test
