// Plug-in records and their list, property lists, and the file list.
#include "services/pluginhost/HostPrivate.h"

#include <cstring>

namespace {

BRPluginList* PluginsOr(BRPluginList* list)
{
    return list ? list : brGlobals().plugins;
}

std::size_t Padded(std::int32_t length)
{
    return (static_cast<std::size_t>(length) + 3u) & ~static_cast<std::size_t>(3u);
}

// A copy of a property record (16 bytes and the padded data) in a block.
BRErr CopyProperty(const PIProperty* source, PIProperty** out)
{
    *out = nullptr;
    const std::size_t size = sizeof(PIProperty) + Padded(source->propertyLength < 0 ? 0 : source->propertyLength);
    void* block = nullptr;
    if (const BRErr error = brIntAllocateBlock(size, "a PIProperty", &block))
        return error;
    std::memcpy(block, source, sizeof(PIProperty) + static_cast<std::size_t>(source->propertyLength));
    *out = static_cast<PIProperty*>(block);
    return 0;
}

BRProperty* FindIn(BRPropertyList* list, std::int32_t vendor, std::int32_t key, std::int32_t id)
{
    for (BRProperty* p = list ? list->head : nullptr; p; p = p->next)
        if (p->vendor == vendor && p->key == key && p->id == id)
            return p;
    return nullptr;
}

std::int32_t ReadInt(const unsigned char* at)
{
    std::int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

// ---- property lists

BRErr BRAllocatePropertyList(BRPropertyList** out)
{
    return brNew("an BRPropertyList", out);
}

BRErr BRFreePropertyList(BRPropertyList* list)
{
    while (list) {
        BRPropertyList* next = list->next;
        for (BRProperty* p = list->head; p;) {
            BRProperty* following = p->next;
            if (p->hostAllocated)
                brIntFreeBlock(p->data);
            brIntFreeBlock(p);
            p = following;
        }
        brIntFreeBlock(list);
        list = next;
    }
    return 0;
}

BRErr BRAddProperties(BRPropertyList* list, const PIPropertyList* properties, std::int32_t refCon,
                      std::int32_t cacheable)
{
    if (!list || !properties)
        return brerr::kParam;
    const auto* at = reinterpret_cast<const unsigned char*>(properties) + sizeof(PIPropertyList);
    for (std::int32_t i = 0; i < properties->count; ++i) {
        const auto* source = reinterpret_cast<const PIProperty*>(at);
        PIProperty* copy = nullptr;
        if (const BRErr error = CopyProperty(source, &copy))
            return error;
        BRProperty* record = nullptr;
        if (const BRErr error = brNew("an BRProperty", &record)) {
            brIntFreeBlock(copy);
            return error;
        }
        record->vendor = copy->vendorID;
        record->key = copy->propertyKey;
        record->id = copy->propertyID;
        record->data = copy;
        record->refCon = refCon;
        record->cacheable = cacheable;
        record->hostAllocated = 1;
        record->next = list->head;
        list->head = record;
        ++list->count;
        ++list->stamp;
        at += sizeof(PIProperty) + Padded(source->propertyLength);
    }
    return 0;
}

BRErr BRAddProperty(BRPropertyList* list, std::int32_t vendor, std::int32_t key, std::int32_t id,
                    const PIProperty* data, std::int32_t refCon, std::int32_t cacheable, BRProperty** out)
{
    BRProperty* ignored = nullptr;
    if (!out)
        out = &ignored;
    *out = nullptr;
    if (!list)
        return brerr::kParam;
    PIProperty* copy = nullptr;
    if (data)
        if (const BRErr error = CopyProperty(data, &copy))
            return error;
    BRProperty* record = nullptr;
    if (const BRErr error = brNew("an BRProperty", &record)) {
        brIntFreeBlock(copy);
        return error;
    }
    record->vendor = vendor;
    record->key = key;
    record->id = id;
    record->data = copy;
    record->refCon = refCon;
    record->cacheable = cacheable;
    record->hostAllocated = 1;
    record->next = list->head;
    list->head = record;
    ++list->count;
    ++list->stamp;
    *out = record;
    return 0;
}

BRErr BRFindProperty(BRPropertyList* list, std::int32_t vendor, std::int32_t key, std::int32_t id,
                     BRProperty** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    for (; list; list = list->next)
        if (BRProperty* p = FindIn(list, vendor, key, id)) {
            *out = p;
            return 0;
        }
    return 0;
}

BRErr BRCheckPropertyList(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size < sizeof(PIPropertyList))
        return brerr::kBadPropertyList;
    const std::int32_t count = ReadInt(bytes + 4);
    if (count < 0)
        return brerr::kBadPropertyList;
    std::size_t at = sizeof(PIPropertyList);
    for (std::int32_t i = 0; i < count; ++i) {
        if (size - at < sizeof(PIProperty))
            return brerr::kBadPropertyList;
        const std::int32_t vendor = ReadInt(bytes + at);
        const std::int32_t key = ReadInt(bytes + at + 4);
        const std::int32_t length = ReadInt(bytes + at + 12);
        if (length < 0 || Padded(length) > size - at - sizeof(PIProperty))
            return brerr::kBadPropertyList;
        const unsigned char* value = bytes + at + sizeof(PIProperty);
        const auto n = static_cast<std::size_t>(length);
        if (vendor == brprop::kVendor) {
            if (key == brprop::kName && (n == 0 || !std::memchr(value, 0, n)))
                return brerr::kBadPropertyList;
            if (key == brprop::kCodeEntry && n > 0 && static_cast<std::size_t>(value[0]) + 1 > n)
                return brerr::kBadPropertyList;
            if (key == brprop::kExports && n > 4) {
                const std::int32_t entries = ReadInt(value);
                if (entries < 0)
                    return brerr::kBadPropertyList;
                std::size_t entry = 4;
                for (std::int32_t e = 0; e < entries; ++e) {
                    if (n - entry < 4)
                        return brerr::kBadPropertyList;
                    const std::int32_t entryLength = ReadInt(value + entry);
                    if (entryLength < 0 || static_cast<std::size_t>(entryLength) > n - entry - 4)
                        return brerr::kBadPropertyList;
                    const std::size_t nameEnd = entry + 4 + static_cast<std::size_t>(entryLength);
                    const void* nul = std::memchr(value + entry + 4, 0, nameEnd - entry - 4);
                    if (!nul)
                        return brerr::kBadPropertyList;
                    const std::size_t nameLength =
                        static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - (value + entry + 4)) + 1;
                    if (((4 + nameLength + 3) & ~std::size_t{3}) + 4 > 4 + static_cast<std::size_t>(entryLength))
                        return brerr::kBadPropertyList;
                    entry = nameEnd;
                }
            }
        }
        at += sizeof(PIProperty) + Padded(length);
    }
    return 0;
}

bool brExportAt(const PIProperty* exports, std::int32_t index, const char** name, std::int32_t* version)
{
    if (!exports || exports->propertyLength <= 4 || index < 0)
        return false;
    const unsigned char* value = PIPropertyData(exports);
    const auto n = static_cast<std::size_t>(exports->propertyLength);
    const std::int32_t entries = ReadInt(value);
    std::size_t entry = 4;
    for (std::int32_t e = 0; e < entries; ++e) {
        if (n < entry + 4)
            return false;
        const std::int32_t entryLength = ReadInt(value + entry);
        if (entryLength < 0 || static_cast<std::size_t>(entryLength) > n - entry - 4)
            return false;
        const auto* entryName = reinterpret_cast<const char*>(value + entry + 4);
        const void* nul = std::memchr(entryName, 0, static_cast<std::size_t>(entryLength));
        if (!nul)
            return false;
        const std::size_t nameLength = static_cast<std::size_t>(static_cast<const char*>(nul) - entryName) + 1;
        const std::size_t versionAt = (4 + nameLength + 3) & ~std::size_t{3};
        if (versionAt + 4 > 4 + static_cast<std::size_t>(entryLength))
            return false;
        if (e == index) {
            *name = entryName;
            *version = ReadInt(value + entry + versionAt);
            return true;
        }
        entry += 4 + static_cast<std::size_t>(entryLength);
    }
    return false;
}

bool brExportsContain(const PIProperty* exports, const char* name, std::int32_t version)
{
    const char* entryName = nullptr;
    std::int32_t entryVersion = 0;
    for (std::int32_t i = 0; name && brExportAt(exports, i, &entryName, &entryVersion); ++i)
        if (std::strcmp(entryName, name) == 0 && entryVersion == version)
            return true;
    return false;
}

const char* brPropertyName(const PIProperty* property)
{
    if (!property || property->propertyLength <= 0)
        return nullptr;
    const auto* text = reinterpret_cast<const char*>(PIPropertyData(property));
    return std::memchr(text, 0, static_cast<std::size_t>(property->propertyLength)) ? text : nullptr;
}

// ---- plug-in records

BRErr BRAllocatePluginList(BRStringPool* pool, BRPluginList** out)
{
    *out = nullptr;
    BRPluginList* list = nullptr;
    if (const BRErr error = brNew("an BRPluginList", &list))
        return error;
    list->pool = pool ? pool : brGlobals().pool;
    *out = list;
    return 0;
}

BRErr BRFreePluginList(BRPluginList* list)
{
    if (!list)
        return 0;
    for (BRPlugin* plugin = list->head; plugin;) {
        BRPlugin* next = plugin->next;
        BRFreePropertyList(plugin->properties);
        brReleaseURL(plugin->fileURL);
        brIntFreeBlock(plugin);
        plugin = next;
    }
    brIntFreeBlock(list);
    return 0;
}

BRErr BRAddPluginSpecification(BRPluginList* list, BRURL* url, const PIPropertyList* properties,
                               const char* adapterName, void* adapterInfo, BRPlugin** out)
{
    *out = nullptr;
    list = PluginsOr(list);
    if (!list)
        return brerr::kParam;
    BRAdapter* adapter = nullptr;
    if (const BRErr error = BRFindAdapter(nullptr, adapterName, &adapter))
        return error;
    if (!adapter)
        return brThrow(brerr::kNoAdapter);
    BRPlugin* plugin = nullptr;
    if (const BRErr error = brNew("an BRPlugin", &plugin))
        return error;
    plugin->fileURL = brRetainURL(url);
    BRErr error = BRAllocatePropertyList(&plugin->properties);
    if (!error && properties) {
        error = BRAddProperties(plugin->properties, properties, 0, 1);
        BRProperty* name = nullptr;
        if (!error)
            BRFindProperty(plugin->properties, brprop::kVendor, brprop::kName, 0, &name);
        if (!error && name)
            if (const char* text = brPropertyName(name->data))
                error = BRMakeWString(list->pool, text, &plugin->name);
    }
    if (error) {
        BRFreePropertyList(plugin->properties);
        brReleaseURL(plugin->fileURL);
        brIntFreeBlock(plugin);
        return error;
    }
    plugin->adapter = adapter;
    plugin->adapterInfo = adapterInfo;
    plugin->next = list->head;
    list->head = plugin;
    ++list->count;
    ++list->stamp;
    *out = plugin;
    return 0;
}

namespace {

BRErr AddPlugin(BRPluginList* list, const BRPlatformFileSpecification* file, const PIPropertyList* properties,
                const char* adapterName, void* adapterInfo, BRPlugin** out)
{
    *out = nullptr;
    BRURL* url = nullptr;
    if (file) {
        BRPlatformFileSpecification current{};
        if (!std::memchr(file->path, 0, sizeof file->path) || !BRMakeFileSpecification(file->path, &current) ||
            !brSameReference(current.reference, file->reference))
            return brerr::kPluginNotFound;
        url = brMakeURL(file->path);
    } else {
        BRPlatformFileSpecification host{};
        if (const BRErr error = brEdgeGetHostFileSpecification(&host))
            return error;
        url = brMakeURL(host.path);
    }
    const BRErr error = BRAddPluginSpecification(list, url, properties, adapterName, adapterInfo, out);
    brReleaseURL(url);
    return error;
}

} // namespace

BRErr BRAddHostPlugin(BRPluginList* list, BREntryProc entry, BRResourceChain* resourceChain, const char* adapterName,
                      void* adapterInfo, BRPlugin** out, const char* name)
{
    BRPlugin* ignored = nullptr;
    if (!out)
        out = &ignored;
    if (const BRErr error = AddPlugin(list, nullptr, nullptr, adapterName, adapterInfo, out))
        return error;
    BRPlugin* plugin = *out;
    plugin->name = name ? brPooled(name) : nullptr;
    plugin->hostEntry = entry;
    plugin->hostResChain = resourceChain;
    const BRNames& names = brGlobals().names;
    BRPropertiesMessage message{};
    message.vendor = brprop::kVendor;
    message.key = brprop::kExports;
    message.id = 0;
    std::int32_t result = 0;
    if (const BRErr error = BRSendMessage(plugin, names.properties, names.acquire, &message, &result))
        return error;
    if (result == 0)
        if (const BRErr error = BRAddProperty(plugin->properties, message.vendor, message.key, message.id,
                                              message.property, message.refCon, message.cacheable, nullptr))
            return error;
    return BRSendMessage(plugin, names.properties, names.release, &message, &result);
}

BRErr BRFindPluginProperty(BRPlugin* plugin, std::int32_t vendor, std::int32_t key, std::int32_t id,
                           PIProperty** out)
{
    *out = nullptr;
    if (!plugin)
        return brerr::kParam;
    BRProperty* found = nullptr;
    BRFindProperty(plugin->properties, vendor, key, id, &found);
    if (found) {
        *out = found->data;
        return 0;
    }
    if ((brAccessFlags(plugin) & 1) || plugin->hostEntry) {
        BRAdapter* adapter = plugin->adapter;
        if (!adapter || !adapter->host)
            return 0;
        BRAdapterMessage message{};
        message.adapter = adapter;
        message.plugin = plugin;
        message.vendor = vendor;
        message.key = key;
        message.id = id;
        const BRErr error = brSendAdapterMessage(adapter, brGlobals().names.findProperty, &message);
        if (error)
            return error;
        *out = message.property;
    }
    return 0;
}

std::uint8_t brAccessFlags(BRPlugin* plugin)
{
    BRProperty* flags = nullptr;
    BRFindProperty(plugin ? plugin->properties : nullptr, brprop::kVendor, brprop::kAccessFlags, 0, &flags);
    if (!flags || !flags->data || flags->data->propertyLength < 1)
        return 0;
    return PIPropertyData(flags->data)[0];
}

bool brHasProperty(BRPlugin* plugin, std::int32_t key)
{
    BRProperty* found = nullptr;
    BRFindProperty(plugin ? plugin->properties : nullptr, brprop::kVendor, key, 0, &found);
    return found != nullptr;
}

BRErr BRGetNamedPlugin(const char* name, BRPlugin** out)
{
    *out = nullptr;
    const char* pooled = brPooled(name);
    BRPluginList* list = brGlobals().plugins;
    for (BRPlugin* plugin = list && pooled ? list->head : nullptr; plugin; plugin = plugin->next)
        if (plugin->name == pooled) {
            *out = plugin;
            return 0;
        }
    return brerr::kPluginNotFound;
}

// ---- the Plug-ins suite

namespace {

BRErr NewPluginListIterator(BRPluginList* list, BRPluginListIterator** out)
{
    *out = nullptr;
    list = PluginsOr(list);
    BRPluginListIterator* iterator = nullptr;
    if (!list || brNew("an BRPluginListIterator", &iterator))
        return 0;
    iterator->list = list;
    iterator->stamp = list->stamp;
    *out = iterator;
    return 0;
}

BRErr NextPlugin(BRPluginListIterator* iterator, BRPlugin** out)
{
    *out = nullptr;
    if (iterator->list->stamp != iterator->stamp)
        return brThrow(brerr::kPluginListChanged);
    iterator->current = iterator->begun ? (iterator->current ? iterator->current->next : nullptr) : iterator->list->head;
    iterator->begun = 1;
    *out = iterator->current;
    return 0;
}

BRErr DeletePluginListIterator(BRPluginListIterator* iterator)
{
    return brIntFreeBlock(iterator);
}

BRErr GetPluginListNeededSuiteAvailable(BRPluginList* list, std::int32_t* out)
{
    list = PluginsOr(list);
    *out = list ? list->neededSuiteAvailable : 0;
    if (list)
        list->neededSuiteAvailable = 0;
    return 0;
}

BRErr GetHostPluginEntry(BRPlugin* plugin, BREntryProc* out)
{
    *out = plugin->hostEntry;
    return 0;
}

BRErr GetPluginFileSpecification(BRPlugin* plugin, BRPlatformFileSpecification* out)
{
    if (!plugin->fileURL || !BRMakeFileSpecification(plugin->fileURL->path.c_str(), out))
        return brThrow(brerr::kPluginNotFound);
    return 0;
}

BRErr GetPluginPropertyList(BRPlugin* plugin, BRPropertyList** out)
{
    *out = plugin->properties;
    return 0;
}

BRErr GetPluginGlobals(BRPlugin* plugin, void** out)
{
    *out = plugin->globals;
    return 0;
}
BRErr SetPluginGlobals(BRPlugin* plugin, void* globals)
{
    plugin->globals = globals;
    return 0;
}

BRErr GetFlag(BRPlugin* plugin, std::uint32_t flag, std::int32_t* out)
{
    *out = (plugin->flags & flag) ? 1 : 0;
    return 0;
}
BRErr SetFlag(BRPlugin* plugin, std::uint32_t flag, std::int32_t on)
{
    if (on & 1)
        plugin->flags |= flag;
    else
        plugin->flags &= ~flag;
    return 0;
}
BRErr GetPluginStarted(BRPlugin* p, std::int32_t* out)
{
    return GetFlag(p, kPluginStarted, out);
}
BRErr SetPluginStarted(BRPlugin* p, std::int32_t on)
{
    return SetFlag(p, kPluginStarted, on);
}
BRErr GetPluginSkipShutdown(BRPlugin* p, std::int32_t* out)
{
    return GetFlag(p, kPluginSkipShutdown, out);
}
BRErr SetPluginSkipShutdown(BRPlugin* p, std::int32_t on)
{
    return SetFlag(p, kPluginSkipShutdown, on);
}
BRErr GetPluginBroken(BRPlugin* p, std::int32_t* out)
{
    return GetFlag(p, kPluginBroken, out);
}
BRErr SetPluginBroken(BRPlugin* p, std::int32_t on)
{
    return SetFlag(p, kPluginBroken, on);
}

BRErr GetPluginAdapter(BRPlugin* plugin, BRAdapter** out)
{
    *out = plugin->adapter;
    return 0;
}
BRErr GetPluginAdapterInfo(BRPlugin* plugin, void** out)
{
    *out = plugin->adapterInfo;
    return 0;
}
BRErr SetPluginAdapterInfo(BRPlugin* plugin, void* info)
{
    plugin->adapterInfo = info;
    return 0;
}

BRErr GetPluginName(BRPlugin* plugin, const char** out)
{
    if (out)
        *out = plugin->name;
    return 0;
}

BRErr SetPluginName(BRPlugin* plugin, const char* name)
{
    if (!name) {
        plugin->name = nullptr;
        return 0;
    }
    BRPluginList* list = brGlobals().plugins;
    return BRMakeWString(list ? list->pool : nullptr, name, &plugin->name);
}

BRErr SetPluginPropertyList(BRPlugin* plugin, BRFile* file)
{
    BRFreePropertyList(plugin->properties);
    plugin->properties = file ? file->properties : nullptr;
    if (file)
        file->properties = nullptr;  // the plug-in owns it now
    return 0;
}

BRErr GetPluginHostInfo(BRPlugin* plugin, void** out)
{
    *out = plugin->hostInfo;
    return 0;
}
BRErr SetPluginHostInfo(BRPlugin* plugin, void* info)
{
    plugin->hostInfo = info;
    return 0;
}

// ---- the Properties suite
BRErr NewPropertyListIterator(BRPropertyList* list, BRPropertyListIterator** out)
{
    *out = nullptr;
    BRPropertyListIterator* iterator = nullptr;
    if (!list || brNew("an BRPropertyListIterator", &iterator))
        return 0;
    iterator->list = list;
    iterator->stamp = list->stamp;
    *out = iterator;
    return 0;
}

BRErr NextProperty(BRPropertyListIterator* iterator, BRProperty** out)
{
    *out = nullptr;
    if (iterator->list->stamp != iterator->stamp)
        return brThrow(brerr::kPropertyListChanged);
    iterator->current = iterator->begun ? (iterator->current ? iterator->current->next : nullptr) : iterator->list->head;
    iterator->begun = 1;
    *out = iterator->current;
    return 0;
}

BRErr DeletePropertyListIterator(BRPropertyListIterator* iterator)
{
    return brIntFreeBlock(iterator);
}

BRErr GetPropertyPIProperty(BRProperty* property, PIProperty** out)
{
    *out = property->data;
    return 0;
}
BRErr GetPropertyRefCon(BRProperty* property, std::int32_t* out)
{
    *out = property->refCon;
    return 0;
}
BRErr GetPropertyCacheable(BRProperty* property, std::int32_t* out)
{
    *out = property->cacheable;
    return 0;
}
BRErr GetPropertyAllocatedByPlugin(BRProperty* property, std::int32_t* out)
{
    *out = property->hostAllocated == 0;
    return 0;
}
std::uint8_t HasMultiplePropertyLists(BRPropertyList* list)
{
    return list && list->next;
}
BRErr GetNextPropertyList(BRPropertyList* list, BRPropertyList** out)
{
    *out = list ? list->next : nullptr;
    return 0;
}
BRErr FindPropertyLocal(BRPropertyList* list, std::int32_t vendor, std::int32_t key, std::int32_t id, BRProperty** out)
{
    if (out)
        *out = FindIn(list, vendor, key, id);
    return 0;
}

} // namespace

const BRPluginsSuite& BRPluginsSuiteProcs()
{
    static const BRPluginsSuite suite{&BRAllocatePluginList,
                                      &BRFreePluginList,
                                      &AddPlugin,
                                      &NewPluginListIterator,
                                      &NextPlugin,
                                      &DeletePluginListIterator,
                                      &GetPluginListNeededSuiteAvailable,
                                      &GetHostPluginEntry,
                                      &GetPluginFileSpecification,
                                      &GetPluginPropertyList,
                                      &GetPluginGlobals,
                                      &SetPluginGlobals,
                                      &GetPluginStarted,
                                      &SetPluginStarted,
                                      &GetPluginSkipShutdown,
                                      &SetPluginSkipShutdown,
                                      &GetPluginBroken,
                                      &SetPluginBroken,
                                      &GetPluginAdapter,
                                      &GetPluginAdapterInfo,
                                      &SetPluginAdapterInfo,
                                      &BRFindPluginProperty,
                                      &GetPluginName,
                                      &SetPluginName,
                                      &BRGetNamedPlugin,
                                      &SetPluginPropertyList,
                                      &GetPluginHostInfo,
                                      &SetPluginHostInfo};
    return suite;
}

const BRPropertiesSuite& BRPropertiesSuiteProcs()
{
    static const BRPropertiesSuite suite{&BRAllocatePropertyList,
                                         &BRFreePropertyList,
                                         &BRAddProperties,
                                         &BRAddProperty,
                                         &BRFindProperty,
                                         &NewPropertyListIterator,
                                         &NextProperty,
                                         &DeletePropertyListIterator,
                                         &GetPropertyPIProperty,
                                         &GetPropertyRefCon,
                                         &GetPropertyCacheable,
                                         &GetPropertyAllocatedByPlugin,
                                         &HasMultiplePropertyLists,
                                         &GetNextPropertyList,
                                         &FindPropertyLocal};
    return suite;
}

// ---- the file list

BRErr BRAllocateFileList(BRFileList** out)
{
    return brNew("an BRFileList", out);
}

BRErr BRFreeFileList(BRFileList* list)
{
    if (!list)
        return 0;
    for (BRFile* file = list->head; file;) {
        BRFile* next = file->next;
        brReleaseURL(file->url);
        BRFreePropertyList(file->properties);
        brIntFreeBlock(file);
        file = next;
    }
    for (BRSeenFolder* seen = list->seen; seen;) {
        BRSeenFolder* next = seen->next;
        brIntFreeBlock(seen);
        seen = next;
    }
    return brIntFreeBlock(list);
}

BRErr brAllocateFile(BRFileList* list, BRFile** out)
{
    if (const BRErr error = brNew("an BRFile", out))
        return error;
    BRFile* file = *out;
    file->addNumber = brGlobals().addFilesCounter;
    if (list->tail)
        list->tail->next = file;
    else
        list->head = file;
    list->tail = file;
    ++list->count;
    ++list->stamp;
    return 0;
}

BRErr BRAddFiles(BRFileList* list, const BRPlatformFileSpecification* folder)
{
    BRGlobals& g = brGlobals();
    if (!list)
        list = g.files;
    if (!list || !folder)
        return brerr::kParam;
    const std::int32_t number = ++g.addFilesCounter;
    if (const BRErr error = brEdgeAddFiles(list, folder))
        return error;
    if (number > 1) {
        // A file this call added that the list held already goes again.
        BRFile* previous = nullptr;
        for (BRFile* file = list->head; file;) {
            BRFile* next = file->next;
            bool duplicate = false;
            if (file->addNumber == number)
                for (BRFile* other = list->head; other && !duplicate; other = other->next)
                    duplicate = other != file && other->addNumber != number &&
                                brSameReference(other->item.reference, file->item.reference);
            if (duplicate) {
                if (previous)
                    previous->next = next;
                else
                    list->head = next;
                if (list->tail == file)
                    list->tail = previous;
                --list->count;
                ++list->stamp;
                brReleaseURL(file->url);
                BRFreePropertyList(file->properties);
                brIntFreeBlock(file);
            } else {
                previous = file;
            }
            file = next;
        }
    }
    if (!g.pluginsFolderSet) {
        g.pluginsFolder = *folder;
        g.pluginsFolderSet = true;
    }
    return 0;
}
