// What is selected on the stage and the edits of the selection as a whole:
// select all or none, select by a marquee or lasso path, delete, lift
// selected parts of drawings into floaters and merge them back, and the
// fill the fill handles edit.
#include "SketchView/SketchView.h"

#include <algorithm>
#include <unordered_map>

#include "FontManagement/FontManagerBase.h"
#include "Geometry/Path.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLoops.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Geometry/BezierCurveList.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "Preferences/KSPreferences.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/PicText.h"
#include "orrin/Commands.h"
#include "AppFramework/SketchDocHistory.h"
#include "Geometry/ChangeClock.h"

namespace {

constexpr int kEditPlain = 1;
constexpr int kEditSelectAll = 10;
constexpr int kEditSelectNone = 11;
constexpr int kEditSelectionChange = 12;
constexpr int kEditUndefined = 13;
constexpr int kInside = 2;
constexpr int kTouching = 3;

bool IsDrawingObject(CPicObj* object)
{
    return object->GetCPicShapePtr() && !object->IsPicFrame() && object->GetObjectBits() != 0;
}

bool IsEditableText(CPicObj* object)
{
    auto* text = object->IsPicText() ? dynamic_cast<CPicText*>(object) : nullptr;
    return text && text->IsEditable();
}

// Selects or deselects the whole drawing of a shape object, recording its
// state first; nothing when a deselection finds nothing selected.
void SelectWholeShape(CPicShape* shape, bool select)
{
    if (!select && !ShapeHasSelection(&shape->shape))
        return;
    shape->SaveUndo();
    ShapeSelectAll(&shape->shape, select ? 1 : 0);
    shape->Invalidate(CPicObj::kInvalidateSelf);
}

// Under the Bezier handles a selection of a whole drawing takes its cubic
// curves along: a kept curve list has its curves invalidated and all of
// them (de)selected; with `rebuild` (or without a list) the list is made
// again from the drawing's edges.
void SelectWholeCurves(SHAPE* shape, bool select, bool rebuild)
{
    CBezierCurveList* list = shape->bezierList;
    if (!list || rebuild) {
        if (!list) {
            list = new CBezierCurveList;
            shape->bezierList = list;
        }
        list->shape = shape;
        list->InvalidateCurveList(0);
        list->RevalidateCurveList(0, shape, 0);
    } else {
        list->InvalidateEachBCPCurve(1);
    }
    ShapeBezierSelectAll(shape, select ? 1 : 0);
}

int WalkOptions(bool allLayers)
{
    return allLayers ? CViewParentIter::kAllFrames : 0;
}

// Every object answers a path comparison with the path's codes: 2 inside,
// 1 outside, 3 touching.
bool LiesInside(int compared)
{
    return compared == kInside;
}

bool SelectionToolCurrent()
{
    ViewTools* tools = GetViewTools();
    return tools && tools->IsActive(ViewTool::kSelection, false);
}

// The key object of the classic tween `span`, selected when it lies inside
// `path` (or touches it, with `touching`) where its in-between at the
// timeline's `frame` places it; null when it is not selected. A shape
// tween's in-between is a morph of no object, and a broken tween's the
// keyframe left as it is (neither selectable between its keyframes).
CPicObj* KeySelectedInBetween(CPicFrame* span, PATH* path, int frame, bool touching)
{
    CBetweenInfo* record = nullptr;
    if (span->GetSpanType() != CPicFrame::kClassicTween || !span->InBetween(frame - span->FrameNum(), record))
        return nullptr;
    CPicObj* key = span->GetKeyObject();
    if (!key || key->IsScreenObj())
        return nullptr;
    const int compared = span->PathCompare(path, frame, false);
    if (!LiesInside(compared) && !(compared == kTouching && touching))
        return nullptr;
    key->Select(true, false);
    return key;
}

} // namespace

// ---------------------------------------------------------------------------
// Queries

bool CSketchView::HasSelectionBetweenKeyframes()
{
    if (!PageObj() || ActiveText())
        return false;
    CViewParentIter iter(this, CViewParentIter::kAllSpanFrames);
    while (CPicShape* frame = iter.NextFrame()) {
        CPicFrame* key = frame->GetCPicFramePtr();
        // The keyframes the view edits are the ordinary walk's.
        if (!key || key->GetSpanType() == CPicFrame::kStatic || key->FrameNum() == iter.VisitedIndex() ||
            key->AllowBetweenFrameSelection())
            continue;
        for (CPicObj* object = key->GetFirstChild(); object; object = object->GetNext())
            if (object->IsSelected())
                return true;
    }
    return false;
}

bool CSketchView::HasSelection(int kindMask, bool allLayers)
{
    if (ActiveText())
        return false;
    if (const SelectionWalk* kept = KeptSelectionWalk(allLayers))
        return (kept->kinds & kindMask) != 0;
    return (WalkSelectionKinds(kindMask, allLayers) & kindMask) != 0;
}

CSketchView::SelectionWalkKey CSketchView::CurrentSelectionWalkKey()
{
    SelectionWalkKey key;
    key.clock = changeclock::Now();
    key.page = PageObj();
    key.group = m_groupLink.Get();
    key.editMultiple = EditMultiple();
    key.firstFrame = key.editMultiple ? FirstOnion() : ActiveFrame();
    key.lastFrame = key.editMultiple ? LastOnion() : ActiveFrame();
    key.playbackLocked = PlaybackLocked();
    key.playing = m_playing;
    return key;
}

CSketchView::SelectionWalk* CSketchView::KeptSelectionWalk(bool allLayers)
{
    if (orrin::uisupport::EnablementPass::Current() == 0)
        return nullptr;
    KeptSelection& kept = m_keptSelection[allLayers ? 1 : 0];
    const SelectionWalkKey key = CurrentSelectionWalkKey();
    if (!kept.valid || !(kept.key == key)) {
        kept.walk = SelectionWalk{};
        WalkSelectionKinds(0, allLayers, &kept.walk);
        kept.key = key;
        kept.valid = true;
    }
    return &kept.walk;
}

int CSketchView::WalkSelectionKinds(int stopKinds, bool allLayers, SelectionWalk* out)
{
    int kinds = 0;
    int drawingObjects = 0;
    CViewParentIter iter(this, WalkOptions(allLayers));
    while (CPicShape* frame = iter.NextFrame()) {
        if (ShapeHasSelection(&frame->shape)) {
            kinds |= kSelShapeOrDrawing | kSelShapeOrFloater;
            if (out) {
                ++out->count;
                if (!out->firstPartFrame)
                    out->firstPartFrame = frame;
            }
        }
        for (CPicObj* object = frame->GetFirstChild(); object && !(kinds & stopKinds); object = object->GetNext()) {
            if (IsEditableText(object))
                kinds |= kSelEditableText;
            if (out && object->IsFloater() && object->GetCPicShapePtr())
                out->floater = true;
            if (!object->IsSelected())
                continue;
            kinds |= kSelObject;
            if (out) {
                ++out->count;
                if (out->selectedChildren++ == 0)
                    out->firstSelectedChild = object;
                if (frame->IsPicFrame() && static_cast<CPicFrame*>(frame)->IsMotionObject())
                    out->childInMotionSpan = true;
                // Asked only while its answer can still change one of the two.
                const bool shape = object->IsPicShape() && object->GetCPicShapePtr();
                if ((!out->childBreaksApart || (shape && !out->shapeBreaksApart)) && object->BreakApartTest() != 0) {
                    out->childBreaksApart = true;
                    if (shape)
                        out->shapeBreaksApart = true;
                }
            }
            if (object->IsFloater())
                kinds |= kSelShapeOrDrawing | kSelShapeOrFloater;
            if (!IsDrawingObject(object))
                continue;
            kinds |= kSelShapeOrDrawing | kSelDrawingObject;
            if (object->GetEnvelope())
                kinds |= kSelEnvelope;
            if (!(object->GetFirstChild() && object->GetMultiPicObj()))
                kinds |= kSelDrawingObjectNotGroup;
            if (++drawingObjects >= 2)
                kinds |= kSelTwoDrawingObjects;
        }
        // A frame's selected motion path.
        if (CPicFrame* key = frame->GetCPicFramePtr())
            if (CMotionPathShape* path = key->GetMotionPathShape(); path && path->IsSelected()) {
                kinds |= kSelShapeOrDrawing | kSelMotionPath;
                if (out && out->selectedPaths++ == 0)
                    out->firstSelectedPath = path;
            }
        if (kinds & stopKinds)
            break;
    }
    if (out)
        out->kinds = kinds;
    return kinds;
}

bool CSketchView::DoesFloaterExist()
{
    if (const SelectionWalk* kept = KeptSelectionWalk(false))
        return kept->floater;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if (object->IsFloater() && object->GetCPicShapePtr())
                return true;
    return false;
}

CPicObj* CSketchView::GetSingleSelectedObject(bool countMotionPaths)
{
    if (const SelectionWalk* kept = KeptSelectionWalk(false)) {
        const int paths = countMotionPaths ? kept->selectedPaths : 0;
        if (kept->selectedChildren + paths != 1)
            return nullptr;
        return kept->selectedChildren ? kept->firstSelectedChild : kept->firstSelectedPath;
    }
    CPicObj* found = nullptr;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            if (!object->IsSelected())
                continue;
            if (found)
                return nullptr;
            found = object;
        }
        CPicFrame* key = countMotionPaths ? frame->GetCPicFramePtr() : nullptr;
        if (CMotionPathShape* path = key ? key->GetMotionPathShape() : nullptr; path && path->IsSelected()) {
            if (found)
                return nullptr;
            found = path;
        }
    }
    return found;
}

namespace {
bool keepsStageSelectionWalks = true;
bool keepsSelectionWalksThroughOwnMoves = true;
bool keepsSelectionWalksThroughPlaceChanges = true;

// Whether a walk kept under `kept` (with the clock's count of changes of
// places and sizes alone then, `keptPlace`) stands under `now`: the same
// key, or one whose clock moved only by such changes.
bool WalkStands(const SketchSelectionWalkKey& kept, std::uint64_t keptPlace, const SketchSelectionWalkKey& now)
{
    if (kept == now)
        return true;
    if (!keepsSelectionWalksThroughPlaceChanges)
        return false;
    SketchSelectionWalkKey was = kept;
    was.clock = now.clock;
    const std::uint64_t place = changeclock::PlaceNow();
    return was == now && now.clock > kept.clock && place >= keptPlace && now.clock - kept.clock == place - keptPlace;
}
bool liftRepaintsOnlyLiftedParts = true;
bool liftFindsPartsInKeptWalk = true;
std::uint64_t liftWalks = 0;
std::uint64_t stageSelectionWalks = 0;
} // namespace

void CSketchView::SetLiftFindsPartsInKeptWalk(bool on)
{
    liftFindsPartsInKeptWalk = on;
}

bool CSketchView::LiftFindsPartsInKeptWalk()
{
    return liftFindsPartsInKeptWalk;
}

std::uint64_t CSketchView::LiftWalks()
{
    return liftWalks;
}

const std::vector<CPicShape*>* CSketchView::KeptFramesWithSelectedParts()
{
    if (!liftFindsPartsInKeptWalk || !keepsStageSelectionWalks || !m_keptStageObjects.valid ||
        !(m_keptStageObjects.key == CurrentSelectionWalkKey()))
        return nullptr;
    return &m_keptStageObjects.partFrames;
}

bool CSketchView::HasSelectedDrawingParts()
{
    if (const std::vector<CPicShape*>* frames = KeptFramesWithSelectedParts())
        return !frames->empty();
    ++liftWalks;
    CViewParentIter drawings(this, 0);
    while (CPicShape* frame = drawings.NextFrame())
        if (ShapeHasSelection(&frame->shape))
            return true;
    return false;
}

void CSketchView::SetLiftRepaintsOnlyLiftedParts(bool on)
{
    liftRepaintsOnlyLiftedParts = on;
}

bool CSketchView::LiftRepaintsOnlyLiftedParts()
{
    return liftRepaintsOnlyLiftedParts;
}

void CSketchView::SetKeepsSelectionWalksThroughOwnMoves(bool on)
{
    keepsSelectionWalksThroughOwnMoves = on;
}

bool CSketchView::KeepsSelectionWalksThroughOwnMoves()
{
    return keepsSelectionWalksThroughOwnMoves;
}

void CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(bool on)
{
    keepsSelectionWalksThroughPlaceChanges = on;
}

bool CSketchView::KeepsSelectionWalksThroughPlaceChanges()
{
    return keepsSelectionWalksThroughPlaceChanges;
}

std::uint64_t CSketchView::StageSelectionWalks()
{
    return stageSelectionWalks;
}

CSketchView::OwnMove CSketchView::OwnMoveBegins()
{
    OwnMove move;
    move.clock = changeclock::Now();
    if (CSketchDoc* doc = GetDocument()) {
        move.undo = HistoryOf(*doc).GetCurrentUndo();
        move.redo = HistoryOf(*doc).GetCurrentRedo();
    }
    return move;
}

void CSketchView::KeepSelectionWalksThroughOwnMove(const OwnMove& before)
{
    if (!keepsSelectionWalksThroughOwnMoves || !keepsStageSelectionWalks)
        return;
    OwnMove after = OwnMoveBegins();
    after.clock = before.clock;
    if (after.undo != before.undo || after.redo != before.redo)
        return;
    const SelectionWalkKey now = CurrentSelectionWalkKey();
    auto stands = [&](const SelectionWalkKey& key) {
        SelectionWalkKey was = key;
        was.clock = now.clock;
        return key.clock == before.clock && was == now;
    };
    if (m_keptStageObjects.valid && stands(m_keptStageObjects.key)) {
        bool selected = true;
        for (CPicObj* object : m_keptStageObjects.objects)
            selected = selected && (object->IsPicFrame() ? ShapeHasSelection(&static_cast<CPicShape*>(object)->shape)
                                                          : object->IsSelected());
        if (selected) {
            m_keptStageObjects.key.clock = now.clock;
            m_keptStageObjects.place = changeclock::PlaceNow();
        }
    }
    // The marks are looked at again at the draw in any case.
    if (m_stageMarks.valid && stands(m_stageMarks.key)) {
        m_stageMarks.key.clock = now.clock;
        m_stageMarks.place = changeclock::PlaceNow();
    }
}

void CSketchView::SetKeepsStageSelectionWalks(bool on)
{
    keepsStageSelectionWalks = on;
}

bool CSketchView::KeepsStageSelectionWalks()
{
    return keepsStageSelectionWalks;
}

std::vector<CPicObj*> CSketchView::GetSelectedStageObjects()
{
    std::vector<CPicObj*> out;
    if (m_playing)
        return out;
    if (CPicObj* text = ActiveText()) {
        out.push_back(text);
        return out;
    }
    // A walk reads only what the key holds: while it stands, the last walk's
    // answer is this one's.
    SelectionWalkKey key;
    if (keepsStageSelectionWalks) {
        key = CurrentSelectionWalkKey();
        if (m_keptStageObjects.valid && WalkStands(m_keptStageObjects.key, m_keptStageObjects.place, key))
            return m_keptStageObjects.objects;
    }
    ++stageSelectionWalks;
    std::vector<CPicShape*> partFrames;
    CViewParentIter iter(this, CViewParentIter::kReverse);
    while (CPicShape* frame = iter.NextFrame()) {
        for (CPicObj* object = frame->GetLastChild(); object; object = object->GetPrev())
            if (object->IsSelected())
                out.push_back(object);
        if (ShapeHasSelection(&frame->shape)) {
            out.push_back(frame);
            partFrames.push_back(frame);
        }
    }
    if (keepsStageSelectionWalks) {
        m_keptStageObjects.valid = true;
        m_keptStageObjects.key = key;
        m_keptStageObjects.place = changeclock::PlaceNow();
        m_keptStageObjects.objects = out;
        std::reverse(partFrames.begin(), partFrames.end());
        m_keptStageObjects.partFrames = std::move(partFrames);
    }
    return out;
}

void CSketchView::GetSelectedStageObjectsBU(std::vector<CPicObj*>& out)
{
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if (object->IsSelected())
                out.push_back(object);
}

namespace {
// A mark of which parts of a shape are selected: its edges with their style
// words, which carry the selection bits (0 when nothing is selected).
std::uint64_t ShapeSelectionMark(SHAPE* shape)
{
    if (!ShapeHasSelection(shape))
        return 0;
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        mix(reinterpret_cast<std::uintptr_t>(e));
        mix(e->line);
        mix(e->half[0].fill);
        mix(e->half[1].fill);
    }
    return h | 1;
}
} // namespace

bool CSketchView::SelectionDrawsOnStage(IStagePlayer* player)
{
    if (!player || !player->DrawsSelections())
        return CountSelectedObjects() == 0;
    if (player->DrawsEverySelection())
        return true;
    for (CPicObj* object : GetSelectedStageObjects()) {
        if (object->IsPicFrame() || object->IsPicText() || object->IsPicBitmap() || object->IsPicVideoStream())
            continue;
        // A rich text container: its box is framed on the stage. Any other
        // script-backed object too, round its box, with its 3D axes when it
        // is placed in 3D; only the stage draws what its script shows.
        if (object->IsPicASObj())
            continue;
        // An instance is framed where the renderer frames it: at a tween's
        // in-between placement, turned or skewed with it, and round where
        // a 3D one is drawn.
        if (object->IsPicSymbol())
            continue;
        // A compiled clip: framed round its box with its marks, as the
        // renderer frames it, over the movie it plays on the stage.
        if (object->IsPicSwf())
            continue;
        if (object->GetCPicShapePtr() && (object->IsFloater() || IsDrawingObject(object)))
            continue;
        // A group, upright, turned or skewed, and one holding instances
        // placed in 3D: the stage frames it along its sides as the renderer
        // does.
        if (CPicShape* group = object->GetCPicShapePtr(); group && group->IsGroup())
            continue;
        return false;
    }
    return true;
}

namespace {
bool keepsRendererMarks = true;
} // namespace

void CSketchView::SetKeepsRendererMarks(bool on)
{
    keepsRendererMarks = on;
}

bool CSketchView::KeepsRendererMarks()
{
    return keepsRendererMarks;
}

void CSketchView::PrepareRendererDraw()
{
    // Marking is idempotent: with the same selection and the marks as the
    // last draw left them, a walk would leave them as they are.
    SelectionWalkKey key;
    if (keepsRendererMarks) {
        key = CurrentSelectionWalkKey();
        const RendererMarks& last = m_rendererMarks;
        if (last.valid && last.key == key && last.text == ActiveText() && last.marks == m_stageSelection)
            return;
    }
    // Marked as shown with parts no mark names, so that the next stage
    // draw hands each of them to the player.
    if (!m_stageSelection.empty() || CountSelectedObjects() != 0) {
        std::unordered_map<const CPicObj*, std::uint64_t> marks(m_stageSelection.begin(), m_stageSelection.end());
        for (CPicObj* object : GetSelectedStageObjects())
            marks[object] = ~std::uint64_t{0};
        m_stageSelection.assign(marks.begin(), marks.end());
    }
    m_rendererMarks.valid = keepsRendererMarks;
    if (keepsRendererMarks) {
        m_rendererMarks.key = key;
        m_rendererMarks.text = ActiveText();
        m_rendererMarks.marks = m_stageSelection;
    }
}

void CSketchView::PrepareStageDraw(IStagePlayer* player)
{
    if (!player)
        return;
    std::vector<std::pair<const CPicObj*, std::uint64_t>> now;
    std::vector<bool> frames;
    auto markOf = [](CPicObj* object) {
        std::uint64_t mark = object->IsSelected() ? 1 : 0;
        if (CPicShape* shape = object->GetCPicShapePtr(); shape && mark)
            mark |= ShapeSelectionMark(&shape->shape);
        return mark;
    };
    SelectionWalkKey key;
    if (keepsStageSelectionWalks) {
        key = CurrentSelectionWalkKey();
        // With the selection as the last stage draw saw it and the marks as
        // it left them, the objects a walk would mark are those it marked:
        // only their marks are looked at again, in the same order. Objects
        // moved or reshaped since leave what is selected as it was.
        const StageMarks& last = m_stageMarks;
        if (last.valid && WalkStands(last.key, last.place, key) && last.marks == m_stageSelection) {
            for (std::size_t i = 0; i < last.marks.size(); ++i) {
                auto* object = const_cast<CPicObj*>(last.marks[i].first);
                const std::uint64_t mark =
                    last.frames[i] ? ShapeSelectionMark(&static_cast<CPicShape*>(object)->shape) : markOf(object);
                if (mark != last.marks[i].second)
                    player->CacheChangedObjects(object);
                if (mark) {
                    now.emplace_back(object, mark);
                    frames.push_back(last.frames[i]);
                }
            }
            m_stageSelection = std::move(now);
            m_stageMarks.marks = m_stageSelection;
            m_stageMarks.frames = std::move(frames);
            return;
        }
    }
    const std::unordered_map<const CPicObj*, std::uint64_t> before(m_stageSelection.begin(), m_stageSelection.end());
    // An object the stage drew selected between two views' draws (framed as
    // it was drawn) shows its selection here though no draw saw it selected.
    CStagePlayerView* self = this;
    auto showsSelection = [self](const CPicObj* object) {
        for (const auto& [parent, display] : object->StageDisplays())
            if (display && display->View() == self && display->ShowsSelection())
                return true;
        return false;
    };
    auto look = [&](CPicObj* object, std::uint64_t mark, bool frame) {
        const auto it = before.find(object);
        const std::uint64_t was = it == before.end() ? 0 : it->second;
        if (mark != was || (!mark && it == before.end() && showsSelection(object)))
            player->CacheChangedObjects(object);
        if (mark) {
            now.emplace_back(object, mark);
            frames.push_back(frame);
        }
    };
    // Only the frames the view shows: an object left behind elsewhere is
    // never looked at through its old address. They include the keyframes
    // whose tweens span the frame: their objects can be selected there (a
    // group or instance left after an edit in place at an in-between).
    ++stageSelectionWalks;
    CViewParentIter iter(this, CViewParentIter::kAllSpanFrames);
    while (CPicShape* frame = iter.NextFrame()) {
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            if (!object->IsSelected() && before.empty() && !showsSelection(object))
                continue;
            look(object, markOf(object), false);
        }
        look(frame, ShapeSelectionMark(&frame->shape), true);
    }
    m_stageSelection = std::move(now);
    m_stageMarks.valid = keepsStageSelectionWalks;
    if (keepsStageSelectionWalks) {
        m_stageMarks.key = key;
        m_stageMarks.place = changeclock::PlaceNow();
        m_stageMarks.marks = m_stageSelection;
        m_stageMarks.frames = std::move(frames);
    }
}

namespace {
// The anchors and handles of the curves of `list` that are selected or have
// a selected point, mapped by `m` (null: as they are).
void AddCurveSelectionBounds(const CBezierCurveList* list, const MATRIX* m, SRECT* out)
{
    if (!list)
        return;
    for (CBezierCurveDef* curve : list->curves) {
        bool selected = curve->IsCurveSelected();
        for (int i = 0; i < curve->bcpCount && i < 4 && !selected; ++i)
            selected = curve->IsCurveBCPSelected(i);
        if (!selected)
            continue;
        for (int i = 0; i < curve->bcpCount && i < 4; ++i) {
            SPOINT p = curve->bcps[i].pt;
            if (m)
                MatrixTransformPoint(m, &p, &p);
            RectUnionPoint(&p, out);
        }
    }
}
}  // namespace

void CSketchView::BezierSelectionBounds(SRECT* out)
{
    RectSetEmpty(out);
    CPicObj* dest = DestParent(false, true);
    CPicShape* shape = dest ? dest->GetCPicShapePtr() : nullptr;
    if (!shape)
        return;
    AddCurveSelectionBounds(shape->shape.bezierList, nullptr, out);
    for (CPicObj* child = shape->GetFirstChild(); child; child = child->GetNext()) {
        CPicShape* group = child->GetMultiPicObj() ? child->GetCPicShapePtr() : nullptr;
        if (!group)
            continue;
        MATRIX m;
        group->GetMatrix(&m);
        AddCurveSelectionBounds(group->shape.bezierList, &m, out);
    }
    if (!RectIsEmpty(out))
        RectInset(-10 * GetDevicePixelSize(), out);
}

bool CSketchView::HasDifferentFontsSelection(bool& sameFamily, int styleMask, bool& allHaveStyle)
{
    sameFamily = true;
    allHaveStyle = true;
    // Classic text, or a rich text container (whose style the live stage
    // reports, all selected containers together).
    auto asText = [](CPicObj* object) -> ITextBehavior* {
        if (!object || !(object->IsPicText() || object->IsPicVeldsparText()))
            return nullptr;
        return dynamic_cast<ITextBehavior*>(object);
    };
    auto styleOf = [&](ITextBehavior* text, CTextStyle& style, bool selectionOnly) -> uint32_t {
        CPicObj* object = text->GetPicObj();
        if (object && object->IsPicVeldsparText())
            return GetFastSelectionTextStyle(text, style);
        return text->GetStyle(&style, selectionOnly);
    };
    ITextBehavior* single = asText(ActiveText());
    if (!ActiveText()) {
        FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
        int texts = 0;
        CTextStyle first;
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            for (CPicObj* object = frame->GetFirstChild(); object && (sameFamily || allHaveStyle);
                 object = object->GetNext()) {
                ITextBehavior* text = object->IsSelected() ? asText(object) : nullptr;
                if (!text)
                    continue;
                CTextStyle style;
                styleOf(text, style, false);
                const FRFontRef font = fonts && style.fontKey ? fonts->GetFontStyleRefFromMenuID(style.fontKey)
                                                              : FRFontRef();
                const int bits = font ? font->GetStyle() : 0;
                if ((bits & styleMask) != styleMask)
                    allHaveStyle = false;
                if (texts == 0)
                    first = style;
                else if (fonts && first.fontKey && style.fontKey &&
                         fonts->GetFamilyName(first.fontKey) != fonts->GetFamilyName(style.fontKey))
                    sameFamily = false;
                single = text;
                ++texts;
            }
        }
        if (texts == 0)
            return false;
        if (texts > 1)
            return sameFamily ? !allHaveStyle : true;
    }
    if (!single)
        return false;
    // One text: whether its (selected) characters mix font families.
    CTextStyle style;
    const uint32_t same = styleOf(single, style, ActiveText() != nullptr);
    return (same & CTextStyle::kFamilyName) == 0;
}


void CSketchView::SelectionRawBounds(SRECT* out)
{
    if (m_handleMode == 12) {
        BezierSelectionBounds(out);
        return;
    }
    RectSetEmpty(out);
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        SRECT inFrame;
        RectSetEmpty(&inFrame);
        MATRIX toFrame;
        const bool mapped = !MatrixIsIdentity(&frame->matrix);
        if (mapped)
            MatrixInvert(&frame->matrix, &toFrame);
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            if (!object->IsSelected())
                continue;
            // Placed by the object's matrix.
            const SRECT raw = RawBoundsUnderMatrix(object);
            MATRIX m;
            object->GetMatrix(&m);
            if (mapped)
                MatrixConcat(&m, &toFrame, &m);
            SRECT r;
            MatrixTransformRect(&m, &raw, &r);
            RectUnion(&inFrame, &r, &inFrame);
        }
        const SRECT parts = SelectedShapeBounds(&frame->shape);
        RectUnion(&inFrame, &parts, &inFrame);
        RectUnion(out, &inFrame, out);
    }
}

void CSketchView::GetSelectedObjectList(std::vector<CPicObj*>& objects2D, std::vector<CPicObj*>& objects3D,
                                        SRGB& highlight, bool withTweenTargets)
{
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        // A selected motion path, and with `withTweenTargets` its target.
        CPicFrame* key = frame->GetCPicFramePtr();
        CMotionPathShape* path = key ? key->GetMotionPathShape() : nullptr;
        const bool pathSelected = path && path->IsSelected();
        if (pathSelected)
            objects2D.push_back(path);
        for (CPicObj* object = frame->GetLastChild(); object; object = object->GetPrev()) {
            if (!object->IsSelected() && !(withTweenTargets && pathSelected))
                continue;
            if (object->HasMatrix3D()) {
                objects3D.push_back(object);
                highlight.all = object->GetHiliteColor();
            } else {
                objects2D.push_back(object);
            }
        }
    }
}

bool CSketchView::HasBezierSelection()
{
    ViewTools* tools = GetViewTools();
    if (ActiveText() || !tools ||
        !(tools->IsActive(ViewTool::kSubselection, false) || tools->IsActive(ViewTool::kPen, false)))
        return false;
    // The curve lists' writers tick the change clock too, so the answer is
    // kept with the walk.
    if (SelectionWalk* kept = KeptSelectionWalk(false)) {
        if (kept->curvesSelected < 0)
            kept->curvesSelected = WalkCurveSelection() ? 1 : 0;
        return kept->curvesSelected != 0;
    }
    return WalkCurveSelection();
}

bool CSketchView::WalkCurveSelection()
{
    auto selectedCurves = [](CPicShape* shape) { return shape->shape.bezierList && shape->shape.bezierList->AreAnyCurvesSelected(); };
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        if (selectedCurves(frame))
            return true;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (CPicShape* shape = child->GetMultiPicObj() ? child->GetCPicShapePtr() : nullptr; shape && selectedCurves(shape))
                return true;
    }
    return false;
}

TVectorOfPicFrame CSketchView::GetSelectedFrames(bool byType, uint8_t frameType)
{
    TVectorOfPicFrame frames;
    if (CFrameSelectionList* list = GetFrameSelectionList())
        list->GetSelectedFrames(frames, byType, frameType);
    return frames;
}

TVectorOfPicFrame CSketchView::GetSelectedMotionObjFrames()
{
    return GetSelectedFrames(true, CPicFrame::kMotionSpan);
}

CPicFrame* CSketchView::GetSingleSelectedMotionObjFrame(bool* exactSpan)
{
    CFrameSelectionList* list = GetFrameSelectionList();
    return list ? list->GetSingleSelectedMotionObjFrame(exactSpan) : nullptr;
}

void CSketchView::ClearMarked()
{
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            object->SetMarked(false);
}

void CSketchView::DeselectMotionTweenPairs()
{
    // A motion tween span's path and its object are not selected together.
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        CPicFrame* key = frame->GetCPicFramePtr();
        CMotionPathShape* path = key && key->IsMotionObject() ? key->GetMotionPathShape() : nullptr;
        if (!path || !path->IsSelected())
            continue;
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if (object->IsSelected()) {
                path->Select(false, false);
                break;
            }
    }
}

// ---------------------------------------------------------------------------
// Edits

void CSketchView::MergeSelection(bool changeSelection, bool allLayers)
{
    if (!m_page)
        return;
    const TransactionDescriptor descriptor(changeSelection ? kEditSelectionChange : kEditUndefined);
    RunAsUndoStep(m_page, descriptor, [&] {
        CViewParentIter iter(this, WalkOptions(allLayers));
        while (CPicShape* frame = iter.NextFrame()) {
            bool floaters = false;
            for (CPicObj* object = frame->GetFirstChild(); object && !floaters; object = object->GetNext())
                floaters = object->IsFloater() && object->GetCPicShapePtr();
            if (floaters)
                frame->MergeChildren(true);
        }
    });
}

void CSketchView::SelectAll(bool select, bool skipText, bool merge, CPicObj* except, bool allLayers)
{
    if (!m_page || !PageObj())
        return;
    const bool curves = CurveHandlesShown();
    // Deselecting also reaches objects selected in keyframes that span the
    // active frame without starting there.
    const bool between = !select && HasSelectionBetweenKeyframes();
    if (!select && !curves && !between && !HasSelection(kSelShapeOrDrawing | kSelObject, false))
        return;
    const int type = !merge ? kEditUndefined : (select ? kEditSelectAll : kEditSelectNone);
    m_editFillIndex = 0;
    m_editLineIndex = 0;
    RunAsUndoStep(m_page, TransactionDescriptor(type), [&] {
        if (!select)
            MergeSelection(merge, false);
        CViewParentIter iter(this, WalkOptions(allLayers) | (between ? CViewParentIter::kAllSpanFrames : 0));
        while (CPicShape* frame = iter.NextFrame()) {
            bool floaterMet = false;
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
                if (skipText && object->IsPicText())
                    continue;
                if (object == except)
                    continue;
                object->Select(select, false);
                CPicShape* shape = object->GetCPicShapePtr();
                if (shape && (object->IsFloater() || IsDrawingObject(object))) {
                    SelectWholeShape(shape, select);
                    if (curves)
                        SelectWholeCurves(&shape->shape, select, !object->IsFloater() && !shape->shape.bezierList);
                    floaterMet = floaterMet || object->IsFloater();
                }
            }
            // The frame's motion path, when its state differs.
            if (CPicFrame* key = frame->GetCPicFramePtr())
                if (CMotionPathShape* path = key->GetMotionPathShape(); path && path->IsSelected() != select) {
                    path->Select(select, false);
                    if (curves && path->shape.bezierList)
                        path->shape.bezierList->SelectAllCurveSegments(select ? 1 : 0);
                }
            SelectWholeShape(frame, select);
            if (curves)
                SelectWholeCurves(&frame->shape, select, floaterMet);
        }
        // A selection that cannot be distorted or enveloped leaves those
        // modes for free transform.
        if (select && ((m_handleMode == 9 && !CanEnvelopeSelection(nullptr)) ||
                       (m_handleMode == 8 && !CanDistortSelection(nullptr))))
            SetMode(7);
    });
    if (curves) {
        // Deselecting under the pen tool ends the path it has open.
        ViewTools* tools = GetViewTools();
        if (!select && tools && tools->IsActive(ViewTool::kPen, false))
            tools->EndPenPath();
        InvalidateDocRect(nullptr, false, false);
    }
    if (m_hideEdges)
        m_hideEdges = false;
    ViewTools* tools = GetViewTools();
    if (tools && tools->Setting(ViewToolSetting::kNormalEditFill) && SelectionToolCurrent())
        ResetEditFillFromSelection(nullptr);
}

void CSketchView::DeselectAll()
{
    // Keyframes spanning the active frame too: an object selected at an
    // in-between frame is deselected with the rest.
    CViewParentIter iter(this, CViewParentIter::kVisibleLayers | CViewParentIter::kAllSpanFrames);
    bool atInBetween = false;
    while (CPicShape* frame = iter.NextFrame()) {
        CPicFrame* span = frame->GetCPicFramePtr();
        const bool between = span && span->FrameNum() != iter.VisitedIndex();
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            if (object->IsSelected()) {
                object->Select(false, false);
                atInBetween = atInBetween || between;
            }
            CPicShape* shape = object->GetCPicShapePtr();
            if (shape && (object->IsFloater() || IsDrawingObject(object)))
                SelectWholeShape(shape, false);
        }
        // The frame's own drawing loses its selected strokes and fills too.
        SelectWholeShape(frame, false);
    }
    // An object deselected at an in-between is drawn, with its frame, where
    // the in-between places it, away from the area its keyframe repaints:
    // the view is repainted whole.
    if (atInBetween)
        InvalidateDocRect(nullptr, false, false);
}

void CSketchView::SelectArea(PATH* path, bool contactSensitive, bool allLayers, bool keepMotionPaths)
{
    if (!m_page || !path)
        return;
    ViewTools* tools = GetViewTools();
    const bool touching = contactSensitive && tools && tools->Setting(ViewToolSetting::kContactSensitiveSelection);
    RunAsUndoStep(m_page, TransactionDescriptor(kEditSelectionChange), [&] {
        MergeSelection(true, allLayers);
        PathCacheTree(path);
        // Clips placed in 3D inside a clip edited in place are projected
        // through its placement on the page.
        const HitsPlacedThrough inPlace(GetInPlaceMatrix());
        // At the active frame a classic tween's in-between shows its key
        // object where the in-between places it: the walk visits that span
        // too, and the key is compared there, as a click finds it.
        const bool inBetweens = !allLayers && !EditMultiple();
        CViewParentIter iter(this, WalkOptions(allLayers) | (inBetweens ? CViewParentIter::kAllSpanFrames : 0));
        while (CPicShape* frame = iter.NextFrame()) {
            const int local = frame->CalcLocalFrameNum(iter.VisitedIndex());
            if (CPicFrame* span = frame->GetCPicFramePtr(); span && span->FrameNum() != iter.VisitedIndex() &&
                                                           span->GetSpanType() != CPicFrame::kStatic &&
                                                           !span->AllowBetweenFrameSelection()) {
                CPicObj* key = KeySelectedInBetween(span, path, span->FrameNum() + local, touching);
                if (IStagePlayer* player = key && key->HasMatrix3D() ? GetStagePlayer(false) : nullptr) {
                    player->SetSelected3D(true);
                    m_refresh = true;
                }
                continue;
            }
            bool selectedHere = false;
            // A motion tween span's target is compared where the span shows
            // it at the frame, as a click finds it.
            CPicFrame* span = frame->GetCPicFramePtr();
            CPicObj* moved = span && span->GetSpanType() == CPicFrame::kMotionSpan && local > 0 && !EditMultiple()
                                 ? span->GetKeyObject()
                                 : nullptr;
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
                if (object->IsScreenObj())
                    continue;
                const int compared = object == moved ? span->PathCompare(path, span->FrameNum() + local, false)
                                                     : object->PathCompare(path, local, EditMultiple());
                if (LiesInside(compared) || (compared == kTouching && touching)) {
                    object->Select(true, false);
                    selectedHere = true;
                    // The live stage shows a selected 3D object with its 3D handles.
                    if (IStagePlayer* player = object->HasMatrix3D() ? GetStagePlayer(false) : nullptr) {
                        player->SetSelected3D(true);
                        m_refresh = true;
                    }
                }
            }
            frame->SaveUndo();
            ShapeSelectArea(&frame->shape, path);
            frame->Invalidate(CPicObj::kInvalidateSelf);
            // The frame's motion path, where it shows.
            CPicFrame* key = frame->GetCPicFramePtr();
            CMotionPathShape* motionPath = key ? key->GetMotionPathShape() : nullptr;
            if (motionPath && (!selectedHere || keepMotionPaths) && key->GetKeyObject()) {
                CPicLayer* layer = key->Layer();
                const bool shown =
                    kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Always Show Motion Paths", 0) != 0 ||
                    (layer && PageObj() && PageObj()->GetCurrentLayer() == layer);
                const int compared = shown ? motionPath->PathCompare(path, local, EditMultiple()) : 0;
                if (LiesInside(compared) || (compared == kTouching && touching))
                    motionPath->Select(true, false);
            }
        }
        PathFlushTree(path);
        // The parts of shapes selected above do not tell the page.
        m_page->SetSelectionChangedNotificationState();
    });
    m_hideEdges = false;
}

void CSketchView::DeleteSelection(bool includeLockedLayers)
{
    if (!m_page)
        return;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditPlain), [&] {
        if (CPicObj* text = ActiveText()) {
            if (auto* picText = dynamic_cast<CPicText*>(text))
                picText->ClearSelection();
            return;
        }
        SetTimelineHasFocus(false, false);
        TVectorOfPicObj doomed;
        CViewParentIter iter(this, includeLockedLayers ? CViewParentIter::kVisibleLayers : 0);
        while (CPicShape* frame = iter.NextFrame()) {
            for (CPicObj* object = frame->GetLastChild(); object; object = object->GetPrev())
                if (object->IsSelected())
                    doomed.push_back(object);
            // A selected motion path: the span loses its path; a deleted
            // target takes the path shape along.
            if (CPicFrame* key = frame->GetCPicFramePtr()) {
                if (CMotionPathShape* path = key->GetMotionPathShape(); path && path->IsSelected())
                    key->DeleteMotionPath();
                else if (key->IsMotionObject() && key->GetKeyObject() && key->GetKeyObject()->IsSelected())
                    key->ClearMotionPathShape();
            }
            if (ShapeHasSelection(&frame->shape)) {
                frame->SaveUndo();
                ShapeClearSelected(&frame->shape);
                frame->Invalidate(CPicObj::kInvalidateSelf);
            }
        }
        if (!doomed.empty()) {
            ChangedConnectionTracker tracker;
            ConnectionInitiator::FixConnections(&doomed, &tracker);
        }
        for (CPicObj* object : doomed)
            object->Clear();
    });
    ResetEditFillFromSelection(nullptr);
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::ExtractSelection(bool refreshStage, std::vector<CPicShape*>* out, bool allLayers)
{
    if (!m_page)
        return;
    std::vector<CPicShape*> lifts;
    // The drawings told to change only where their lifted parts were: each
    // had nothing pending before, and its edits here change it only there.
    // The live stage hears of it until the lift is shown.
    IStagePlayer* stagePlayer = GetStagePlayer(false);
    std::vector<CPicShape*> within;
    struct EndChangeAreas {
        IStagePlayer* player;
        std::vector<CPicShape*>& frames;
        ~EndChangeAreas()
        {
            if (player)
                for (CPicShape* frame : frames)
                    player->ChangesWithin(frame, nullptr);
        }
    } endChangeAreas{stagePlayer, within};
    // The frames to lift from, as the kept walk found them while it stands
    // (taken before the first edit moves the clock).
    std::vector<CPicShape*> kept;
    const std::vector<CPicShape*>* keptFrames = !out && !allLayers ? KeptFramesWithSelectedParts() : nullptr;
    if (keptFrames)
        kept = *keptFrames;
    else
        ++liftWalks;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditUndefined), [&] {
        CViewParentIter iter(this, WalkOptions(allLayers));
        std::size_t next = 0;
        auto nextFrame = [&]() -> CPicShape* {
            if (!keptFrames)
                return iter.NextFrame();
            return next < kept.size() ? kept[next++] : nullptr;
        };
        while (CPicShape* frame = nextFrame()) {
            if (!ShapeHasSelection(&frame->shape))
                continue;
            const bool quiet = LiftRepaintsOnlyLiftedParts() && !(frame->GetStateBits() & CPicObj::kSelfChanged);
            // The lifted parts stay where the frame's own drawing lies: under
            // every object of the frame, as they are drawn, saved and
            // published once merged back.
            auto* lifted = new CPicShape;
            frame->AddChild(lifted, CPicObj::kFirst);
            lifted->Select(true, false);
            lifted->SetFloater(true);
            lifted->matrix = frame->matrix;
            ShapeExtractSelected(&frame->shape, &lifted->shape);
            if (!out) {
                frame->SaveUndo();
                ShapeClearSelected(&frame->shape);
                ShapeSelectAll(&frame->shape, 0);
                ShapeSimplify(&frame->shape);
                frame->Invalidate(CPicObj::kInvalidateSelf);
                if (quiet) {
                    const SRECT area = frame->PendingEditArea();
                    if (!RectIsEmpty(&area)) {
                        frame->InvalidateWithin(area);
                        if (stagePlayer)
                            stagePlayer->ChangesWithin(frame, &area);
                        within.push_back(frame);
                    }
                }
            }
            ShapeSimplify(&lifted->shape);
            if (lifted->shape.nEdges == 0) {
                lifted->Clear();
                continue;
            }
            lifted->Invalidate(CPicObj::kInvalidateSelf);
            lifts.push_back(lifted);
            if (out)
                out->push_back(lifted);
        }
    });
    // The stage shows the lifted parts as objects of their own before the
    // caller moves them there, hatched as the selected parts they were.
    IStagePlayer* player = refreshStage && !lifts.empty() ? GetStagePlayer(false) : nullptr;
    if (!player)
        return;
    player->ForceRefresh(false);
    for (CPicShape* lifted : lifts) {
        for (StageDisplayObject* display : lifted->StageDisplayList())
            display->SetFlag(StageDisplayObject::kFloaterHighlight, true);
        lifted->UpdateSelf(player);
    }
    player->ForceRefresh(false);
}

void CSketchView::ResetEditFillFromSelection(const SPOINT* point)
{
    ViewTools* tools = GetViewTools();
    const bool quietTool = tools && (tools->IsActive(ViewTool::kSelection, false) ||
                                     tools->IsActive(ViewTool::kFreeTransform, false) ||
                                     tools->IsActive(ViewTool::kPencil, false));
    if (quietTool && !tools->Setting(ViewToolSetting::kNormalEditFill))
        return;
    // The one gradient or bitmap fill among the selected parts: the fill
    // of one selected filled contour, or the fill of the stroke of one
    // contour's selected edges (all of one line style).
    const int32_t stamp = ++shapeTime;
    int filled = 0;
    SHAPE_CONTOUR* fillCandidate = nullptr;
    CPicShape* fillShape = nullptr;
    int strokes = 0;
    SHAPE_CONTOUR* strokeContour = nullptr;
    SHAPE_EDGE* strokeEdge = nullptr;
    CPicShape* strokeShape = nullptr;
    uint16_t strokeLine = 0;
    // False when selected edges carry two different line styles.
    auto visit = [&](CPicShape* object) {
        SHAPE* shape = &object->shape;
        if (!ShapeHasSelection(shape)) {
            if (object->IsSelected() && !object->IsPicFrame() && m_editFillIndex == 0)
                EditFill(object, 1, nullptr, nullptr);
            return true;
        }
        // Whether a selected edge (or, without a line, one beside a
        // selected fill) has a fill on either side: only then does a
        // selected filled contour of this shape count.
        bool fillBeside = false;
        QTREE_ITER edges;
        QTreeIterInit(&edges, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&edges)) {
            const uint16_t sides = edge->half[0].fill | edge->half[1].fill;
            const bool selected = ShapeEdgeSelected(edge) ||
                                  ((edge->line & styleIndexMask) == 0 && (sides & styleSelectBit));
            if (selected && (sides & styleIndexMask)) {
                fillBeside = true;
                break;
            }
        }
        ShapeBuildContours(shape);
        SHAPE_CONTOUR_ITER contours;
        ShapeContourIterInit(&contours, shape);
        while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&contours)) {
            if ((contour->fill & styleSelectBit) && (contour->flags & SHAPE_CONTOUR::contourEnclosesFill)) {
                if (fillBeside && contour != fillCandidate) {
                    ++filled;
                    fillCandidate = contour;
                    fillShape = object;
                }
                continue;
            }
            SHAPE_EDGE* last = nullptr;
            SHAPE_EDGE_HALF* half = contour->firstHalf;
            for (int32_t n = 0; half && n < contour->nHalves; ++n, half = ShapeLoopNext(half)) {
                SHAPE_EDGE* edge = HalfEdge(half);
                if (edge->half[0].visit == stamp)
                    continue;
                edge->half[0].visit = stamp;
                edge->half[1].visit = stamp;
                const uint16_t line = edge->line & styleIndexMask;
                if (!line || !ShapeEdgeLineSelected(edge))
                    continue;
                if (strokeLine && line != strokeLine)
                    return false;
                strokeLine = line;
                last = edge;
            }
            if (last) {
                if (contour != strokeContour)
                    ++strokes;
                strokeContour = contour;
                strokeEdge = last;
                strokeShape = object;
            }
        }
        return true;
    };
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        bool single = visit(frame);
        for (CPicObj* child = frame->GetFirstChild(); child && single; child = child->GetNext())
            if (CPicShape* shape = child->IsPicShape() ? child->GetCPicShapePtr() : nullptr)
                single = visit(shape);
        if (!single) {
            EditFill(nullptr, 0, nullptr, nullptr);
            return;
        }
    }
    if (filled == 1 && strokes == 0) {
        if (m_handleMode == 0)
            fillShape->Invalidate(CPicObj::kInvalidateSelf);
        EditFill(fillShape, fillCandidate->fill & styleIndexMask, point, nullptr);
    } else if (strokes == 1 && filled == 0) {
        if (m_handleMode == 0)
            strokeShape->Invalidate(CPicObj::kInvalidateSelf);
        // A solid stroke ends fill editing.
        EditFill(strokeShape, 0, point, strokeEdge);
    } else if (m_handleMode == 11) {
        EditFill(nullptr, 0, nullptr, nullptr);
    }
}
