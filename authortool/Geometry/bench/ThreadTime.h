// Thread processor time, medians and rounds of two ways in turn for the
// geometry benchmarks that time parts of a round themselves.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

namespace geometrybench {

// Processor time of this thread in milliseconds: other work on a shared
// machine does not count.
inline double ThreadMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return 1e3 * static_cast<double>(ts.tv_sec) + 1e-6 * static_cast<double>(ts.tv_nsec);
}

// The median of `v` (0 for none).
inline double MedianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// Each round of `state` runs `way(1)` and `way(0)`, the first of them
// changing from round to round; each answers the digest of the shape it
// made. A round whose two digests differ stops the benchmark with
// `differ`. Answers the last round's digests, by way.
template <class Way>
std::vector<uint32_t> InTurn(benchmark::State& state, Way&& way, const char* differ)
{
    std::vector<uint32_t> digests{0, 0};
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const int w = (round % 2 == 0) == (k == 0) ? 1 : 0;
            digests[static_cast<std::size_t>(w)] = way(w);
        }
        if (digests[0] != digests[1]) {
            state.SkipWithError(differ);
            break;
        }
        ++round;
    }
    return digests;
}

} // namespace geometrybench
