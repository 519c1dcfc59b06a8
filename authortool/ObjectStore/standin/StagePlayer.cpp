/*
 * Implements a live stage that records instead of rendering. The manager and the player append
 * objects, values and text lines to their own lists, and answers that a real stage would compute
 * come from settable functions, a preset value or simple fallbacks. Script values are modelled as
 * atoms, which are indexes into m_atoms; ApplyFilters builds filter objects from them through an
 * adapter that calls back into the same player. Shared bitmaps are the exception to pure
 * recording: BuildBitmap locks them, and they stay locked until ReleaseBitmaps or the destructor.
 */
#include "ObjectStore/standin/StagePlayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Geometry/GraphicEffect.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/standin/SharedQXBitmap.h"
#include "mivrel/Collections.h"
#include "playerengine/BitBuffer.h"

void StageMemoryManager::RemoveStagePlayerIDMappingForPicObj(CPicObj* object)
{
    // Null and objects whose identifier is zero or negative are ignored.
    if (object && object->GetStagePlayerId() > 0)
        m_forgotten.push_back(object);
}

bool CStagePlayerManager::CacheChangedObjects(CPicObj* object, bool changed)
{
    // An object is listed once, at the position of its first change. The changed argument has no
    // influence, and the result is true in either case.
    if (std::find(m_changed.begin(), m_changed.end(), object) == m_changed.end())
        m_changed.push_back(object);
    return true;
}

void CStagePlayerManager::CacheObjectAdded(CPicObj* object)
{
    // Unlike the changed list, this one keeps repeats, so an object added twice appears twice.
    m_added.push_back(object);
}

void CStagePlayerManager::DeleteObject(CPicObj* object)
{
    m_deleted.push_back(object);
}

void CStagePlayerManager::SelectObject(CPicObj* object, bool selected)
{
    // Selecting twice stores two entries, but one deselect removes both.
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
    // A negative long arrives here converted to unsigned, so -1 prints as all f digits in the
    // width of long.
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", v);
    return text;
}

std::string StageRect(const SRECT& r)
{
    // An empty rectangle gets its own word, so the marker values inside it do not reach the log.
    if (RectIsEmpty(&r))
        return "[empty]";
    return "[" + std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + "," +
           std::to_string(r.ymax) + "]";
}

std::string StageBuild(const char* what, const CPicShape* object, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    char text[64];
    // The longest caller name has 21 characters; with a 64-bit address and the fixed text it stays
    // below the 64 bytes. Of the matrix only the translation is logged, so two calls that differ
    // in scale or rotation give the same line.
    std::snprintf(text, sizeof text, "%s %p bits=", what, static_cast<const void*>(object));
    return text + StageHex(bits) + " tx=" + std::to_string(m.tx) + " ty=" + std::to_string(m.ty) + " grid=" +
           StageRect(grid);
}

} // namespace

void DisplayShape::SetFlagsAndBounds(long first, long second, SRECT& bounds, bool highlight, long value)
{
    m_first = first;
    m_second = second;
    m_bounds = bounds;
    m_highlight = highlight;
    m_value = value;
    // The highlight suffix is added only when set, so its absence in the log means false.
    m_calls.push_back("SetFlagsAndBounds " + StageHex(static_cast<unsigned long>(first)) + " " +
                      StageHex(static_cast<unsigned long>(second)) + " " + StageRect(bounds) +
                      (highlight ? " highlight" : ""));
}

void DisplayShape::SetBounds(SRECT& bounds)
{
    m_bounds = bounds;
    m_calls.push_back("SetBounds " + StageRect(bounds));
}

void DisplayShape::ShowHilightSelection(bool show)
{
    m_showingHighlight = show;
    m_calls.push_back(show ? "ShowHilightSelection on" : "ShowHilightSelection off");
}

void DisplayShape::SetSizingMode(int mode)
{
    m_sizingMode = mode;
    m_calls.push_back("SetSizingMode " + std::to_string(mode));
}

void DisplayObject::removeChild(long long handle)
{
    // Later children move down one place, so positions taken before the call may no longer fit.
    std::erase(m_children, handle);
}

void StageDisplayObject::ClearTransform()
{
    // The flag tells a cleared transform from an identity matrix passed to Transform, which would
    // leave the same matrix stored.
    m_transformCleared = true;
    MatrixIdentity(&m_transform);
    m_calls.push_back("ClearTransform");
}

void StageDisplayObject::Transform(MATRIX& m)
{
    m_transformCleared = false;
    m_transform = m;
    m_calls.push_back("Transform");
}

void StageDisplayObject::ShowSelectionSprite(bool show)
{
    m_selectionSprite = show;
    m_calls.push_back(show ? "ShowSelectionSprite on" : "ShowSelectionSprite off");
}

void StageDisplayObject::drawFilledCircle(double x, double y)
{
    // Coordinates are multiplied by 20 here, so callers pass the unscaled values: 2.5 becomes 50.
    m_circles.push_back(SPOINT{static_cast<SCOORD>(x * 20), static_cast<SCOORD>(y * 20)});
}

StageDisplayObject* StageMemoryManager::CreateStageDisplayShape(CPicObj* object, bool inParent)
{
    m_displayShapes.push_back(std::make_unique<StageDisplayObject>());
    StageDisplayObject* d = m_displayShapes.back().get();
    // Handles start at 1000 and only go up, so a handle is not reused after its shape is freed.
    d->m_value = m_nextHandle++;
    d->m_calls.push_back(inParent ? "created in parent" : "created");
    return d;
}

StageDisplayObject* StageMemoryManager::CreateStageDisplayLeaf(CPicObj* object, long long shape, bool selectable)
{
    m_displayShapes.push_back(std::make_unique<StageDisplayObject>());
    StageDisplayObject* d = m_displayShapes.back().get();
    d->m_value = m_nextHandle++;
    // The leaf refers to the external shape by handle alone; freeing that shape later does not
    // reset this field.
    d->m_contentHandle = shape;
    d->m_selectable = selectable;
    d->m_calls.push_back("leaf " + std::to_string(shape) + (selectable ? " selectable" : ""));
    return d;
}

long long StageMemoryManager::CreateExternalShape(CPicObj* object)
{
    // Records the current number and then returns that same number while advancing the counter:
    // with m_nextHandle at 1005, 1005 is stored and returned and 1006 comes next.
    m_externalShapes.push_back(m_nextHandle);
    return m_nextHandle++;
}

void StageMemoryManager::FreeExternalShape(long long handle)
{
    // The live list loses the handle while the freed list gains it, so together they show which
    // shapes are still outstanding.
    std::erase(m_externalShapes, handle);
    m_freedShapes.push_back(handle);
}

void CStagePlayer::AddChild(CPicObj* parent, CPicObj* child, CPicObj* after)
{
    char text[96];
    // Addresses identify the objects in the log; 96 bytes hold the name and three 64-bit
    // addresses.
    std::snprintf(text, sizeof text, "AddChild %p %p %p", static_cast<void*>(parent), static_cast<void*>(child),
                  static_cast<void*>(after));
    m_log.push_back(text);
}

void CStagePlayer::CacheChangedObjects(CPicObj* object)
{
    // No check for duplicates here, in contrast to the manager's method of the same name: each
    // call adds an entry.
    m_changed.push_back(object);
    m_log.push_back("CacheChangedObjects");
}

void CStagePlayer::SetFlagsAndBounds(long long handle, long first, long second, const SRECT& bounds)
{
    // The stored flags are cut to 32 bits, while the log prints the full long. Where long has 64
    // bits, -1 is stored as 0xffffffff but logged with sixteen f digits.
    m_externalShapes.push_back({handle, static_cast<uint32_t>(first), static_cast<uint32_t>(second), bounds});
    m_log.push_back("SetFlagsAndBounds " + std::to_string(handle) + " " + StageHex(static_cast<unsigned long>(first)) +
                    " " + StageHex(static_cast<unsigned long>(second)) + " " + StageRect(bounds));
}

void CStagePlayer::AddChildToParentAt(long long child, long long parent, long index)
{
    auto& children = m_children[parent];
    // The index is clamped to the list: with two children, 5 inserts at 2 and -1 inserts at 0.
    // Negative values must be raised to 0 before the cast, or they would turn into huge sizes and
    // land at the end.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0L)), children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child);
    // Logs the index as requested, not the clamped one. The child is not taken out of a former
    // parent, so a move needs RemoveFromParent first or the child is listed under both.
    m_log.push_back("AddChildToParentAt " + std::to_string(child) + " " + std::to_string(parent) + " " +
                    std::to_string(index));
}

void CStagePlayer::RemoveFromParent(long long handle)
{
    // The caller does not name the parent, so every child list is searched. Lists that become
    // empty stay in the map.
    for (auto& [parent, children] : m_children)
        std::erase(children, handle);
    m_log.push_back("RemoveFromParent " + std::to_string(handle));
}

void CStagePlayer::ClearTransform(long long handle)
{
    // Leaves a log line only; no transform is stored per handle, so there is nothing to reset.
    m_log.push_back("ClearTransform " + std::to_string(handle));
}

void CStagePlayer::ClearColorTransform(long long handle)
{
    m_log.push_back("ClearColorTransform " + std::to_string(handle));
}

void CStagePlayer::ApplyOutlineColor(long long handle, unsigned long colour)
{
    m_log.push_back("ApplyOutlineColor " + std::to_string(handle) + " " + StageHex(colour));
}

void CStagePlayer::BuildShape(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    // The shape data is not read; the six build variants differ only in the name they log.
    m_log.push_back(StageBuild("BuildShape", object, m, bits, grid));
}

void CStagePlayer::BuildOutlineShape(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildOutlineShape", object, m, bits, grid));
}

void CStagePlayer::BuildShapeFill(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildShapeFill", object, m, bits, grid));
}

void CStagePlayer::BuildOutlineShapeFill(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits,
                                         const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildOutlineShapeFill", object, m, bits, grid));
}

void CStagePlayer::BuildShapeStroke(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildShapeStroke", object, m, bits, grid));
}

void CStagePlayer::BuildMaskShape(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildMaskShape", object, m, bits, grid));
}

void CStagePlayer::BuildBitmap(CPicBitmap* object, DrawContext*)
{
    // A missing object, missing bits or a missing shared bitmap each lead to null, and then the
    // call is logged without a lock.
    SharedQXBitmap* shared = object && object->GetBits() ? object->GetBits()->GetSharedBitmap() : nullptr;
    if (shared) {
        shared->Lock();
        // One entry per lock: a bitmap built twice is locked twice and listed twice, so that
        // ReleaseBitmaps unlocks it as often as it was locked.
        m_heldBitmaps.push_back(shared);
    }
    char text[64];
    std::snprintf(text, sizeof text, "BuildBitmap %p", static_cast<void*>(object));
    m_log.push_back(text);
}

void CStagePlayer::BuildOutlineBitmap(CPicBitmap* object, int mode, DrawContext*)
{
    // Outlines take no lock on the bitmap, so nothing has to be released for them.
    char text[80];
    std::snprintf(text, sizeof text, "BuildOutlineBitmap %p %d", static_cast<void*>(object), mode);
    m_log.push_back(text);
}

void CStagePlayer::ReleaseBitmaps()
{
    std::vector<SharedQXBitmap*> held;
    // The list is emptied before the first Unlock, so a nested or repeated call finds nothing left
    // and no lock is given back twice.
    held.swap(m_heldBitmaps);
    for (SharedQXBitmap* shared : held)
        shared->Unlock();
}

SPOINT CStagePlayer::World3DToScreenGlobal(float x, float y, float z) const
{
    // A projection that has been set takes over completely. Without one, z is ignored and x and y
    // are scaled by 20, so (1.5, 2, 9) gives (30, 40).
    if (m_projection)
        return m_projection(x, y, z);
    return SPOINT{static_cast<SCOORD>(x * 20), static_cast<SCOORD>(y * 20)};
}

void CStagePlayer::World3DtoScreenGlobal(const SPOINT3D* points, SPOINT* out, int count) const
{
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(points[i].x);
        const float y = static_cast<float>(points[i].y);
        const float z = static_cast<float>(points[i].z);
        // Without a projection the integer coordinates are copied as they are, with no factor of
        // 20 as in the single-point method: (40, 60, 7) gives (40, 60). The caller provides room
        // for count results; a count of zero or less writes nothing.
        out[i] = m_projection ? m_projection(x, y, z) : SPOINT{points[i].x, points[i].y};
    }
}

void CStagePlayer::ScreenGlobalToWorld3D(const SPOINT* points, SPOINT3D* out, int count) const
{
    // The fallback puts points on the plane z = 0, so going to the screen and back without set
    // functions keeps x and y but loses z.
    for (int i = 0; i < count; ++i)
        out[i] = m_unprojection ? m_unprojection(points[i]) : SPOINT3D{points[i].x, points[i].y, 0};
}

bool CStagePlayer::HitTestObject(CPicObj* object, const SPOINT& point)
{
    m_hitTested.push_back(object);
    m_log.push_back("HitTestObject " + std::to_string(point.x) + "," + std::to_string(point.y));
    // The answer is preset and does not depend on the object or the point; those are only
    // recorded.
    return m_hitTestAnswer;
}

// ---------------------------------------------------------------------------
// Script objects

namespace {

// Lets filters create script values through the FilterScriptPlayer interface while the results
// land in the player's own atom list. It holds a plain reference, so the player must outlive it;
// FilterScripts keeps it as a member of that player.
class PlayerFilterScripts : public FilterScriptPlayer
{
public:
    explicit PlayerFilterScripts(CStagePlayer& player) : m_player(player) {}
    Atom CreateASObject(const char* className, long count, long long* arguments) override
    {
        return m_player.CreateASObject(className, count, arguments);
    }
    Atom DoubleToAtom(double value) override { return m_player.DoubleToAtom(value); }
    Atom IntToAtom(long value) override { return m_player.IntToAtom(value); }
    Atom ColorToAtom(SRGB* color) override { return m_player.ColorToAtom(color); }
    Atom TransparencyToAtom(SRGB* color) override { return m_player.TransparencyToAtom(color); }
    Atom StringToAtom(const char* text, bool intern) override { return m_player.StringToAtom(text, intern); }
    Atom TrueAtom() override { return m_player.TrueAtom(); }
    Atom FalseAtom() override { return m_player.FalseAtom(); }

private:
    CStagePlayer& m_player;
};

std::string Number(double value)
{
    char buffer[40];
    // Seventeen significant digits are enough to recover any double exactly, at the price of texts
    // such as 0.10000000000000001 for 0.1.
    std::snprintf(buffer, sizeof buffer, "number %.17g", value);
    return buffer;
}

} // namespace

CStagePlayer::CStagePlayer() = default;
CStagePlayer::~CStagePlayer()
{
    // Gives back the locks still held, so that they do not outlast the player.
    ReleaseBitmaps();
}

int64_t CStagePlayer::Atom(std::string text)
{
    m_atoms.push_back(std::move(text));
    // An atom is the index of the entry just added: the first is 0. Equal texts are not shared, so
    // two calls of TrueAtom return different atoms, and comparing values means comparing their
    // texts in m_atoms.
    return static_cast<int64_t>(m_atoms.size()) - 1;
}

int64_t CStagePlayer::CreateASObject(const char* className, long count, long long* arguments)
{
    ASObject object;
    object.className = className ? className : "";
    // Arguments are read from slot 1, because slot 0 is reserved. A count of 2 reads arguments[1]
    // and arguments[2], so the array needs count + 1 entries. A null array gives an object without
    // arguments.
    for (long i = 1; arguments && i <= count; ++i)
        object.arguments.push_back(arguments[i]);
    m_asObjects.push_back(std::move(object));
    m_log.push_back("CreateASObject " + m_asObjects.back().className);
    // The text carries the position in m_asObjects, which is usually not the atom's own number: if
    // three number atoms were made first, the first object is atom 3 with the text "object 0".
    return Atom("object " + std::to_string(m_asObjects.size() - 1));
}

int64_t CStagePlayer::DoubleToAtom(double value)
{
    return Atom(Number(value));
}

int64_t CStagePlayer::IntToAtom(long value)
{
    // Goes through double, so an integer 5 and a double 5.0 produce the same text.
    return Atom(Number(static_cast<double>(value)));
}

int64_t CStagePlayer::ColorToAtom(SRGB* color)
{
    // Packs the channels as red, green, blue from high to low and drops alpha: 255, 128, 0 gives
    // 0xFF8000, logged as 16744448. Widening to long first keeps the shifts in that type. Null
    // counts as black.
    const long rgb = color ? (long{color->rgb.red} << 16 | long{color->rgb.green} << 8 | color->rgb.blue) : 0;
    return Atom(Number(static_cast<double>(rgb)));
}

int64_t CStagePlayer::TransparencyToAtom(SRGB* color)
{
    // Maps alpha to the range 0 to 1: 255 gives 1 and 51 gives 0.2. The divisor is a double, since
    // integer division would leave only 0 or 1.
    return Atom(Number(color ? color->rgb.alpha / 255.0 : 0.0));
}

int64_t CStagePlayer::StringToAtom(const char* text, bool)
{
    // The prefix keeps the string "true" apart from the atom of TrueAtom. Null gives the same text
    // as an empty string, and the second argument has no effect.
    return Atom(std::string("string ") + (text ? text : ""));
}

int64_t CStagePlayer::TrueAtom()
{
    return Atom("true");
}

int64_t CStagePlayer::FalseAtom()
{
    return Atom("false");
}

FilterScriptPlayer& CStagePlayer::FilterScripts()
{
    // Made on first use and then reused, so later calls return the same adapter.
    if (!m_filterScripts)
        m_filterScripts = std::make_unique<PlayerFilterScripts>(*this);
    return *m_filterScripts;
}

bool CStagePlayer::ApplyFilters(long long object, const CObList* filters)
{
    // CreateASObject skips slot 0, so the list starts with a filler. Its size is therefore one
    // more than the number of filters, and a size of 1 means that none is enabled.
    std::vector<long long> items{0};   // the leading empty slot
    if (filters)
        for (POSITION pos = filters->GetHeadPosition(); pos;) {
            // The cast is unchecked, so the list must contain only CGraphicEffect objects or null.
            auto* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(filters->GetNext(pos)));
            if (filter && filter->IsEnabled())
                items.push_back(filter->CreateASFilter(&FilterScripts()));
        }
    if (items.size() == 1) {
        // A null list, an empty list and a list of disabled filters all end here: old filters are
        // cleared and false is returned.
        ClearFilters(object);
        return false;
    }
    // With two filters of which one is enabled, items has two entries and the array gets one
    // argument. The array is created after its filters, so their log lines come before its own.
    const int64_t array = CreateASObject("Array", static_cast<long>(items.size() - 1), items.data());
    m_log.push_back("ApplyFilters " + std::to_string(object) + " " + m_atoms[static_cast<size_t>(array)]);
    return true;
}

bool CStagePlayer::ApplyFilters(long long object, const GraphicEffectInstance* effects)
{
    // Null effects become a null list, which clears the filters of the object.
    return ApplyFilters(object, effects ? effects->GetFilters() : nullptr);
}

void CStagePlayer::ClearFilters(long long object)
{
    m_log.push_back("ClearFilters " + std::to_string(object));
}

namespace {
void FillBits(CBitBuffer* bitmap, SRGB background)
{
    // If the bits cannot be locked, the bitmap stays as it was and the caller still logs its draw.
    if (!bitmap || !bitmap->LockBits())
        return;
    for (int32_t y = 0; y < bitmap->height(); ++y)
        std::fill(bitmap->Row(y), bitmap->Row(y) + bitmap->width(), background.all);
    bitmap->UnlockBits();
}
} // namespace

void CStagePlayer::DrawObject(CPicObj*, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background)
{
    // A null matrix is recorded as the identity, so there is one entry per draw.
    m_drawMatrices.push_back(matrix ? *matrix : MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    FillBits(bitmap, background);
    m_log.push_back("DrawObject");
}

void CStagePlayer::DrawPage(CPicPage*, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background, int frame, bool)
{
    // Uses the same matrix list as DrawObject, so its entries follow the order of both kinds of
    // draw.
    m_drawMatrices.push_back(matrix ? *matrix : MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    FillBits(bitmap, background);
    m_log.push_back("DrawPage " + std::to_string(frame));
}

// ---------------------------------------------------------------------------
// What a stage view borrows of the player.

namespace {
std::string BusyMark(bool busy)
{
    // Marks the calls that arrive while m_busy is set, so that the log shows them without refusing
    // them.
    return busy ? " busy" : "";
}
} // namespace

void CStagePlayer::SetViewAndBitmap(CStagePlayerView* view, CBitBuffer* bitmap)
{
    m_view = view;
    m_bitmap = bitmap;
    m_log.push_back("SetViewAndBitmap" + BusyMark(m_busy));
}

void CStagePlayer::SetScrollMatrix(CStagePlayerView*, const MATRIX* matrix, int drawMode)
{
    // A null matrix keeps the previous scroll matrix, while the draw mode is replaced in either
    // case.
    if (matrix)
        m_scrollMatrix = *matrix;
    m_drawMode = drawMode;
    m_log.push_back("SetScrollMatrix" + BusyMark(m_busy));
}

void CStagePlayer::DrawToBitmap()
{
    m_log.push_back("DrawToBitmap" + BusyMark(m_busy));
}

void CStagePlayer::DrawStage(CStagePlayerView*, int, int)
{
    m_log.push_back("DrawStage" + BusyMark(m_busy));
}

// ---------------------------------------------------------------------------
// Transform drags of the free transform tool.

void CStagePlayer::SetInTransformDrag(int kind, const std::vector<CPicObj*>& objects)
{
    m_transformDragKind = kind;
    m_transformDragKinds.push_back(kind);
    // Kind 0 ends the drag and drops the objects, whatever list is passed.
    m_transformDragObjects = kind ? objects : std::vector<CPicObj*>{};
    // These two kinds begin without a distortion or envelope left over from an earlier drag; other
    // kinds leave both flags untouched.
    if (kind == 2 || kind == 4) {
        m_hasDistortion = false;
        m_hasEnvelope = false;
    }
    if (kind == 0)
        m_snapPointShown = false;
    // Logs the size of the list passed in, so ending a drag with three objects logs
    // "SetInTransformDrag 0 3" although none are kept.
    m_log.push_back("SetInTransformDrag " + std::to_string(kind) + " " + std::to_string(objects.size()));
}

void CStagePlayer::UpdateChildTransforms(CPicObj* object, const MATRIX& inverseStart, const MATRIX& m)
{
    m_childTransforms.push_back({object, inverseStart, m});
}

void CStagePlayer::SetDistortMatrixAndBounds(const FMATRIX* m, const SRECT* bounds, CPicObj* single)
{
    // Null switches the distortion off, but the last matrix and bounds stay stored, so the flag
    // has to be checked before they are used. The object is replaced on every call, null included.
    m_hasDistortion = m != nullptr;
    if (m)
        m_distortion = *m;
    if (bounds)
        m_distortBounds = *bounds;
    m_distortObject = single;
    ++m_distortUpdates;
}

void CStagePlayer::SetEnvelopePointsAndDomain(const SPOINT points[25], const SRECT* bounds, const SRECT* domain,
                                              CPicObj* single)
{
    // An array parameter is really a pointer, so null is possible and means no envelope. Otherwise
    // all 25 points are copied, and the caller must supply that many.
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

// The recording calls that build strings or grow the logs are defined here
// rather than in the header, so that files including it do not instantiate
// the containers' members for them.

void StageDisplayObject::DrawCenterOfRotation(SCOORD x, SCOORD y)
{
    // Taken over unscaled, unlike the circles, whose coordinates are multiplied by 20.
    m_centersOfRotation.push_back(SPOINT{x, y});
}

void StageDisplayObject::loadInstance(CPicObj* object, int width, int height, const CString& key,
                                      const CString& parameters)
{
    m_loadedObject = object;
    m_loadedWidth = width;
    m_loadedHeight = height;
    m_loadedKey = key;
    m_loadedParameters = parameters;
    // The parameters are stored but left out of the log line, so a reload that changes only them
    // logs the same text.
    m_calls.push_back("loadInstance " + std::to_string(width) + " " + std::to_string(height) + " " +
                      key.ToUtf8());
}

void StageDisplayObject::unloadInstance()
{
    // Forgets which object was loaded but keeps the rest of the last load for inspection.
    m_loadedObject = nullptr;
    m_calls.push_back("unloadInstance");
}

void StageDisplayObject::SetBlendMode(int mode)
{
    m_blendMode = mode;
    m_calls.push_back("SetBlendMode " + std::to_string(mode));
}

void StageDisplayObject::SetCacheAsBitmap(bool on, uint32_t background)
{
    m_cacheAsBitmap = on;
    m_calls.push_back("SetCacheAsBitmap " + std::to_string(on ? 1 : 0) + " " + std::to_string(background));
}

void StageDisplayObject::SetColorTransform(const ColorTransform* transform)
{
    m_hasColorTransform = transform != nullptr;
    // The transform is copied, so the caller's structure need not live on after the call.
    if (transform) {
        m_colorTransform = *transform;
        m_calls.push_back("SetColorTransform");
    } else {
        m_calls.push_back("ClearColorTransform");
    }
}

void StageDisplayObject::SetOutlineColor(uint32_t color)
{
    m_outlineColor = color;
    m_calls.push_back("SetOutlineColor " + std::to_string(color));
}

void StageDisplayObject::SetTransform3D(const Matrix3D& matrix)
{
    // Set on the first call and not reset by the other methods here.
    m_hasTransform3D = true;
    m_transform3D = matrix;
    m_calls.push_back("SetTransform3D");
}

void CStagePlayer::CacheDirtySymbol(CDocumentPage* page)
{
    m_dirtySymbols.push_back(page);
}

void CStagePlayer::SetStageFieldView(double angle)
{
    m_fieldView.push_back(angle);
}

void CStagePlayer::SetStageVanishPoint(SPOINT point)
{
    m_vanishPoints.push_back(point);
}

void CStagePlayer::MarkShapeForUpdate(CPicObj* object)
{
    m_markedShapes.push_back(object);
}

void CStagePlayer::SetFlattenedShapeBounds(CPicObj* object, const SRECT& bounds)
{
    m_flattenedBounds.push_back({object, bounds});
}

void CStagePlayer::UpdateTransform3D(CPicObj* object, const Matrix3D& matrix)
{
    // Only the latest matrix per object is kept; the counter tells how many updates came in, even
    // when they overwrote each other.
    m_transforms3D[object] = matrix;
    ++m_transform3DUpdates;
}

void CStagePlayer::StartFillTransformDrag(CPicObj* object, int fillIndex, int lineIndex)
{
    m_fillDragObject = object;
    m_fillDragFill = fillIndex;
    m_fillDragLine = lineIndex;
    // Updates of the previous drag are dropped at the start of the next one, so they can still be
    // read after a drag.
    m_fillDragUpdates.clear();
    m_inFillDrag = true;
}

void CStagePlayer::UpdateFillTransformDrag(const SHAPE_FILL& fill)
{
    // Keeps each step rather than the last one only, and does not check that a drag was started.
    m_fillDragUpdates.push_back(fill);
}

void CStagePlayer::SetInDrag(bool inDrag, const std::vector<CPicObj*>& objects)
{
    m_inDrag = inDrag;
    // The objects are kept only during the drag; ending it empties the list even if objects are
    // passed.
    m_dragObjects = inDrag ? objects : std::vector<CPicObj*>{};
}

void CStagePlayer::UpdateTransform(CPicObj* object, const MATRIX& m)
{
    m_transforms[object] = m;
}

void CStagePlayer::QXP_DoPlay()
{
    // Counted before the callback runs, so the callback already sees the new number. An empty
    // callback is skipped.
    ++m_qxpPlaySteps;
    if (m_onPlayStep)
        m_onPlayStep();
}

void CStagePlayer::ForceRenderCPicASObj(CPicASObj* object)
{
    m_forceRendered.push_back(object);
}

void CStagePlayerManager::CacheUpdateTransform(CPicObj* object)
{
    m_transformed.push_back(object);
}

void CStagePlayerManager::CacheChangedLayer(CPicObj* layer)
{
    m_changedLayers.push_back(layer);
}

void CStagePlayerManager::SetStageFieldView(double angle)
{
    // The manager's own list of angles, separate from the one the player fills in its method of
    // the same name.
    m_fieldView.push_back(angle);
}

void CStagePlayerManager::SetMovieBounds(int32_t width, int32_t height)
{
    m_movieBounds.push_back({width, height});
}

void CStagePlayerManager::RefreshCPicASObj(const std::vector<CPicObj*>& objects)
{
    // Each call is stored as one entry, so batches stay apart: refreshing two objects and then one
    // gives two entries, and an empty list is recorded too.
    m_scriptObjectRefreshes.push_back(objects);
}
