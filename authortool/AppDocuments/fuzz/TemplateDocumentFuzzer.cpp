// Opens the input as File > New from Template opens a template (see
// AppFramework/fuzz/DocumentInput_p.h for the forms the first byte
// chooses): every symbol the template includes is read at once and its
// media with it; then the content of every media item, scene and symbol is
// loaded, the template's description and preview frame are read, and the
// document is closed. Nothing may crash or leak.
#include "AppDocuments/KsDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "AppFramework/fuzz/OpenedDocument_p.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "XKSBinding/KestoXKS.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

KESTO_FUZZ_TARGET(kesto_AppDocuments_template_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool initialised = (ObjectStoreClassInit(), true);
    (void)initialised;
    const auto folder = fuzzdocument::ScratchFolder() / "template";
    const auto path = fuzzdocument::WriteDocument(data, size, folder);
    CSketchDoc::g_bSuppressForcedAlerts = true;
    {
        kestopro::KsDocument document(4);
        bool opened = false;
        try {
            document.ReadFromTemplate(revozodod::filesupport::File(revozodod::utility::UTF8to16(path.string())));
            opened = true;
        } catch (...) {
        }
        // The reading of a template ends with the template's own reading.
        if (CKestoXKSHandler::s_openingTemplateFile)
            std::abort();
        if (opened && document.GetSketchDoc()) {
            CSketchDoc& doc = *document.GetSketchDoc();
            fuzzdocument::LoadEveryItem(doc, true);
            (void)doc.GetTemplateDescription().GetLength();
            (void)doc.GetTemplatePreviewFrame();
        }
        document.OnCloseDocument();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
