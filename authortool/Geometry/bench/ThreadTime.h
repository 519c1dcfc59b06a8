// Thread processor time and medians for the geometry benchmarks that time
// parts of a round themselves.
#pragma once

#include <algorithm>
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

} // namespace geometrybench
