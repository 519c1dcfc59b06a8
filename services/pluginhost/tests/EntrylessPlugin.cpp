// A plug-in file for the tests ("Entryless-Plugin.so") with a property list
// and no entry procedure of any of the names the host tries.
#include "services/pluginhost/PluginHost.h"

namespace {

struct EntrylessProperties {
    PIPropertyList list;
    PIProperty nameHeader;
    char name[12];
    PIProperty entryHeader;
    unsigned char entry[4];
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) extern const EntrylessProperties BRPluginProperties;
__attribute__((visibility("default"), used)) const EntrylessProperties BRPluginProperties = {
    {0, 2},
    {BRCode("CRVN"), BRCode("pinm"), 0, 10},
    "Entryless",
    {BRCode("CRVN"), BRCode("mi32"), 0, 1},
    {0, 0, 0, 0},
};

} // extern "C"
