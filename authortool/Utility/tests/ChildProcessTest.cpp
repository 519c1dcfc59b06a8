/*
 * Starts real programs and judges them by the files they create or the status they return.
 * StartProgram is followed by polling, as the program may still be at work when the call returns;
 * RunProgramAndWait gives the exit status, or -1 when the program can't be started or runs out of
 * time. The marker files are removed beforehand, so one left by an earlier run can't pass for a
 * result.
 */
#include "Utility/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(ChildProcess, ProgramsStartWithoutAShellAndMissingOnesAreRefused)
{
    const fs::path marker = fs::temp_directory_path() / "kesto-child-process-marker";
    fs::remove(marker);
    // The argument reaches the program as it stands: no shell splits or
    // expands it.
    ASSERT_TRUE(utility::StartProgram("touch", {marker.string()}, true));
    // Waits up to 200 times 10 ms, about two seconds, and stops as soon as the file is there.
    for (int i = 0; i < 200 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(marker));
    fs::remove(marker);
    const fs::path odd = fs::temp_directory_path() / "kesto child; rm -rf x";
    fs::remove(odd);
    ASSERT_TRUE(utility::StartProgram("touch", {odd.string()}, true));
    for (int i = 0; i < 200 && !fs::exists(odd); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(odd)) << "one argument, spaces and semicolon kept";
    fs::remove(odd);

    EXPECT_FALSE(utility::StartProgram("", {}, true));
    EXPECT_FALSE(utility::StartProgram("/nonexistent/kesto-editor", {"a"}, false));
    EXPECT_FALSE(utility::StartProgram("touch", {"x"}, false)) << "a bare name without the path search";
}

TEST(ChildProcess, AWaitedProgramGivesItsStatusAndIsStoppedWithWhatItStartedAfterItsTime)
{
    // Starts as true, so the check for false shows that the call wrote it.
    bool timedOut = true;
    EXPECT_EQ(utility::RunProgramAndWait("/bin/sh", {"-c", "exit 3"}, 10, &timedOut), 3);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(utility::RunProgramAndWait("/bin/true", {}, 10), 0);
    EXPECT_EQ(utility::RunProgramAndWait("true", {}, 10), -1) << "never looked up in PATH";
    EXPECT_EQ(utility::RunProgramAndWait("/nonexistent/kesto-tidy", {"a"}, 10), -1);

    // A program that outlives its time is stopped, and so is what it
    // started: the marker the background child would write never comes.
    const fs::path marker = fs::temp_directory_path() / "kesto-child-process-late";
    fs::remove(marker);
    // The shell is stopped after 1 s, while its background child would write at 2 s. The 2.5 s
    // pause below ends about 3.5 s after the start, late enough for a surviving child to have
    // written the marker.
    EXPECT_EQ(utility::RunProgramAndWait("/bin/sh", {"-c", "(sleep 2; touch '" + marker.string() + "') & sleep 30"},
                                         1, &timedOut),
              -1);
    EXPECT_TRUE(timedOut);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(fs::exists(marker));
}

} // namespace
