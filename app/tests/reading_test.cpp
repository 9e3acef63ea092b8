// The reading road over a copy of the sample installation, started as the
// program starts it: a search in the mode bar, the grouped results, a click
// that shows the article and writes a history entry, back and forward, the
// command lines, the spelling list, the hypertext pop-up and the light
// viewer, each ending through the message the frame posts to itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CQVMainFrame.h"
#include "app/QVInstallValues.h"
#include "archive/writer/ContainerWriter.h"
#include "bars/CQVStatusPane.h"
#include "bars/CQVTabCtrl.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "display/CQVListDialog.h"
#include "display/CQVPopupFrame.h"
#include "display/CQVRendererPopup.h"
#include "docref/QVDocRef.h"
#include "kernel/processapi.h"
#include "mfc/CCmdUI.h"
#include "navcontrols/CQVOutline.h"
#include "navcontrols/CQVOutlineItem.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVMapDocView.h"
#include "panes/CQVNavPanes.h"
#include "panes/CQVResultView.h"
#include "registry/COXRegistry.h"
#include "search/CQVSearchClient.h"
#include "shell/common/QVConstants.h"
#include "startup_fixture.h"
#include "testkit/testkit.h"
#include "textview/CQVTextView.h"

namespace fs = std::filesystem;
using namespace qv::app::test;

namespace {

const char kHeart[] = "c\x9Cur";

class ReadingTest : public MainFrameFixture {
 protected:
  CQVResultList* Results() const { return Frame()->GetViewContainer()->GetNavPanes()->GetResultsList(); }

  // The query typed in the mode bar's field, then the search command.
  void Search(const char* query, int scope = 0) {
    Frame()->SetSearchText(query);
    Frame()->GetModeBar().SetSearchScope(scope);
    Frame()->SendMessage(WM_COMMAND, 1000);
    qv::testkit::run_until_idle();
  }
  // The first result row that is a document (the groups' headers are not).
  int FirstDocument() const {
    CQVDocRef ref;
    for (int i = 0; i < Client()->GetResultArray().GetSize(); ++i)
      if (Client()->GetResult(i, &ref)) return i;
    return -1;
  }
  // A click on a result row as the list sends it.
  void Open(int index) {
    ASSERT_NE(nullptr, Results());
    ASSERT_TRUE(Results()->SetCurSel(index, TRUE));
    qv::testkit::run_until_idle();
  }
  static void SetPreferences(std::vector<BYTE> bytes) {
    COXRegistry key;
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ | KEY_WRITE));
    ASSERT_TRUE(key.SetBinaryValue(QV_VAL_PREFERENCES, bytes.data(), static_cast<DWORD>(bytes.size())));
  }
  // The list dialogs that open, answered in turn: a row number to pick,
  // 0 to close the list.
  void AnswerLists(std::deque<int> answers) {
    m_answers = std::move(answers);
    m_lists.clear();
    qv::testkit::on_modal_idle([this] {
      CWnd* wnd = CWnd::FromHandlePermanent(::GetActiveWindow());
      auto* list = dynamic_cast<CQVListDialog*>(wnd);
      if (!list) return;
      CQVCheckList& rows = list->GetList();
      const int answer = m_answers.empty() ? 0 : m_answers.front();
      if (answer > 0) {
        const RECT* r = rows.GetRowRect(answer - 1);
        if (!r) {
          rows.Invalidate();
          rows.UpdateWindow();
          r = rows.GetRowRect(answer - 1);
        }
        if (!r) return;
        m_lists.push_back(std::string(list->GetTitle()));
        m_answers.pop_front();
        const POINT at = qv::testkit::client_point(rows.GetSafeHwnd(), r->left + 20, (r->top + r->bottom) / 2);
        qv::testkit::click(at.x, at.y);
        return;
      }
      m_lists.push_back(std::string(list->GetTitle()));
      if (!m_answers.empty()) m_answers.pop_front();
      list->PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
  }

  std::deque<int> m_answers;
  std::vector<std::string> m_lists;
};

// "cœur" and Enter: the grouped results in the left panel; a click shows
// the article with the query's analysed form for its highlighting, the
// title of world 0, the status ready and one history entry; a second
// click a second entry; back and forward replay them.
TEST_F(ReadingTest, SearchOpenBackAndForward) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  ASSERT_NE(nullptr, frame);
  frame->GetModeBar().GetSearchField().SetFocus();
  qv::testkit::type_text(kHeart);
  qv::testkit::press_key(VK_RETURN);
  qv::testkit::run_until_idle();
  ASSERT_GT(Client()->GetResultArray().GetSize(), 2);
  ASSERT_NE(nullptr, Results());
  EXPECT_TRUE(Results()->IsGrouped());
  EXPECT_GT(Results()->GetItemCount(), 0);
  EXPECT_TRUE(Results()->IsWindowVisible());
  EXPECT_EQ(0, frame->GetModeBar().GetWorld());

  const int firstRow = FirstDocument();
  CQVDocRef first;
  ASSERT_TRUE(Client()->GetResult(firstRow, &first));
  Open(firstRow);
  CQVHabView* view = frame->GetViewContainer()->GetHabView();
  EXPECT_NE(nullptr, view->GetRenderer());
  EXPECT_TRUE(frame->IsDisplayReady()) << "the view's display-ended notice came";
  EXPECT_EQ(0, frame->GetAnalysedForm2().Find(kHeart)) << "the form the renderer highlights";
  CString world0;
  world0.LoadString(61301);
  EXPECT_EQ(world0, frame->GetTitleBandText());
  CString ready;
  ready.LoadString(61702);
  ASSERT_NE(nullptr, frame->GetStatusBar().GetPaneRecord(0));
  EXPECT_EQ(ready, frame->GetStatusBar().GetPaneRecord(0)->m_strText);
  ASSERT_EQ(1, frame->GetHistory().GetNames().GetSize());
  const CString firstFile = frame->GetHistory().GetFile();
  // The panel beside it: the associated documents shown, and the plan tab
  // with the article's headings (title, its anchor and three sections).
  CQVMapDocView* map = frame->GetViewContainer()->GetNavPanes()->GetMapDocView();
  ASSERT_NE(nullptr, map->GetAssocList());
  EXPECT_GT(map->GetAssocList()->GetItemCount(), 0);
  ASSERT_NE(nullptr, map->GetOutline());
  EXPECT_EQ(5, map->GetOutline()->GetItemCount()) << "the plan the renderer handed over";
  EXPECT_EQ("s1001_1", map->GetOutline()->GetItem(2)->GetAnchor());
  ASSERT_NE(nullptr, map->GetTabCtrl());
  EXPECT_TRUE(map->GetTabCtrl()->IsTabEnabled(1));
  EXPECT_EQ(1, map->GetCurrentTab()) << "the associated documents stay in front";
  EXPECT_TRUE(fs::exists(m_prefix->host(std::string(firstFile))));

  // The first row of another group.
  int other = -1;
  for (int i = firstRow + 1; i < Client()->GetResultArray().GetSize() && other < 0; ++i) {
    CQVDocRef ref;
    if (Client()->GetResult(i, &ref) && ref.m_nIdArticle != first.m_nIdArticle) other = i;
  }
  ASSERT_GT(other, 0);
  {
    // The panel is cleared for the new document and filled again by its
    // renderer: its list and its tabs are painted once, filled, never empty
    // in between.
    qv::testkit::MessageSpy spy;
    spy.watch(map->GetAssocList()->GetSafeHwnd());
    spy.watch(map->GetTabCtrl()->GetSafeHwnd());
    Open(other);
    int listPaints = 0, tabPaints = 0;
    for (const qv::testkit::Recorded& r : spy.messages()) {
      if (r.message != WM_PAINT) continue;
      listPaints += r.hwnd == map->GetAssocList()->GetSafeHwnd();
      tabPaints += r.hwnd == map->GetTabCtrl()->GetSafeHwnd();
    }
    EXPECT_EQ(1, listPaints) << spy.dump();
    EXPECT_EQ(1, tabPaints) << spy.dump();
    EXPECT_GT(map->GetAssocList()->GetItemCount(), 0);
  }
  ASSERT_EQ(2, frame->GetHistory().GetNames().GetSize());
  EXPECT_EQ(1, frame->GetHistory().GetCurrent());

  frame->SendMessage(WM_COMMAND, 1010);
  qv::testkit::run_until_idle();
  EXPECT_EQ(0, frame->GetHistory().GetCurrent());
  EXPECT_EQ(firstFile, frame->GetHistory().GetFile());
  EXPECT_NE(nullptr, view->GetRenderer());
  EXPECT_EQ(2, frame->GetHistory().GetNames().GetSize()) << "a replay adds no entry";
  EXPECT_FALSE(frame->GetHistoryBar().GetForwardButton().GetSafeHwnd() == nullptr);

  // After back, adding a favourite offers the entry shown (the name dialog
  // is closed here).
  g_strLastHistoryFile = "";
  qv::testkit::on_modal_idle([] { ::PostMessageA(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
  frame->SendMessage(WM_COMMAND, 1015);
  qv::testkit::on_modal_idle(nullptr);
  EXPECT_EQ(firstFile, g_strLastHistoryFile);

  frame->SendMessage(WM_COMMAND, 1011);
  qv::testkit::run_until_idle();
  EXPECT_EQ(1, frame->GetHistory().GetCurrent());
}

// A list notice with code -1 still shows the document but records nothing,
// and the frame goes back to the world's home.
// The wheel turns what lies under the pointer: the results list when the
// pointer is over it; a turn over the caption reaches no list.
TEST_F(ReadingTest, TheWheelTurnsWhatLiesUnderThePointer) {
  ASSERT_TRUE(Start());
  Search(kHeart);
  CQVResultList* list = Results();
  ASSERT_NE(nullptr, list);
  // A short list, so that the results overflow it.
  CRect rect;
  list->GetWindowRect(&rect);
  list->SetWindowPos(nullptr, 0, 0, rect.Width(), 40, SWP_NOMOVE | SWP_NOZORDER);
  qv::testkit::run_until_idle();
  list->GetWindowRect(&rect);
  ASSERT_EQ(0, list->GetScrollOffset());

  CRect frame;
  Frame()->GetWindowRect(&frame);
  const CPoint caption(frame.CenterPoint().x, frame.top + 8);
  Frame()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(caption.x, caption.y));
  EXPECT_EQ(0, list->GetScrollOffset()) << "a turn over the caption";

  // The side panel may be slid in: a point of the list that shows.
  const CPoint inside(rect.right - 4, rect.CenterPoint().y);
  Frame()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(inside.x, inside.y));
  EXPECT_EQ(30, list->GetScrollOffset()) << "one notch down over the list";
  Frame()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(inside.x, inside.y));
  EXPECT_EQ(0, list->GetScrollOffset()) << "and back up";
}

TEST_F(ReadingTest, ClickWithoutRecordGoesHome) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  Search(kHeart);
  ASSERT_GT(Results()->GetItemCount(), 0);
  QV_RESULTLIST_NOTIFY record{};
  record.hdr = {Results()->GetSafeHwnd(), 146, static_cast<UINT>(-1)};
  record.nSelection = FirstDocument();
  frame->SendMessage(WM_NOTIFY, 146, reinterpret_cast<LPARAM>(&record));
  qv::testkit::run_until_idle();
  EXPECT_EQ(0, frame->GetHistory().GetNames().GetSize());
  EXPECT_EQ(CString(""), frame->GetTitleBandTitle());
}

// The command lines: empty, a word, "word|4", "word|-1", "|" alone, a world
// beyond 7 (world 0), "-f" with a favourite and with a path, and a second
// start's hand-over with "|6".
TEST_F(ReadingTest, CommandLines) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  CQVModeBar& bar = frame->GetModeBar();
  struct Case {
    const char* line;
    int result;
    int world;
    const char* query;
  };
  const Case cases[] = {
      {"", 0, 0, nullptr},          {"coeur", 1, 0, "coeur"}, {"1928|4", 1, 4, "1928"},
      {"coeur|-1", 1, 0, "coeur"},  {"|", 1, 0, ""},          {"coeur|9", 1, 0, "coeur"},
      {"coeur|-7", 1, 0, "coeur"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.result, frame->RunCommandLine(c.line));
    qv::testkit::run_until_idle();
    EXPECT_EQ(c.world, bar.GetWorld());
    EXPECT_EQ(0, bar.GetMode());
    if (c.query) {
      EXPECT_EQ(CString(c.query), frame->GetSearchText());
    }
  }
  frame->RunCommandLine("1928|4");
  qv::testkit::run_until_idle();
  ASSERT_GE(FirstDocument(), 0);
  CQVDocRef year;
  ASSERT_TRUE(Client()->GetResult(FirstDocument(), &year));
  EXPECT_EQ(CString("3309"), year.m_strLabel);

  // A favourite: a copy of a history entry in the favourites folder.
  frame->RunCommandLine(kHeart);
  qv::testkit::run_until_idle();
  Open(FirstDocument());
  ASSERT_GT(frame->GetHistory().GetNames().GetSize(), 0);
  const std::string favourite = std::string(frame->GetFavorites().GetFolder()) + "Coeur.2.vnx";
  fs::copy_file(m_prefix->host(std::string(frame->GetHistory().GetFile())), m_prefix->host(favourite));
  frame->RunCommandLine("");
  qv::testkit::run_until_idle();
  EXPECT_EQ(nullptr, frame->GetViewContainer()->GetHabView()->GetRenderer());
  EXPECT_EQ(1, frame->RunCommandLine("-fCoeur.2.vnx"));
  qv::testkit::run_until_idle();
  EXPECT_NE(nullptr, frame->GetViewContainer()->GetHabView()->GetRenderer());
  // A path is never followed.
  frame->RunCommandLine("");
  qv::testkit::run_until_idle();
  EXPECT_EQ(1, frame->RunCommandLine("-f..\\Favoris\\Coeur.2.vnx"));
  qv::testkit::run_until_idle();
  EXPECT_EQ(nullptr, frame->GetViewContainer()->GetHabView()->GetRenderer());

  // The hand-over: the line is read from the product key.
  WriteString(QV_KEY_PRODUCT, QV_VAL_CMD_LINE, "coeur|6");
  frame->SendMessage(WM_USER + 100);
  qv::testkit::run_until_idle();
  EXPECT_EQ(2, bar.GetMode());
  EXPECT_EQ(6, bar.GetWorld());
  EXPECT_EQ(CString("coeur"), frame->GetSearchText());
  EXPECT_TRUE(frame->GetViewContainer()->GetNavPanes()->GetResultView()->GetKeywordList() != nullptr);
}

// A misspelled full-text query opens the suggestion list: a pick corrects
// and searches; closing the list keeps the query.
TEST_F(ReadingTest, SpellingListCorrectsOrKeeps) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  // The spelling engine is found in the program's folder.
  ASSERT_TRUE(::SetCurrentDirectoryA(kProductBin));
  AnswerLists({1});
  Search("alzeimer", 2);
  ASSERT_EQ(1u, m_lists.size());
  EXPECT_EQ("alzeimer", m_lists[0]);
  EXPECT_EQ(CString("alzheimer"), frame->GetSearchText());
  EXPECT_GT(Client()->GetResultArray().GetSize(), 0);

  AnswerLists({0});
  Search("alzeimer", 2);
  ASSERT_EQ(1u, m_lists.size());
  EXPECT_EQ(CString("alzeimer"), frame->GetSearchText());
  EXPECT_EQ(0, Client()->GetResultArray().GetSize());
}

// The hypertext look-up: nothing while the preferences leave it off, or for
// a word that does not begin with a letter; otherwise the pop-up with the
// word's documents, which ends from the frame's posted message after it
// reports its close.
TEST_F(ReadingTest, HypertextPopupOpensAndEnds) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  const CString word = kHeart;
  SetPreferences({0, 0, 0, 0, 0, 0});
  EXPECT_EQ(1, frame->OnDoHypertext(&word));
  EXPECT_EQ(nullptr, frame->GetPopupFrame());
  SetPreferences({0, 1, 0, 0, 0, 0});
  const CString digit = "3coeur";
  EXPECT_EQ(1, frame->OnDoHypertext(&digit));
  EXPECT_EQ(nullptr, frame->GetPopupFrame());

  EXPECT_EQ(0, frame->OnDoHypertext(&word));
  qv::testkit::run_until_idle();
  CQVPopupFrame* popup = frame->GetPopupFrame();
  ASSERT_NE(nullptr, popup);
  EXPECT_TRUE(popup->IsWindowVisible());
  EXPECT_GT(popup->GetContent()->GetReferences().GetSize(), 0);
  EXPECT_EQ(word, popup->GetContent()->GetWord());

  // A second look-up reuses the window.
  frame->SendMessage(WM_COMMAND, 32770);
  qv::testkit::run_until_idle();
  EXPECT_EQ(popup, frame->GetPopupFrame());

  NMHDR closed{popup->GetSafeHwnd(), 3011, static_cast<UINT>(-1)};
  EXPECT_EQ(1, frame->SendMessage(WM_HYPERTEXT_WND, 3011, reinterpret_cast<LPARAM>(&closed)));
  EXPECT_EQ(popup, frame->GetPopupFrame()) << "not destroyed inside its own notice";
  qv::testkit::run_until_idle();
  EXPECT_EQ(nullptr, frame->GetPopupFrame());
}

// A document by id in the light viewer: refused while the previous one has
// not ended its display; open in the view records it; a close ends it from
// the posted message.
TEST_F(ReadingTest, LightViewerByIdAndOpenInView) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  Search(kHeart);
  CQVDocRef first;
  ASSERT_TRUE(Client()->GetResult(FirstDocument(), &first));

  // The article in the view first: the light viewer inherits its sound
  // flags, not the home movie's.
  Open(FirstDocument());
  const int entries = static_cast<int>(frame->GetHistory().GetNames().GetSize());
  // Another document goes to the light viewer.
  for (int i = FirstDocument() + 1; i < Client()->GetResultArray().GetSize(); ++i) {
    CQVDocRef ref;
    if (Client()->GetResult(i, &ref) && ref.m_nIdArticle != first.m_nIdArticle) {
      first = ref;
      break;
    }
  }
  frame->SendMessage(WM_POPUPWITHIDL, static_cast<WPARAM>(first.m_nIDL), 0);
  qv::testkit::run_until_idle();
  CQVHabLight* light = frame->GetLightViewer();
  ASSERT_NE(nullptr, light);
  EXPECT_TRUE(light->IsWindowVisible());
  EXPECT_TRUE(frame->IsLightReady());

  NMHDR open{light->GetSafeHwnd(), 3000, 1};
  frame->SendMessage(WM_NOTIFY, 3000, reinterpret_cast<LPARAM>(&open));
  qv::testkit::run_until_idle();
  EXPECT_EQ(nullptr, frame->GetLightViewer());
  EXPECT_NE(nullptr, frame->GetViewContainer()->GetHabView()->GetRenderer());
  EXPECT_EQ(entries + 1, frame->GetHistory().GetNames().GetSize());

  frame->SendMessage(WM_POPUPWITHIDL, static_cast<WPARAM>(first.m_nIDL), 0);
  qv::testkit::run_until_idle();
  light = frame->GetLightViewer();
  ASSERT_NE(nullptr, light);
  NMHDR closed{light->GetSafeHwnd(), 3000, static_cast<UINT>(-1)};
  frame->SendMessage(WM_NOTIFY, 3000, reinterpret_cast<LPARAM>(&closed));
  EXPECT_EQ(light, frame->GetLightViewer());
  qv::testkit::run_until_idle();
  EXPECT_EQ(nullptr, frame->GetLightViewer());

  // GetDef asks the definition of a document that exists only.
  EXPECT_TRUE(frame->GetDef(first.m_nIDL, 0, FALSE));
  EXPECT_FALSE(frame->GetDef(-5, 0, FALSE));
}

// The article's text view (the word renderer's window in the view).
CQVTextView* ArticleText(CWnd* view) {
  CQVTextView* found = nullptr;
  ::EnumChildWindows(
      view->GetSafeHwnd(),
      [](HWND h, LPARAM out) -> BOOL {
        auto* text = dynamic_cast<CQVTextView*>(CWnd::FromHandlePermanent(h));
        if (text && ::IsWindowVisible(h)) *reinterpret_cast<CQVTextView**>(out) = text;
        return text ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The first point of the text view's client area over an object of that
// kind (3 a word, 4 a link) whose text is the given one.
bool FindObject(CQVTextView* text, int kind, const char* object, POINT* at) {
  RECT rc{};
  text->GetClientRect(&rc);
  HDC dc = ::GetDC(nullptr);
  bool found = false;
  for (int y = rc.top + 2; y < rc.bottom && !found; y += 4) {
    for (int x = rc.left + 2; x < rc.right && !found; x += 4) {
      BSTR got = nullptr;
      int k = 0, pos = 0;
      if (text->GetObjectAt(dc, x, y, &got, &k, &pos) == 0 && k == kind && CString(got) == object) {
        *at = POINT{x + 2, y + 2};
        found = true;
      }
      ::SysFreeString(got);
    }
  }
  ::ReleaseDC(nullptr, dc);
  return found;
}

// In the article, a click on the link "poumons" shows its document in the
// light viewer; a double-click on a word looks it up in the pop-up.
TEST_F(ReadingTest, ALinkOpensTheLightViewerAndADoubleClickedWordThePopup) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  Search(kHeart);
  Open(FirstDocument());
  CQVTextView* text = ArticleText(frame->GetViewContainer()->GetHabView());
  ASSERT_NE(nullptr, text);
  POINT link{};
  ASSERT_TRUE(FindObject(text, 4, "1012", &link)) << "the link of the first paragraph";
  const POINT linkOnScreen = qv::testkit::client_point(text->GetSafeHwnd(), link.x, link.y);
  qv::testkit::click(linkOnScreen.x, linkOnScreen.y);
  qv::testkit::run_until_idle();
  CQVHabLight* light = frame->GetLightViewer();
  ASSERT_NE(nullptr, light);
  EXPECT_TRUE(light->IsWindowVisible());

  POINT word{};
  ASSERT_TRUE(FindObject(text, 3, "thorax", &word));
  const POINT wordOnScreen = qv::testkit::client_point(text->GetSafeHwnd(), word.x, word.y);
  qv::testkit::double_click(wordOnScreen.x, wordOnScreen.y);
  qv::testkit::run_until_idle();
  CQVPopupFrame* popup = frame->GetPopupFrame();
  ASSERT_NE(nullptr, popup);
  EXPECT_TRUE(popup->IsWindowVisible());
  EXPECT_EQ(CString("thorax"), popup->GetContent()->GetWord());
}

}  // namespace

namespace {

// The basket: nothing to collect on the home movie; two collections of the
// shown article in the same second give two RTF files and two list lines,
// a title's line breaks kept out of the list.
TEST_F(ReadingTest, CollectingTwiceWritesTwoFilesAndTwoLines) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  EXPECT_EQ(0, frame->SendMessage(WM_CANCOLLECTITEM));
  Search(kHeart);
  Open(FirstDocument());
  ASSERT_NE(nullptr, frame->GetViewContainer()->GetHabView()->GetRenderer());
  EXPECT_EQ(1, frame->SendMessage(WM_CANCOLLECTITEM));

  frame->GetTitleBand().SetTitle("<B>C\x9Cur</B>\r\n(anatomie)");
  EXPECT_EQ(1, frame->SendMessage(WM_COLLECTITEM));
  EXPECT_EQ(1, frame->SendMessage(WM_COLLECTITEM));
  qv::testkit::run_until_idle();

  const std::string documents = ReadString(QV_KEY_PRODUCT, QV_VAL_DOCUMENTS_PATH);
  ASSERT_FALSE(documents.empty());
  const fs::path basket = m_prefix->host(documents + (documents.back() == '\\' ? "" : "\\") + "Panier\\liste.txt");
  std::ifstream in(basket, std::ios::binary);
  ASSERT_TRUE(in.good()) << basket;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(2u, lines.size());
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ('\r', line.back()) << "lines end with CR LF";
    const std::string body = line.substr(0, line.size() - 1);
    const size_t first = body.find('|'), second = body.find('|', first + 1);
    ASSERT_NE(std::string::npos, second) << body;
    names.push_back(body.substr(0, first));
    EXPECT_EQ("0", body.substr(first + 1, second - first - 1));
    EXPECT_EQ("<B>C\x9Cur</B>  (anatomie)", body.substr(second + 1));
    EXPECT_TRUE(fs::exists(basket.parent_path() / names.back())) << names.back();
  }
  EXPECT_NE(names[0], names[1]);
}

}  // namespace

namespace {

// The enabling rules, per state: the home movie, one document, two
// documents, after back, and world 6.
TEST_F(ReadingTest, EnablingTableByState) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  struct Probe : CCmdUI {
    BOOL enabled = TRUE;
    void Enable(BOOL on) override { enabled = on; }
  };
  auto enabled = [frame](UINT id) {
    Probe probe;
    probe.m_nID = id;
    EXPECT_TRUE(frame->OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &probe, nullptr));
    return probe.enabled == TRUE;
  };
  const UINT ids[] = {1000, 1010, 1011, 1013, 32720, 1015, 32750, 32752, 32760, 3014};
  auto state = [&] {
    std::string bits;
    for (UINT id : ids) bits += enabled(id) ? '1' : '0';
    return bits;
  };
  // Order: search, back, forward, print, copy, favourite x3, tutorial, full text.
  EXPECT_EQ("1000000011", state()) << "home movie";
  Search(kHeart);
  const int firstRow = FirstDocument();
  Open(firstRow);
  EXPECT_EQ("1001111111", state()) << "one document";
  int other = -1;
  CQVDocRef first, ref;
  ASSERT_TRUE(Client()->GetResult(firstRow, &first));
  for (int i = firstRow + 1; i < Client()->GetResultArray().GetSize() && other < 0; ++i)
    if (Client()->GetResult(i, &ref) && ref.m_nIdArticle != first.m_nIdArticle) other = i;
  ASSERT_GT(other, 0);
  Open(other);
  EXPECT_EQ("1101111111", state()) << "two documents";
  frame->SendMessage(WM_COMMAND, 1010);
  qv::testkit::run_until_idle();
  EXPECT_EQ("1011111111", state()) << "after back";
  frame->RunCommandLine("coeur|6");
  qv::testkit::run_until_idle();
  EXPECT_EQ('0', state()[8]) << "no tutorial in world 6";
  EXPECT_EQ('0', state()[9]) << "no full text in world 6";
}

}  // namespace

namespace {

// The converter and the conjugation open in a light viewer, one replacing
// the other, ready at once.
// The tutorial of the current world (the sample's player with the world's
// topic file), and the quiz: shown over the view with its title, it greys
// the tutorial and leaves the mode bar without a world, its search field
// disabled.
TEST_F(ReadingTest, TheTutorialOfTheWorldAndTheQuiz) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  qv::process::Recorder recorder;
  const std::string bin(g_strBinPath);
  const struct {
    UINT command;  // the world command run first (0: none)
    const char* topic;
  } cases[] = {{0, "hlpart"}, {1021, "hlpchr"}, {1024, "hlpsit"}};
  for (const auto& c : cases) {
    if (c.command) frame->SendMessage(WM_COMMAND, c.command);
    qv::testkit::run_until_idle();
    const size_t before = recorder.requests().size();
    frame->SendMessage(WM_COMMAND, 32760);
    ASSERT_EQ(recorder.requests().size(), before + 1) << c.topic;
    const qv::process::LaunchRequest run = recorder.requests().back();
    EXPECT_EQ(run.windows_program, bin + "demo32.exe");
    EXPECT_EQ(run.args, std::vector<std::string>{bin + c.topic + ".dbd"});
  }
  frame->SendMessage(WM_COMMAND, 32712);
  qv::testkit::run_until_idle();
  EXPECT_TRUE(CQVMainFrame::IsQuizShown());
  EXPECT_EQ(CString("Quiz"), frame->GetTitleBand().GetText());
  EXPECT_EQ(-1, frame->GetModeBar().GetWorld());
  EXPECT_FALSE(frame->GetModeBar().GetSearchField().IsWindowEnabled());
  struct Probe : CCmdUI {
    BOOL enabled = TRUE;
    void Enable(BOOL on) override { enabled = on; }
  } probe;
  probe.m_nID = 32760;
  frame->OnCmdMsg(32760, static_cast<int>(CN_UPDATE_COMMAND_UI), &probe, nullptr);
  EXPECT_FALSE(probe.enabled);
  // Without a world the command starts nothing.
  const size_t before = recorder.requests().size();
  frame->SendMessage(WM_COMMAND, 32760);
  EXPECT_EQ(recorder.requests().size(), before);
  // A world again leaves the quiz.
  frame->SendMessage(WM_COMMAND, 1017);
  qv::testkit::run_until_idle();
  EXPECT_FALSE(CQVMainFrame::IsQuizShown());
}

TEST_F(ReadingTest, ConverterAndConjugationInTheLightViewer) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  frame->SendMessage(WM_COMMAND, 32742);
  qv::testkit::run_until_idle();
  CQVHabLight* converter = frame->GetLightViewer();
  ASSERT_NE(nullptr, converter);
  EXPECT_TRUE(converter->IsWindowVisible());
  EXPECT_NE(nullptr, converter->GetRenderer());
  EXPECT_TRUE(frame->IsLightReady());

  frame->SetPendingDocument("CONVERTISSEUR", "12 km");
  frame->SendMessage(WM_OPENCONVERTER);
  qv::testkit::run_until_idle();
  ASSERT_NE(nullptr, frame->GetLightViewer());
  EXPECT_NE(nullptr, frame->GetLightViewer()->GetRenderer());

  frame->SendMessage(WM_COMMAND, 32772);
  qv::testkit::run_until_idle();
  ASSERT_NE(nullptr, frame->GetLightViewer());
  EXPECT_TRUE(frame->GetLightViewer()->IsWindowVisible());
  EXPECT_NE(nullptr, frame->GetLightViewer()->GetRenderer());
}

}  // namespace

namespace {

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A zip block of one stored entry, then the table stream: its length first.
std::string TableStream(const std::string& page, int32_t declared = -1) {
  std::string zip = "PK\x03\x04";
  auto put16 = [&zip](uint16_t v) { zip.append(reinterpret_cast<const char*>(&v), 2); };
  auto put32 = [&zip](uint32_t v) { zip.append(reinterpret_cast<const char*>(&v), 4); };
  put16(20);
  put16(0);
  put16(0);
  put16(0);
  put16(0);
  put32(Crc32(page));
  put32(static_cast<uint32_t>(page.size()));
  put32(static_cast<uint32_t>(page.size()));
  put16(5);
  put16(0);
  zip += "t.htm" + page;
  std::string stream;
  qv::archive::PutI32(stream, declared < 0 ? static_cast<int32_t>(zip.size()) : declared);
  return stream + zip;
}

// Tables: extracted once into the cache and shown; a length beyond its
// stream, a damaged block or a name with a path write nothing.
TEST_F(ReadingTest, TablesExtractedOnceAndCheckedFirst) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  const std::string page = "<html><body><table><tr><td>Os</td><td>206</td></tr></table></body></html>";
  std::string damaged = TableStream(page);
  damaged[damaged.size() - 3] ^= 0x55;  // the CRC no longer matches
  std::string container;
  ASSERT_TRUE(qv::archive::BuildContainer({{"SQUELETTE.HTM", TableStream(page)},
                                           {"LONG.HTM", TableStream(page, 1 << 30)},
                                           {"DAMAGED.HTM", damaged},
                                           {"..\\X.HTM", TableStream(page)}},
                                          {}, container));
  const std::string data = kDataPath;
  m_prefix->write(data + "gui\\tableaux\\tableaux.qv", container);
  const fs::path cache = m_prefix->host(data + "cache\\x").parent_path();

  frame->SetPendingDocument("TABLEAU", "squelette.htm");
  frame->SendMessage(WM_OPENTABLEAU, FALSE);
  qv::testkit::run_until_idle();
  ASSERT_TRUE(fs::exists(cache / "SQUELETTE.HTM"));
  EXPECT_EQ(page, m_prefix->read(data + "cache\\SQUELETTE.HTM"));
  EXPECT_NE(nullptr, frame->GetViewContainer()->GetHabView()->GetRenderer());
  // The second opening reads the cache: a mark put in it stays.
  m_prefix->write(data + "cache\\SQUELETTE.HTM", page + "<!-- cache -->");
  frame->SendMessage(WM_OPENTABLEAU, TRUE);
  qv::testkit::run_until_idle();
  EXPECT_EQ(page + "<!-- cache -->", m_prefix->read(data + "cache\\SQUELETTE.HTM"));
  ASSERT_NE(nullptr, frame->GetLightViewer());
  EXPECT_TRUE(frame->GetLightViewer()->IsWindowVisible());

  for (const char* name : {"long.htm", "damaged.htm", "..\\x.htm", "missing.htm"}) {
    SCOPED_TRACE(name);
    frame->SetPendingDocument("TABLEAU", name);
    EXPECT_EQ(CString(), frame->ExtractTable(name));
  }
  EXPECT_FALSE(fs::exists(cache / "LONG.HTM"));
  EXPECT_FALSE(fs::exists(cache / "DAMAGED.HTM"));
  EXPECT_FALSE(fs::exists(cache.parent_path() / "X.HTM"));
}

}  // namespace
