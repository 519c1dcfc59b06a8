// The text report of a doubling number of frames and entries (1,000 to
// 16,000 of each), and the compression re-estimate of a 50 MB movie.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "SWFExport/SizeReport.h"

namespace {

// Each step submits one entry for each of the six kinds, so n = 1,000 makes 6,000 entries. Both
// benchmarks turn the report on before they call this.
void FillSizeReport(int n) {
  for (int i = 0; i < n; ++i) {
    for (int kind : {0, 1, 2, 5, 7, 8}) {
      SizeReportEntry e(kind);
      e.m_bytes = 100 + i;
      e.m_name = CString::FromUtf8(kind == 0 ? std::to_string(i + 1) : "Scene 1:Layer " + std::to_string(i) + ":1");
      e.m_detail = u"detail";
      e.m_value = 80;
      e.Submit();
    }
  }
}

void BM_SizeReportText(benchmark::State& state) {
  SizeReport::TurnOn(u"bench.swf");
  FillSizeReport(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    // A fresh stream for each pass keeps bytes at the size of one report instead of a running sum.
    std::ostringstream out;
    SizeReport::WriteTextToFile(out, nullptr);
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetComplexityN(state.range(0));
  SizeReport::TurnOff();
}
BENCHMARK(BM_SizeReportText)->RangeMultiplier(2)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SizeReportRevalue50MB(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kesto-revalue-" + std::to_string(::getpid()) + ".swf");
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << "CWS";
    // Writing one byte at the last offset stretches the file to 52,428,800 bytes without filling
    // the middle. The enclosing block closes the file before the loop reads it.
    f.seekp(50 * 1024 * 1024 - 1);
    f.put('\0');
  }
  for (auto _ : state) {
    // The report is rebuilt with the clock stopped, so each timed call starts from the same 96,000
    // entries and only RevalueCompressed is measured.
    state.PauseTiming();
    SizeReport::TurnOn(u"bench.swf");
    FillSizeReport(16000);
    state.ResumeTiming();
    CompressionAnalyzer().RevalueCompressed(CString::FromUtf8(path.string()), CString());
    state.PauseTiming();
    SizeReport::TurnOff();
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SizeReportRevalue50MB)->Unit(benchmark::kMillisecond);

}  // namespace

