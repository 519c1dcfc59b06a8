/*
 * Loads the reporting library from its bundle at run time and checks that an event reaches the log
 * file when the stored answer is yes and no log appears before that. The first test takes the
 * library through two rounds of initialize and terminate over one settings folder, so its steps
 * depend on their order. The second calls the logging functions directly with a null handle and
 * with a session of null members, and expects -1.
 */
#include "pembly/Pembly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Library {
    Library()
    {
        const std::string path =
            std::string(KESTO_PEMBLY_FRAMEWORKS) + "/" + kPemblyBundleName + "/" + kPemblyBinaryName;
        // RTLD_NOW resolves the library's function symbols here, so a missing one gives a null
        // handle at once instead of a failure in the middle of a test.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    template <class Proc>
    Proc Get(const char* name) const
    {
        return reinterpret_cast<Proc>(dlsym(handle, name));
    }
    void* handle = nullptr;
};

} // namespace

TEST(ReportLibrary, KeepsEventsOnlyForAUserWhoSaidYes)
{
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto init = lib.Get<PemblyInitializeProc>("CorvanePemblyInitialize");
    auto handleOf = lib.Get<PemblyGetLogHandleProc>("CorvanePemblyGetLogHandle");
    auto terminate = lib.Get<PemblyTerminateProc>("CorvanePemblyTerminate");
    ASSERT_TRUE(init && handleOf && terminate && lib.Get<void*>("CorvanePemblySetProductDisplayName") &&
                lib.Get<void*>("CorvanePemblyDisplayOptInOutDialog") &&
                lib.Get<void*>("CorvanePemblyEnableCrashDetection"));
    EXPECT_EQ(handleOf(), nullptr);

    const fs::path folder = fs::path(std::getenv("KESTO_TEST_ROOT")) / "home/.config/KestoPro/UsageReports";
    const fs::path log = folder / "Events.log";
    ASSERT_EQ(init("OSTWYN", "Kesto", "1", "2", "en_US", 0, 0, "", ""), 0);
    UTLogEvent(handleOf(), "Sketch Command", nullptr, "Before", 0, 0);
    EXPECT_FALSE(fs::exists(log));
    terminate();

    // A user who said yes earlier: the library reads the answer when it starts.
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the answer is on disk before
    // init reads it.
    std::ofstream(folder / "Settings") << "OptIn=0\nOptIn=1\n";
    ASSERT_EQ(init("OSTWYN", "Kesto", "1", "2", "en_US", 0, 0, "", ""), 0);
    EXPECT_EQ(UTLogEvent(handleOf(), "Sketch Command", "Sub", "After", 0, 0), 0);
    // The log is read before terminate, so the event must already be written when UTLogEvent
    // returns.
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find("\tSketch Command\tSub\tAfter"), std::string::npos) << line;
    terminate();
    EXPECT_EQ(handleOf(), nullptr);
}

TEST(ReportLibrary, TheLoggingInterfaceRefusesAMissingHandleOrText)
{
    uint32_t group = 0;
    EXPECT_EQ(UTLogEvent(nullptr, "a", nullptr, "b", 0, 0), -1);
    EXPECT_EQ(UTNewDataGroup(nullptr, "a", nullptr, "b", &group, 0, 0), -1);
    EXPECT_EQ(UTAddToGroup(nullptr, 1, "k", "v"), -1);
    PemblyLogSession session{1, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(UTLogEvent(&session, "a", nullptr, "b", 0, 0), -1);
}
