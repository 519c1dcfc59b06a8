// The SDK list file from untrusted bytes: loaded (the first load of a run,
// with a built-in SDK, and a later one), saved, and every record removed.
#include <fstream>
#include <string>

#include "Publish/VayloSdkManager.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_Publish_vaylo_sdk_list_fuzzer)(const uint8_t* data, size_t size)
{
    const auto& scratch = kesto::fuzz::ScratchFolder("vaylo-sdk-list");
    const std::string config = (scratch / "config").string() + "/";
    std::filesystem::create_directories(scratch / "config" / "VayloSDK");
    {
        std::ofstream out(scratch / "config" / "VayloSDK" / "VayloSdkList.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tarvel::VayloSdkManager manager(CString::FromUtf8((scratch / "install").string()), CString::FromUtf8(config));
    manager.AddToBuiltinSdkList(CString(u"3.6"));
    manager.LoadSdkList();
    manager.LoadSdkList();
    manager.SaveVayloSdks();
    while (!manager.GetRecords().empty())
        if (!manager.RemoveOneSdk(manager.GetRecords().back()->version))
            break;
    return 0;
}
