// Stand-ins for the video and symbol dialogs the Properties panel opens:
// Swap Video and the symbol properties dialog. Each chooser runs through a
// replaceable runner (tests answer for the user); the swaps themselves are done here,
// each as one undoable step. The dialog subsystems replace this header's
// content; callers keep including it.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CDocumentPage;
class CMediaVideoStream;
class CPicObj;
class CPicVideoStream;
class CSketchDoc;
class CSketchView;

namespace nubraui::controls {
class UI_View;
}

namespace tarvel::dialogs {

struct SymbolInstanceDialogRunners {
    // Picks a video item of the document; null for Cancel.
    std::function<CMediaVideoStream*(CSketchDoc*, CMediaVideoStream* current)> chooseVideo;
    std::function<void(CSketchDoc*, CDocumentPage*)> symbolProperties;
};
SymbolInstanceDialogRunners& GetSymbolInstanceDialogRunners();

// The document's video items.
std::vector<CMediaVideoStream*> DocumentVideos(CSketchDoc* doc);
// A menu of `names` under `anchor` with the current one ticked: the index
// chosen, -1 when dismissed.
int ChooseFromMenu(const std::vector<std::u16string>& names, int current, nubraui::controls::UI_View* anchor);

using VideoChooser = std::function<CMediaVideoStream*(CSketchDoc*, CMediaVideoStream* current)>;
// Swap Video for one video instance; the runner chooses, without one
// `fallback`. 1 when swapped.
int DoSwapVideoStreamIlskDialog(CSketchView* view, CPicVideoStream* video, const VideoChooser& fallback = {});
void RunSymbolPropertiesDialog(CSketchDoc* doc, CDocumentPage* symbol);

} // namespace tarvel::dialogs
