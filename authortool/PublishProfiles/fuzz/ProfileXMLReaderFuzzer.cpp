// Reads publish profile XML from untrusted bytes into a store and writes the
// store back; what is written must read again.
#include "Publish/PublishProfileXML.h"
#include "Publish/PublishProfiles.h"
#include "testing/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(kesto_Publish_profile_xml_fuzzer)(const uint8_t* data, size_t size)
{
    const CString text = CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    CPublishProfilesDocument store;
    CPublishProfile::SetLoadedProfiles(&store, text);
    CString written;
    CPublishProfile::GetXMLStringForLoadedProfiles(&store, written);
    CPublishProfilesDocument again;
    if (store.GetTotalProfiles() > 0 && !CPublishProfile::SetLoadedProfiles(&again, written))
        std::abort();
    CString name;
    CPublishProfile::GetProfileNameFromXMLString(text, name);
    return 0;
}
