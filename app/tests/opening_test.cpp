// The main frame's openings by id and its option, tool and help commands,
// over a copy of the sample installation started as the program starts it:
// maps and atlas pages among a document's associated documents, the opening
// by kind, the context menu, the delayed clipboard formats, the display
// options, the companion programs, the dialogs and help.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CQVMainFrame.h"
#include "app/QVInstallValues.h"
#include "dialogs/clipboard.h"
#include "display/CQVArticleExport.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "docref/QVDocRef.h"
#include "kernel/processapi.h"
#include "mfc/CMenu.h"
#include "panes/CQVNavPanes.h"
#include "registry/COXRegistry.h"
#include "search/CQVSearchClient.h"
#include "shell/dialogs/CQVFavoritesDialog.h"
#include "shell/dialogs/CQVLinkDialog.h"
#include "shell/dialogs/CQVPreferencesDialog.h"
#include "shell/common/QVConstants.h"
#include "skinwindows/CQVMessageBox.h"
#include "startup_fixture.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;
using namespace qv::app::test;

namespace {

constexpr LONG kHeartArticle = 1001;  // has a map and an atlas page among its documents
constexpr LONG kUntitled = 1099;      // has no associated documents
constexpr LONG kQuotation = 3401;

class OpeningTest : public MainFrameFixture {
 protected:
  CQVHabView* View() const { return Frame()->GetViewContainer()->GetHabView(); }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT r = Frame()->SendMessage(message, wParam, lParam);
    qv::testkit::run_until_idle();
    return r;
  }
  static CString Text(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
  }
  static void SetPreferences(std::vector<BYTE> bytes) {
    COXRegistry key;
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ | KEY_WRITE));
    ASSERT_TRUE(key.SetBinaryValue(QV_VAL_PREFERENCES, bytes.data(), static_cast<DWORD>(bytes.size())));
  }
  // Every modal window that opens is closed with the given command, and its
  // class is noted.
  void AnswerModals(UINT command) {
    m_modals.clear();
    qv::testkit::on_modal_idle([this, command] {
      HWND active = ::GetActiveWindow();
      CWnd* wnd = CWnd::FromHandlePermanent(active);
      if (!wnd || wnd == Frame()) return;
      if (dynamic_cast<CQVMessageBox*>(wnd)) m_modals.push_back("box");
      else if (dynamic_cast<CQVPreferencesDialog*>(wnd)) m_modals.push_back("preferences");
      else if (dynamic_cast<CQVFavoritesDialog*>(wnd)) m_modals.push_back("favourites");
      else if (dynamic_cast<CQVLinkDialog*>(wnd)) m_modals.push_back("links");
      else m_modals.push_back("other");
      ::PostMessageA(active, WM_COMMAND, command, 0);
    });
  }
  static std::vector<UINT> Ids(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) ids.push_back(::GetMenuItemID(menu, i));
    return ids;
  }
  static bool Has(const std::vector<UINT>& ids, UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

  std::vector<std::string> m_modals;
};

// WM_USER+470: the map among the document's associated documents in the
// central view, with the panel of associated documents and a history entry;
// with the keep-panel flag the panel's records stay; only the map and atlas
// kinds are taken, and an unknown id shows nothing.
TEST_F(OpeningTest, MapDocumentsById) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  frame->SetPendingDocument("CARTES", "");
  EXPECT_EQ(0, Send(WM_USER + 470, kHeartArticle, FALSE));
  ASSERT_NE(nullptr, View()->GetRenderer());
  EXPECT_EQ(Text(61301), frame->GetTitleBandText());
  EXPECT_EQ(1, frame->GetHistory().GetNames().GetSize());
  ASSERT_GT(Client()->GetAssocArray().GetSize(), 0);

  // Keep-panel: the records shown stay, the same objects.
  const INT_PTR kept = Client()->GetAssocArray().GetSize();
  void* first = Client()->GetAssocArray()[0];
  frame->SetPendingDocument("ATLAS", "");
  EXPECT_EQ(0, Send(WM_USER + 470, kHeartArticle, TRUE));
  EXPECT_EQ(Text(61303), frame->GetTitleBandText());
  EXPECT_EQ(kept, Client()->GetAssocArray().GetSize());
  EXPECT_EQ(first, Client()->GetAssocArray()[0]);
  EXPECT_EQ(2, frame->GetHistory().GetNames().GetSize());

  frame->SetPendingDocument("TABLEAU", "");
  EXPECT_EQ(-1, Send(WM_USER + 470, kHeartArticle, FALSE));
  frame->SetPendingDocument("CARTES", "");
  EXPECT_EQ(-1, Send(WM_USER + 470, 987654, FALSE));
  EXPECT_EQ(-1, Send(WM_USER + 470, kUntitled, FALSE)) << "no map among its documents";
  EXPECT_EQ(2, frame->GetHistory().GetNames().GetSize());
}

// WM_USER+471: an atlas page in the light viewer (nothing, and no refused
// next click, when the document has none), a quotation in the light viewer,
// a web link in the system's browser.
TEST_F(OpeningTest, OpeningByKind) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  frame->SetPendingDocument("ATLAS", "");
  Send(WM_USER + 471, kHeartArticle);
  ASSERT_NE(nullptr, frame->GetLightViewer());
  EXPECT_TRUE(frame->GetLightViewer()->IsWindowVisible());
  const INT_PTR panel = Client()->GetAssocArray().GetSize();

  Send(WM_USER + 471, kUntitled);
  EXPECT_EQ(nullptr, frame->GetLightViewer());
  EXPECT_TRUE(frame->IsLightReady()) << "the next light-viewer request is not refused";
  EXPECT_EQ(panel, Client()->GetAssocArray().GetSize()) << "the panel's documents are put back";

  frame->SetPendingDocument("CITATION", "");
  Send(WM_USER + 471, kQuotation);
  ASSERT_NE(nullptr, frame->GetLightViewer());
  EXPECT_EQ(frame->GetTypeId(30), frame->GetLightViewer()->GetDocRef().m_nBase);

  SetPreferences({0, 1, 0, 1, 0, 0});
  qv::process::Recorder recorder;
  frame->SetPendingDocument("BMW", "");
  Send(WM_USER + 471, 4242);
  ASSERT_EQ(1u, recorder.requests().size());
  EXPECT_EQ("http://www.example.org/vorna/4242", recorder.requests()[0].args.at(0));
  frame->SetPendingDocument("AUTRE", "");
  Send(WM_USER + 471, 4242);
  EXPECT_EQ(1u, recorder.requests().size());
}

// The context menu: the tools popup without the presentation assistant over
// the home movie, or the movie's own menu; the view's menu over a document,
// with the look-up item only for a word; extra items after a separator; over
// the light viewer the command goes to it and no favourite is offered. The
// item chosen is posted and returned.
TEST_F(OpeningTest, ContextMenuFollowsWhatIsShown) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  {
    CMenu loaded;
    const HMENU tools = frame->LoadContextMenu(loaded, nullptr, 0);
    ASSERT_NE(nullptr, tools);
    const auto ids = Ids(tools);
    EXPECT_TRUE(Has(ids, 32741) && Has(ids, 32742));
    EXPECT_FALSE(Has(ids, 32740));
    EXPECT_FALSE(Has(ids, 32770)) << "no word to look up";
  }
  {
    CMenu loaded;
    const HMENU movie = frame->LoadContextMenu(loaded, nullptr, 167);
    ASSERT_NE(nullptr, movie);
    EXPECT_TRUE(Has(Ids(movie), 32720));
    CMenu missing;
    EXPECT_EQ(nullptr, frame->LoadContextMenu(missing, nullptr, 4321));
  }

  frame->SetPendingDocument("CARTES", "");
  ASSERT_EQ(0, Send(WM_USER + 470, kHeartArticle, FALSE));
  HMENU extra = ::CreatePopupMenu();
  ::AppendMenuA(extra, MF_STRING, 40001, "Agrandir");
  ::AppendMenuA(extra, MF_STRING, 40002, "R\xE9" "duire");
  frame->SetHypertextRequest("coeur", 10, 10);
  {
    CMenu loaded;
    const HMENU view = frame->LoadContextMenu(loaded, extra, 0);
    ASSERT_NE(nullptr, view);
    const auto ids = Ids(view);
    ASSERT_EQ(8u, ids.size());
    EXPECT_EQ((std::vector<UINT>{32720, 32722, 0, 32750, 32770, 0, 40001, 40002}), ids);
    char text[64] = {};
    ::GetMenuStringA(view, 7, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("R\xE9" "duire", text);
    EXPECT_EQ(CString(), frame->GetCommandTarget());
  }
  frame->SetHypertextRequest("'coeur", 10, 10);
  frame->SetPendingDocument("CITATION", "");
  Send(WM_USER + 471, kQuotation);
  ASSERT_NE(nullptr, frame->GetLightViewer());
  CRect viewer;
  frame->GetLightViewer()->GetWindowRect(&viewer);
  qv::testkit::move_to(viewer.CenterPoint().x, viewer.CenterPoint().y);
  {
    CMenu loaded;
    const auto ids = Ids(frame->LoadContextMenu(loaded, nullptr, 0));
    EXPECT_FALSE(Has(ids, 32750));
    EXPECT_FALSE(Has(ids, 32770)) << "a word that does not start with a letter";
    EXPECT_EQ(CString("LIGHTHABVIEW"), frame->GetCommandTarget());
  }

  // Shown for real: the last item chosen with the keyboard.
  int step = 0;
  qv::testkit::on_modal_idle([&step] {
    if (step++ == 0) {
      qv::testkit::press_key(VK_UP);
      qv::testkit::press_key(VK_RETURN);
    }
  });
  EXPECT_EQ(40002, Send(WM_POPUPCONTEXTMENU, reinterpret_cast<WPARAM>(extra), 0));
  qv::testkit::on_modal_idle(nullptr);
  ::DestroyMenu(extra);
}

// A copy leaves its text formats delayed: the frame renders one when it is
// asked for; at the end the reader keeps the copy (every format rendered) or
// not (the clipboard emptied).
TEST_F(OpeningTest, DelayedClipboardFormats) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  CQVDocRef ref;
  ASSERT_TRUE(Client()->LoadDocRef(kHeartArticle, &ref, FALSE));
  ASSERT_EQ(0, View()->DisplayElement(ref, "", ""));
  qv::testkit::run_until_idle();
  Send(WM_COMMAND, 32720);
  ASSERT_TRUE(::IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_EQ(frame->GetSafeHwnd(), ::GetClipboardOwner());
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE text = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(nullptr, text);
  const std::string plain(static_cast<const char*>(::GlobalLock(text)));
  ::GlobalUnlock(text);
  ::CloseClipboard();
  EXPECT_NE(std::string::npos, plain.find("c\x9Cur")) << plain.substr(0, 200);

  // Kept: the rich text is rendered too, before the owner goes.
  const UINT rtf = ::RegisterClipboardFormatA("Rich Text Format");
  AnswerModals(1);
  Send(WM_RENDERALLFORMATS);
  EXPECT_EQ(std::vector<std::string>{"box"}, m_modals);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  EXPECT_NE(nullptr, ::GetClipboardData(rtf));
  ::CloseClipboard();

  // Not kept: nothing is left.
  Send(WM_COMMAND, 32720);
  AnswerModals(2);
  Send(WM_RENDERALLFORMATS);
  EXPECT_EQ(0, ::CountClipboardFormats());
  qv::testkit::on_modal_idle(nullptr);
}

// Display options: info bubbles and media toggled in the registry with their
// menu check marks, one text size checked at a time.
TEST_F(OpeningTest, DisplayOptionsAreWrittenAndChecked) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  CMenu* menu = CMenu::FromHandle(frame->GetMenuBar().GetMenuHandle());
  auto checked = [menu](UINT id) {
    CMenu* holder = CQVMainFrame::FindMenuContaining(menu, id);
    return holder && (holder->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  };
  const char* key = QV_KEY_OPTIONS;
  ASSERT_EQ(1u, ReadDword(key, QV_VAL_INFO_BULLE));
  Send(WM_COMMAND, 32731);
  EXPECT_EQ(0u, ReadDword(key, QV_VAL_INFO_BULLE));
  EXPECT_FALSE(checked(32731));
  Send(WM_COMMAND, 32731);
  EXPECT_EQ(1u, ReadDword(key, QV_VAL_INFO_BULLE));
  EXPECT_TRUE(checked(32731));

  Send(WM_COMMAND, 32737);
  EXPECT_EQ(0u, ReadDword(key, QV_VAL_MEDIA));

  Send(WM_COMMAND, 32736);
  EXPECT_EQ(2u, ReadDword(key, QV_VAL_FONT));
  EXPECT_TRUE(checked(32736));
  EXPECT_FALSE(checked(32735));
  Send(WM_COMMAND, 32734);
  EXPECT_EQ(0u, ReadDword(key, QV_VAL_FONT));
  EXPECT_TRUE(checked(32734));
  EXPECT_FALSE(checked(32736));
}

// The companion programs start from their folders; the translation
// dictionary is not started once its missing key was reported; the news item
// opens its address.
TEST_F(OpeningTest, CompanionProgramsStartFromTheirFolders) {
  ASSERT_TRUE(Start());
  qv::process::Recorder recorder;
  Send(WM_COMMAND, 32740);
  ASSERT_EQ(1u, recorder.requests().size());
  EXPECT_EQ(std::string(g_strBinPath) + "QVTalkboard.exe", recorder.requests()[0].windows_program);
  EXPECT_EQ(std::vector<std::string>{"/collect"}, recorder.requests()[0].args);
  EXPECT_FALSE(recorder.requests()[0].program.empty()) << "the stand-in is installed";

  const std::string parlova = "C:\\Program Files\\Brevanix\\Parlova\\";
  Send(WM_COMMAND, 32741);
  ASSERT_EQ(2u, recorder.requests().size());
  EXPECT_EQ(parlova + "Parlova.exe", recorder.requests()[1].windows_program);
  EXPECT_EQ(m_prefix->host(parlova.substr(0, parlova.size() - 1)), recorder.requests()[1].directory);
  EXPECT_FALSE(recorder.requests()[1].program.empty());

  Send(WM_COMMAND, 32733);
  ASSERT_EQ(3u, recorder.requests().size());
  EXPECT_EQ(std::string(g_strBinPath) + "VornaUpdate.exe", recorder.requests()[2].windows_program);

  Send(WM_COMMAND, 32743);
  EXPECT_EQ(3u, recorder.requests().size()) << "an item without its text opens nothing";
  Send(WM_COMMAND, 32747);
  ASSERT_EQ(4u, recorder.requests().size());
  EXPECT_EQ("http://www.vorna-medical.example/nouveautes.htm", recorder.requests()[3].args.at(0));

  DeleteKey(QV_KEY_TRANSLATION);
  AnswerModals(1);
  Send(WM_COMMAND, 32741);
  EXPECT_EQ(std::vector<std::string>{"box"}, m_modals);
  EXPECT_EQ(4u, recorder.requests().size());
}

// The preferences, favourites and links dialogs run modally; the quit
// notice, when the preferences ask for it, keeps the viewer on Cancel.
TEST_F(OpeningTest, DialogsAndQuitNotice) {
  ASSERT_TRUE(Start());
  CQVMainFrame* frame = Frame();
  AnswerModals(IDCANCEL);
  for (UINT id : {32730u, 32753u, 32761u}) Send(WM_COMMAND, id);
  EXPECT_EQ((std::vector<std::string>{"preferences", "favourites", "links"}), m_modals);

  SetPreferences({0, 1, 1, 1, 1, 0});
  AnswerModals(IDCANCEL);
  Send(WM_COMMAND, 32713);
  EXPECT_EQ(1u, m_modals.size());
  EXPECT_TRUE(::IsWindow(frame->GetSafeHwnd()));
  qv::testkit::on_modal_idle(nullptr);
}

// Help: the page of the current world's context, and the contents page.
TEST_F(OpeningTest, HelpOpensTheWorldsPage) {
  ASSERT_TRUE(Start());
  qv::process::Recorder recorder;
  Send(WM_COMMAND, 1016);
  ASSERT_EQ(1u, recorder.requests().size());
  EXPECT_NE(std::string::npos, recorder.requests()[0].args.at(0).find("articles.htm"));
  Send(WM_COMMAND, 1019);  // world 2, the atlas
  Send(WM_COMMAND, 57670);
  ASSERT_EQ(2u, recorder.requests().size());
  EXPECT_NE(std::string::npos, recorder.requests()[1].args.at(0).find("atlas.htm"));
  Send(WM_COMMAND, 57666);
  ASSERT_EQ(3u, recorder.requests().size());
  EXPECT_NE(std::string::npos, recorder.requests()[2].args.at(0).find("sommaire.htm"));
}

// The school pages come from the sample's table container.
TEST_F(OpeningTest, SchoolPagesFromTheSampleTables) {
  ASSERT_TRUE(Start());
  Send(WM_COMMAND, 32771);
  const std::string cached = m_prefix->read(std::string(kDataPath) + "cache\\VORNA_GRAMMAIRE.HTM");
  EXPECT_NE(std::string::npos, cached.find("Grammaire")) << cached;
  EXPECT_NE(nullptr, View()->GetRenderer());
}

}  // namespace
