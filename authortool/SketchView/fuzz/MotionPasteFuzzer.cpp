// Edit > Timeline > Paste Motion with the input as the motion clipboard file
// (the motion XML a Copy Motion writes into the user's configuration): the
// timeline selects the first frame of a ten-frame keyframe holding one
// movie clip instance, the motion is applied to it in one step, and the
// step is undone. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "AppFramework/fuzz/DocumentInput_p.h"
#include "SketchView/fuzz/FuzzStage_p.h"
#include "ObjectStore/FrameSelection.h"
#include "testing/FuzzTarget.h"

namespace motionpastefuzz {

class TimelineView : public fuzzstage::View
{
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &selection; }
    CFrameSelectionList selection;
};

} // namespace motionpastefuzz


KESTO_FUZZ_TARGET(kesto_AppFramework_motion_paste_fuzzer)(const uint8_t* data, size_t size)
{
    (void)fuzzdocument::ScratchFolder();  // the configuration lies there
    const std::filesystem::path file(CSketchView::GetMotionClipboardFilename().ToUtf8());
    if (file.empty())
        return 0;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        fuzzstage::Stage stage;
        stage.PlaceInstance();
        stage.frame->SetDuration(10);
        CPicLayer* layer = stage.frame->GetParent()->GetCPicLayerPtr();
        motionpastefuzz::TimelineView view;
        view.SetPage(&stage.scene);
        view.selection.AddItem(CFrameSelection(layer, 0, 1));
        if (view.PasteMotion()) {
            CString undo;
            if (view.CanEditUndo(undo))
                view.HandleEditUndo();
        }
    }
    std::filesystem::remove(file, ec);
    return 0;
}
