// Reads publish profile XML from untrusted bytes into a document's store in
// each of the reader's modes, and writes the store back: what is written
// must read again.
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "testing/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(kesto_PublishProfiles_xml_reader_fuzzer)(const uint8_t* data, size_t size)
{
    const CString text = CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    CSketchDoc doc;
    RSLPathInfoUpgradeWarning* warnings = nullptr;
    CPublishProfile::SetLoadedProfiles(&doc, text, warnings);
    RSLPathInfoUpgradeWarning::DeleteList(warnings);
    CString written;
    CPublishProfile::GetXMLStringForLoadedProfiles(&doc, written);
    CSketchDoc again;
    warnings = nullptr;
    if (doc.GetTotalProfiles() > 0 && !CPublishProfile::SetLoadedProfiles(&again, written, warnings))
        std::abort();
    RSLPathInfoUpgradeWarning::DeleteList(warnings);

    CSketchDoc first;
    CPublishProfile::LoadFromXMLString(&first, text);
    CString name;
    const int before = first.GetTotalProfiles();
    if (CPublishProfile::GetProfileNameFromXMLString(&first, text, name) && name.IsEmpty())
        std::abort();
    if (first.GetTotalProfiles() != before)
        std::abort();
    return 0;
}
