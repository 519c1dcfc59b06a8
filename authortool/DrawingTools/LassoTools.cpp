/*
 * Turns clicks and drags into selections on a view's page. A press on something selected starts a
 * move; otherwise a drag records a stroke, smooths it and selects what lies inside, while wand
 * mode traces a region of a bitmap fill and merges it back as a selected fill area. The lasso owns
 * the running gesture and forwards drag events and drawing to it. Ending a stroke with Option
 * hands its points to the polygon lasso, which keeps its vertices until a double tap or
 * deactivation finishes them. Selections made from a stroke or polygon run through one transaction
 * helper and share one smoothing routine.
 */
#include "DrawingTools/LassoTools.h"

#include <algorithm>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BitmapTracer.h"
#include "Geometry/PathFit.h"
#include "Geometry/Region.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "playerengine/Bitmap.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"

using namespace nubraui::ui;

namespace {

constexpr int kEditLasso = 149;
constexpr int kLassoKindEdit = 256;

// Runs `edit` as one transaction on the view's page; an exception inside
// aborts it.
template <class Edit>
void LassoTransaction(CSketchView* view, int type, Edit&& edit)
{
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    TryAsUndoStep(page, TransactionDescriptor(type), [&] {
        edit();
        page->SetSelectionChangedNotificationState();
    }, kLassoKindEdit);
}

// An index of zero means no stroke; bits outside the mask do not count.
bool LassoEdgeHasStroke(const SHAPE_EDGE* edge) { return edge && (edge->line & styleIndexMask) != 0; }

// What lies under a document point of the edited level.
CSketchViewTarget LassoTargetAt(CSketchView* view, SPOINT point)
{
    CSketchViewTarget target;
    target.point = point;
    view->FindTarget(&target);
    // A guide or motion path hit is reduced to an empty target, so callers treat the point like
    // bare stage.
    if (target.guide || target.onMotionPath) {
        target.obj = nullptr;
        target.contour = nullptr;
        target.edge = nullptr;
        target.shape = nullptr;
        target.shapeObj = nullptr;
    }
    return target;
}

// A selected object, a selected stroke or a selected fill area.
bool LassoOnSelection(const CSketchViewTarget& t)
{
    if (t.obj && t.obj->IsSelected())
        return true;
    if (t.edge && LassoEdgeHasStroke(t.edge) && ShapeEdgeSelected(t.edge))
        return true;
    // The contour counts only when no object was hit, so a selected fill area does not answer for
    // an object found at the same point.
    return !t.obj && t.contour && ShapeContourSelected(t.contour);
}

// The fill area under the point when it is a bitmap fill with pixels.
bool LassoBitmapFillAt(const CSketchViewTarget& t, SHAPE_FILL* fill)
{
    if (!t.shape || !t.contour || !(t.contour->fill & styleIndexMask))
        return false;
    SHAPE_FILL f{};
    ShapeGetFill(t.shape, t.contour->fill & styleIndexMask, &f);
    if (!(f.style & SHAPE_FILL::fillBitmapBit) || !f.bits)
        return false;
    // The caller's fill is written only on success; on a false return it keeps its old contents.
    if (fill)
        *fill = f;
    return true;
}

SHAPE_LINE LassoHairline(uint32_t argb)
{
    SHAPE_LINE line{};
    line.style = SHAPE_LINE::lineSolid;
    line.thickness = 0;
    line.fill.style = SHAPE_FILL::fillSolid;
    // The colour is packed as alpha, red, green, blue from the top byte down: 0xff000000 gives
    // alpha 255 and black.
    line.fill.color.rgb.alpha = static_cast<uint8_t>(argb >> 24);
    line.fill.color.rgb.red = static_cast<uint8_t>(argb >> 16);
    line.fill.color.rgb.green = static_cast<uint8_t>(argb >> 8);
    line.fill.color.rgb.blue = static_cast<uint8_t>(argb);
    return line;
}

// Redraws a rectangle of document twips grown by two pixels.
void LassoInvalidate(CSketchView* view, const SRECT& rect)
{
    if (!view || RectIsEmpty(&rect))
        return;
    MATRIX m;
    view->DocToDevice(&m, true, true);
    SRECT device;
    MatrixTransformRect(&m, &rect, &device);
    RectInset(-2, &device);
    view->SEV_InvalidateRect(&device);
}

} // namespace

// ---------------------------------------------------------------------------
// Lasso

CLassoTool::CLassoTool()
{
    cursorID = kCursorLasso;
    wandThreshold = ReadWandThreshold();
    wandSmoothing = ReadWandSmoothing();
}

CLassoTool::~CLassoTool() = default;

int CLassoTool::ReadWandThreshold()
{
    // A stored 500 comes back as 340 and a stored -5 as 0, so code using the result needs no range
    // check of its own.
    return std::clamp(kestoprocore::KSPreferences::GetProfileInt(u"Wand", u"Threshold", 10), 0, 340);
}

int CLassoTool::ReadWandSmoothing()
{
    return std::clamp(kestoprocore::KSPreferences::GetProfileInt(u"Wand", u"Smoothing", 2), 0, 3);
}

void CLassoTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate) {
        // The mode is chosen on activation alone; deactivating leaves it as it was.
        wandMode = toolIndex == kWandToolIndex;
        CPolygonSelectTool::polygonLassoLastUsed = false;
    }
    TOOL::Activate(activate, a, b, toolIndex);
}

int CLassoTool::GetToolProperty(unsigned int property)
{
    if (property == kPropMagicWand)
        return wandMode ? 1 : 0;
    if (property == kPropMagicWandSettings)
        return 0;
    return KestoTOOL::GetToolProperty(property);
}

void CLassoTool::SetToolProperty(unsigned int property, int value)
{
    // Returning before the broadcaster is built keeps an ignored write from being treated as a
    // property change.
    if (property == kPropMagicWandSettings)
        return;
    // This object lives until the function returns, so it spans whichever branch below makes the
    // change.
    ToolPropertyChangeBroadcaster broadcast(this, property);
    if (property == kPropMagicWand)
        wandMode = value != 0;
    else
        KestoTOOL::SetToolProperty(property, value);
}

bool CLassoTool::SetCursor(CSketchView* view, SPOINT* point)
{
    unsigned cursor = wandMode ? kCursorWandNo : kCursorLasso;
    if (view && point) {
        const CSketchViewTarget target = LassoTargetAt(view, *point);
        if (wandMode)
            cursor = LassoBitmapFillAt(target, nullptr) ? kCursorWand : kCursorWandNo;
        else if (LassoOnSelection(target))
            cursor = kCursorSelectMove;
    }
    ks::Cursor::SetCursor(cursor);
    return true;
}

void CLassoTool::Tap(CSketchView* view, SPOINT point, signed char, signed char, signed char)
{
    if (!view || !view->GetPage())
        return;
    const CSketchViewTarget target = LassoTargetAt(view, point);
    // Tested before the wand, so a click on an area that is already selected drops the selection
    // instead of tracing again.
    if (LassoOnSelection(target)) {
        view->SelectAll(false, false, true, nullptr, false);
        return;
    }
    // When RunWand returns false the click falls through and deselects, like a click of the plain
    // lasso.
    if (wandMode && LassoBitmapFillAt(target, nullptr) && RunWand(view, point))
        return;
    LassoTransaction(view, kEditLasso, [&] { view->SelectAll(false, false, true, nullptr, false); });
    view->ClearSelProxy();
}

void CLassoTool::DragStarted(CSketchView* view, SPOINT start, SPOINT, signed char alt, signed char shift,
                             signed char ctrl)
{
    // A leftover gesture must not receive the events of the new drag, because several paths below
    // return without creating one.
    gesture.reset();
    if (!view)
        return;
    if (!view->DestShape(false, false)) {
        AbortDrag();
        view->WarnNoDest();
        return;
    }
    // This comes before the wand test, so an area the wand has just cut out can be dragged with
    // the same tool. Alt and Ctrl both reach the move gesture as one flag.
    if (LassoOnSelection(LassoTargetAt(view, start))) {
        gesture = std::make_unique<DragObjectsGesture>(this, view, start, alt != 0 || ctrl != 0);
        return;
    }
    // The wand does its work on the press and leaves the gesture null, which makes the later drag
    // calls do nothing.
    if (wandMode) {
        Tap(view, start, alt, shift, ctrl);
        return;
    }
    gesture = std::make_unique<DragGestureLassoTool>(this, view, start);
}

void CLassoTool::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char alt,
                            signed char shift, signed char ctrl)
{
    if (view && gesture)
        gesture->DragUpdate(current, previous, start, alt, shift, ctrl);
}

void CLassoTool::DragFinished(CSketchView*, SPOINT last, SPOINT start, signed char alt, signed char shift,
                              signed char ctrl)
{
    // The gesture may hand over to the polygon lasso, which deactivates
    // this tool; it is freed only when it is done.
    std::unique_ptr<DragGesture> running = std::move(gesture);
    if (running)
        running->DragFinished(last, start, alt, shift, ctrl);
}

void CLassoTool::DragAborted(CSketchView*, SPOINT last, SPOINT start, signed char alt, signed char shift,
                             signed char ctrl)
{
    // Ownership moves to a local first, as in DragFinished, so the tool already reports no drag in
    // progress while the gesture cleans up.
    std::unique_ptr<DragGesture> running = std::move(gesture);
    if (running)
        running->DragAborted(last, start, alt, shift, ctrl);
}

bool CLassoTool::DragSetCursor(CSketchView*, SPOINT point, signed char alt, signed char shift, signed char ctrl)
{
    return gesture ? gesture->DragSetCursor(point, alt, shift, ctrl) : false;
}

void CLassoTool::Draw(CDraw* draw)
{
    if (gesture)
        gesture->Draw(draw);
}

void CLassoTool::Draw(nubraui::drawbot::Drawbot* drawbot)
{
    if (gesture)
        gesture->Draw(drawbot);
}

void CLassoTool::ProcessStroke(CSketchView* view, POLYGON* polygon)
{
    if (!view || !polygon)
        return;
    // No transaction is opened here; both callers wrap this call in LassoTransaction, together
    // with the change to the previous selection.
    PATH path;
    const PATH_SMOOTH_INFO info{0x100ff00u, 0x400ff00u, 0x300ff00, 0x1e0000, 0x5000ff00u, 0};
    PathSmooth(&path, &info, view->GetPixelSize(), view->GetDevicePixelSize(), polygon);
    // Repeating the first point at the end closes the path, so the stroke need not end where it
    // began. An empty path has no first point to repeat.
    if (path.nPoints > 0) {
        const SPOINT first = path.points[0].pt;
        PathAddPoint(&path, &first, 0, 0, 0);
    }
    view->SelectArea(&path, true, false, true);
    PathFree(&path);
}

namespace {

constexpr int kEditUndefinedWand = 1;

// Rounds towards minus infinity, where C++ division rounds towards zero; b must be positive. With
// b = 100, a = -1 gives -((1 + 99) / 100) = -1, -100 gives -1 and -101 gives -2.
int64_t WandFloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The smoothing record of a wand level.
PATH_SMOOTH_INFO WandSmoothInfo(int level)
{
    // These values serve level 1. Level 0 receives them too, but RunWand then skips smoothing and
    // never reads them.
    uint32_t a = 0x80ff00u, b = 0x1e00ff00u;
    if (level == 2) {
        a = 0x300ff00u;
        b = 0x6400ff00u;
    } else if (level == 3) {
        a = 0x600ff00u;
        b = 0x7800ff00u;
    }
    return PATH_SMOOTH_INFO{0, a, 0x180ff00, 0x1e0000, b, 0};
}

// Keeps what of `scratch` lies inside the contour (of another shape), as
// the shape clip does, but where a traced edge runs along the contour the
// traced fill stays: the area cut out of a broken-apart bitmap ends on the
// bitmap's own edge.
void WandClip(SHAPE* scratch, SHAPE_CONTOUR* contour)
{
    // With nothing traced, or no contour to clip against, the scratch shape is left untouched.
    SRECT b;
    ShapeBounds(scratch, 0, &b, nullptr);
    if (RectIsEmpty(&b) || !contour)
        return;
    SHAPE clip;
    if (ShapeInit(&clip, nullptr) != 0)
        return;
    int err = 0;
    // An enclosing contour contributes its own outline and those of its children, then the huge
    // area built from the traced bounds. Otherwise the contour and the siblings after it are
    // added, without that area. Either loop stops at the first error, and the traced shape then
    // stays unclipped.
    if (contour->flags & SHAPE_CONTOUR::contourEnclosesFill) {
        err = ShapeClipAddContour(&clip, contour->firstHalf);
        for (SHAPE_CONTOUR* k = contour->children; k && err == 0; k = k->next)
            err = ShapeClipAddContour(&clip, k->firstHalf);
        if (err == 0)
            err = ShapeAddHuge(&clip, &b);
    } else {
        for (SHAPE_CONTOUR* c = contour; c && err == 0; c = c->next)
            err = ShapeClipAddContour(&clip, c->firstHalf);
    }
    if (err == 0) {
        // The traced edges keep their fills where the clip runs along them.
        ShapeMerge(&clip, scratch, 1);
        // Whatever the clip covered now carries the clip fill; changing that to fill 0 empties it
        // and leaves the wanted part.
        ShapeChangeFill(scratch, shapeClipFill, 0);
    }
    ShapeFree(&clip);
}

} // namespace

bool CLassoTool::RunWand(CSketchView* view, SPOINT point)
{
    if (!view || !view->GetPage())
        return false;
    // Merging can rework the edges and contours of the shape, so the target is looked up after it
    // and not taken from the caller.
    view->MergeSelection(true, false);
    CSketchViewTarget target = LassoTargetAt(view, point);
    // No fill area at all counts as handled, so Tap stops here; a fill area without a usable
    // bitmap returns false below, and Tap deselects.
    if (!target.contour || !target.shape)
        return true;
    // Read again on each run, so a changed preference applies to the next click without
    // reactivating the tool.
    wandThreshold = ReadWandThreshold();
    wandSmoothing = ReadWandSmoothing();
    SHAPE_FILL fill{};
    if (!LassoBitmapFillAt(target, &fill))
        return false;
    SBitmap* bitmap = fill.bits;
    const int32_t w = bitmap->width, h = bitmap->height;
    // A bitmap without size or pixels has no tile to wrap into.
    if (w <= 0 || h <= 0 || !bitmap->bits)
        return false;
    // The point in the shape's own coordinates, then in the bitmap's pixels.
    SPOINT local = point;
    // If the object's matrix has no inverse, the document point is used unchanged.
    if (target.shapeObj && !target.shapeObj->IsPicFrame()) {
        MATRIX m, inverse;
        target.shapeObj->GetMatrix(&m);
        if (MatrixInvert(&m, &inverse))
            MatrixTransformPoint(&inverse, &point, &local);
    }
    MATRIX toPixels;
    if (!MatrixInvert(&fill.matrix, &toPixels))
        return false;
    SPOINT pixel;
    MatrixTransformPoint(&toPixels, &local, &pixel);
    // The bitmap repeats as tiles, so the click is split into a tile number and a pixel inside
    // that tile. At width 100, x = -30 gives column -1 and seed 70, and x = 250 gives column 2 and
    // seed 50.
    const int64_t column = WandFloorDiv(pixel.x, w), row = WandFloorDiv(pixel.y, h);
    const SPOINT seed{static_cast<SCOORD>(pixel.x - column * w), static_cast<SCOORD>(pixel.y - row * h)};

    // A return inside this lambda leaves just the edit: the view is still refreshed below and
    // RunWand still reports true.
    LassoTransaction(view, kEditUndefinedWand, [&] {
        REGION region;
        SeedTraceBits(bitmap, &seed, 3 * wandThreshold, &region);
        if (!region.rows)
            return;
        // Points of the tile (pixels) with 8 fraction bits, then through the
        // fill's matrix with its translation in the same units: the scale
        // stays that of the matrix, so no factor can overflow.
        const int64_t tileX = column * w, tileY = row * h;
        // Scaling the translation by 256 matches points scaled the same way. With a scale of 20
        // and tx = 400, pixel 5 becomes 1280, then 1280 * 20 + 102400 = 128000, which is 256 times
        // the expected 500.
        MATRIX mapping = fill.matrix;
        mapping.tx = static_cast<SCOORD>(std::clamp<int64_t>(int64_t{fill.matrix.tx} * 256, INT32_MIN, INT32_MAX));
        mapping.ty = static_cast<SCOORD>(std::clamp<int64_t>(int64_t{fill.matrix.ty} * 256, INT32_MIN, INT32_MAX));
        auto toStage = [&](POLYGON* poly) {
            for (int32_t i = 0; i < poly->nPoints; ++i) {
                SPOINT& p = poly->points[i];
                // The sum and product are taken in 64 bits and then clamped, so a far tile sticks
                // at the limit instead of wrapping round.
                const SPOINT scaled{
                    static_cast<SCOORD>(std::clamp<int64_t>((p.x + tileX) * 256, INT32_MIN, INT32_MAX)),
                    static_cast<SCOORD>(std::clamp<int64_t>((p.y + tileY) * 256, INT32_MIN, INT32_MAX))};
                MatrixTransformPoint(&mapping, &scaled, &p);
            }
        };
        // The thickness of two bitmap pixels on the stage, in the same 1/256 units as the points,
        // and never below 256, which is one whole unit.
        const int32_t tolerance = std::max(256, MatrixTransformThickness(&fill.matrix, 2) * 256);
        const PATH_SMOOTH_INFO info = WandSmoothInfo(wandSmoothing);

        SHAPE scratch;
        ShapeInit(&scratch, nullptr);
        SHAPE_FILL selectedFill = fill;
        // The index belongs to the scratch shape's own fill table. The select bit makes the new
        // area arrive selected; index 0 gets no bit, since it stands for no fill.
        const uint16_t fillIndex = ShapeFindFill(&scratch, &selectedFill);
        const uint16_t side1 = fillIndex ? static_cast<uint16_t>(fillIndex | styleSelectBit) : 0;
        // The region's outlines run along the left ends of its cells: each
        // span reaches one cell further to end on the pixels' right edge.
        REGION outline;
        if (RegionInit(&outline, region.top, region.bottom) != 0)
            return;
        // Rows are inclusive at both ends and stored from region.top. A span over pixels 3 to 5 is
        // widened to 3 to 6, the full width of three pixels.
        for (int32_t r = region.top; r <= region.bottom; ++r)
            for (REGION_SPAN* span = region.rows[r - region.top]; span; span = span->next)
                RegionAddSpan(&outline, r, span->xmin, span->xmax + 1);
        REGION_TRACE trace;
        RegionTraceInit(&trace, &outline);
        for (;;) {
            POLYGON poly;
            if (RegionTraceNext2(&trace, &poly) != 0)
                break;
            SRECT bounds;
            PolyBounds(&poly, &bounds);
            // Tiny outlines are dropped while the polygon is still in bitmap pixels; after toStage
            // the same limit would mean something far smaller.
            if (RectSize(&bounds) <= 3)
                continue;
            toStage(&poly);
            PATH path;
            // Level 0 keeps the stepped pixel outline; the other levels fit a smooth path to it.
            if (wandSmoothing == 0)
                PathFromPolygon(&path, &poly);
            else
                PathSmooth(&path, &info, tolerance, tolerance, &poly);
            // Takes the 8 fraction bits off again: 128000 becomes 500.
            PathShift(&path, -8);
            // One side of the outline gets no fill and the other the selected bitmap fill, so the
            // direction of the trace decides which side is filled.
            ShapeAddPath(&scratch, &path, 0, 0, side1);
            PathFree(&path);
        }
        ShapeSimplify(&scratch);
        CPicShape* owner = target.shapeObj;
        // The undo state has to be saved before the merge below alters the owner's shape.
        if (owner)
            owner->SaveUndo();
        // The contour belongs to the target shape, so the clip must read it before the merge and
        // simplification change that shape.
        WandClip(&scratch, target.contour);
        ShapeSimplify(&scratch);
        ShapeMerge(&scratch, target.shape, 2);
        ShapeSimplify(target.shape);
        ShapeFree(&scratch);
        if (owner)
            owner->Invalidate(CPicObj::kInvalidateSelf);
    });
    view->ClearSelProxy();
    view->UpdateHandles();
    view->InvalidateDocRect(nullptr, false, false);
    return true;
}

// ---------------------------------------------------------------------------
// The lasso's stroke

DragGestureLassoTool::DragGestureLassoTool(TOOL* tool, CSketchView* view, SPOINT point)
    : DragGesture(view, tool), lastPoint(point)
{
    RectSetPoint(&point, &bounds);
    // The press is stored here because DragUpdate adds nothing but the current point.
    PolyAddPoint(&stroke, &point);
}

void DragGestureLassoTool::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char, signed char, signed char)
{
    PolyAddPoint(&stroke, &current);
    RectUnionPoint(&current, &bounds);
    // Redraws just the newest segment; lastPoint must move on after this, or the segment would
    // have no start.
    SRECT stretch;
    RectSetPoint2(&lastPoint, &current, &stretch);
    LassoInvalidate(m_view, stretch);
    lastPoint = current;
}

void DragGestureLassoTool::DragFinished(SPOINT, SPOINT, signed char option, signed char shift, signed char)
{
    if (!m_view)
        return;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    CPolygonSelectTool* polygonLasso = tools ? tools->PolygonLasso() : nullptr;
    // Without a polygon lasso to take the points, Option is ignored and the stroke selects as
    // usual.
    if (option && polygonLasso) {
        polygonLasso->AddStroke(&stroke);
        PolyFree(&stroke);
        // The points are copied before this call because it can switch tools.
        // CLassoTool::DragFinished holds this gesture in a local, so the object outlives the
        // switch.
        m_view->GetToolMachine().DoKeyDown(kKeyOption);
        return;
    }
    CSketchView* view = m_view;
    LassoTransaction(view, kEditLasso, [&] {
        // Deselecting and selecting share one transaction, so a single undo brings back the
        // earlier selection.
        if (!shift)
            view->SelectAll(false, false, true, nullptr, false);
        CLassoTool::ProcessStroke(view, &stroke);
    });
    view->ClearSelProxy();
    view->UpdateHandles();
    PolyFree(&stroke);
    // The accumulated bounds cover the whole stroke, so this wipes the drawn outline even where
    // the selection changed nothing.
    LassoInvalidate(view, bounds);
}

void DragGestureLassoTool::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    PolyFree(&stroke);
    if (m_view)
        m_view->InvalidateDocRect(nullptr, false, false);
}

void DragGestureLassoTool::Draw(CDraw* draw)
{
    if (!draw || !m_view || stroke.nPoints < 2)
        return;
    // The transform works in place, so it runs on a copy; the stroke itself must stay in document
    // coordinates for ProcessStroke.
    POLYGON rooted = stroke;
    MATRIX toRoot;
    m_view->SymbolToRoot(&toRoot);
    PolyTransform(&rooted, &toRoot);
    PATH path;
    PathFromPolygon(&path, &rooted);
    CPicLayer* layer = m_view->ActiveLayer();
    SHAPE_LINE line = LassoHairline(layer ? (0xff000000u | layer->GetLayerColor()) : 0xff000000u);
    draw->DrawPathPlain(&path, &line, nullptr, false);
    PathFree(&path);
}

bool DragGestureLassoTool::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(CLassoTool::kCursorLasso);
    return true;
}

// ---------------------------------------------------------------------------
// Polygon lasso

CPolygonSelectTool::CPolygonSelectTool()
{
    cursorID = CLassoTool::kCursorLasso;
    tapOnPress = true;
    // The view pointer is not owned, so the tool listens for views being unlinked and drops the
    // pointer in ListenToMessage.
    ListenTo(GetUnlinkSketchViewBroadcaster());
}

CPolygonSelectTool::~CPolygonSelectTool() = default;

void CPolygonSelectTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    // Temporary use does not count as the last lasso chosen.
    if (activate && !isTempTool)
        polygonLassoLastUsed = true;
    // Leaving the tool completes a polygon in progress and replaces the selection; without an
    // active view the points are just discarded.
    if (!activate)
        FinishSelection(GetActiveSketchView(), false, false, false);
    TOOL::Activate(activate, a, b, toolIndex);
}

void CPolygonSelectTool::Tap(CSketchView* tapView, SPOINT point, signed char, signed char, signed char)
{
    if (tapView && !view)
        view = tapView;
    AddPoint(&point);
}

void CPolygonSelectTool::DoubleTap(CSketchView* tapView, SPOINT, signed char, signed char shift, signed char)
{
    if (state == 2)
        FinishSelection(tapView, false, shift != 0, false);
}

void CPolygonSelectTool::AddPoint(const SPOINT* point)
{
    if (!point)
        return;
    mousePoint = *point;
    // State is 0 when idle and 2 while collecting. The first point starts a single fresh polygon,
    // and later points extend it.
    if (state == 0) {
        polygons.assign(1, POLYGON{});
        state = 2;
    }
    PolyAddPoint(&polygons.back(), point);
    RectSetPoint(point, &bounds);
}

void CPolygonSelectTool::AddStroke(const POLYGON* polygon)
{
    if (!polygon)
        return;
    // Going through AddPoint lets the first point start a polygon when idle, so a stroke handed
    // over can be continued with clicks.
    for (int32_t i = 0; i < polygon->nPoints; ++i)
        AddPoint(&polygon->points[i]);
}

void CPolygonSelectTool::InvalidateBounds(CSketchView* on)
{
    if (on && !RectIsEmpty(&bounds)) {
        MATRIX m;
        on->DocToDevice(&m, false, true);
        SRECT device;
        MatrixTransformRect(&m, &bounds, &device);
        RectInset(-2, &device);
        on->SEV_InvalidateRect(&device);
    }
}

void CPolygonSelectTool::DropPolygons()
{
    // List, state and bounds are reset together, because other methods rely on state 2 meaning
    // that there is a polygon to extend.
    polygons.clear();
    state = 0;
    RectSetEmpty(&bounds);
}

bool CPolygonSelectTool::SetCursor(CSketchView* moveView, SPOINT* point)
{
    // Vertices are document coordinates, so moving to another view of the same document keeps the
    // polygon and a different document discards it.
    if (view && moveView && view != moveView && view->GetDocument() != moveView->GetDocument()) {
        // Must come before DropPolygons, which empties the bounds this redraw needs.
        InvalidateBounds(view);
        DropPolygons();
    }
    view = moveView;
    if (moveView && point)
        HandlePolygonSelectToolOnMouseMove(moveView, point);
    ks::Cursor::SetCursor(CLassoTool::kCursorLasso);
    return true;
}

void CPolygonSelectTool::HandlePolygonSelectToolOnMouseMove(CSketchView* moveView, SPOINT* point)
{
    if (!moveView || !point)
        return;
    mousePoint = *point;
    SPOINT root = *point;
    TransformPointSymbolToRoot(moveView, &root);
    if (state == 2 && !polygons.empty()) {
        SRECT area;
        // The vertices' bounds go through the in-place matrix to match the root points. Adding
        // both the new and the previous pointer position covers the line to draw and the one to
        // erase.
        PolyBounds(&polygons.back(), &area);
        const MATRIX inPlace = moveView->GetInPlaceMatrix();
        MatrixTransformRect(&inPlace, &area, &area);
        RectUnionPoint(&root, &area);
        RectUnionPoint(&lastFeedbackPoint, &area);
        bounds = area;
        InvalidateBounds(moveView);
    }
    // Stored last, since the union above needs the previous position, and also while idle, so the
    // first segment starts from a current value.
    lastFeedbackPoint = root;
}

void CPolygonSelectTool::Draw(CDraw* draw)
{
    if (!draw || !view || polygons.empty() || polygons.back().nPoints == 0)
        return;
    CSketchView* active = GetActiveSketchView();
    if (active != view && (!active || active->GetDocument() != view->GetDocument()))
        return;
    const POLYGON& poly = polygons.back();
    const MATRIX inPlace = view->GetInPlaceMatrix();
    POLYGON outline;
    SPOINT p;
    // The outline runs from the pointer back through the vertices: with A, B, C placed it is
    // pointer, C, B, A, so the segment to the pointer follows the mouse.
    MatrixTransformPoint(&inPlace, &mousePoint, &p);
    PolyAddPoint(&outline, &p);
    for (int32_t i = poly.nPoints - 1; i >= 0; --i) {
        MatrixTransformPoint(&inPlace, &poly.points[i], &p);
        PolyAddPoint(&outline, &p);
    }
    PATH path;
    PathFromPolygon(&path, &outline);
    SHAPE_LINE line = LassoHairline(0xff000000u);
    draw->DrawPathPlain(&path, &line, nullptr, false);
    PathFree(&path);
}

void CPolygonSelectTool::FinishSelection(CSketchView* finishView, bool, bool add, bool)
{
    if (finishView) {
        InvalidateBounds(finishView);
        RectSetEmpty(&bounds);
    }
    if (finishView && state == 2) {
        // The polygons are taken out and the tool reset before the edit, so a redraw or a second
        // finish during it finds nothing left to process.
        std::vector<POLYGON> selected = std::move(polygons);
        DropPolygons();
        LassoTransaction(finishView, kEditLasso, [&] {
            if (add)
                finishView->MergeSelection(true, false);
            else
                finishView->SelectAll(false, false, true, nullptr, false);
            for (POLYGON& polygon : selected)
                CLassoTool::ProcessStroke(finishView, &polygon);
        });
        finishView->ClearSelProxy();
        finishView->UpdateHandles();
        finishView->InvalidateDocRect(nullptr, false, false);
    }
    // Also reached without a view, where the polygon is forgotten and nothing is selected.
    DropPolygons();
}

void CPolygonSelectTool::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // Other views may close without disturbing the polygon; losing this one clears the pointer
    // before it can dangle.
    if (message.view == view) {
        view = nullptr;
        DropPolygons();
    }
}


