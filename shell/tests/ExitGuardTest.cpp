#include "shell/ExitGuard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// A static made after the guard, as the application's statics made while
// the event loop runs are: its destructor says when it runs.
struct Announced {
    ~Announced() { std::fputs("static destroyed\n", stderr); }
};

// Makes a guard (or not), lets it go when `guardEnds`, makes a static and
// calls exit(status).
[[noreturn]] void ExitWith(bool guarded, bool guardEnds, int status)
{
    std::optional<kestopro::ExitGuard> guard;
    if (guarded)
        guard.emplace();
    static Announced announced;
    if (guardEnds)
        guard.reset();
    std::exit(status);
}

TEST(ExitGuardTest, ExitWhileGuardedSkipsStaticDestructorsAndKeepsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        bool guarded;
        bool guardEnds;
        int status;
        bool staticsDestroyed;
    };
    const Case cases[] = {
        {false, false, 0, true},
        {true, false, 1, false},
        {true, false, 0, false},
        {true, false, 7, false},
        {true, true, 0, true},
        {true, true, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "guarded " << c.guarded << ", guard ends " << c.guardEnds
                                        << ", status " << c.status);
        const auto destroyed = testing::HasSubstr("static destroyed");
        if (c.staticsDestroyed)
            EXPECT_EXIT(ExitWith(c.guarded, c.guardEnds, c.status), testing::ExitedWithCode(c.status), destroyed);
        else
            EXPECT_EXIT(ExitWith(c.guarded, c.guardEnds, c.status), testing::ExitedWithCode(c.status),
                        testing::Not(destroyed));
    }
}

} // namespace
