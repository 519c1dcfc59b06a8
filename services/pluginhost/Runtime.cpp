// Start-up and shut-down of the host, the host procedure record and its
// defaults, the host's own suites, and the Runtime and Caches suites.
#include "services/pluginhost/HostPrivate.h"

#include <cstdlib>
#include <cstring>

namespace {

void* defaultAllocate(std::size_t size, void*)
{
    return std::malloc(size);
}
void defaultFree(void* block, void*)
{
    std::free(block);
}
void* defaultReallocate(void* block, std::size_t size, void*)
{
    return std::realloc(block, size);
}
void defaultStartupNotify(std::int32_t, void*, void*) {}
void defaultShutdownNotify(std::int32_t, void*, void*) {}
void defaultAssertTrap(const char*, void*) {}
void defaultThrowTrap(BRErr, void*) {}
void defaultDebugTrap(const char*, void*) {}
BRErr defaultOverrideStartup(BRPlugin*)
{
    return 0;
}

BRHostProcedures s_defaultProcs{};

template <typename T>
void Fill(T& field, T value)
{
    if (!field)
        field = value;
}

void FillDefaults(BRHostProcedures& p)
{
    Fill(p.extAllocate, &defaultAllocate);
    Fill(p.extFree, &defaultFree);
    Fill(p.extReallocate, &defaultReallocate);
    Fill(p.intAllocate, &defaultAllocate);
    Fill(p.intFree, &defaultFree);
    Fill(p.intReallocate, &defaultReallocate);
    Fill(p.startupNotify, &defaultStartupNotify);
    Fill(p.shutdownNotify, &defaultShutdownNotify);
    Fill(p.assertTrap, &defaultAssertTrap);
    Fill(p.throwTrap, &defaultThrowTrap);
    Fill(p.debugTrap, &defaultDebugTrap);
    Fill(p.allocateStringPool, &defaultAllocateStringPool);
    Fill(p.freeStringPool, &defaultFreeStringPool);
    Fill(p.makeWString, &defaultMakeWString);
    Fill(p.filterEvent, &defaultFilterEvent);
    Fill(p.overrideStartup, &defaultOverrideStartup);
}

BRErr MakeNames(BRNames& n)
{
    struct Name {
        const char** field;
        const char* text;
    };
    const Name names[] = {
        {&n.properties, "BR Properties"},   {&n.acquire, "Acquire"},
        {&n.release, "Release"},            {&n.interface_, "BR Interface"},
        {&n.startup, "Startup"},            {&n.shutdown, "Shutdown"},
        {&n.about, "About"},                {&n.adapters, "BR Adapters"},
        {&n.startUp, "Start up"},           {&n.shutDown, "Shut down"},
        {&n.disposeInfo, "Dispose info"},   {&n.findProperty, "Find property"},
        {&n.flush, "Flush"},                {&n.adapterAbout, "About"},
        {&n.acquireSuite, "Acquire Suite"}, {&n.releaseSuite, "Release Suite"},
        {&n.registerPlugins, "Register plugins"}, {&n.loadPlugin, "Load plugin"},
        {&n.releasePlugin, "Release plugin"}, {&n.sendMessage, "Send message"},
        {&n.access, "BR Access"},           {&n.reload, "Reload"},
        {&n.unload, "Unload"},              {&n.adapterName, "Brambel 2 Adapter"},
        {&n.flushAccess, "BR Flush Access"}, {&n.cache, "BR Cache"},
        {&n.purge, "Plug-in Purge"},
    };
    for (const Name& name : names)
        if (const BRErr error = BRMakeWString(nullptr, name.text, name.field))
            return error;
    return 0;
}

BRErr BRBootstrap()
{
    struct Entry {
        const char* name;
        std::int32_t api;
        const void* procs;
    };
    const Entry suites[] = {
        {"BR Access Suite", 3, &BRAccessSuiteProcs()},
        {"BR Adapters Suite", 3, &BRAdaptersSuiteProcs()},
        {"BR Basic Suite", 4, &BRBasicSuiteProcs()},
        {"BR Blocks Suite", 2, &BRBlocksSuiteProcs()},
        {"BR Block Debug Suite", 2, &BRBlockDebugSuiteProcs()},
        {"BR Caches Suite", 2, &BRCachesSuiteProcs()},
        {"BR Interface Suite", 2, &BRInterfaceSuiteProcs()},
        {"BR Plug-ins Suite", 4, &BRPluginsSuiteProcs()},
        {"BR Plug-ins Suite", 5, &BRPluginsSuiteProcs()},
        {"BR Properties Suite", 2, &BRPropertiesSuiteProcs()},
        {"BR Properties Suite", 3, &BRPropertiesSuiteProcs()},
        {"BR Runtime Suite", 5, &BRRuntimeSuiteProcs()},
        {"BR Strings Suite", 2, &BRStringsSuiteProcs()},
        {"BR Suites Suite", 2, &BRSuitesSuiteProcs()},
        {"BR Mac Resource Chain Suite", 1, &BRResourceChainSuiteProcs()},
    };
    for (const Entry& suite : suites)
        if (const BRErr error = BRAddSuite(nullptr, nullptr, suite.name, suite.api, 1, suite.procs, nullptr))
            return error;
    return 0;
}

void CleanUp(BRGlobals& g, bool basicAcquired)
{
    if (basicAcquired)
        BRReleaseSuite(nullptr, "BR Basic Suite", 4, 0);
    SetUpBasicFuncs(nullptr);
    brDiscardAccesses();
    BRFreeSuiteList(g.suites);
    BRFreePluginList(g.plugins);
    BRFreeAdapterList(g.adapters);
    BRFreeFileList(g.files);
    if (g.pool && !g.hostSuppliedPool)
        BRFreeStringPool(g.pool);
    brResetResourceChains();
    g = BRGlobals{};
    FillDefaults(s_defaultProcs);
    g.procs = &s_defaultProcs;
}

// ---- the Runtime and Caches suites
BRErr GetRuntimeStringPool(BRStringPool** out)
{
    *out = brGlobals().pool;
    return 0;
}
BRErr GetRuntimeSuiteList(BRSuiteList** out)
{
    *out = brGlobals().suites;
    return 0;
}
BRErr GetRuntimeFileList(BRFileList** out)
{
    *out = brGlobals().files;
    return 0;
}
BRErr GetRuntimePluginList(BRPluginList** out)
{
    *out = brGlobals().plugins;
    return 0;
}
BRErr GetRuntimeAdapterList(BRAdapterList** out)
{
    *out = brGlobals().adapters;
    return 0;
}
BRErr GetRuntimeHostProcs(BRHostProcedures** out)
{
    *out = brGlobals().procs;
    return 0;
}
BRErr GetRuntimePluginsFolder(BRPlatformFileSpecification* out)
{
    const BRGlobals& g = brGlobals();
    if (g.pluginsFolderSet)
        *out = g.pluginsFolder;
    else
        std::memset(out, 0, sizeof *out);
    return 0;
}
BRErr GetRuntimeHostFileSpec(BRPlatformFileSpecification* out)
{
    return brEdgeGetHostFileSpecification(out);
}

BRErr FlushCaches(BRFlushProc flushProc, std::int32_t* count)
{
    *count = 0;
    if (!flushProc)
        flushProc = &brDefaultFlush;
    BRGlobals& g = brGlobals();
    bool lastWasInside = false;
    for (BRAdapter* adapter = g.adapters ? g.adapters->head : nullptr; adapter; adapter = adapter->next) {
        lastWasInside = false;
        BRAccess* access = nullptr;
        BRGetPluginAccess(adapter->host, &access);
        if (!adapter->host || !access)
            continue;
        BRAdapterMessage message{};
        message.flushProc = flushProc;
        const BRErr error = brSendAdapterMessage(adapter, g.names.flush, &message);
        if (error == brerr::kAlreadyInside) {
            lastWasInside = true;
            continue;
        }
        if (error)
            return error;
        if (message.count) {
            *count = message.count;
            return 0;
        }
    }
    return lastWasInside ? brerr::kAlreadyInside : 0;
}

} // namespace

BRGlobals& brGlobals()
{
    static BRGlobals globals;
    return globals;
}

BRErr brThrow(BRErr error)
{
    if (BRHostProcedures* procs = brGlobals().procs; procs && procs->throwTrap)
        procs->throwTrap(error, procs->hostData);
    return error;
}

std::int32_t BRStartCount()
{
    return brGlobals().startCount;
}

BRErr BRInit(BRHostProcedures* procs, const BRPlatformFileSpecification* pluginsFolder, std::int32_t options)
{
    BRGlobals& g = brGlobals();
    if (g.startCount != 0) {
        ++g.startCount;
        return 0;
    }
    g = BRGlobals{};
    g.procs = procs ? procs : &s_defaultProcs;
    FillDefaults(*g.procs);
    BRErr error = 0;
    bool basicAcquired = false;
    if (options & 1)
        error = brSetBlockDebug(1);
    if (!error) {
        if (g.procs->hostStringPool) {
            g.pool = g.procs->hostStringPool;
            g.hostSuppliedPool = true;
        } else {
            error = BRAllocateStringPool(&g.pool);
        }
    }
    if (!error)
        error = MakeNames(g.names);
    if (!error)
        error = BRAllocateFileList(&g.files);
    if (!error)
        error = BRAllocateAdapterList(g.pool, &g.adapters);
    if (!error)
        error = BRAllocatePluginList(g.pool, &g.plugins);
    if (!error)
        error = BRAllocateSuiteList(g.pool, g.plugins, &g.suites);
    if (!error)
        error = BRBootstrap();
    if (!error && pluginsFolder)
        error = BRAddFiles(g.files, pluginsFolder);
    if (!error)
        error = BRAddAdapter(g.adapters, nullptr, "Brambel 2 Adapter", 1, &g.builtInAdapter);
    if (!error) {
        BRPlugin* host = nullptr;
        error = BRAddHostPlugin(g.plugins, &brAdapter, nullptr, "Brambel 2 Adapter", nullptr, &host,
                                "Brambel 2 Adapter Plugin");
        if (host)
            g.builtInAdapter->host = host;
    }
    // The plug-ins of the folder, once their adapter is there.
    if (!error && pluginsFolder)
        error = BRRegisterFilePlugins(g.files, g.plugins, nullptr);
    if (!error) {
        const void* basic = nullptr;
        error = BRAcquireSuite(nullptr, "BR Basic Suite", 4, 0, &basic);
        basicAcquired = !error;
        g.hostBasic = static_cast<const BRBasicSuite*>(basic);
    }
    if (!error) {
        static BRBasicFuncs funcs;
        funcs = {&BRAcquireSuite, &BRReleaseSuite, &brExtAllocateBlock, &brExtFreeBlock, &brExtReallocateBlock,
                 g.procs};
        SetUpBasicFuncs(&funcs);
        g.startCount = 1;
        return 0;
    }
    CleanUp(g, basicAcquired);
    return error;
}

BRErr BRTerm()
{
    BRGlobals& g = brGlobals();
    if (g.startCount == 0)
        return 0;
    if (g.startCount == 1) {
        if (const BRErr error = brTermAdapters())
            return error;
        brShutdownTermBRAdapter();
        if (const BRErr error = BRReleaseSuite(nullptr, "BR Basic Suite", 4, 0))
            return error;
        SetUpBasicFuncs(nullptr);
        // Accesses the flushes left (the host plug-ins') go without messages.
        brDiscardAccesses();
        if (const BRErr error = BRFreePluginList(g.plugins))
            return error;
        g.plugins = nullptr;
        if (const BRErr error = BRFreeAdapterList(g.adapters))
            return error;
        g.adapters = nullptr;
        if (const BRErr error = BRFreeFileList(g.files))
            return error;
        g.files = nullptr;
        if (const BRErr error = BRFreeSuiteList(g.suites))
            return error;
        g.suites = nullptr;
        if (!g.hostSuppliedPool)
            if (const BRErr error = BRFreeStringPool(g.pool))
                return error;
        brResetResourceChains();
        // The caller's record may go now: errors from here on reach the
        // default trap.
        g = BRGlobals{};
        FillDefaults(s_defaultProcs);
        g.procs = &s_defaultProcs;
        return 0;
    }
    --g.startCount;
    return 0;
}

const BRRuntimeSuite& BRRuntimeSuiteProcs()
{
    static const BRRuntimeSuite suite{&GetRuntimeStringPool,  &GetRuntimeSuiteList,  &GetRuntimeFileList,
                                      &GetRuntimePluginList,  &GetRuntimeAdapterList, &GetRuntimeHostProcs,
                                      &GetRuntimePluginsFolder, &GetRuntimeHostFileSpec};
    return suite;
}

const BRCachesSuite& BRCachesSuiteProcs()
{
    static const BRCachesSuite suite{&FlushCaches};
    return suite;
}
