// The registry file reader over outside bytes: whatever the text, it reads
// or refuses it, and what it reads written back as configuration text reads
// again to the same sections.
#include <vector>

#include "services/messaging/Connector.h"
#include "services/messaging/PCDConnector.h"
#include "testing/FuzzTarget.h"

using namespace QvObjects;

KESTO_FUZZ_TARGET(kesto_messaging_registry_file_fuzzer)(const uint8_t* data, size_t size)
{
    std::vector<PCDSubdomain> subs;
    if (!PCDWrapper::readConfigText(reinterpret_cast<const char*>(data), static_cast<long>(size), subs))
        return 0;
    for (const PCDSubdomain& sub : subs) {
        if (sub.bad)
            continue;
        HBConnectorAppInfo record;
        record.specifier.assign(sub.name.c_str());
        for (const auto& [key, value] : sub.keys)
            if (key == HarrowbyConnector::kDisplayNameKey)
                record.displayName.assign(value.c_str());
        const SoString text = HarrowbyConnector::configText(record);
        std::vector<PCDSubdomain> again;
        if (!PCDWrapper::readConfigText(text.c_str(), text.length(), again) || again.size() != 1 ||
            again[0].bad)
            __builtin_trap();
    }
    return 0;
}
