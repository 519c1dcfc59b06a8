/*
 * Turns presses on the stage into calls on the active tool and gives tools their default
 * activation, cursor, colour and marquee behaviour. UI_DoMouseEvent sorts a press by click count
 * and tapOnPress, and hands what is left to a ToolCapture, which reports back to the same tool.
 * Several helpers look up the active view at the moment of the call and do nothing without one.
 * The KestoTOOL properties live in the tool manager or the document's stage, so the tools that
 * share them see one value.
 */
#include "DrawingTools/Tool.h"
#include "AppMessages/SnapToObjectsMessage.h"

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocStage.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/ToolCapture.h"
#include "DrawingTools/ToolMachine.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Path.h"
#include "Preferences/KSPreferences.h"

using kestoprocore::KSPreferences;
#include "Renderer/Draw.h"

using namespace nubraui::ui;

// ---------------------------------------------------------------------------
// Points

void SketchViewToDocPoint(CSketchView* view, const PointF& position, SPOINT* out)
{
    // On a null view the output stays as it was, so callers that may hold one preset the point, as
    // UI_DoMouseEvent does with {0, 0}.
    if (!view || !out)
        return;
    // The cast drops the fraction before the offset is taken off: a position of 100.7 with an
    // offset of 30 gives 70.
    SPOINT p{static_cast<SCOORD>(position.x), static_cast<SCOORD>(position.y)};
    const SPOINT offset = view->GetScrolledOffset();
    p.x -= offset.x;
    p.y -= offset.y;
    MATRIX m;
    view->DeviceToDoc(&m, true, false);
    MatrixTransformPoint(&m, &p, out);
}

void TransformPointSymbolToRoot(CSketchView* view, SPOINT* point)
{
    if (!view || !point)
        return;
    MATRIX toDevice, toDoc;
    // The two mappings differ in their first flag, the in-place transform. Going to device space
    // with it and back without it leaves just that transform applied to the point.
    view->DocToDevice(&toDevice, true, true);
    view->DeviceToDoc(&toDoc, false, true);
    SPOINT device;
    MatrixTransformPoint(&toDevice, point, &device);
    MatrixTransformPoint(&toDoc, &device, point);
}

// ---------------------------------------------------------------------------
// TOOL

void TOOL::Activate(signed char activate, signed char, signed char, int)
{
    // A temporary tool leaves the text being edited, the colour controls and the cursor as they
    // are.
    if (isTempTool)
        return;
    CSketchView* view = GetActiveSketchView();
    if (endTextOnActivate && activate && view)
        DeactivateActiveText();
    if (!activate)
        return;
    // A none state the tool refuses turns into the colour; the selection
    // keeps its own.
    theColorManager.m_applyToSelection = false;
    theColorManager.UpdateStateColorControls();
    theColorManager.m_applyToSelection = true;
    UpdateControlsFromToolEZ(0);
    // The colour controls have no panel of their own yet; the stage's
    // cursor follows the tool.
    if (view)
        view->UpdateCursor(false, true);
}

void TOOL::DeactivateActiveText()
{
    if (CSketchView* view = GetActiveSketchView())
        view->ActivateText(nullptr);
}

void TOOL::ForceUpdateCursor()
{
    if (CSketchView* view = GetActiveSketchView())
        view->UpdateCursor(false, true);
}

void TOOL::AbortDrag()
{
    // Passing true marks the capture as cancelled, which ToolCapture::End reads to choose
    // DragAborted over DragFinished.
    if (UI_NodeManager* manager = UI_NodeManager::Get(false))
        manager->EndInputCapture(true);
}

bool TOOL::SetCursor(CSketchView*, SPOINT*)
{
    if (!cursorID)
        return false;
    ks::Cursor::SetCursor(cursorID);
    return true;
}

void TOOL::BroadcastToolPropertyChangedMessage(unsigned int property)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    manager->GetPropertyBroadcaster().BroadcastMessage(ToolPropertyChangedMessage{this, property});
}

void TOOL::GetColor(SHAPE_FILL* fill)
{
    CSketchView* view = GetActiveSketchView();
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    // The fill is written only when a view, its document, a colour list and a first colour exist,
    // so the caller must set a default beforehand.
    if (!doc || !fill || !SwatchesOf(*doc).GetColorList())
        return;
    if (CColorDef* colour = SwatchesOf(*doc).GetColorList()->FindColorAt(0))
        colour->GetColorData(fill, nullptr);
}

void TOOL::DrawDragSelectionFeedback(CDraw* draw, SRECT* rect)
{
    if (!draw || !rect)
        return;
    PATH path;
    PathMakeRect(&path, rect);
    SHAPE_LINE line{};
    line.style = SHAPE_LINE::lineSolid;
    line.thickness = 20;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.rgb.red = line.fill.color.rgb.green = line.fill.color.rgb.blue = 230;
    line.fill.color.rgb.alpha = 255;
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    // An alpha of 80 out of 255 is about 31 percent, so the artwork under the marquee shows
    // through, while the outline is opaque.
    fill.color.rgb.red = fill.color.rgb.green = fill.color.rgb.blue = 150;
    fill.color.rgb.alpha = 80;
    draw->DrawPathPlain(&path, &line, &fill, false);
}

bool TOOL::UI_DoMouseEvent(UI_Node* node, const MouseEvent& event)
{
    if (event.GetAction() != MouseEvent::kPress || event.GetButton() != 1) {
        if (event.GetAction() == MouseEvent::kTablet) {
            double pressure = 0, angle = 0;
            CKestoToolManager::GetInstance()->GetPressureAndAngleFromEvent(event, &pressure, &angle);
        }
        return false;
    }
    CSketchView* view = dynamic_cast<CSketchView*>(node);
    const uint8_t mods = event.GetModifiers();
    const signed char bit0 = (mods & 1) ? 1 : 0;
    const int clicks = event.GetClickCount();
    // Even counts are double taps, so clicks 2 and 4 of a quick series each give one. The test
    // comes before tapOnPress: such a tool gets Tap for the first click and DoubleTap for the
    // second.
    if (clicks >= 2 && clicks % 2 == 0) {
        SPOINT point{0, 0};
        SketchViewToDocPoint(view, event.GetPosition(), &point);
        DoubleTap(view, point, OptionFlag(mods), ShiftFlag(mods), bit0);
        return true;
    }
    if (tapOnPress) {
        SPOINT point{0, 0};
        SketchViewToDocPoint(view, event.GetPosition(), &point);
        Tap(view, point, OptionFlag(mods), ShiftFlag(mods), bit0);
        return true;
    }
    if (view)
        view->Track(static_cast<const SRECT*>(nullptr));
    // For a tool with dragStartsOnPress the constructor already calls DragStarted, before
    // BeginInputCapture hands the capture to the node manager.
    auto capture = std::make_shared<ToolCapture>(node, event, this);
    UI_NodeManager::Get(false)->BeginInputCapture(capture);
    return true;
}

// ---------------------------------------------------------------------------
// KestoTOOL

int KestoTOOL::GetToolProperty(unsigned int property)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    switch (property) {
    case kToolPropGlobal3DTransform:
        return manager->useGlobal3DTransform ? 1 : 0;
    case kToolPropObjectDrawing:
        return manager->useObjectDrawingModel ? 1 : 0;
    case kToolPropSnapToObjects: {
        CSketchView* view = GetActiveSketchView();
        // The setting belongs to the document; the stored preference, false by default, answers
        // only when the active view gives no document.
        if (CSketchDoc* doc = view ? view->GetDocument() : nullptr)
            return StageOf(*doc).GetSnapToObjects() ? 1 : 0;
        return KSPreferences::GetProfileBool(u"GridGuide", u"Snap Objects", false) ? 1 : 0;
    }
    default:
        return 0;
    }
}

void KestoTOOL::SetToolProperty(unsigned int property, int value)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    switch (property) {
    case kToolPropGlobal3DTransform:
        // The value is not read in this case: each call flips the mode.
        manager->SetUseGlobal3DTransform(!manager->useGlobal3DTransform, false);
        if (CSketchView* view = GetActiveSketchView())
            view->InvalidateDocRect(nullptr, false, false);
        break;
    case kToolPropObjectDrawing:
        manager->SetUseObjectDrawingModel(value != 0);
        CToolManager::LogUsage(manager->useObjectDrawingModel ? u"Object Drawing Mode Turned ON with click"
                                                              : u"Object Drawing Mode Turned OFF with click");
        break;
    case kToolPropSnapToObjects: {
        CSketchView* view = GetActiveSketchView();
        // Without a document nothing is stored or broadcast, and the preference that
        // GetToolProperty falls back on is not changed.
        if (CSketchDoc* doc = view ? view->GetDocument() : nullptr) {
            StageOf(*doc).SnapToObjects(value != 0);
            kestopro::messaging::GetSnapToObjectsMessageBroadcaster().BroadcastMessage(
                kestopro::messaging::SnapToObjectsMessage{value != 0});
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// ToolPropertyChangeBroadcaster

ToolPropertyChangeBroadcaster::ToolPropertyChangeBroadcaster(TOOL* tool, unsigned int property)
    : m_tool(tool), m_property(property), m_value(tool ? tool->GetToolProperty(property) : 0)
{
}

// A change from 0 to 1 is announced once, however many steps it took, and 0 to 1 and back to 0 not
// at all. The tool must outlive this object, because its property is read again here.
ToolPropertyChangeBroadcaster::~ToolPropertyChangeBroadcaster()
{
    if (m_tool && m_tool->GetToolProperty(m_property) != m_value)
        m_tool->BroadcastToolPropertyChangedMessage(m_property);
}
