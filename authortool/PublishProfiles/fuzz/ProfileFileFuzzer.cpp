// A publish profile file as Import Profile and a new document's default
// profile read it (CPublishProfile::LoadFromDisk): the input is the file.
// A profile taken must save to a file that reads back as a profile.
#include "AppFramework/SketchDoc.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

KESTO_FUZZ_TARGET(kesto_PublishProfiles_profile_file_fuzzer)(const uint8_t* data, size_t size)
{
    const std::filesystem::path file = kesto::fuzz::ScratchFolder("profile-fuzz") / "profile.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const CString path = CString::FromUtf8(file.string());
    CSketchDoc store;
    if (!CPublishProfile::LoadFromDisk(&store, &path))
        return 0;
    if (store.GetTotalProfiles() == 0)
        std::abort();
    const CString saved = CString::FromUtf8((kesto::fuzz::ScratchFolder("profile-fuzz") / "saved.xml").string());
    if (!CPublishProfile::SaveCurrentProfileXMLToDisk(&store, saved))
        return 0;
    CSketchDoc again;
    if (!CPublishProfile::LoadFromDisk(&again, &saved))
        std::abort();  // a saved profile must read
    return 0;
}
