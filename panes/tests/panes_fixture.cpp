/*
 * Fills a prefix with the sample installation's files once for a test run, then gives each test a
 * live frame window that hosts the panes. The global environment must be registered before the
 * tests run, since its set-up creates the prefix and loads the resource library. Each test then
 * builds its clock, COM, thread object and frame in that order and installs the frame as search
 * and panes host. The frame stands in for the application: it records the notifications and
 * requests the panes send it, so that tests can check them. The remaining helpers make records and
 * turn lists into plain strings for comparison.
 */
#include "panes_fixture.h"

#include <cstdlib>

#include "com/objbase.h"
#include "gdi/font.h"
#include "kernel/winbase.h"
#include "mfc/CWinApp.h"
#include "resource/resource.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVTree.h"
#include "navcontrols/QVResultRecords.h"
#include "shell/common/QVConstants.h"

namespace qv::panes::test {

namespace fs = std::filesystem;

namespace {

// The literal is split after \xE9 because a hex escape takes in every hex digit that follows, and
// the next letter, d, is one.
const char kRes[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\RES\\";
const char kSharedData[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";
const char kSharedBin[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\";

class PanesEnvironment : public ::testing::Environment {
 public:
  explicit PanesEnvironment(bool withBase) : m_withBase(withBase) {}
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

// Not owned here: googletest deletes a registered environment itself.
PanesEnvironment* g_environment = nullptr;

// The sample folder mirrors the layout of the prefix, so the path relative to the prefix also
// locates the source. A linked file shares its contents with the sample: writing to it in place
// changes both.
void PanesEnvironment::Take(const std::string& windowsPath) {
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

void PanesEnvironment::SetUp() {
  prefix = std::make_unique<qv::ScopedTestPrefix>();
  // A copy, not a link, so writes to the prefix's registry file leave the sample's unchanged.
  fs::copy_file(Sample() / "registry.reg", prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
  Take(std::string(kSharedData) + "Tag.Cat");
  Take(std::string(kSharedData) + "TagDalvignne.Cat");
  Take(std::string(kSharedBin) + "QVText.dll");
  Take(std::string(kRes) + "QVExplorerVorna2_Res040c.so");
  if (m_withBase) {
    // The whole data folder: base, plans, thumbnails, media and skins.
    Take(kData);
    Take(std::string(kSharedBin) + "QVContentServer.dll");
  } else {
    Take(std::string(kGui) + "skins");
  }
  // Loaded after the files are in place, and made MFC's resource source before a test creates its
  // windows.
  m_resources = LoadLibraryA((std::string(kRes) + "QVExplorerVorna2_Res040c.dll").c_str());
  ASSERT_NE(m_resources, nullptr);
  AfxSetResourceHandle(m_resources);
}

// Reverse order of the set-up: MFC drops the handle before the library is unloaded, and the prefix
// that held the files goes last.
void PanesEnvironment::TearDown() {
  AfxSetResourceHandle(nullptr);
  if (m_resources) FreeLibrary(m_resources);
  prefix.reset();
}

// The text of a markup entry: its tags removed.
std::string StripTags(const CString& markup) {
  std::string out;
  bool inTag = false;
  // The order of the three tests drops both brackets: "<b>un</b> 2" gives "un 2". A '>' outside a
  // tag is kept, while a '<' without its '>' drops the rest.
  for (int i = 0; i < markup.GetLength(); ++i) {
    const char c = markup[i];
    if (c == '<') inTag = true;
    if (!inTag) out += c;
    if (c == '>') inTag = false;
  }
  return out;
}

}  // namespace

// Returning a value lets a test program call this from the initialiser of a global, ahead of
// RUN_ALL_TESTS.
bool UsePanesEnvironment(bool withBase) {
  g_environment = new PanesEnvironment(withBase);
  ::testing::AddGlobalTestEnvironment(g_environment);
  return true;
}

// Valid between the environment's SetUp and TearDown; outside them the pointer is null.
const qv::ScopedTestPrefix& Prefix() { return *g_environment->prefix; }

fs::path Sample() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : ".") / "sample";
}

// ---- The frame ---------------------------------------------------------------------------

CPanesHostFrame::CPanesHostFrame() : m_skin(CString(kGui) + "skins\\d\xE9" "faut") {
  for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) m_typeIds.push_back(TypeIdOf(i));
}

CPanesHostFrame::~CPanesHostFrame() = default;

// The two parents must exist before the panels are created in them. The views are placed in their
// parent's coordinates, hence the origin (0, 0) for both.
BOOL CPanesHostFrame::CreatePanes(const CRect& left, const CRect& right) {
  if (!m_leftParent.Create(nullptr, "left", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, left, this, 1)) return FALSE;
  if (!m_rightParent.Create(nullptr, "right", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, right, this, 2)) return FALSE;
  if (!m_panes.CreatePanels(&m_leftParent, &m_rightParent)) return FALSE;
  m_panes.SetSkin(&m_skin);
  m_panes.GetResultView()->MoveWindow(CRect(0, 0, left.Width(), left.Height()));
  m_panes.GetMapDocView()->MoveWindow(CRect(0, 0, right.Width(), right.Height()));
  return TRUE;
}

LONG CPanesHostFrame::GetTypeId(int index) {
  return index >= 0 && index < static_cast<int>(m_typeIds.size()) ? m_typeIds[static_cast<size_t>(index)] : 0;
}

void CPanesHostFrame::SetResultsGrouped(BOOL grouped) {
  if (CQVResultList* list = m_panes.GetResultsList()) list->SetGrouped(grouped);
}

// Kept as "kind|name", in order of arrival.
void CPanesHostFrame::SetPendingDocument(const CString& kind, const CString& name) {
  m_pending.push_back(std::string(kind) + "|" + std::string(name));
}

void CPanesHostFrame::SetWorld(int world) {
  m_nWorld = world;
  m_panes.SetWorld(world);
}

BOOL CPanesHostFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  FrameNote note;
  note.id = wParam;
  note.code = static_cast<int>(header->code);
  note.from = header->hwndFrom;
  // The control id decides which larger structure the header begins, so the cast is made for these
  // ids alone.
  if (wParam == 145) note.extra = reinterpret_cast<const QV_TREE_NOTIFY*>(lParam)->nWorld;
  if (wParam == 146 || wParam == 147 || wParam == 148)
    note.extra = reinterpret_cast<const QV_RESULTLIST_NOTIFY*>(lParam)->nSelection;
  m_notes.push_back(note);
  *pResult = 0;
  return TRUE;
}

LRESULT CPanesHostFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The test against 0 keeps WM_NULL from counting as a table request if WM_OPENTABLEAU is 0.
  if (message != 0 && message == WM_OPENTABLEAU) {
    ++m_nTableRequests;
    return 0;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

// ---- The fixture ---------------------------------------------------------------------------

void PanesTest::SetUp() {
  // Screenshots are for people: real faces then.
  const char* screenshots = std::getenv("QV_PANES_SCREENSHOTS");
  qv::gdi::set_test_font(!screenshots || !*screenshots);
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  ASSERT_TRUE(RegisterCommonMessages());
  // S_FALSE also counts as success and needs its own CoUninitialize, so the result is kept for
  // TearDown.
  m_com = SUCCEEDED(CoInitialize(nullptr));
  m_thread = std::make_unique<CWinThread>();
  m_frame = std::make_unique<CPanesHostFrame>();
  ASSERT_TRUE(m_frame->Create(nullptr, "Vorna", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(20, 20, 620, 470)));
  m_thread->m_pMainWnd = m_frame.get();
  QVSetSearchHost(m_frame.get());
  QVSetPanesHost(m_frame.get());
  // Parks the pointer outside the frame, which starts at (20, 20), so no pane starts out hovered.
  qv::testkit::move_to(1, 1);
  Pump();
}

void PanesTest::CreatePanes() {
  ASSERT_TRUE(m_frame->CreatePanes(CRect(0, 0, 250, 400), CRect(300, 0, 530, 400)));
  Pump();
}

// The null checks cover a SetUp that stopped early. The window is destroyed and its messages
// pumped while the frame object still exists.
void PanesTest::TearDown() {
  QVDeleteRecords(m_records);
  if (m_thread) m_thread->m_pMainWnd = nullptr;
  if (m_frame && m_frame->GetSafeHwnd()) m_frame->DestroyWindow();
  Pump();
  m_frame.reset();
  QVSetSearchHost(nullptr);
  QVSetPanesHost(nullptr);
  m_thread.reset();
  CWnd::DeleteTempMap();
  if (m_com) CoUninitialize();
  m_clock.reset();
  qv::gdi::set_test_font(false);
}

// The caller owns the record; those placed in m_records are deleted by TearDown. A negative type
// gives base 99 instead of a type id.
CQVDocRef* PanesTest::Record(const char* title, LONG idl, LONG idArticle, int type, LONG flags) {
  auto* record = new CQVDocRef;
  record->m_strTitle = title;
  record->m_strLabel = title;
  record->m_nIDL = idl;
  record->m_nIdArticle = idArticle;
  record->m_nBase = type < 0 ? 99 : TypeIdOf(type);
  record->m_nFlags = flags;
  return record;
}

void PanesTest::SaveScreenshot(const char* name) {
  const char* folder = std::getenv("QV_PANES_SCREENSHOTS");
  if (!folder || !*folder) return;
  fs::create_directories(folder);
  EXPECT_TRUE(qv::testkit::screenshot(fs::path(folder) / name));
}

// One "kind:level:text" string per item: kind 2, level 1 and markup "<b>un</b>" give "2:1:un".
std::vector<std::string> PanesTest::Lines(const CQVResultList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const CQVResultItem* item = list.GetItem(i);
    CString markup;
    item->GetPlainText(markup);
    out.push_back(std::to_string(item->GetKind()) + ":" + std::to_string(item->GetLevel()) + ":" +
                  StripTags(markup));
  }
  return out;
}

std::vector<std::string> PanesTest::Titles(const CQVDocRefArray& records) {
  std::vector<std::string> out;
  for (INT_PTR i = 0; i < records.GetSize(); ++i) {
    const auto* record = static_cast<const CQVDocRef*>(records[i]);
    // A null entry becomes "-", so positions still match the array.
    out.push_back(record ? std::string(record->m_strTitle) : "-");
  }
  return out;
}

}  // namespace qv::panes::test

