// The history entry that follows every display: CQVHistory::AddEntry of a
// search with 500 results (the entry's name, the forward and oldest entries
// dropped, the panes' state read, the entry composed and written whole to a
// temporary file renamed into place), beside its baseline measured in the
// same iteration: the bytes of that entry written to one file (create,
// write, flush to the disk, close). Medians of the paired timings;
// "x baseline" is the ratio. The store flushes its entry as the baseline
// does: an entry renamed into place must not turn out empty after a crash.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../common/QVBenchSearchHost.h"
#include "QVCatalogueWriter.h"
#include "docref/QVDocRef.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "registry/winreg.h"
#include "search/CQVSearchClient.h"
#include "shell/stores/CQVHistory.h"
#include "shell/stores/IQVViewStoreHost.h"
#include "shell/common/QVConstants.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr LONG kTypeBase = 500;

// The frame as an entry reads it: a search of 500 results in world 0.
class CBenchStoreHost : public IQVViewStoreHost {
 public:
  CQVSearchClient m_client;
  CString m_strTitle;
  CQVSearchClient* GetSearchClient() override { return &m_client; }
  CWnd* GetWindow() override { return nullptr; }
  CQVSkin* GetSkin() override { return nullptr; }
  BOOL HasHistoryMenu() override { return FALSE; }
  int GetModeBarWorld() override { return 0; }
  int GetModeBarMode() override { return 0; }
  int GetSearchScope() override { return 0; }
  CString GetSearchText() override { return "insuffisance cardiaque"; }
  CString GetTitleBandText() override { return "Article"; }
  CString GetTitleBandTitle() override { return m_strTitle; }
  void GetTreeSelection(int* s, int* p) override { *s = -1, *p = 0; }
  int GetResultSelection() override { return 12; }
  int GetAssociatedTab() override { return 1; }
  BOOL GetRendererState(CString& s) override { return !(s = "").IsEmpty(); }
  void ShowWorldHome(int) override {}
  void SetTitleBandText(const CString&) override {}
  void SetModeBarWorld(int) override {}
  void RestoreExplore(int, int, int) override {}
  void SetSearchText(const CString&) override {}
  void SetSearchOptions(BOOL, int) override {}
  void ShowSearchResults(int, int) override {}
  int DisplayFromHistory(const CQVDocRef&, int, int, int, const CString&, const CString&, BOOL) override { return 0; }
  void SetNeighbourTitles(const CString&, const CString&) override {}
};

void SetValue(HKEY root, const char* key, const char* name, const char* value) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS) return;
  RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(h);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string ReadAll(const CString& path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::string bytes(GetFileSize(h, nullptr), '\0');
  DWORD got = 0;
  ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(h);
  return bytes;
}

// The baseline: the same bytes written to one file, durably.
void WriteBytes(const char* path, const std::string& bytes) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  FlushFileBuffers(h);
  CloseHandle(h);
}

void BM_AddEntry(benchmark::State& state) {
  const int results = static_cast<int>(state.range(0));
  qv::ScopedTestPrefix prefix;
  SetValue(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, QV_VAL_DOCUMENTS_PATH, "C:\\Documents\\Vorna\\");
  SetValue(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, QV_VAL_DATA_PATH, "C:\\data\\");
  SetValue(HKEY_LOCAL_MACHINE, QV_KEY_ENGINE, QV_VAL_DATA_PATH, "C:\\data\\");
  prefix.write("C:\\data\\readme.txt", "");
  qv::textengine::WriteCharCatalogue("C:\\data\\Tag.Cat", {});
  qv::textengine::WriteAbbrevCatalogue("C:\\data\\TagDalvignne.Cat", {});
  prefix.write("C:\\Baseline\\readme.txt", "");

  qv::bench::SearchHost searchHost{1000, kTypeBase, 1};
  QVSetSearchHost(&searchHost);
  {
    CBenchStoreHost host;
    for (int i = 0; i < results; ++i) {
      CString text;
      text.Format("Insuffisance %d|%d|%d|0|%d|0|%d", i, 1000 + i, 2000 + i, static_cast<int>(kTypeBase + 1), i % 23);
      CQVDocRef* ref = new CQVDocRef(text);
      ref->m_strTitle.Format("<B>Insuffisance cardiaque %d</B> : définition, causes et traitements", i);
      host.m_client.GetResultArray().Add(ref);
    }
    CQVHistory history;
    history.Init(&host);

    std::vector<double> own, base;
    size_t bytes = 0;
    int n = 0;
    for (auto _ : state) {
      ++n;
      host.m_strTitle.Format("<B>C\x9Cur</B> : anatomie %d", n);
      CString text;
      text.Format("Coeur|%d|%d|0|%d|0|0", n, n + 1, static_cast<int>(kTypeBase + 1));
      const CQVDocRef ref(text);
      const auto t0 = Clock::now();
      history.AddEntry(ref, -1, 0);
      const auto t1 = Clock::now();
      state.PauseTiming();
      const std::string entry = ReadAll(g_strLastHistoryFile);
      bytes = entry.size();
      state.ResumeTiming();
      const auto t2 = Clock::now();
      WriteBytes("C:\\Baseline\\entry.vnx", entry);
      const auto t3 = Clock::now();
      own.push_back(std::chrono::duration<double>(t1 - t0).count());
      base.push_back(std::chrono::duration<double>(t3 - t2).count());
      state.SetIterationTime(own.back());
    }
    const double o = Median(own), b = Median(base);
    state.counters["own us"] = o * 1e6;
    state.counters["baseline us"] = b * 1e6;
    state.counters["x baseline"] = b > 0 ? o / b : 0;
    state.counters["bytes"] = static_cast<double>(bytes);
    host.m_client.ClearResults();
  }
  QVSetSearchHost(nullptr);
}
BENCHMARK(BM_AddEntry)->Arg(500)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
