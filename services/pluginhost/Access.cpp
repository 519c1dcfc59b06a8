// Messages to plug-ins, accesses to their code, flushes and start-up.
#include "services/pluginhost/HostPrivate.h"

#include <chrono>
#include <cstring>

namespace {

BRErr sendAccessMessage(BRAccess* access, const char* selector, std::int32_t* result)
{
    *result = 0;
    BRPlugin* plugin = access->plugin;
    if (plugin->flags & (kPluginInAccessMessage | kPluginInInterfaceMessage))
        return brerr::kAlreadyInside;
    plugin->flags |= kPluginInAccessMessage;
    BRAccessMessage message{};
    brFillHeader(plugin, &message.d);
    message.when = brGlobals().finalShutdown ? 3 : (plugin->flags & kPluginStarted) ? 1 : 0;
    const BRErr error = BRCallPlugin(access, brGlobals().names.access, selector, &message, result);
    if (!error)
        plugin->globals = message.d.globals;
    plugin->flags &= ~kPluginInAccessMessage;
    return error;
}

void Unlink(BRAccess* access)
{
    BRGlobals& g = brGlobals();
    for (BRAccess** link = &g.accesses; *link; link = &(*link)->next)
        if (*link == access) {
            *link = access->next;
            --g.accessCount;
            return;
        }
}

void MoveToFront(BRAccess* access)
{
    BRGlobals& g = brGlobals();
    Unlink(access);
    access->next = g.accesses;
    g.accesses = access;
    ++g.accessCount;
}

BRAccess* FindAccess(BRPlugin* plugin)
{
    for (BRAccess* a = brGlobals().accesses; a; a = a->next)
        if (a->plugin == plugin)
            return a;
    return nullptr;
}

// Destroys every file access no access uses; their number.
std::int32_t brEdgeFlushFileAccesses()
{
    BRGlobals& g = brGlobals();
    std::int32_t destroyed = 0;
    for (BRFileAccess** link = &g.fileAccesses; *link;) {
        BRFileAccess* fileAccess = *link;
        if (fileAccess->uses > 0) {
            link = &fileAccess->next;
            continue;
        }
        *link = fileAccess->next;
        --g.fileAccessCount;
        brEdgeDestroyFileAccess(fileAccess);
        ++destroyed;
    }
    return destroyed;
}

} // namespace

std::uint32_t brTickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool brIsBrambelPlugin(BRPlugin* plugin)
{
    return plugin && plugin->adapter && plugin->adapter->name == brGlobals().names.adapterName;
}

bool brUseV1AdapterCalls(BRPlugin* plugin)
{
    return plugin && plugin->adapter && (plugin->adapter->flags & 1u);
}

void brFillHeader(BRPlugin* plugin, BRMessageHeader* header)
{
    header->check = kBRMessageCheck;
    header->self = plugin;
    header->globals = plugin->globals;
    header->basic = &BRBasicSuiteProcs();
}

BRErr brDefaultFlush(const char*, void*, std::int32_t* flush)
{
    *flush = 1;
    return 0;
}

BRErr BRCallPlugin(BRAccess* access, const char* caller, const char* selector, void* message, std::int32_t* result)
{
    *result = 0;
    BRGlobals& g = brGlobals();
    BRPlugin* plugin = access->plugin;
    BRPlugin* previous = g.currentPlugin;
    g.currentPlugin = plugin;
    BRErr error = 0;
    if (brIsBrambelPlugin(plugin)) {
        if (caller && selector && std::strcmp(caller, "BR Adapters") == 0 && std::strcmp(selector, "Dispose info") == 0)
            UseAppResChain();
        std::int16_t remembered = -1;
        CurResChain(&remembered);
        if (access->fileAccess)
            UseResChain(&access->fileAccess->chain);
        else if (plugin->hostResChain)
            UseResChain(plugin->hostResChain);
        else
            UseAppResChain();
        *result = access->entry ? access->entry(caller, selector, message) : brerr::kCannotAcquire;
        BRResourceChain back{remembered, nullptr};
        UseResChain(&back);
        access->lastUse = brTickCount();
    } else {
        BRAdapter* adapter = plugin->adapter;
        if (!adapter || !adapter->host) {
            error = brThrow(brerr::kCannotAcquire);
        } else {
            BRAdapterMessage forward{};
            forward.adapter = adapter;
            forward.plugin = plugin;
            forward.caller = caller;
            forward.selector = selector;
            forward.message = message;
            std::int32_t reply = 0;
            brFillHeader(adapter->host, &forward.d);
            error = BRSendMessage(adapter->host, g.names.adapters, g.names.sendMessage, &forward, &reply);
            *result = reply;
        }
    }
    g.currentPlugin = previous;
    return error;
}

BRErr BRAcquirePlugin(BRPlugin* plugin, BRAccess** out)
{
    *out = nullptr;
    if (!plugin)
        return brerr::kParam;
    if (brUseV1AdapterCalls(plugin))
        return brThrow(brerr::kNotAllowed);
    BRGlobals& g = brGlobals();
    if (BRAccess* access = FindAccess(plugin)) {
        MoveToFront(access);
        ++access->count;
        *out = access;
        return 0;
    }
    if (brIsBrambelPlugin(plugin)) {
        BRAccess* access = nullptr;
        if (const BRErr error = brNew("an BRAccess", &access))
            return error;
        access->plugin = plugin;
        if (const BRErr error = brEdgeCreateAccess(plugin, access)) {
            if (error == brerr::kCannotAcquire)
                plugin->flags |= kPluginBroken;
            if (access->fileAccess)
                --access->fileAccess->uses;
            brIntFreeBlock(access);
            return error;
        }
        access->count = 1;
        access->next = g.accesses;
        g.accesses = access;
        ++g.accessCount;
        std::int32_t reply = 0;
        const BRErr error = sendAccessMessage(access, g.names.reload, &reply);
        if (error || reply) {
            --access->count;
            if (error == brerr::kCannotAcquire || reply == brerr::kCannotAcquire)
                plugin->flags |= kPluginBroken;
            return error ? error : brThrow(reply);
        }
        *out = access;
        return 0;
    }
    BRAdapter* adapter = plugin->adapter;
    if (!adapter || !adapter->host)
        return brThrow(brerr::kCannotAcquire);
    BRAdapterMessage load{};
    load.adapter = adapter;
    load.plugin = plugin;
    if (const BRErr error = brSendAdapterMessage(adapter, g.names.loadPlugin, &load))
        return error;
    BRMessageHeader header{};
    brFillHeader(plugin, &header);
    BRAdapterMessage forward{};
    forward.adapter = adapter;
    forward.plugin = plugin;
    forward.caller = g.names.access;
    forward.selector = g.names.reload;
    forward.message = &header;
    if (const BRErr error = brSendAdapterMessage(adapter, g.names.sendMessage, &forward))
        return error;
    plugin->globals = header.globals;
    BRAccess* access = nullptr;
    if (const BRErr error = brNew("an BRAccess", &access))
        return error;
    access->plugin = plugin;
    access->count = 1;
    access->next = g.accesses;
    g.accesses = access;
    ++g.accessCount;
    *out = access;
    return 0;
}

BRErr BRReleasePlugin(BRAccess* access)
{
    if (!access)
        return brerr::kParam;
    if (access->count > 0) {
        --access->count;
        return 0;
    }
    return brThrow(brerr::kAlreadyReleased);
}

BRErr BRGetPluginAccess(BRPlugin* plugin, BRAccess** out)
{
    *out = nullptr;
    BRHostProcedures* procs = brGlobals().procs;
    if (procs && procs->pluginAccessLookup && procs->pluginAccessLookup(plugin, out) == 0)
        return 0;
    *out = FindAccess(plugin);
    return 0;
}

BRErr BRSendMessage(BRPlugin* plugin, const char* caller, const char* selector, void* message, std::int32_t* result)
{
    std::int32_t ignored = 0;
    if (!result)
        result = &ignored;
    *result = 0;
    if (!plugin)
        return brerr::kParam;
    BRGlobals& g = brGlobals();
    // Callers and selectors are compared by address from here on: a text a
    // plug-in passes is pooled first, so that its own copy of "BR Interface"
    // is guarded like the host's.
    caller = brPooled(caller);
    selector = brPooled(selector);
    if (!caller || !selector)
        return brerr::kParam;
    if (brUseV1AdapterCalls(plugin)) {
        if (!caller || !selector || std::strcmp(caller, "BR Interface") != 0 || std::strcmp(selector, "About") != 0)
            return brThrow(brerr::kNotAllowed);
        BRPlugin* host = plugin->adapter->host;
        if (!host)
            return brThrow(brerr::kCannotAcquire);
        if (brUseV1AdapterCalls(host))
            return brThrow(brerr::kNotAllowed);
        BRAccess* hostAccess = nullptr;
        if (const BRErr error = BRAcquirePlugin(host, &hostAccess))
            return error;
        BRAdapterMessage about{};
        brFillHeader(host, &about.d);
        about.adapter = plugin->adapter;
        about.plugin = plugin;
        std::int32_t reply = 0;
        BRErr error = BRCallPlugin(hostAccess, g.names.adapters, g.names.adapterAbout, &about, &reply);
        host->globals = about.d.globals;
        const BRErr released = BRReleasePlugin(hostAccess);
        if (error || (error = released))
            return error;
    }
    if (plugin->flags & (kPluginInAccessMessage | kPluginInInterfaceMessage))
        return brerr::kAlreadyInside;
    BRMessageHeader own{};
    auto* header = message ? static_cast<BRMessageHeader*>(message) : &own;
    BRAccess* access = nullptr;
    if (const BRErr error = BRAcquirePlugin(plugin, &access))
        return error;
    const bool guarded = caller == g.names.interface_ || caller == g.names.properties;
    if (guarded)
        plugin->flags |= kPluginInInterfaceMessage;
    brFillHeader(plugin, header);
    BRErr error = BRCallPlugin(access, caller, selector, header, result);
    plugin->globals = header->globals;
    if (!error)
        error = BRReleasePlugin(access);
    else
        --access->count;
    if (guarded)
        plugin->flags &= ~kPluginInInterfaceMessage;
    return error;
}

BRErr brDestroyAccess(BRAccess* access)
{
    std::int32_t reply = 0;
    const BRErr error = sendAccessMessage(access, brGlobals().names.unload, &reply);
    if (error)
        return error;
    if (reply)
        return brThrow(reply);
    BRPlugin* plugin = access->plugin;
    if (brIsBrambelPlugin(plugin)) {
        access->entry = nullptr;
        if (!plugin->hostEntry && access->fileAccess)
            --access->fileAccess->uses;
    } else {
        BRAdapter* adapter = plugin->adapter;
        if (!adapter || !adapter->host)
            return brThrow(brerr::kCannotAcquire);
        BRAdapterMessage release{};
        release.adapter = adapter;
        release.plugin = plugin;
        if (const BRErr released = brSendAdapterMessage(adapter, brGlobals().names.releasePlugin, &release))
            return released;
    }
    Unlink(access);
    brIntFreeBlock(access);
    return 0;
}

BRErr brFlushAccesses(BRFlushProc flushProc, std::int32_t* count, std::int32_t level)
{
    std::int32_t ignored = 0;
    if (!count)
        count = &ignored;
    *count = 0;
    if (!flushProc)
        flushProc = &brDefaultFlush;
    BRGlobals& g = brGlobals();
    for (BRAccess* access = g.accesses; access;) {
        BRAccess* next = access->next;
        BRPlugin* plugin = access->plugin;
        bool candidate = false;
        if (level == 0)
            candidate = access->count <= 0;
        else if (level == 1 || level == 2)
            candidate = true;
        std::int32_t agree = 0;
        if (candidate) {
            if (const BRErr error = flushProc(g.names.flushAccess, access, &agree))
                return error;
            const bool host = plugin->hostEntry != nullptr;
            const bool keep = brHasProperty(plugin, brprop::kKeepLoaded);
            if (level == 1 && (host || keep))
                agree = 0;
            if (level == 2 && (host || !keep))
                agree = 0;
        }
        if (agree) {
            if (const BRErr error = brDestroyAccess(access))
                return error;
            ++*count;
        }
        access = next;
    }
    *count += brEdgeFlushFileAccesses();
    return 0;
}

BRErr brFlushPluginCaches(std::int32_t* count)
{
    *count = 0;
    BRGlobals& g = brGlobals();
    for (BRAccess* access = g.accesses; access;) {
        BRAccess* next = access->next;
        if (brAccessFlags(access->plugin) & 4) {
            std::int32_t reply = 0;
            if (const BRErr error = BRSendMessage(access->plugin, g.names.cache, g.names.purge, nullptr, &reply))
                return error;
            if (reply == brerr::kPurged)
                ++*count;
        }
        access = next;
    }
    return 0;
}

BRErr startupBrambelPlugin(BRPlugin* plugin)
{
    if (plugin->flags & kPluginStarted)
        return 0;
    plugin->flags |= kPluginStarted;
    BRGlobals& g = brGlobals();
    g.procs->startupNotify(kBREventAboutToStart, plugin, g.procs->hostData);
    std::int32_t reply = 0;
    const BRErr error = BRSendMessage(plugin, g.names.interface_, g.names.startup, nullptr, &reply);
    if (error) {
        struct {
            BRPlatformFileSpecification item;
            BRErr error;
        } failure{};
        if (plugin->fileURL)
            BRMakeFileSpecification(plugin->fileURL->path.c_str(), &failure.item);
        failure.error = error;
        g.procs->startupNotify(kBREventStartupFailed, &failure, g.procs->hostData);
    }
    if (reply == brerr::kSuiteNotFound) {
        plugin->flags &= ~kPluginStarted;
    } else if (reply) {
        plugin->flags |= kPluginBroken | kPluginSkipShutdown;
    } else if (!error) {
        if (brAccessFlags(plugin) & 2)
            plugin->flags |= kPluginSkipShutdown;
        plugin->flags |= kPluginStartupCompleted;
    }
    return error;
}

void brDiscardAccesses()
{
    BRGlobals& g = brGlobals();
    while (BRAccess* access = g.accesses) {
        g.accesses = access->next;
        if (access->fileAccess)
            --access->fileAccess->uses;
        brIntFreeBlock(access);
    }
    g.accessCount = 0;
    while (BRFileAccess* fileAccess = g.fileAccesses) {
        g.fileAccesses = fileAccess->next;
        brEdgeDestroyFileAccess(fileAccess);
    }
    g.fileAccessCount = 0;
}

// ---- the Interface and Access suites

namespace {

BRErr SetupMessageData(BRPlugin* plugin, BRMessageHeader* message)
{
    if (brUseV1AdapterCalls(plugin))
        return brThrow(brerr::kNotAllowed);
    brFillHeader(plugin, message);
    return 0;
}

BRErr EmptyMessageData(BRPlugin* plugin, BRMessageHeader* message)
{
    if (brUseV1AdapterCalls(plugin))
        return brThrow(brerr::kNotAllowed);
    plugin->globals = message->globals;
    return 0;
}

BRErr StartupExport(BRPluginList* list, const char* name, std::int32_t version, std::int32_t* started)
{
    *started = 0;
    if (!list)
        list = brGlobals().plugins;
    for (BRPlugin* plugin = list ? list->head : nullptr; plugin; plugin = plugin->next) {
        if (brUseV1AdapterCalls(plugin) || (plugin->flags & kPluginStarted))
            continue;
        PIProperty* exports = nullptr;
        const BRErr error = BRFindPluginProperty(plugin, brprop::kVendor, brprop::kExports, 0, &exports);
        if (error == brerr::kAlreadyInside)
            continue;
        if (error)
            return error;
        if (brExportsContain(exports, name, version)) {
            startupBrambelPlugin(plugin);
            *started = 1;
        }
    }
    return 0;
}

BRErr GetAccessPlugin(BRAccess* access, BRPlugin** out)
{
    *out = access->plugin;
    return 0;
}
BRErr GetAccessEntry(BRAccess* access, BREntryProc* out)
{
    *out = access->entry;
    return 0;
}
BRErr GetAccessCount(BRAccess* access, std::int32_t* out)
{
    *out = access->count;
    return 0;
}
BRErr GetAccessInfo(BRAccess* access, BRAccessInfo* out)
{
    if (access->fileAccess)
        out->resourceChain = &access->fileAccess->chain;
    else if (access->plugin->hostResChain)
        out->resourceChain = access->plugin->hostResChain;
    else
        out->resourceChain = GetAppResources();
    out->resourceAccess = access->plugin->resourceAccess;
    out->lastUse = access->lastUse;
    return 0;
}
BRErr GetPluginResourceAccess(BRPlugin* plugin, void** out)
{
    *out = plugin->resourceAccess;
    return 0;
}
BRErr SetPluginResourceAccess(BRPlugin* plugin, void* access)
{
    plugin->resourceAccess = access;
    return 0;
}
BRErr GetCurrentPlugin(BRPlugin** out)
{
    *out = brGlobals().currentPlugin;
    return 0;
}
BRErr SetCurrentPlugin(BRPlugin* plugin)
{
    brGlobals().currentPlugin = plugin;
    return 0;
}

} // namespace

const BRInterfaceSuite& BRInterfaceSuiteProcs()
{
    static const BRInterfaceSuite suite{&BRSendMessage, &SetupMessageData, &EmptyMessageData, &StartupExport};
    return suite;
}

const BRAccessSuite& BRAccessSuiteProcs()
{
    static const BRAccessSuite suite{&BRAcquirePlugin,   &BRReleasePlugin,         &BRGetPluginAccess,
                                     &GetAccessPlugin,   &GetAccessEntry,          &GetAccessCount,
                                     &GetAccessInfo,     &GetPluginResourceAccess, &SetPluginResourceAccess,
                                     &BRCallPlugin,      &GetCurrentPlugin,        &SetCurrentPlugin};
    return suite;
}
