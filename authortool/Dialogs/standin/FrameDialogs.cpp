#include "Dialogs/standin/FrameDialogs.h"

namespace tarvel::dialogs {

FrameDialogRunners& GetFrameDialogRunners()
{
    static FrameDialogRunners runners;
    return runners;
}

int DoCustomEaseIlskDialog(CPicFrame* frame, bool& easeMixed)
{
    const auto& run = GetFrameDialogRunners().customEase;
    return run ? run(frame, easeMixed) : 0;
}

int DoEditEnvelopeIlskDialog(PIFrameModel* model)
{
    const auto& run = GetFrameDialogRunners().editEnvelope;
    return run ? run(model) : 0;
}

} // namespace tarvel::dialogs
