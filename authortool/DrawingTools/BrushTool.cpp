/*
 * Turns brush and eraser settings into nibs and cursors, reads stroke regions back as spans, and
 * routes mouse drags to the gesture that paints. A press builds either a bucket fill or a stroke
 * gesture according to the paint mode; the later drag, pressure and draw calls go to that gesture
 * until finish or abort destroys it. Nib definition, fill, paint mode and the kept cursor image
 * are shared by these paths, so nib changes have to go with a cursor invalidation. Property calls
 * translate panel indices to and from those values through the tables at the top.
 */
#include "DrawingTools/BrushTool.h"

#include <algorithm>
#include <cmath>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BrushStrokeGesture.h"
#include "DrawingTools/PaintBucketGesture.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "revozodod/Console.h"

using kestoprocore::KSPreferences;

namespace {

constexpr char16_t kBrushLiveCommand[] = u"tools.brush.live";
constexpr int kEraseAllEdit = 158;

// Nib scales in 16.16 fixed point, from 0x2000 (1/8) to 0x18000 (1.5), applied to the unscaled
// shape rows. The position in the table is the size property's value, so the order matters to
// callers.
constexpr int32_t kBrushSizes[] = {0x2000, 0x4000, 0x6000, 0x8000, 0xA000, 0xC000, 0xE000, 0x10000, 0x14000, 0x18000};

struct BrushShapeRow {
    int32_t shape, width, height, slant;
};
// Nine presets whose position is the shape property's value. Shape 1 makes a rectangle, shape 2 a
// slanted nib and the others an oval; slant is the sideways shift over the height, before scaling.
constexpr BrushShapeRow kBrushShapes[] = {
    {0, 16, 16, 0}, {0, 6, 16, 0},  {0, 16, 6, 0},  {1, 16, 16, 0},  {1, 6, 16, 0},
    {1, 16, 6, 0},  {2, 2, 16, -10}, {2, 2, 16, -15}, {2, 2, 16, -20},
};

// Indexed by the brush's paint mode property; PaintModeIndex is the inverse and has to change
// along with this order.
constexpr int kBrushModes[] = {BRUSH::kPaintNormal, BRUSH::kPaintFills, BRUSH::kPaintBehind, BRUSH::kPaintSelection,
                               BRUSH::kPaintInside};
constexpr int kEraserModes[] = {BRUSH::kPaintNormal, BRUSH::kPaintFills, BRUSH::kEraseLines, BRUSH::kPaintSelection,
                                BRUSH::kPaintInside};
// The eraser's own five sizes in 16.16. ShapeIndex and SetShapeIndex pack a position here together
// with the nib shape into one number.
constexpr int32_t kEraserSizes[] = {0x4000, 0x8000, 0xC000, 0xE000, 0x10000};

// Folds A to Z in the text only, so the word passed in must already be lower case; letters outside
// ASCII have to match exactly.
bool EqualsIgnoringCase(const std::u16string& text, const char16_t* word)
{
    const std::u16string w(word);
    if (text.size() != w.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != w[i])
            return false;
    }
    return true;
}

// "tools.brush.live [enable | disable]": the tool manager's brush draws
// live or not; every use reports the state.
class BrushLiveDraw : public revozodod::console::Command
{
public:
    using Command::Command;
    void Execute(const revozodod::UTF16String& arguments, revozodod::UTF16OutputStream& out) override
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        // Without a tool manager or a brush no argument changes anything, and the state is
        // reported as OFF.
        BRUSH* brush = tools ? tools->Brush() : nullptr;
        const std::u16string argument(arguments);
        // "on" and "off" work as well as the documented words. Any other argument, an empty one
        // included, just reports the state.
        if (brush && (EqualsIgnoringCase(argument, u"enable") || EqualsIgnoringCase(argument, u"on")))
            brush->SetUseLiveDrawing(true);
        else if (brush && (EqualsIgnoringCase(argument, u"disable") || EqualsIgnoringCase(argument, u"off")))
            brush->SetUseLiveDrawing(false);
        const bool on = brush && brush->UseLiveDrawing();
        out << (on ? u"brush tool live drawing is: ON" : u"brush tool live drawing is: OFF") << u"\n";
    }
};

// The nib's cells stamped at the centre of a 32 x 32 region over rows
// top..bottom, painted into the image.
void StampNib(NibCursorImage& image, NIB* nib, int top, int bottom, uint32_t colour)
{
    REGION region;
    if (RegionInit(&region, top, bottom) != 0)
        return;
    const SPOINT centre{NibCursorImage::kSize / 2, NibCursorImage::kSize / 2};
    // A sweep from the centre to itself lays down a single print of the nib.
    RegionStrokeNib(&region, nib, &centre, &centre);
    // The span sink is a plain function pointer that can't capture, so the image and colour travel
    // through its context argument.
    struct Paint {
        NibCursorImage* image;
        uint32_t colour;
    } paint{&image, colour};
    RegionVisitSpans(&region, 1, 1, SPOINT{0, 0}, false,
                     [](void* context, int x0, int x1, int y) {
                         auto* p = static_cast<Paint*>(context);
                         // Rows and columns outside the image are dropped here: a region built for
                         // rows 0 to 32 has one row more than a 32-row image can hold.
                         if (y < 0 || y >= NibCursorImage::kSize)
                             return;
                         // Span ends are inclusive, so x1 itself is painted and the right limit is
                         // kSize - 1.
                         for (int x = std::max(x0, 0); x <= std::min(x1, NibCursorImage::kSize - 1); ++x)
                             p->image->pixels[static_cast<size_t>(y) * NibCursorImage::kSize + x] = p->colour;
                     },
                     &paint);
}

} // namespace

// ---------------------------------------------------------------------------
// Nibs and regions

int CreateNib(NIB* nib, const CNibDef& def, int32_t scale)
{
    // Multiplies two 16.16 factors and rounds to the nearest: size 0x8000 at scale 0x10000 gives s
    // = 0x8000, one half. The 64-bit product keeps the multiplication from overflowing.
    const int64_t s = (static_cast<int64_t>(def.size) * scale + 0x8000) >> 16;
    // Width and height are cut down, not rounded. At s = 0x8000 a width of 16 becomes 8, while a
    // width of 6 at s = 0x2000 becomes 0.
    auto scaled = [s](int32_t v) { return static_cast<int16_t>((static_cast<int64_t>(v) * s) >> 16); };
    const int w = scaled(def.width);
    const int h = scaled(def.height);
    switch (def.shape) {
    case 1:
        return def.useTilt ? NibCreateAngledRect(nib, def.tiltAngle, w, h) : NibCreateSlanted(nib, w, h, 0);
    case 2:
        if (def.useTilt) {
            // The slant is turned into the angle of the nib's long side, so that it can be taken
            // off the pen's tilt angle. Height 16 with slant -10 gives atan(-1.6), about -1.01
            // radians; slant 0 would divide by zero and stands for upright, a quarter turn.
            const double lean = def.slant ? std::atan(static_cast<double>(def.height) / def.slant) : M_PI / 2;
            return NibCreateAngledRect(nib, def.tiltAngle - lean, w, h);
        }
        // Unlike the width, the slant is rounded: at s = 0x8000 a slant of -15 becomes -7.5, and
        // adding the half before the shift gives -7.
        return NibCreateSlanted(nib, w, h, static_cast<int>((s * def.slant + 0x8000) >> 16));
    default:
        return def.useTilt ? NibCreateAngledOval(nib, def.tiltAngle, w, h) : NibCreateOval(nib, w, h);
    }
}

// Needs an exact match in all four fields; a nib that fits no preset reports index 0, the same as
// the first preset.
int BRUSH_NibTypeToIndex(const CNibDef& def)
{
    for (int i = 0; i < 9; ++i) {
        const BrushShapeRow& r = kBrushShapes[i];
        if (r.shape == def.shape && r.width == def.width && r.height == def.height && r.slant == def.slant)
            return i;
    }
    return 0;
}

// Hands the region's spans to the sink in reduced coordinates and marks them as drawn. With
// dirtyOnly it restricts itself to spans not yet visited, which lets a growing stroke be shown
// piece by piece. Offsets are added after the division, so they are in the sink's units.
void RegionVisitSpans(REGION* region, int xDivisor, int yDivisor, SPOINT offset, bool dirtyOnly,
                      RegionSpanSink sink, void* context)
{
    if (!region || !region->rows || xDivisor <= 0 || yDivisor <= 0)
        return;
    int first = region->top;
    int last = region->bottom;
    if (dirtyOnly) {
        // Empty bounds mean nothing has been added since the last visit, so there is no row to
        // walk.
        if (RectIsEmpty(&region->bounds))
            return;
        first = std::max(first, static_cast<int>(region->bounds.ymin));
        last = std::min(last, static_cast<int>(region->bounds.ymax));
    }
    // Moves the first row down to a multiple of yDivisor, also for negative rows: with divisor 4,
    // row -3 has remainder 1 and starts at -4. Without this, successive dirty passes starting at
    // different rows would sample different rows of the same region.
    first -= ((first % yDivisor) + yDivisor) % yDivisor;
    for (int row = first; row <= last; row += yDivisor) {
        // The alignment can step above the region's top, where the row array has no entry.
        if (row < region->top || row > region->bottom)
            continue;
        for (REGION_SPAN* span = region->rows[row - region->top]; span; span = span->next) {
            if (dirtyOnly && !span->undrawn)
                continue;
            // Cleared on a full visit too, so a dirty pass that follows does not repeat those
            // spans. Rows skipped by the divisor keep their marks.
            span->undrawn = 0;
            sink(context, offset.x + span->xmin / xDivisor, offset.x + span->xmax / xDivisor,
                 offset.y + row / yDivisor);
        }
    }
    // The pending bounds move into drawnBounds, which gathers the whole area visited so far. An
    // empty drawnBounds is replaced instead of united, so its leftover coordinates can't stretch
    // the result.
    if (!RectIsEmpty(&region->bounds)) {
        if (RectIsEmpty(&region->drawnBounds))
            region->drawnBounds = region->bounds;
        else
            RectUnion(&region->drawnBounds, &region->bounds, &region->drawnBounds);
    }
    RectSetEmpty(&region->bounds);
}

void RegionDraw(nubraui::drawbot::Drawbot* drawbot, REGION* region, uint32_t colour, int xDivisor, int yDivisor,
                SPOINT offset, bool dirtyOnly)
{
    // Returns before the visit, because visiting would mark the spans as drawn although nothing
    // reached the screen.
    if (!drawbot)
        return;
    nubraui::drawbot::Path path;
    // Each span becomes a separate horizontal segment of one path, which is then stroked once with
    // a single pen.
    RegionVisitSpans(region, xDivisor, yDivisor, offset, dirtyOnly,
                     [](void* context, int x0, int x1, int y) {
                         auto* p = static_cast<nubraui::drawbot::Path*>(context);
                         p->MoveTo(static_cast<float>(x0), static_cast<float>(y));
                         p->LineTo(static_cast<float>(x1), static_cast<float>(y));
                     },
                     &path);
    nubraui::drawbot::Pen pen;
    // The colour is packed with alpha in the top byte, then red, green and blue; 0x80ff0000 gives
    // red 1.0 at an alpha of about 0.5.
    pen.color = nubraui::drawbot::ColorRGBA{((colour >> 16) & 0xff) / 255.0f, ((colour >> 8) & 0xff) / 255.0f,
                                            (colour & 0xff) / 255.0f, ((colour >> 24) & 0xff) / 255.0f};
    pen.width = 1.0001f;
    drawbot->StrokePath(path, pen);
}

// ---------------------------------------------------------------------------
// BRUSH

struct BRUSH::FillFollower : orrin::messaging::Listener<const FillChangedMessage&> {
    explicit FillFollower(BRUSH& b) : brush(b) { ListenTo(theColorManager.m_fillChangedBroadcaster); }
    void ListenToMessage(const FillChangedMessage&) override { brush.LoadFill(); }
    BRUSH& brush;
};

BRUSH::BRUSH()
{
    dragStartsOnPress = true;
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xffff0000u;
    liveDrawing = KSPreferences::GetProfileInt(u"Tools", u"LiveBrush", 0) != 0;
    // A stored preference may lie outside the range, so it is clamped on loading just as
    // SetSmoothness clamps on writing.
    smoothness = std::clamp<int64_t>(KSPreferences::GetProfileInt(u"Stroke", u"Brush Smoothness", 50), 0, 100);
    fillFollower = std::make_unique<FillFollower>(*this);
    // The result is remembered so that the destructor unregisters the command only if this
    // object's registration succeeded.
    consoleRegistered = revozodod::console::CommandRegistry::RegisterCommand(
        kBrushLiveCommand,
        u"tools.brush.live [enable | disable] - enable disable or display status of brush live drawing",
        &revozodod::console::CommandRegistrar<BrushLiveDraw>::CreateCommand);
}

BRUSH::~BRUSH()
{
    // The gesture holds a pointer back to this tool, so it goes first, while the members it may
    // use are still alive.
    gesture.reset();
    if (consoleRegistered)
        revozodod::console::CommandRegistry::UnregisterCommand(kBrushLiveCommand);
}

void BRUSH::LoadFill()
{
    TarvelColorDef colour(nubraui::drawbot::ColorRGBA{}, true);
    theColorManager.GetFillColor(&colour);
    fill = *colour.GetShapeFill();
}

void BRUSH::SetUseLiveDrawing(bool on)
{
    liveDrawing = on;
    KSPreferences::WriteProfileInt(u"Tools", u"LiveBrush", on ? 1 : 0);
}

void BRUSH::SetSmoothness(int64_t value)
{
    smoothness = std::clamp<int64_t>(value, 0, 100);
    KSPreferences::WriteProfileInt(u"Stroke", u"Brush Smoothness", static_cast<int>(smoothness));
}

void BRUSH::SetPaintStyle(int mode)
{
    InvalBrushCursor();
    paintMode = mode;
    // brushMode keeps the last mode that was not the bucket. Activate and the eraser's faucet
    // switch use it to get back from the bucket.
    if (mode != kPaintBucket)
        brushMode = mode;
}

void BRUSH::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    CToolManager* manager = CToolManager::Get();
    if (activate) {
        // The manager's pressure and tilt flags mirror the active tool's nib, and are cleared on
        // deactivation so that the next tool does not inherit them.
        if (manager) {
            manager->brushPressure = nibDef.usePressure;
            manager->brushTilt = nibDef.useTilt;
        }
        // Takes up the colour manager's current fill on every activation, replacing one set
        // directly on the tool.
        LoadFill();
    } else if (manager) {
        manager->brushPressure = false;
        manager->brushTilt = false;
    }
    // Bucket and brush are one object under two tool indices. Entering by the bucket index leaves
    // brushMode alone, so entering by the brush index later brings back the earlier paint mode.
    // Other indices leave the mode unchanged.
    if (activate && toolIndex == kBucketToolIndex) {
        InvalBrushCursor();
        paintMode = kPaintBucket;
    } else if (activate && toolIndex == kBrushToolIndex) {
        InvalBrushCursor();
        paintMode = brushMode;
    }
    KestoTOOL::Activate(activate, a, b, toolIndex);
}

bool BRUSH::HasDestination(CSketchView* view)
{
    return view && view->DestShape(false, false) && !view->DestBelongsToMotionTweenSpan(true);
}

void BRUSH::Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command)
{
    DeactivateActiveText();
    if (!HasDestination(view)) {
        if (view)
            view->WarnNoDest();
        return;
    }
    if (paintMode == kPaintBucket) {
        // The temporary is gone at the end of the statement and gets no drag calls, so a tapped
        // fill is done entirely by its construction and destruction.
        DragGesturePaintBucket(this, view, point, point);
        return;
    }
    // A tap runs the full life of a stroke with every point equal: create, one update, finish.
    // DragFinished also releases the gesture.
    gesture = std::make_unique<DragGestureBrushStroke>(this, view, point, point);
    DragUpdate(view, point, point, point, option, shift, command);
    DragFinished(view, point, point, option, shift, command);
}

void BRUSH::DragStarted(CSketchView* view, SPOINT start, SPOINT current, signed char, signed char, signed char)
{
    DeactivateActiveText();
    // Drops a gesture left from an earlier drag before any check, so a refused press leaves none
    // behind and the later drag calls do nothing.
    gesture.reset();
    if (!HasDestination(view)) {
        // The drag is called off before the warning is shown.
        AbortDrag();
        if (view)
            view->WarnNoDest();
        return;
    }
    if (paintMode == kPaintBucket)
        gesture = std::make_unique<DragGesturePaintBucket>(this, view, start, current);
    else
        gesture = std::make_unique<DragGestureBrushStroke>(this, view, start, current);
}

void BRUSH::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                       signed char shift, signed char command)
{
    if (gesture && view)
        gesture->DragUpdate(current, previous, start, option, shift, command);
}

void BRUSH::DragFinished(CSketchView*, SPOINT last, SPOINT start, signed char option, signed char shift,
                         signed char command)
{
    if (!gesture)
        return;
    gesture->DragFinished(last, start, option, shift, command);
    gesture.reset();
}

void BRUSH::DragAborted(CSketchView*, SPOINT last, SPOINT start, signed char option, signed char shift,
                        signed char command)
{
    if (!gesture)
        return;
    gesture->DragAborted(last, start, option, shift, command);
    gesture.reset();
}

bool BRUSH::DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                          signed char command)
{
    if (gesture)
        return gesture->DragSetCursor(point, option, shift, command);
    return SetCursor(view, &point);
}

void BRUSH::DragPressure(double pressure, double angle)
{
    if (gesture)
        gesture->DragPressure(pressure, angle);
}

void BRUSH::DecreaseStrokeSize()
{
    const int index = SizeIndex(nibDef.size);
    // A size that is not in the table counts as index 4, so the step down from it leads to index
    // 3, 0x8000.
    if (index > 0)
        SetToolProperty(kPropSize, index - 1);
    ForceUpdateCursor();
}

void BRUSH::IncreaseStrokeSize()
{
    const int index = SizeIndex(nibDef.size);
    // Stepping up ends at index 7, 0x10000. The two larger sizes are reached by setting the size
    // property directly.
    if (index <= 6)
        SetToolProperty(kPropSize, index + 1);
    ForceUpdateCursor();
}

bool BRUSH::SetCursor(CSketchView* view, SPOINT* point)
{
    SetBrushCursor(view, point ? *point : SPOINT{0, 0}, kCursorBucket, kCursorPressureBrush);
    return true;
}

void BRUSH::SetBrushCursor(CSketchView* view, SPOINT point, unsigned bucketCursor, unsigned pressureCursor)
{
    // The tests run in order of precedence: a missing destination beats the bucket, and the bucket
    // beats the pressure cursor. The nib's own image is used only when neither pressure nor tilt
    // can change the nib during the stroke.
    if (!view || !view->DestShape(false, false) || view->DestBelongsToMotionTweenSpan(false)) {
        ks::Cursor::SetCursor(kCursorNoDest);
        return;
    }
    if (paintMode == kPaintBucket) {
        SPOINT p = point;
        // Over a handle in this view mode the function leaves without setting a cursor of its own.
        if (view->GetMode() == 3 && view->HitHandles(&p, true))
            return;
        ks::Cursor::SetCursor(lockFill ? kCursorLockFill : bucketCursor);
        return;
    }
    if (nibDef.usePressure || nibDef.useTilt) {
        ks::Cursor::SetCursor(pressureCursor);
        return;
    }
    // The image is built on first need and then reused. Moving the member into the by-value
    // parameter empties it for a moment; the overload stores it back and hands the pixels to the
    // resource manager again.
    if (!cursor)
        SetCursor(MakeCursor(nibDef, 0x10000));
    else
        SetCursor(std::move(cursor));
}

void BRUSH::SetCursor(std::unique_ptr<NibCursorImage> image)
{
    // Passing null drops the kept image and leaves the current cursor as it is; SetBrushCursor
    // then builds a new one the next time it needs it.
    cursor = std::move(image);
    if (!cursor)
        return;
    nubraui::ui::ResourceManager& resources = nubraui::ui::GetAppResourceManager();
    // The hot spot is the image centre, the same point StampNib prints the nib at, so the two must
    // stay together.
    resources.SetPixelCursor(kCursorNib, NibCursorImage::kSize, NibCursorImage::kSize, cursor->pixels,
                             NibCursorImage::kSize / 2, NibCursorImage::kSize / 2);
}

std::unique_ptr<NibCursorImage> BRUSH::MakeCursor(const CNibDef& def, int32_t scale)
{
    auto image = std::make_unique<NibCursorImage>();
    image->pixels.assign(static_cast<size_t>(NibCursorImage::kSize) * NibCursorImage::kSize, 0u);
    NIB nib;
    // A nib that can't be made yields the all-zero image, not null, so callers can use the result
    // unchecked.
    if (CreateNib(&nib, def, scale) != 0)
        return image;
    // White goes down first and black over rows 5 to 27 of the same nib, so white stays visible
    // only above and below those rows. A nib 24 high centred on row 16 reaches about rows 4 to 28
    // and gets white tips; one 16 high is all black.
    StampNib(*image, &nib, 0, 32, 0xffffffffu);
    StampNib(*image, &nib, 5, 27, 0xff000000u);
    return image;
}

int BRUSH::SizeIndex(int32_t size)
{
    for (int i = 0; i < 10; ++i)
        if (kBrushSizes[i] == size)
            return i;
    return 4;
}

// Index 9 and anything out of range, negative values included, give the largest size.
int32_t BRUSH::SizeOfIndex(int index) { return index >= 0 && index <= 8 ? kBrushSizes[index] : 0x18000; }

int BRUSH::PaintModeIndex(int mode)
{
    switch (mode) {
    case kPaintNormal: return 0;
    case kPaintFills: return 1;
    case kPaintInside: return 4;
    case kPaintBehind: return 2;
    case kPaintSelection: return 3;
    // The bucket has no entry in the mode list and reads as index 0.
    default: return 0;
    }
}

int BRUSH::PaintModeOfIndex(int index) { return index >= 0 && index <= 4 ? kBrushModes[index] : kPaintNormal; }

int BRUSH::GetToolProperty(unsigned int property)
{
    switch (property) {
    case kPropLockFill: return lockFill ? 1 : 0;
    case kPropPressure: return nibDef.usePressure ? 1 : 0;
    case kPropTilt: return nibDef.useTilt ? 1 : 0;
    case kPropGapSize: return gapSize;
    case kPropSize: return SizeIndex(nibDef.size);
    case kPropPaintMode: return PaintModeIndex(paintMode);
    case kPropShape: return BRUSH_NibTypeToIndex(nibDef);
    default: return KestoTOOL::GetToolProperty(property);
    }
}

void BRUSH::SetToolProperty(unsigned int property, int value)
{
    ToolPropertyChangeBroadcaster broadcast(this, kPropSize);
    // The cursor image depends on the nib, so it is invalidated before the change, whichever
    // property is being set.
    InvalBrushCursor();
    CToolManager* manager = CToolManager::Get();
    switch (property) {
    case kPropLockFill: lockFill = value != 0; break;
    case kPropPressure:
        nibDef.usePressure = value != 0;
        // The nib and the manager hold separate copies of this flag; updating both makes a change
        // take effect without activating the tool again.
        if (manager)
            manager->brushPressure = value != 0;
        break;
    case kPropTilt:
        nibDef.useTilt = value != 0;
        if (manager)
            manager->brushTilt = value != 0;
        break;
    case kPropGapSize: gapSize = value; break;
    case kPropSize: nibDef.size = SizeOfIndex(value); break;
    case kPropPaintMode: SetPaintStyle(PaintModeOfIndex(value)); break;
    case kPropShape: {
        // Values outside 1 to 8 fall back to row 0, so the table is not read out of bounds.
        const BrushShapeRow& r = kBrushShapes[value >= 1 && value <= 8 ? value : 0];
        nibDef.shape = r.shape;
        nibDef.width = r.width;
        nibDef.height = r.height;
        nibDef.slant = r.slant;
        break;
    }
    default: KestoTOOL::SetToolProperty(property, value); break;
    }
}

void BRUSH::SetColor(SRGB colour, signed char)
{
    // Starts from a fresh fill so that nothing of a previous gradient or other style survives
    // under the solid colour.
    fill = SHAPE_FILL{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color = colour;
}

void BRUSH::GetColor(SHAPE_FILL* out)
{
    if (out)
        *out = fill;
}

void BRUSH::SetSpecialColor(SHAPE_FILL* value, signed char)
{
    if (value)
        fill = *value;
}

void BRUSH::Draw(CDraw* draw)
{
    if (gesture)
        gesture->Draw(draw);
}

void BRUSH::Draw(nubraui::drawbot::Drawbot* drawbot)
{
    if (gesture)
        gesture->Draw(drawbot);
}

// ---------------------------------------------------------------------------
// Eraser

Eraser::Eraser(bool usePressure)
{
    fill = SHAPE_FILL{};
    fill.style = SHAPE_FILL::fillSolid;
    nibDef.usePressure = usePressure;
    gapSize = 0;
    nibDef.size = 0x10000;
}

int Eraser::ShapeIndex() const
{
    // Packs shape and size into 0 to 9, five sizes per shape: shape 1 with size 0xC000 is 1 * 5 +
    // 2 = 7. A slanted nib has no place in the scheme and reports 9.
    if (nibDef.shape != 0 && nibDef.shape != 1)
        return 9;
    // Only four sizes are compared; the fifth, 0x10000, shares slot 4 with any size not in the
    // table.
    for (int i = 0; i < 4; ++i)
        if (kEraserSizes[i] == nibDef.size)
            return nibDef.shape * 5 + i;
    return nibDef.shape * 5 + 4;
}

void Eraser::SetShapeIndex(int index)
{
    // Undoes the packing: 7 / 5 = 1 is the shape and 7 % 5 = 2 picks 0xC000. An index out of range
    // selects the oval at 0xC000, which reads back as 2.
    if (index < 0 || index > 9) {
        nibDef.shape = 0;
        nibDef.size = 0xC000;
    } else {
        nibDef.shape = index / 5;
        nibDef.size = kEraserSizes[index % 5];
    }
    InvalBrushCursor();
}

int Eraser::EraserModeIndex(int mode)
{
    // Four modes are returned as their own value, so the round trip through kEraserModes holds
    // only while those constants equal their positions there: 0, 1, 2 and 4. Selection is mapped
    // by hand.
    switch (mode) {
    case kPaintNormal:
    case kPaintFills:
    case kEraseLines:
    case kPaintInside: return mode;
    case kPaintSelection: return 3;
    default: return 0;
    }
}

int Eraser::EraserModeOfIndex(int index) { return index >= 0 && index <= 4 ? kEraserModes[index] : kPaintNormal; }

void Eraser::DecreaseStrokeSize()
{
    const int index = ShapeIndex();
    // Steps run through sizes and shapes as one sequence, so going down from the smallest
    // rectangle (5) leads to the largest oval (4).
    if (index > 0)
        SetToolProperty(kPropEraserShape, index - 1);
    ForceUpdateCursor();
}

void Eraser::IncreaseStrokeSize()
{
    const int index = ShapeIndex();
    // Going up from the largest oval (4) likewise leads to the smallest rectangle (5); 9 is the
    // end.
    if (index < 9)
        SetToolProperty(kPropEraserShape, index + 1);
    ForceUpdateCursor();
}

bool Eraser::SetCursor(CSketchView* view, SPOINT* point)
{
    SetBrushCursor(view, point ? *point : SPOINT{0, 0}, kCursorBucketErase, kCursorPressureEraser);
    return true;
}

int Eraser::GetToolProperty(unsigned int property)
{
    switch (property) {
    case kPropFaucet: return paintMode == kPaintBucket ? 1 : 0;
    case kPropEraserShape: return ShapeIndex();
    case kPropEraserMode: return EraserModeIndex(paintMode);
    // Goes straight to the base tool, past the brush, so the brush's size, shape and pressure
    // properties are not answered here.
    default: return KestoTOOL::GetToolProperty(property);
    }
}

void Eraser::SetToolProperty(unsigned int property, int value)
{
    ToolPropertyChangeBroadcaster broadcast(this, kPropEraserShape);
    switch (property) {
    // Switching the faucet off restores the last erase mode, which SetPaintStyle kept in
    // brushMode.
    case kPropFaucet: SetPaintStyle(value ? kPaintBucket : brushMode); break;
    case kPropEraserShape: SetShapeIndex(value); break;
    case kPropEraserMode: {
        // Choosing an erase mode also leaves the bucket, so the faucet property can change here
        // and gets its own broadcaster.
        ToolPropertyChangeBroadcaster faucet(this, kPropFaucet);
        SetPaintStyle(EraserModeOfIndex(value));
        break;
    }
    default: KestoTOOL::SetToolProperty(property, value); break;
    }
}

void Eraser::GetColor(SHAPE_FILL* out)
{
    if (!out)
        return;
    // Reports a fixed colour whatever the fill holds, and writes just the colour and style; the
    // caller's other fields stay as they were.
    out->color.all = 0xffffffffu;
    out->style = SHAPE_FILL::fillSolid;
}

void Eraser::OnToolDblClk()
{
    CSketchView* view = GetActiveSketchView();
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    // Selecting and deleting everything runs in one transaction, so it counts as a single edit. An
    // exception from either step aborts the transaction and goes no further.
    TransactionBlock block(page);
    block.BeginTransaction(256, TransactionDescriptor(kEraseAllEdit));
    try {
        view->SelectAll(true, false, true, nullptr, false);
        view->DeleteSelection(false);
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
}
