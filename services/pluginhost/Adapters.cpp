// Adapters, the built-in adapter's entry and the shut-down of adapters.
#include "services/pluginhost/HostPrivate.h"

namespace {

BRAdapterList* AdaptersOr(BRAdapterList* list)
{
    return list ? list : brGlobals().adapters;
}

// The adapter of that pooled name, moved to the front.
BRAdapter* FindPooled(BRAdapterList* list, const char* pooled)
{
    for (BRAdapter** link = &list->head; *link; link = &(*link)->next) {
        BRAdapter* adapter = *link;
        if (adapter->name != pooled)
            continue;
        *link = adapter->next;
        adapter->next = list->head;
        list->head = adapter;
        return adapter;
    }
    return nullptr;
}

BRErr ShutDown()
{
    BRGlobals& g = brGlobals();
    BRPluginList* list = g.plugins;
    if (!list)
        return 0;
    // Clients first: started plug-ins that provide no suites.
    for (BRPlugin* plugin = list->head; plugin; plugin = plugin->next) {
        if (brUseV1AdapterCalls(plugin))
            continue;
        if ((plugin->flags & (kPluginStarted | kPluginBroken | kPluginProvidesSuites)) != kPluginStarted)
            continue;
        plugin->flags &= ~kPluginStarted;
        if ((plugin->flags & kPluginStartupCompleted) && !(plugin->flags & kPluginSkipShutdown)) {
            std::int32_t reply = 0;
            if (const BRErr error = BRSendMessage(plugin, g.names.interface_, g.names.shutdown, nullptr, &reply))
                return error;
        }
        BRAccess* access = nullptr;
        BRGetPluginAccess(plugin, &access);
        if (access && access->count == 0) {
            BRFileAccess* fileAccess = access->fileAccess;
            if (const BRErr error = brDestroyAccess(access))
                return error;
            if (fileAccess && !plugin->hostEntry && brIsBrambelPlugin(plugin) && fileAccess->uses <= 0) {
                for (BRFileAccess** link = &g.fileAccesses; *link; link = &(*link)->next)
                    if (*link == fileAccess) {
                        *link = fileAccess->next;
                        --g.fileAccessCount;
                        brEdgeDestroyFileAccess(fileAccess);
                        break;
                    }
            }
        }
    }
    // Then the rest, the plug-ins that provide suites among them.
    for (BRPlugin* plugin = list->head; plugin; plugin = plugin->next) {
        if (brUseV1AdapterCalls(plugin))
            continue;
        if ((plugin->flags & (kPluginStarted | kPluginBroken | kPluginSkipShutdown)) != kPluginStarted)
            continue;
        plugin->flags &= ~kPluginStarted;
        std::int32_t reply = 0;
        const BRErr error = BRSendMessage(plugin, g.names.interface_, g.names.shutdown, nullptr, &reply);
        if (error && error != brerr::kAlreadyInside)
            return error;
    }
    return 0;
}

BRErr FindProperty(BRAdapterMessage* message)
{
    BRGlobals& g = brGlobals();
    message->property = nullptr;
    BRPropertiesMessage request{};
    request.vendor = message->vendor;
    request.key = message->key;
    request.id = message->id;
    if (const BRErr error =
            BRSendMessage(message->plugin, g.names.properties, g.names.acquire, &request, &message->result))
        return error;
    if (message->result == 0) {
        BRProperty* added = nullptr;
        if (const BRErr error = BRAddProperty(message->plugin->properties, request.vendor, request.key, request.id,
                                              request.property, request.refCon, request.cacheable, &added))
            return error;
        message->property = added->data;
    }
    std::int32_t reply = 0;
    return BRSendMessage(message->plugin, g.names.properties, g.names.release, &request, &reply);
}

BRErr Flush(BRAdapterMessage* message)
{
    const BRErr error = brFlushPluginCaches(&message->count);
    if (!error) {
        std::int32_t flushed = 0;
        if (brFlushAccesses(message->flushProc, &flushed, 0) == 0)
            message->count += flushed;
    }
    return error;
}

BRErr DisposeInfo(BRAdapterMessage* message)
{
    BRGlobals& g = brGlobals();
    message->count = 0;
    std::int32_t flushed = 0;
    for (int pass = 0; pass < 6; ++pass) {
        if (const BRErr error = brFlushAccesses(message->flushProc, &flushed, 0))
            return error;
        message->count += flushed;
        if (flushed == 0)
            break;
    }
    g.finalShutdown = true;
    for (std::int32_t level : {1, 2}) {
        if (const BRErr error = brFlushAccesses(message->flushProc, &flushed, level))
            return error;
        message->count += flushed;
    }
    BRErr result = 0;
    for (BRPlugin* plugin = g.plugins ? g.plugins->head : nullptr; plugin; plugin = plugin->next) {
        result = BRFreePropertyList(plugin->properties);
        plugin->properties = nullptr;
    }
    return result;
}

} // namespace

BRErr brAdapter(const char* caller, const char* selector, void* message)
{
    const BRNames& names = brGlobals().names;
    if (caller != names.adapters)
        return 0;
    auto* adapterMessage = static_cast<BRAdapterMessage*>(message);
    if (selector == names.shutDown)
        return ShutDown();
    if (!adapterMessage)
        return 0;
    if (selector == names.findProperty)
        return FindProperty(adapterMessage);
    if (selector == names.flush)
        return Flush(adapterMessage);
    if (selector == names.disposeInfo)
        return DisposeInfo(adapterMessage);
    if (selector == names.adapterAbout)
        return BRSendMessage(adapterMessage->plugin, names.interface_, names.about, nullptr, &adapterMessage->result);
    return 0;
}

BRErr brSendAdapterMessage(BRAdapter* adapter, const char* selector, BRAdapterMessage* message)
{
    if (!adapter || !adapter->host)
        return brThrow(brerr::kCannotAcquire);
    message->adapter = adapter;
    std::int32_t reply = 0;
    const BRErr error = BRSendMessage(adapter->host, brGlobals().names.adapters, selector, message, &reply);
    return error ? error : reply;
}

BRErr BRAllocateAdapterList(BRStringPool* pool, BRAdapterList** out)
{
    *out = nullptr;
    BRAdapterList* list = nullptr;
    if (const BRErr error = brNew("an BRAdapterList", &list))
        return error;
    list->pool = pool ? pool : brGlobals().pool;
    *out = list;
    return 0;
}

BRErr BRFreeAdapterList(BRAdapterList* list)
{
    if (!list)
        return 0;
    for (BRAdapter* adapter = list->head; adapter;) {
        BRAdapter* next = adapter->next;
        if (const BRErr error = brIntFreeBlock(adapter))
            return error;
        adapter = next;
    }
    return brIntFreeBlock(list);
}

BRErr BRFindAdapter(BRAdapterList* list, const char* name, BRAdapter** out)
{
    *out = nullptr;
    list = AdaptersOr(list);
    if (!list)
        return 0;
    const char* pooled = nullptr;
    if (const BRErr error = BRMakeWString(list->pool, name, &pooled))
        return error;
    if (pooled)
        *out = FindPooled(list, pooled);
    return 0;
}

BRErr BRAddAdapter(BRAdapterList* list, BRPlugin* host, const char* name, std::int32_t version, BRAdapter** out)
{
    BRAdapter* ignored = nullptr;
    if (!out)
        out = &ignored;
    *out = nullptr;
    list = AdaptersOr(list);
    if (!list)
        return brerr::kParam;
    const char* pooled = nullptr;
    if (const BRErr error = BRMakeWString(list->pool, name, &pooled))
        return error;
    if (!pooled)
        return brerr::kParam;
    if (BRAdapter* existing = FindPooled(list, pooled)) {
        if (version <= existing->version) {
            *out = existing;
            return brThrow(brerr::kAdapterExists);
        }
        // A newer version takes the record over.
        existing->host = host;
        existing->version = version;
        existing->started = 0;
        existing->flags = host && !brHasProperty(host, brprop::kAdapterProtocol) ? 1u : 0u;
        *out = existing;
        return 0;
    }
    BRAdapter* adapter = nullptr;
    if (const BRErr error = brNew("an BRAdapter", &adapter))
        return error;
    adapter->name = pooled;
    adapter->host = host;
    adapter->version = version;
    adapter->flags = host && !brHasProperty(host, brprop::kAdapterProtocol) ? 1u : 0u;
    adapter->next = list->head;
    list->head = adapter;
    ++list->count;
    ++list->stamp;
    *out = adapter;
    return 0;
}

BRErr brTermAdapters()
{
    BRGlobals& g = brGlobals();
    for (BRAdapter* adapter = g.adapters ? g.adapters->head : nullptr; adapter; adapter = adapter->next) {
        if (adapter->name == g.names.adapterName || !adapter->started || !adapter->host)
            continue;
        BRAdapterMessage message{};
        message.flushProc = &brDefaultFlush;
        const BRErr error = brSendAdapterMessage(adapter, g.names.disposeInfo, &message);
        if (error && error != brerr::kAlreadyInside)
            return error;
    }
    return 0;
}

BRErr brShutdownTermBRAdapter()
{
    BRGlobals& g = brGlobals();
    if (!g.adapters)
        return 0;
    BRAdapter* first = nullptr;
    for (BRAdapter* adapter = g.adapters->head; adapter && !first; adapter = adapter->next)
        if (adapter->name == g.names.adapterName)
            first = adapter;
    if (first && first->host) {
        BRAdapterMessage message{};
        if (const BRErr error = brSendAdapterMessage(first, g.names.shutDown, &message))
            return error;
    }
    for (BRAdapter* adapter = g.adapters->head; adapter; adapter = adapter->next) {
        if (adapter->name != g.names.adapterName || !adapter->host)
            continue;
        BRAdapterMessage message{};
        message.flushProc = &brDefaultFlush;
        if (const BRErr error = brSendAdapterMessage(adapter, g.names.disposeInfo, &message))
            return error;
    }
    return 0;
}

// ---- the Adapters suite

namespace {

BRErr NewAdapterListIterator(BRAdapterList* list, BRAdapterListIterator** out)
{
    *out = nullptr;
    list = AdaptersOr(list);
    BRAdapterListIterator* iterator = nullptr;
    if (!list || brNew("an BRAdapterListIterator", &iterator))
        return 0;
    iterator->list = list;
    iterator->stamp = list->stamp;
    *out = iterator;
    return 0;
}

BRErr NextAdapter(BRAdapterListIterator* iterator, BRAdapter** out)
{
    *out = nullptr;
    if (iterator->list->stamp != iterator->stamp)
        return brThrow(brerr::kAdapterListChanged);
    iterator->current = iterator->begun ? (iterator->current ? iterator->current->next : nullptr) : iterator->list->head;
    iterator->begun = 1;
    *out = iterator->current;
    return 0;
}

BRErr DeleteAdapterListIterator(BRAdapterListIterator* iterator)
{
    return brIntFreeBlock(iterator);
}

BRErr GetAdapterHost(BRAdapter* adapter, BRPlugin** out)
{
    *out = adapter->host;
    return 0;
}
BRErr GetAdapterName(BRAdapter* adapter, const char** out)
{
    *out = adapter->name;
    return 0;
}
BRErr GetAdapterVersion(BRAdapter* adapter, std::int32_t* out)
{
    *out = adapter->version;
    return 0;
}

} // namespace

const BRAdaptersSuite& BRAdaptersSuiteProcs()
{
    static const BRAdaptersSuite suite{&BRAllocateAdapterList, &BRFreeAdapterList,      &BRAddAdapter,
                                       &BRFindAdapter,         &NewAdapterListIterator, &NextAdapter,
                                       &DeleteAdapterListIterator, &GetAdapterHost,     &GetAdapterName,
                                       &GetAdapterVersion};
    return suite;
}
