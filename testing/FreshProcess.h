// For a case that needs what a process makes once, on first use, as the
// first use of a process finds it (a store read once per run, a library
// bound once): its checks run in a process of their own, the test program
// started again for this case alone (each case of a run whole shares one
// process). The case fails when a check failed there.
#pragma once

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace kestotest {

inline void InAFreshProcess(const std::function<void()>& checks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checks();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace kestotest
