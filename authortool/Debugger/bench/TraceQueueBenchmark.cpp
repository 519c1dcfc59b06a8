// Trace lines through the debugger's queue and drain: 1 to 4 producer
// threads push 100,000 lines of 80 characters in all while the main thread
// drains; reports lines per second and the longest single drain.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Debugger/vrex/VrexTraceQueue.h"

namespace {

void BM_TraceQueueDrain(benchmark::State& st)
{
    const int producers = static_cast<int>(st.range(0));
    constexpr int kLines = 100000;
    const std::u16string line(80, u'x');
    // Both maxima are kept outside the loop, so they cover all iterations of a run.
    double longestMs = 0;
    std::size_t largestText = 0;
    for (auto _ : st) {
        VrexTraceQueue queue;
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([&, p] {
                // The remainder goes to the first threads: with 3 producers, thread 0 pushes
                // 33,334 lines and the others 33,333.
                const int share = kLines / producers + (p < kLines % producers ? 1 : 0);
                for (int i = 0; i < share; ++i)
                    queue.Push(line);
                // Raised after the thread's last push, so a full count means that no more lines
                // will come.
                ++done;
            });
        std::size_t received = 0;
        // Counts 81 characters for each line of 80, 8,100,000 in all.
        while (received < static_cast<std::size_t>(kLines) * 81) {
            const auto start = std::chrono::steady_clock::now();
            const std::u16string text = queue.Drain();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longestMs = std::max(longestMs, ms);
            largestText = std::max(largestText, text.size());
            received += text.size();
            // Ends the loop if the total is never reached; otherwise it would spin forever on an
            // empty queue.
            if (text.empty() && done == producers && queue.Pending() == 0)
                break;
        }
        // The threads hold references to the queue and counter of this iteration, so they must end
        // before those go.
        for (std::thread& thread : threads)
            thread.join();
        benchmark::DoNotOptimize(received);
    }
    st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kLines);
    st.counters["longest_drain_ms"] = longestMs;
    st.counters["largest_drain_chars"] = static_cast<double>(largestText);
}
// Wall time is used because the work is spread over several threads.
BENCHMARK(BM_TraceQueueDrain)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The scaling of one drain with the lines waiting.
void BM_TraceQueueDrainOfN(benchmark::State& st)
{
    const std::u16string line(80, u'x');
    VrexTraceQueue queue;
    for (auto _ : st) {
        // Filling the queue is left out of the time, so only the drain is measured.
        st.PauseTiming();
        for (int64_t i = 0; i < st.range(0); ++i)
            queue.Push(line);
        st.ResumeTiming();
        benchmark::DoNotOptimize(queue.Drain());
    }
    st.SetComplexityN(st.range(0));
}
// Runs with 1024, 4096, 16384 and 65536 waiting lines and fits a growth curve to the times.
BENCHMARK(BM_TraceQueueDrainOfN)->RangeMultiplier(4)->Range(1024, 65536)->Complexity();

} // namespace
