// The associated-documents panel over the sample base: the media strip below
// the lines of the heart's associated documents (thumbnails served from the
// catalogue), and the outline of tab 1 from a markup hand-over.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "QVCatalogueThumbnails.h"
#include "bars/CQVTabCtrl.h"
#include "com/objbase.h"
#include "com/oleauto.h"
#include "interfaces/IQVContentServer.h"
#include "navcontrols/CQVOutline.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVMediaBar.h"
#include "panes_fixture.h"
#include "shell/common/QVConstants.h"

namespace qv::panes::test {
namespace {

const bool g_environment = UsePanesEnvironment(true);

std::string Text(UINT id) {
  CString s;
  s.LoadString(id);
  return std::string(s);
}

constexpr int kMediaTypes[] = {20, 21, 22, 23, 24, 26, 27, 33, 34, 55, 56, 57, 58, 59, 61, 62, 69};

// Two document parts with four headings: ten entries.
const char kOutlineMarkup[] =
    "<TITRE-ARTICLE id=\"t2\">Asthme</TITRE-ARTICLE><DEFINITION>Maladie</DEFINITION>"
    "<CONTRIBUTION id=\"c2\"><TITRE>Causes</TITRE></CONTRIBUTION>"
    "<CONTRIBUTION-NIVEAU-2 id=\"n2\"><TITRE>Allerg\xE8nes</TITRE></CONTRIBUTION-NIVEAU-2>"
    "<CONTRIBUTION-NIVEAU-3 id=\"n3\"><TITRE>Pollens</TITRE></CONTRIBUTION-NIVEAU-3>"
    "<TITRE-ARTICLE id=\"t2b\">Asthme de l'enfant</TITRE-ARTICLE><DEFINITION>Forme</DEFINITION>"
    "<SOUS-SECTION id=\"n4\"><TITRE>Traitement</TITRE></SOUS-SECTION>";
// Room for the heart's lines and two slots of the strip.
constexpr int kTall = 900;

// A title and no heading.
const char kShortMarkup[] = "<TITRE-ARTICLE ID=\"s\">Sang</TITRE-ARTICLE><DEFINITION>Tissu</DEFINITION>";

class MapDocMapTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    ASSERT_EQ(CoCreateInstance(CLSID_QVContentServer, nullptr, 7, IID_IQVContentServer,
                               reinterpret_cast<void**>(&m_server)),
              S_OK);
    BSTR name = SysAllocString(reinterpret_cast<const OLECHAR*>(u"VORNA_MEDICAL"));
    ASSERT_EQ(m_server->OpenBase(name, 0, 0), S_OK);
    SysFreeString(name);
    for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) {
      BSTR word = CString(g_szDocTypes[i]).AllocSysString();
      LONG id = 0;
      m_server->GetTypeId(word, &id);
      SysFreeString(word);
      m_frame->m_typeIds[static_cast<size_t>(i)] = id;
    }
    m_frame->m_pServer = m_server;
    m_frame->m_pAutomation = &m_thumbnails;
    CreatePanes();
    view = m_frame->m_panes.GetMapDocView();
    list = view->GetAssocList();
    tabs = view->GetTabCtrl();
  }
  void TearDown() override {
    if (m_frame) {
      m_frame->m_client.ClearAssociatedDocuments();
      m_frame->m_pAutomation = nullptr;
    }
    PanesTest::TearDown();
    if (m_server) {
      m_server->CloseBase();
      m_server->Release();
    }
  }

  // The heart's associated documents, as the frame shows them.
  void ShowHeart() {
    CQVSearchClient& client = m_frame->m_client;
    client.SetAssociatedSource(1001, nullptr);
    client.FindAssociatedDocuments();
    for (INT_PTR i = 0; i < client.GetAssocArray().GetSize(); ++i) {
      const auto* r = static_cast<const CQVDocRef*>(client.GetAssocArray()[i]);
      if (IsMedia(r)) media.push_back(r->m_nIDL);
    }
    view->ShowAssociatedDocuments(client.GetAssocArray(), TRUE);
    Pump();
  }
  bool IsMedia(const CQVDocRef* r) const {
    for (int t : kMediaTypes)
      if (r->m_nBase == m_frame->m_typeIds[static_cast<size_t>(t)]) return true;
    return false;
  }
  // The strip's window in the list's client coordinates.
  CRect StripRect() const {
    CRect r;
    view->GetMediaBar()->GetWindowRect(&r);
    list->ScreenToClient(&r);
    return r;
  }
  void Resize(int cx, int cy) {
    view->MoveWindow(CRect(0, 0, cx, cy));
    Pump();
  }
  void HandOver(const char* markup) {
    view->SetDocumentText(CString(QV_TAG_PLAN), CString(markup));
    built = view->BuildDocumentMap();
    Pump();
  }

  IQVContentServer* m_server = nullptr;
  QVCatalogueThumbnails m_thumbnails{CString(kData)};
  CQVMapDocView* view = nullptr;
  CQVResultList* list = nullptr;
  CQVTabCtrl* tabs = nullptr;
  std::vector<LONG> media;  // the IDLs of the media records, in order
  BOOL built = FALSE;
};

// The heart's pictures include one without a thumbnail (4070) and one IDL
// listed twice (4072, and the plate 4071 printing it).
TEST_F(MapDocMapTest, HeartPicturesFillTheStripBelowTheLines) {
  Resize(230, kTall);
  ShowHeart();
  ASSERT_FALSE(media.empty());
  CQVMediaBar* strip = view->GetMediaBar();
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(strip->GetSafeHwnd(), nullptr);
  EXPECT_EQ(strip->GetParent(), list);
  EXPECT_EQ(strip->GetDlgCtrlID(), static_cast<int>(CQVMapDocView::kMediaBarId));
  EXPECT_TRUE(strip->IsWindowVisible());
  // Every media record was asked for its thumbnail, in order.
  EXPECT_EQ(m_thumbnails.m_asked, media);
  ASSERT_EQ(std::count(media.begin(), media.end(), 4072), 2);
  ASSERT_EQ(std::count(media.begin(), media.end(), 4070), 1);

  // What the strip keeps: one item per IDL, none without a caption.
  std::set<int> kept;
  for (int i = 0; i < strip->GetItemCount(); ++i) kept.insert(strip->GetItemId(i));
  EXPECT_EQ(static_cast<size_t>(strip->GetItemCount()), kept.size());
  std::set<int> expected(media.begin(), media.end());
  expected.erase(4070);
  EXPECT_EQ(kept, expected);

  // One title line for the media, the last line; the media records follow
  // every record that has a line.
  const int lines = list->GetItemCount();
  const auto shown = Lines(*list);
  EXPECT_EQ(shown.back(), "4:1:" + Text(61302));
  const CQVDocRefArray& records = m_frame->m_client.GetAssocArray();
  ASSERT_EQ(records.GetSize(), lines + static_cast<INT_PTR>(media.size()));
  for (size_t k = 0; k < media.size(); ++k)
    EXPECT_EQ(static_cast<const CQVDocRef*>(records[lines + static_cast<INT_PTR>(k)])->m_nIDL, media[k]) << k;

  // The strip fills the list below its last line.
  CRect client;
  list->GetClientRect(&client);
  const CRect r = StripRect();
  EXPECT_EQ(r.top, list->GetContentHeight());
  EXPECT_EQ(r.bottom, client.bottom);
  EXPECT_EQ(r.Width(), client.Width());
  EXPECT_GT(strip->GetSlotCount(), 0);
  // For looking at: the whole panel on the screen.
  m_frame->MoveWindow(CRect(0, 0, 1000, 760));
  m_frame->m_rightParent.MoveWindow(CRect(300, 0, 530, kTall));
  Pump();
  SaveScreenshot("associated_media_strip.png");
}

// Lines taller than the list leave no room: the strip is hidden, never
// given an inverted rectangle; room again shows it.
TEST_F(MapDocMapTest, TheStripHidesWhenTheLinesFillTheList) {
  Resize(230, kTall);
  ShowHeart();
  CQVMediaBar* strip = view->GetMediaBar();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->IsWindowVisible());
  Resize(230, 120);
  EXPECT_FALSE(strip->IsWindowVisible());
  CRect r;
  strip->GetWindowRect(&r);
  EXPECT_GE(r.Height(), 0);
  EXPECT_GE(r.Width(), 0);
  Resize(230, kTall);
  EXPECT_TRUE(strip->IsWindowVisible());
  EXPECT_EQ(StripRect().top, list->GetContentHeight());
}

// Without the automation object, or when it fails, no thumbnail has a
// caption: the strip shows nothing and both buttons are disabled.
TEST_F(MapDocMapTest, NoCaptionsLeaveAnEmptyStripWithBothButtonsDisabled) {
  for (bool failing : {false, true}) {
    m_thumbnails.m_hrFail = failing ? E_FAIL : S_OK;
    m_frame->m_pAutomation = failing ? &m_thumbnails : nullptr;
    media.clear();
    Resize(230, kTall);
    ShowHeart();
    CQVMediaBar* strip = view->GetMediaBar();
    ASSERT_NE(strip, nullptr) << failing;
    strip->UpdateWindow();
    EXPECT_EQ(strip->GetItemCount(), 0) << failing;
    EXPECT_FALSE(strip->GetPrevButton().IsEnabled()) << failing;
    EXPECT_FALSE(strip->GetNextButton().IsEnabled()) << failing;
  }
}

// The panel's band fill never covers the list: after a filling the lines'
// text is on the screen, and so is the tab strip's enabled look.
TEST_F(MapDocMapTest, TheLinesAreOnTheScreenAfterAFilling) {
  ShowHeart();
  CRect r;
  list->GetWindowRect(&r);
  HDC screen = ::GetDC(nullptr);
  int dark = 0;
  for (int y = r.top; y < r.top + 120; ++y)
    for (int x = r.left + 20; x < r.right; ++x) {
      const COLORREF c = ::GetPixel(screen, x, y);
      dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
    }
  ::ReleaseDC(nullptr, screen);
  EXPECT_GT(dark, 50);
}

// The panel hands its strips' skin pictures from one strip to the next: the
// strip made for the next article reads no skin file, and setting the skin
// reads them again. Seen by the top cap's file moved away and back.
TEST_F(MapDocMapTest, StripsShareTheirSkinPicturesUntilTheSkinIsSetAgain) {
  // The strip on the screen.
  m_frame->MoveWindow(CRect(0, 0, 600, 1000));
  m_frame->m_rightParent.MoveWindow(CRect(300, 0, 530, 960));
  Resize(230, kTall);
  auto capPixel = [&]() {
    ShowHeart();
    CQVMediaBar* strip = view->GetMediaBar();
    if (!strip || !strip->GetSafeHwnd()) return CLR_INVALID;
    strip->UpdateWindow();
    return qv::testkit::client_pixel(strip->m_hWnd, strip->m_nCentring + 80, 2);
  };
  const COLORREF drawn = capPixel();
  CQVMediaBar* strip = view->GetMediaBar();
  ASSERT_NE(strip, nullptr);
  const COLORREF background = strip->m_crBk;
  const std::filesystem::path cap = Prefix().host(std::string(strip->m_strSkinFolder) + "mediabarg.bmp");
  std::filesystem::path away = cap;
  away += ".away";
  std::filesystem::rename(cap, away);
  struct PutBack {
    std::filesystem::path from, to;
    ~PutBack() {
      std::error_code error;
      if (std::filesystem::exists(from)) std::filesystem::rename(from, to, error);
    }
  } putBack{away, cap};

  EXPECT_EQ(capPixel(), drawn);
  m_frame->m_panes.SetSkin(&m_frame->m_skin);
  EXPECT_EQ(capPixel(), background);
  std::filesystem::rename(away, cap);
  EXPECT_EQ(capPixel(), background);
  m_frame->m_panes.SetSkin(&m_frame->m_skin);
  EXPECT_EQ(capPixel(), drawn);
}

TEST_F(MapDocMapTest, ClearingTheListDestroysTheStrip) {
  ShowHeart();
  ASSERT_NE(view->GetMediaBar(), nullptr);
  const HWND strip = view->GetMediaBar()->GetSafeHwnd();
  view->ClearAssociatedDocuments();
  EXPECT_EQ(view->GetMediaBar(), nullptr);
  EXPECT_FALSE(::IsWindow(strip));
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_FALSE(tabs->IsTabEnabled(0));
}

// An outline hand-over with no associated documents: tab 1 enabled and
// selected, the outline shown in the panel; the legend is used once.
TEST_F(MapDocMapTest, AnOutlineHandOverShowsTheOutline) {
  HandOver(kOutlineMarkup);
  EXPECT_TRUE(built);
  CQVOutline* outline = view->GetOutline();
  ASSERT_NE(outline, nullptr);
  ASSERT_NE(outline->GetSafeHwnd(), nullptr);
  EXPECT_EQ(outline->GetItemCount(), 10);
  EXPECT_EQ(outline->GetDlgCtrlID(), static_cast<int>(CQVMapDocView::kOutlineId));
  EXPECT_TRUE(view->GetLegend().IsEmpty());
  EXPECT_EQ(view->GetCurrentTab(), 2);
  EXPECT_TRUE(tabs->IsTabEnabled(1));
  EXPECT_TRUE(outline->IsWindowVisible());
  EXPECT_NE(std::string(tabs->GetTabText(1)).find(Text(61406)), std::string::npos);
  CRect r;
  outline->GetWindowRect(&r);
  view->ScreenToClient(&r);
  EXPECT_EQ(r, view->GetPanelRect());

  // The tabs switch between the list and the outline.
  view->SelectTab(1);
  EXPECT_FALSE(outline->IsWindowVisible());
  EXPECT_TRUE(list->IsWindowVisible());
  view->SelectTab(2);
  EXPECT_TRUE(outline->IsWindowVisible());
  EXPECT_FALSE(list->IsWindowVisible());

  // The same hand-over again replaces the entries; its window is remade.
  HandOver(kOutlineMarkup);
  EXPECT_EQ(view->GetOutline()->GetItemCount(), 10);

  // The next document's associated documents empty the outline.
  ShowHeart();
  EXPECT_EQ(view->GetOutline()->GetItemCount(), 0);
}

// With associated documents listed, an outline enables tab 1 without
// taking the panel; three entries or fewer are no outline at all.
TEST_F(MapDocMapTest, OutlineTabFollowsTheListAndTheEntryCount) {
  ShowHeart();
  HandOver(kOutlineMarkup);
  EXPECT_TRUE(built);
  EXPECT_TRUE(tabs->IsTabEnabled(1));
  EXPECT_EQ(view->GetCurrentTab(), 1);
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_FALSE(view->GetOutline()->IsWindowVisible());

  m_frame->m_client.ClearAssociatedDocuments();
  HandOver(kShortMarkup);
  EXPECT_FALSE(built);
  EXPECT_LE(view->GetOutline()->GetItemCount(), 3);
  EXPECT_EQ(view->GetCurrentTab(), 1);
  EXPECT_FALSE(tabs->IsTabEnabled(1));
}

// The wheel scrolls the outline of tab 1 when it is taller than the panel.
TEST_F(MapDocMapTest, TheWheelScrollsTheOutline) {
  Resize(230, 110);
  HandOver(kOutlineMarkup);
  CQVOutline* outline = view->GetOutline();
  ASSERT_TRUE(outline->IsWindowVisible());
  outline->UpdateWindow();
  CRect screen;
  outline->GetWindowRect(&screen);
  view->HandleMouseWheel(0, -120, screen.CenterPoint());
  Pump();
  EXPECT_GT(outline->GetScrollOffset(), 0);
}

}  // namespace
}  // namespace qv::panes::test
