// Passes the colour manager's announced fill and stroke on to a stage
// view, as the stage node does in the application, so that the view
// applies them to its selection.
#pragma once

#include "ColorManagement/manager/ColorManager.h"
#include "SketchView/SketchView.h"
#include "orrin/Messaging.h"

namespace colourtest {

struct ColoursToTheStage : orrin::messaging::Listener<const FillChangedMessage&>,
                           orrin::messaging::Listener<const StrokeColorChangedMessage&> {
    CSketchView& view;
    explicit ColoursToTheStage(CSketchView& v) : view(v)
    {
        orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(theColorManager.m_fillChangedBroadcaster);
        orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(
            theColorManager.m_strokeColorChangedBroadcaster);
    }
    void ListenToMessage(const FillChangedMessage& m) override { view.HandleFillChanged(m.fromSelection); }
    void ListenToMessage(const StrokeColorChangedMessage& m) override { view.HandleStrokeChanged(m.fromSelection); }
};

} // namespace colourtest
