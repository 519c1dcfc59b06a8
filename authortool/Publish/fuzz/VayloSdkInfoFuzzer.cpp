// An SDK's description file from untrusted bytes: its SWF version, and the
// target file written with it.
#include <string>

#include "Publish/VayloSdkManager.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_Publish_vaylo_sdk_info_fuzzer)(const uint8_t* data, size_t size)
{
    const auto& scratch = kesto::fuzz::ScratchFolder("vaylo-sdk-info");
    tarvel::VayloSdkInfoXMLHandler handler;
    xmlparser::ParseXMLBuffer(reinterpret_cast<const char*>(data), size, handler);
    tarvel::VayloSdkManager manager(CString(u"/nowhere"), CString::FromUtf8(scratch.string()));
    handler.GetSdkInfo().fullVersion = u"3.7.0.1530";
    const tarvel::VayloSdkManager::VayloSdkRecord record{CString(u"3.7.0.1530"), CString(u"/SDKs/a&b"), false};
    manager.CreateTargetXmlFile(CString::FromUtf8(scratch.string()), record, handler.GetSdkInfo(), CString(u"Desktop"));
    return 0;
}
