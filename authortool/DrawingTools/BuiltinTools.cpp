/*
 * Drives one drawing tool whose integer mode decides what a drag makes: a freehand stroke (0 to
 * 2), a line (19), a rectangle (17, 21) or an oval (18, 20), while mode 3 acts on a tap.
 * Activation or a property change sets the mode. The start of a drag then builds a gesture object
 * for it, and later drag, key and draw calls go to that gesture until it finishes or aborts.
 * Stroke and fill are local copies of the colour manager's state, reloaded on activation and by a
 * listener, and are checked before a gesture is made. A console command switches live drawing.
 */
#include "DrawingTools/BuiltinTools.h"

#include <algorithm>
#include <cmath>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/PencilStrokeGesture.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ShapeToolGestures.h"
#include "DrawingTools/ToolManager.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/ShapePaint.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "revozodod/Console.h"

using kestoprocore::KSPreferences;

namespace {

constexpr char16_t kPencilLiveCommand[] = u"tools.pencil.live";

// "tools.pencil.live [enable | disable]": the tool manager's pencil draws
// live or not; every use reports the state.
class PencilLiveDraw : public revozodod::console::Command
{
public:
    using Command::Command;
    void Execute(const revozodod::UTF16String& arguments, revozodod::UTF16OutputStream& out) override
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        PENCIL* pencil = tools ? tools->Pencil() : nullptr;
        // Only A to Z are folded, so "ENABLE" and "On" match. Any other text, an empty argument
        // included, changes nothing and just gets the report.
        std::u16string folded(arguments);
        for (char16_t& c : folded)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        if (pencil && (folded == u"enable" || folded == u"on"))
            pencil->SetUseLiveDrawing(true);
        else if (pencil && (folded == u"disable" || folded == u"off"))
            pencil->SetUseLiveDrawing(false);
        // With no tool manager or no pencil the report reads OFF.
        const bool on = pencil && pencil->UseLiveDrawing();
        out << (on ? u"pencil tool live drawing is: ON" : u"pencil tool live drawing is: OFF") << u"\n";
    }
};

} // namespace

PENCIL::PENCIL()
{
    // Only freehand modes 0 to 2 are restored; a stored 5 starts the tool in mode 0.
    const int saved = KSPreferences::GetProfileInt(u"Stroke", u"Pencil Mode", 0);
    pencilMode = saved >= 0 && saved <= 2 ? saved : 0;
    mode = pencilMode;
    // A hand-edited preference is held to the range as well: 250 loads as 100.
    smoothness = std::clamp<int64_t>(KSPreferences::GetProfileInt(u"Stroke", u"Pencil Smoothness", 50), 0, 100);
    liveDrawing = KSPreferences::GetProfileInt(u"Tools", u"LivePencil", 0) != 0;
    // One black pixel of stroke, a red fill, until the tool is activated or
    // the colour manager sends a change.
    strokeStyle.capType = 1;
    strokeStyle.joinType = 1;
    strokeStyle.miterLimit = 0x300;
    // Thickness is in twips, 20 to the pixel, the scale DrawPreset also uses.
    strokeStyle.thickness = 20;
    strokeStyle.fill.color.all = 0xff000000u;
    fillStyle.color.all = 0xffff0000u;
    // The follower keeps a plain reference to this tool, so it must not outlive it.
    colourFollower = std::make_unique<ColourFollower>(*this);
    // The result is kept so that the destructor unregisters the command only if this object
    // registered it.
    consoleRegistered = revozodod::console::CommandRegistry::RegisterCommand(
        kPencilLiveCommand,
        u"tools.pencil.live [enable | disable] - enable disable or display status of pencil live drawing",
        &revozodod::console::CommandRegistrar<PencilLiveDraw>::CreateCommand);
}

PENCIL::~PENCIL()
{
    if (consoleRegistered)
        revozodod::console::CommandRegistry::UnregisterCommand(kPencilLiveCommand);
}

void PENCIL::SetUseLiveDrawing(bool on)
{
    liveDrawing = on;
    KSPreferences::WriteProfileInt(u"Tools", u"LivePencil", on ? 1 : 0);
}

void PENCIL::SetSmoothness(int64_t value)
{
    // The member and the preference both get the clamped value, so the narrowing to int cannot
    // lose anything.
    smoothness = std::clamp<int64_t>(value, 0, 100);
    KSPreferences::WriteProfileInt(u"Stroke", u"Pencil Smoothness", static_cast<int>(smoothness));
}

// Reports the stroke colour as the tool's colour, and as a solid even when the stroke's own fill
// has another style. Only the style and colour of the output are written; its other fields keep
// what the caller put there.
void PENCIL::GetColor(SHAPE_FILL* out)
{
    if (!out)
        return;
    out->style = SHAPE_FILL::fillSolid;
    out->color = strokeStyle.fill.color;
}

// Needs a destination shape outside a motion tween span, else it warns and stops. Mode 3 goes to
// the bucket, and only an option tap in a rectangle or oval mode goes on to the size dialog; other
// taps get the base class's handling.
void PENCIL::Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command)
{
    if (!view || !view->DestShape(false, false) || view->DestBelongsToMotionTweenSpan(true)) {
        if (view)
            view->WarnNoDest();
        return;
    }
    const bool rectangle = mode == 17 || mode == 21;
    const bool oval = mode == 18 || mode == 20;
    if (mode == 3) {
        DoPencilBucket(view, point);
        return;
    }
    if (!option || !(rectangle || oval)) {
        KestoTOOL::Tap(view, point, option, shift, command);
        return;
    }
    ::TransformPointSymbolToRoot(view, &point);
    // Rectangle and oval have separate keys, so each remembers its own last size.
    const char16_t* width = rectangle ? u"Rectangle width" : u"Oval width";
    const char16_t* height = rectangle ? u"Rectangle height" : u"Oval height";
    const char16_t* centre = rectangle ? u"Rectangle center" : u"Oval center";
    PresetSize size;
    // The first use offers 100 by 100 pixels, centred on the tap.
    size.width = KSPreferences::GetProfileInt(u"Pencil", width, 100);
    size.height = KSPreferences::GetProfileInt(u"Pencil", height, 100);
    size.fromCenter = KSPreferences::GetProfileInt(u"Pencil", centre, 1) != 0;
    if (rectangle)
        size.cornerRadius = KSPreferences::GetProfileFloat(u"Pencil", u"Rectangle round", 0);
    // With no dialog installed, or when it returns false, nothing is saved or drawn.
    if (!presetDialog || !presetDialog(rectangle, size))
        return;
    // Converting an out-of-range double to int is undefined, hence the clamp first; NaN and
    // infinities become 0. The fraction is lost only in the preference: 12.9 is saved as 12, but
    // DrawPreset still gets 12.9 and makes 258 twips of it.
    auto asInt = [](double v) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, double(INT32_MIN), double(INT32_MAX))) : 0;
    };
    // Saved before drawing, so the entered size is remembered even if DrawPreset refuses it.
    KSPreferences::WriteProfileInt(u"Pencil", width, asInt(size.width));
    KSPreferences::WriteProfileInt(u"Pencil", height, asInt(size.height));
    KSPreferences::WriteProfileInt(u"Pencil", centre, size.fromCenter ? 1 : 0);
    if (rectangle)
        KSPreferences::WriteProfileFloat(u"Pencil", u"Rectangle round", static_cast<float>(size.cornerRadius));
    DrawPreset(view, point, size);
}

// Draws a shape of given size by playing a drag from one corner to the opposite one through the
// ordinary gesture. Returns true only if the gesture took its first update; a wrong mode, a size
// out of range or no usable paint gives false.
bool PENCIL::DrawPreset(CSketchView* view, SPOINT point, const PresetSize& size)
{
    const bool rectangle = mode == 17 || mode == 21;
    if (!view || !(rectangle || mode == 18 || mode == 20))
        return false;
    // Pixels to twips; a shape beyond the engine's coordinate range is
    // refused rather than wrapped.
    auto twips = [](double pixels, int64_t& out) {
        // Rounds toward zero: 2.57 pixels are 51.4 twips and become 51. The wide limit only keeps
        // the 64-bit sums below from overflowing; the exact range is tested on the finished edges.
        const double t = std::trunc(20 * pixels);
        if (!std::isfinite(t) || std::fabs(t) > 4.0 * coordHuge)
            return false;
        out = static_cast<int64_t>(t);
        return true;
    };
    int64_t w = 0, h = 0, r = 0;
    if (!twips(size.width, w) || !twips(size.height, h) || !twips(rectangle ? size.cornerRadius : 0, r))
        return false;
    // The far edge is derived from the near one, so an odd size keeps its full length. A width of
    // 51 centred on x = 1000 runs from 975 to 1026.
    const int64_t left = size.fromCenter ? point.x - w / 2 : point.x;
    const int64_t top = size.fromCenter ? point.y - h / 2 : point.y;
    const int64_t right = left + w, bottom = top + h;
    // Must come before the edges are narrowed to SCOORD.
    for (int64_t v : {left, top, right, bottom})
        if (v < -coordHuge || v > coordHuge)
            return false;
    // The gesture receives only points, so the corner radius and the oval options reach it through
    // the tool's active settings. They stay set after this call.
    ShapeToolSettings& settings = ActiveSettings();
    if (rectangle) {
        for (int32_t& radius : settings.rectRadii)
            radius = static_cast<int32_t>(r);
        settings.rectRadiiLocked = true;
    } else {
        // Clears any arc or inner radius left from earlier ovals.
        settings.ovalClosePath = true;
        settings.ovalStartAngle = settings.ovalEndAngle = settings.ovalInnerRadius = 0;
    }
    if (HasNoStrokeOrFill())
        return false;
    const SPOINT c0{static_cast<SCOORD>(left), static_cast<SCOORD>(top)};
    const SPOINT c2{static_cast<SCOORD>(right), static_cast<SCOORD>(bottom)};
    std::unique_ptr<ShapeToolDragGesture> made;
    if (rectangle)
        made = std::make_unique<DragGestureRectangleTool>(this, view, c0, false);
    else
        made = std::make_unique<DragGestureOvalTool>(this, view, c0, false);
    // Set through the derived type before the object moves into the gesture member.
    made->forceCreate = true;
    // Borrowed pointer: the gesture member owns the object, so FirstUpdate has to be read before
    // the reset.
    ShapeToolDragGesture* shape = made.get();
    gesture = std::move(made);
    // An update must precede the finish, since it supplies the far corner. Modifiers are passed as
    // zero so that keys held during the tap do not alter the shape.
    shape->DragUpdate(c2, c0, c0, 0, 0, 0);
    shape->DragFinished(c2, c0, 0, 0, 0);
    const bool drawn = !shape->FirstUpdate();
    gesture.reset();
    return drawn;
}

// Besides the mode, updates what depends on it: whether a press counts as a tap, and which
// rectangle and oval variant was used last.
void PENCIL::SetMode(int newMode)
{
    mode = newMode;
    tapOnPress = mode == 3;
    if (mode == 17)
        plainRectangleLastUsed = true;
    else if (mode == 21)
        plainRectangleLastUsed = false;
    else if (mode == 18)
        plainOvalLastUsed = true;
    else if (mode == 20)
        plainOvalLastUsed = false;
    // Remembers the last freehand mode for Activate to return to. After mode 2 and then the bucket
    // (3), activating with an unlisted tool index gives mode 2 again.
    if (mode != 3 && !(mode & kShapeToolModeBit))
        pencilMode = mode;
}

// Tool indices are not modes: index 21 selects mode 20 and index 22 selects mode 21. The mode and
// colours are set before the base class is told; deactivation goes to the base class alone and
// leaves the mode as it is.
void PENCIL::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate) {
        switch (toolIndex) {
        case 2: SetMode(19); break;
        case 6: SetMode(18); break;
        case 7: SetMode(17); break;
        case 12: SetMode(3); break;
        case 21: SetMode(20); break;
        case 22: SetMode(21); break;
        default: SetMode(pencilMode); break;
        }
        LoadColours();
    }
    KestoTOOL::Activate(activate, a, b, toolIndex);
}

int PENCIL::GetToolProperty(unsigned int property)
{
    if (property == kPropMode)
        return mode;
    return KestoTOOL::GetToolProperty(property);
}

void PENCIL::SetToolProperty(unsigned int property, int value)
{
    // Constructed before the value changes and alive until return, so it spans the change on both
    // paths below.
    ToolPropertyChangeBroadcaster broadcast(this, property);
    if (property != kPropMode) {
        KestoTOOL::SetToolProperty(property, value);
        return;
    }
    // Read before SetMode, which overwrites pencilMode; afterwards the comparison with the new
    // value could not detect a change.
    const int saved = pencilMode;
    SetMode(value);
    // Only a switch to a different freehand mode is broadcast and saved. The bucket and shape
    // modes are transient and never reach the preference.
    if (value != 3 && !(value & kShapeToolModeBit) && value != saved) {
        CSketchView* view = GetActiveSketchView();
        ksadocmodel::messaging::MovieTargetChangedMessage message;
        message.doc = view ? view->GetDocument() : nullptr;
        ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster().BroadcastMessage(message);
        KSPreferences::WriteProfileInt(u"Stroke", u"Pencil Mode", value);
    }
}

// Follows the colour manager's fill and stroke changes, the stroke record's
// size, pattern and single fields included.
struct PENCIL::ColourFollower : orrin::messaging::Listener<const FillChangedMessage&>,
                                orrin::messaging::Listener<const StrokeColorChangedMessage&>,
                                orrin::messaging::Listener<const StrokeSizeChangedMessage&>,
                                orrin::messaging::Listener<const StrokeStyleChangedMessage&>,
                                orrin::messaging::Listener<const StrokePatternChangedMessage&>,
                                orrin::messaging::Listener<const StrokeParameterChangedMessage&> {
    // The base is named in each call because the listener bases all offer a ListenTo of their own.
    explicit ColourFollower(PENCIL& p) : pencil(p)
    {
        CColorManager& colours = theColorManager;
        orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(colours.m_fillChangedBroadcaster);
        orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(colours.m_strokeColorChangedBroadcaster);
        orrin::messaging::Listener<const StrokeSizeChangedMessage&>::ListenTo(colours.m_strokeSizeChangedBroadcaster);
        orrin::messaging::Listener<const StrokeStyleChangedMessage&>::ListenTo(colours.m_strokeStyleChangedBroadcaster);
        orrin::messaging::Listener<const StrokePatternChangedMessage&>::ListenTo(
            colours.m_strokePatternChangedBroadcaster);
        orrin::messaging::Listener<const StrokeParameterChangedMessage&>::ListenTo(
            colours.m_strokeParameterChangedBroadcaster);
    }
    // The messages serve as signals only: their contents are ignored and the state is read again
    // from the colour manager.
    void ListenToMessage(const FillChangedMessage&) override { pencil.LoadFill(); }
    void ListenToMessage(const StrokeColorChangedMessage&) override { pencil.LoadStroke(); }
    void ListenToMessage(const StrokeSizeChangedMessage&) override { pencil.LoadStrokeSettings(); }
    void ListenToMessage(const StrokeStyleChangedMessage&) override { pencil.LoadStrokeSettings(); }
    void ListenToMessage(const StrokePatternChangedMessage&) override { pencil.LoadStrokeSettings(); }
    void ListenToMessage(const StrokeParameterChangedMessage&) override { pencil.LoadStrokeSettings(); }
    PENCIL& pencil;
};

void PENCIL::LoadColours()
{
    LoadFill();
    LoadStroke();
}

void PENCIL::LoadFill()
{
    TarvelColorDef colour(nubraui::drawbot::ColorRGBA{}, true);
    // A true result means there is no fill. The fill record is copied even then, so users of
    // fillStyle must test fillIsNone too, as FillUsable does.
    fillIsNone = theColorManager.GetFillColor(&colour);
    fillStyle = *colour.GetShapeFill();
}

void PENCIL::LoadStroke()
{
    CColorManager& colours = theColorManager;
    TarvelColorDef colour(nubraui::drawbot::ColorRGBA{}, true);
    strokeIsNone = colours.GetStrokeColor(&colour);
    // The whole stroke record comes first, then its fill is replaced by the current stroke
    // colour's. In the other order the record would overwrite that fill.
    strokeStyle = colours.m_strokeLine;
    strokeStyle.fill = *colour.GetShapeFill();
}

// Takes the manager's whole stroke record but keeps the colour this tool already had. The rest of
// the fill, its style included, comes from the manager, and the stroke counts as present
// afterwards.
void PENCIL::LoadStrokeSettings()
{
    const SRGB colour = strokeStyle.fill.color;
    strokeStyle = theColorManager.m_strokeLine;
    strokeStyle.fill.color = colour;
    strokeIsNone = false;
}

bool PENCIL::CalcGradient(SHAPE* shape, PATH* path, SRECT* bounds, CSketchView* view)
{
    // The gradient is placed with the view's in-place matrix, so without a view nothing is
    // computed.
    if (!view)
        return false;
    MATRIX inPlace = view->GetInPlaceMatrix();
    return CalcPathGradient(shape, path, &fillStyle, bounds, &inPlace);
}

bool PENCIL::StrokeUsable() const
{
    // An all-zero colour means no paint only for a solid. A gradient or bitmap fill may leave the
    // colour at zero and still draws.
    const bool paint = strokeStyle.fill.color.all != 0 || strokeStyle.fill.style != SHAPE_FILL::fillSolid;
    return !strokeIsNone && paint && strokeStyle.thickness != 0;
}

bool PENCIL::FillUsable() const
{
    return !fillIsNone && (fillStyle.color.all != 0 || fillStyle.style != SHAPE_FILL::fillSolid);
}

namespace {

// Grid, guides and objects near the point, while snapping is on.
int32_t ClampCoordinate(int64_t v)
{
    // The lower bound is one above INT32_MIN, so a clamped coordinate can be negated without
    // overflow.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

// With a start point, also the axes through it (lines) or the diagonal of
// the square on it (rectangles and ovals).
bool SnapToView(CSketchView* view, SPOINT& point, const SPOINT* start, bool lineMode)
{
    if (!view || !SnapOn())
        return false;
    // The snap distance is scaled by the view's pixel size, so it follows the zoom.
    const int distance = view->GetPixelSize() * gAssistant.drag;
    SNAP_CONTEXT c{};
    SnapInit(&c, &point, distance);
    if (distance > 0) {
        SnapTestView(&c, view);
        if (start && SnapOnObjects()) {
            SPOINT from = *start;
            if (lineMode) {
                SnapTestAxis(&c, kSnapRankAlign, &from);
            } else {
                // Differences are taken in 64 bits because two 32-bit coordinates can lie further
                // apart than an int32_t holds.
                const int64_t dx = int64_t{point.x} - from.x, dy = int64_t{point.y} - from.y;
                // Averaging both distances gives the nearest point on the 45-degree line of the
                // quadrant being dragged into. From (0, 0) with the pointer at (300, -100), d is
                // 200 and the candidate is (200, -200).
                const int64_t d = (std::llabs(dx) + std::llabs(dy)) / 2;
                SPOINT diagonal{ClampCoordinate(from.x + (dx < 0 ? -d : d)),
                                ClampCoordinate(from.y + (dy < 0 ? -d : d))};
                SnapTestPoint(&c, kSnapRankVertex, &diagonal);
            }
        }
    }
    // Lower ranks are better matches; at kSnapRankNone or above there was no hit and the point
    // stays untouched.
    if (c.bestRank >= kSnapRankNone)
        return false;
    point = c.bestPoint;
    return true;
}

void SnapToPixels(CSketchView* view, bool halfPixel, SPOINT& point)
{
    if (view && DoPixelSnapping(view)) {
        // The point is both source and result, so the call reads from a copy.
        SPOINT in = point;
        SnapToPixel(halfPixel ? 1 : 0, 20, &in, &point);
    }
}

} // namespace

void PENCIL::SnapInitialPoint(CSketchView* view, bool halfPixel, SPOINT& point)
{
    if (!SnapOn())
        return;
    // Pixel snapping runs second and so has the last word on the position.
    SnapToView(view, point, nullptr, false);
    SnapToPixels(view, halfPixel, point);
}

// The result tells only whether the grid, a guide or an object was hit. Pixel snapping can move
// the point even when it is false.
bool PENCIL::SnapCurrentPoint(CSketchView* view, bool halfPixel, bool lineMode, SPOINT start, SPOINT& point)
{
    if (!SnapOn())
        return false;
    const bool found = SnapToView(view, point, &start, lineMode);
    SnapToPixels(view, halfPixel, point);
    return found;
}

// Turns a shape dragged from a corner into one dragged from its centre. The points are first moved
// onto opposite corners of r, which keeps the drag direction, then p1 is mirrored through its own
// position. With p1 (100, 100), p2 (150, 130) and r between them, p1 becomes (50, 70) and r grows
// to 50..150 by 70..130.
void RecalcWithPt1AtCenter(SPOINT& p1, SPOINT& p2, SRECT& r)
{
    if (p1.x < p2.x) {
        p1.x = r.xmin;
        p2.x = r.xmax;
    } else {
        p1.x = r.xmax;
        p2.x = r.xmin;
    }
    if (p1.y < p2.y) {
        p1.y = r.ymin;
        p2.y = r.ymax;
    } else {
        p1.y = r.ymax;
        p2.y = r.ymin;
    }
    // Doubling is done in 64 bits and then clamped, since the mirrored corner can leave the 32-bit
    // range.
    p1.x = ClampCoordinate(2 * int64_t{p1.x} - p2.x);
    p1.y = ClampCoordinate(2 * int64_t{p1.y} - p2.y);
    RectSetPoint2(&p1, &p2, &r);
}

// Chooses the gesture for the current mode. If the needed paint is lacking no gesture is made, and
// the following drag calls fall through to the base class.
void PENCIL::DragStarted(CSketchView* view, SPOINT start, SPOINT last, signed char option, signed char shift,
                         signed char command)
{
    // Drops any gesture left from an earlier drag, so that a refused start cannot leave it
    // receiving updates.
    gesture.reset();
    if (!view || !view->DestShape(false, false) || view->DestBelongsToMotionTweenSpan(true)) {
        AbortDrag();
        if (view)
            view->WarnNoDest();
        return;
    }
    switch (mode) {
    case 0:
    case 1:
    case 2:
        if (StrokeUsable())
            gesture = std::make_unique<DragGesturePencilTool>(this, view, start);
        break;
    case 19:
        if (StrokeUsable())
            gesture = std::make_unique<DragGestureLineTool>(this, view, start);
        break;
    case 17:
    case 21:
        // Unlike strokes and lines, closed shapes are refused only by HasNoStrokeOrFill rather
        // than by the stroke test alone.
        if (!HasNoStrokeOrFill())
            gesture = std::make_unique<DragGestureRectangleTool>(this, view, start, option != 0);
        break;
    case 18:
    case 20:
        if (!HasNoStrokeOrFill())
            gesture = std::make_unique<DragGestureOvalTool>(this, view, start, option != 0);
        break;
    default:
        KestoTOOL::DragStarted(view, start, last, option, shift, command);
        break;
    }
}

void PENCIL::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                        signed char shift, signed char command)
{
    if (!gesture) {
        KestoTOOL::DragUpdate(view, current, previous, start, option, shift, command);
        return;
    }
    gesture->DragUpdate(current, previous, start, option, shift, command);
    // The gesture is tested again in case the update cleared it. One that gave up by itself is
    // ended through DragAborted, which also releases it.
    if (gesture && gesture->WasDragAbortedInternally())
        DragAborted(view, current, start, option, shift, command);
}

void PENCIL::DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                          signed char command)
{
    if (!gesture) {
        KestoTOOL::DragFinished(view, last, start, option, shift, command);
        return;
    }
    // Taken out of the member before the call, so code that comes back into the tool meanwhile
    // finds no gesture and cannot end it twice. The object is destroyed on return.
    std::unique_ptr<DragGesture> ending = std::move(gesture);
    ending->DragFinished(last, start, option, shift, command);
}

void PENCIL::DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                         signed char command)
{
    if (!gesture) {
        KestoTOOL::DragAborted(view, last, start, option, shift, command);
        return;
    }
    // Released first for the same reason as in DragFinished.
    std::unique_ptr<DragGesture> ending = std::move(gesture);
    ending->DragAborted(last, start, option, shift, command);
}

bool PENCIL::DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                           signed char command)
{
    if (gesture)
        return gesture->DragSetCursor(point, option, shift, command);
    return SetCursor(view, &point);
}

bool PENCIL::DragKeyDown(CSketchView*, unsigned short character, short keyCode, SPOINT current, SPOINT start,
                         signed char option, signed char shift, signed char command)
{
    if (!gesture)
        return false;
    // A key the gesture does not handle is replayed as an update at the same point, so a changed
    // modifier takes effect without a mouse move. The key counts as consumed either way while a
    // gesture runs.
    if (!gesture->DragKeyDown(character, keyCode, current, start, option, shift, command))
        gesture->DragUpdate(current, current, start, option, shift, command);
    return true;
}

bool PENCIL::DragKeyUp(CSketchView*, unsigned short character, short keyCode, SPOINT current, SPOINT start,
                       signed char option, signed char shift, signed char command)
{
    if (!gesture)
        return false;
    // Releasing a modifier refreshes the shape in the same way.
    if (!gesture->DragKeyUp(character, keyCode, current, start, option, shift, command))
        gesture->DragUpdate(current, current, start, option, shift, command);
    return true;
}

bool PENCIL::SetCursor(CSketchView* view, SPOINT* point)
{
    unsigned cursor = kCursorEdit;
    bool track = false;
    if (!view || !view->DestShape(false, false) || view->DestBelongsToMotionTweenSpan(false)) {
        cursor = kCursorNoEdit;
    } else if (mode >= 17 && mode <= 21) {
        // Only the freehand, line and shape modes report the position to the view; the bucket does
        // not.
        cursor = kCursorPrecise;
        track = true;
    } else if (mode == 3) {
        cursor = kCursorInkBottle;
    } else {
        track = mode >= 0 && mode <= 2;
    }
    // Tracking is switched on only after the view has passed the test above, so the view is not
    // null here.
    if (track && point) {
        // A copy is converted, which leaves the caller's point in symbol coordinates.
        SPOINT root = *point;
        ::TransformPointSymbolToRoot(view, &root);
        view->Track(&root);
    }
    ks::Cursor::SetCursor(cursor);
    return true;
}

void PENCIL::Draw(CDraw* draw)
{
    if (gesture)
        gesture->Draw(draw);
}
