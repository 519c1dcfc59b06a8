/*
 * Shows the size and position of the selection in editable fields, with the colour and coordinates
 * under the pointer beside them, and moves or scales the selection when a field changes. Messages
 * about selection, tools, guides, pointer and active view reach the controller, which measures the
 * selection in twips and fills the fields in ruler units. An edit runs the other way: the fields
 * are read back into a rectangle, checked against the limits and turned into a transform from the
 * last measured rectangle. That last rectangle and the shown values are state both directions
 * share, so a refresh in the middle of an edit changes what the edit starts from. The panel must
 * build its controls before it makes the controller, and must destroy the controller before the
 * controls go.
 */
#include "TarvelPanels/InfoPanel.h"

#include <cmath>
#include <cstdio>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/Curve.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/MeasureRestorer.h"
#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewMessages.h"
#include "ObjectStore/GuideLine.h"
#include "TarvelPanels/PanelActiveView.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "Utility/Units.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"
#include "nubraui/ui/Input.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

namespace {

// Returns by value so the constructor can set its rectangles in the initialiser list.
SRECT EmptyRect()
{
    SRECT r;
    RectSetEmpty(&r);
    return r;
}

// x with at least one and at most `places` decimals.
std::u16string FormatNumber(double value, int places)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        // Zeros are dropped from the end until one decimal is left: 12.500 becomes 12.5 and 3.000
        // becomes 3.0.
        while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.')
            s.pop_back();
    }
    // A tiny negative value rounds to a signed zero: -0.0004 at three places prints as -0.000 and
    // is trimmed to -0.0.
    if (s == "-0.0")
        s = "0.0";
    return revozodod::utility::UTF8to16(s);
}

// Layout controls may be null, so text for a missing field is dropped here instead of being tested
// for by the callers.
void SetText(const std::shared_ptr<nubraui::controls::UI_StaticText>& field, const std::u16string& text)
{
    if (field)
        field->SetText(text);
}

// True when a rectangle must be refused. Sides are taken in 64 bits because the difference of two
// 32-bit edges can overflow. A side of zero passes; a negative one does not, and GetRect relies on
// that to have negative sizes refused.
bool Breaks(const SRECT& r)
{
    const int64_t w = static_cast<int64_t>(r.xmax) - r.xmin, h = static_cast<int64_t>(r.ymax) - r.ymin;
    return r.xmin < -InfoController::kLimit || r.xmax > InfoController::kLimit || r.ymin < -InfoController::kLimit ||
           r.ymax > InfoController::kLimit || w < 0 || w > InfoController::kLimit || h < 0 ||
           h > InfoController::kLimit;
}

// w × (p − b) / extent in 16.16, as the reference point sits in its bounds.
int32_t ScaledOffset(int32_t w, int32_t p, int32_t b, int32_t extent)
{
    // With no extent there is no proportion to take, so the distance is returned unscaled, which
    // also avoids dividing by zero.
    if (extent <= 0)
        return p - b;
    const int64_t d = static_cast<int64_t>(p) - b;
    // The magnitude is rounded and the sign put back afterwards, so points on either side of b
    // round alike. With w 300, p 150, b 100 and extent 200 the ratio is 16384, a quarter in 16.16,
    // and the result is 75.
    const int64_t magnitude = (std::llabs(d) * 65536 + extent / 2) / extent;
    int64_t ratio = d < 0 ? -magnitude : magnitude;
    // The ratio is held to the 32-bit range, so its product with w fits in 64 bits.
    if (ratio >= 0x80000000LL)
        ratio = 0x7FFFFFFF;
    if (ratio <= -0x80000000LL)
        ratio = -0x7FFFFFFFLL - 1;
    return static_cast<int32_t>((static_cast<int64_t>(w) * ratio + 0x8000) >> 16);
}

// The rectangles a scale maps, from what the fields measured (`last`, with
// the strokes) to what they ask for (`r`): `scaled`, the part of `last` that
// scales (`last` less the strokes that keep their width), goes to `r` less
// those strokes on each side. An axis on which nothing scales, or whose
// strokes would be wider than asked, maps `last` to `r`.
void FitAroundStrokes(const SRECT& scaled, const SRECT& last, const SRECT& r, SRECT* from, SRECT* to)
{
    *from = last;
    *to = r;
    // Without both measurements there are no stroke margins to work out, and the plain mapping set
    // above stands.
    if (RectIsEmpty(&scaled) || RectIsEmpty(&last))
        return;
    // Each axis is decided by itself, so one can allow for strokes while the other maps whole.
    // With `last` 0 to 100, `scaled` 5 to 95 and `r` 0 to 200, the margins are 5 and 5, and 5..95
    // goes to 5..195.
    auto axis = [](int32_t sLo, int32_t sHi, int32_t lLo, int32_t lHi, int32_t rLo, int32_t rHi, int32_t* fLo,
                   int32_t* fHi, int32_t* tLo, int32_t* tHi) {
        const int64_t lo = int64_t{sLo} - lLo, hi = int64_t{lHi} - sHi;
        // Leaves the axis as it was when nothing scales, when the part sticks out of `last`, when
        // there are no margins, or when the asked side would have no room left between them.
        if (sHi <= sLo || lo < 0 || hi < 0 || (lo == 0 && hi == 0) || int64_t{rHi} - rLo <= lo + hi)
            return;
        *fLo = sLo;
        *fHi = sHi;
        *tLo = static_cast<int32_t>(rLo + lo);
        *tHi = static_cast<int32_t>(rHi - hi);
    };
    axis(scaled.xmin, scaled.xmax, last.xmin, last.xmax, r.xmin, r.xmax, &from->xmin, &from->xmax, &to->xmin,
         &to->xmax);
    axis(scaled.ymin, scaled.ymax, last.ymin, last.ymax, r.ymin, r.ymax, &from->ymin, &from->ymax, &to->ymin,
         &to->ymax);
}

// One function shared by all controllers. Being a local static, it is constructed on first use,
// whatever the order in which other globals are set up.
std::function<void(const char*)>& CautionFunction()
{
    static std::function<void(const char*)> show;
    return show;
}

}  // namespace

// ----- The controller

void InfoController::SetCautionFunction(std::function<void(const char* key)> show)
{
    // Passing an empty function brings back the message box, since Apply tests for one before it
    // calls.
    CautionFunction() = std::move(show);
}

// Reads the panel's centre icon, so the controls must already be in place. The saved preference
// decides between transformation point and registration point, and the icon is changed to match.
InfoController::InfoController(InfoPanel* panel)
    : m_panel(panel),
      m_lastRect(EmptyRect()),
      m_dragStartRect(EmptyRect()),
      m_creatingRect(EmptyRect()),
      m_shownRect(EmptyRect())
{
    MatrixIdentity(&m_toolMatrix);
    m_useCenter = kestoprocore::KSPreferences::GetProfileInt(u"Inspectors", u"UseCenterPt", 0) != 0;
    if (panel->centerIcon)
        panel->centerIcon->SetImageBaseName(m_useCenter ? "TransformationPoint" : "RegistrationPoint");
}

InfoController::~InfoController()
{
    // Does nothing if the controller is not listening; otherwise the broadcasters would keep a
    // listener that no longer exists.
    Listen(false);
}

// Ties the fields to FieldChanged and the icon to CenterButtonChanged. The callbacks hold the
// controller by bare pointer.
void InfoController::ConnectControls()
{
    for (const auto& field : {m_panel->widthEdit, m_panel->heightEdit, m_panel->positionXEdit, m_panel->positionYEdit})
        if (field) {
            field->SetNumericInput(2);
            // X and Y edits move the selection, width and height edits scale it. The choice is
            // made here once and captured by the callback.
            const bool move = field == m_panel->positionXEdit || field == m_panel->positionYEdit;
            // The callback takes a bare pointer to its own field; a shared one would have the
            // field keep itself alive.
            tarvel::UI_HotTextNumber_Kesto* raw = field.get();
            field->NotifyWhenChangedInteractively([this, move, raw](const tarvel::UI_InteractiveControlChangedMessage& m) {
                FieldChanged(move, m.GetChangeMessage(), raw->ScrubFinished() && !raw->IsBeingScrubbed());
            });
        }
    if (m_panel->centerIcon)
        m_panel->centerIcon->NotifyWhenChanged([this](auto*) { CenterButtonChanged(); });
}

// Starts or stops the subscriptions. m_listening makes repeated calls harmless: stopping twice
// returns early, and starting twice subscribes once but still refreshes the view.
void InfoController::Listen(bool shown)
{
    using namespace kestopro::messaging;
    kestopro::Application* app = kestopro::Application::Get();
    if (!shown) {
        if (!m_listening)
            return;
        m_listening = false;
        orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>::StopListening();
        orrin::messaging::Listener<const ToolCreatingObjectMessage&>::StopListening();
        orrin::messaging::Listener<const ToolModifyingObjectMessage&>::StopListening();
        orrin::messaging::Listener<const UnlinkSketchViewMessage&>::StopListening();
        orrin::messaging::Listener<const kestopro::messaging::SketchViewMouseMoveMessage&>::StopListening();
        orrin::messaging::Listener<const ksadocmodel::messaging::GuideMovedMessage&>::StopListening();
        if (app)
            app->UnregisterForDocumentViewActivationChangedMessage(*this);
        orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>::StopListening();
        return;
    }
    if (!m_listening) {
        m_listening = true;
        if (tarvel::SelectionManager* selection = tarvel::SelectionManager::GetInstance())
            orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>::ListenTo(
                selection->GetSelectionOrFocusBroadcaster());
        orrin::messaging::Listener<const ToolCreatingObjectMessage&>::ListenTo(GetToolCreatingObjectMessageBroadcaster());
        orrin::messaging::Listener<const ToolModifyingObjectMessage&>::ListenTo(GetToolModifyingObjectBroadcaster());
        orrin::messaging::Listener<const UnlinkSketchViewMessage&>::ListenTo(GetUnlinkSketchViewBroadcaster());
        orrin::messaging::Listener<const kestopro::messaging::SketchViewMouseMoveMessage&>::ListenTo(
            GetSketchViewMouseMoveMessageBroadcaster());
        orrin::messaging::Listener<const ksadocmodel::messaging::GuideMovedMessage&>::ListenTo(
            ksadocmodel::messaging::GetGuideMovedMessageBroadcaster());
        if (app)
            app->RegisterForDocumentViewActivationChangedMessage(*this);
    }
    // Done even when already listening, because the active view may have changed while the panel
    // received no messages.
    SetView(PanelActiveView());
}

// Makes a view the one measured and edited. Null disables the panel and leaves the field values
// alone; a real view is measured at once.
void InfoController::SetView(CSketchView* view)
{
    m_view = view;
    m_panel->SetDisabled(view == nullptr);
    if (view)
        UpdateInspector(false, false);
}

void InfoController::ListenToMessage(const tarvel::SelectionOrFocusChangedMessage&)
{
    const nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get(false);
    // While the input is captured, as by a drag, a refresh would overwrite the field in use and
    // reset m_lastRect, from which Apply works out the next step.
    if (!nodes || !nodes->GetInputCapture())
        UpdateInspector(false, false);
}

void InfoController::ListenToMessage(const kestopro::messaging::ToolCreatingObjectMessage& message)
{
    CursorReadoutAtDoc(message.point);
    // The bounds must be stored before UpdateInspector runs, since with `creating` set it shows
    // them in place of the selection's.
    m_creatingRect = message.bounds;
    UpdateInspector(true, false);
    m_panel->UI_UpdateNow();
}

void InfoController::ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage& message)
{
    if (message.ignore)
        return;
    if (message.hasCursor)
        CursorReadoutAtDoc(message.pen);
    // The matrix is kept for the refresh below, which measures the selection as the tool would
    // place it. Refreshes that pass false for applyToolMatrix ignore it, so it need not be reset
    // when the tool is done.
    m_toolMatrix = message.matrix;
    UpdateInspector(false, true);
    m_panel->UI_UpdateNow();
}

void InfoController::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // Only the view in use matters here. The last object is dropped together with it, as neither
    // pointer may be used once the view is unlinked. GetRect and Apply then stop at the null view.
    if (message.view == m_view) {
        m_view = nullptr;
        m_lastObject = nullptr;
        m_panel->SetDisabled(true);
    }
}

void InfoController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    SetView(message.GetSketchView());
}

void InfoController::ListenToMessage(const kestopro::messaging::SketchViewMouseMoveMessage& message)
{
    // Moves over other views are ignored: the readout uses the matrices of m_view, which would not
    // fit their coordinates.
    if (!m_view || message.view != m_view)
        return;
    const SPOINT offset = m_view->GetScrolledOffset();
    CursorReadout({static_cast<SCOORD>(message.x) - offset.x, static_cast<SCOORD>(message.y) - offset.y});
}

void InfoController::ListenToMessage(const ksadocmodel::messaging::GuideMovedMessage& message)
{
    if (!message.guide || !m_view)
        return;
    const bool vertical = message.guide->IsVertical();
    // A guide's location is its x when vertical and its y when horizontal; the other axis fills
    // the remaining coordinate.
    CursorReadoutAtDoc(vertical ? SPOINT{message.guide->Location(), message.guide->OtherAxis()}
                                : SPOINT{message.guide->OtherAxis(), message.guide->Location()});
    // During the drag only the coordinate that the guide sets is visible. The finishing message
    // brings both back, so without it one would stay hidden.
    if (m_panel->positionX)
        m_panel->positionX->SetVisible(message.finished || vertical);
    if (m_panel->positionY)
        m_panel->positionY->SetVisible(message.finished || !vertical);
    m_panel->HostedControlsMoved();
    m_panel->UI_UpdateNow();
}

// Takes a document point to device coordinates so that tools and guides share the readout code of
// the pointer.
void InfoController::CursorReadoutAtDoc(SPOINT doc)
{
    if (!m_view)
        return;
    MATRIX m;
    m_view->DocToDevice(&m, true, true);
    SPOINT device;
    MatrixTransformPoint(&m, &doc, &device);
    CursorReadout(device);
}

// The most decimals a ruler unit is shown with. FormatNumber still trims trailing zeros, so a unit
// with three places can show 2.5.
int InfoController::DecimalPlaces(int unit)
{
    switch (unit) {
    case 2:
    case 5:
        return 1;
    case 4:
        return 2;
    default:
        return 3;
    }
}

// Twips in one ruler unit, 20 without a document. With 20, a field showing 5 stands for 100 twips.
// UpdateInspector divides by it and GetRect multiplies, so both must see the same unit.
int InfoController::Factor() const
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    return doc ? UnitFactor(doc->GetRulerUnits()) : 20;
}

// Shows the device point in ruler units, then looks up the colour there. The two halves use
// separate matrices: the numbers come from the document-to-device scale and offset, the colour
// from a point taken back to the document.
void InfoController::CursorReadout(SPOINT p)
{
    if (!m_view)
        return;
    CSketchDoc* doc = m_view->GetDocument();
    const int unit = doc ? doc->GetRulerUnits() : 5;
    const double f = UnitFactor(unit);
    const int d = DecimalPlaces(unit);
    MATRIX m;
    m_view->DocToDevice(&m, false, false);
    const double s = m_view->Scale100();
    // The offset is taken out first and the zoom cancelled by s over m.a. Where these are equal
    // and the factor is 20, a pointer 50 past the offset reads 50. A zero scale gives 0 instead of
    // a division by zero.
    double x = m.a != 0 ? (p.x - m.tx) * 20.0 * (s / m.a) / f : 0;
    double y = m.d != 0 ? (s / m.d) * ((p.y - m.ty) * 20.0) / f : 0;
    // If either coordinate passes 11999, both are adjusted. With s equal to m.a, t is 20 and c is
    // 400000, so 24000 becomes 0 + 24000 - 2, or 23998.
    if (std::fabs(std::trunc(x)) > 11999 || std::fabs(std::trunc(y)) > 11999) {
        const double t = m.a != 0 ? 20.0 * s / m.a : 1;
        const double c = t < 10 ? 40000 : t * 20000;
        auto adjust = [&](double v) {
            double out = std::trunc(v / c) + v - std::trunc(std::trunc(v) / 12000);
            if (t == 1)
                out -= v / 300000;
            return out;
        };
        x = adjust(x);
        y = adjust(y);
    }
    SetText(m_panel->positionX, FormatNumber(x, d));
    SetText(m_panel->positionY, FormatNumber(y, d));

    SPOINT docPoint;
    MATRIX toDoc;
    m_view->DeviceToDoc(&toDoc, true, false);
    MatrixTransformPoint(&toDoc, &p, &docPoint);
    CSketchViewTarget target;
    target.point = docPoint;
    uint32_t colour = 0;
    // FindTarget gets a pointer to the local colour, so the value is read only after the call and
    // only when colorFound says that it was set.
    target.colorOut = &colour;
    bool found = false;
    uint32_t argb = 0;
    if (m_view->FindTarget(&target)) {
        if (target.colorFound) {
            found = true;
            argb = colour;
        } else if ((!target.obj || target.obj->IsPicShape()) && target.shape) {
            // Index zero in the low 15 bits means no line style, so such an edge falls through to
            // the fill of the contour. A styled edge wins over the fill.
            if (target.edge && (target.edge->line & 0x7FFF) != 0) {
                SHAPE_LINE line;
                ShapeGetLine(target.shape, target.edge->line, &line);
                // A colour of all zero bits is replaced, so it reads as 1, 1, 1 at 0% alpha.
                argb = line.fill.color.all ? line.fill.color.all : 0x00010101;
                found = true;
            } else if (target.contour && (target.contour->fill & 0x7FFF) != 0) {
                SHAPE_FILL fill;
                ShapeGetFill(target.shape, target.contour->fill, &fill);
                // Here the replacement is made only for style 0; a fill of another style keeps its
                // colour value, even zero.
                argb = (fill.style == 0 && fill.color.all == 0) ? 0x00010101 : fill.color.all;
                found = true;
            }
        }
    }
    ShowColor(found, argb);
}

// Writes the colour under the pointer, or dashes. It runs on each pointer move, so m_colorShown
// and m_shownColor are used to leave the fields alone when nothing has changed.
void InfoController::ShowColor(bool found, uint32_t argb)
{
    if (!found) {
        // Dashes are written only on the change from a colour to none.
        const bool was = m_colorShown;
        m_colorShown = false;
        if (was)
            for (const auto& field : {m_panel->rEdit, m_panel->gEdit, m_panel->bEdit, m_panel->aEdit})
                SetText(field, u"-");
        return;
    }
    if (m_colorShown && argb == m_shownColor)
        return;
    m_shownColor = argb;
    // The setting is read when a colour is written, so it takes effect with the next different
    // colour. It covers red, green and blue; alpha stays a decimal percentage.
    const bool hex = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Hex Display", 0) != 0;
    auto component = [hex](unsigned v) {
        char text[16];
        std::snprintf(text, sizeof text, hex ? "%X" : "%u", v);
        return revozodod::utility::UTF8to16(text);
    };
    SetText(m_panel->rEdit, component((argb >> 16) & 0xFF));
    SetText(m_panel->gEdit, component((argb >> 8) & 0xFF));
    SetText(m_panel->bEdit, component(argb & 0xFF));
    const unsigned alpha = (argb >> 24) & 0xFF;
    std::u16string percent = LoadLocalizedText("$$$/IDS_INFO_ALPHA_PERCENT=@0%");
    // Whole-number rounding to a percentage: 255 gives 100, and 128 gives 12927 / 255, which is
    // 50.
    const std::u16string value = revozodod::utility::UTF8to16(std::to_string((alpha * 100 + 127) / 255));
    // The translated text decides where the number stands. The two characters of the placeholder
    // are replaced, and a text without it is shown unchanged.
    if (const size_t at = percent.find(u"@0"); at != std::u16string::npos)
        percent.replace(at, 2, value);
    SetText(m_panel->aEdit, percent);
    m_colorShown = true;
}

// Frame of an object as it stands, or as it would be after `matrix`. The result is an empty
// rectangle for a null object.
void InfoController::GetMoviedObjFrame(CPicObj* object, const MATRIX* matrix, SRECT* out)
{
    RectSetEmpty(out);
    if (!object)
        return;
    // Measured flat; with a matrix, moved there and back without a trace
    // (nothing recorded, its placement, point and changed mark kept).
    tarvel::MeasureRestorer restore(object);
    if (!matrix) {
        object->GetFrame(out, 16000);
        return;
    }
    restore.Detach();
    CSketchView* view = PanelActiveView();
    IStagePlayer* player = view ? view->GetStagePlayer(false) : nullptr;
    const bool live = player && player->ShowsDrag();
    // Transform takes a pointer that is not const, so it is given a copy and the caller's matrix
    // stays as it was for the inverse below.
    MATRIX m = *matrix;
    object->Transform(&m, false, false, live);
    // The frame has to be read between the two transforms, while the object stands where the
    // matrix puts it.
    object->GetFrame(out, 16000);
    MATRIX inverse;
    if (MatrixInvert(matrix, &inverse))
        object->Transform(&inverse, false, false, live);
}

// Measures the whole selection: `bounds` is the union, `count` the number of parts. Returns the
// last selected child, or null when only raw shape is selected, so callers use the object as "the"
// item only when the count is 1. `matrix` is applied to children alone.
CPicObj* InfoController::GetXFormObj(SRECT* bounds, int* count, bool* hasShape, bool* all3D, const MATRIX* matrix)
{
    RectSetEmpty(bounds);
    *count = 0;
    *hasShape = false;
    *all3D = false;
    CSketchView* view = m_view;
    // Text being edited is not measured; the caller gets null, empty bounds and a count of zero.
    if (!view || view->ActiveText())
        return nullptr;
    CPicObj* result = nullptr;
    int counted3D = 0;
    CViewParentIter iter(view, 1);
    while (CPicShape* frame = iter.NextFrame()) {
        if (ShapeHasSelection(&frame->shape)) {
            const SRECT parts = CSketchView::SelectedShapeBounds(&frame->shape);
            if (!RectIsEmpty(&parts)) {
                RectUnion(bounds, &parts, bounds);
                *hasShape = true;
                // Selected raw shape in a frame counts as one part, however many edges it has.
                ++*count;
            }
        }
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsSelected())
                continue;
            SRECT r;
            GetMoviedObjFrame(child, matrix, &r);
            RectUnion(bounds, &r, bounds);
            // Each item counts: only one alone gives its reference point.
            ++*count;
            // Raw shape raises the count but not this one, so two 3D items plus some selected
            // shape give 2 against 3, and all3D stays false.
            if (child->HasMatrix3D())
                ++counted3D;
            result = child;
        }
    }
    *all3D = counted3D > 0 && counted3D == *count;
    return result;
}

// Walks the selection as GetXFormObj does but leaves out strokes, which keep their width in a
// scale. Apply compares the result with the full bounds to find the stroke margins.
SRECT InfoController::ScaledPartBounds() const
{
    SRECT out;
    RectSetEmpty(&out);
    if (!m_view || m_view->ActiveText())
        return out;
    CViewParentIter iter(m_view, 1);
    while (CPicShape* frame = iter.NextFrame()) {
        if (ShapeHasSelection(&frame->shape)) {
            SRECT parts;
            RectSetEmpty(&parts);
            QTREE_ITER edges;
            QTreeIterInit(&edges, &frame->shape.qtree, 0, nullptr);
            while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&edges))
                if (ShapeEdgeSelected(edge) || ShapeEdgeLineSelected(edge)) {
                    SRECT b;
                    CurveBounds(&edge->curve, &b);
                    RectUnion(&parts, &b, &parts);
                }
            // Curve bounds are in the finer units of the shape, so they are shifted before they
            // join a union of object rectangles.
            RectShift(&parts, -shapeUnitShift);
            RectUnion(&out, &parts, &out);
        }
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsSelected())
                continue;
            SRECT r;
            CPicShape* shape = child->GetCPicShapePtr();
            // Only a plain drawing, with no children and not in 3D, is measured without strokes.
            // Groups, symbols and the like give their full frame and so add no margin.
            if (shape && !shape->GetFirstChild() && !child->HasMatrix3D()) {
                // Without the strokes (and without the transformation point).
                CPicBounds bounds;
                bounds.m_includeCenters = false;
                child->GetBounds(&bounds, true, true);
                r = bounds.m_rect;
            } else {
                GetMoviedObjFrame(child, nullptr, &r);
            }
            RectUnion(&out, &r, &out);
        }
    }
    return out;
}

// Finds the point whose coordinates the X and Y fields show for a single item. A symbol gives its
// registration point unless the centre mode is on; other items give their stored point, or else
// the middle of the bounds. `bounds` may be replaced by the tween's frame, so callers must take
// width and height again afterwards.
void InfoController::ReferencePoint(CPicObj* o, bool applyToolMatrix, SRECT* bounds, SPOINT* point) const
{
    // An object of a motion tween (not one in 3D) is measured where the
    // tween shows it at the playhead.
    const bool motion3D = o->BelongsTo3DMotionObject();
    const bool animated = o->BelongsToNewAnimationSpan() && !motion3D;
    if (SRECT shown; animated && o->GetAnimationFrame(&shown, 0, true) && !RectIsEmpty(&shown))
        *bounds = shown;
    auto byTool = [&](SPOINT& p) {
        // The input is copied because source and destination would otherwise be the same point.
        const SPOINT q = p;
        MatrixTransformPoint(&m_toolMatrix, &q, &p);
    };
    SPOINT& p = *point;
    if (o->IsPicSymbol() && !m_useCenter) {
        MATRIX m;
        MatrixIdentity(&m);
        // The tween's matrix is preferred; the object's own is read when there is no tween or the
        // tween gives none. Its translation is where the symbol's origin lies.
        if (!(animated && o->GetAnimationXFormMatrix(&m, 0, true, true)))
            o->GetMatrix(&m);
        p = {m.tx, m.ty};
        if (applyToolMatrix && !motion3D)
            byTool(p);
    } else if (o->HasCenter()) {
        // The stored point, carried by the tween to the playhead.
        o->GetCenter(&p);
        if (MATRIX between; animated && o->GetAnimationBetweenFrameMatrix(&between, 0, true)) {
            const SPOINT q = p;
            MatrixTransformPoint(&between, &q, &p);
        }
        if (applyToolMatrix && !motion3D)
            byTool(p);
    } else {
        // Without one, the middle of the bounds shown.
        p = {bounds->xmin + (bounds->xmax - bounds->xmin) / 2, bounds->ymin + (bounds->ymax - bounds->ymin) / 2};
    }
}

// Measures the selection, or the object being drawn, and fills the fields. It ends by setting
// m_lastRect, the base for the next edit, and the shown values that GetRect compares with.
void InfoController::UpdateInspector(bool creating, bool applyToolMatrix)
{
    if (!m_view)
        return;
    // While text is edited the fields are blank and off, and m_lastRect is emptied so that no
    // earlier selection serves as a base.
    if (CPicObj* text = m_view->ActiveText()) {
        m_lastObject = text;
        UpdateWindowStatus(true);
        m_lastRect = EmptyRect();
        return;
    }
    SRECT r;
    int n = 0;
    bool hasShape = false, all3D = false;
    CPicObj* o = GetXFormObj(&r, &n, &hasShape, &all3D, applyToolMatrix ? &m_toolMatrix : nullptr);
    const bool symbol = o && o->IsPicSymbol();
    // For a single item in this mode the rectangle is no longer its bounds: the minimum corner
    // becomes the reference point and the size is kept. Bounds of 100 to 300 with the point at 200
    // become 200 to 400. Apply undoes this shift before it transforms.
    if ((m_useCenter || symbol) && n == 1 && !RectIsEmpty(&r)) {
        int32_t w = r.xmax - r.xmin, h = r.ymax - r.ymin;
        if (hasShape || !o) {
            const SPOINT c{r.xmin + w / 2, r.ymin + h / 2};
            r = {c.x, c.x + w, c.y, c.y + h};
        } else {
            SPOINT p;
            ReferencePoint(o, applyToolMatrix, &r, &p);
            // Taken again because ReferencePoint may have replaced the bounds with those of the
            // tween.
            w = r.xmax - r.xmin;
            h = r.ymax - r.ymin;
            r = {p.x, p.x + w, p.y, p.y + h};
        }
    }
    if (creating) {
        // The object being drawn takes the place of whatever the selection measured; in centre
        // mode its middle is shown.
        r = m_creatingRect;
        if (m_useCenter && !RectIsEmpty(&r)) {
            const int32_t w = r.xmax - r.xmin, h = r.ymax - r.ymin;
            r = {r.xmin + w / 2, r.xmin + w / 2 + w, r.ymin + h / 2, r.ymin + h / 2 + h};
        }
    }
    m_lastObject = o;
    if (RectIsEmpty(&r)) {
        UpdateWindowStatus(true);
    } else {
        UpdateWindowStatus(false);
        // With only 3D items selected, position and centre are switched off while the size fields
        // stay on. The casts give the mixed controls one common type for the list.
        for (const auto& control : {std::static_pointer_cast<nubraui::controls::UI_View>(m_panel->positionXEdit),
                                    std::static_pointer_cast<nubraui::controls::UI_View>(m_panel->positionYEdit),
                                    std::static_pointer_cast<nubraui::controls::UI_View>(m_panel->centerIcon)})
            if (control)
                control->SetEnabled(!all3D);
        const double f = Factor();
        // Must follow UpdateWindowStatus, which enables the fields: a size field may be switched
        // off again in this call.
        SetSizeAndPosition(r.xmin / f, r.ymin / f, (r.xmax - r.xmin) / f, (r.ymax - r.ymin) / f);
        InfoPanel& panel = *m_panel;
        int i = 0;
        for (const auto& field : {panel.positionXEdit, panel.positionYEdit, panel.widthEdit, panel.heightEdit}) {
            // Values are read back from the fields, not copied from the rectangle, so that GetRect
            // later compares like with like. The order X, Y, width, height gives the indexes it
            // uses.
            m_shownValues[i] = field ? field->GetValue() : 0.0;
            // Return in the field reads its text again, rounded to its
            // places: that number too is the one shown.
            const std::string text = field ? revozodod::utility::UTF16to8(field->GetDisplayText()) : std::string();
            char* end = nullptr;
            const double read = std::strtod(text.c_str(), &end);
            // If the text holds no number, strtod leaves `end` at the start, and the field's own
            // value is recorded instead.
            m_shownTexts[i] = end != text.c_str() ? read : m_shownValues[i];
            ++i;
        }
        m_shownRect = r;
        m_haveShown = true;
    }
    m_lastRect = r;
    m_panel->HostedControlsMoved();
}

void InfoController::SetSizeAndPosition(double x, double y, double width, double height)
{
    InfoPanel& p = *m_panel;
    // SetNumber: a field left blank (nothing was selected) shows the
    // number again.
    if (p.positionXEdit)
        p.positionXEdit->SetNumber(x);
    if (p.positionYEdit)
        p.positionYEdit->SetNumber(y);
    auto side = [&](const std::shared_ptr<tarvel::UI_HotTextNumber_Kesto>& field, double value) {
        if (!field)
            return;
        // A side of zero cannot be scaled by a factor, so when there is no object the field shows
        // 1 and is switched off.
        const bool thin = value == 0 && !m_lastObject;
        field->SetNumber(thin ? 1 : value);
        field->SetEnabled(!thin);
    };
    side(p.widthEdit, width);
    side(p.heightEdit, height);
}

void InfoController::UpdateWindowStatus(bool disabled)
{
    // Blank fields stand for no rectangle, so GetRect must not match them with numbers shown
    // earlier.
    if (disabled)
        m_haveShown = false;
    InfoPanel& p = *m_panel;
    for (const auto& field : {p.widthEdit, p.heightEdit, p.positionXEdit, p.positionYEdit})
        if (field) {
            field->SetEnabled(!disabled);
            if (disabled)
                field->SetValueUnknown();
        }
    if (p.centerIcon)
        p.centerIcon->SetEnabled(!disabled);
}

// Turns the four fields back into twips. False only without a view; bad numbers still give a
// rectangle, one that is left for Breaks to judge.
bool InfoController::GetRect(SRECT* r) const
{
    if (!m_view)
        return false;
    const int f = Factor();
    InfoPanel& p = *m_panel;
    auto value = [](const std::shared_ptr<tarvel::UI_HotTextNumber_Kesto>& field) {
        return field ? field->GetValue() : 0.0;
    };
    // A value that is not a number or lies past 32 bits gives an edge that
    // the limits refuse, not an undefined conversion. A field still showing
    // the number it was filled with, or its text's, gives the twips it came
    // from (its product with the factor may fall a hair short of them, its
    // text is rounded); a typed one the nearest twip.
    auto twips = [&](const std::shared_ptr<tarvel::UI_HotTextNumber_Kesto>& field, int index,
                     int64_t shown) -> int64_t {
        const double v = value(field);
        if (m_haveShown && (v == m_shownValues[index] || v == m_shownTexts[index]))
            return shown;
        // A typed 12.34 with a factor of 20 is 246.8 and becomes 247 twips.
        const double t = std::round(v * f);
        if (!std::isfinite(t) || std::fabs(t) > 4.0e9)
            return std::signbit(t) ? INT32_MIN : INT32_MAX;
        return static_cast<int64_t>(t);
    };
    const SRECT& s = m_shownRect;
    const int64_t left = twips(p.positionXEdit, 0, s.xmin), top = twips(p.positionYEdit, 1, s.ymin);
    const int64_t width = twips(p.widthEdit, 2, int64_t(s.xmax) - s.xmin);
    const int64_t height = twips(p.heightEdit, 3, int64_t(s.ymax) - s.ymin);
    // Added in 64 bits, since position and size together can pass the 32-bit range; the clamp
    // below brings the edges back into it.
    const int64_t right = width + left, bottom = height + top;
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    *r = {clamp(left), clamp(right), clamp(top), clamp(bottom)};
    // A negative size is reduced to -1, which is enough for Breaks to refuse it.
    if (width < 0)
        r->xmax = r->xmin - 1;
    if (height < 0)
        r->ymax = r->ymin - 1;
    return true;
}

// Carries out an edit: takes the given rectangle or that of the fields, turns it into bounds, and
// transforms the selection from m_lastRect to it. `final` records an undo step; otherwise it is a
// live change without one.
void InfoController::Apply(bool move, bool resize, const SRECT* rectangle, bool final)
{
    SRECT r;
    if (rectangle)
        r = *rectangle;
    else if (!GetRect(&r))
        return;
    if (!m_view)
        return;
    // An edit that changes nothing ends here, so it leaves no empty undo step.
    if (RectEqual(&r, &m_lastRect))
        return;
    if (Breaks(r)) {
        // During a drag a bad rectangle is simply not applied. At the end the user is told, and
        // the flag stops a second alert if another change arrives while the first is up.
        if (final && !m_alertShowing) {
            m_alertShowing = true;
            if (CautionFunction())
                CautionFunction()("$$$/IDS_INVALIDRECT=Invalid size and position.");
            else
                SketchUtilities::DisplayMessageBox("$$$/IDS_INVALIDRECT=Invalid size and position.", 0, false);
            // Puts the real measurements back in place of the refused numbers.
            UpdateInspector(false, false);
            m_alertShowing = false;
        }
        return;
    }
    SRECT bounds;
    int n = 0;
    bool hasShape = false, all3D = false;
    CPicObj* o = GetXFormObj(&bounds, &n, &hasShape, &all3D, nullptr);
    // An item without a transformation point of its own keeps none: moved,
    // its point is still the middle of its bounds, where the fields show it.
    CPicObj* withoutPoint = nullptr;
    if ((m_useCenter || (o && o->IsPicSymbol())) && o && n == 1) {
        // Must be noted before the transform, after which the item may have a point; the code
        // below then clears it.
        if (!o->HasCenter())
            withoutPoint = o;
        const int32_t w = r.xmax - r.xmin, h = r.ymax - r.ymin;
        // The point and bounds the fields show, so that the typed point is
        // where the item then stands.
        SRECT b = bounds;
        SPOINT p;
        ReferencePoint(o, false, &b, &p);
        // The typed position is that of the point, so its scaled distance from the corner is taken
        // off. For bounds 100 to 300 with the point at 200, an X of 250 at the same width gives an
        // offset of 100 and a new left edge of 150.
        const int32_t dx = ScaledOffset(w, p.x, b.xmin, b.xmax - b.xmin);
        const int32_t dy = ScaledOffset(h, p.y, b.ymin, b.ymax - b.ymin);
        r = {r.xmin - dx, r.xmin - dx + w, r.ymin - dy, r.ymin - dy + h};
        // `r` now holds true bounds, so the rectangle it is compared with must be the true bounds
        // as well.
        m_lastRect = b;
    }
    CSketchView* view = PanelActiveView();
    if (!view)
        return;
    SRECT last = m_lastRect;
    // A scale leaves the strokes of drawings as wide as they were: the
    // drawing is scaled so that with its strokes it fills the rectangle.
    SRECT from = last, to = r;
    // Must come before the transform, as it measures the strokes at the old size. A move needs no
    // margins.
    if (!move)
        FitAroundStrokes(ScaledPartBounds(), last, r, &from, &to);
    const bool withoutStrokes = !RectEqual(&from, &last);
    view->Select3DMovieClips(false, false, false);
    if (final && view->GetPage()) {
        // The scale, the corner correction and the clearing of the point share this block, so one
        // undo takes back the whole edit.
        TransactionBlock block(view->GetPage());
        TransactionDescriptor descriptor(move ? kEditMove : kEditScale);
        if (move) {
            descriptor.SetArguments(1, SPOINT{r.xmin - last.xmin, r.ymin - last.ymin});
        } else {
            // These factors go only into the description of the edit. A side of zero is described
            // as unscaled, since it cannot be divided by.
            const double sx = from.xmax != from.xmin ? double(to.xmax - to.xmin) / (from.xmax - from.xmin) : 1.0;
            const double sy = from.ymax != from.ymin ? double(to.ymax - to.ymin) / (from.ymax - from.ymin) : 1.0;
            descriptor.SetArguments(3, sx, sy, "top left");
        }
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        try {
            view->TransformSelection(&from, &to, !move, true);
            if (!move)
                PutScaledCornerOn(view, from, to, withoutStrokes);
            if (withoutPoint && withoutPoint->HasCenter())
                withoutPoint->SetCenter(nullptr);
            view->ClearSelProxy();
        } catch (CException* e) {
            // Failures thrown as a pointer and as a reference are both handled; either way the
            // edit is aborted and control goes on to EndTransaction.
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    } else if (move || resize) {
        // The live version of the same steps, with no transaction. A final edit on a view without
        // a page comes here too.
        view->TransformSelection(&from, &to, !move, false);
        if (!move)
            PutScaledCornerOn(view, from, to, withoutStrokes);
        if (withoutPoint && withoutPoint->HasCenter())
            withoutPoint->SetCenter(nullptr);
    }
    // The asked bounds become the base for the next step of a drag, until UpdateInspector measures
    // again.
    m_lastRect = r;
}

// Rounding in a scale can leave the minimum corner a twip away from where it was asked for. This
// measures the result and moves it by the difference: asked for 100 and found at 99, it shifts by
// 1.
void InfoController::PutScaledCornerOn(CSketchView* view, const SRECT& from, const SRECT& to, bool withoutStrokes)
{
    if (RectEqual(&from, &to))
        return;
    SRECT now;
    // The result has to be measured the way `from` was, without strokes or with them, or the
    // stroke margin would look like an error in position.
    if (withoutStrokes) {
        now = ScaledPartBounds();
    } else {
        int n = 0;
        bool hasShape = false, all3D = false;
        GetXFormObj(&now, &n, &hasShape, &all3D, nullptr);
    }
    if (RectIsEmpty(&now))
        return;
    const int64_t dx = int64_t{to.xmin} - now.xmin, dy = int64_t{to.ymin} - now.ymin;
    // A twip at most: more is no rounding (text, for one, does not scale
    // as a rectangle does).
    if ((dx == 0 && dy == 0) || dx < -1 || dx > 1 || dy < -1 || dy > 1)
        return;
    SRECT moved = now;
    moved.xmin += static_cast<int32_t>(dx);
    moved.xmax += static_cast<int32_t>(dx);
    moved.ymin += static_cast<int32_t>(dy);
    moved.ymax += static_cast<int32_t>(dy);
    // The size is unchanged and the scale flag is false, so this is a pure move and cannot bring
    // in new scaling error.
    view->TransformSelection(&now, &moved, false, false);
}

// Follows an interactive edit: kind 0 begins it, kind 1 reports a change and kind 2 ends it.
void InfoController::FieldChanged(bool move, int kind, bool scrubFinished)
{
    switch (kind) {
    case 0:
        // The base at the start is kept because each live step overwrites m_lastRect.
        m_dragStartRect = m_lastRect;
        break;
    case 1:
        if (!scrubFinished)
            Apply(move, !move, nullptr, false);
        break;
    case 2: {
        // The selection is first put back where the edit began, unrecorded, and then taken to the
        // final values in one recorded step. After a drag from 100 through 130 to 160, undo
        // therefore returns to 100, not to 130.
        const SRECT start = m_dragStartRect;
        Apply(move, !move, &start, false);
        Apply(move, !move, nullptr, true);
        break;
    }
    default:
        break;
    }
}

// Changes which point the fields describe and remembers the choice. The selection does not move;
// the refresh only shows other numbers for it.
void InfoController::CenterButtonChanged()
{
    m_useCenter = !m_useCenter;
    if (m_panel->centerIcon)
        m_panel->centerIcon->SetImageBaseName(m_useCenter ? "TransformationPoint" : "RegistrationPoint");
    kestoprocore::KSPreferences::WriteProfileInt(u"Inspectors", u"UseCenterPt", m_useCenter ? 1 : 0);
    UpdateInspector(false, false);
}

// ----- The panel

InfoPanel::InfoPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
}

InfoPanel::~InfoPanel()
{
    // The controller has a bare pointer to this panel and its destructor stops the listening, so
    // it goes first, while the panel's members still exist.
    m_controller.reset();
}

pellowhost::PanelRef InfoPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<InfoPanel>(tabType, std::move(title));
}

// Makes the custom controls named in the layout. The names must match the layout text exactly;
// null is returned for others.
nubraui::controls::UI_ViewP InfoPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"UI_HotTextNumber_Kesto")
        return std::make_shared<tarvel::UI_HotTextNumber_Kesto>();
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    return nullptr;
}

// Looks the controls up by the ids in the layout. Renaming one there without changing it here
// loses the link, and the controller then skips that field.
void InfoPanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls)
{
    using nubraui::ui::GetTypedControlForID;
    using tarvel::utils::InitPictureButtonKesto;
    widthIcon = InitPictureButtonKesto(builder, controls, "WidthIcon", "WidthHeight", kestopro::kIconXs);
    rgbaIcon = InitPictureButtonKesto(builder, controls, "RGBAIcon", "CR_Eyedropper", kestopro::kIconXs);
    xyIcon = InitPictureButtonKesto(builder, controls, "XYIcon", "Coordinates", kestopro::kIconXs);
    // Starts with the registration image; the controller's constructor replaces it if the
    // preference asks for the other.
    centerIcon = InitPictureButtonKesto(builder, controls, "CenterIcon", "RegistrationPoint", kestopro::kIconXs);
    widthEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "WidthEdit");
    heightEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "HeightEdit");
    positionXEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "PositionXEdit");
    positionYEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "PositionYEdit");
    rEdit = GetTypedControlForID<nubraui::controls::UI_StaticText>(controls, "REdit");
    gEdit = GetTypedControlForID<nubraui::controls::UI_StaticText>(controls, "GEdit");
    bEdit = GetTypedControlForID<nubraui::controls::UI_StaticText>(controls, "BEdit");
    aEdit = GetTypedControlForID<nubraui::controls::UI_StaticText>(controls, "AEdit");
    positionX = GetTypedControlForID<nubraui::controls::UI_StaticText>(controls, "PositionX");
    positionY = GetTypedControlForID<nubraui::controls::UI_StaticText>(controls, "PositionY");
}

// Builds the panel from layout text, once: a second call finds m_root and returns true. Returns
// false, with the panel empty again, when the layout cannot be built.
bool InfoPanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "infopanel");
        m_root = builder.Build(nullptr, controls, &InfoPanel::InstantiateCustomControl);
        SetHostedControls({m_root});
        InitControls(builder, controls);
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("infopanel: ") + error.what()));
        // What was half built is removed, so m_root is null again and a later call can try afresh.
        m_root.reset();
        SetHostedControls({});
        return false;
    }
    // Made only after InitControls, as its constructor and ConnectControls read the control
    // pointers. SetView then fills the fields for the first time.
    m_controller = std::make_unique<InfoController>(this);
    m_controller->ConnectControls();
    m_controller->SetView(PanelActiveView());
    HostedControlsMoved();
    return true;
}

void InfoPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    // The controls may have been built before the panel was finished; the resource is then not
    // loaded.
    if (m_root)
        return;
    // Without the resource manager or the layout text the panel stays empty and has no controller,
    // which NotifyVisibility allows for.
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (const std::optional<std::string> layout = resources ? resources->GetText("infopanel", "xml") : std::nullopt)
        BuildControls(*layout);
}

void InfoPanel::NotifyVisibility(bool visible)
{
    if (m_controller)
        m_controller->Listen(visible);
}

void InfoPanel::UI_SizeChanged()
{
    // The base class handles the new size first, and the hosted controls are told after that.
    PellowPanel::UI_SizeChanged();
    HostedControlsMoved();
}

// Has to run before the panel factory can make this panel from its id.
void RegisterInfoPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(InfoPanel::kPanelID, &InfoPanel::Make);
}

}  // namespace kestoauth
