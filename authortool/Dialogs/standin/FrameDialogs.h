// Stand-ins for the two editors the frame sections of the Properties panel
// open: the custom ease curves of a classic tween and the sound envelope of
// a keyframe. Until the editors exist both answer Cancel; tests put their
// own answer in the runners.
#pragma once

#include <functional>

class CPicFrame;

namespace tarvel {
class PIFrameModel;
}

namespace tarvel::dialogs {

// 1 for OK (the editor stored its curves and set `easeMixed`), else Cancel.
int DoCustomEaseIlskDialog(CPicFrame* frame, bool& easeMixed);
// 1 for OK (the editor wrote the envelope and effect to the selected frames
// and stored the effect in the model), else Cancel.
int DoEditEnvelopeIlskDialog(PIFrameModel* model);

struct FrameDialogRunners {
    std::function<int(CPicFrame*, bool&)> customEase;
    std::function<int(PIFrameModel*)> editEnvelope;
};
FrameDialogRunners& GetFrameDialogRunners();

} // namespace tarvel::dialogs
