// The user's swatch file ("Default Swatch Colors.clr" in the configuration
// folder) as a document reads it: the colour list and the special fill list
// as two typed objects of the class library's archive. Each input is that
// file; a document then takes its lists from it (the built-in lists for
// what does not read) and must end with both lists, which must write again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "ColorManagement/ColorList.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Utility/ConfigurationFolders.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_AppFramework_swatch_file_fuzzer)(const uint8_t* data, size_t size)
{
    (void)fuzzdocument::ScratchFolder();  // the configuration lies there
    static CSketchDoc* doc = [] {
        ObjectStoreClassInit();
        return new CSketchDoc;
    }();
    static const std::string path =
        (SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + u"Default Swatch Colors.clr")
            .ToUtf8();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    doc->BuildDefaultColorList(0);
    if (!doc->GetColorList() || !doc->GetSpecialFillList() || doc->GetColorList() == doc->GetSpecialFillList())
        std::abort();
    CMemFile out;
    try {
        CArchive ar(&out, CArchive::store);
        ar.WriteObject(doc->GetColorList());
        ar.WriteObject(doc->GetSpecialFillList());
        ar.Close();
    } catch (const CException&) {
        std::abort();  // what was read must write
    }
    return 0;
}
