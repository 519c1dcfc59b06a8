// Hands untrusted bytes, as an FLV file, to the reader of its metadata tag:
// any bytes give the metadata or an error, within the caps.
#include <cstddef>
#include <cstdint>

#include "ImportExport/FlvMetadata.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_FlvMetadata_fuzzer)(const uint8_t* data, size_t size)
{
    if (size > (2u << 20))
        return 0;
    tarvel::FlvMetadata metadata;
    const tarvel::FlvMetadataResult result = tarvel::ReadFlvMetadata(data, size, metadata);
    if (metadata.cuePoints.size() > tarvel::kFlvMaxCuePoints ||
        (result != tarvel::FlvMetadataResult::kRead && !metadata.cuePoints.empty()))
        __builtin_trap();
    (void)tarvel::CuePointText(metadata.cuePoints);
    return 0;
}
