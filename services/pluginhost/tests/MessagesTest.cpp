// Messages to plug-ins, their accesses and code entries, flushes, start-up
// and the shut-down passes of the built-in adapter.
#include "services/pluginhost/tests/HostFixture.h"

#include <dlfcn.h>

namespace {

using hosttest::HostTest;
using hosttest::Properties;
namespace fs = std::filesystem;

class MessagesTest : public HostTest {};

// What the host plug-ins of these tests were sent, "<name> <selector>".
std::vector<std::string>& Sent()
{
    // One list serves the whole process, so a test clears it before the part it wants to compare.
    static std::vector<std::string> sent;
    return sent;
}

// Looks at the access without acquiring it, so the count is that of the messages and acquisitions
// under way; -1 means the plug-in has no access at all.
std::int32_t CountInside(BRPlugin* plugin)
{
    BRAccess* access = nullptr;
    BRGetPluginAccess(plugin, &access);
    return access ? access->count : -1;
}

// The one procedure behind every plug-in AddHost makes. It tells them apart by the name in the
// message header, records what arrives and answers 0, apart from the property requests and
// Provider's start-up.
BRErr Recording(const char* caller, const char* selector, void* message)
{
    auto* header = static_cast<BRMessageHeader*>(message);
    BRPlugin* self = header ? header->self : nullptr;
    const std::string name = self && self->name ? self->name : "?";
    // Answered before anything is recorded, so requests for properties do not show up in the lists
    // the tests compare.
    if (std::strcmp(caller, "BR Properties") == 0)
        return BRCode("none");  // no properties on demand
    // Recorded before the selector is acted on, so "count 1" comes after "Counter Count" in the
    // list.
    Sent().push_back(name + " " + selector);
    if (std::strcmp(selector, "Count") == 0)
        Sent().push_back("count " + std::to_string(CountInside(self)));
    // Sends a second message to the plug-in while it is still handling the first. The expected
    // refusal is recorded as "AISC" and any other result as its number, so a wrong answer shows in
    // the comparison; the outer message succeeds either way.
    if (std::strcmp(selector, "Self") == 0) {
        std::int32_t reply = 0;
        const BRErr error = BRSendMessage(self, "BR Interface", "Other", nullptr, &reply);
        Sent().push_back(error == brerr::kAlreadyInside ? "AISC" : std::to_string(error));
    }
    // Adding a suite during start-up is what makes Provider a provider in the shut-down test. The
    // table is static because its address is handed to the host and must outlive this call.
    if (std::strcmp(selector, "Startup") == 0 && name == "Provider") {
        static const int table = 0;
        return BRAddSuite(nullptr, self, "Provided Suite", 1, 1, &table, nullptr);
    }
    return 0;
}

// A failure is only reported here, since gtest's ASSERT macros cannot be used in a function that
// returns a value; the caller may get null.
BRPlugin* AddHost(const char* name)
{
    BRPlugin* plugin = nullptr;
    EXPECT_EQ(BRAddHostPlugin(nullptr, &Recording, nullptr, "Brambel 2 Adapter", nullptr, &plugin, name), 0);
    return plugin;
}

TEST_F(MessagesTest, TwoMessagesLoadThePluginOnce)
{
    Start();
    Sent().clear();
    BRPlugin* plugin = AddHost("Counter");
    ASSERT_NE(plugin, nullptr);
    std::vector<std::int32_t> counts;
    for (int i = 0; i < 2; ++i) {
        std::int32_t reply = 0;
        ASSERT_EQ(BRSendMessage(plugin, "BR Interface", "Count", nullptr, &reply), 0);
        // Recording pushed "count 1" last, and the text from index 6 on is "1". That is the count
        // during the message; the next line adds the count after it.
        counts.push_back(std::stoi(Sent().back().substr(6)));
        counts.push_back(CountInside(plugin));
    }
    // Each message raises the count to 1 while it runs and gives it back, leaving an access with
    // count 0 rather than none, which would read -1.
    EXPECT_EQ(counts, (std::vector<std::int32_t>{1, 0, 1, 0}));
    // A single Reload comes before the first Count, as the idle access is used again for the
    // second.
    const std::vector<std::string> expected = {"Counter Reload", "Counter Count", "count 1", "Counter Count",
                                               "count 1"};
    EXPECT_EQ(Sent(), expected);
    // A message from inside a message of the interface is refused.
    Sent().clear();
    // The plug-in is still loaded from the messages above, so no Reload is expected in front of
    // "Counter Self".
    std::int32_t reply = 0;
    ASSERT_EQ(BRSendMessage(plugin, "BR Interface", "Self", nullptr, &reply), 0);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Counter Self", "AISC"}));
}

TEST_F(MessagesTest, ASharedObjectMessagingItselfIsRefused)
{
    Start();
    const fs::path file = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, folder, "Sample-Plugin.so");
    BRPlugin* plugin = AddFilePlugin(file, Properties().Name("Sample").Entry("SampleMain"));
    // Starts at -1 so that the 0 checked below must have been written by the call.
    std::int32_t reply = -1;
    ASSERT_EQ(BRSendMessage(plugin, "BR Interface", "Self", nullptr, &reply), 0);
    EXPECT_EQ(reply, 0);
    EXPECT_EQ(Log(), "Reload\nSelf\nSelf answered AISC\n");
}

// The code entry: the name the mi32 property gives, else "PluginMain",
// else "main"; none is !Acq and marks the plug-in broken; no mi32 property
// at all is NBRP and leaves it whole.
TEST_F(MessagesTest, TheCodeEntryOfAPluginFile)
{
    Start();
    const fs::path sample = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, folder, "Sample-Plugin.so");
    const fs::path entryless = hosttest::CopyPlugin(KESTO_ENTRYLESS_PLUGIN, folder, "Entryless-Plugin.so");
    struct Case {
        const char* what;
        fs::path file;
        Properties properties;
        BRErr error;
        bool broken;
        std::string log;
    };
    // The log tells which entry ran: SampleMain writes the bare selector, PluginMain puts its own
    // name in front. "Nowhere" is not exported, so that case ends in PluginMain just as the empty
    // name does.
    const Case cases[] = {
        {"the named entry", sample, Properties().Entry("SampleMain"), 0, false, "Reload\nHello\n"},
        {"an empty name", sample, Properties().Entry(""), 0, false, "PluginMain Reload\nPluginMain Hello\n"},
        {"a name not exported", sample, Properties().Entry("Nowhere"), 0, false,
         "PluginMain Reload\nPluginMain Hello\n"},
        {"no code entry property", sample, Properties().Name("No entry"), brerr::kNotAllowed, false, ""},
        {"no entry in the code", entryless, Properties().Entry(""), brerr::kCannotAcquire, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One host runs through all the cases, so the lines of the case before must go. Where
        // nothing gets loaded no new file is written, and ReadWhole gives an empty text for a
        // missing one.
        fs::remove(log);
        BRPlugin* plugin = AddFilePlugin(c.file, c.properties);
        ASSERT_NE(plugin, nullptr);
        std::int32_t reply = 0;
        EXPECT_EQ(BRSendMessage(plugin, "BR Interface", "Hello", nullptr, &reply), c.error);
        EXPECT_EQ((plugin->flags & kPluginBroken) != 0, c.broken);
        EXPECT_EQ(Log(), c.log);
        BRAccess* access = nullptr;
        BRGetPluginAccess(plugin, &access);
        // A load that fails leaves no access behind, whether or not the plug-in is marked broken.
        EXPECT_EQ(access != nullptr, c.error == 0);
    }
}

// Level 0 leaves acquired accesses; level 1 destroys all but the kept
// (StsP) and host ones; level 2 exactly the kept ones. Two plug-ins of one
// file share one file access, destroyed with the last of them.
TEST_F(MessagesTest, FlushLevels)
{
    const fs::path sample = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, folder, "Sample-Plugin.so");
    struct Case {
        std::int32_t level;
        std::int32_t destroyed;
        std::string log;
    };
    // Level 0 destroys the built-in adapter's idle access, never an acquired one.
    const Case cases[] = {{0, 1, ""}, {1, 1, "Unload\n"}, {2, 1, "PluginMain Unload\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Each level gets a host of its own, ended at the bottom of the loop, so no access or file
        // access carries over into the next case.
        Start();
        BRPlugin* plain = AddFilePlugin(sample, Properties().Entry("SampleMain"));
        // The two plug-ins share the file but not the entry, so the unload line in the log shows
        // which of them was destroyed: "Unload" for plain, "PluginMain Unload" for kept.
        BRPlugin* kept = AddFilePlugin(sample, Properties().Entry("").Host(brprop::kKeepLoaded, ""));
        BRAccess* a = nullptr;
        BRAccess* b = nullptr;
        ASSERT_EQ(BRAcquirePlugin(plain, &a), 0);
        ASSERT_EQ(BRAcquirePlugin(kept, &b), 0);
        EXPECT_EQ(brGlobals().fileAccessCount, 1);
        // Drops the lines written while loading, so that the log holds only what the flush caused.
        fs::remove(log);
        std::int32_t count = -1;
        ASSERT_EQ(brFlushAccesses(nullptr, &count, c.level), 0);
        EXPECT_EQ(count, c.destroyed);
        EXPECT_EQ(Log(), c.log);
        // The file access outlives the flush at every level, because at least one of the two
        // plug-ins still has its access.
        EXPECT_EQ(brGlobals().fileAccessCount, 1);
        // Released, what is left goes at level 0 (with the idle access of
        // the built-in adapter, when it is still there), and the file access
        // with them.
        if (c.level != 1)
            EXPECT_EQ(BRReleasePlugin(a), 0);
        // Level 2 has destroyed the kept access, as level 1 has the plain one, and a destroyed
        // access must not be released; at level 0 both are still held.
        if (c.level != 2)
            EXPECT_EQ(BRReleasePlugin(b), 0);
        ASSERT_EQ(brFlushAccesses(nullptr, &count, 0), 0);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(brGlobals().fileAccessCount, 0);
        ASSERT_EQ(BRTerm(), 0);
    }
}

TEST_F(MessagesTest, AStartupThatMissesASuiteLeavesThePluginUnstartedAndWhole)
{
    Start();
    const fs::path sample = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, folder, "Sample-Plugin.so");
    PIPropertyList* list = nullptr;
    ASSERT_EQ(BRReadPluginFileProperties(sample.c_str(), &list), 0);
    BRURL* url = brMakeURL(sample.string());
    BRPlugin* plugin = nullptr;
    ASSERT_EQ(BRAddPluginSpecification(nullptr, url, list, "Brambel 2 Adapter", nullptr, &plugin), 0);
    // The test gives up its URL and its list before the first start-up, so everything below runs
    // without them.
    brReleaseURL(url);
    BRBlocksSuiteProcs().FreeBlock(list);
    // The sample plug-in reads this variable in its start-up; with "missing" the start-up does not
    // complete.
    setenv("KESTO_SAMPLE_PLUGIN_STARTUP", "missing", 1);
    const BRInterfaceSuite& interface = BRInterfaceSuiteProcs();
    std::int32_t started = 0;
    ASSERT_EQ(interface.StartupExport(nullptr, "Sample Suite", 1, &started), 0);
    // Counts the plug-in that exports the suite even though its start-up failed, so the flags have
    // to be checked to learn the outcome.
    EXPECT_EQ(started, 1);
    // With all three flags clear the plug-in can be tried again, which the second call does once
    // the variable is gone.
    EXPECT_EQ(plugin->flags & (kPluginStarted | kPluginBroken | kPluginStartupCompleted), 0u);
    unsetenv("KESTO_SAMPLE_PLUGIN_STARTUP");
    ASSERT_EQ(interface.StartupExport(nullptr, "Sample Suite", 1, &started), 0);
    EXPECT_EQ(plugin->flags & (kPluginStarted | kPluginBroken | kPluginStartupCompleted),
              kPluginStarted | kPluginStartupCompleted);
    // No plug-in exports this suite: that is no error, only a count of 0.
    EXPECT_EQ(interface.StartupExport(nullptr, "Other Suite", 1, &started), 0);
    EXPECT_EQ(started, 0);
    // One Reload for two Startups: the failed start-up left the code loaded, and the second
    // attempt used it.
    EXPECT_EQ(Log(), "Reload\nStartup\nStartup\n");
}

// Clients shut down before the plug-ins that provide suites; a plug-in that
// asks to skip its shut-down gets none.
TEST_F(MessagesTest, TheShutDownPasses)
{
    Start();
    Sent().clear();
    BRPlugin* client = AddHost("Client");
    BRPlugin* skipping = AddHost("Skipping");
    BRPlugin* provider = AddHost("Provider");
    // The resource begins with 8 bytes, the version and the count, so its first property starts at
    // offset 8. The temporary that holds the bytes lives until the call returns.
    ASSERT_EQ(BRAddProperty(skipping->properties, brprop::kVendor, brprop::kAccessFlags, 0,
                            reinterpret_cast<const PIProperty*>(Properties().Host(brprop::kAccessFlags, "\x02").Bytes().data() + 8),
                            0, 0, nullptr),
              0);
    // Started in the reverse of the order they were added, so the shut-down order checked below
    // cannot come from simply undoing the starts.
    for (BRPlugin* plugin : {provider, skipping, client})
        ASSERT_EQ(startupBrambelPlugin(plugin), 0);
    // Both flags are set during start-up: this one after Recording adds the suite, the next from
    // the access flags property given above.
    EXPECT_TRUE(provider->flags & kPluginProvidesSuites);
    EXPECT_TRUE(skipping->flags & kPluginSkipShutdown);
    // Leaves out the load and start-up messages, so the list shows only what ending the host
    // sends.
    Sent().clear();
    ASSERT_EQ(BRTerm(), 0);
    // Pass 1 takes the clients in list order (the newest first), pass 2 the
    // provider; the last flush unloads it.
    const std::vector<std::string> expected = {"Skipping Unload", "Client Shutdown", "Client Unload",
                                               "Provider Shutdown", "Provider Unload"};
    EXPECT_EQ(Sent(), expected);
}

TEST_F(MessagesTest, AHostGivenThePluginsFolderServesTheSamplePluginsSuite)
{
    const fs::path plugins = hosttest::Scratch("plugins");
    hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, plugins, "Sample-Plugin.so");
    hosttest::CopyPlugin(KESTO_ENTRYLESS_PLUGIN, plugins, "Entryless-Plugin.so");
    // A file with the right ending that is no shared object; the host must start all the same and
    // list the other two.
    std::ofstream(plugins / "notes.so") << "text";
    BRPlatformFileSpecification item{};
    ASSERT_TRUE(BRMakeFileSpecification(plugins.c_str(), &item));
    Start(nullptr, &item);
    BRPlugin* sample = nullptr;
    // The name comes from the plug-in's property list, not from the file, which is called
    // "Sample-Plugin.so".
    ASSERT_EQ(BRGetNamedPlugin("Sample Plugin", &sample), 0);
    BRPlugin* entryless = nullptr;
    ASSERT_EQ(BRGetNamedPlugin("Entryless", &entryless), 0);
    EXPECT_EQ(Log(), "");  // listed, not loaded
    // Must match the layout of the table the sample plug-in hands out, since the pointer is cast
    // to it without a check.
    struct SampleSuite {
        std::int32_t (*Add)(std::int32_t, std::int32_t);
    };
    const void* procs = nullptr;
    // The first demand for the suite is what loads and starts the plug-in; until here its log was
    // empty.
    ASSERT_EQ(BRAcquireSuite(nullptr, "Sample Suite", 1, 0, &procs), 0);
    ASSERT_NE(procs, nullptr);
    EXPECT_EQ(static_cast<const SampleSuite*>(procs)->Add(2, 3), 5);
    EXPECT_EQ(BRReleaseSuite(nullptr, "Sample Suite", 1, 0), 0);
    EXPECT_TRUE(sample->flags & kPluginStartupCompleted);
    ASSERT_EQ(BRTerm(), 0);
    // Read after the host has ended, because Shutdown and Unload are written only then. Entryless
    // was never asked for anything, so its missing entry did no harm.
    EXPECT_EQ(Log(), "Reload\nStartup\nShutdown\nUnload\n");
}

// A plug-in unloaded by a flush is loaded again on its next use, and the
// suite table it handed out stays where it was: its code stays mapped.
TEST_F(MessagesTest, ASuiteOfAnUnloadedPluginStaysCallable)
{
    const fs::path plugins = hosttest::Scratch("plugins");
    const fs::path file = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, plugins, "Sample-Plugin.so");
    BRPlatformFileSpecification item{};
    ASSERT_TRUE(BRMakeFileSpecification(plugins.c_str(), &item));
    Start(nullptr, &item);
    struct SampleSuite {
        std::int32_t (*Add)(std::int32_t, std::int32_t);
    };
    const void* procs = nullptr;
    ASSERT_EQ(BRAcquireSuite(nullptr, "Sample Suite", 1, 0, &procs), 0);
    ASSERT_EQ(BRReleaseSuite(nullptr, "Sample Suite", 1, 0), 0);
    std::int32_t count = 0;
    // Level 0 is enough to unload the plug-in here, since the suite was released and nothing holds
    // its access any more.
    ASSERT_EQ(brFlushAccesses(nullptr, &count, 0), 0);
    EXPECT_EQ(brGlobals().fileAccessCount, 0);
    // RTLD_NOLOAD gives a handle only if the file is mapped already, so this call cannot itself
    // bring about what it tests. The dlclose below gives back the reference it took.
    void* mapped = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(mapped, nullptr);
    if (mapped)
        ::dlclose(mapped);
    const void* again = nullptr;
    ASSERT_EQ(BRAcquireSuite(nullptr, "Sample Suite", 1, 0, &again), 0);
    // The same address shows that the code was not mapped anew elsewhere, which a caller that kept
    // the old table depends on.
    EXPECT_EQ(again, procs);
    EXPECT_EQ(static_cast<const SampleSuite*>(again)->Add(20, 22), 42);
    // The second use reloads the plug-in but does not start it again: there is one Startup and a
    // second Reload.
    EXPECT_EQ(Log(), "Reload\nStartup\nUnload\nReload\n");
}

// Plug-ins of another adapter: one that speaks the older protocol (its host
// has no adpt property) takes only "About"; one that speaks the current
// protocol is loaded and messaged through its adapter's host.
TEST_F(MessagesTest, PluginsOfOtherAdaptersGoThroughTheAdaptersHost)
{
    Start();
    Sent().clear();
    BRPlugin* oldHost = AddHost("Old Host");
    BRPlugin* newHost = AddHost("New Host");
    // The property carries no data; having it is what sets the new host apart from the old one. It
    // is added before the adapter is made, whose flags are checked below.
    ASSERT_EQ(BRAddProperty(newHost->properties, brprop::kVendor, brprop::kAdapterProtocol, 0, nullptr, 0, 0, nullptr),
              0);
    BRAdapter* oldAdapter = nullptr;
    BRAdapter* newAdapter = nullptr;
    ASSERT_EQ(BRAddAdapter(nullptr, oldHost, "Old Adapter", 1, &oldAdapter), 0);
    ASSERT_EQ(BRAddAdapter(nullptr, newHost, "New Adapter", 1, &newAdapter), 0);
    // Bit 0 of an adapter's flags marks the older protocol.
    EXPECT_EQ(oldAdapter->flags & 1u, 1u);
    EXPECT_EQ(newAdapter->flags & 1u, 0u);
    BRAdapter* again = nullptr;
    // A second adapter of the same name is refused, yet the caller still receives the one that
    // exists.
    EXPECT_EQ(BRAddAdapter(nullptr, oldHost, "Old Adapter", 1, &again), brerr::kAdapterExists);
    EXPECT_EQ(again, oldAdapter);
    const BRPluginsSuite& plugins = BRPluginsSuiteProcs();
    BRPlugin* older = nullptr;
    BRPlugin* newer = nullptr;
    ASSERT_EQ(plugins.AddPlugin(nullptr, nullptr, nullptr, "Old Adapter", nullptr, &older), 0);
    ASSERT_EQ(plugins.AddPlugin(nullptr, nullptr, nullptr, "New Adapter", nullptr, &newer), 0);
    Sent().clear();
    std::int32_t reply = 0;
    BRAccess* access = nullptr;
    EXPECT_EQ(BRSendMessage(older, "BR Interface", "Hello", nullptr, &reply), brerr::kNotAllowed);
    EXPECT_EQ(BRAcquirePlugin(older, &access), brerr::kNotAllowed);
    EXPECT_EQ(BRSendMessage(older, "BR Interface", "About", nullptr, &reply), brerr::kNotAllowed);
    // Of the three calls only About reached the old host; Hello and the acquisition were refused
    // before any message was sent. About returns the same error, so the list is what tells them
    // apart.
    EXPECT_EQ(Sent(), std::vector<std::string>{"Old Host About"});
    Sent().clear();
    // The new host sees neither the plug-in's name nor "Hello" as a selector, only the requests to
    // load it and to pass messages on.
    ASSERT_EQ(BRSendMessage(newer, "BR Interface", "Hello", nullptr, &reply), 0);
    const std::vector<std::string> expected = {"New Host Load plugin", "New Host Send message",
                                               "New Host Send message"};
    EXPECT_EQ(Sent(), expected);
    ASSERT_EQ(BRGetPluginAccess(newer, &access), 0);
    ASSERT_NE(access, nullptr);
    // The access made for the message stays after it, idle, as it does for plug-ins of the
    // built-in adapter.
    EXPECT_EQ(access->count, 0);
}

TEST_F(MessagesTest, ACachePurgeCountsThePluginsThatPurged)
{
    Start();
    const fs::path sample = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, folder, "Sample-Plugin.so");
    // Only this plug-in has the access flags property, so it alone is expected to purge.
    BRPlugin* purging = AddFilePlugin(sample, Properties().Entry("SampleMain").Host(brprop::kAccessFlags, "\x04"));
    BRPlugin* other = AddFilePlugin(sample, Properties().Entry(""));
    BRAccess* access = nullptr;
    // Both are loaded before the flush, so the count of 1 comes from the flags and not from one of
    // them having no access.
    ASSERT_EQ(BRAcquirePlugin(purging, &access), 0);
    ASSERT_EQ(BRAcquirePlugin(other, &access), 0);
    std::int32_t count = 0;
    ASSERT_EQ(BRCachesSuiteProcs().FlushCaches(nullptr, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Log(), "Reload\nPluginMain Reload\nPlug-in Purge\n");
}

} // namespace
