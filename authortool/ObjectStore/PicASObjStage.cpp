// Script-backed objects on the live stage: the preview (the script object
// the player runs for the object, and the object's host object), the
// display objects, and the host object's properties and methods.
#include <algorithm>

#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjLoadedDisplay.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/DrawShapeLines.h"

namespace {

// The script class of the display objects the stage-core movie draws a
// child into.
constexpr const char* kChildDisplayClass = "ZuzorArod.display.StageDisplayObject";

// A script-backed object named by the stage-core movie by its stage player
// id: looked up in the player's table of live objects, never cast from the
// value itself.
CPicASObj* ScriptObjectForId(IStagePlayer* player, std::int64_t id)
{
    if (id <= 0)
        return nullptr;
    CPicObj* object = player->GetMemoryManager().GetPicObjForStagePlayerID(id);
    return mivrel::DynamicDowncast<CPicASObj>(object);
}

// A turned or skewed object's selection frame runs along its box's sides,
// under the placement it is shown at; an upright one's round its placed
// box. One placed in 3D (no placement) is framed round where it is drawn:
// its selection bounds are that rectangle in the parent's space already,
// and are framed there as they are, not placed again under the object's
// own placement. A rich text container frames itself.
void FrameAlongSides(CPicASObj* object, StageDisplayObject* display, const MATRIX* placed)
{
    if (object->IsPicVeldsparText())
        return;
    if (!placed) {
        const MATRIX parents{fixed1, 0, 0, fixed1, 0, 0};
        display->SetSelectionFrame(&parents);
        return;
    }
    display->SetSelectionFrame(placed->b != 0 || placed->c != 0 ? placed : nullptr);
}

// The display objects as the preview takes them.
std::map<long long, StageDisplayObject*> PreviewInstances(const std::map<std::int64_t, StageDisplayObject*>& displays)
{
    return std::map<long long, StageDisplayObject*>(displays.begin(), displays.end());
}

}  // namespace

// ---------------------------------------------------------------------------
// Preview

std::int64_t CPicASObj::CallPreview(const char* name, long count, std::int64_t* arguments)
{
    if (!m_stagePreview.Initialized())
        return 0;
    std::vector<std::int64_t> named{m_stagePreview.WrapperAtom()};
    for (long i = 1; arguments && i <= count; ++i)
        named.push_back(arguments[i]);
    return m_stagePreview.Invoke(name, named);
}

void CPicASObj::PrepareForPlayer(IStagePlayer* player)
{
    if (!player || m_preview.Initialized())
        return;
    m_stagePreview.Initialize(player, this);
    if (m_stagePreview.Initialized())
        m_preview = Preview{player, m_stagePreview.PreviewObject(), m_stagePreview.WrapperAtom()};
}

void CPicASObj::ShutdownPreview()
{
    if (!m_preview.Initialized())
        return;
    m_stagePreview.Shutdown();
    m_preview = Preview{};
}

void CPicASObj::UpdateDataFromAS()
{
    if (!m_preview.Initialized())
        return;
    // No answer (or the null object) leaves the data as it is.
    const std::int64_t answer = CallPreview("getDataFromAS", 0, nullptr);
    if (!StagePreview::IsObject(m_preview.player, answer))
        return;
    SaveUndo();
    m_data = m_preview.player->AtomToString(answer);
}

bool CPicASObj::UpdatePreviewRawBounds(const SRECT& oldBox, std::int64_t flags)
{
    if (!m_preview.Initialized())
        return false;
    return m_stagePreview.updateRawBounds(m_box.xmax - m_box.xmin, m_box.ymax - m_box.ymin, oldBox.xmin, oldBox.ymin,
                                          oldBox.xmax - oldBox.xmin, oldBox.ymax - oldBox.ymin, static_cast<int>(flags),
                                          PreviewInstances(m_displayObjects));
}

// ---------------------------------------------------------------------------
// Display objects

StageDisplayObject* CPicASObj::PrimaryDisplayObject() const
{
    if (m_activeDisplay)
        return m_activeDisplay;
    return m_displayObjects.empty() ? nullptr : m_displayObjects.begin()->second;
}

void CPicASObj::ValidateConnectionsAfterChange(IStagePlayer* player)
{
    StageDisplayObject* display = PrimaryDisplayObject();
    if (!player || !display || !m_preview.Initialized() || m_preview.player != player)
        return;
    player->addInstanceToFinish(display->Atom(), m_preview.previewObject);
}

StageDisplayObject* CPicASObj::CreateDisplayObject(DrawContext* context)
{
    if (!context || !context->player)
        return nullptr;
    IStagePlayer* player = context->player;
    PrepareForPlayer(player);
    StageMemoryManager& memory = player->GetMemoryManager();
    // Without a preview the stage shows the placeholder, as the views do.
    const std::int64_t content = m_preview.Initialized()
                                     ? player->CreateASObject("kesto.display.Sprite", 0, nullptr)
                                     : memory.CreateExternalShape(this);
    const bool selectable = context->view && !(context->flags & 0x16);
    StageDisplayObject* display = memory.CreateStageDisplayLeaf(this, content, selectable);
    if (display) {
        if (StageDisplayObject*& slot = m_displayObjects[context->parentKey]; slot && slot != display) {
            m_placeholders.erase(slot);
            slot->Destroy();
        }
        m_displayObjects[context->parentKey] = display;
        if (!m_preview.Initialized())
            m_placeholders.insert(display);
    }
    return display;
}

void CPicASObj::LoadDisplayObject(StageDisplayObject* display, DrawContext* context)
{
    if (!display || !context)
        return;
    PrepareForPlayer(context->player);
    AddPreviewInstance(display);
    display->FrameNumber(context->frame);
    UpdateDisplayObject(display, context);
}

StageDisplayObject* CPicASObj::stageDrawImpl(DrawContext* ctx, bool)
{
    return PlaceLoadedDisplay(this, ctx);
}

bool CPicASObj::stagePlaceholderShape(SHAPE* out)
{
    if (!out)
        return false;
    PATH path;
    PlaceholderPath(&path);
    SHAPE_LINE black;
    PlaceholderLine(&black);
    CDrawShapeLines draw(out);
    draw.DrawPath(&path, &black, nullptr);
    PathFree(&path);
    return true;
}

void CPicASObj::UpdateDisplayObject(StageDisplayObject* display, DrawContext* context)
{
    if (!display)
        return;
    IStagePlayer* player = context && context->player ? context->player : display->Player();
    if (context)
        display->FrameNumber(context->frame);
    // The placeholder is built again for the box as it is now.
    if (m_placeholders.count(display))
        display->Shape().SetFlagsAndBounds(0, 0, BoxAtOrigin(), false, 0);
    const bool outlines = display->IsOutlineMode();
    auto applyLook = [&](const CObList* filters, const ColorTransformExtended* colour) {
        if (!player)
            return;
        if (outlines) {
            player->ClearFilters(display->Atom());
            player->ApplyOutlineColor(display->Atom(), context ? context->outlineColor : display->OutlineColor());
            return;
        }
        if (filters)
            player->ApplyFilters(display->Atom(), filters);
        else
            player->ClearFilters(display->Atom());
        if (colour && colour->m_kind != ColorTransformExtended::kNone)
            player->ApplyColorTransform(display->Atom(), *colour);
        else
            player->ClearColorTransform(display->Atom());
    };
    MATRIX m;
    GetMatrix(&m);
    const unsigned frame = static_cast<unsigned>(std::max(0L, display->FrameNumber()));
    MATRIX between;
    if (!(display->Flags() & kPlainPlacement) && BelongsToMotionObject() &&
        GetAnimationBetweenFrameMatrix(&between, frame, false)) {
        CObList* tweenFilters = nullptr;
        GetMotionObjGraphicEffectsList(tweenFilters, frame, false);
        ColorTransformExtended colour;
        const bool hasColour = GetMotionObjColorXformMatrix(&colour, frame, false);
        applyLook(tweenFilters, hasColour ? &colour : &GetColorEffect());
        MATRIX placed;
        MatrixConcat(&m, &between, &placed);
        Matrix3D placed3D;
        if (BelongsTo3DMotionObject() && GetAnimationXForm3DMatrix(&placed3D, frame, false, true)) {
            display->Transform(placed3D);
            FrameAlongSides(this, display, nullptr);
        } else {
            display->Transform(placed);
            FrameAlongSides(this, display, &placed);
        }
    } else {
        applyLook(GetFilters(), &GetColorEffect());
        if (IsMatrix3DIdentity()) {
            display->Transform(m);
            FrameAlongSides(this, display, &m);
        } else {
            FrameAlongSides(this, display, nullptr);
            Matrix3D adjusted;
            GetAdjustedMatrix3D(&adjusted, true);
            display->Transform(adjusted);
        }
    }
    display->ApplyBlendMode(Supports(kSupportsBlendMode) && !outlines ? GetBlendMode() : 0);
}

bool CPicASObj::UpdateSelf(IStagePlayer*)
{
    for (const auto& [key, display] : m_displayObjects) {
        UpdateDisplayObject(display, nullptr);
        PrepareSelectionFeedback(display);
    }
    return true;
}

bool CPicASObj::ClearStage(std::int64_t key, IStagePlayer*)
{
    auto it = m_displayObjects.find(key);
    if (it == m_displayObjects.end())
        return false;
    StageDisplayObject* display = it->second;
    if (m_displayObjects.size() == 1)
        UpdateDataFromAS();
    if (m_stagePreview.Initialized()) {
        m_stagePreview.cleanUpInstance(display);
    } else {
        std::int64_t args[2] = {0, display->Atom()};
        CallPreview("cleanUpInstance", 1, args);
    }
    m_displayObjects.erase(it);
    m_placeholders.erase(display);
    if (m_activeDisplay == display)
        m_activeDisplay = nullptr;
    display->Destroy();
    return true;
}

void CPicASObj::RemapDisplayObject(std::int64_t from, std::int64_t to)
{
    auto it = m_displayObjects.find(from);
    StageDisplayObject* display = it == m_displayObjects.end() ? nullptr : it->second;
    if (it != m_displayObjects.end())
        m_displayObjects.erase(it);
    if (display)
        m_displayObjects[to] = display;
    else
        m_displayObjects.erase(to);
}

void CPicASObj::RemoveFromStage()
{
    UpdateDataFromAS();
    if (m_stagePreview.Initialized())
        m_stagePreview.cleanUpInstances(PreviewInstances(m_displayObjects));
    else
        CallPreview("cleanUpInstances", 0, nullptr);
    for (const auto& [key, display] : m_displayObjects)
        display->Destroy();
    m_displayObjects.clear();
    m_placeholders.clear();
    m_activeDisplay = nullptr;
}

void CPicASObj::ReleaseStagePlayerDisplayObjs(IStagePlayer* player)
{
    ShutdownPreview();
    m_placeholders.clear();
    CPicObj::ReleaseStagePlayerDisplayObjs(player);
}

void CPicASObj::ForceRender(IStagePlayer* player)
{
    if (!player)
        return;
    if (!m_preview.Initialized()) {
        PrepareForPlayer(player);
        AddPreviewInstance(nullptr);
    }
}

void CPicASObj::AddPreviewInstance(StageDisplayObject* display)
{
    if (!m_preview.Initialized())
        return;
    m_stagePreview.addInstance(display);
}

void CPicASObj::Clear()
{
    ShutdownPreview();
    CPicObj::Clear();
}

// ---------------------------------------------------------------------------
// Host object

int CPicASObjASWrapper::ObjectDisconnect(IStagePlayer*, CPicASObjASWrapper* wrapper)
{
    if (!wrapper)
        return 1;
    if (CPicASObj* object = wrapper->m_object; object && object->m_wrapper == wrapper)
        object->m_wrapper = nullptr;
    delete wrapper;
    return 1;
}

int CPicASObjASWrapper::GetProperty(IStagePlayer* player, int number, std::int64_t& value)
{
    CPicASObj* o = m_object;
    if (!o || !player)
        return 1;
    auto hostOfIncoming = [&](int kind) -> std::int64_t {
        for (const ConnectionAcceptor::Incoming& in : o->IncomingConnections()) {
            if (in.kind != kind)
                continue;
            auto* owner = in.initiator ? mivrel::DynamicDowncast<CPicASObj>(in.initiator->GetOwner()) : nullptr;
            if (!owner)
                break;
            owner->PrepareForPlayer(player);
            if (owner->m_preview.Initialized() && owner->m_preview.hostObject)
                return owner->m_preview.hostObject;
            break;
        }
        return player->NullObjectAtom();
    };
    switch (number) {
    case 0:
        value = o->m_preview.previewObject ? o->m_preview.previewObject : player->NullObjectAtom();
        return 0;
    case 1:
        value = player->StringToAtom(o->m_data, false);
        return 0;
    case 2: {
        StageDisplayObject* display = o->PrimaryDisplayObject();
        value = display ? display->Atom() : player->NullObjectAtom();
        return 0;
    }
    case 3:
        value = player->PicObjToAtom(o);
        return 0;
    case 4:
        value = hostOfIncoming(1);
        return 0;
    case 5:
        value = hostOfIncoming(0);
        return 0;
    case 6:
        value = player->IntToAtom(player->GetMemoryManager().GetStagePlayerIDForPicObj(o));
        return 0;
    case 7:
    case 8: {
        CPicBounds bounds;
        if (number == 7)
            o->GetRawBounds(&bounds);
        else
            o->GetBounds(&bounds, false, true);
        const SRECT& r = bounds.m_rect;
        value = RectIsEmpty(&r) ? player->RectToAtom(0, 0, 0, 0)
                                : player->RectToAtom(r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin);
        return 0;
    }
    case 9:
        value = player->IntToAtom(static_cast<long>(o->stageOutlineColor()));
        return 0;
    default:
        return 1;
    }
}

int CPicASObjASWrapper::InvokeMethod(IStagePlayer* player, int number, long count, std::int64_t* a,
                                     std::int64_t& result)
{
    CPicASObj* o = m_object;
    if (!o || !player || number < 0 || number >= kMethodCount)
        return 1;
    // The arguments each method reads; a call with fewer is not handled.
    static constexpr int kArity[kMethodCount] = {2, 0, 1, 1, 2, 3, 4, 5, 16, 7, 1, 2, 4, 1};
    if (count < kArity[number] || (kArity[number] > 0 && !a))
        return 1;
    auto integer = [&](int i) { return player->AtomToInt(a[i]); };
    switch (number) {
    case 0: {
        if (player->AtomIsTrue(a[2]))
            player->CacheChangedObjects(o);
        if (!o->m_preview.hostObject)
            return 0;
        std::vector<StageDisplayObject*> displays;
        for (const auto& [key, display] : o->m_displayObjects)
            displays.push_back(display);
        for (StageDisplayObject* display : displays) {
            std::int64_t args[3] = {0, display->Atom(), a[1]};
            if (player->AtomIsTrue(player->InvokeMethod(o->m_preview.hostObject, "callOnAllInstancesGlue", 2, args)))
                break;
        }
        return 0;
    }
    case 1:
        return 0;
    case 2: {
        CPicObj* child = o->FindChildByID(static_cast<int>(integer(1)));
        result = player->IntToAtom(child ? player->GetMemoryManager().GetStagePlayerIDForPicObj(child) : 0);
        return 0;
    }
    case 3: {
        const std::int64_t id = integer(1);
        CPicObj* target = id > 0 ? player->GetMemoryManager().GetPicObjForStagePlayerID(id) : nullptr;
        std::int64_t args[2] = {0, player->IntToAtom(target ? id : 0)};
        result = player->CreateASObject(kChildDisplayClass, 1, args);
        return 0;
    }
    case 4:
        if (CPicASObj* target = ScriptObjectForId(player, integer(1)))
            target->ClearStage(integer(2), player);
        return 0;
    case 5:
        if (CPicASObj* target = ScriptObjectForId(player, integer(1)))
            target->RemapDisplayObject(integer(2), integer(3));
        return 0;
    case 6: {
        const std::int64_t x = integer(1), y = integer(2), width = integer(3), height = integer(4);
        if (width > CPicASObj::kMaxScriptBoxSide || height > CPicASObj::kMaxScriptBoxSide || width < 0 ||
            height < 0 || x < -CPicASObj::kMaxBoxSide * 16 || x > CPicASObj::kMaxBoxSide * 16 ||
            y < -CPicASObj::kMaxBoxSide * 16 || y > CPicASObj::kMaxBoxSide * 16)
            return 0;
        const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
        o->SetRawBounds(SRECT{ix, ix + static_cast<int32_t>(width), iy, iy + static_cast<int32_t>(height)});
        CPicFrame* key = o->GetFrameFromPicObj();
        if (key && o->HandledByMotion())
            key->RecalculateMotionObjectFrames(true);
        if (StageDisplayObject* display = o->PrimaryDisplayObject())
            o->PrepareSelectionFeedback(display);
        return 0;
    }
    case 7:
    case 8:
    case 9:
        // Break-apart records are the rich text container's; other kinds
        // take none.
        return CPicVeldsparText::BreakApartMethod(player, o, number, a);
    case 10:
        o->SetData(player->AtomToString(a[1]));
        return 0;
    case 11: {
        o->SetSerializeData(player->AtomToString(a[1]));
        // A fix-up the script side is repairing remembers this object as
        // done, so that it is not asked for its links again.
        StagePassableObject* passed =
            player->GetMemoryManager().GetStagePassableObjectForStagePlayerID(integer(2));
        if (auto* tracker = dynamic_cast<ChangedConnectionTracker*>(passed))
            tracker->m_initiators.emplace(static_cast<ConnectionInitiator*>(o),
                                          ChangedConnectionTracker::kCustomFixDone);
        return 0;
    }
    case 12: {
        CPicObj* target = player->AtomToPicObj(a[1]);
        if (!target) {
            result = player->NullObjectAtom();
            return 0;
        }
        long x = 0, y = 0, width = 0, height = 0;
        target->stageBounds(static_cast<int>(integer(2)), static_cast<int>(integer(3)),
                            static_cast<int>(integer(4)), x, y, width, height);
        result = player->RectToAtom(x, y, width, height);
        return 0;
    }
    case 13: {
        CPicObj* target = player->AtomToPicObj(a[1]);
        result = player->BoolToAtom(target && target->Has3DInside(true, false));
        return 0;
    }
    default:
        return 1;
    }
}
