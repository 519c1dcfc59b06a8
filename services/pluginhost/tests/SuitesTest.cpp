// The suite registry: look-ups by name and versions, the newest revision,
// acquisition counts, announcements and iteration.
#include "services/pluginhost/tests/HostFixture.h"

namespace {

using hosttest::HostTest;

// Adds nothing to the host fixture except a test suite name. Nothing is started in advance, so
// each test calls Start() before it touches the registry.
class SuitesTest : public HostTest {};

// A stand-alone procedure table for suites the tests register. The checks compare only its
// address, and the slot just tells one instance from another in the source.
struct Table {
    int slot;
};

TEST_F(SuitesTest, LookUpsByNameAndVersions)
{
    Start();
    struct Case {
        const char* name;
        std::int32_t api;
        std::int32_t internal;
        BRErr error;
        const void* procs;
    };
    // Internal version 0 accepts whatever revision the registry holds, so 4/0 and 4/1 both find
    // the Basic suite, while 4/2 names a revision that is not there. The API version has to match
    // exactly: 3 fails although 4 exists. The Plug-ins suite answers to both 4 and 5 with one
    // table.
    const Case cases[] = {
        {"BR Basic Suite", 4, 0, 0, &BRBasicSuiteProcs()},
        {"BR Basic Suite", 4, 1, 0, &BRBasicSuiteProcs()},
        {"BR Basic Suite", 4, 2, brerr::kSuiteNotFound, nullptr},
        {"BR Basic Suite", 3, 0, brerr::kSuiteNotFound, nullptr},
        {"BR Plug-ins Suite", 4, 0, 0, &BRPluginsSuiteProcs()},
        {"BR Plug-ins Suite", 5, 0, 0, &BRPluginsSuiteProcs()},
        {"BR Properties Suite", 3, 1, 0, &BRPropertiesSuiteProcs()},
        {"BR Mac Resource Chain Suite", 1, 0, 0, &BRResourceChainSuiteProcs()},
        {"No Such Suite", 1, 0, brerr::kSuiteNotFound, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.api) + "/" + std::to_string(c.internal));
        // Starts as a non-null address that is no suite's table, so the null expected after a
        // failed look-up shows that the call cleared it.
        const void* procs = &c;
        EXPECT_EQ(BRAcquireSuite(nullptr, c.name, c.api, c.internal, &procs), c.error);
        EXPECT_EQ(procs, c.procs);
        // Only a successful acquisition is given back, which keeps the counts balanced from one
        // case to the next.
        if (!c.error)
            EXPECT_EQ(BRReleaseSuite(nullptr, c.name, c.api, c.internal), 0);
    }
    EXPECT_EQ(BRAcquireSuite(nullptr, "BR Basic Suite", 4, 0, nullptr), brerr::kParam);
}

TEST_F(SuitesTest, AddingASuiteSomebodyLookedForRaisesTheNeededFlagOnce)
{
    Start();
    const BRPluginsSuite& plugins = BRPluginsSuiteProcs();
    const void* procs = nullptr;
    // This failed look-up is what arms the flag: the registry remembers that 2/0 was wanted.
    EXPECT_EQ(BRAcquireSuite(nullptr, "Later Suite", 2, 0, &procs), brerr::kSuiteNotFound);
    // Set to 1 first, so the 0 read below must have been written by the call.
    std::int32_t needed = 1;
    EXPECT_EQ(plugins.GetPluginListNeededSuiteAvailable(nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
    // Static because the suite is never removed here and the registry hands out this very address,
    // so the table has to outlive the test body.
    static const Table table{1};
    // Another API version of the name does not answer the search.
    ASSERT_EQ(BRAddSuite(nullptr, nullptr, "Later Suite", 1, 1, &table, nullptr), 0);
    EXPECT_EQ(plugins.GetPluginListNeededSuiteAvailable(nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
    // Revision 1 of API version 2 answers the earlier search for 2/0, since 0 accepts any
    // revision.
    ASSERT_EQ(BRAddSuite(nullptr, nullptr, "Later Suite", 2, 1, &table, nullptr), 0);
    EXPECT_EQ(plugins.GetPluginListNeededSuiteAvailable(nullptr, &needed), 0);
    EXPECT_EQ(needed, 1);
    // Reading the flag also clears it: the first reading gave 1, this one gives 0.
    EXPECT_EQ(plugins.GetPluginListNeededSuiteAvailable(nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
    EXPECT_EQ(BRAcquireSuite(nullptr, "Later Suite", 2, 0, &procs), 0);
    EXPECT_EQ(procs, &table);
}

TEST_F(SuitesTest, AddingAndReleasingFailures)
{
    Start();
    static const Table one{1};
    static const Table three{3};
    // Zero means "the newest" in look-ups, so no suite may be registered under it.
    EXPECT_EQ(BRAddSuite(nullptr, nullptr, "Versions", 1, 0, &one, nullptr), brerr::kInternalVersionZero);
    ASSERT_EQ(BRAddSuite(nullptr, nullptr, "Versions", 1, 1, &one, nullptr), 0);
    // A junk non-null value that is never dereferenced; it shows that a refused registration sets
    // the output to null.
    BRSuite* suite = reinterpret_cast<BRSuite*>(&suite);
    EXPECT_EQ(BRAddSuite(nullptr, nullptr, "Versions", 1, 1, &three, &suite), brerr::kSuiteExists);
    EXPECT_EQ(suite, nullptr);
    // Revisions need not follow one another: 3 is accepted straight after 1.
    ASSERT_EQ(BRAddSuite(nullptr, nullptr, "Versions", 1, 3, &three, nullptr), 0);
    const void* procs = nullptr;
    // With revisions 1 and 3 registered, 0 resolves to 3, the highest.
    ASSERT_EQ(BRAcquireSuite(nullptr, "Versions", 1, 0, &procs), 0);
    EXPECT_EQ(procs, &three);
    ASSERT_EQ(BRAcquireSuite(nullptr, "Versions", 1, 1, &procs), 0);
    EXPECT_EQ(procs, &one);
    BRSuite* found = nullptr;
    ASSERT_EQ(BRFindSuite(nullptr, "Versions", 1, 3, &found), 0);
    std::int32_t count = 0;
    // The acquisition made through 0 was counted on revision 3 itself. Revision 1 keeps its own
    // count, so the answer is 1 and not 2.
    BRSuitesSuiteProcs().GetSuiteAcquireCount(found, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(BRReleaseSuite(nullptr, "Versions", 1, 0), 0);
    // Releasing through 0 again means revision 3, whose count is already 0. It does not fall
    // through to revision 1, which is still held until the next release.
    EXPECT_EQ(BRReleaseSuite(nullptr, "Versions", 1, 0), brerr::kSuiteReleased);
    EXPECT_EQ(BRReleaseSuite(nullptr, "Versions", 1, 1), 0);
    EXPECT_EQ(BRReleaseSuite(nullptr, "Nothing", 1, 0), brerr::kSuiteNotFound);
}

TEST_F(SuitesTest, IterationSeesEverySuiteAndFailsWhenTheListChanges)
{
    Start();
    const BRSuitesSuite& suites = BRSuitesSuiteProcs();
    BRSuiteListIterator* iterator = nullptr;
    ASSERT_EQ(suites.NewSuiteListIterator(nullptr, &iterator), 0);
    int seen = 0;
    BRSuite* suite = nullptr;
    // The end of the list is a successful call that yields a null suite, so both the error code
    // and the pointer are tested.
    while (suites.NextSuite(iterator, &suite) == 0 && suite)
        ++seen;
    // This number has to follow the host's own registrations: a suite added to or taken from them
    // changes it.
    EXPECT_EQ(seen, 15);  // the host's own
    static const Table table{1};
    ASSERT_EQ(BRAddSuite(nullptr, nullptr, "During", 1, 1, &table, nullptr), 0);
    suite = reinterpret_cast<BRSuite*>(&suite);
    // The iterator had already reached the end, yet the change of the list is reported in
    // preference to another plain end.
    EXPECT_EQ(suites.NextSuite(iterator, &suite), brerr::kSuiteListChanged);
    EXPECT_EQ(suite, nullptr);
    suites.DeleteSuiteListIterator(iterator);
}

// The Basic suite plug-ins get: it reaches the registry and the external
// blocks through the entries set up at start-up, and refuses null arguments.
TEST_F(SuitesTest, TheBasicSuiteReachesTheRegistryAndTheBlocks)
{
    Start();
    const BRBasicSuite& basic = BRBasicSuiteProcs();
    const void* procs = nullptr;
    // These entries take a name and an API version only, without an internal version.
    ASSERT_EQ(basic.AcquireSuite("BR Blocks Suite", 2, &procs), 0);
    EXPECT_EQ(procs, &BRBlocksSuiteProcs());
    EXPECT_EQ(basic.ReleaseSuite("BR Blocks Suite", 2), 0);
    EXPECT_EQ(basic.AcquireSuite(nullptr, 2, &procs), brerr::kParam);
    EXPECT_EQ(basic.AcquireSuite("BR Blocks Suite", 2, nullptr), brerr::kParam);
    EXPECT_TRUE(basic.IsEqual("a", "a"));
    EXPECT_FALSE(basic.IsEqual("a", nullptr));
    void* block = nullptr;
    ASSERT_EQ(basic.AllocateBlock(16, &block), 0);
    void* grown = nullptr;
    // From here on only the grown block is freed; the old pointer must not be used again.
    ASSERT_EQ(basic.ReallocateBlock(block, 64, &grown), 0);
    EXPECT_NE(grown, nullptr);
    EXPECT_EQ(basic.FreeBlock(grown), 0);
    EXPECT_EQ(basic.FreeBlock(nullptr), brerr::kParam);
}

} // namespace
