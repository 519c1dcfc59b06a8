// The preview of a template in the New Document and Save as Template
// dialogs, from untrusted bytes (see AppFramework/fuzz/DocumentInput_p.h
// for the forms the first byte chooses): the file is opened invisibly as
// the preview opens it, its page is drawn at the template's preview frame
// into a control of 200 by 150 and again at 2x, and its description is
// read. Nothing may crash or leak.
#include "AppDocuments/KsDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "testing/FuzzTarget.h"
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include <climits>
#include <cstddef>
#include <cstdint>

KESTO_FUZZ_TARGET(kesto_TarvelControls_template_preview_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool initialised = (ObjectStoreClassInit(), true);
    (void)initialised;
    const auto folder = fuzzdocument::ScratchFolder() / "template-preview";
    const auto path = fuzzdocument::WriteDocument(data, size, folder);
    CSketchDoc::g_bSuppressForcedAlerts = true;
    {
        // As the application opens a file for a preview: invisibly, and
        // nothing half-read kept.
        kestopro::KsDocument document(4);
        bool opened = false;
        if (CSketchDoc* doc = document.GetSketchDoc()) {
            doc->SetInvisibleDoc();
            try {
                document.Read(revozodod::filesupport::File(revozodod::utility::UTF8to16(path.string())));
                opened = true;
            } catch (...) {
            }
        }
        if (opened) {
            CSketchDoc* doc = document.GetSketchDoc();
            const uint32_t frame = doc->GetTemplatePreviewFrame();
            tarvel::TemplatePreview preview;
            preview.Preview(doc, frame > static_cast<uint32_t>(INT_MAX) ? 0 : static_cast<int>(frame));
            preview.SetFrame({0, 0, 200, 150});
            for (const double scale : {1.0, 2.0}) {
                tarvel::testing::RecordingDrawbot drawbot(scale);
                preview.UI_Draw(drawbot);
            }
            CString description;
            preview.GetTemplateDescription(description);
            preview.Destroy();
        }
        document.OnCloseDocument();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
