// Stand-in for the sound envelope editor that the sound frame section of
// the Properties panel opens. Until the editor exists it answers Cancel;
// tests put their own answer in the runner.
#pragma once

#include <functional>

namespace tarvel {
class PIFrameModel;
}

namespace tarvel::dialogs {

// 1 for OK (the editor wrote the envelope and effect to the selected frames
// and stored the effect in the model), else Cancel.
int DoEditEnvelopeIlskDialog(PIFrameModel* model);

struct FrameDialogRunners {
    std::function<int(PIFrameModel*)> editEnvelope;
};
FrameDialogRunners& GetFrameDialogRunners();

} // namespace tarvel::dialogs
