// Any bytes as a saved cloud file list ("cloudsync.xml").
#include "SettingsSync/CloudSyncFile.h"

#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

KESTO_FUZZ_TARGET(fuzz_cloudsync_list)(const uint8_t* data, size_t size)
{
    revozodod::proplist::PropList list;
    CloudSyncFile::ParseList(std::string_view(reinterpret_cast<const char*>(data), size), list);
    return 0;
}
