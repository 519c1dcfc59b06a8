// Fuzzed ".kbx" text through the sample plug-in's reader, the module calls
// it makes and the document they change.
#include <cstddef>
#include <cstdint>

#include "AppFramework/tests/SceneDocument.h"
#include "BoxReader.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "services/importersdk/modules/Modules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    importersdk::InstallModules();
    sketchviewtest::SceneDocument s;
    CPicLayer* layer = s.d.AddLayer({1}, u"Base");
    s.view.SetPage(&s.d.scene);
    ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
    context->SetView(&s.view);
    context->SetDocPage(&s.d.scene);
    context->SetLayer(layer);
    context->SetFrame(layer->FindFrame(0));
    ZNXMAC access;
    BoxModules modules;
    if (AcquireBoxModules(&access, modules)) {
        g_bImporting = true;
        ImportBoxText(modules, reinterpret_cast<const char*>(data), static_cast<unsigned long>(size));
        g_bImporting = false;
    }
    ZNXCleanupLibraryIDs();
    context->SetView(nullptr);
    context->SetDocPage(nullptr);
    context->SetLayer(nullptr);
    context->SetFrame(nullptr);
    return 0;
}
