// A native extension package's descriptor from untrusted bytes: the id and
// the platform list it gives.
#include "Publish/ExtensionPackages.h"
#include "testing/FuzzTarget.h"

#include <cstdint>

KESTO_FUZZ_TARGET(kesto_Publish_xve_descriptor_fuzzer)(const uint8_t* data, size_t size)
{
    XVEMetaDataXMLHandler handler;
    xmlparser::ParseXMLBuffer(reinterpret_cast<const char*>(data), size, handler);
    return 0;
}
