// The frame sections of the Properties panel in the whole main window: a
// keyframe chosen in the Timeline as a click does, and the panel's section
// for it; the widget a dialog's control is drawn in, and its picture.
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "TarvelPanels/PIFrameSections.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/Input.h"
#include "shell/tests/window/AppWindowHarness.h"

namespace kestotest {

// Frame `frame` (from 0) of Timeline row `row` (0 the top one) clicked, with the
// Timeline and the Properties panel shown; the panel's section of type
// `Section` once the panel shows the frame (null when it does not come).
template <class Section>
std::shared_ptr<Section> ChooseFrame(AppWindowHarness& h, int row, int frame = 0)
{
    pellowhost::PanelManager::Instance().ShowPanel(pellowhost::kTimelinePanel, pellowhost::PanelManager::kShow, true);
    h.Settle();
    auto* properties =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    auto* timeline = dynamic_cast<tarvel::TarvelTimelinePanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::TarvelTimelinePanel::kID).get());
    if (!properties || !timeline) {
        ADD_FAILURE() << "no Properties panel or Timeline";
        return nullptr;
    }
    if (!properties->IsPanelVisible() && !h.Choose({"Window", "Properties"})) {
        ADD_FAILURE() << "Window > Properties";
        return nullptr;
    }
    h.Settle();
    tarvel::TarvelTrackControl* track = timeline->GetTrackControl();
    const tarvel::TRect grid = track->mFrameGridRect;
    const tarvel::TPoint cell{grid.x + (frame - track->mStartFrame) * track->mFrameWidth + track->mFrameWidth / 2.0f,
                              grid.y + track->mLayerHeight * (row + 0.5f)};
    // The press as the panel receives it; the release goes to the drag
    // capture the press began, as the toolkit delivers it.
    using nubraui::ui::MouseEvent;
    timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 1, cell, 0));
    nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get(true);
    if (nodes->GetInputCapture())
        nodes->DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, cell, 0));
    else
        timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, cell, 0));
    h.Settle();
    tarvel::PropertyInspector* inspector = properties->GetInspector();
    // A frame of a classic tween or another frame.
    const auto showsFrame = [&] {
        return tarvel::FrameSectionSupportsSelectionType(inspector->GetSelectionType());
    };
    for (int i = 0; i < 4 && !showsFrame(); ++i)
        h.SettleUntil(showsFrame);
    if (!showsFrame()) {
        tarvel::PISelection& sel = properties->GetManager()->GetSelection();
        ADD_FAILURE() << "the panel shows selection type " << inspector->GetSelectionType() << ", not the frame"
                      << " flag " << sel.frameSelectionFlag << " objects " << sel.objects.size() << " frame type "
                      << properties->GetManager()->GetFrameSelectionType(sel.view);
        return nullptr;
    }
    return std::dynamic_pointer_cast<Section>(inspector->AcquireInspectorSection(Section::kSectionType));
}

// The widget that draws `control` in `window`: of the control's size, the
// nearest to its place.
inline QWidget* WidgetOf(QDialog& window, const nubraui::controls::UI_View& control)
{
    const nubraui::ui::RectF at = control.GetRootFrame();
    QWidget* best = nullptr;
    int distance = 0;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (std::abs(child->width() - at.width) > 1 || std::abs(child->height() - at.height) > 1)
            continue;
        const QPoint place = child->mapTo(&window, QPoint(0, 0));
        const int d = std::abs(place.x() - static_cast<int>(at.x)) + std::abs(place.y() - static_cast<int>(at.y));
        if (!best || d < distance) {
            best = child;
            distance = d;
        }
    }
    return best;
}

// The widget's picture as it draws it now, one pixel a point.
inline QImage PictureOf(QWidget& widget)
{
    widget.repaint();
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return image.devicePixelRatio() == 1 ? image : image.scaled(widget.size());
}

} // namespace kestotest
