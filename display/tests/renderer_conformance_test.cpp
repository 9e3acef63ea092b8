// Every renderer class the sample installation registers (by document type
// for the content server, and by role for the viewer) honours the renderer
// interface the hosts rely on: creation, a window in a headless parent,
// resizing, a preferred size within 16 bits, a page count that agrees with
// the pages drawn (and no layout for the hosts' 10 x 10 probe), the copy
// codes, the state's round trip, and no window left once released.

#include <chrono>
#include <map>
#include <set>

#include "com/objbase.h"
#include "display/CQVViewerAutomation.h"
#include "display_fixture.h"
#include "interfaces/IQVHabilleur.h"
#include "registry/COXRegistry.h"
#include "renderers/QVRendererClasses.h"
#include "renderers/QVToolRendererClasses.h"
#include "shell/common/QVConstants.h"
#include "test_renderer.h"

namespace qv::display::test {
namespace {

const char kRenderersKey[] = "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Renderers";

struct RendererClass {
  CLSID clsid;
  std::string typeWord;  // a document type it shows ("" for a role only)
};

// 38 is the length of a class id in braces: 32 digits, 4 hyphens and 2 braces. Widening character
// by character is enough because such a text is plain ASCII.
bool ParseClass(const std::string& text, CLSID& clsid) {
  const std::u16string wide(text.begin(), text.end());
  return text.size() == 38 && SUCCEEDED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(wide.c_str()), &clsid));
}

// The classes of the registry: every type's, then every role's.
std::vector<RendererClass> RegisteredClasses() {
  std::vector<RendererClass> out;
  // One class may serve several types or roles but is listed once. Types are read first, so a
  // class found under both keeps a type word, which Feed needs to choose a document. A text is
  // recorded only after it has parsed.
  std::set<std::string> seen;
  COXRegistry reg;
  // A key that cannot be opened adds no classes and raises no error here; the count check in the
  // first test is what notices.
  if (reg.Open(HKEY_LOCAL_MACHINE, kRenderersKey, KEY_READ)) {
    for (int i = 0; i < QV_DOCTYPE_ACTU_OFFSET; ++i) {
      std::string text;
      CLSID clsid;
      if (reg.GetStringValue(g_szDocTypes[i], text) && ParseClass(text, clsid) && seen.insert(text).second)
        out.push_back({clsid, g_szDocTypes[i]});
    }
  }
  COXRegistry roles;
  if (roles.Open(HKEY_LOCAL_MACHINE, QV_KEY_RENDERERS, KEY_READ)) {
    for (const char* role : {QV_VAL_CLSID_HABMOT, QV_VAL_CLSID_HABTABLEAU, QV_VAL_CLSID_HABLISTE, QV_VAL_CLSID_HABMODE2,
                             QV_VAL_CLSID_HABQUIZ, QV_VAL_CLSID_HABWORLD4, QV_VAL_CLSID_HABWORLD5,
                             QV_VAL_CLSID_HABWORLD7, QV_VAL_CLSID_HABCONVERTISSEUR, QV_VAL_CLSID_HABCONJUGAISON,
                             QV_VAL_CLSID_HABSOUNDEXCLUSIVE, QV_VAL_CLSID_HABNEEDSSOUND}) {
      std::string text;
      CLSID clsid;
      if (roles.GetStringValue(role, text) && ParseClass(text, clsid) && seen.insert(text).second)
        out.push_back({clsid, ""});
    }
  }
  return out;
}

// A document of a type of the sample base: its (IdArticle) by type word.
const std::map<std::string, LONG> kDocumentOfType = {
    {"NOM-COMMUN-NOM", 1001}, {"COPILOTE", 150},  {"CHIFFRES", 3001}, {"IMAGE", 4002}, {"MUSIQUE", 4010},
    {"VIDEO", 4020},          {"VRML", 4030},   {"FLASH", 4040},    {"QTVR", 4060},  {"DIRECTOR", 4041},
    {"ATLAS", 68501},         {"CHRONO", 3301}, {"CITATION", 3401}, {"URL", 2901},   {"CARTES", 5001},
    {"MINI", 2120},
};

class ConformanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_frame.Make(700, 500));
    ASSERT_EQ(CComObject<CQVViewerAutomation>::CreateInstance(&m_automation), S_OK);
    // CreateInstance returns the object with a reference count of 0. This reference keeps it alive
    // while renderers take and drop theirs, and TearDown gives it back.
    m_automation->AddRef();
  }
  void TearDown() override {
    m_automation->Release();
    qv::testkit::run_until_idle();
  }
  // Feeds the renderer a document it shows.
  void Feed(IQVHabilleur* renderer, const RendererClass& c) {
    // These four classes take their content as text, so they are recognised by class id before the
    // type word is looked at. The list takes document ids separated by bars.
    if (IsEqualCLSID(c.clsid, CLSID_QVHabListe)) {
      renderer->LoadDocument(Bstr("4001|4002|4010|4020"));
      return;
    }
    if (IsEqualCLSID(c.clsid, CLSID_QVHabConvertisseur)) {
      // The literal is split because a hex escape takes every hex digit after it, and C is one:
      // unsplit, it would read as B0C.
      renderer->LoadDocument(Bstr("37,5 \xB0" "C"));
      return;
    }
    if (IsEqualCLSID(c.clsid, CLSID_QVHabConjugaison)) {
      renderer->LoadDocument(Bstr("aller"));
      return;
    }
    if (IsEqualCLSID(c.clsid, CLSID_QVHabTableau)) {
      renderer->LoadDocument(Bstr("script#tableau|<TABLE BORDER=1><TR><TD>a</TD><TD>b</TD></TR></TABLE>"));
      return;
    }
    LONG idArticle = 0;
    const auto it = kDocumentOfType.find(c.typeWord);
    // A type word absent from the map leaves the id at 0 and the ASSERT below names it, so a newly
    // registered type needs an entry in kDocumentOfType.
    if (it != kDocumentOfType.end()) idArticle = it->second;
    IQVContentServer* server = DisplayEnvironment::Get().Server();
    ASSERT_NE(idArticle, 0) << "no sample document of " << c.typeWord;
    ComPtr<IUnknown> element;
    ASSERT_EQ(server->GetDataElement2(idArticle, DisplayEnvironment::Get().TypeId(c.typeWord.c_str()), element.put()),
              S_OK)
        << c.typeWord;
    ComPtr<IQVItemDescription> item;
    ASSERT_EQ(element->QueryInterface(IID_IQVItemDescription, item.put_void()), S_OK);
    EXPECT_EQ(renderer->SetItemDescription(item.get()), S_OK);
  }

  TestFrame m_frame;
  CComObject<CQVViewerAutomation>* m_automation = nullptr;
};

TEST_F(ConformanceTest, EveryRegisteredRendererHonoursTheInterface) {
  const std::vector<RendererClass> classes = RegisteredClasses();
  // The nine stand-ins and the two tools.
  EXPECT_EQ(classes.size(), 11u);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap page;
  // A new memory DC holds a 1 x 1 monochrome bitmap. A page compatible with the screen gives the
  // renderers a colour surface of the size asked for below.
  ASSERT_TRUE(page.CreateCompatibleBitmap(CDC::FromHandle(::GetDC(nullptr)), 600, 800));
  // The first bitmap is kept to be selected back at the end: page is destroyed before dc, and a
  // bitmap should not be deleted while a DC holds it.
  CBitmap* old = dc.SelectObject(&page);
  for (const RendererClass& c : classes) {
    SCOPED_TRACE(std::string(ClassText(c.clsid)) + " " + c.typeWord);
    ComPtr<IQVHabilleur> renderer;
    ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_ALL, IID_IQVHabilleur, renderer.put_void()), S_OK);
    ComPtr<IQVHabilleur2> h2;
    ASSERT_EQ(renderer->QueryInterface(IID_IQVHabilleur2, h2.put_void()), S_OK);
    // The services come before the document and the window, the same order as in
    // RendererTest::Make.
    EXPECT_EQ(renderer->SetRegistryKey(Bstr(QV_KEY_PRODUCT)), S_OK);
    EXPECT_EQ(renderer->SetBrowser(m_automation), S_OK);
    EXPECT_EQ(renderer->SetSoundManager(m_frame.GetSoundManager()), S_OK);
    EXPECT_EQ(h2->SetItemId(0), S_OK);
    Feed(renderer.get(), c);
    // Starting at -1 shows that the call really wrote the percentage, since 0 is the value
    // expected.
    LONG kind = -1, percent = -1;
    EXPECT_EQ(h2->GetResourceNeeds(&kind, &percent), S_OK);
    EXPECT_EQ(percent, 0);

    // A window in the headless parent, then resized.
    ASSERT_TRUE(Children(m_frame.m_hWnd).empty());
    ASSERT_EQ(renderer->CreateWindowAtl(0, m_frame.m_hWnd, 0, 0, 400, 300), S_OK);
    // A second creation is refused, and the single child counted below shows that it added no
    // window.
    EXPECT_EQ(renderer->CreateWindowAtl(0, m_frame.m_hWnd, 0, 0, 400, 300), E_UNEXPECTED);
    ASSERT_EQ(Children(m_frame.m_hWnd).size(), 1u);
    const HWND window = Children(m_frame.m_hWnd).front();
    // Position and size go by pointer, so the checks below compare the client area with w and h as
    // they stand after the call. The client area has to fill the whole size.
    SHORT x = 10, y = 20, w = 500, h = 350;
    EXPECT_EQ(renderer->ResizeWindow(&x, &y, &w, &h), S_OK);
    EXPECT_EQ(renderer->UpdateLayout(), S_OK);
    qv::testkit::run_until_idle();
    RECT rc{};
    ::GetClientRect(window, &rc);
    EXPECT_EQ(rc.right, w);
    EXPECT_EQ(rc.bottom, h);

    LONG pw = 0, ph = 0;
    EXPECT_EQ(renderer->GetPreferredSize(&pw, &ph), S_OK);
    EXPECT_GT(pw, 0);
    EXPECT_GT(ph, 0);
    // ResizeWindow takes SHORT values, so a larger preferred size could not be passed back to it.
    EXPECT_LE(pw, 32767);
    EXPECT_LE(ph, 32767);

    // The hosts' probe answers at once; real pages agree with their drawing.
    LONG count = -1;
    const auto start = std::chrono::steady_clock::now();
    // S_FALSE means that the renderer does not paginate. One that does may answer S_OK, but then
    // with 0 pages for so small a page.
    const HRESULT probe = renderer->GetPageCount(10, 10, &count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_TRUE(probe == S_OK || probe == S_FALSE);
    if (probe == S_OK) {
      EXPECT_EQ(count, 0);
    }
    const HRESULT paginates = renderer->GetPageCount(600, 800, &count);
    ASSERT_TRUE(paginates == S_OK || paginates == S_FALSE);
    if (paginates == S_OK) {
      EXPECT_GE(count, 1);
      // Pages are numbered from 1: with a count of 3, pages 1 to 3 draw and page 4 is refused.
      for (LONG p = 1; p <= count; ++p) EXPECT_EQ(renderer->DrawPage(dc.GetSafeHdc(), p, 600, 800), S_OK) << p;
      EXPECT_NE(renderer->DrawPage(dc.GetSafeHdc(), count + 1, 600, 800), S_OK);
    }
    EXPECT_NE(renderer->DrawPage(dc.GetSafeHdc(), 0, 0, 0), S_OK);
    EXPECT_NE(renderer->DrawPage(nullptr, 1, 600, 800), S_OK);

    // The copy codes: a text, nothing, or the picture of page 1.
    Bstr copy;
    const HRESULT copied = renderer->GetCopyText(copy.put());
    // Each code binds the output: S_OK needs a text that is not empty, S_FALSE a null string, and
    // the picture code a page 1 that draws, even from a renderer that does not paginate.
    EXPECT_TRUE(copied == S_OK || copied == S_FALSE || copied == QV_COPY_PICTURE) << std::hex << copied;
    if (copied == S_OK) {
      EXPECT_FALSE(copy.Text().IsEmpty());
    } else if (copied == S_FALSE) {
      EXPECT_EQ(static_cast<BSTR>(copy), nullptr);
    } else if (copied == QV_COPY_PICTURE) {
      EXPECT_EQ(renderer->DrawPage(dc.GetSafeHdc(), 1, 400, 300), S_OK);
    }
    EXPECT_EQ(renderer->GetCopyText(nullptr), E_POINTER);

    // The state comes back as it was given.
    Bstr state, again;
    // Each renderer has its own state text, so only the round trip is compared: what SetState was
    // given must come out of GetState unchanged.
    ASSERT_EQ(h2->GetState(state.put()), S_OK);
    EXPECT_EQ(h2->SetState(state), S_OK);
    ASSERT_EQ(h2->GetState(again.put()), S_OK);
    EXPECT_EQ(again.Text(), state.Text());
    EXPECT_EQ(renderer->RefreshOptions(), S_OK);
    EXPECT_EQ(renderer->SetTitle(Bstr("Titre")), S_OK);

    // Both pointers hold the same renderer, so both must go before it can end. The frame is still
    // there, so the window's end is the renderer's own doing and not its parent's.
    h2.reset();
    renderer.reset();
    qv::testkit::run_until_idle();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_TRUE(Children(m_frame.m_hWnd).empty());
  }
  // Deselects page before it is destroyed on leaving the test.
  dc.SelectObject(old);
}

TEST_F(ConformanceTest, ARendererRefusesAWindowWithoutAParent) {
  for (const RendererClass& c : RegisteredClasses()) {
    ComPtr<IQVHabilleur> renderer;
    ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_ALL, IID_IQVHabilleur, renderer.put_void()), S_OK);
    // The failed creation must leave the renderer without a window, which the resize below
    // confirms with E_UNEXPECTED.
    EXPECT_EQ(renderer->CreateWindowAtl(0, nullptr, 0, 0, 10, 10), E_HANDLE);
    SHORT x = 0, y = 0, w = 1, h = 1;
    EXPECT_EQ(renderer->ResizeWindow(&x, &y, &w, &h), E_UNEXPECTED);
    LONG pw = 0;
    // A null output pointer is refused even though the other one is valid and no window exists.
    EXPECT_EQ(renderer->GetPreferredSize(&pw, nullptr), E_POINTER);
  }
}

}  // namespace
}  // namespace qv::display::test
