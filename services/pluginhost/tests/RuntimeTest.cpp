// Start-up and shut-down of the host, its procedure record and the Runtime
// suite.
#include "services/pluginhost/tests/HostFixture.h"

namespace {

using hosttest::HostTest;

// Follows the host through its life: what exists right after a start, what nested starts share,
// and what remains after the last BRTerm. State is read back through the Runtime suite and through
// the hold count of the Basic suite, which serves as a gauge of who is using the host. The
// remaining tests cover the caller's procedure record, which the host uses only between start and
// end, and the current resource chain.
class RuntimeTest : public HostTest {};

// Looks the suite up without acquiring it, so reading the count does not change it. A failed
// lookup gives -1, which keeps it apart from a suite that nobody holds.
std::int32_t BasicCount()
{
    BRSuite* suite = nullptr;
    if (BRFindSuite(nullptr, "BR Basic Suite", 4, 0, &suite) || !suite)
        return -1;
    return suite->acquireCount;
}

TEST_F(RuntimeTest, NestedStartsEndWithTheLastTerm)
{
    Start();
    Start();
    EXPECT_EQ(BRStartCount(), 2);
    ASSERT_EQ(BRTerm(), 0);
    EXPECT_EQ(BRStartCount(), 1);
    BRPluginList* plugins = nullptr;
    BRRuntimeSuiteProcs().GetRuntimePluginList(&plugins);
    EXPECT_NE(plugins, nullptr);
    // Two starts and one end leave a single hold, and the plug-in list is still there.
    EXPECT_EQ(BasicCount(), 1);
    ASSERT_EQ(BRTerm(), 0);
    EXPECT_EQ(BRStartCount(), 0);
    // plugins is non-null from the earlier call, so this also shows that the suite writes null
    // once the host has ended.
    BRRuntimeSuiteProcs().GetRuntimePluginList(&plugins);
    EXPECT_EQ(plugins, nullptr);
    EXPECT_EQ(BRTerm(), 0);  // nothing to end
}

TEST_F(RuntimeTest, AfterStartTheOnlyPluginIsTheBuiltInAdapters)
{
    Start();
    const BRRuntimeSuite& runtime = BRRuntimeSuiteProcs();
    BRPluginList* plugins = nullptr;
    runtime.GetRuntimePluginList(&plugins);
    ASSERT_NE(plugins, nullptr);
    ASSERT_EQ(plugins->count, 1);
    BRPlugin* plugin = plugins->head;
    EXPECT_STREQ(plugin->name, "Brambel 2 Adapter Plugin");
    ASSERT_NE(plugin->adapter, nullptr);
    EXPECT_STREQ(plugin->adapter->name, "Brambel 2 Adapter");
    // Plug-in and adapter point at each other: the built-in adapter is hosted by the plug-in that
    // carries it.
    EXPECT_EQ(plugin->adapter->host, plugin);
    EXPECT_EQ(plugin->adapter->flags & 1u, 0u);
    ASSERT_NE(plugin->properties, nullptr);
    ASSERT_EQ(plugin->properties->count, 1);
    const BRProperty* exports = plugin->properties->head;
    EXPECT_EQ(exports->vendor, brprop::kVendor);
    EXPECT_EQ(exports->key, brprop::kExports);
    EXPECT_EQ(exports->id, 0);
    EXPECT_EQ(exports->data, nullptr);
    BRPlatformFileSpecification folder;
    // Start got no folder, so the answer must be all zero. Filling the record with 0xAB first
    // makes the memcmp fail if any byte is left unwritten.
    std::memset(&folder, 0xAB, sizeof folder);
    ASSERT_EQ(runtime.GetRuntimePluginsFolder(&folder), 0);
    const BRPlatformFileSpecification zero{};
    EXPECT_EQ(std::memcmp(&folder, &zero, sizeof folder), 0);
    BRFileList* files = nullptr;
    runtime.GetRuntimeFileList(&files);
    EXPECT_EQ(files->count, 0);
    // Registering the built-in adapter's name again is refused.
    BRAdapter* adapter = nullptr;
    EXPECT_EQ(BRAddAdapter(nullptr, nullptr, "Brambel 2 Adapter", 1, &adapter), brerr::kAdapterExists);
    // Despite the error the out parameter is set, to the adapter that already has the name.
    EXPECT_EQ(adapter, plugin->adapter);
}

TEST_F(RuntimeTest, TheBasicSuiteCountsTheApplicationsHold)
{
    Start();
    EXPECT_EQ(BasicCount(), 1);
    const void* procs = nullptr;
    ASSERT_EQ(BRAcquireSuite(nullptr, "BR Basic Suite", 4, 0, &procs), 0);
    EXPECT_EQ(BasicCount(), 2);
    ASSERT_EQ(BRReleaseSuite(nullptr, "BR Basic Suite", 4, 0), 0);
    EXPECT_EQ(BasicCount(), 1);
}

// The trap is a plain function pointer, so its lambda cannot capture and needs storage it can
// reach from anywhere. The vector outlives the test and has to be cleared by hand.
std::vector<BRErr>& Thrown()
{
    static std::vector<BRErr> thrown;
    return thrown;
}

TEST_F(RuntimeTest, AThrowTrapSeesEveryThrownError)
{
    BRHostProcedures procs{};
    procs.throwTrap = [](BRErr error, void*) { Thrown().push_back(error); };
    Start(&procs);
    EXPECT_TRUE(Thrown().empty());
    const void* out = nullptr;
    EXPECT_EQ(BRAcquireSuite(nullptr, "Missing Suite", 1, 0, &out), brerr::kSuiteNotFound);
    EXPECT_EQ(Thrown(), std::vector<BRErr>{brerr::kSuiteNotFound});
    // The defaults fill the rest of the record.
    EXPECT_NE(procs.intAllocate, nullptr);
    EXPECT_NE(procs.filterEvent, nullptr);
    ASSERT_EQ(BRTerm(), 0);
    // After the end the caller's record is no longer called.
    Thrown().clear();
    void* block = &block;
    // The largest possible size can never be allocated, which forces an error that the trap would
    // have seen while the host was running.
    EXPECT_EQ(BRBlocksSuiteProcs().AllocateBlock(~std::size_t{0}, "", &block), brerr::kOutOfMemory);
    EXPECT_TRUE(Thrown().empty());
}

TEST_F(RuntimeTest, ResourceChainsSwitchAroundCalls)
{
    Start();
    const BRResourceChainSuite& chains = BRResourceChainSuiteProcs();
    BRFileReference reference{};
    BRResourceChain chain{5, nullptr};
    std::int16_t current = 9;
    chains.CurResChain(&current);
    EXPECT_EQ(current, -1);
    // The two failures differ in what they write: a bad parameter is refused before the chain is
    // touched, so 5 stays, while a file that cannot be found sets refNum to -1.
    EXPECT_EQ(chains.OpenResChain(&reference, 0, &chain), brerr::kBadParam);
    EXPECT_EQ(chain.refNum, 5);
    EXPECT_EQ(chains.OpenResChain(&reference, 1, &chain), brerr::kResourceFileNotFound);
    EXPECT_EQ(chain.refNum, -1);
    BRResourceChain other{3, nullptr};
    // Selecting a chain takes over its refNum, 3. Closing the chain in use then falls back to -1.
    chains.UseResChain(&other);
    chains.CurResChain(&current);
    EXPECT_EQ(current, 3);
    chains.CloseResChain(&other);
    chains.CurResChain(&current);
    EXPECT_EQ(current, -1);  // the application's chain
}

} // namespace
