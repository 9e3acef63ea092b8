// The media strip filled as the associated-documents panel fills it for an
// article with 10 pictures: GetThumbnail on the automation object for each
// (which extracts the picture from "vignette.cat" into the cache and answers
// its caption), the items, the window, and its first paint (which reads the
// 10 JPEG files and draws them), the strip destroyed afterwards; beside the
// extraction of the same 10 JPEG pictures from the catalogue alone (open the
// container, each stream's size and bytes into memory), in the same
// iteration:
//   - Fill/0/<slots>: the cache emptied before each fill (an article shown
//     for the first time: every picture is written to the cache);
//   - Fill/1/<slots>: the pictures already in the cache (the article shown
//     again);
// with a strip tall enough for the 10 slots (every picture read and drawn)
// and one of 3 slots, as under a list in the panel (3 pictures read).
// Medians of the paired timings are reported.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../common/QVSampleBench.h"
#include "QVCatalogueThumbnails.h"
#include "archive/CQVArchiveFile.h"
#include "kernel/test_prefix.h"
#include "mfc/CArchive.h"
#include "panes/CQVMediaBar.h"
#include "shell/common/QVConstants.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kData[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\";
const char kGui[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";
const char kSkin[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\skins\\défaut\\";
// Ten pictures of the sample base.
const int kIds[10] = {4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4050};
constexpr int kHeight = 36 + 10 * 134;  // room for all ten
constexpr int kStep = 134;

using qv::bench::Median;
using qv::bench::Pump;
using qv::bench::Seconds;

// The 10 JPEG pictures read from the catalogue into memory; their bytes.
size_t Extract() {
  CQVArchiveFile catalogue;
  if (catalogue.Open((std::string(kData) + "vignette.cat").c_str(), QV_ARCHIVE_READ) != 1) return 0;
  size_t bytes = 0;
  std::vector<char> jpeg;
  for (int id : kIds) {
    const std::string name = std::to_string(id);
    if (catalogue.OpenStream(name.c_str()) < 0) continue;
    CArchive ar(&catalogue, CArchive::load, 4096);
    DWORD size = 0;
    ar >> size;
    jpeg.resize(size);
    bytes += ar.Read(jpeg.data(), size);
    ar.Close();
    catalogue.CloseStream(name.c_str());
  }
  catalogue.CloseArchive();
  benchmark::DoNotOptimize(jpeg.data());
  return bytes;
}

struct Scene {
  qv::ScopedTestPrefix prefix;
  CWnd parent;
  std::unique_ptr<QVCatalogueThumbnails> automation;
  bool ok = false;

  Scene() {
    const fs::path sample = fs::path(QV_BUILD_DIR) / "sample";
    if (!qv::bench::CopySample(prefix, sample,
                               {std::string(kGui) + "skins",
                                std::string(kGui) + "me",
                                std::string(kData) + "vignette.cat"}))
      return;
    if (!RegisterCommonMessages()) return;
    if (!parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, kHeight, nullptr, nullptr)) return;
    automation = std::make_unique<QVCatalogueThumbnails>(CString(kData));
    ok = Extract() > 0;
    if (!ok) std::fprintf(stderr, "the thumbnail catalogue could not be read\n");
  }
  ~Scene() {
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
    Pump();
  }
  void EmptyCache() const {
    std::error_code error;
    fs::remove_all(prefix.host(std::string(kData) + "Cache"), error);
  }
  // The panel's filling: returns the pictures drawn.
  int Fill(int slots) {
    CQVMediaBar strip(TRUE, FALSE);
    strip.SetBkColor(RGB(240, 240, 250));
    strip.SetPaths(kData, kGui, kSkin);
    for (int i = 0; i < 10; ++i) strip.AddThumbnail(automation.get(), kIds[i], i);
    if (!strip.Create(nullptr, "", WS_CHILD, CRect(0, 0, 200, 36 + slots * kStep), &parent, CQVMediaBar::kControlId))
      return 0;
    strip.ShowWindow(SW_SHOW);
    strip.ShowButtons();
    strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    int drawn = 0;
    for (int i = 0; i < strip.GetItemCount(); ++i) {
      const CQVMediaItem* item = strip.GetItem(i);
      drawn += item->m_pPicture != nullptr;
    }
    strip.DestroyWindow();
    Pump();
    return drawn;
  }
};

std::unique_ptr<Scene> g_scene;

Scene* SceneFor(benchmark::State& state) {
  if (!g_scene) g_scene = std::make_unique<Scene>();
  if (g_scene->ok) return g_scene.get();
  state.SkipWithError("scene not made");
  return nullptr;
}

void BM_Fill(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  const bool first = state.range(0) == 0;
  const int slots = static_cast<int>(state.range(1));
  std::vector<double> own, base;
  int drawn = 0;
  s->Fill(slots);  // the cache as the other case wants it after the first run
  for (auto _ : state) {
    if (first) s->EmptyCache();
    const auto t0 = Clock::now();
    Extract();
    const auto t1 = Clock::now();
    drawn = s->Fill(slots);
    const auto t2 = Clock::now();
    base.push_back(Seconds(t0, t1));
    own.push_back(Seconds(t1, t2));
    state.SetIterationTime(own.back());
  }
  if (drawn != slots) state.SkipWithError("not every slot's picture was drawn");
  const double o = Median(own), b = Median(base);
  state.counters["own us"] = o * 1e6;
  state.counters["extract us"] = b * 1e6;
  state.counters["x extract"] = b > 0 ? o / b : 0;
  state.SetLabel(first ? "first" : "cached");
}

BENCHMARK(BM_Fill)->Args({0, 10})->Args({1, 10})->Args({0, 3})->Args({1, 3})->UseManualTime()->Unit(
    benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  g_scene.reset();
  benchmark::Shutdown();
  return 0;
}
