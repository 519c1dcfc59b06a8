// Reads runtime shared library definitions from untrusted bytes, groups a
// feature, looks the definitions up and brings a library path up to date
// against them: nothing may crash, and every definition kept has a SWC path
// and a URL, once per resolved path.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_rsls_definitions)(const uint8_t* data, size_t size)
{
    GlobalRSLPathInfoList list;
    list.ReadDefinitionsFromText(reinterpret_cast<const char*>(data), size, u"/rsls/");
    list.InitFeatureMapForFeature(u"veldsparText", "$$$/PI/Text/Engine/Veldspar=Veldspar Text");
    std::set<std::u16string> paths;
    for (const GlobalRSLPathInfo* d = list.head; d; d = d->next) {
        if (d->swcPath.IsEmpty() || d->GetURLsCount() == 0 || d->rslURLs.size() != d->policyFileURLs.size())
            std::abort();
        CString lower = d->resolvedSwcPath;
        lower.MakeLower();
        if (!paths.insert(lower.Str()).second)
            std::abort();
        if (d->next && d->next->prev != d)
            std::abort();
        CString name = d->GetURLsCount() > 0 ? d->rslURLs[0] : CString();
        CString descriptive;
        list.GetDescriptiveNameForRSL(name, descriptive);
        list.GetRSLPathInfoForSWCPath(d->swcPath.GetString(), true, nullptr);
    }
    LibraryPathInfo* path = LibraryPathInfo::CreateListFromPathString(u"$(AppConfig)/a.swc;libs", 2, false, nullptr);
    GlobalRSLPathInfo* versions = nullptr;
    RSLPathInfoUpgradeWarning* warnings = nullptr;
    list.AddMissingRSLsToLibraryPath(path, versions, warnings, 2);
    list.AddMissingRSLsToLibraryPath(path, versions, warnings, 0);
    CString xml;
    LibraryPathInfo::FormatLibraryPathXML(path, xml);
    GlobalRSLPathInfo::FormatLibraryVersionsXML(versions, xml);
    RSLPathInfoUpgradeWarning::DeleteList(warnings);
    GlobalRSLPathInfo::DeleteLinkedList(versions);
    LibraryPathInfo::DeleteLinkedList(path);
    return 0;
}
