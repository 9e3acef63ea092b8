// The renderers of the central view's fixed displays over the sample base:
// the whole chronology, quotations, web links and atlas (every entry in
// the base's order, links that open an entry in a popup) and the quiz
// (questions from the base, answers shown in colour, the next question,
// the score, its state).

#include <algorithm>

#include "kernel/settings.h"
#include "renderer_fixture.h"
#include "renderers/QVModeRendererClasses.h"
#include "shell/common/QVConstants.h"

namespace qv::display::test {
namespace {

constexpr COLORREF kTitleRed = 0x00000080;  // #800000
constexpr COLORREF kLinkBlue = 0x00FF0000;
constexpr COLORREF kRight = 0x00009600;
constexpr COLORREF kWrong = 0x000000C8;

// A layer setting for the life of the object.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, const char* value) : m_name(name) { qv::settings::set_override(name, value); }
  ~ScopedSetting() { qv::settings::clear_override(m_name); }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  const char* m_name;
};

class ModeRendererTest : public RendererFixture {
 protected:
  ModeRendererTest() : RendererFixture(640, 480) {}
  // A renderer made as the central view makes it.
  void Make(REFCLSID clsid, const char* key, const char* title) {
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IQVHabilleur, m_renderer.put_void()), S_OK);
    m_renderer->SetRegistryKey(Bstr(key));
    m_renderer->SetBrowser(m_automation);
    if (title) m_renderer->SetTitle(Bstr(title));
    ASSERT_EQ(CreateRendererWindow(), S_OK);
  }
  void ClickAt(int x, int y) {
    const POINT p = qv::testkit::client_point(Window(), x, y);
    qv::testkit::click(p.x, p.y);
    qv::testkit::run_until_idle();
  }
  std::vector<WPARAM> Popups() const {
    std::vector<WPARAM> ids;
    for (const Received& r : m_frame.Of(WM_POPUPWITHIDL)) ids.push_back(r.wParam);
    return ids;
  }
};

TEST_F(ModeRendererTest, TheWholeWorldsShowEveryEntryInTheBasesOrder) {
  const struct {
    const char* name;
    CLSID clsid;
    const char* title;
    std::vector<const char*> inOrder;  // texts of the page, in this order
    WPARAM firstLink;                  // the IDL the first link opens
  } cases[] = {
      {"chronology", CLSID_QVHabChronologie, "<B>Chronologie</B>",
       {"Chronologie", "1628", "William Harvey", "1796", "1816", "1967", "1983"}, 3301},
      {"quotations", CLSID_QVHabCitations, "<B>Citations</B>",
       {"Citations", "Le c\x9C" "ur a ses raisons", "Blaise Pascal", "Saint-Exup\xE9ry", "Ambroise Par\xE9"}, 0},
      {"weblinks", CLSID_QVHabLiens, "<B>Liens web</B>",
       {"Liens web", "Dossier web", "Organisation mondiale de la sant\xE9", "www.who.int", "www.pasteur.fr"}, 2990},
      {"atlas", CLSID_QVHabAtlas, "Atlas", {"Atlas", "France", "67 millions", "Afrique du Sud", "Nig\xE9ria"}, 68501},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.clsid, QV_KEY_PRODUCT, c.title);
    const CString page = Copy();
    int at = -1;
    for (const char* text : c.inOrder) {
      const int found = page.Find(text, at + 1);
      EXPECT_GT(found, at) << text;
      at = std::max(at, found);
    }
    // The title in the encyclopedia's red; LoadDocument with no text reads
    // the page again, a text is refused.
    EXPECT_GT(CountPixels(Window(), kTitleRed), 100);
    EXPECT_EQ(m_renderer->LoadDocument(nullptr), S_OK);
    EXPECT_EQ(Copy(), page);
    EXPECT_EQ(m_renderer->LoadDocument(Bstr("3301")), E_INVALIDARG);
    // The first link opens its entry in a popup.
    if (c.firstLink) {
      RECT r{};
      ::GetClientRect(Window(), &r);
      POINT link{-1, -1};
      for (int y = 0; y < r.bottom && link.x < 0; ++y)
        for (int x = 0; x < r.right; ++x)
          if (qv::testkit::client_pixel(Window(), x, y) == kLinkBlue) {
            link = {x, y};
            break;
          }
      ASSERT_GE(link.x, 0);
      m_frame.received.clear();
      ClickAt(link.x, link.y);
      EXPECT_EQ(Popups(), std::vector<WPARAM>{c.firstLink});
    }
    SaveScreenshot(Window(), std::string("mode_") + c.name);
    m_renderer.reset();
    qv::testkit::run_until_idle();
  }
}

TEST_F(ModeRendererTest, AWorldPageWithoutItsBaseSaysSo) {
  ScopedSetting fail(QVCONTENTSERVER_FAIL_SETTING, "1");
  Make(CLSID_QVHabChronologie, QV_KEY_PRODUCT, "<B>Chronologie</B>");
  EXPECT_GE(Copy().Find("ne peut pas \xEAtre lue"), 0);
}

TEST_F(ModeRendererTest, TheQuizAsksTheBasesYearsAndAuthors) {
  Make(CLSID_QVHabQuiz, QV_KEY_ENGINE, "Quiz");
  EXPECT_EQ(State(), "quiz=0,0,-1");
  // The first entry of the chronology; its year among the next entries'.
  EXPECT_EQ(Copy(), "<B>En quelle ann\xE9" "e ?</B><BR>William Harvey d\xE9" "crit la circulation du sang<BR>"
                    "A. 1628<BR>B. 1796<BR>C. 1816<BR>D. 1846<BR>");
  EXPECT_EQ(CountPixels(Window(), kRight), 0);
  // The right answer turns green and counts.
  ClickAt(40, 138);
  EXPECT_EQ(State(), "quiz=0,1,0");
  EXPECT_GT(CountPixels(Window(), kRight), 2000);
  EXPECT_EQ(CountPixels(Window(), kWrong), 0);
  SaveScreenshot(Window(), "mode_quiz");
  // A second click changes nothing; "Question suivante" goes on.
  ClickAt(40, 174);
  EXPECT_EQ(State(), "quiz=0,1,0");
  ClickAt(200, 306);
  EXPECT_EQ(State(), "quiz=1,1,-1");
  EXPECT_GE(Copy().Find("De qui est cette citation ?</B><BR>Le c\x9Cur a ses raisons"), 0);
  // A wrong answer by the keyboard: red for it, green for the right one.
  qv::testkit::type_text("a");
  qv::testkit::run_until_idle();
  EXPECT_EQ(State(), "quiz=1,1,0");
  EXPECT_GT(CountPixels(Window(), kWrong), 2000);
  EXPECT_GT(CountPixels(Window(), kRight), 2000);
  // "En savoir plus" opens the quotation.
  m_frame.received.clear();
  ClickAt(60, 306);
  EXPECT_EQ(Popups(), std::vector<WPARAM>{3401});
  // The state comes back; the end shows the score and starts again.
  EXPECT_EQ(SetState("quiz=10,7,-1"), S_OK);
  EXPECT_EQ(Copy(), "<B>Quiz</B><BR>R\xE9sultat : 7 sur 10");
  qv::testkit::press_key(VK_RETURN);
  qv::testkit::run_until_idle();
  EXPECT_EQ(State(), "quiz=0,0,-1");
  for (const char* bad : {"quiz=11,0,-1", "quiz=0,0,4", "quiz=0,5,-1", "quiz=10,0,1", "quiz=1,1", "ligne=0"}) {
    EXPECT_EQ(SetState(bad), S_FALSE) << bad;
    EXPECT_EQ(State(), "quiz=0,0,-1") << bad;
  }
}

TEST_F(ModeRendererTest, AQuizWithoutItsBaseSaysSo) {
  ScopedSetting fail(QVCONTENTSERVER_FAIL_SETTING, "1");
  Make(CLSID_QVHabQuiz, QV_KEY_ENGINE, "Quiz");
  EXPECT_EQ(Copy(), "");
  EXPECT_EQ(State(), "quiz=0,0,-1");
  ClickAt(40, 138);
  EXPECT_EQ(State(), "quiz=0,0,-1");
}

}  // namespace
}  // namespace qv::display::test
