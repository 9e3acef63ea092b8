/*
 * Builds the setting the store tests run in: a skinned frame window, a documents path in the
 * registry, and a host tied to that window. The helpers make references and results in the
 * bar-separated text form that CQVDocRef parses, so tests can predict what a replay reports.
 */
#include "stores_fixture.h"

#include <algorithm>
#include <filesystem>

#include "shell/stores/CQVHistory.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"

namespace qv::shell::test {

void CTestStoreHost::SetResults(int n) {
  m_client.ClearResults();
  for (int i = 0; i < n; ++i) {
    CString text;
    // Result 3 becomes "Titre 3|1003|2003|0|501|0|3".
    text.Format("Titre %d|%d|%d|0|%d|0|%d", i, 1000 + i, 2000 + i, static_cast<int>(kArticleBase), i % 23);
    CQVDocRef* ref = new CQVDocRef(text);
    ref->m_strTitle.Format("<B>Titre %d</B> (%d)", i, i);
    m_client.GetResultArray().Add(ref);
  }
}

void ClickBoxButton(int id) {
  CRect r;
  GetWindowRect(GetDlgItem(GetActiveWindow(), id), &r);
  qv::testkit::click(r.CenterPoint().x, r.CenterPoint().y);
}

CQVDocRef MakeRef(const std::string& label, LONG idl, LONG base) {
  CString text;
  text.Format("%s|%d|%d|0|%d|0|0", label.c_str(), static_cast<int>(idl), static_cast<int>(idl + 1),
              static_cast<int>(base));
  return CQVDocRef(text);
}

void StoresTest::SetUp() {
  SkinWindowTest::SetUp();
  SetString(QV_KEY_PRODUCT, QV_VAL_DOCUMENTS_PATH, "C:\\Documents\\Vorna");
  QVSetSearchHost(&m_searchHost);
  // This global outlives a test, so a name left by the previous one must not carry over.
  g_strLastHistoryFile.Empty();
  m_skin = CQVSkin(qv::skin::test::kSkinFolder);
  m_frame = new CFrameWnd;
  ASSERT_TRUE(m_frame->Create(nullptr, "Vorna", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
  m_host.m_pWnd = m_frame;
  m_host.m_pSkin = &m_skin;
  qv::testkit::run_until_idle();
}

void StoresTest::TearDown() {
  // The client's results are cleared while the search host is still set.
  m_host.m_client.ClearResults();
  QVSetSearchHost(nullptr);
  if (m_frame) m_frame->DestroyWindow();
  SkinWindowTest::TearDown();
}

std::vector<std::string> StoresTest::Files(const std::string& folder) const {
  std::vector<std::string> out;
  std::filesystem::path host = m_prefix->host(folder);
  if (!std::filesystem::exists(host)) return out;
  for (const auto& e : std::filesystem::directory_iterator(host)) {
    std::string name = e.path().filename().string();
    // The match is case-sensitive, and a file named just ".vnx" is left out.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".vnx") out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace qv::shell::test
