// The document outline built from an article's markup (SelectTagSet then
// BuildOutline on an emptied outline, as the associated-documents panel does
// for each shown document), beside one scan of the same markup that finds
// every tag, measured in the same iteration:
//   - Build/<KB>: articles of 50, 100, 200 and 400 KB with 75, 150, 300 and
//     600 headings of the four levels and boxes; "ns/KB" shows whether the
//     build stays linear in the article.
//   - Crowded/<KB>: articles of 100 and 200 KB whose 1,500 and 3,000
//     "<TITRE>" headings all sit in one anchored element (one entry each
//     time, the others skipped): the search back for each heading's anchor
//     must not run back over the whole element again.
//   - BuildAndPaint/200: the same build and the first paint of the outline's
//     window (250 x 700) with the sample skin, which measures every entry
//     and makes its text engine (for information: the outline's tab is
//     mostly hidden when a document is shown).
// Medians of the paired timings are reported.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../common/QVSampleBench.h"
#include "kernel/test_prefix.h"
#include "skin/CQVSkin.h"
#include "navcontrols/CQVOutline.h"
#include "shell/common/QVConstants.h"
#include "textengine/CQVTextEngine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kGui[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";
const char kShared[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";

using qv::bench::Median;
using qv::bench::Pump;
using qv::bench::Seconds;

// An article of the first family: its title and definition, then headings
// of levels 1 to 4 and boxes in turn, each element with paragraphs of text
// to make up the size.
std::string MakeArticle(int kilobytes, int headings) {
  static const char* const kLevels[] = {"CONTRIBUTION", "SOUS-CONTRIBUTION", "SECTION", "SOUS-SECTION", "ENCADRE"};
  std::string text =
      "<TITRE-ARTICLE ID=\"t1\"><FONT FACE=\"News Gothic MT\" SIZE=\"5\" COLOR=\"#800000\"><B>Anatomie "
      "générale</B></FONT></TITRE-ARTICLE><BR><DEFINITION><I>Étude de la forme et de la structure des êtres "
      "vivants.</I></DEFINITION><BR><BR><CONTRIBUTION ID=\"c1\">";
  const size_t target = static_cast<size_t>(kilobytes) * 1024;
  const size_t per = target / static_cast<size_t>(headings);
  const std::string sentence =
      "Le <B>muscle</B> se contracte sous l'effet d'une impulsion nerveuse et le sang lui apporte "
      "l'oxygène dont il a besoin ; <I>voir aussi</I> <A HREF=\"2001\">circulation</A>.<BR>";
  for (int h = 0; h < headings; ++h) {
    const char* level = kLevels[h % 5];
    const size_t start = text.size();
    text += std::string("<") + level + " ID=\"s" + std::to_string(h) + "\"><TITRE><FONT COLOR=\"#800000\"><B>Partie " +
            std::to_string(h) + " : organes et fonctions</B></FONT></TITRE><BR>";
    while (text.size() - start + sentence.size() < per) text += sentence;
    text += std::string("</") + level + "><BR>";
  }
  text += "</CONTRIBUTION>";
  return text;
}

// One element holding every heading (only its first one makes an entry).
std::string MakeCrowded(int kilobytes, int headings) {
  std::string text = "<TITRE-ARTICLE ID=\"t1\"><B>Glossaire</B></TITRE-ARTICLE><DEFINITION>Termes</DEFINITION>"
                     "<CONTRIBUTION ID=\"c1\">";
  const size_t per = static_cast<size_t>(kilobytes) * 1024 / static_cast<size_t>(headings);
  for (int h = 0; h < headings; ++h) {
    const size_t start = text.size();
    text += "<TITRE><B>Terme " + std::to_string(h) + "</B></TITRE>";
    while (text.size() - start < per) text += "définition du terme ; ";
  }
  text += "</CONTRIBUTION>";
  return text;
}

// One scan of the markup: every tag found (a reader of the markup does at
// least this).
size_t ScanTags(const std::string& text) {
  size_t tags = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)))) != nullptr) {
    ++tags;
    ++p;
  }
  return tags;
}

// The sample installation's registry and skins (the outline takes its first
// colours from the skin), and an engine that lives through the run, as the
// article view's does in the viewer (the shared catalogues stay loaded).
struct Scene {
  qv::ScopedTestPrefix prefix;
  std::unique_ptr<CQVTextEngine> resident;
  std::unique_ptr<CQVSkin> skin;
  CWnd parent;
  bool ok = false;
  Scene() {
    const fs::path sample = fs::path(QV_BUILD_DIR) / "sample";
    if (!qv::bench::CopySample(prefix, sample,
                               {std::string(kGui) + "skins",
                                std::string(kShared) + "Tag.Cat",
                                std::string(kShared) + "TagDalvignne.Cat"}, true))
      return;
    if (!RegisterCommonMessages()) return;
    resident = std::make_unique<CQVTextEngine>(nullptr, FALSE);
    skin = std::make_unique<CQVSkin>(CString(kGui) + "skins\\défaut");
    ok = parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 760, nullptr, nullptr);
  }
  ~Scene() {
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
    Pump();
  }
};

std::unique_ptr<Scene> g_scene;

Scene* SceneFor(benchmark::State& state) {
  if (!g_scene) g_scene = std::make_unique<Scene>();
  if (g_scene->ok) return g_scene.get();
  state.SkipWithError("scene not made");
  return nullptr;
}

template <class Work>
void RunBeside(benchmark::State& state, const std::string& text, Work&& work) {
  std::vector<double> own, base;
  size_t tags = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    tags = ScanTags(text);
    benchmark::DoNotOptimize(tags);
    const auto t1 = Clock::now();
    work();
    const auto t2 = Clock::now();
    base.push_back(Seconds(t0, t1));
    own.push_back(Seconds(t1, t2));
    state.SetIterationTime(own.back());
  }
  const double o = Median(own), b = Median(base);
  state.counters["own us"] = o * 1e6;
  state.counters["scan us"] = b * 1e6;
  state.counters["x scan"] = b > 0 ? o / b : 0;
  state.counters["ns/KB"] = o * 1e9 / (static_cast<double>(text.size()) / 1024);
  state.counters["tags"] = static_cast<double>(tags);
}

void BM_Build(benchmark::State& state) {
  if (!SceneFor(state)) return;
  const int kb = static_cast<int>(state.range(0));
  const std::string text = MakeArticle(kb, kb * 3 / 2);
  CQVOutline outline;
  RunBeside(state, text, [&] {
    outline.DeleteAllItems();
    outline.SelectTagSet(text.c_str());
    outline.BuildOutline(text.c_str());
  });
  state.counters["entries"] = outline.GetItemCount();
}

void BM_Crowded(benchmark::State& state) {
  if (!SceneFor(state)) return;
  const int kb = static_cast<int>(state.range(0));
  const std::string text = MakeCrowded(kb, kb * 15);
  CQVOutline outline;
  RunBeside(state, text, [&] {
    outline.DeleteAllItems();
    outline.SelectTagSet(text.c_str());
    outline.BuildOutline(text.c_str());
  });
  state.counters["entries"] = outline.GetItemCount();
}

void BM_BuildAndPaint(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  const int kb = static_cast<int>(state.range(0));
  const std::string text = MakeArticle(kb, kb * 3 / 2);
  CQVOutline outline;
  if (!outline.Create(nullptr, "Plan", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 700), &s->parent,
                      CQVOutline::kControlId)) {
    state.SkipWithError("no window");
    return;
  }
  outline.SetSkin(s->skin.get());
  RunBeside(state, text, [&] {
    outline.DeleteAllItems();
    outline.SelectTagSet(text.c_str());
    outline.BuildOutline(text.c_str());
    outline.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  });
  state.counters["entries"] = outline.GetItemCount();
  state.counters["height"] = outline.GetContentHeight();
  outline.DestroyWindow();
  Pump();
}

BENCHMARK(BM_Build)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crowded)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildAndPaint)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  g_scene.reset();
  benchmark::Shutdown();
  return 0;
}
