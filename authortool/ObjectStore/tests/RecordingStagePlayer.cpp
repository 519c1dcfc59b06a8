#include "ObjectStore/tests/RecordingStagePlayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Geometry/GraphicEffect.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StageFilterScripts.h"
#include "ObjectStore/standin/SharedQXBitmap.h"
#include "mivrel/Collections.h"
#include "playerengine/BitBuffer.h"

bool RecordingStagePlayerManager::CacheChangedObjects(CPicObj* object, bool changed)
{
    if (std::find(m_changed.begin(), m_changed.end(), object) == m_changed.end())
        m_changed.push_back(object);
    return true;
}

void RecordingStagePlayerManager::CacheObjectAdded(CPicObj* object)
{
    m_added.push_back(object);
}

long RecordingStagePlayerManager::DeleteObject(CPicObj* object)
{
    m_deleted.push_back(object);
    return 0;
}

void RecordingStagePlayerManager::SelectObject(CPicObj* object, bool selected)
{
    if (selected)
        m_selected.push_back(object);
    else
        std::erase(m_selected, object);
}

// ---------------------------------------------------------------------------
// The recording live stage of the shape objects.

namespace {

std::string StageHex(unsigned long v)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", v);
    return text;
}

std::string StageRect(const SRECT& r)
{
    if (RectIsEmpty(&r))
        return "[empty]";
    return "[" + std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + "," +
           std::to_string(r.ymax) + "]";
}

std::string StageBuild(const char* what, const CPicShape* object, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %p bits=", what, static_cast<const void*>(object));
    return text + StageHex(bits) + " tx=" + std::to_string(m.tx) + " ty=" + std::to_string(m.ty) + " grid=" +
           StageRect(grid);
}

} // namespace

void RecordingStagePlayer::AddChild(CPicObj* parent, CPicObj* child, CPicObj* after)
{
    char text[96];
    std::snprintf(text, sizeof text, "AddChild %p %p %p", static_cast<void*>(parent), static_cast<void*>(child),
                  static_cast<void*>(after));
    m_log.push_back(text);
}

void RecordingStagePlayer::CacheChangedObjects(CPicObj* object)
{
    m_changed.push_back(object);
    m_log.push_back("CacheChangedObjects");
}

void RecordingStagePlayer::SetFlagsAndBounds(std::int64_t handle, long first, long second, const SRECT& bounds)
{
    m_externalShapes.push_back({handle, static_cast<uint32_t>(first), static_cast<uint32_t>(second), bounds});
    m_log.push_back("SetFlagsAndBounds " + std::to_string(handle) + " " + StageHex(static_cast<unsigned long>(first)) +
                    " " + StageHex(static_cast<unsigned long>(second)) + " " + StageRect(bounds));
}

void RecordingStagePlayer::AddChildToParentAt(std::int64_t child, std::int64_t parent, long index)
{
    auto& children = m_children[parent];
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0L)), children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child);
    m_log.push_back("AddChildToParentAt " + std::to_string(child) + " " + std::to_string(parent) + " " +
                    std::to_string(index));
}

void RecordingStagePlayer::RemoveFromParent(std::int64_t handle)
{
    for (auto& [parent, children] : m_children)
        std::erase(children, handle);
    m_log.push_back("RemoveFromParent " + std::to_string(handle));
}

void RecordingStagePlayer::ClearTransform(std::int64_t handle)
{
    m_log.push_back("ClearTransform " + std::to_string(handle));
}

void RecordingStagePlayer::ClearColorTransform(std::int64_t handle)
{
    m_log.push_back("ClearColorTransform " + std::to_string(handle));
}

void RecordingStagePlayer::ApplyOutlineColor(std::int64_t handle, unsigned long colour)
{
    m_log.push_back("ApplyOutlineColor " + std::to_string(handle) + " " + StageHex(colour));
}

void RecordingStagePlayer::BuildShape(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildShape", object, m, bits, grid));
}

void RecordingStagePlayer::BuildOutlineShape(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildOutlineShape", object, m, bits, grid));
}

void RecordingStagePlayer::BuildShapeFill(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildShapeFill", object, m, bits, grid));
}

void RecordingStagePlayer::BuildOutlineShapeFill(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits,
                                         const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildOutlineShapeFill", object, m, bits, grid));
}

void RecordingStagePlayer::BuildShapeStroke(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildShapeStroke", object, m, bits, grid));
}

void RecordingStagePlayer::BuildMaskShape(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildMaskShape", object, m, bits, grid));
}

void RecordingStagePlayer::BuildBitmap(CPicBitmap* object, DrawContext*)
{
    SharedQXBitmap* shared = object && object->GetBits() ? object->GetBits()->GetSharedBitmap() : nullptr;
    if (shared) {
        shared->Lock();
        m_heldBitmaps.push_back(shared);
    }
    char text[64];
    std::snprintf(text, sizeof text, "BuildBitmap %p", static_cast<void*>(object));
    m_log.push_back(text);
}

void RecordingStagePlayer::BuildOutlineBitmap(CPicBitmap* object, int mode, DrawContext*)
{
    char text[80];
    std::snprintf(text, sizeof text, "BuildOutlineBitmap %p %d", static_cast<void*>(object), mode);
    m_log.push_back(text);
}

void RecordingStagePlayer::ReleaseBitmaps()
{
    std::vector<SharedQXBitmap*> held;
    held.swap(m_heldBitmaps);
    for (SharedQXBitmap* shared : held)
        shared->Unlock();
}

SPOINT RecordingStagePlayer::World3DToScreenGlobal(float x, float y, float z) const
{
    if (m_projection)
        return m_projection(x, y, z);
    return SPOINT{static_cast<SCOORD>(x * 20), static_cast<SCOORD>(y * 20)};
}

void RecordingStagePlayer::World3DtoScreenGlobal(const SPOINT3D* points, SPOINT* out, int count) const
{
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(points[i].x);
        const float y = static_cast<float>(points[i].y);
        const float z = static_cast<float>(points[i].z);
        out[i] = m_projection ? m_projection(x, y, z) : SPOINT{points[i].x, points[i].y};
    }
}

void RecordingStagePlayer::ScreenGlobalToWorld3D(const SPOINT* points, SPOINT3D* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = m_unprojection ? m_unprojection(points[i]) : SPOINT3D{points[i].x, points[i].y, 0};
}

bool RecordingStagePlayer::HitTestObject(CPicObj* object, const SPOINT& point)
{
    m_hitTested.push_back(object);
    m_log.push_back("HitTestObject " + std::to_string(point.x) + "," + std::to_string(point.y));
    return m_hitTestAnswer;
}

// ---------------------------------------------------------------------------
// Script objects

namespace {

std::string Number(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "number %.17g", value);
    return buffer;
}

} // namespace

RecordingStagePlayer::RecordingStagePlayer() = default;
RecordingStagePlayer::~RecordingStagePlayer()
{
    ReleaseBitmaps();
}

int64_t RecordingStagePlayer::Atom(std::string text)
{
    m_atoms.push_back(std::move(text));
    return static_cast<int64_t>(m_atoms.size()) - 1;
}

std::int64_t RecordingStagePlayer::CreateASObject(const char* className, long count, std::int64_t* arguments)
{
    ASObject object;
    object.className = className ? className : "";
    for (long i = 1; arguments && i <= count; ++i)
        object.arguments.push_back(arguments[i]);
    m_asObjects.push_back(std::move(object));
    m_log.push_back("CreateASObject " + m_asObjects.back().className);
    return Atom("object " + std::to_string(m_asObjects.size() - 1));
}

int64_t RecordingStagePlayer::DoubleToAtom(double value)
{
    return Atom(Number(value));
}

int64_t RecordingStagePlayer::IntToAtom(long value)
{
    return Atom(Number(static_cast<double>(value)));
}

int64_t RecordingStagePlayer::ColorToAtom(SRGB* color)
{
    const long rgb = color ? (long{color->rgb.red} << 16 | long{color->rgb.green} << 8 | color->rgb.blue) : 0;
    return Atom(Number(static_cast<double>(rgb)));
}

int64_t RecordingStagePlayer::TransparencyToAtom(SRGB* color)
{
    return Atom(Number(color ? color->rgb.alpha / 255.0 : 0.0));
}

int64_t RecordingStagePlayer::StringToAtom(const char* text, bool)
{
    return Atom(std::string("string ") + (text ? text : ""));
}

int64_t RecordingStagePlayer::TrueAtom()
{
    return Atom("true");
}

int64_t RecordingStagePlayer::FalseAtom()
{
    return Atom("false");
}

FilterScriptPlayer& RecordingStagePlayer::FilterScripts()
{
    if (!m_filterScripts)
        m_filterScripts = std::make_unique<StageFilterScripts<RecordingStagePlayer>>(*this);
    return *m_filterScripts;
}

bool RecordingStagePlayer::ApplyFilters(std::int64_t object, const CObList* filters)
{
    std::vector<std::int64_t> items{0};   // the leading empty slot
    if (filters)
        for (POSITION pos = filters->GetHeadPosition(); pos;) {
            auto* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(filters->GetNext(pos)));
            if (filter && filter->IsEnabled())
                items.push_back(filter->CreateASFilter(&FilterScripts()));
        }
    if (items.size() == 1) {
        ClearFilters(object);
        return false;
    }
    const int64_t array = CreateASObject("Array", static_cast<long>(items.size() - 1), items.data());
    m_log.push_back("ApplyFilters " + std::to_string(object) + " " + m_atoms[static_cast<size_t>(array)]);
    return true;
}

bool RecordingStagePlayer::ApplyFilters(std::int64_t object, const GraphicEffectInstance* effects)
{
    return ApplyFilters(object, effects ? effects->GetFilters() : nullptr);
}

void RecordingStagePlayer::ClearFilters(std::int64_t object)
{
    m_log.push_back("ClearFilters " + std::to_string(object));
}

namespace {
void FillBits(CBitBuffer* bitmap, SRGB background)
{
    if (!bitmap || !bitmap->LockBits())
        return;
    for (int32_t y = 0; y < bitmap->height(); ++y)
        std::fill(bitmap->Row(y), bitmap->Row(y) + bitmap->width(), background.all);
    bitmap->UnlockBits();
}
} // namespace

void RecordingStagePlayer::DrawObject(CPicObj*, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background)
{
    m_drawMatrices.push_back(matrix ? *matrix : MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    FillBits(bitmap, background);
    m_log.push_back("DrawObject");
}

void RecordingStagePlayer::DrawPage(CPicPage*, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background, int frame, bool)
{
    m_drawMatrices.push_back(matrix ? *matrix : MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    FillBits(bitmap, background);
    m_log.push_back("DrawPage " + std::to_string(frame));
}

// ---------------------------------------------------------------------------
// What a stage view borrows of the player.

namespace {
std::string BusyMark(bool busy)
{
    return busy ? " busy" : "";
}
} // namespace

bool RecordingStagePlayer::SetViewAndBitmap(CStagePlayerView* view, CBitBuffer* bitmap)
{
    const bool changed = bitmap != m_bitmap;
    m_view = view;
    m_bitmap = bitmap;
    m_log.push_back("SetViewAndBitmap" + BusyMark(m_busy));
    return changed;
}

void RecordingStagePlayer::SetScrollMatrix(CStagePlayerView*, const MATRIX* matrix, int drawMode)
{
    if (matrix)
        m_scrollMatrix = *matrix;
    m_drawMode = drawMode;
    m_log.push_back("SetScrollMatrix" + BusyMark(m_busy));
}

void RecordingStagePlayer::DrawToBitmap()
{
    m_log.push_back("DrawToBitmap" + BusyMark(m_busy));
}

void RecordingStagePlayer::DrawStage(CStagePlayerView*, int, int)
{
    m_log.push_back("DrawStage" + BusyMark(m_busy));
}

// ---------------------------------------------------------------------------
// Transform drags of the free transform tool.

void RecordingStagePlayer::SetInTransformDrag(int kind, const std::vector<CPicObj*>& objects)
{
    m_transformDragKind = kind;
    m_transformDragKinds.push_back(kind);
    m_transformDragObjects = kind ? objects : std::vector<CPicObj*>{};
    if (kind == 2 || kind == 4) {
        m_hasDistortion = false;
        m_hasEnvelope = false;
    }
    if (kind == 0)
        m_snapPointShown = false;
    m_log.push_back("SetInTransformDrag " + std::to_string(kind) + " " + std::to_string(objects.size()));
}

void RecordingStagePlayer::UpdateChildTransforms(CPicObj* object, const MATRIX& inverseStart, const MATRIX& m)
{
    m_childTransforms.push_back({object, inverseStart, m});
}

void RecordingStagePlayer::SetDistortMatrixAndBounds(const FMATRIX* m, const SRECT* bounds, CPicObj* single)
{
    m_hasDistortion = m != nullptr;
    if (m)
        m_distortion = *m;
    if (bounds)
        m_distortBounds = *bounds;
    m_distortObject = single;
    ++m_distortUpdates;
}

void RecordingStagePlayer::SetEnvelopePointsAndDomain(const SPOINT points[25], const SRECT* bounds, const SRECT* domain,
                                              CPicObj* single)
{
    m_hasEnvelope = points != nullptr;
    if (points)
        std::copy(points, points + 25, m_envelopePoints);
    if (bounds)
        m_envelopeBounds = *bounds;
    if (domain)
        m_envelopeDomain = *domain;
    m_envelopeObject = single;
    ++m_envelopeUpdates;
}

void RecordingStagePlayer::CacheDirtySymbol(CDocumentPage* page)
{
    m_dirtySymbols.push_back(page);
}

void RecordingStagePlayer::SetStageFieldView(double angle)
{
    m_fieldView.push_back(angle);
}

void RecordingStagePlayer::SetStageVanishPoint(const SPOINT& point)
{
    m_vanishPoints.push_back(point);
}

void RecordingStagePlayer::MarkShapeForUpdate(CPicObj* object)
{
    m_markedShapes.push_back(object);
}

void RecordingStagePlayer::SetFlattenedShapeBounds(CPicObj* object, const SRECT& bounds)
{
    m_flattenedBounds.push_back({object, bounds});
}

void RecordingStagePlayer::UpdateTransform3D(CPicObj* object, const Matrix3D& matrix)
{
    m_transforms3D[object] = matrix;
    ++m_transform3DUpdates;
}

void RecordingStagePlayer::StartFillTransformDrag(CPicObj* object, int fillIndex, int lineIndex)
{
    m_fillDragObject = object;
    m_fillDragFill = fillIndex;
    m_fillDragLine = lineIndex;
    m_fillDragUpdates.clear();
    m_inFillDrag = true;
}

void RecordingStagePlayer::UpdateFillTransformDrag(const SHAPE_FILL& fill)
{
    m_fillDragUpdates.push_back(fill);
}

void RecordingStagePlayer::SetInDrag(bool inDrag, const std::vector<CPicObj*>& objects)
{
    m_inDrag = inDrag;
    m_dragObjects = inDrag ? objects : std::vector<CPicObj*>{};
}

void RecordingStagePlayer::UpdateTransform(CPicObj* object, const MATRIX& m)
{
    m_transforms[object] = m;
}

bool RecordingStagePlayer::QXP_DoPlay()
{
    ++m_qxpPlaySteps;
    if (m_onPlayStep)
        m_onPlayStep();
    return true;
}

void RecordingStagePlayer::ForceRenderCPicASObj(CPicASObj* object)
{
    m_forceRendered.push_back(object);
}

void RecordingStagePlayerManager::CacheUpdateTransform(CPicObj* object)
{
    m_transformed.push_back(object);
}

void RecordingStagePlayerManager::CacheChangedLayer(CPicObj* layer)
{
    m_changedLayers.push_back(layer);
}

void RecordingStagePlayerManager::SetStageFieldView(double angle)
{
    m_fieldView.push_back(angle);
}

void RecordingStagePlayerManager::SetMovieBounds(int32_t width, int32_t height)
{
    m_movieBounds.push_back({width, height});
}

void RecordingStagePlayerManager::RefreshCPicASObj(const std::vector<CPicObj*>& objects)
{
    m_scriptObjectRefreshes.push_back(objects);
}

void RecordingStagePlayer::BuildVideo(CPicObj* object, SharedQXBitmap* picture)
{
    char text[96];
    if (picture)
        std::snprintf(text, sizeof text, "BuildVideo %p %dx%d", static_cast<void*>(object), picture->Width(),
                      picture->Height());
    else
        std::snprintf(text, sizeof text, "BuildVideo %p none", static_cast<void*>(object));
    m_log.push_back(text);
}

RecordingStagePlayerManager& RecordStage(CSketchDocPlayers& players)
{
    if (auto* recording = dynamic_cast<RecordingStagePlayerManager*>(players.StagePlayerManagerGiven()))
        return *recording;
    auto recording = std::make_unique<RecordingStagePlayerManager>();
    RecordingStagePlayerManager& result = *recording;
    players.SetStagePlayerManager(std::move(recording));
    return result;
}
