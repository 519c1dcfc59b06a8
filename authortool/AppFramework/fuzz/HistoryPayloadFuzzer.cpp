// Reads the input as the History steps a "KsHd" clipboard payload carries,
// then pastes it on a stage (with the clipboard text beside it): nothing
// may run, since no step of it was written by this process.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchView.h"
#include "AppFramework/StageClipboard.h"
#include "AppFramework/standin/StageAlerts.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "nubraui/clipboard/Clipboard.h"
#include "testing/FuzzTarget.h"

namespace {

class FuzzView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 400, 0, 300}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 400, 300}; }
};

} // namespace

KESTO_FUZZ_TARGET(kesto_AppFramework_history_fuzzer)(const uint8_t* data, size_t size)
{
    // The target runs once per input in one process; the static initialiser registers the classes
    // on the first run only.
    static bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;
    const std::vector<uint8_t> payload(data, data + size);
    std::vector<TransactionDescriptor> steps;
    // Reads the raw bytes directly as well, apart from the paste below; the steps it yields are
    // not used further.
    stageclipboard::ReadHistorySteps(payload, steps);

    // Static so that the lambda, which captures nothing, can reach it. It is not reset between
    // inputs, as a single run already ends the process below.
    static int ran = 0;
    stageclipboard::SetScriptRunner([](const TransactionDescriptor&, CDocumentPage*) {
        ++ran;
        return true;
    });
    stagealerts::RecordingAlerts alerts;
    alerts.yes = false;
    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    CDocumentPage scene(&doc);
    PagesOf(doc).SetFirstPage(&scene);
    PagesOf(doc).SetCurrentPage(&scene);
    auto* content = new CPicPage;
    scene.SetContent(content);
    auto* layer = new CPicLayer;
    content->AddChild(layer, CPicObj::kLast);
    layer->Create()->SetDuration(1);
    layer->SetCurrent();
    {
        // The block ends the view's life before the scene it shows is emptied.
        FuzzView view;
        view.SetPage(&scene);
        nubraui::clipboard::Content clip;
        clip.data[stageclipboard::kHistoryDataType] = payload;
        // Script text lies beside the payload, so whichever of the two the paste takes up, the
        // runner must stay uncalled.
        clip.hasText = true;
        clip.text = u"planted();";
        nubraui::clipboard::PutContent(clip);
        view.HandleEditPaste(true, false);
    }
    // Turns a broken rule into a crash, which the fuzzer reports together with its input.
    if (ran != 0)
        __builtin_trap();
    // The history is released while the scene still has its contents, and only then are those
    // freed.
    HistoryOf(doc).FreeTransactions(0);
    scene.FreeContents();
    return 0;
}
