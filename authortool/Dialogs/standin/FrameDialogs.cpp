/*
 * Passes the envelope request to one shared, replaceable runner and answers 0 while none is set.
 */
#include "Dialogs/standin/FrameDialogs.h"

namespace tarvel::dialogs {

FrameDialogRunners& GetFrameDialogRunners()
{
    static FrameDialogRunners runners;
    return runners;
}

int DoEditEnvelopeIlskDialog(PIFrameModel* model)
{
    const auto& run = GetFrameDialogRunners().editEnvelope;
    return run ? run(model) : 0;
}

} // namespace tarvel::dialogs
