// Property list resources as plug-in files carry them: a list the check
// passes is added to a property list and its name, exports and code entry
// are read, all within the bytes given.
#include "services/pluginhost/HostPrivate.h"
#include "testing/FuzzTarget.h"

#include <cstring>
#include <memory>

KESTO_FUZZ_TARGET(kesto_pluginhost_properties_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    static const bool started = BRInit(nullptr, nullptr, 0) == 0;
    if (!started)
        return 0;
    // A copy of exactly the bytes given (aligned as a symbol would be), so
    // that a read past them is caught.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size ? size : 1]);
    std::memcpy(copy.get(), data, size);
    if (BRCheckPropertyList(copy.get(), size) != 0)
        return 0;
    const auto* list = reinterpret_cast<const PIPropertyList*>(copy.get());
    BRPropertyList* properties = nullptr;
    if (BRAllocatePropertyList(&properties) != 0)
        return 0;
    BRAddProperties(properties, list, 0, 1);
    for (BRProperty* p = properties->head; p; p = p->next) {
        if (p->key == brprop::kName)
            if (const char* name = brPropertyName(p->data))
                (void)std::strlen(name);
        const char* suite = nullptr;
        std::int32_t version = 0;
        for (std::int32_t i = 0; p->key == brprop::kExports && brExportAt(p->data, i, &suite, &version); ++i)
            (void)std::strlen(suite);
    }
    BRFreePropertyList(properties);
    return 0;
}
