// The panels over the sample installation: its content server and base,
// its plans and its skin, with a frame window as the host, as the main
// frame drives them.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "basic/CQVListButton.h"
#include "com/objbase.h"
#include "com/oleauto.h"
#include "user/usergdi.h"
#include "interfaces/IQVContentServer.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVSkinTree.h"
#include "panes_fixture.h"
#include "shell/common/QVConstants.h"

namespace qv::panes::test {
namespace {

const bool g_environment = UsePanesEnvironment(true);

using Strings = std::vector<std::string>;

class BaseTest : public PanesTest {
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
    CreatePanes();
    panes = &m_frame->m_panes;
  }
  void TearDown() override {
    if (m_frame) {
      m_frame->m_client.ClearResults();
      m_frame->m_client.ClearAssociatedDocuments();
      m_frame->m_client.ClearKeywordResults();
    }
    PanesTest::TearDown();
    if (m_server) {
      m_server->CloseBase();
      m_server->Release();
    }
  }

  // The entry count of a plan file of the data folder.
  static int PlanCount(const char* file) {
    std::ifstream in(Prefix().host(std::string(kData) + file), std::ios::binary);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return static_cast<int>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
  }

  // Opens the tree down to the item of key and clicks its label.
  void ClickTreeItem(const char* key) {
    CQVSkinTree* tree = panes->GetPlanTree();
    ASSERT_NE(tree, nullptr);
    const int item = tree->FindItemByKey(key, TRUE);
    ASSERT_GT(item, 0) << key;
    tree->ExpandAncestors(item);
    tree->EnsureVisible(item);
    tree->Invalidate(FALSE);
    tree->UpdateWindow();
    for (int row = 0; row < tree->GetRowCount(); ++row) {
      const QV_TREEROW* r = tree->GetRow(row);
      if (!r || r->nItem != item - 1) continue;
      const POINT at = qv::testkit::client_point(tree->GetSafeHwnd(), r->rcLabel.left + 6, r->rcLabel.CenterPoint().y);
      qv::testkit::click(at.x, at.y);
      return;
    }
    FAIL() << key << " has no row";
  }

  IQVContentServer* m_server = nullptr;
  CQVNavPanes* panes = nullptr;
};

// "cœur" fills every band, with the homonym page and the full-text hits in
// the first: seven buttons in the sample skin's pictures, the first band
// open with the headword.
TEST_F(BaseTest, HeartShowsEveryBand) {
  CQVSearchClient& client = m_frame->m_client;
  client.Search("c\x9Cur", CQVSearchClient::kSimple, 0);
  panes->ShowResults(client.GetResultArray());
  Pump();
  CQVResultView* view = panes->GetResultView();
  CQVResultList* list = panes->GetResultsList();
  ASSERT_EQ(view->GetButtonCount(), 7);
  for (int k = 0; k < 7; ++k) {
    CString caption;
    view->GetButton(k)->GetWindowText(caption);
    CString band;
    band.LoadString(61501 + static_cast<UINT>(k));
    EXPECT_EQ(caption, band) << k;
  }
  const Strings lines = Lines(*list);
  CString homonyms, text;
  homonyms.LoadString(61507);
  text.LoadString(61508);
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("10:1:     " + std::string(homonyms)));
  EXPECT_TRUE(has("10:1:     " + std::string(text)));
  EXPECT_EQ(list->GetOpenGroup(), 0);
  EXPECT_EQ(lines[1], "0:2:C\x9Cur (anatomie)");
  // Every line's record: the placeholder at titles, the document at others.
  CQVDocRefArray& results = client.GetResultArray();
  ASSERT_EQ(results.GetSize(), list->GetItemCount());
  for (int i = 0; i < list->GetItemCount(); ++i) {
    CQVDocRef record;
    EXPECT_EQ(client.GetResult(i, &record) != FALSE, list->GetItem(i)->GetKind() < 4) << i;
  }

  // Pixels: the open band's button shows the open picture, the others the
  // list button's, the first its own; the band under the open button and
  // the list's margin take the control colour.
  auto picture = [&](const char* file, int y) {
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(
        nullptr, (std::string(kGui) + "skins\\d\xE9" "faut\\" + file).c_str(), IMAGE_BITMAP, 0, 0,
        LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    EXPECT_NE(bmp, nullptr) << file;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    const COLORREF c = GetPixel(dc, 100, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    return c;
  };
  const HWND hView = view->GetSafeHwnd();
  SaveScreenshot("heart.png");
  EXPECT_EQ(qv::testkit::client_pixel(hView, 230, 10), picture("flechelistdownFond.bmp", 10));
  EXPECT_EQ(qv::testkit::client_pixel(hView, 230, 400 - 20 + 10), picture("boutonlistnor.bmp", 10));
  const COLORREF control = m_frame->m_skin.GetColor(32);
  EXPECT_EQ(qv::testkit::client_pixel(hView, 230, 22), control);
  CRect listClient;
  list->GetClientRect(&listClient);
  EXPECT_EQ(qv::testkit::client_pixel(list->GetSafeHwnd(), listClient.right - 4, 3), control);
  // Opening the last band: the first button's own picture.
  view->OnResultGroup(CQVResultView::kFirstButtonId + 6);
  Pump();
  EXPECT_EQ(qv::testkit::client_pixel(hView, 230, 10), picture("boutonlistpremnor.bmp", 10));
  EXPECT_EQ(qv::testkit::client_pixel(hView, 230, 6 * 20 + 10), picture("flechelistdownFond.bmp", 10));
}

// A click on a document line reaches the frame with the line's index, and
// the frame's request finds that document.
TEST_F(BaseTest, ClickOnAResultReachesTheFrame) {
  CQVSearchClient& client = m_frame->m_client;
  client.Search("c\x9Cur", CQVSearchClient::kSimple, 0);
  panes->ShowResults(client.GetResultArray());
  Pump();
  CQVResultList* list = panes->GetResultsList();
  // The second document line of the open band.
  const CQVResultItem* item = list->GetItem(2);
  ASSERT_EQ(item->GetKind(), 0);
  const CRect r = item->GetRect();
  const POINT at = qv::testkit::client_point(list->GetSafeHwnd(), r.left + 40, r.top + 8 - list->GetScrollOffset());
  qv::testkit::click(at.x, at.y);
  ASSERT_EQ(m_frame->m_notes.size(), 1u);
  EXPECT_EQ(m_frame->m_notes[0].id, 146u);
  EXPECT_EQ(m_frame->m_notes[0].code, NM_CLICK);
  CQVDocRef record;
  ASSERT_TRUE(client.GetResult(m_frame->m_notes[0].extra, &record));
  EXPECT_EQ(m_frame->m_notes[0].extra, 2);
  CString shown;
  item->GetPlainText(shown);
  EXPECT_GE(shown.Find(record.m_strTitle), 0) << std::string(shown);
}

// Each world's plan in the tree (none for the chronology, the quotations
// and the links).
TEST_F(BaseTest, SwitchingWorldsLoadsEachPlan) {
  ASSERT_TRUE(panes->SetMode(CQVNavPanes::kModeTree));
  struct World {
    int world;
    const char* plan;
    int treeWorld;
  };
  const World worlds[] = {{1, "MEDIA_DOMAINESMEDIA1.PLA", 1}, {2, "ATLAS.PLA", 0}, {3, "CHIFFRES.PLA", 3},
                          {4, nullptr, 0},  {5, nullptr, 0}, {6, "ARBRE_PERISCOLAIRE.PLA", 6},
                          {7, nullptr, 0},  {0, "CODETHEGP_THEGP.PLA", 0}};
  for (const World& w : worlds) {
    m_frame->SetWorld(w.world);
    Pump();
    CQVSkinTree* tree = panes->GetPlanTree();
    ASSERT_NE(tree, nullptr) << w.world;
    EXPECT_EQ(tree->GetItemCount(), w.plan ? PlanCount(w.plan) : 0) << w.world;
    EXPECT_GT(w.plan ? PlanCount(w.plan) : 1, 0);
    EXPECT_EQ(tree->GetWorld(), w.treeWorld) << w.world;
    EXPECT_TRUE(tree->IsWindowVisible()) << w.world;
  }
  // The media plan's leaves take their images from their keys.
  m_frame->SetWorld(1);
  CQVSkinTree* tree = panes->GetPlanTree();
  const int leaf = tree->FindItemByKey("IMG@3@4001", TRUE);
  ASSERT_GT(leaf, 0);
  EXPECT_EQ(tree->GetItemArray()[leaf - 1].nImage, 3);
}

// A branch of the content server is loaded by the first click; the second
// click on it loads nothing more.
TEST_F(BaseTest, BranchClickedTwiceIsExpandedOnce) {
  ASSERT_TRUE(panes->SetMode(CQVNavPanes::kModeTree));
  CQVSkinTree* tree = panes->GetPlanTree();
  const int planItems = tree->GetItemCount();
  ClickTreeItem("THEGP_CARDIO");
  const int node = tree->FindItemByKey("THEGP_CARDIO", TRUE);
  const int loaded = tree->GetItemCount();
  EXPECT_GT(loaded, planItems);
  EXPECT_TRUE(tree->IsLoaded(node));
  EXPECT_EQ(panes->GetLastNode(), node);
  EXPECT_EQ(panes->GetRefs().GetSize(), loaded - planItems);
  const size_t statuses = m_frame->m_statuses.size();
  ClickTreeItem("THEGP_CARDIO");
  EXPECT_EQ(tree->GetItemCount(), loaded);
  EXPECT_EQ(panes->GetRefs().GetSize(), loaded - planItems);
  // No second look-up: no loading status either.
  for (size_t i = statuses; i < m_frame->m_statuses.size(); ++i) EXPECT_NE(m_frame->m_statuses[i], V2_ISLOADING);
  EXPECT_TRUE(m_frame->m_notes.empty());

  // A document of the loaded branch goes to the frame with world 0, and the
  // selection gives its record.
  const int child = tree->GetChildItem(node);
  ASSERT_GT(child, 0);
  ClickTreeItem(tree->GetItemKey(child));
  ASSERT_EQ(m_frame->m_notes.size(), 1u);
  EXPECT_EQ(m_frame->m_notes[0].id, 145u);
  EXPECT_EQ(m_frame->m_notes[0].extra, 0);
  void* data = nullptr;
  EXPECT_EQ(panes->GetSelection(&data), child);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(static_cast<CQVDocRef*>(data)->m_strTitle, CString(tree->GetItemText(child)));

  // A document leaf of the plan file has no record: nothing is sent.
  ClickTreeItem("ID1050");
  EXPECT_EQ(m_frame->m_notes.size(), 1u);
  EXPECT_EQ(panes->GetSelection(&data), -1);
  EXPECT_EQ(data, nullptr);
}

// In the school tree a map leaf is a document; the table leaf names a page
// of the table container, which the frame opens.
TEST_F(BaseTest, SchoolTreeLeavesOpenDocumentsAndTables) {
  ASSERT_TRUE(panes->SetMode(CQVNavPanes::kModeTree));
  m_frame->SetWorld(6);
  Pump();
  ClickTreeItem("CART@6@5010");
  ASSERT_EQ(m_frame->m_notes.size(), 1u);
  EXPECT_EQ(m_frame->m_notes[0].id, 145u);
  EXPECT_EQ(m_frame->m_notes[0].extra, 6);
  void* data = nullptr;
  EXPECT_EQ(panes->GetSelection(&data), -1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(static_cast<CQVDocRef*>(data)->m_nIDL, 5010);

  ClickTreeItem("TAB@2@calendrier_vaccinal");
  EXPECT_EQ(m_frame->m_pending, (Strings{"TABLEAU|calendrier_vaccinal.htm"}));
  EXPECT_EQ(m_frame->m_nTableRequests, 1);
  EXPECT_EQ(m_frame->m_notes.size(), 1u);
}

// The plan tree's notification as the tree sends it, with its world field.
LRESULT SendTreeNote(CQVSkinTree* tree, CWnd* to, int code) {
  QV_TREE_NOTIFY note{};
  note.hdr.hwndFrom = tree->GetSafeHwnd();
  note.hdr.idFrom = 145;
  note.hdr.code = static_cast<UINT>(code);
  return to->SendMessage(WM_NOTIFY, 145, reinterpret_cast<LPARAM>(&note));
}

// Enter, minimising or restoring with nothing selected: nothing happens.
TEST_F(BaseTest, TreeNotificationWithoutSelectionIsIgnored) {
  ASSERT_TRUE(panes->SetMode(CQVNavPanes::kModeTree));
  CQVSkinTree* tree = panes->GetPlanTree();
  ASSERT_EQ(tree->GetSelectedItem(), -1);
  const int items = tree->GetItemCount();
  EXPECT_EQ(SendTreeNote(tree, panes->GetResultView(), NM_RETURN), 0);
  EXPECT_EQ(tree->GetItemCount(), items);
  EXPECT_TRUE(m_frame->m_notes.empty());
  EXPECT_EQ(panes->GetLastNode(), 1);
  void* data = reinterpret_cast<void*>(1);
  EXPECT_EQ(panes->GetSelection(&data), -1);
  EXPECT_EQ(data, nullptr);
}

// A table named by a plan key becomes a file of the cache: a key that names
// a folder opens nothing.
TEST_F(BaseTest, TableNameNeverNamesAFolder) {
  ASSERT_TRUE(panes->SetMode(CQVNavPanes::kModeTree));
  m_frame->SetWorld(6);
  Pump();
  CQVSkinTree* tree = panes->GetPlanTree();
  const int tables = tree->FindItemByKey("PERI_TABLEAUX", TRUE);
  ASSERT_GT(tables, 0);
  for (const char* key : {"TAB@2@..\\..\\vorna", "TAB@2@sub/page", "TAB@2@C:page", "TAB@2@"}) {
    tree->BeginInsert(1, tables, TRUE);
    const int item = tree->InsertChild("Page", -1, -1, 0, key);
    ASSERT_GT(item, 0) << key;
    tree->SelectItem(item);
    SendTreeNote(tree, panes->GetResultView(), NM_RCLICK);
    EXPECT_TRUE(m_frame->m_pending.empty()) << key;
    EXPECT_EQ(m_frame->m_nTableRequests, 0) << key;
  }
}

// The figures world makes its leaves' records without asking the server.
TEST_F(BaseTest, FiguresLeafMakesItsRecord) {
  ASSERT_TRUE(panes->SetMode(CQVNavPanes::kModeTree));
  m_frame->SetWorld(3);
  Pump();
  ClickTreeItem("P01_1@2@3001");
  ASSERT_EQ(m_frame->m_notes.size(), 1u);
  EXPECT_EQ(m_frame->m_notes[0].extra, 3);
  void* data = nullptr;
  panes->GetSelection(&data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(static_cast<CQVDocRef*>(data)->m_nIdArticle, 3001);
  EXPECT_EQ(static_cast<CQVDocRef*>(data)->m_nBase, m_frame->GetTypeId(19));
}

}  // namespace
}  // namespace qv::panes::test
