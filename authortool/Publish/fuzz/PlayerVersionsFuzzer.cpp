// The player versions file from untrusted bytes, and the list it gives
// written as a profile's text and read back.
#include <string>

#include "Publish/DetectionSettings.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_Publish_player_versions_fuzzer)(const uint8_t* data, size_t size)
{
    kesto::fuzz::ScratchFolder("player-versions");
    CVersionInfoList list;
    PlayerVersionParserHandler handler(list);
    xmlparser::ParseXMLBuffer(reinterpret_cast<const char*>(data), size, handler);
    CVersionInfoList again;
    again.InitializeFromProfileString(list.GenerateProfileString());
    // The bytes as a profile's text of versions.
    CVersionInfoList stored;
    stored.InitializeFromProfileString(CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
    stored.GenerateProfileString();
    return 0;
}
