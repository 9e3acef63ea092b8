/*
 * Sets up what the search tests run in. A single environment for the whole run fills a scratch
 * prefix with sample files, then loads the resource library the dialogs draw on; each test gets
 * its own frame window, which acts as the search host, and a results child window. Tests queue
 * numbers through Answer, and the hook that SetUp installs for idle modal loops reads the active
 * dialog, records its text in m_prompts and uses the next number to close it. Lexicons are found
 * through the data path in the registry.
 */
#include "search_fixture.h"

#include <cstdlib>

#include "base/codepage.h"
#include "com/objbase.h"
#include "dialogs/dialog.h"
#include "dialogs/msgbox.h"
#include "display/CQVListDialog.h"
#include "gdi/font.h"
#include "kernel/winbase.h"
#include "mfc/CWinApp.h"
#include "registry/COXRegistry.h"
#include "resource/resource.h"
#include "search/CQVSearchClient.h"
#include "search/QVSpellSuggestions.h"
#include "shell/common/QVConstants.h"
#include "skinwindows/CQVMessageDialog.h"

namespace qv::search::test {

namespace fs = std::filesystem;

namespace {

// The literal is split after \xE9 because a hex escape takes every hex digit that follows, and the
// "d" of "dia" is one.
const char kGui[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\GUI\\";
const char kRes[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\RES\\";
const char kSharedData[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";

// The lexicon names of the worlds, as the main frame has them.
const char* const kLexicons[8] = {"article", "media", "atlas", "", "chrono", "citation", "cartes", "url"};

class SearchEnvironment : public ::testing::Environment {
 public:
  explicit SearchEnvironment(bool withBase) : m_withBase(withBase) {}
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<qv::ScopedTestPrefix> prefix;

 private:
  // The sample's file or folder at a Windows path of the prefix, linked
  // (copied when it cannot be).
  void Take(const std::string& windowsPath);
  bool m_withBase;
  HMODULE m_resources = nullptr;
};

// Not to be deleted here: googletest owns an environment once it is registered.
SearchEnvironment* g_environment = nullptr;

// The path relative to the prefix is looked up again under Sample(), so the sample must mirror the
// prefix's layout. A linked file shares its contents with the sample, so writing to it in place
// would change both. A missing source ends only this call; SetUp goes on to its next step.
void SearchEnvironment::Take(const std::string& windowsPath) {
  const fs::path to = prefix->host(windowsPath);
  const fs::path from = Sample() / fs::relative(to, prefix->path());
  ASSERT_TRUE(fs::exists(from)) << from << ": build the target qv_sample";
  fs::create_directories(to.parent_path());
  std::error_code ec;
  if (fs::is_directory(from)) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return;
  }
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void SearchEnvironment::SetUp() {
  prefix = std::make_unique<qv::ScopedTestPrefix>();
  // Copied, never linked, so changes to this file stay inside the prefix.
  fs::copy_file(Sample() / "registry.reg", prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
  Take(std::string(kGui) + "skins");
  Take(std::string(kSharedData) + "Tag.Cat");
  Take(std::string(kSharedData) + "TagDalvignne.Cat");
  Take(std::string(kRes) + "QVExplorerVorna2_Res040c.so");
  if (m_withBase) {
    Take(std::string(kData) + "VORNA_MEDICAL.qvdb");
    // Slot 3 has an empty name and therefore no lexicon file to take.
    for (const char* name : kLexicons)
      if (*name) Take(std::string(kData) + name + ".clx");
    Take(std::string(kBin) + "ssce5232.so");
    Take(std::string(kSharedBin) + "QVContentServer.dll");
  }
  m_resources = LoadLibraryA((std::string(kRes) + "QVExplorerVorna2_Res040c.dll").c_str());
  ASSERT_NE(m_resources, nullptr);
  AfxSetResourceHandle(m_resources);
}

void SearchEnvironment::TearDown() {
  // The handle is cleared before the library is freed, and the prefix goes last because the
  // library's file was taken into it.
  AfxSetResourceHandle(nullptr);
  if (m_resources) FreeLibrary(m_resources);
  prefix.reset();
}

// Empty when the key cannot be opened. Callers append a file name directly, so the stored value
// has to end with a separator.
CString DataPath() {
  COXRegistry registry;
  CString path;
  if (registry.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ)) registry.GetStringValue(QV_VAL_DATA_PATH, path);
  return path;
}

}  // namespace

// Must be called before RUN_ALL_TESTS, which runs the environment's SetUp; until then there is no
// prefix, and Prefix() must not be used.
bool UseSearchEnvironment(bool withBase) {
  g_environment = new SearchEnvironment(withBase);
  ::testing::AddGlobalTestEnvironment(g_environment);
  return true;
}

const qv::ScopedTestPrefix& Prefix() { return *g_environment->prefix; }

fs::path Sample() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : ".") / "sample";
}

// ---- The frame ---------------------------------------------------------------------

CSearchHostFrame::CSearchHostFrame() {
  for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) m_typeIds.push_back(TypeIdOf(i));
}

CSearchHostFrame::~CSearchHostFrame() = default;

LONG CSearchHostFrame::GetTypeId(int index) {
  return index >= 0 && index < static_cast<int>(m_typeIds.size()) ? m_typeIds[static_cast<size_t>(index)] : 0;
}

void CSearchHostFrame::SetResultsGrouped(BOOL grouped) { m_results.SetGrouped(grouped); }

// Each word in misspelled ends with a slash: "os/coeur/" gives "os" from position 0, then "coeur"
// from position 3, and text after the last slash is ignored. A hook, if set, replaces all of this
// once the call is recorded. Otherwise the query comes back in lower case even when nothing is
// corrected.
CString CSearchHostFrame::CorrectSpelling(const CString& query, const CString& misspelled) {
  m_corrections.push_back(std::string(query) + " / " + std::string(misspelled));
  if (m_correctHook) return m_correctHook(query, misspelled);
  CString q = query;
  q.MakeLower();
  // A world outside 0 to 7 uses the first lexicon.
  const int world = m_nWorld < 0 || m_nWorld > 7 ? 0 : m_nWorld;
  const CString lexicon = DataPath() + kLexicons[world] + ".clx";
  int from = 0;
  for (int slash = misspelled.Find('/'); slash >= 0; slash = misspelled.Find('/', from)) {
    const CString word = misspelled.Mid(from, slash - from);
    from = slash + 1;
    // Only the copy is masked; word stays as it was for the comparison with the unmasked
    // suggestions and for the replacement in the query.
    CString masked = word;
    CQVSearchClient::MaskSeparators(masked);
    CStringArray suggestions;
    GetSpellSuggestions(lexicon, masked, &suggestions);
    CQVSearchClient::UnmaskSeparators(suggestions);
    std::string joined;
    for (int i = 0; i < suggestions.GetSize(); ++i) joined += (i ? "|" : "") + std::string(suggestions[i]);
    m_suggestions.push_back(joined);
    // No list for no suggestion, nor for a word the lexicon has.
    if (suggestions.GetSize() == 0 || suggestions[0].IsEmpty() || suggestions[0] == word) continue;
    CQVListDialog dialog(&m_skin, this);
    CRect frame;
    GetWindowRect(&frame);
    dialog.SetPosition(CPoint(frame.left + 5, frame.top + 40));
    // The word itself is row 0, so choosing it changes nothing, and selection 2 means
    // suggestions[1].
    CString items = word;
    for (int i = 0; i < suggestions.GetSize(); ++i) items += "|" + suggestions[i];
    dialog.SetItems(items);
    // Cancelling skips the remaining words too, but keeps the replacements already made.
    if (dialog.DoModal() != IDOK) break;
    const int chosen = dialog.GetSelection();
    if (chosen >= 1 && chosen <= suggestions.GetSize()) q.Replace(word, suggestions[chosen - 1]);
  }
  return q;
}

// ---- The fixture -----------------------------------------------------------------------

void SearchTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  ASSERT_TRUE(qv::dialogs::register_classes());
  ASSERT_TRUE(RegisterCommonMessages());
  CoInitialize(nullptr);
  m_thread = std::make_unique<CWinThread>();
  ASSERT_TRUE(m_frame.Create(nullptr, "Vorna", WS_POPUP | WS_VISIBLE, CRect(100, 100, 700, 500)));
  m_thread->m_pMainWnd = &m_frame;
  ASSERT_TRUE(m_frame.m_results.Create(nullptr, "Results", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 300), &m_frame,
                                       146));
  QVSetSearchHost(&m_frame);
  qv::testkit::run_until_idle();

  // The copied pointer leads to the same queue, so answers queued after SetUp still reach the
  // hook.
  auto answers = m_answers;
  auto* prompts = &m_prompts;
  qv::testkit::on_modal_idle([answers, prompts] {
    HWND active = GetActiveWindow();
    CWnd* wnd = CWnd::FromHandlePermanent(active);
    if (!wnd) {
      // A plain message box (a developer message): read and closed.
      if (HWND text = GetDlgItem(active, IDC_MSGBOX_TEXT)) {
        char buffer[512] = {};
        GetWindowTextA(text, buffer, sizeof buffer);
        prompts->push_back(std::string("plain:") + buffer);
        PostMessage(active, WM_COMMAND, IDOK, 0);
      }
      return;
    }
    // -1 stands for an empty queue: the test then fails, but the dialog is still closed so its
    // modal loop can end.
    const int answer = answers->empty() ? -1 : answers->front();
    if (auto* list = dynamic_cast<CQVListDialog*>(wnd)) {
      CQVCheckList& rows = list->GetList();
      std::string shown = "list:" + std::string(list->GetTitle());
      // Item texts count from 1 and row rectangles from 0, so answer 2 clicks the rectangle of row
      // 1.
      for (UINT i = 1; i <= rows.GetItemCount(); ++i) shown += "|" + std::string(rows.GetItemText(i));
      if (answer > 0) {
        // A real click on the row once the list has laid it out.
        const RECT* r = rows.GetRowRect(answer - 1);
        if (!r) {
          rows.Invalidate();
          rows.UpdateWindow();
          r = rows.GetRowRect(answer - 1);
        }
        // Nothing has been recorded or popped yet, so a later idle call can try the same answer
        // again.
        if (!r) return;
        prompts->push_back(shown);
        answers->pop_front();
        const POINT at = qv::testkit::client_point(rows.GetSafeHwnd(), r->left + 20, (r->top + r->bottom) / 2);
        qv::testkit::click(at.x, at.y);
        return;
      }
      prompts->push_back(shown);
      if (answer < 0) ADD_FAILURE() << "unanswered list dialog: " << shown;
      if (!answers->empty()) answers->pop_front();
      list->PostMessage(WM_COMMAND, IDCANCEL, 0);
      return;
    }
    if (auto* box = dynamic_cast<CQVMessageDialog*>(wnd)) {
      prompts->push_back(std::string(box->GetText()));
      if (answer < 0) ADD_FAILURE() << "unanswered prompt: " << std::string(box->GetText());
      if (!answers->empty()) answers->pop_front();
      box->PostMessage(WM_COMMAND, answer == 2 ? IDCANCEL : IDOK, 0);
    }
  });
}

void SearchTest::TearDown() {
  // Host and hook are detached first, so destroying the windows cannot reach them.
  QVSetSearchHost(nullptr);
  qv::testkit::on_modal_idle(nullptr);
  // A leftover answer means an expected dialog never appeared.
  EXPECT_TRUE(m_answers->empty()) << m_answers->size() << " answers left";
  // The frame must stop being the thread's main window before it is destroyed.
  if (m_thread) m_thread->m_pMainWnd = nullptr;
  if (m_frame.m_results.GetSafeHwnd()) m_frame.m_results.DestroyWindow();
  if (m_frame.GetSafeHwnd()) m_frame.DestroyWindow();
  qv::testkit::run_until_idle();
  m_thread.reset();
  CWnd::DeleteTempMap();
  CoUninitialize();
  m_clock.reset();
  qv::gdi::set_test_font(false);
}

// Replaces whatever is still queued. For a list, n above 0 clicks the nth row and 0 cancels; for a
// message dialog, 2 cancels and other values confirm. Plain message boxes use up no answer.
void SearchTest::Answer(std::vector<int> answers) {
  m_answers->assign(answers.begin(), answers.end());
}

}  // namespace qv::search::test
