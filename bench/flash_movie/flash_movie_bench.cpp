// The home movie's world page (frame 390: header, buttons, texts) painted again
// into an 820 x 560 DIB by the Flash stand-in's painter, hovered and not,
// against the anchor BitBlt of the same size (the copy every paint of the
// control makes from its back buffer). And a quotation table of 20,000
// records loaded from its stored form (CQVRecordTable) against memcpy of
// the packed bytes plus a strlen walk over them. Prints the ratios.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "../common/QVBenchReport.h"
#include "../common/QVEngineBenchWorld.h"
#include "QVQuotationCatalogue.h"
#include "base/codepage.h"
#include "display/CQVRecordTable.h"
#include "flash/QVMovie.h"
#include "flash/QVMoviePainter.h"
#include "mfc/CArchive.h"
#include "mfc/CMemFile.h"

namespace {

constexpr int kW = 820, kH = 560;

qv::bench::EngineBenchWorld& World() {
  static qv::bench::EngineBenchWorld w(kW, kH, {}, {});
  return w;
}

const qv::flash::Movie& Home() {
  static qv::flash::Movie movie = [] {
    std::ifstream in(std::string(QV_MOVIES_DIR) + "/accueil.qvm", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    qv::flash::Movie m;
    if (!qv::flash::ParseMovie(text, m)) std::abort();
    return m;
  }();
  return movie;
}

void BM_Frame_Blit(benchmark::State& st) {
  static qv::bench::DibCanvas source(kW, kH);
  HDC dc = World().dc;
  for (auto _ : st) BitBlt(dc, 0, 0, kW, kH, source.dc, 0, 0, SRCCOPY);
}

void BM_Frame_Paint(benchmark::State& st) {
  qv::flash::MoviePainter painter;
  const std::map<std::string, std::string> variables;
  HDC dc = World().dc;
  const int hover = static_cast<int>(st.range(0));
  for (auto _ : st) painter.Paint(dc, kW, kH, Home(), 390, 0, variables, hover);
}

const std::string& StoredTable() {
  static const std::string bytes = [] {
    std::vector<std::string> quotations;
    for (int i = 0; i < 20000; ++i)
      quotations.push_back("<AUTEUR>Auteur " + std::to_string(i) +
                           "</AUTEUR><TEXTE>Une citation de longueur moyenne, numero " + std::to_string(i) +
                           ".</TEXTE>");
    return qv::display::QuotationTableBytes(quotations);
  }();
  return bytes;
}

void BM_Table_CopyScan(benchmark::State& st) {
  const std::string& bytes = StoredTable();
  std::string copy(bytes.size(), '\0');
  for (auto _ : st) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    size_t n = 0;
    for (size_t pos = 8; pos < copy.size(); pos += std::strlen(copy.data() + pos) + 1) ++n;
    benchmark::DoNotOptimize(n);
  }
}

void BM_Table_Load(benchmark::State& st) {
  const std::string& bytes = StoredTable();
  for (auto _ : st) {
    CQVRecordTable table;
    table.AddField(4, 4, CQVFieldDesc::kString);
    CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<UINT>(bytes.size()));
    {
      CArchive ar(&file, CArchive::load);
      table.Serialize(ar);
    }
    file.Detach();
    benchmark::DoNotOptimize(table.GetString(19999, 0));
  }
}

BENCHMARK(BM_Frame_Blit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Paint)->Arg(-1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Table_CopyScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Table_Load)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.PrintRatio("BM_Frame_Paint/-1", "BM_Frame_Blit", 18, 14);
  reporter.PrintRatio("BM_Frame_Paint/3", "BM_Frame_Blit", 18, 14);
  reporter.PrintRatio("BM_Table_Load", "BM_Table_CopyScan", 18, 17);
  benchmark::Shutdown();
  return 0;
}
