// The stage core's display list: parenting, dirty regions, external shapes
// built from the host's edges, and painting through the renderer: matrices
// through the camera, colour transforms, blend layers, masks as clips and
// surface filters on an offscreen copy.
#include "Stage/core/StageCore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "Geometry/Path.h"
#include "Geometry/ShapeHitTest.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "Renderer/RenderTape.h"
#include "Renderer/ShapeDraw.h"
#include "Utility/Colors.h"
#include "playerengine/Bitmap.h"

namespace stagecore {

namespace {

// The flag of a display shape that shows its keyframe's motion path.
constexpr std::int64_t kShowsMotionPath = 0x400000;

SCOORD Clamp32(double v)
{
    return static_cast<SCOORD>(std::clamp(std::llround(v), -0x3FFFFFFFLL, 0x3FFFFFFFLL));
}
SFIXED Fixed(double v)
{
    return static_cast<SFIXED>(std::clamp(std::llround(v * 65536.0), -0x7FFFFFFFLL, 0x7FFFFFFFLL));
}

// While it lives, the highlight colour of a layer (the renderer's current
// one) is that of the layer `object` lies in, when the default highlight
// colour is off and the object lies in a layer whose colour was given: the
// renderer sets it layer by layer as it draws them.
struct InLayerColour {
    explicit InLayerColour(const Object& object)
    {
        if (CDrawSelectionBits::s_UseDefaultHiliteColor)
            return;
        for (const Object* o = &object; o && o->node; o = o->node->parent)
            if (o->node->hasLayerColour) {
                set = true;
                was = CDrawSelectionBits::s_currentLayerColor;
                CDrawSelectionBits::s_currentLayerColor.all = o->node->layerColour;
                return;
            }
    }
    ~InLayerColour()
    {
        if (set)
            CDrawSelectionBits::s_currentLayerColor = was;
    }
    InLayerColour(const InLayerColour&) = delete;
    InLayerColour& operator=(const InLayerColour&) = delete;
    bool set = false;
    SRGB was{};
};

void Unite(SRECT& into, const SRECT& r)
{
    if (RectIsEmpty(&r))
        return;
    if (RectIsEmpty(&into))
        into = r;
    else
        RectUnion(&into, &r, &into);
}

// One premultiplied pixel over another.
uint32_t OverPixel(uint32_t src, uint32_t dst)
{
    const uint32_t inv = 255 - (src >> 24);
    if (inv == 255)
        return dst;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, sc + (dc * inv + 127) / 255) << shift;
    }
    return out;
}

// A premultiplied copy under a colour transform, each pixel taken straight,
// transformed and premultiplied again (as the renderer draws a bitmap under
// one).
void TransformColours(const CBitBuffer& from, CBitBuffer& to, const ColorTransform& cx)
{
    if (!to.CreateBits(from.width(), from.height()))
        return;
    auto div255 = [](uint32_t v) {
        v += 128;
        return (v + (v >> 8)) >> 8;
    };
    for (int32_t y = 0; y < from.height(); ++y) {
        const uint32_t* s = from.Row(y);
        uint32_t* d = to.Row(y);
        for (int32_t x = 0; x < from.width(); ++x) {
            const uint32_t p = s[x];
            const uint32_t a = p >> 24;
            SRGB c;
            c.all = a == 0 ? 0 : p;
            if (a != 0 && a != 255) {
                auto un = [a](uint32_t v) {
                    return static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
                };
                c.rgb.red = un((p >> 16) & 255);
                c.rgb.green = un((p >> 8) & 255);
                c.rgb.blue = un(p & 255);
            }
            c = cx.Apply(c);
            const uint32_t na = c.rgb.alpha;
            d[x] = na == 255 ? c.all
                             : na << 24 | div255(c.rgb.red * na) << 16 | div255(c.rgb.green * na) << 8 |
                                   div255(c.rgb.blue * na);
        }
    }
}

} // namespace

namespace {

std::atomic<bool> gKeepsNodeMatrices{true};
std::atomic<std::size_t> gNodeMatricesMade{0};
std::atomic<bool> gLeavesUnchangedPixels{true};

MATRIX MakeNodeMatrix(const DisplayNode& n)
{
    gNodeMatricesMade.fetch_add(1, std::memory_order_relaxed);
    return MATRIX{Fixed(n.a), Fixed(n.b), Fixed(n.c), Fixed(n.d), Clamp32(n.tx * 20.0), Clamp32(n.ty * 20.0)};
}

} // namespace

void SetKeepsNodeMatrices(bool keeps)
{
    gKeepsNodeMatrices.store(keeps, std::memory_order_relaxed);
}

void SetLeavesUnchangedPixels(bool leaves)
{
    gLeavesUnchangedPixels.store(leaves, std::memory_order_relaxed);
}

bool LeavesUnchangedPixels()
{
    return gLeavesUnchangedPixels.load(std::memory_order_relaxed);
}

std::size_t NodeMatricesMade()
{
    return gNodeMatricesMade.load(std::memory_order_relaxed);
}

MATRIX NodeMatrix(const DisplayNode& n)
{
    if (!gKeepsNodeMatrices.load(std::memory_order_relaxed))
        return MakeNodeMatrix(n);
    // Compared as numbers: a NaN never matches, and is made every time.
    DisplayNode::KeptMatrix& k = n.keptMatrix;
    if (k.made && k.from[0] == n.a && k.from[1] == n.b && k.from[2] == n.c && k.from[3] == n.d &&
        k.from[4] == n.tx && k.from[5] == n.ty)
        return k.m;
    k.m = MakeNodeMatrix(n);
    k.from[0] = n.a, k.from[1] = n.b, k.from[2] = n.c, k.from[3] = n.d, k.from[4] = n.tx, k.from[5] = n.ty;
    k.made = true;
    return k.m;
}

void ConcatNodeSteps(const DisplayNode& n, MATRIX& m)
{
    if (n.steps && !n.has3D) {
        MatrixConcat(&n.steps->then, &m, &m);
        MatrixConcat(&n.steps->own, &m, &m);
        return;
    }
    const MATRIX own = NodeMatrix(n);
    MatrixConcat(&own, &m, &m);
}

// Where a node's own selection frame lies: its bounds' space to device
// pixels (twips in), through the frame's placement into the parent's space
// and on to the device. False when the bounds are in the node's own space.
bool Player::SelectFrameMatrix(const Object& object, MATRIX& out) const
{
    const DisplayNode* n = object.node.get();
    if (!n || !n->hasSelectFrame)
        return false;
    const double* f = n->selectFrame;
    const MATRIX frame{Fixed(f[0]), Fixed(f[1]), Fixed(f[2]), Fixed(f[3]), Clamp32(f[4] * 20.0), Clamp32(f[5] * 20.0)};
    const MATRIX parent = n->parent ? StageMatrix(*n->parent) : ViewMatrix();
    MatrixConcat(&frame, &parent, &out);
    return true;
}

// A plane facing the eye lies at one depth: its perspective (node twips to
// device pixels) is then one 2D matrix.
bool FacingProjection(const double h[9], MATRIX& out)
{
    if (h[6] != 0 || h[7] != 0 || !(h[8] > 1e-9))
        return false;
    const double w = h[8];
    out = MATRIX{Fixed(h[0] / w), Fixed(h[3] / w), Fixed(h[1] / w), Fixed(h[4] / w), Clamp32(h[2] / w), Clamp32(h[5] / w)};
    return true;
}

// What a shape gave the render when it was last painted in one state, to
// be given again in that state (or in a part of its area), and the state
// of its last painting (a tape is made at the second in a row).
struct ShapeTape {
    struct Key {
        MATRIX device{}, line{}, scale{};
        SRECT clip{};
        std::int32_t factor = 0, pixelUnit = 0, minWidth = 0;
        ColorTransform cx{};

        static Key Of(const CRender& render)
        {
            Key k;
            k.device = render.deviceMatrix;
            k.line = render.lineMatrix;
            k.scale = render.scaleMatrix;
            k.clip = render.ClipRect();
            k.factor = render.subPixelFactor;
            k.pixelUnit = render.pixelUnit;
            k.minWidth = render.minWidth;
            k.cx = render.cxform;
            return k;
        }
        // The same state but for the clip.
        bool SameBeside(const Key& o) const
        {
            auto same = [](const MATRIX& x, const MATRIX& y) {
                return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
            };
            return same(device, o.device) && same(line, o.line) && same(scale, o.scale) && factor == o.factor &&
                   pixelUnit == o.pixelUnit && minWidth == o.minWidth && cx.flags == o.cx.flags && cx.Equal(o.cx);
        }
        bool operator==(const Key& o) const
        {
            return SameBeside(o) && clip.xmin == o.clip.xmin && clip.xmax == o.clip.xmax &&
                   clip.ymin == o.clip.ymin && clip.ymax == o.clip.ymax;
        }
        // Whether this state's clip lies inside the other's, all else alike:
        // the painting in the larger area gave every edge the smaller one
        // gives, each alike, and more beyond it, which the render passes over.
        bool WithinOf(const Key& o) const
        {
            return !RectIsEmpty(&clip) && clip.xmin >= o.clip.xmin && clip.xmax <= o.clip.xmax &&
                   clip.ymin >= o.clip.ymin && clip.ymax <= o.clip.ymax && SameBeside(o);
        }
    };
    Key taped, failed, last;
    bool haveTape = false, haveFailed = false, haveLast = false;
    RenderTape tape;
    RenderTapeReach reach;
    bool haveReach = false;
};

void ShapeTapeDelete::operator()(ShapeTape* tape) const
{
    delete tape;
}

// What a subtree gave the render when it was last painted in one state:
// the render's state (as for a shape), the node's matrix to the device and
// colours, the camera and the node's version then.
struct NodeTape {
    struct Key {
        ShapeTape::Key render;
        MATRIX m{}, camera{};
        ColorTransform cx{};
        std::uint64_t version = 0;
        std::int32_t quality = 0;

        bool SameBeside(const Key& o) const
        {
            auto same = [](const MATRIX& x, const MATRIX& y) {
                return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
            };
            return render.SameBeside(o.render) && same(m, o.m) && same(camera, o.camera) && cx.flags == o.cx.flags &&
                   cx.Equal(o.cx) && version == o.version && quality == o.quality;
        }
        bool operator==(const Key& o) const { return SameBeside(o) && render == o.render; }
    };
    Key taped, failed, last;
    bool haveTape = false, haveFailed = false, haveLast = false;
    RenderTape tape;
};

void NodeTapeDelete::operator()(NodeTape* tape) const
{
    delete tape;
}

ExternalShape::~ExternalShape()
{
    ReleaseBitmaps();
}

SBitmap* ExternalShape::Hold(QXP* player, const QXAFunctionTable* hostTable, QXBitmap* bitmap)
{
    if (!bitmap)
        return nullptr;
    holder = player;
    host = hostTable;
    HeldBitmap held;
    held.shared = bitmap;
    held.view = std::make_unique<SBitmap>();
    held.view->format = SBitmapCore::format32;
    held.view->bitsNotOwned = true;
    bitmaps.push_back(std::move(held));
    SyncBitmaps();
    return bitmaps.back().view.get();
}

void ExternalShape::SyncBitmaps()
{
    for (HeldBitmap& b : bitmaps) {
        SBitmap& v = *b.view;
        const QXBitmap& q = *b.shared;
        // Only a whole 32-bit description is painted; else one clear pixel.
        const bool usable = q.bits && q.bitsPerPixel == 32 && q.width > 0 && q.height > 0 &&
                            q.width <= kSBitmapMaxSide && q.height <= kSBitmapMaxSide &&
                            std::int64_t{q.rowBytes} >= std::int64_t{q.width} * 4;
        v.bits = usable ? static_cast<std::uint8_t*>(q.bits) : reinterpret_cast<std::uint8_t*>(&b.none);
        v.width = usable ? q.width : 1;
        v.height = usable ? q.height : 1;
        v.rowBytes = usable ? q.rowBytes : 4;
        v.transparent = !usable || q.pixelFormat != 7;
        RectSet(0, 0, v.width * 20, v.height * 20, &v.frame);
    }
}

void ExternalShape::ReleaseBitmaps()
{
    std::vector<HeldBitmap> held;
    held.swap(bitmaps);
    auto unlock = host ? QXSlotAs<qxa::UnlockSharedBitmap>(host->entries[kQXA_UnlockSharedBitmap]) : nullptr;
    for (HeldBitmap& b : held) {
        b.view->bits = nullptr;
        if (unlock)
            unlock(holder, b.shared);
    }
}

void ExternalShape::Clear()
{
    ReleaseBitmaps();
    tape.reset();
    fills.clear();
    lines.clear();
    edges.clear();
    fine.clear();
    innerMatrices.clear();
    inner.clear();
    innerOf.clear();
    edgeMatrix = -1;
    fillUnder.clear();
    lineUnder.clear();
    lineGradientKeys.clear();
    joinedSections.clear();
    units = 1;
    fillBase = lineBase = 0;
    sections = 0;
    built = false;
    followsPlacement = false;
    placedUnder.clear();
    inCopyUnder = false;
    RectSetEmpty(&bounds);
}

DisplayNode* Player::NodeOf(QXAtom atom) const
{
    Object* o = m_heap.ObjectOf(atom);
    return o ? o->node.get() : nullptr;
}

void Player::AddChild(Object* parent, Object* child, std::int64_t index)
{
    if (!parent || !child || !parent->node || !child->node)
        return;
    auto& list = parent->node->children;
    // Added again where it already is: nothing changes.
    if (child->node->parent == parent && index >= 0 && index < static_cast<std::int64_t>(list.size()) &&
        list[static_cast<std::size_t>(index)] == child)
        return;
    if (child->node->parent)
        RemoveFromParent(child);
    const auto at = index < 0 || index > static_cast<std::int64_t>(list.size()) ? list.size()
                                                                               : static_cast<std::size_t>(index);
    // What it brings (a selected object, marks) may send the paths round
    // its new place over the page.
    const PathsRound paths = MotionPathsFrom(parent);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), child);
    ++parent->node->childrenStamp;
    child->node->parent = parent;
    for (Object* o = parent; o && o->node; o = o->node->parent)
        o->node->decorated += child->node->decorated;
    if ((child->node->flag1 & kShowsMotionPath) != 0)
        ++parent->node->motionPaths;
    Invalidate(child);
    RepaintFlippedPaths(paths);
}

void Player::RemoveFromParent(Object* child)
{
    if (!child || !child->node || !child->node->parent)
        return;
    const PathsRound paths = MotionPathsRound(*child);
    Invalidate(child);
    DisplayNode& parent = *child->node->parent->node;
    auto& list = parent.children;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
    ++parent.childrenStamp;
    if ((child->node->flag1 & kShowsMotionPath) != 0 && parent.motionPaths > 0)
        --parent.motionPaths;
    for (Object* o = child->node->parent; o && o->node; o = o->node->parent)
        o->node->decorated -= child->node->decorated;
    child->node->parent = nullptr;
    RepaintFlippedPaths(paths);
}

void Player::SetFlags(DisplayNode& node, std::int64_t flag1)
{
    const bool was = (node.flag1 & kShowsMotionPath) != 0, is = (flag1 & kShowsMotionPath) != 0;
    node.flag1 = flag1;
    if (was == is || !node.parent || !node.parent->node)
        return;
    std::uint32_t& count = node.parent->node->motionPaths;
    if (is)
        ++count;
    else if (count > 0)
        --count;
}

namespace {

// The painted rectangles of a subtree, forgotten as they are taken.
void TakePainted(Object& o, SRECT& into)
{
    if (!o.node)
        return;
    Unite(into, o.node->painted);
    RectSetEmpty(&o.node->painted);
    for (Object* child : o.node->children)
        TakePainted(*child, into);
    if (o.node->mask)
        TakePainted(*o.node->mask, into);
}

// Tells the index of the object's parent, if it has one, that the object
// changed: a mend of it looks at the object again.
void TellParentsIndex(Object& object)
{
    const DisplayNode& n = *object.node;
    DisplayNode* parent = n.parent ? n.parent->node.get() : nullptr;
    if (!parent || !parent->index || parent->index->toldAll)
        return;
    ChildIndex& index = *parent->index;
    if (!index.told.empty() && index.told.back().first == &object)
        return;
    // Past this many every child is looked at: as quick as looking them up.
    if (index.told.size() >= std::max<std::size_t>(64, parent->children.size() / 8)) {
        index.toldAll = true;
        index.told.clear();
        return;
    }
    index.told.emplace_back(&object, n.slot);
}

} // namespace

void Player::Invalidate(Object* object, bool moved)
{
    if (!object || !object->node)
        return;
    ++m_generation;
    // What holds the object (and what it masks) changes with it; each is
    // told to its parent's index.
    auto upwards = [](Object* from) {
        for (Object* o = from; o && o->node; o = o->node->parent) {
            ++o->node->version;
            TellParentsIndex(*o);
        }
    };
    if (moved)
        TellParentsIndex(*object);
    upwards(moved ? object->node->parent : object);
    for (Object* o = object; o && o->node; o = o->node->parent)
        upwards(o->node->maskOf);
    TakePainted(*object, m_dirty);
    if (m_pendingSet.insert(object).second)
        m_pendingShapes.push_back(object);
}

bool Player::ChangesItWhole(Object* object, bool whole)
{
    const Object* top = object;
    for (const Object* o = object; o && o->node && !whole; o = o->node->parent) {
        const DisplayNode& n = *o->node;
        whole = n.has3D || n.hasScale9 || !n.filters.empty() || n.cacheAsBitmap || n.cache || n.maskOf;
        top = o;
    }
    if (whole || top != drawing)
        return true;
    ++m_generation;
    for (Object* o = object; o && o->node; o = o->node->parent) {
        ++o->node->version;
        TellParentsIndex(*o);
    }
    return false;
}

void Player::InvalidateWithin(Object* object, const SRECT& area)
{
    if (!object || !object->node)
        return;
    // Only on the drawn tree, outside every mask (a mask's change shows
    // through what it masks, placed by that); an empty area says nothing.
    if (ChangesItWhole(object, RectIsEmpty(&area) || !LeavesUnchangedPixels())) {
        Invalidate(object);
        return;
    }
    // As PaintNode takes a shape's area: its device rectangle and two pixels
    // round it.
    const MATRIX m = StageMatrix(*object);
    SRECT device;
    MatrixTransformRect(&m, &area, &device);
    RectInset(-2, &device);
    Unite(m_dirty, device);
}

void Player::InvalidateOwnShape(Object* object)
{
    if (!object || !object->node)
        return;
    if (ChangesItWhole(object, !LeavesUnchangedPixels() || object->node->selected)) {
        Invalidate(object);
        return;
    }
    // The node's own pixels as last painted (its children's are theirs);
    // where the shape paints once built again joins at the play step.
    Unite(m_dirty, object->node->painted);
    RectSetEmpty(&object->node->painted);
    if (m_pendingOwnSet.insert(object).second)
        m_pendingOwn.push_back(object);
}

void Player::InvalidateMovie(Object* object)
{
    if (!object || !object->node)
        return;
    Object* top = object;
    while (top->node && top->node->parent)
        top = top->node->parent;
    if (top != drawing && std::find(views.begin(), views.end(), top) != views.end()) {
        SRECT covered;
        RectSetEmpty(&covered);
        TakePainted(*object, covered);
        auto it = std::find_if(m_viewsChanged.begin(), m_viewsChanged.end(),
                               [top](const auto& entry) { return entry.first == top; });
        // An empty rectangle stands for the whole view, and takes in the rest.
        if (it == m_viewsChanged.end())
            m_viewsChanged.emplace_back(top, covered);
        else if (RectIsEmpty(&covered))
            RectSetEmpty(&it->second);
        else if (!RectIsEmpty(&it->second))
            Unite(it->second, covered);
    }
    Invalidate(object);
}

std::vector<std::pair<Object*, SRECT>> Player::TakeViewsChanged(std::size_t capacity)
{
    const std::size_t n = std::min(capacity, m_viewsChanged.size());
    std::vector<std::pair<Object*, SRECT>> taken(m_viewsChanged.begin(),
                                                 m_viewsChanged.begin() + static_cast<std::ptrdiff_t>(n));
    m_viewsChanged.erase(m_viewsChanged.begin(), m_viewsChanged.begin() + static_cast<std::ptrdiff_t>(n));
    return taken;
}

void Player::ForgetViewChanged(Object* view)
{
    m_viewsChanged.erase(std::remove_if(m_viewsChanged.begin(), m_viewsChanged.end(),
                                        [view](const auto& entry) { return entry.first == view; }),
                         m_viewsChanged.end());
}

void Player::InvalidateAll()
{
    if (m_bitmap.bits)
        RectSet(0, 0, m_bitmap.width, m_bitmap.height, &m_dirty);
}

void Player::BuildShape(Object* object, std::uint32_t flags)
{
    DisplayNode* n = object ? object->node.get() : nullptr;
    if (!n || !n->shape || (n->shape->built && !PlacementChanged(*object)))
        return;
    if (n->highlight && n->highlightShown)
        flags |= kQXBuildSelectionPattern;
    if (n->drawFrame)
        flags = (flags & ~0xFFFFu) | n->drawFrame;
    if (n->sizing == kQXSizingScale)
        flags |= kQXBuildDragMatrix;
    else if (n->sizing == kQXSizingDistort)
        flags |= kQXBuildDistort;
    else if (n->sizing == kQXSizingEnvelope)
        flags |= kQXBuildEnvelope;
    ExternalShape& shape = *n->shape;
    shape.Clear();
    shape.built = true;
    shape.flags = flags;
    auto build = HostSlot<qxa::BuildEdges>(kQXA_BuildEdges);
    if (!build || n->id <= 0)
        return;
    // The shape handle is the object's atom: the shape entries accept edges
    // only for the shape being built.
    m_building = object;
    build(m_handle, reinterpret_cast<void*>(static_cast<std::intptr_t>(n->id)), flags,
          reinterpret_cast<void*>(static_cast<std::intptr_t>(object->self)));
    m_building = nullptr;
}

ExternalShape* Player::ShapeBeingBuilt(void* handle) const
{
    if (!m_building || reinterpret_cast<std::intptr_t>(handle) != static_cast<std::intptr_t>(m_building->self))
        return nullptr;
    return m_building->node->shape.get();
}

bool Player::ShapeMatrices(void* handle, std::vector<MATRIX>& chain, MATRIX& device, SPOINT* quarter, bool* inCopy,
                           MATRIX* copy)
{
    ExternalShape* shape = ShapeBeingBuilt(handle);
    if (!shape)
        return false;
    chain = NodeChain(*m_building);
    // As painted: each node's matrix on its parent's device matrix, from
    // the view's down (translations on whole pixels at every level), and
    // under a parent placed in 3D facing the eye, through its perspective.
    device = StageMatrix(*m_building);
    if (quarter) {
        const MATRIX fine = StageMatrixQuarter(*m_building);
        *quarter = SPOINT{fine.tx, fine.ty};
    }
    shape->followsPlacement = true;
    shape->placedUnder = chain;
    shape->cameraUnder = CameraWithinPixel();
    shape->inCopyUnder = CopyQuarters(*m_building, shape->copyUnder);
    if (inCopy)
        *inCopy = shape->inCopyUnder;
    if (copy)
        *copy = shape->copyUnder;
    return true;
}

bool Player::CopyQuarters(const Object& object, MATRIX& copy) const
{
    // The nearest level painted into a copy of its own: filtered, cached,
    // or one whose copy is being painted (its filters held aside). Within
    // a mask nothing is copied: only a level above the mask is.
    std::vector<const Object*> chain;
    const Object* offscreen = nullptr;
    for (const Object* o = &object; o && o->node; o = o->node->parent) {
        if (o->node->has3D)
            return false;
        if (o->node->maskOf)
            offscreen = nullptr;
        else if (!offscreen && (!o->node->filters.empty() || o->node->cacheAsBitmap || o->node->paintingCopy))
            offscreen = o;
        chain.push_back(o);
    }
    if (!offscreen)
        return false;
    const MATRIX fromView = StageMatrixQuarter(object);
    MATRIX sub = fromView;
    if (!CopyScale(chain, sub, offscreen))
        return false;
    auto apart = [](SCOORD at, SCOORD from) {
        return static_cast<SCOORD>(std::clamp<std::int64_t>(std::int64_t{at} - from, INT32_MIN, INT32_MAX));
    };
    copy = MATRIX{sub.a, sub.b, sub.c, sub.d, apart(sub.tx, fromView.tx), apart(sub.ty, fromView.ty)};
    return true;
}

std::vector<MATRIX> Player::NodeChain(const Object& object) const
{
    std::vector<MATRIX> chain;
    for (const Object* o = &object; o && o->node; o = o->node->parent)
        chain.push_back(NodeMatrix(*o->node));
    return chain;
}

MATRIX Player::CameraWithinPixel() const
{
    // A move of the whole by device pixels places every glyph alike.
    const SCOORD f = SCOORD{1} << std::clamp(quality, 0, 3);
    return MATRIX{camera.a, camera.b, camera.c, camera.d, ((camera.tx % f) + f) % f, ((camera.ty % f) + f) % f};
}

bool Player::PlacementChanged(const Object& object) const
{
    const ExternalShape* shape = object.node ? object.node->shape.get() : nullptr;
    if (!shape || !shape->built || !shape->followsPlacement)
        return false;
    auto same = [](const MATRIX& x, const MATRIX& y) {
        return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
    };
    if (!same(CameraWithinPixel(), shape->cameraUnder))
        return true;
    MATRIX copy{};
    const bool inCopy = CopyQuarters(object, copy);
    if (inCopy != shape->inCopyUnder || (inCopy && !same(copy, shape->copyUnder)))
        return true;
    std::size_t i = 0;
    for (const Object* o = &object; o && o->node; o = o->node->parent, ++i)
        if (i == shape->placedUnder.size() || !same(NodeMatrix(*o->node), shape->placedUnder[i]))
            return true;
    return i != shape->placedUnder.size();
}

MATRIX Player::ViewMatrix() const
{
    // The camera gives sub-pixels at 2^quality a pixel; the renderer wants
    // device pixels and makes its own sub-pixels.
    // The scale is rounded as the renderer's view matrices are (a twentieth
    // is 3277, not 3276), or long edges land a little apart.
    const double f = std::ldexp(1.0, std::clamp(quality, 0, 3));
    auto fixed = [](double v) { return static_cast<SFIXED>(std::clamp(std::round(v), -2147483647.0, 2147483647.0)); };
    return MATRIX{fixed(camera.a / f), fixed(camera.b / f), fixed(camera.c / f), fixed(camera.d / f),
                  static_cast<SCOORD>(std::lround(camera.tx / f)), static_cast<SCOORD>(std::lround(camera.ty / f))};
}

MATRIX Player::StageMatrix(const Object& object) const
{
    // The node's space to device pixels as the painting places it: from the
    // view down, each level's matrix on its parent's device matrix (so each
    // level's translation lands on a whole device pixel, as painted).
    // A plane placed in 3D that faces the eye is painted through its
    // perspective, and what it holds under that; one turned in depth is
    // painted flat into a copy, through the copy's matrix (its flat matrix
    // stands in before it was first painted).
    std::vector<const Object*> chain;
    for (const Object* o = &object; o && o->node; o = o->node->parent)
        chain.push_back(o);
    MATRIX m = ViewMatrix();
    bool projected = false;
    for (auto o = chain.rbegin(); o != chain.rend(); ++o) {
        double h[9];
        if (!projected && Projection(**o, h)) {
            projected = true;
            if (FacingProjection(h, m))
                continue;
            if ((*o)->node->hasCopyMatrix) {
                m = (*o)->node->copyMatrix;
                continue;
            }
        }
        const MATRIX own = NodeMatrix(*(*o)->node);
        MatrixConcat(&own, &m, &m);
    }
    return m;
}

bool Player::FlatChainQuarter(const Object* from, MATRIX& sub) const
{
    // From the view down to `from` (itself included), each level's matrix
    // on its parent's at four sub-pixels a pixel, where the renderer places
    // what a level draws; false where a level of the chain is placed in 3D.
    std::vector<const Object*> chain;
    for (const Object* o = from; o && o->node; o = o->node->parent) {
        if (o->node->has3D)
            return false;
        chain.push_back(o);
    }
    const MATRIX view = ViewMatrix();
    sub = MATRIX{view.a * 4, view.b * 4, view.c * 4, view.d * 4, view.tx * 4, view.ty * 4};
    for (auto o = chain.rbegin(); o != chain.rend(); ++o) {
        const MATRIX own = NodeMatrix(*(*o)->node);
        MatrixConcat(&own, &sub, &sub);
    }
    return true;
}

MATRIX Player::StageMatrixQuarter(const Object& object) const
{
    std::vector<const Object*> chain;
    for (const Object* o = &object; o && o->node; o = o->node->parent)
        chain.push_back(o);
    auto clamped = [](double v) {
        return static_cast<SCOORD>(std::clamp<long long>(std::llround(v), INT32_MIN, INT32_MAX));
    };
    const auto times4 = [&](const MATRIX& m) {
        return MATRIX{clamped(4.0 * m.a), clamped(4.0 * m.b), clamped(4.0 * m.c), clamped(4.0 * m.d),
                      clamped(4.0 * m.tx), clamped(4.0 * m.ty)};
    };
    MATRIX m = times4(ViewMatrix());
    bool projected = false;
    for (auto o = chain.rbegin(); o != chain.rend(); ++o) {
        double h[9];
        if (!projected && Projection(**o, h)) {
            projected = true;
            if (MATRIX seen; FacingProjection(h, seen)) {
                // The perspective's offset at a quarter pixel.
                m = times4(seen);
                m.tx = clamped(4 * h[2] / h[8]);
                m.ty = clamped(4 * h[5] / h[8]);
                continue;
            }
            if ((*o)->node->hasCopyMatrix) {
                m = times4((*o)->node->copyMatrix);
                continue;
            }
        }
        ConcatNodeSteps(*(*o)->node, m);
    }
    return m;
}

SRECT Player::DeviceBounds(Object& object, const MATRIX& m)
{
    SRECT out;
    RectSetEmpty(&out);
    DisplayNode* n = object.node.get();
    if (!n || !n->visible || n->maskOf)
        return out;
    double projection[9];
    if (!m_projecting && Projection(object, projection))
        return ProjectedBounds(object, projection);
    if (n->shape) {
        BuildShape(&object, static_cast<std::uint32_t>(n->flag1));
        if (!RectIsEmpty(&n->shape->bounds)) {
            SRECT r;
            MatrixTransformRect(&m, &n->shape->bounds, &r);
            Unite(out, r);
        }
    }
    if (const SRECT movie = MovieArea(*n); !RectIsEmpty(&movie)) {
        SRECT r;
        MatrixTransformRect(&m, &movie, &r);
        RectInset(-2, &r);
        Unite(out, r);
    }
    for (Object* child : n->children) {
        const MATRIX own = NodeMatrix(*child->node);
        MATRIX cm;
        MatrixConcat(&own, &m, &cm);
        Unite(out, DeviceBounds(*child, cm));
    }
    if (n->selected && n->selectionSprite) {
        for (SRECT highlight : {SelectionRect(object), DragOriginRect(object)}) {
            if (!RectIsEmpty(&highlight)) {
                RectInset(-2, &highlight);
                Unite(out, highlight);
            }
        }
    }
    if (RectIsEmpty(&out))
        return out;
    // Antialiasing reaches a pixel further; filters reach their margins.
    RectInset(-2, &out);
    for (const auto& filter : n->filters)
        out = filter->OutputRect(out, 1.0, 1.0);
    return out;
}

void AddRectFill(CRender& render, const SRECT& r, SHAPE_FILL& fill)
{
    SPOINT corners[5] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}};
    if (!render.BeginFill(nullptr, &fill, &corners[0], 0))
        return;
    for (int i = 1; i < 5; ++i)
        render.AddFillLine(&corners[i]);
    render.paintDepth++;
}

namespace {

// One axis of a scale-9 grid: the content's extent [b0, b1] and the grid's
// [g0, g1] in the node's space, scaled by `s` into the parent's. The outer
// parts keep their size in the parent's space (shrunk alike when the whole
// is smaller than both), the middle takes the rest. In the node's space the
// three parts land at cuts[0..3]; each maps by x * k + o.
struct Scale9Axis {
    double cuts[4];
    double k[3], o[3];
    bool used[3];
};
Scale9Axis Scale9Split(double b0, double b1, double g0, double g1, double s)
{
    Scale9Axis axis{};
    const double total = (b1 - b0) * s, left = g0 - b0, right = b1 - g1;
    double lp = left, rp = right;
    if (left + right > total) {
        const double f = left + right > 0 ? total / (left + right) : 0;
        lp = left * f;
        rp = right * f;
    }
    const double wp = std::max(0.0, total - lp - rp);
    const double src[4] = {b0, g0, g1, b1};
    axis.cuts[0] = b0;
    axis.cuts[1] = b0 + lp / s;
    axis.cuts[2] = b0 + (lp + wp) / s;
    axis.cuts[3] = b1;
    for (int i = 0; i < 3; ++i) {
        const double from = src[i + 1] - src[i], to = axis.cuts[i + 1] - axis.cuts[i];
        axis.used[i] = from > 0 && to > 0.5;
        axis.k[i] = axis.used[i] ? to / from : 1;
        axis.o[i] = axis.cuts[i] - src[i] * axis.k[i];
    }
    return axis;
}

} // namespace

bool Scale9Cells(Object& object, std::vector<Scale9Cell>& cells)
{
    cells.clear();
    const DisplayNode* n = object.node.get();
    // Only an unrotated, unskewed, positive scale keeps the grid's lines
    // straight in the parent's space.
    if (!n || !n->hasScale9 || n->b != 0 || n->c != 0 || !(n->a > 0) || !(n->d > 0))
        return false;
    const SRECT bounds = LocalBounds(object);
    if (RectIsEmpty(&bounds))
        return false;
    const double g[4] = {n->scale9[0] * 20.0, n->scale9[1] * 20.0, (n->scale9[0] + n->scale9[2]) * 20.0,
                         (n->scale9[1] + n->scale9[3]) * 20.0};
    // A grid outside the content, or of no size, leaves plain scaling.
    if (!(g[2] > g[0]) || !(g[3] > g[1]) || g[0] < bounds.xmin || g[2] > bounds.xmax || g[1] < bounds.ymin ||
        g[3] > bounds.ymax)
        return false;
    const Scale9Axis x = Scale9Split(bounds.xmin, bounds.xmax, g[0], g[2], n->a);
    const Scale9Axis y = Scale9Split(bounds.ymin, bounds.ymax, g[1], g[3], n->d);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (!x.used[column] || !y.used[row])
                continue;
            Scale9Cell cell;
            cell.area = SRECT{Clamp32(x.cuts[column]), Clamp32(x.cuts[column + 1]), Clamp32(y.cuts[row]),
                              Clamp32(y.cuts[row + 1])};
            cell.map = MATRIX{Fixed(x.k[column]), 0, 0, Fixed(y.k[row]), Clamp32(x.o[column]), Clamp32(y.o[row])};
            cells.push_back(cell);
        }
    return !cells.empty();
}

SRECT LocalBounds(Object& object)
{
    SRECT out;
    RectSetEmpty(&out);
    const DisplayNode* n = object.node.get();
    if (!n)
        return out;
    if (n->shape)
        Unite(out, n->shape->bounds);
    Unite(out, Player::MovieArea(*n));
    for (Object* child : n->children) {
        if (!child->node || !child->node->visible || child->node->maskOf)
            continue;
        const SRECT inner = LocalBounds(*child);
        if (RectIsEmpty(&inner))
            continue;
        const MATRIX own = NodeMatrix(*child->node);
        SRECT r;
        MatrixTransformRect(&own, &inner, &r);
        Unite(out, r);
    }
    return out;
}

namespace {

SRECT PlaneBounds(Object& object)
{
    // As LocalBounds, but a shape the host gave bounds to (a text its box,
    // a shape its strokes', grown by a twip on every side) counts with
    // them: the renderer knows no others.
    SRECT out;
    RectSetEmpty(&out);
    const DisplayNode* n = object.node.get();
    if (!n)
        return out;
    if (n->shape && n->hasBounds && n->bounds[2] > 0 && n->bounds[3] > 0) {
        const double* b = n->bounds;
        const auto twips = [](double v) {
            return static_cast<SCOORD>(std::clamp(std::llround(v * 20), -0x3FFFFFFFLL, 0x3FFFFFFFLL));
        };
        Unite(out, SRECT{twips(b[0]) + 1, twips(b[0] + b[2]) - 1, twips(b[1]) + 1, twips(b[1] + b[3]) - 1});
    } else if (n->shape) {
        Unite(out, n->shape->bounds);
    }
    Unite(out, Player::MovieArea(*n));
    for (Object* child : n->children) {
        if (!child->node || !child->node->visible || child->node->maskOf)
            continue;
        const SRECT inner = PlaneBounds(*child);
        if (RectIsEmpty(&inner))
            continue;
        const MATRIX own = NodeMatrix(*child->node);
        SRECT r;
        MatrixTransformRect(&own, &inner, &r);
        Unite(out, r);
    }
    return out;
}

} // namespace

SRECT Player::SelectionRect(Object& object) const
{
    SRECT out;
    RectSetEmpty(&out);
    const DisplayNode* n = object.node.get();
    if (!n || !n->selected || !n->selectionSprite)
        return out;
    if (n->inDrag) {
        const double* b = n->dragBounds;
        const SRECT start{Clamp32(b[0] * 20.0), Clamp32((b[0] + b[2]) * 20.0), Clamp32(b[1] * 20.0),
                          Clamp32((b[1] + b[3]) * 20.0)};
        MATRIX m = n->parent ? StageMatrix(*n->parent) : ViewMatrix();
        MATRIX back;
        if (!n->dragIs3D && MatrixInvert(&n->dragStart, &back)) {
            // The way the object went since the drag began, in its
            // parent's space.
            const MATRIX now = NodeMatrix(*n);
            MATRIX moved, placed;
            MatrixConcat(&back, &now, &moved);
            MatrixConcat(&moved, &m, &placed);
            m = placed;
        }
        MatrixTransformRect(&m, &start, &out);
        return out;
    }
    if (n->hasSelectBounds) {
        // Given in the object's own space, as its selection bounds are kept,
        // or in the space of a frame placed on its own.
        const double* b = n->selectBounds;
        const SRECT local{Clamp32(b[0] * 20.0), Clamp32((b[0] + b[2]) * 20.0), Clamp32(b[1] * 20.0),
                          Clamp32((b[1] + b[3]) * 20.0)};
        MATRIX m;
        if (!SelectFrameMatrix(object, m))
            m = StageMatrix(object);
        MatrixTransformRect(&m, &local, &out);
        return out;
    }
    const SRECT local = LocalBounds(object);
    if (RectIsEmpty(&local))
        return out;
    const MATRIX m = StageMatrix(object);
    MatrixTransformRect(&m, &local, &out);
    return out;
}

SRECT Player::DragOriginRect(Object& object) const
{
    SRECT out;
    RectSetEmpty(&out);
    const DisplayNode* n = object.node.get();
    if (!n || !n->inDrag || !n->dragCopy || !n->selected || !n->selectionSprite)
        return out;
    const double* b = n->dragBounds;
    const SRECT start{Clamp32(b[0] * 20.0), Clamp32((b[0] + b[2]) * 20.0), Clamp32(b[1] * 20.0),
                      Clamp32((b[1] + b[3]) * 20.0)};
    const MATRIX m = n->parent ? StageMatrix(*n->parent) : ViewMatrix();
    MatrixTransformRect(&m, &start, &out);
    return out;
}

SRECT Player::SnapPointRect(SPOINT& centre) const
{
    SRECT out;
    RectSetEmpty(&out);
    const Object* root = m_heap.ObjectOf(m_root);
    if (!root || !drawing)
        return out;
    const auto container = root->props.find("selectContainer");
    const Object* select = container == root->props.end() ? nullptr : m_heap.ObjectOf(container->second);
    if (!select)
        return out;
    auto prop = [&](const char* name) {
        const auto it = select->props.find(name);
        return it == select->props.end() ? QXAtom(0) : it->second;
    };
    if (!m_heap.ToBool(prop("snapShown")))
        return out;
    // The point is in the drawing view's space, pixels.
    const SPOINT stage{Clamp32(m_heap.ToNumber(prop("snapX")) * 20.0), Clamp32(m_heap.ToNumber(prop("snapY")) * 20.0)};
    const MATRIX m = StageMatrix(*drawing);
    MatrixTransformPoint(&m, &stage, &centre);
    // The large hollow circle's reach with its outline, and antialiasing.
    RectSet(centre.x - 8, centre.y - 8, centre.x + 8, centre.y + 8, &out);
    return out;
}

void Player::SetSelected(Object& object, bool selected)
{
    if (!object.node || object.node->selected == selected)
        return;
    const PathsRound paths = MotionPathsRound(object);
    object.node->selected = selected;
    if (selected)
        m_selection.Add(&object);
    else
        m_selection.Remove(&object);
    SetListed(object, kListedSelected, selected);
    RepaintFlippedPaths(paths);
}

namespace {

// Tab-order labels: the number's digits as seven bars each, a digit 4 by 7
// pixels, two apart, inside a white box with a black border and two
// pixels of room.
constexpr int kDigitWidth = 4, kDigitHeight = 7, kDigitGap = 2, kLabelRoom = 3;
constexpr std::int64_t kLabelMax = 99999;

std::string LabelDigits(std::int64_t number)
{
    return std::to_string(std::min(number, kLabelMax));
}

// Which of the bars (top, upper right, lower right, bottom, lower left,
// upper left, middle) each digit lights.
constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

} // namespace

void Player::SetTabLabel(Object& object, std::int64_t number, double x, double y)
{
    DisplayNode* n = object.node.get();
    if (!n)
        return;
    Unite(m_dirty, TabLabelRect(object));
    const bool shown = number > 0 && std::isfinite(x) && std::isfinite(y);
    n->tabLabel = shown ? number : 0;
    n->tabAt[0] = shown ? x : 0;
    n->tabAt[1] = shown ? y : 0;
    m_tabLabels.erase(std::remove(m_tabLabels.begin(), m_tabLabels.end(), &object), m_tabLabels.end());
    if (shown)
        m_tabLabels.push_back(&object);
    ++m_generation;
    Unite(m_dirty, TabLabelRect(object));
}

SRECT Player::TabLabelRect(const Object& object) const
{
    SRECT out;
    RectSetEmpty(&out);
    const DisplayNode* n = object.node.get();
    if (!n || n->tabLabel <= 0)
        return out;
    const SPOINT local{Clamp32(n->tabAt[0] * 20.0), Clamp32(n->tabAt[1] * 20.0)};
    const MATRIX m = n->parent ? StageMatrix(*n->parent) : ViewMatrix();
    SPOINT at;
    MatrixTransformPoint(&m, &local, &at);
    const int scale = std::max(1, static_cast<int>(std::lround(contentsScale)));
    const int digits = static_cast<int>(LabelDigits(n->tabLabel).size());
    const int width = (2 * kLabelRoom + digits * kDigitWidth + (digits - 1) * kDigitGap) * scale;
    const int height = (2 * kLabelRoom + kDigitHeight) * scale;
    RectSet(at.x, at.y, at.x + width, at.y + height, &out);
    return out;
}

MATRIX Player::MarkerMatrix(const Object& object, const DisplayNode::Marker& marker) const
{
    // The empty-symbol graphic's marks lie in the object's own space, the
    // others in the parent's (or the space of a frame placed on its own).
    MATRIX m;
    if (marker.kind < 0)
        return StageMatrix(object);
    if (SelectFrameMatrix(object, m))
        return m;
    const DisplayNode* n = object.node.get();
    return n && n->parent ? StageMatrix(*n->parent) : ViewMatrix();
}

SPOINT Player::MarkerAt(const Object& object, const DisplayNode::Marker& marker, SPOINT* inOwn,
                        bool* isOwn, MATRIX* under) const
{
    if (isOwn)
        *isOwn = false;
    const SPOINT local{Clamp32(marker.x * 20.0), Clamp32(marker.y * 20.0)};
    MATRIX m = MarkerMatrix(object, marker);
    SPOINT at;
    // A text's corner and side handles are drawn by the renderer under the
    // text's own matrix: the point in the text's space through that level's
    // whole-pixel matrix (rounded there, not in the parent's space, a pixel
    // apart where the text lies between pixels), framed along its sides or
    // not.
    const DisplayNode* n = object.node.get();
    constexpr int kColouredSquare = 0x801;
    if (marker.kind > 0 && (marker.kind & 0xFFF) == kColouredSquare && n && n->parent) {
        const MATRIX own = NodeMatrix(*n);
        const double det = double(own.a) * own.d - double(own.b) * own.c;
        if (det != 0) {
            const double dx = double(local.x) - own.tx, dy = double(local.y) - own.ty;
            SPOINT p{Clamp32((double(own.d) * dx - double(own.c) * dy) * 65536.0 / det),
                     Clamp32((double(own.a) * dy - double(own.b) * dx) * 65536.0 / det)};
            // The handle's number (corners, then sides' middles) names its
            // point on the text's own bounds: taken there, not back through
            // the matrix from the parent's point rounded to the twip (a
            // twip off, a pixel apart at 200 %).
            const int index = (marker.kind >> 12) - 1;
            if (n->hasSelectBounds && index >= 0 && index < 8) {
                const double* b = n->selectBounds;
                const SRECT r{Clamp32(b[0] * 20.0), Clamp32((b[0] + b[2]) * 20.0), Clamp32(b[1] * 20.0),
                              Clamp32((b[1] + b[3]) * 20.0)};
                const SCOORD middleX = SCOORD((int64_t(r.xmin) + r.xmax) / 2);
                const SCOORD middleY = SCOORD((int64_t(r.ymin) + r.ymax) / 2);
                const SPOINT points[8] = {{r.xmin, r.ymin}, {r.xmin, r.ymax},  {r.xmax, r.ymax},  {r.xmax, r.ymin},
                                          {middleX, r.ymin}, {middleX, r.ymax}, {r.xmin, middleY}, {r.xmax, middleY}};
                p = points[index];
            }
            m = StageMatrix(object);
            MatrixTransformPoint(&m, &p, &at);
            if (inOwn)
                *inOwn = p;
            if (isOwn)
                *isOwn = true;
            if (under)
                *under = m;
            return at;
        }
    }
    MatrixTransformPoint(&m, &local, &at);
    // A primitive's round handles lie in its frame's space and are drawn by
    // the renderer under the shape's matrix: shown there as far as the
    // clip taken into that space reaches.
    constexpr int kColouredCircle = 0x802;
    if (marker.kind > 0 && (marker.kind & 0xFFF) == kColouredCircle && n && n->hasSelectFrame) {
        if (inOwn)
            *inOwn = local;
        if (isOwn)
            *isOwn = true;
        if (under)
            *under = m;
    }
    return at;
}

SRECT Player::MarkerRect(const Object& object, const DisplayNode::Marker& marker) const
{
    const SPOINT at = MarkerAt(object, marker);
    // The largest handle reaches seven pixels round its point.
    const SCOORD reach = 8 * std::max(1, static_cast<int>(std::lround(contentsScale)));
    SRECT out;
    RectSet(at.x - reach, at.y - reach, at.x + reach + 1, at.y + reach + 1, &out);
    return out;
}

void Player::SetMarker(Object& object, int kind, bool shown, double x, double y)
{
    DisplayNode* n = object.node.get();
    if (!n)
        return;
    const PathsRound paths = MotionPathsRound(object);
    auto& markers = n->markers;
    for (auto it = markers.begin(); it != markers.end();) {
        if (it->kind == kind) {
            Unite(m_dirty, MarkerRect(object, *it));
            it = markers.erase(it);
        } else {
            ++it;
        }
    }
    if (shown && std::isfinite(x) && std::isfinite(y)) {
        markers.push_back(DisplayNode::Marker{kind, x, y});
        Unite(m_dirty, MarkerRect(object, markers.back()));
    }
    // The object's markers are drawn after those of the objects marked
    // before its last change.
    m_marked.Remove(&object);
    if (!markers.empty())
        m_marked.Add(&object);
    SetListed(object, kListedMarked, !markers.empty());
    ++m_generation;
    RepaintFlippedPaths(paths);
}

SRECT Player::AxesRect(const Object& object) const
{
    SRECT out;
    RectSetEmpty(&out);
    const DisplayNode* n = object.node.get();
    if (!n || !n->hasAxes)
        return out;
    const MATRIX m = n->parent ? StageMatrix(*n->parent) : ViewMatrix();
    for (int i = 0; i < 4; ++i) {
        const SPOINT local{Clamp32(n->axes[2 * i] * 20.0), Clamp32(n->axes[2 * i + 1] * 20.0)};
        SPOINT at;
        MatrixTransformPoint(&m, &local, &at);
        SRECT dot;
        RectSet(at.x - 2, at.y - 2, at.x + 3, at.y + 3, &dot);
        Unite(out, dot);
    }
    return out;
}

void Player::SetAxes(Object& object, const double* points)
{
    DisplayNode* n = object.node.get();
    if (!n)
        return;
    const PathsRound paths = MotionPathsRound(object);
    Unite(m_dirty, AxesRect(object));
    n->hasAxes = false;
    if (points && std::all_of(points, points + 8, [](double v) { return std::isfinite(v); })) {
        std::copy(points, points + 8, n->axes);
        n->hasAxes = true;
    }
    m_axes.Remove(&object);
    if (n->hasAxes)
        m_axes.Add(&object);
    SetListed(object, kListedAxes, n->hasAxes);
    ++m_generation;
    Unite(m_dirty, AxesRect(object));
    RepaintFlippedPaths(paths);
}

SRECT Player::TextOutlineRect(const Object& object) const
{
    SRECT out;
    RectSetEmpty(&out);
    const DisplayNode* n = object.node.get();
    if (!n || !n->hasTextOutline || !n->textOutlineShown)
        return out;
    const double* b = n->textOutline;
    const SRECT local{Clamp32(b[0] * 20.0), Clamp32((b[0] + b[2]) * 20.0), Clamp32(b[1] * 20.0),
                      Clamp32((b[1] + b[3]) * 20.0)};
    const MATRIX m = StageMatrix(object);
    MatrixTransformRect(&m, &local, &out);
    RectInset(-2, &out);
    return out;
}

void Player::SetTextOutline(Object& object, const double* rect)
{
    DisplayNode* n = object.node.get();
    if (!n)
        return;
    Unite(m_dirty, TextOutlineRect(object));
    n->hasTextOutline = rect && std::all_of(rect, rect + 4, [](double v) { return std::isfinite(v); });
    if (n->hasTextOutline)
        std::copy(rect, rect + 4, n->textOutline);
    n->textOutlineShown = true;
    m_textOutlines.erase(std::remove(m_textOutlines.begin(), m_textOutlines.end(), &object), m_textOutlines.end());
    if (n->hasTextOutline)
        m_textOutlines.push_back(&object);
    ++m_generation;
    Unite(m_dirty, TextOutlineRect(object));
}

void Player::ShowTextOutline(Object& object, bool shown)
{
    DisplayNode* n = object.node.get();
    if (!n || n->textOutlineShown == shown)
        return;
    Unite(m_dirty, TextOutlineRect(object));
    n->textOutlineShown = shown;
    ++m_generation;
    Unite(m_dirty, TextOutlineRect(object));
}

void Player::SetEmptyGraphic(Object& object, bool shown)
{
    DisplayNode* n = object.node.get();
    if (!n || n->emptyGraphic == shown)
        return;
    n->emptyGraphic = shown;
    // Drawn as two marks of the object's own origin (kinds below 0).
    SetMarker(object, -134, shown, 0, 0);
    SetMarker(object, -4, shown, 0, 0);
}

void Player::SetBrokenGraphic(Object& object)
{
    // A large hollow square round a cross at the object's own origin (the
    // 0x1000 bit, which the handles do not read, keeps the cross apart from
    // the empty-symbol graphic's).
    SetMarker(object, -(1 | 0x100 | 0x400), true, 0, 0);
    SetMarker(object, -(4 | 0x1000), true, 0, 0);
}

void Player::ClearMarkers(Object& object, bool all)
{
    DisplayNode* n = object.node.get();
    if (!n || n->markers.empty())
        return;
    const PathsRound paths = MotionPathsRound(object);
    auto& markers = n->markers;
    for (auto it = markers.begin(); it != markers.end();) {
        if (all || it->kind > 0) {
            Unite(m_dirty, MarkerRect(object, *it));
            it = markers.erase(it);
        } else {
            ++it;
        }
    }
    if (all)
        n->emptyGraphic = false;
    if (markers.empty()) {
        m_marked.Remove(&object);
        SetListed(object, kListedMarked, false);
    }
    ++m_generation;
    RepaintFlippedPaths(paths);
}

void Player::InvalidateSnapPoint()
{
    Unite(m_dirty, m_snapPainted);
    RectSetEmpty(&m_snapPainted);
    SPOINT centre{0, 0};
    Unite(m_dirty, SnapPointRect(centre));
}

void Player::PaintSelectionFrame(CDraw& draw, Object& object, const SRECT& rect, const SRECT& clip)
{
    const InLayerColour layerColour(object);
    SRECT grown = rect;
    RectInset(-2, &grown);
    if (!RectTestIntersect(&grown, &clip))
        return;
    SRECT inTwips{rect.xmin * 20, rect.xmax * 20, rect.ymin * 20, rect.ymax * 20};
    // Grey and at least three device pixels wide, as the renderer frames
    // a selected instance, text or bitmap; given bounds lie at the
    // device's twentieths of a pixel, where the renderer puts them. A
    // drag's frames and an object's own bounds keep the highlight
    // colour.
    const DisplayNode& n = *object.node;
    const bool kindColour = n.inDrag || !n.hasSelectBounds || n.selectionKind > 0;
    const int kind = n.hasSelectBounds && !n.inDrag ? n.selectionKind : 0;
    const auto markPainted = [&] {
        SRECT covered;
        if (RectIntersect(&grown, &clip, &covered))
            Unite(object.node->painted, covered);
    };
    // The rectangle drawn under a placement: to the device pixels by
    // `view`, to the sub-pixels by `quarter`.
    const auto drawFramed = [&](const MATRIX& view, const MATRIX& quarter, const SRECT& local) {
        CDrawState state;
        draw.Save(&state);
        draw.viewMatrix = view;
        draw.lineMatrix = view;
        draw.viewMatrix4 = quarter;
        draw.UpdateMat();
        draw.DrawHighlightRect(&local, kindColour, kind);
        draw.Restore(&state);
        markPainted();
    };
    const MATRIX twenty{20 << 16, 0, 0, 20 << 16, 0, 0};
    MATRIX framed;
    if (n.hasSelectBounds && !n.inDrag) {
        const double* b = n.selectBounds;
        const SRECT local{Clamp32(b[0] * 20.0), Clamp32((b[0] + b[2]) * 20.0), Clamp32(b[1] * 20.0),
                          Clamp32((b[1] + b[3]) * 20.0)};
        if (SelectFrameMatrix(object, framed)) {
            // The rectangle carried through the frame's placement, corner
            // by corner, as the renderer draws it under that placement: to
            // the device pixels as the parent's chain places it, and to the
            // sub-pixels (four a pixel) along that chain worked out at
            // sub-pixels, where the objects under it are painted.
            MATRIX quarter{framed.a * 4, framed.b * 4, framed.c * 4, framed.d * 4, framed.tx * 4, framed.ty * 4};
            if (MATRIX sub; FlatChainQuarter(n.parent, sub)) {
                const double* f = n.selectFrame;
                const MATRIX frame{Fixed(f[0]), Fixed(f[1]), Fixed(f[2]), Fixed(f[3]), Clamp32(f[4] * 20.0),
                                   Clamp32(f[5] * 20.0)};
                MatrixConcat(&frame, &sub, &quarter);
            }
            drawFramed(framed, quarter, local);
            return;
        }
        MATRIX m = StageMatrix(object);
        MatrixConcat(&m, &twenty, &m);
        // Flat, the rectangle goes to the device where the renderer puts it:
        // placed in the parent's space, then through the parent's chain at
        // four sub-pixels a pixel (five twips each), not through each
        // level's whole pixels (half a pixel apart at 200 %).
        if (MATRIX sub; !n.has3D && FlatChainQuarter(n.parent, sub)) {
            const MATRIX five{5 << 16, 0, 0, 5 << 16, 0, 0};
            MatrixConcat(&sub, &five, &m);
            const MATRIX own = NodeMatrix(n);
            SRECT placed;
            MatrixTransformRect(&own, &local, &placed);
            MatrixTransformRect(&m, &placed, &inTwips);
        } else {
            MatrixTransformRect(&m, &local, &inTwips);
        }
    } else if (MATRIX quarter; !n.inDrag && !n.has3D && FlatChainQuarter(&object, quarter)) {
        // No bounds given: the node's own bounds, framed under its own
        // placement as the renderer frames an object under its matrix (a
        // video's box), to the device pixels along the whole-pixel chain
        // and to the sub-pixels along the chain worked out at sub-pixels,
        // not through the placed rectangle rounded to whole pixels.
        const SRECT local = LocalBounds(object);
        if (!RectIsEmpty(&local)) {
            const MATRIX placed = StageMatrix(object);
            drawFramed(placed, quarter, local);
            return;
        }
    }
    draw.DrawHighlightRect(&inTwips, kindColour, kind);
    markPainted();
}

void Player::PaintTextOutline(CDraw& draw, Object& object, const SRECT& clip)
{
    const DisplayNode& n = *object.node;
    const double* b = n.textOutline;
    const SRECT local{Clamp32(b[0] * 20.0), Clamp32((b[0] + b[2]) * 20.0), Clamp32(b[1] * 20.0),
                      Clamp32((b[1] + b[3]) * 20.0)};
    // To device twips: flat, through the chain at four sub-pixels a pixel
    // (five twips each), where the renderer draws the border under the
    // text's matrix; else through the node's device pixels.
    MATRIX m = StageMatrix(object);
    const MATRIX twenty{20 << 16, 0, 0, 20 << 16, 0, 0};
    MatrixConcat(&m, &twenty, &m);
    if (MATRIX sub; FlatChainQuarter(&object, sub)) {
        const MATRIX five{5 << 16, 0, 0, 5 << 16, 0, 0};
        MatrixConcat(&sub, &five, &m);
    }
    SPOINT corners[5] = {{local.xmin, local.ymin}, {local.xmax, local.ymin}, {local.xmax, local.ymax},
                         {local.xmin, local.ymax}, {local.xmin, local.ymin}};
    PATH path;
    for (SPOINT& c : corners) {
        SPOINT at;
        MatrixTransformPoint(&m, &c, &at);
        PathAddPoint(&path, &at, 0, 0, 16);
    }
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xFF000000u;
    draw.DrawPath(&path, &line, nullptr);
    PathFree(&path);
    const SRECT r = TextOutlineRect(object);
    SRECT covered;
    if (RectIntersect(&r, &clip, &covered))
        Unite(object.node->painted, covered);
}

void Player::PaintMarker(CDraw& draw, Object& object, const DisplayNode::Marker& marker, const SRECT& clip)
{
    const InLayerColour layerColour(object);
    const SRECT r = MarkerRect(object, marker);
    if (!RectTestIntersect(&r, &clip))
        return;
    const bool own = marker.kind < 0;
    SPOINT inOwn{0, 0};
    bool underOwn = false;
    MATRIX under;
    MatrixIdentity(&under);
    const SPOINT device = MarkerAt(object, marker, &inOwn, &underOwn, &under);
    SPOINT at{device.x * 20, device.y * 20};
    // A handle drawn under the object's own matrix shows where the renderer
    // lets it: its point within the clip taken back into that space (for a
    // turned object a box wider than the clip, so a handle whose point lies
    // just off the view still shows its part inside).
    const SRECT saved = draw.clipRect;
    if (underOwn) {
        MATRIX inverse;
        if (!MatrixInvert(&under, &inverse))
            return;
        SRECT ownClip;
        MatrixTransformRect(&inverse, &clip, &ownClip);
        if (!RectPointIn(&ownClip, &inOwn))
            return;
        RectUnionPoint(&at, &draw.clipRect);
    }
    // A primitive's round handles take the highlight colour the renderer
    // gives them: the default one (or the current layer's), whatever kind
    // of object the last frame was drawn for.
    constexpr int kColouredCircle = 0x802;
    SRGB colour{};
    SRGB* given = nullptr;
    if (!own && (marker.kind & 0xFFF) == kColouredCircle) {
        const int kindWas = CDrawSelectionBits::s_objectType;
        CDrawSelectionBits::s_objectType = 0;
        colour = CDrawSelectionBits::GetDefaultHiliteColor();
        CDrawSelectionBits::s_objectType = kindWas;
        given = &colour;
    }
    draw.DrawHandle(&at, own ? -marker.kind : marker.kind, given);
    draw.clipRect = saved;
    SRECT covered;
    if (RectIntersect(&r, &clip, &covered))
        Unite(object.node->painted, covered);
}

bool Player::PaintSelectionInPlace(CRender& render, Object& object, const SRECT& clip)
{
    const DisplayNode* n = object.node.get();
    if (!n || !n->selected || !n->selectionSprite || n->inDrag || m_enclosed > 0 || m_offscreen || m_projecting)
        return false;
    const Object* top = &object;
    for (; top->node && top->node->parent; top = top->node->parent)
        if (!top->node->visible || top->node->maskOf)
            return false;
    if (top != drawing)
        return false;
    m_framedInPlace.insert(&object);
    const SRECT r = SelectionRect(object);
    const SRECT outline = TextOutlineRect(object);
    if (RectIsEmpty(&r) && n->markers.empty() && RectIsEmpty(&outline))
        return true;
    // On the same render as the objects, so that those painted later lie
    // over the frame.
    CDraw draw(&clip);
    draw.renderer = &render;
    draw.drawFlags |= CDraw::kDrawFills;
    const MATRIX twips{Fixed(1 / 20.0), 0, 0, Fixed(1 / 20.0), 0, 0};
    draw.Concat(&twips);
    // A text's editing border lies under its frame, as the renderer draws
    // the text's box before its highlight.
    if (!RectIsEmpty(&outline) && RectTestIntersect(&outline, &clip))
        PaintTextOutline(draw, object, clip);
    if (!RectIsEmpty(&r))
        PaintSelectionFrame(draw, object, r, clip);
    for (const DisplayNode::Marker& marker : n->markers)
        PaintMarker(draw, object, marker, clip);
    return true;
}

void Player::PaintDecorations(CRender& render, const SRECT& clip)
{
    // Over the painted tree, as the drawing context draws them on a view:
    // a highlight rectangle around each selected object and the snap
    // point's marker, in device pixels whatever the zoom.
    // Only what shows on the drawn tree.
    auto shownOnDrawing = [&](const Object* o) {
        bool shown = true;
        for (; o->node && o->node->parent; o = o->node->parent)
            shown = shown && o->node->visible && !o->node->maskOf;
        return shown && o == drawing;
    };
    std::vector<std::pair<Object*, SRECT>> selections;
    for (Object* o : m_selection) {
        if (!shownOnDrawing(o) || m_framedInPlace.count(o))
            continue;
        const SRECT r = SelectionRect(*o);
        if (!RectIsEmpty(&r))
            selections.emplace_back(o, r);
        const SRECT origin = DragOriginRect(*o);
        if (!RectIsEmpty(&origin))
            selections.emplace_back(o, origin);
    }
    std::vector<std::pair<Object*, SRECT>> labels;
    for (Object* o : m_tabLabels) {
        if (!shownOnDrawing(o))
            continue;
        const SRECT r = TabLabelRect(*o);
        if (RectTestIntersect(&r, &clip))
            labels.emplace_back(o, r);
    }
    std::vector<std::pair<Object*, const DisplayNode::Marker*>> markers;
    for (Object* o : m_marked) {
        if (!shownOnDrawing(o) || m_framedInPlace.count(o))
            continue;
        for (const DisplayNode::Marker& marker : o->node->markers) {
            const SRECT r = MarkerRect(*o, marker);
            if (RectTestIntersect(&r, &clip))
                markers.emplace_back(o, &marker);
        }
    }
    std::vector<Object*> axes;
    for (Object* o : m_axes) {
        const SRECT r = AxesRect(*o);
        if (shownOnDrawing(o) && RectTestIntersect(&r, &clip))
            axes.push_back(o);
    }
    std::vector<Object*> outlines;
    for (Object* o : m_textOutlines) {
        const SRECT r = TextOutlineRect(*o);
        if (shownOnDrawing(o) && !m_framedInPlace.count(o) && RectTestIntersect(&r, &clip))
            outlines.push_back(o);
    }
    SPOINT snap{0, 0};
    const SRECT snapRect = SnapPointRect(snap);
    if (selections.empty() && labels.empty() && markers.empty() && axes.empty() && outlines.empty() &&
        RectIsEmpty(&snapRect))
        return;
    render.Paint();
    render.Clear();
    CDraw draw(&clip);
    draw.renderer = &render;
    draw.drawFlags |= CDraw::kDrawFills;
    // Document units are device twips.
    const MATRIX twips{Fixed(1 / 20.0), 0, 0, Fixed(1 / 20.0), 0, 0};
    draw.Concat(&twips);
    for (auto& [object, rect] : selections)
        PaintSelectionFrame(draw, *object, rect, clip);
    // Texts' editing borders: a black line a device pixel wide.
    for (Object* object : outlines)
        PaintTextOutline(draw, *object, clip);
    // The 3D axes: x red, y green, z blue, a device pixel wide.
    for (Object* object : axes) {
        const DisplayNode& n = *object->node;
        const MATRIX m = n.parent ? StageMatrix(*n.parent) : ViewMatrix();
        SPOINT ends[4];
        for (int i = 0; i < 4; ++i) {
            const SPOINT local{Clamp32(n.axes[2 * i] * 20.0), Clamp32(n.axes[2 * i + 1] * 20.0)};
            MatrixTransformPoint(&m, &local, &ends[i]);
            ends[i].x *= 20, ends[i].y *= 20;
        }
        const std::uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (int i = 1; i < 4; ++i) {
            PATH path;
            PathAddPoint(&path, &ends[0], 0, 0, 16);
            PathAddPoint(&path, &ends[i], 0, 0, 16);
            SHAPE_LINE line;
            ShapeEmptyLine(&line);
            line.thickness = 20;
            line.fill.style = SHAPE_FILL::fillSolid;
            line.fill.color.all = colours[i - 1];
            draw.DrawPath(&path, &line, nullptr);
            PathFree(&path);
        }
        const SRECT r = AxesRect(*object);
        SRECT covered;
        if (RectIntersect(&r, &clip, &covered))
            Unite(object->node->painted, covered);
    }
    // Markers as the drawing context draws its handles.
    for (auto& [object, marker] : markers)
        PaintMarker(draw, *object, *marker, clip);
    // Tab-order labels, over the highlights.
    auto bar = [&](SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, std::uint32_t argb) {
        SRECT r;
        RectSet(x0 * 20, y0 * 20, x1 * 20, y1 * 20, &r);
        PATH path;
        PathMakeRect(&path, &r);
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        fill.color.all = argb;
        draw.DrawPath(&path, nullptr, &fill);
        PathFree(&path);
    };
    const SCOORD scale = std::max(1, static_cast<int>(std::lround(contentsScale)));
    for (auto& [object, rect] : labels) {
        bar(rect.xmin, rect.ymin, rect.xmax, rect.ymax, 0xFF000000u);
        bar(rect.xmin + scale, rect.ymin + scale, rect.xmax - scale, rect.ymax - scale, 0xFFFFFFFFu);
        const std::string digits = LabelDigits(object->node->tabLabel);
        SCOORD x = rect.xmin + kLabelRoom * scale;
        const SCOORD y = rect.ymin + kLabelRoom * scale;
        const SCOORD w = kDigitWidth * scale, h = kDigitHeight * scale, t = scale, mid = y + (kDigitHeight / 2) * scale;
        for (const char digit : digits) {
            const std::uint8_t lit = kSegments[digit - '0'];
            const SCOORD xs[7][4] = {{x, y, x + w, y + t},                 {x + w - t, y, x + w, mid + t},
                                     {x + w - t, mid, x + w, y + h},       {x, y + h - t, x + w, y + h},
                                     {x, mid, x + t, y + h},               {x, y, x + t, mid + t},
                                     {x, mid, x + w, mid + t}};
            for (int segment = 0; segment < 7; ++segment)
                if (lit & (1u << segment))
                    bar(xs[segment][0], xs[segment][1], xs[segment][2], xs[segment][3], 0xFF000000u);
            x += w + kDigitGap * scale;
        }
        SRECT covered;
        if (RectIntersect(&rect, &clip, &covered))
            Unite(object->node->painted, covered);
    }
    if (!RectIsEmpty(&snapRect) && RectTestIntersect(&snapRect, &clip)) {
        // As the drawing context draws a drag's snap indicator: a large ring
        // where the drag snapped to something, a small one where it did not.
        bool snapped = false;
        if (const Object* root = m_heap.ObjectOf(m_root)) {
            const auto container = root->props.find("selectContainer");
            if (const Object* select = container == root->props.end() ? nullptr : m_heap.ObjectOf(container->second)) {
                const auto it = select->props.find("snapped");
                snapped = it != select->props.end() && m_heap.ToBool(it->second);
            }
        }
        constexpr int kSnappedRing = 2 | 0x200 | 0x400;
        constexpr int kLooseRing = 2 | 0x200;
        SPOINT at{snap.x * 20, snap.y * 20};
        draw.DrawHandle(&at, snapped ? kSnappedRing : kLooseRing, nullptr);
        SRECT covered;
        if (RectIntersect(&snapRect, &clip, &covered))
            Unite(m_snapPainted, covered);
    }
    draw.DrawFlush();
}

void Player::PaintBackground(CRender& render, Object& object, const MATRIX& m, const ColorTransform& cx)
{
    // The rectangle the node's content covers, in its own space, filled
    // with the background colour under the content.
    const SRECT r = LocalBounds(object);
    if (RectIsEmpty(&r))
        return;
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xFF000000u | object.node->opaqueBackground;
    SetRenderTransform(render, m, cx);
    AddRectFill(render, r, fill);
}

void Player::PaintShapeKept(CRender& render, ExternalShape& shape)
{
    // Bitmap styles read pixels the host may change between paintings; a
    // recording of calls, a tape already open, a blend layer or a clip being
    // defined leave nothing to keep.
    if (!m_replaysShapeEdges || !shape.bitmaps.empty() || render.RecordingCalls() || render.Taping() ||
        render.blend.count != 0 || render.definingClip) {
        PaintShape(render, shape);
        return;
    }
    const ShapeTape::Key key = ShapeTape::Key::Of(render);
    if (!shape.tape)
        shape.tape.reset(new ShapeTape);
    ShapeTape& t = *shape.tape;
    if (t.haveTape && t.taped == key) {
        render.PlayTape(t.tape);
        ++m_shapeTapesPlayed;
        return;
    }
    if (t.haveTape && key.WithinOf(t.taped)) {
        // In a part of the area: the colours that show nowhere there and
        // turn on nothing there are left out, with their edges.
        if (!t.haveReach) {
            t.reach = RenderTapeReach::Of(t.tape);
            t.haveReach = true;
        }
        render.PlayTapeIn(t.tape, t.reach);
        ++m_shapeTapesPlayed;
        return;
    }
    if (t.haveFailed && t.failed == key) {
        PaintShape(render, shape);
        return;
    }
    // Taped at the second painting in a row in one state, of the whole
    // buffer (a part repainted leaves the tape of the whole in place).
    const bool again = t.haveLast && t.last == key;
    t.last = key;
    t.haveLast = true;
    const CBitBuffer* bits = render.Bits();
    const SRECT& clip = key.clip;
    const bool whole = bits && clip.xmin <= 0 && clip.ymin <= 0 && clip.xmax >= bits->width() &&
                       clip.ymax >= bits->height();
    if (!again || !whole || !render.BeginTape(&t.tape)) {
        PaintShape(render, shape);
        return;
    }
    t.haveTape = false;
    t.haveReach = false;
    t.reach = RenderTapeReach{};
    PaintShape(render, shape);
    if (render.EndTape()) {
        t.taped = key;
        t.haveTape = true;
    } else {
        t.failed = key;
        t.haveFailed = true;
        t.tape = RenderTape{};
    }
}

void Player::PaintShape(CRender& render, ExternalShape& shape)
{
    shape.SyncBitmaps();
    // A bitmap style with a zero matrix (the selection hatch) lies on the
    // device's pixels: a pixel of the bitmap a pixel of the painting.
    MATRIX onPixels{};
    bool anyOnPixels = false;
    auto zero = [](const SHAPE_FILL& f) {
        const MATRIX& m = f.matrix;
        return (f.style & SHAPE_FILL::fillBitmapBit) && !m.a && !m.b && !m.c && !m.d && !m.tx && !m.ty;
    };
    for (const SHAPE_FILL& f : shape.fills)
        anyOnPixels = anyOnPixels || zero(f);
    for (const SHAPE_LINE& l : shape.lines)
        anyOnPixels = anyOnPixels || zero(l.fill);
    // Styles given under a matrix of their own (its index, -1 for none).
    auto underOf = [&](const std::vector<std::int32_t>& under, std::size_t i) {
        const std::int32_t k = i < under.size() ? under[i] : -1;
        return k >= 0 && static_cast<std::size_t>(k) < shape.innerMatrices.size() ? k : -1;
    };
    bool anyUnder = false;
    for (std::size_t i = 0; i < shape.fills.size() && !anyUnder; ++i)
        anyUnder = underOf(shape.fillUnder, i) >= 0;
    for (std::size_t i = 0; i < shape.lines.size() && !anyUnder; ++i)
        anyUnder = underOf(shape.lineUnder, i) >= 0;
    const MATRIX placedBy = render.deviceMatrix;
    // Edges given under a matrix of their own are placed on the device
    // below (the render then holds no transform while they are added; the
    // styles are still set up under the shape's placement, or under their
    // own matrix on it).
    const bool innerOnDevice = shape.units <= 1 && !shape.inner.empty() && shape.inner.size() == shape.edges.size() &&
                               shape.innerOf.size() == shape.edges.size() && !render.RecordingCalls();
    // Styles given under their own matrix are placed through it on the
    // device's as the renderer places an object's: the style's matrix taken
    // with the object's on the device's in one product (rounded where the
    // renderer rounds it). A line's width still goes by the render's line
    // matrix, which this leaves alone. Otherwise the style's matrix is taken
    // through its own first.
    const bool placesOwn = innerOnDevice && !shape.edges.empty();
    std::vector<MATRIX> through;
    if (innerOnDevice) {
        through.resize(shape.innerMatrices.size());
        for (std::size_t k = 0; k < through.size(); ++k)
            MatrixConcat(&shape.innerMatrices[k], &placedBy, &through[k]);
    }
    std::vector<SHAPE_FILL> fills;
    std::vector<SHAPE_LINE> lines;
    if (anyOnPixels || anyUnder) {
        fills = shape.fills;
        lines = shape.lines;
    }
    if (anyUnder) {
        for (std::size_t i = 0; i < fills.size(); ++i)
            if (const std::int32_t k = underOf(shape.fillUnder, i); k >= 0 && !placesOwn && !zero(fills[i]))
                MatrixConcat(&fills[i].matrix, &shape.innerMatrices[static_cast<std::size_t>(k)], &fills[i].matrix);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (const std::int32_t k = underOf(shape.lineUnder, i); k >= 0 && !placesOwn && !zero(lines[i].fill))
                MatrixConcat(&lines[i].fill.matrix, &shape.innerMatrices[static_cast<std::size_t>(k)],
                             &lines[i].fill.matrix);
    }
    if (anyOnPixels) {
        MATRIX toNode;
        if (!MatrixInvert(&render.deviceMatrix, &toNode))
            MatrixIdentity(&toNode);
        const MATRIX pixel{render.scaleMatrix.a, 0, 0, render.scaleMatrix.d, 0, 0};
        MatrixConcat(&pixel, &toNode, &onPixels);
        for (SHAPE_FILL& f : fills)
            if (zero(f))
                f.matrix = onPixels;
        for (SHAPE_LINE& l : lines)
            if (zero(l.fill))
                l.fill.matrix = onPixels;
    }
    std::vector<SHAPE_FILL>& fillTable = anyOnPixels || anyUnder ? fills : shape.fills;
    std::vector<SHAPE_LINE>& lineTable = anyOnPixels || anyUnder ? lines : shape.lines;
    // Fills: runs of edges with the same pair of fills, each begun where a
    // path starts or the pair changes (fill 0 on the left, fill 1 on the
    // right of the edge's direction).
    auto fillOf = [&](std::int32_t i) -> SHAPE_FILL* {
        return i >= 1 && i <= static_cast<std::int32_t>(fillTable.size()) ? &fillTable[static_cast<std::size_t>(i - 1)]
                                                                            : nullptr;
    };
    auto lineOf = [&](std::int32_t i) -> SHAPE_LINE* {
        return i >= 1 && i <= static_cast<std::int32_t>(lineTable.size()) ? &lineTable[static_cast<std::size_t>(i - 1)]
                                                                            : nullptr;
    };
    // Edges finer than twips (a text's glyphs) go to the device's sub-pixels
    // from their own units, each point rounded once as the renderer rounds
    // a glyph's: the transform the render holds is taken on the points and
    // the render given them as they land. Only with plain colours: gradient
    // and bitmap styles are placed through the transform.
    const bool plain = std::all_of(fillTable.begin(), fillTable.end(),
                                   [](const SHAPE_FILL& f) { return f.style == SHAPE_FILL::fillSolid; }) &&
                       std::all_of(lineTable.begin(), lineTable.end(),
                                   [](const SHAPE_LINE& l) { return l.fill.style == SHAPE_FILL::fillSolid; });
    std::vector<ShapeEdge> onDevice;
    const MATRIX onDeviceAlready{fixed1, 0, 0, fixed1, 0, 0};
    if (shape.units > 1 && shape.fine.size() == shape.edges.size() && plain && !render.RecordingCalls()) {
        const double k = 1.0 / (65536.0 * shape.units);
        const MATRIX& dm = placedBy;
        auto land = [&](const SPOINT& p) {
            auto at = [](double v) {
                return static_cast<SCOORD>(std::clamp<double>(std::round(v), -0x3FFFFFFF, 0x3FFFFFFF));
            };
            return SPOINT{at((double(dm.a) * p.x + double(dm.c) * p.y) * k + dm.tx),
                          at((double(dm.b) * p.x + double(dm.d) * p.y) * k + dm.ty)};
        };
        onDevice = shape.edges;
        for (std::size_t i = 0; i < onDevice.size(); ++i) {
            const ExternalShape::FineEdge& f = shape.fine[i];
            onDevice[i].start = land(f.start);
            onDevice[i].control = land(f.control);
            onDevice[i].end = land(f.end);
        }
        render.deviceMatrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    } else if (innerOnDevice) {
        // Edges given under a matrix of their own go to the device's
        // sub-pixels as the renderer takes an object's: that matrix on the
        // device's (its offset there rounded once, to a sub-pixel), and
        // each point through the two at once.
        onDevice = shape.edges;
        for (std::size_t i = 0; i < onDevice.size(); ++i) {
            const std::int32_t k = shape.innerOf[i];
            const bool own = k >= 0 && static_cast<std::size_t>(k) < through.size();
            const MATRIX& dm = own ? through[static_cast<std::size_t>(k)] : placedBy;
            const ExternalShape::FineEdge given =
                own ? shape.inner[i] : ExternalShape::FineEdge{shape.edges[i].start, shape.edges[i].control,
                                                               shape.edges[i].end};
            MatrixTransformPoint(&dm, &given.start, &onDevice[i].start);
            MatrixTransformPoint(&dm, &given.control, &onDevice[i].control);
            MatrixTransformPoint(&dm, &given.end, &onDevice[i].end);
        }
        render.deviceMatrix = onDeviceAlready;
    }
    // A path's styles set up under the shape's placement, its first point
    // given on the device.
    const bool stylesPlaced = innerOnDevice && !onDevice.empty();
    // The placement a pair of fills is set up under: the own matrix of the
    // first given under one, on the device's.
    auto fillsPlacedBy = [&](SHAPE_FILL* left, SHAPE_FILL* right) -> const MATRIX& {
        for (SHAPE_FILL* f : {left, right})
            if (f && placesOwn) {
                const auto i = static_cast<std::size_t>(f - fillTable.data());
                if (const std::int32_t k = underOf(shape.fillUnder, i); k >= 0 && !zero(shape.fills[i]))
                    return through[static_cast<std::size_t>(k)];
            }
        return placedBy;
    };
    auto beginFill = [&](SHAPE_FILL* left, SHAPE_FILL* right, SPOINT* start) {
        if (!stylesPlaced)
            return render.BeginFill(left, right, start, 0);
        render.deviceMatrix = fillsPlacedBy(left, right);
        const bool begun = render.BeginFill(left, right, nullptr, 0);
        render.deviceMatrix = onDeviceAlready;
        render.pen = *start;
        return begun;
    };
    // The pen is put on the start before the stroke begins, so that the
    // stroke knows where it began (a closed one comes back there).
    auto beginStroke = [&](SHAPE_LINE* style, SPOINT* start, bool joinedStart) {
        if (!stylesPlaced)
            return render.BeginStroke(style, start, joinedStart);
        render.deviceMatrix = placedBy;
        if (style && placesOwn) {
            const auto i = static_cast<std::size_t>(style - lineTable.data());
            if (const std::int32_t k = underOf(shape.lineUnder, i); k >= 0 && !zero(shape.lines[i].fill))
                render.deviceMatrix = through[static_cast<std::size_t>(k)];
        }
        render.pen = *start;
        const bool begun = render.BeginStroke(style, nullptr, joinedStart);
        render.deviceMatrix = onDeviceAlready;
        return begun;
    };
    std::vector<ShapeEdge>& edges = onDevice.empty() ? shape.edges : onDevice;
    // The section each is painted with: its own, or that of the one it was
    // joined to.
    auto groupOf = [&](std::int32_t s) {
        while (s > 1 && static_cast<std::size_t>(s) < shape.joinedSections.size() &&
               shape.joinedSections[static_cast<std::size_t>(s)])
            --s;
        return s;
    };
    // A later section's fills lie over an earlier one's (joined sections'
    // at one depth).
    bool open = false;
    std::int32_t f0 = -1, f1 = -1, section = 0, group = 0;
    SPOINT pen{0, 0};
    for (ShapeEdge& e : edges) {
        if (!e.fill0 && !e.fill1) {
            open = false;
            continue;
        }
        if (e.section != section) {
            section = e.section;
            if (const std::int32_t g = groupOf(section); g != group) {
                group = g;
                ++render.paintDepth;
            }
            open = false;
        }
        if (!open || e.fill0 != f0 || e.fill1 != f1 || e.newPath || e.start.x != pen.x || e.start.y != pen.y) {
            open = beginFill(fillOf(e.fill0), fillOf(e.fill1), &e.start);
            f0 = e.fill0;
            f1 = e.fill1;
        }
        if (open) {
            if (e.straight)
                render.AddFillLine(&e.end);
            else
                render.AddFillCurve(&e.control, &e.end);
        }
        pen = e.end;
    }
    // Strokes: runs of connected edges of one line style, over the fills,
    // a run also ending before an edge that starts a stroke anew. An end
    // where more than two stroke ends meet is capped round, and joined
    // round to the edge before it.
    struct Run {
        std::size_t begin, end;
        std::int32_t line, section;
        std::uint32_t stackKey;
        std::int32_t gradientKey;
        std::int32_t group;   // the section it is painted with
        bool joined;          // that section has others joined to it
    };
    std::vector<Run> runs;
    auto gradientKeyOf = [&](std::int32_t line, const SHAPE_LINE* style) {
        const auto k = static_cast<std::size_t>(line - 1);
        return k < shape.lineGradientKeys.size() && shape.lineGradientKeys[k] ? *shape.lineGradientKeys[k]
                                                                                : ShapeLineGradientKey(style);
    };
    for (std::size_t i = 0; i < edges.size();) {
        const ShapeEdge& first = edges[i];
        std::size_t j = i + 1;
        for (; j < edges.size(); ++j) {
            const ShapeEdge& e = edges[j];
            const ShapeEdge& before = edges[j - 1];
            if (e.line != first.line || e.newPath || (e.joins & 0x4) || e.start.x != before.end.x ||
                e.start.y != before.end.y)
                break;
        }
        if (const SHAPE_LINE* style = lineOf(first.line)) {
            const std::int32_t g = groupOf(first.section);
            const bool joined = first.section != g || (static_cast<std::size_t>(g) + 1 < shape.joinedSections.size() &&
                                                       shape.joinedSections[static_cast<std::size_t>(g) + 1]);
            runs.push_back({i, j, first.line, first.section, ShapeLineStackKey(style),
                            gradientKeyOf(first.line, style), g, joined});
        }
        i = j;
    }
    // Within a section the strokes lie as the renderer stacks them: by
    // their stacking keys (thinner first, then by colour), each style over
    // the one before; the runs of one style keep the order they came in.
    // Joined sections' strokes lie at one depth, in the order given.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.joined)
            return a.section < b.section;
        if (a.stackKey != b.stackKey)
            return a.stackKey < b.stackKey;
        if (a.gradientKey != b.gradientKey)
            return a.gradientKey < b.gradientKey;
        return a.line < b.line;
    });
    std::int32_t previousLine = 0, previousGroup = 0;
    for (const Run& run : runs) {
        SHAPE_LINE* style = lineOf(run.line);
        if (run.group != previousGroup || (!run.joined && run.line != previousLine))
            ++render.paintDepth;
        previousLine = run.line;
        previousGroup = run.group;
        ShapeEdge& head = edges[run.begin];
        if (!beginStroke(style, &head.start, (head.joins & 0x1) != 0))
            continue;
        bool endJoined = false;
        for (std::size_t i = run.begin; i < run.end; ++i) {
            ShapeEdge& e = edges[i];
            const ShapeEdge& inTwips = shape.edges[i];
            // The style's join between the edges of a run, but a round one
            // where a short piece would make a miter or bevel spike.
            const bool shortPiece =
                std::abs(std::int64_t{inTwips.end.x} - inTwips.start.x) <= shapeDrawShortPiece &&
                std::abs(std::int64_t{inTwips.end.y} - inTwips.start.y) <= shapeDrawShortPiece;
            const bool roundJoin = (e.joins & 0x1) != 0 || (style->joinType != 1 && shortPiece);
            if (e.straight)
                render.AddStrokeLine(&e.end, roundJoin);
            else
                render.AddStrokeCurve(&e.control, &e.end, roundJoin);
            endJoined = (e.joins & 0x2) != 0;
        }
        render.EndStroke(endJoined);
    }
    render.deviceMatrix = placedBy;
}

void Player::SetRenderTransform(CRender& render, const MATRIX& m, const ColorTransform& cx)
{
    MATRIX view = m, view4 = MATRIX{m.a * 4, m.b * 4, m.c * 4, m.d * 4, m.tx * 4, m.ty * 4};
    ColorTransform copy = cx;
    render.SetTransform(&view, &view, &view4, copy.flags ? &copy : nullptr);
}

bool Player::FacingPlacement(const Object& object, MATRIX& out) const
{
    double h[9];
    if (!Projection(object, h, false) || h[6] != 0 || h[7] != 0 || !(h[8] > 1e-9))
        return false;
    // The map ends in the root's pixels through a twentieth as the view
    // matrices round it; taken back to twips, then into the parent's space.
    const double k = Fixed(1 / 20.0) / 65536.0;
    MATRIX r;
    MatrixIdentity(&r);
    for (const Object* o = object.node->parent; o && o->node; o = o->node->parent) {
        const MATRIX own = NodeMatrix(*o->node);
        MatrixConcat(&r, &own, &r);
    }
    const double ra = r.a / 65536.0, rb = r.b / 65536.0, rc = r.c / 65536.0, rd = r.d / 65536.0;
    const double det = ra * rd - rb * rc;
    if (!(std::abs(det) > 1e-12))
        return false;
    constexpr double kSide = 16000;
    double c[3][2];
    const double at[3][2] = {{0, 0}, {0, kSide}, {kSide, 0}};
    for (int i = 0; i < 3; ++i) {
        const double x = (h[0] * at[i][0] + h[1] * at[i][1] + h[2]) / h[8] / k - r.tx;
        const double y = (h[3] * at[i][0] + h[4] * at[i][1] + h[5]) / h[8] / k - r.ty;
        c[i][0] = std::round((rd * x - rc * y) / det);
        c[i][1] = std::round((ra * y - rb * x) / det);
    }
    out = MATRIX{Fixed((c[2][0] - c[0][0]) / kSide), Fixed((c[2][1] - c[0][1]) / kSide),
                 Fixed((c[1][0] - c[0][0]) / kSide), Fixed((c[1][1] - c[0][1]) / kSide), Clamp32(c[0][0]),
                 Clamp32(c[0][1])};
    return true;
}

bool Player::CopyScale(const std::vector<const Object*>& chain, MATRIX& sub, const Object* offscreen) const
{
    // In the offscreen copy of a filtered node, the renderer's effect
    // bitmap scales: its drawing space is the device in twips (the whole-
    // pixel matrix of the space the node lies in, times 20), taken to
    // pixels at the twentieth 0xCCD a twip and on to four sub-pixels a
    // pixel, then the node's placement (a node facing the eye in 3D: its
    // projected placement; one turned in depth is drawn into its plane's
    // copy, whose matrix is that space) and the matrices under it, each
    // concatenated as the renderer concatenates them. That is a hair more
    // than four sub-pixels a device pixel: an edge on a sub-pixel row takes
    // that row or not by it, and an offset lands on the sub-pixel that
    // scale gives it (the bitmap's corner lies on a whole pixel).
    if (!offscreen)
        offscreen = m_offscreen;
    const auto at = std::find(chain.begin(), chain.end(), offscreen);
    if (!offscreen || at == chain.end())
        return false;
    // Placed in 3D out of its parent's plane (a node in its parent's plane
    // is placed by its flat matrix, as a flat one).
    double h[9];
    const bool threeD = offscreen == m_projecting || Projection(*offscreen, h);
    bool flat = true;
    for (auto o = chain.begin(); o != at; ++o)
        flat = flat && !(*o)->node->has3D;
    if (!flat)
        return false;
    auto twenty = [](SCOORD v) {
        return static_cast<SCOORD>(std::clamp<std::int64_t>(std::int64_t{v} * 20, INT32_MIN, INT32_MAX));
    };
    constexpr SFIXED kTwentieth = 0xCCD;
    const MATRIX toPixels{kTwentieth, 0, 0, kTwentieth, 0, 0};
    // From the node down; `placed` stands for the node's own matrix.
    const auto below = std::make_reverse_iterator(at + 1);
    // The space the node lies in as the renderer's drawing context holds
    // it (device pixels): from the view down to the node's parent, each
    // level placed as the renderer places it (one facing the eye in 3D by
    // its projected placement), and within a filtered level's own effect
    // bitmap, that bitmap's drawing space (the level's space in twips, to
    // pixels at 0xCCD). Under a level turned in depth the view keeps its
    // chain.
    // The offset of a drawing space comes from the quarter-pixel chain
    // beside it (a quarter pixel is five twips), as the renderer's effect
    // bitmap takes it.
    auto five = [](SCOORD v) {
        return static_cast<SCOORD>(std::clamp<std::int64_t>(std::int64_t{v} * 5, INT32_MIN, INT32_MAX));
    };
    auto times4 = [](const MATRIX& m) {
        auto four = [](SCOORD v) {
            return static_cast<SCOORD>(std::clamp<std::int64_t>(std::int64_t{v} * 4, INT32_MIN, INT32_MAX));
        };
        return MATRIX{four(m.a), four(m.b), four(m.c), four(m.d), four(m.tx), four(m.ty)};
    };
    MATRIX toQuarters{fixed1 * 4, 0, 0, fixed1 * 4, 0, 0};
    MatrixConcat(&toPixels, &toQuarters, &toQuarters);
    // A level whose own copy is being painted (its filters held aside
    // meanwhile) is a filtered level all the same.
    auto above = [&](MATRIX& out, MATRIX& out4) {
        out = ViewMatrix();
        out4 = times4(out);
        for (auto o = chain.rbegin(); o != below; ++o) {
            const DisplayNode& n = *(*o)->node;
            MATRIX own = NodeMatrix(n);
            if (n.has3D && !FacingPlacement(**o, own) && Projection(**o, h))
                return false;
            if (!n.filters.empty() || n.cacheAsBitmap || n.paintingCopy) {
                const MATRIX drawing{twenty(out.a), twenty(out.b), twenty(out.c), twenty(out.d), five(out4.tx),
                                     five(out4.ty)};
                MatrixConcat(&drawing, &toPixels, &out);
                MatrixConcat(&drawing, &toQuarters, &out4);
            }
            MatrixConcat(&own, &out, &out);
            if (n.has3D)
                MatrixConcat(&own, &out4, &out4);
            else
                ConcatNodeSteps(n, out4);
        }
        return true;
    };
    MATRIX space, space4;
    MATRIX placed = NodeMatrix(*offscreen->node);
    if (threeD && !FacingPlacement(*offscreen, placed)) {
        // Turned in depth: drawn into its plane's copy, whose matrix is
        // the space.
        space = StageMatrix(*offscreen);
        space4 = times4(space);
        MatrixIdentity(&placed);
    } else if (!above(space, space4)) {
        return false;
    }
    MATRIX copy = toQuarters;
    const MATRIX inTwips{twenty(space.a), twenty(space.b), twenty(space.c), twenty(space.d), five(space4.tx),
                         five(space4.ty)};
    MatrixConcat(&inTwips, &copy, &copy);
    MatrixConcat(&placed, &copy, &copy);
    for (auto o = below + 1; o != chain.rend(); ++o) {
        const MATRIX own = NodeMatrix(*(*o)->node);
        MatrixConcat(&own, &copy, &copy);
    }
    // `sub` lies where the view's chain at sub-pixels puts the node (or
    // whole pixels from there): moved by what the copy's scale makes of it.
    const MATRIX fromView = StageMatrixQuarter(*chain.front());
    auto shifted = [](SCOORD at, SCOORD to, SCOORD from) {
        return static_cast<SCOORD>(std::clamp<std::int64_t>(std::int64_t{at} + to - from, INT32_MIN, INT32_MAX));
    };
    sub = MATRIX{copy.a, copy.b, copy.c, copy.d, shifted(sub.tx, copy.tx, fromView.tx),
                 shifted(sub.ty, copy.ty, fromView.ty)};
    return true;
}

void Player::SetPlacedRenderTransform(CRender& render, const Object& object, const MATRIX& m,
                                      const ColorTransform& cx) const
{
    // Both chains from the view down: `whole` as StageMatrix places it (each
    // level on whole pixels), `sub` at four sub-pixels a pixel.
    // A shape built on the device pixels of its placement (a text's
    // glyphs) keeps the pixels it was built on.
    const ExternalShape* own = object.node ? object.node->shape.get() : nullptr;
    std::vector<const Object*> chain;
    bool threeD = false;
    for (const Object* o = &object; o && o->node; o = o->node->parent) {
        if (own && own->followsPlacement) {
            SetRenderTransform(render, m, cx);
            return;
        }
        threeD = threeD || o->node->has3D;
        chain.push_back(o);
    }
    auto clamped = [](std::int64_t v) {
        return static_cast<SCOORD>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    auto times4 = [&](SCOORD v) { return clamped(std::int64_t{v} * 4); };
    MATRIX whole = ViewMatrix();
    MATRIX sub{times4(whole.a), times4(whole.b), times4(whole.c), times4(whole.d), times4(whole.tx), times4(whole.ty)};
    if (threeD) {
        // Under a plane placed in 3D: both chains through its perspective
        // (or the copy of a plane turned in depth).
        whole = StageMatrix(object);
        sub = StageMatrixQuarter(object);
        const auto apart = [](SFIXED fine, SFIXED coarse) {
            return std::abs(double(fine) - double(coarse) * 4) > 8 + std::abs(double(fine)) / 4096;
        };
        if (apart(sub.a, whole.a) || apart(sub.b, whole.b) || apart(sub.c, whole.c) || apart(sub.d, whole.d)) {
            SetRenderTransform(render, m, cx);
            return;
        }
        sub.a = times4(whole.a), sub.b = times4(whole.b), sub.c = times4(whole.c), sub.d = times4(whole.d);
    } else {
        for (auto o = chain.rbegin(); o != chain.rend(); ++o) {
            const MATRIX own = NodeMatrix(*(*o)->node);
            MatrixConcat(&own, &whole, &whole);
            ConcatNodeSteps(*(*o)->node, sub);
        }
    }
    if (whole.a != m.a || whole.b != m.b || whole.c != m.c || whole.d != m.d) {
        SetRenderTransform(render, m, cx);
        return;
    }
    // Within a pixel of the whole-pixel chain, where the painted areas and
    // the repaints look; `m` may lie whole pixels away from the chain (an
    // offscreen copy).
    auto near = [&](SCOORD fine, SCOORD coarse, SCOORD at) {
        const std::int64_t off = std::clamp<std::int64_t>(std::int64_t{fine} - std::int64_t{coarse} * 4, -4, 4);
        return clamped(std::int64_t{at} * 4 + off);
    };
    sub.tx = near(sub.tx, whole.tx, m.tx);
    sub.ty = near(sub.ty, whole.ty, m.ty);
    CopyScale(chain, sub);
    MATRIX view = m;
    ColorTransform copy = cx;
    render.SetTransform(&view, &view, &sub, copy.flags ? &copy : nullptr);
}

namespace {

constexpr std::size_t kIndexedChildren = 64;
// A child reaching more cells than this is visited whatever the area.
constexpr std::size_t kMaxCellsPerChild = 64;
// A child with more pieces than this stands where its whole reach lies.
constexpr std::size_t kMaxPiecesPerChild = 16;

} // namespace

bool Player::PlainReach(Object& o, SRECT& out, std::vector<SRECT>* pieces)
{
    // The twips rectangle the subtree paints in its own space; false when
    // its painting reaches further than its shapes.
    RectSetEmpty(&out);
    DisplayNode* n = o.node.get();
    if (!n || !n->visible)
        return true;
    if (pieces && pieces->size() > kMaxPiecesPerChild)
        pieces = nullptr;   // too many already: the caller lets them go
    double projection[9];
    // A plane in 3D is projected through its parents' placement.
    if (n->has3D)
        m_reachPlaced = true;
    if (!n->filters.empty() || (n->selected && n->selectionSprite) || Projection(o, projection))
        return false;
    if (n->shape) {
        BuildShape(&o, static_cast<std::uint32_t>(n->flag1));
        if (n->shape->followsPlacement)
            m_reachPlaced = true;
        Unite(out, n->shape->bounds);
        if (pieces && !RectIsEmpty(&n->shape->bounds))
            pieces->push_back(n->shape->bounds);
    }
    const SRECT movie = MovieArea(*n);
    Unite(out, movie);
    if (pieces && !RectIsEmpty(&movie))
        pieces->push_back(movie);
    for (Object* child : n->children) {
        if (!child->node || child->node->maskOf)
            continue;
        SRECT inner;
        const std::size_t from = pieces ? pieces->size() : 0;
        if (!PlainReach(*child, inner, pieces))
            return false;
        if (RectIsEmpty(&inner))
            continue;
        const MATRIX own = NodeMatrix(*child->node);
        SRECT r;
        MatrixTransformRect(&own, &inner, &r);
        Unite(out, r);
        // The child's pieces into this node's space; past the most kept
        // none are kept, and the subtree stands where its reach lies.
        if (pieces) {
            for (std::size_t i = from; i < pieces->size(); ++i) {
                SRECT moved;
                MatrixTransformRect(&own, &(*pieces)[i], &moved);
                (*pieces)[i] = moved;
            }
            if (pieces->size() > kMaxPiecesPerChild)
                pieces = nullptr;
        }
    }
    return true;
}

namespace {

// What of the child itself its reach reads.
void TakeLook(const Object& child, ChildReach& k)
{
    const DisplayNode& n = *child.node;
    k.child = &child;
    k.version = n.version;
    k.place[0] = n.a, k.place[1] = n.b, k.place[2] = n.c, k.place[3] = n.d, k.place[4] = n.tx, k.place[5] = n.ty;
    k.visible = n.visible;
    k.filtered = !n.filters.empty();
    k.highlighted = n.selected && n.selectionSprite;
    k.mask = n.maskOf != nullptr;
    k.shape = n.shape.get();
    k.shapeBuilt = n.shape && n.shape->built;
    k.movie = n.movie.get();
    k.children = n.children.size();
}

bool StillHolds(const ChildReach& k, const Object& child)
{
    const DisplayNode* n = child.node.get();
    if (k.placed || !n)
        return false;
    return k.version == n->version && k.place[0] == n->a && k.place[1] == n->b && k.place[2] == n->c &&
           k.place[3] == n->d && k.place[4] == n->tx && k.place[5] == n->ty && k.visible == n->visible &&
           k.filtered == !n->filters.empty() && k.highlighted == (n->selected && n->selectionSprite) &&
           k.mask == (n->maskOf != nullptr) && k.shape == n->shape.get() &&
           k.shapeBuilt == (n->shape && n->shape->built) && k.movie == n->movie.get() &&
           k.children == n->children.size();
}

} // namespace

ChildReach Player::WorkOutReach(Object& child)
{
    ++m_reachesWorkedOut;
    ChildReach k;
    k.child = &child;
    RectSetEmpty(&k.reach);
    if (!child.node) {
        k.placed = true;   // nothing to keep it by
        k.mask = true;     // nor anything to paint
        return k;
    }
    if (child.node->maskOf) {
        TakeLook(child, k);
        return k;
    }
    m_reachPlaced = false;
    SRECT inner;
    std::vector<SRECT> pieces;
    k.plain = PlainReach(child, inner, m_placesChildrenByPieces ? &pieces : nullptr);
    k.placed = m_reachPlaced;
    if (k.plain && !RectIsEmpty(&inner)) {
        const MATRIX own = NodeMatrix(*child.node);
        MatrixTransformRect(&own, &inner, &k.reach);
        if (pieces.size() <= kMaxPiecesPerChild)
            for (const SRECT& piece : pieces) {
                SRECT r;
                MatrixTransformRect(&own, &piece, &r);
                k.pieces.push_back(r);
            }
    }
    // Taken after: building its shapes may move its version on.
    const bool placed = k.placed, plain = k.plain;
    const SRECT reach = k.reach;
    TakeLook(child, k);
    k.placed = placed, k.plain = plain, k.reach = reach;
    return k;
}

namespace {

// Where a child stands in an index: nowhere (a mask, or painting nothing),
// among those always visited, or in blocks of cells (one around its reach,
// or one around each of its pieces).
struct Standing {
    struct Block {
        int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    };
    enum Kind { nowhere, always, cells } kind = nowhere;
    std::vector<Block> blocks;
};

Standing StandingOf(const ChildIndex& index, const ChildReach& k)
{
    Standing s;
    if (k.mask)
        return s;
    if (!k.plain) {
        s.kind = Standing::always;
        return s;
    }
    if (RectIsEmpty(&k.reach) || index.columns == 0)
        return s;
    const int last = index.columns - 1;
    std::size_t reached = 0;
    auto block = [&](const SRECT& r) {
        Standing::Block b;
        b.x0 = std::clamp(static_cast<int>((r.xmin - index.area.xmin) / index.cellWidth), 0, last);
        b.x1 = std::clamp(static_cast<int>((r.xmax - index.area.xmin) / index.cellWidth), 0, last);
        b.y0 = std::clamp(static_cast<int>((r.ymin - index.area.ymin) / index.cellHeight), 0, last);
        b.y1 = std::clamp(static_cast<int>((r.ymax - index.area.ymin) / index.cellHeight), 0, last);
        reached += static_cast<std::size_t>(b.x1 - b.x0 + 1) * static_cast<std::size_t>(b.y1 - b.y0 + 1);
        s.blocks.push_back(b);
    };
    if (index.byPieces && !k.pieces.empty()) {
        for (const SRECT& piece : k.pieces)
            block(piece);
    } else {
        block(k.reach);
    }
    s.kind = reached > kMaxCellsPerChild ? Standing::always : Standing::cells;
    if (s.kind == Standing::always)
        s.blocks.clear();
    return s;
}

std::vector<std::uint32_t>& Cell(ChildIndex& index, int x, int y)
{
    return index.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(index.columns) + static_cast<std::size_t>(x)];
}

void Enter(ChildIndex& index, const Standing& s, std::uint32_t i)
{
    if (s.kind == Standing::always)
        index.always.push_back(i);
    // Blocks that overlap enter a cell once.
    for (const Standing::Block& b : s.blocks)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x)
                if (std::vector<std::uint32_t>& cell = Cell(index, x, y); cell.empty() || cell.back() != i)
                    cell.push_back(i);
}

void Leave(ChildIndex& index, const Standing& s, std::uint32_t i)
{
    auto drop = [i](std::vector<std::uint32_t>& list) { list.erase(std::remove(list.begin(), list.end(), i), list.end()); };
    if (s.kind == Standing::always)
        drop(index.always);
    for (const Standing::Block& b : s.blocks)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x)
                drop(Cell(index, x, y));
}

} // namespace

void Player::BuildIndex(Object& object)
{
    DisplayNode& n = *object.node;
    if (!n.index)
        n.index = std::make_unique<ChildIndex>();
    ChildIndex& index = *n.index;
    const std::size_t count = n.children.size();
    std::vector<ChildReach> was;
    // Reaches kept for the other way of placing children are of no use.
    if (m_keepsChildReaches && index.byPieces == m_placesChildrenByPieces)
        was.swap(index.kept);
    // While every child stays where it was, the grid is mended for the
    // children whose reach changed (with what was kept of them).
    bool mendable = m_keepsChildReaches && was.size() == count && index.columns > 0;
    std::vector<std::pair<std::uint32_t, ChildReach>> changed;
    std::vector<ChildReach> reaches;
    const std::uint64_t stamp = n.childrenStamp;
    // No child added, removed or placed elsewhere since: each where it was.
    // The simple way compares every child with the one kept at its place.
    if (mendable && m_mendsOnlyToldChildren)
        mendable = index.childrenStamp == stamp;
    else if (mendable)
        for (std::size_t i = 0; i < count && mendable; ++i)
            mendable = was[i].child == n.children[i];
    if (mendable) {
        // Every child where it was: looked at in place.
        auto look = [&](std::size_t i) {
            Object* child = n.children[i];
            if (StillHolds(was[i], *child))
                return;
            changed.emplace_back(static_cast<std::uint32_t>(i), was[i]);
            was[i] = WorkOutReach(*child);
        };
        // Only those told changed and those placed where painted, while
        // each told stands where it stood.
        std::vector<std::uint32_t> told;
        bool every = !m_mendsOnlyToldChildren || index.toldAll;
        if (!every) {
            told = index.placed;
            for (const auto& [child, slot] : index.told) {
                every = every || slot >= count || n.children[slot] != child;
                told.push_back(slot);
            }
            std::sort(told.begin(), told.end());
            told.erase(std::unique(told.begin(), told.end()), told.end());
        }
        index.told.clear();
        index.toldAll = false;
        if (every)
            for (std::size_t i = 0; i < count; ++i)
                look(i);
        else
            for (const std::uint32_t i : told)
                look(i);
        bool placedChanged = false;
        for (const auto& [i, before] : changed)
            placedChanged = placedChanged || before.placed != was[i].placed;
        if (placedChanged) {
            index.placed.clear();
            for (std::size_t i = 0; i < count; ++i)
                if (was[i].placed)
                    index.placed.push_back(static_cast<std::uint32_t>(i));
        }
        reaches.swap(was);
        if (changed.empty()) {
            index.kept.swap(reaches);
            index.generation = m_generation;
            index.childrenStamp = stamp;
            return;
        }
    } else {
        reaches.resize(count);
    }
    // The kept reaches by child, looked up when the children moved.
    std::unordered_map<const Object*, std::size_t> byChild;
    for (std::size_t i = 0; i < count && !mendable; ++i) {
        Object* child = n.children[i];
        const bool inPlace = i < was.size() && was[i].child == child;
        ChildReach* kept = nullptr;
        if (inPlace) {
            kept = &was[i];
        } else if (!was.empty()) {
            if (byChild.empty())
                for (std::size_t j = 0; j < was.size(); ++j)
                    byChild.emplace(was[j].child, j);
            if (const auto it = byChild.find(child); it != byChild.end())
                kept = &was[it->second];
        }
        if (kept && StillHolds(*kept, *child)) {
            reaches[i] = std::move(*kept);   // each kept reach serves one child
            continue;
        }
        reaches[i] = WorkOutReach(*child);
    }
    auto counts = [](const ChildReach& k) { return !k.mask && k.plain && !RectIsEmpty(&k.reach); };
    SRECT area;
    RectSetEmpty(&area);
    // A mend keeps the grid's area while no changed child reached one of
    // its edges before and each lies within it now: the children that
    // reach its edges are then unchanged. The simple way unites them all.
    bool areaStands = mendable && m_mendsOnlyToldChildren && !RectIsEmpty(&index.area);
    for (std::size_t c = 0; c < changed.size() && areaStands; ++c) {
        const SRECT& a = index.area;
        if (const ChildReach& before = changed[c].second; counts(before)) {
            const SRECT& r = before.reach;
            areaStands = r.xmin > a.xmin && r.xmax < a.xmax && r.ymin > a.ymin && r.ymax < a.ymax;
        }
        if (const ChildReach& now = reaches[changed[c].first]; areaStands && counts(now)) {
            const SRECT& r = now.reach;
            areaStands = r.xmin >= a.xmin && r.xmax <= a.xmax && r.ymin >= a.ymin && r.ymax <= a.ymax;
        }
    }
    if (areaStands)
        area = index.area;
    else
        for (const ChildReach& k : reaches)
            if (counts(k))
                Unite(area, k.reach);
    // PlainReach builds shapes, which moves the generation on.
    const std::uint64_t generation = m_generation;
    if (mendable && area.xmin == index.area.xmin && area.xmax == index.area.xmax && area.ymin == index.area.ymin &&
        area.ymax == index.area.ymax) {
        index.kept.swap(reaches);
        for (const auto& [i, before] : changed) {
            Leave(index, StandingOf(index, before), i);
            Enter(index, StandingOf(index, index.kept[i]), i);
        }
        index.generation = generation;
        index.childrenStamp = stamp;
        return;
    }
    index = ChildIndex{};
    index.generation = generation;
    index.childrenStamp = stamp;
    index.byPieces = m_placesChildrenByPieces;
    index.kept.swap(reaches);
    index.seen.assign(count, 0);
    index.area = area;
    for (std::size_t i = 0; i < count; ++i) {
        if (!index.kept[i].mask && !index.kept[i].plain)
            index.always.push_back(static_cast<std::uint32_t>(i));
        if (index.kept[i].placed)
            index.placed.push_back(static_cast<std::uint32_t>(i));
        if (Object* child = n.children[i]; child && child->node)
            child->node->slot = static_cast<std::uint32_t>(i);
    }
    if (RectIsEmpty(&index.area))
        return;
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(count) / 4.0)), 1, 512);
    index.columns = index.rows = side;
    index.cellWidth = std::max(1.0, double(index.area.xmax - index.area.xmin) / side);
    index.cellHeight = std::max(1.0, double(index.area.ymax - index.area.ymin) / side);
    index.cells.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), {});
    for (std::size_t i = 0; i < count; ++i)
        if (index.kept[i].plain)
            Enter(index, StandingOf(index, index.kept[i]), static_cast<std::uint32_t>(i));
}

bool Player::ChildrenWithin(Object& object, const MATRIX& m, const SRECT& clip, std::vector<std::uint32_t>& out)
{
    out.clear();
    DisplayNode& n = *object.node;
    if (n.children.size() < kIndexedChildren)
        return false;
    MATRIX inverse;
    if (!MatrixInvert(&m, &inverse))
        return false;
    if (!n.index || n.index->generation != m_generation)
        BuildIndex(object);
    ChildIndex& index = *n.index;
    if (index.seen.size() != n.children.size())
        return false;
    out = index.always;
    // The area in the node's space, grown by what antialiasing reaches.
    SRECT grown = clip;
    RectInset(-3, &grown);
    SRECT local;
    MatrixTransformRect(&inverse, &grown, &local);
    SRECT hit;
    if (index.columns > 0 && RectIntersect(&local, &index.area, &hit)) {
        const int last = index.columns - 1;
        const int x0 = std::clamp(static_cast<int>((hit.xmin - index.area.xmin) / index.cellWidth), 0, last);
        const int x1 = std::clamp(static_cast<int>((hit.xmax - index.area.xmin) / index.cellWidth), 0, last);
        const int y0 = std::clamp(static_cast<int>((hit.ymin - index.area.ymin) / index.cellHeight), 0, last);
        const int y1 = std::clamp(static_cast<int>((hit.ymax - index.area.ymin) / index.cellHeight), 0, last);
        if (++index.query == 0) {
            std::fill(index.seen.begin(), index.seen.end(), 0);
            index.query = 1;
        }
        for (const std::uint32_t i : index.always)
            index.seen[i] = index.query;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (const std::uint32_t i :
                     index.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(index.columns) +
                                 static_cast<std::size_t>(x)])
                    if (index.seen[i] != index.query) {
                        index.seen[i] = index.query;
                        out.push_back(i);
                    }
    }
    std::sort(out.begin(), out.end());
    return true;
}

bool Player::PaintNodeKept(CRender& render, Object& object, const MATRIX& m, const ColorTransform& parentCx,
                           CBitBuffer& bits, const SRECT& clip)
{
    DisplayNode& n = *object.node;
    // Only a subtree of plain shapes painted straight onto the render (the
    // view's own node, with all the page, is left to its children).
    if (!m_replaysSubtrees || &object == drawing || n.children.empty() || n.decorated != 0 || m_offscreen ||
        m_projecting || m_enclosed != 0 || m_beforeOutline.applies || n.hasOutlineColor || render.Taping() ||
        render.RecordingCalls() || render.blend.count != 0 || render.definingClip)
        return false;
    // Only paintings of the whole buffer: a part repainted walks the few
    // children its index finds there, which costs less than giving their
    // tapes again trimmed to it.
    const CBitBuffer* whole = render.Bits();
    const SRECT& area = render.ClipRect();
    if (!whole || area.xmin > 0 || area.ymin > 0 || area.xmax < whole->width() || area.ymax < whole->height())
        return false;
    ColorTransform cx = parentCx;
    if (n.hasColorTransform)
        cx.Concat(n.cx);
    // Every colour of the subtree is asked for under the node's colours,
    // so the tape is begun and given again under them.
    SetRenderTransform(render, m, cx);
    NodeTape::Key key;
    key.render = ShapeTape::Key::Of(render);
    key.m = m;
    key.camera = camera;
    key.cx = cx;
    key.version = n.version;
    key.quality = quality;
    if (!n.tape)
        n.tape.reset(new NodeTape);
    NodeTape& t = *n.tape;
    if (t.haveTape && t.taped == key) {
        render.PlayTape(t.tape);
        ++m_nodeTapesPlayed;
        return true;
    }
    if (t.haveFailed && t.failed == key)
        return false;
    const bool again = t.haveLast && t.last == key;
    t.last = key;
    t.haveLast = true;
    if (!again || !render.BeginTape(&t.tape))
        return false;
    t.haveTape = false;
    const bool spoiled = std::exchange(m_tapeSpoiled, false);
    PaintNode(render, object, m, parentCx, bits, clip, false);
    const bool kept = render.EndTape() && !m_tapeSpoiled;
    m_tapeSpoiled = spoiled;
    if (kept) {
        t.taped = key;
        t.haveTape = true;
    } else {
        t.failed = key;
        t.haveFailed = true;
        t.tape = RenderTape{};
    }
    return true;
}

void Player::PaintNode(CRender& render, Object& object, const MATRIX& m, const ColorTransform& parentCx,
                       CBitBuffer& bits, const SRECT& clip, bool inMask)
{
    DisplayNode* n = object.node.get();
    if (!n || !n->visible)
        return;
    if (!inMask && PaintNodeKept(render, object, m, parentCx, bits, clip))
        return;
    ColorTransform cx = parentCx;
    if (n->hasColorTransform && !inMask)
        cx.Concat(n->cx);
    // The colours before the outline colour over this node, kept on for
    // what is built in its own outline colours; the outer ones come back
    // when the node is done (and for each time it is painted again).
    const BeforeOutline outerBefore = m_beforeOutline;
    struct Restore {
        BeforeOutline& held;
        BeforeOutline kept;
        ~Restore() { held = kept; }
    } restoreBefore{m_beforeOutline, outerBefore};
    const auto again = [&](auto&& paint) {
        const BeforeOutline here = m_beforeOutline;
        m_beforeOutline = outerBefore;
        paint();
        m_beforeOutline = here;
    };
    if (m_beforeOutline.applies && n->hasColorTransform && !inMask)
        m_beforeOutline.cx.Concat(n->cx);
    if (n->hasOutlineColor && !inMask) {
        if (!m_beforeOutline.applies)
            m_beforeOutline = BeforeOutline{true, cx};
        // Outlines are built in white: the node's outline colour stands in
        // for every colour below it, under the node's colour transform.
        ColorTransform outline;
        outline.Clear();
        outline.ra = outline.ga = outline.ba = 0;
        outline.rb = static_cast<std::int16_t>((n->outlineColor >> 16) & 0xFF);
        outline.gb = static_cast<std::int16_t>((n->outlineColor >> 8) & 0xFF);
        outline.bb = static_cast<std::int16_t>(n->outlineColor & 0xFF);
        outline.CalcFlags();
        cx.Concat(outline);
    }

    if (n->hasOutlineColor || n->has3D || n->movie || n->blend >= 1 || n->mask || n->hasScale9 || !n->filters.empty() ||
        n->cacheAsBitmap || n->motionPaths != 0 || (n->flag1 & kShowsMotionPath) != 0)
        m_tapeSpoiled = true;   // what a node's tape does not give again
    double projection[9];
    // A plane seen facing the eye, painted through one 2D matrix: device is
    // its projection onto the device, target where it lies on the pixels it
    // is painted on.
    const auto paintFacing = [&](const double* device, const double* target, const MATRIX& seen) {
        Object* const outer = m_projecting;
        const SeenPlane* const outerPlane = m_seenPlane;
        SeenPlane plane;
        std::copy(device, device + 9, plane.device);
        std::copy(target, target + 9, plane.target);
        plane.offscreen = m_offscreen;
        m_projecting = &object;
        m_seenPlane = &plane;
        again([&] { PaintNode(render, object, seen, parentCx, bits, clip, inMask); });
        m_projecting = outer;
        m_seenPlane = outerPlane;
    };
    if (!inMask && !m_projecting && Projection(object, projection)) {
        // A plane facing the eye is seen at one depth: its perspective is a
        // 2D matrix, and it is painted through it as the flat nodes are (as
        // the renderer draws it), not resampled.
        if (MATRIX seen; FacingProjection(projection, seen)) {
            paintFacing(projection, projection, seen);
            return;
        }
        again([&] { PaintProjected(render, object, projection, parentCx, bits, clip); });
        return;
    }
    if (double onPlane[9]; !inMask && m_projecting && m_seenPlane && &object != m_projecting &&
                           m_offscreen == m_seenPlane->offscreen && SeenThroughBothPlacements(*n) &&
                           Projection(object, projection) && OntoSeenPlane(*m_seenPlane, projection, onPlane)) {
        // A plane placed in depth on a plane seen in perspective: each of
        // its points lies where the two placements put it, seen from the
        // eye. It is laid onto the outer plane where it is seen there, so
        // the outer plane's projection shows it in place. (A text lies
        // there by the flat part of its matrix, as does what is painted
        // into a filtered or cached copy on the plane, which is laid out
        // flat.)
        if (MATRIX seen; FacingProjection(onPlane, seen)) {
            paintFacing(projection, onPlane, seen);
            return;
        }
        again([&] { PaintProjected(render, object, onPlane, parentCx, bits, clip, projection); });
        return;
    }

    if (!inMask && &object != m_offscreen && (!n->filters.empty() || n->cacheAsBitmap)) {
        // Filters work on the pixels: the subtree goes into an offscreen
        // copy, is filtered and laid at its depth in the same pass as the
        // rest, as the renderer lays its effect bitmap. (Painting what lies
        // below first would blend every edge crossing this depth anywhere
        // on the page otherwise, beyond the node's own area.) A node cached
        // as a bitmap keeps that copy while nothing in it changes and it
        // only moves by whole pixels.
        SRECT area = DeviceBounds(object, m);
        SRECT within;
        if (RectIsEmpty(&area) || !RectIntersect(&area, &clip, &within))
            return;
        BitmapCache* cache = n->cacheAsBitmap ? n->cache.get() : nullptr;
        SRECT at;
        const CBitBuffer* result = nullptr;
        std::unique_ptr<CBitBuffer> fresh;
        if (cache && cache->version == n->version && cache->m.a == m.a && cache->m.b == m.b && cache->m.c == m.c &&
            cache->m.d == m.d && cache->cx.Equal(cx)) {
            at = cache->at;
            RectOffset(m.tx - cache->m.tx, m.ty - cache->m.ty, &at);
            result = cache->bits.get();
            ++bitmapsReused;
        } else {
            // The filters' input: the subtree's own bounds.
            SRECT input;
            RectSetEmpty(&input);
            {
                // Measured as painted into the copy: a shape built meanwhile
                // is built for the copy.
                std::vector<std::unique_ptr<SurfaceFilter>> held;
                held.swap(n->filters);
                n->paintingCopy = true;
                input = DeviceBounds(object, m);
                n->paintingCopy = false;
                held.swap(n->filters);
            }
            if (RectIsEmpty(&input))
                return;
            auto source = std::make_unique<CBitBuffer>();
            if (!source->CreateBits(input.xmax - input.xmin, input.ymax - input.ymin))
                return;
            {
                SPOINT origin{input.xmin, input.ymin};
                CRender inner(source.get(), nullptr, &origin, quality >= 1 ? 1 : 0, 1);
                inner.keepExistingPixels = 1;
                std::vector<std::unique_ptr<SurfaceFilter>> held;
                held.swap(n->filters);
                // The clip is in device pixels, as the matrix is; the buffer
                // lies at the input's corner.
                const SPOINT outer = m_bitsOrigin;
                Object* const outerCopy = m_offscreen;
                m_bitsOrigin = origin;
                m_offscreen = &object;
                // The colour transforms over the node (its own and those
                // above it) apply to what the filters make, as the renderer
                // applies them to its filtered bitmap: the subtree is drawn
                // without them.
                const bool ownCx = n->hasColorTransform;
                n->hasColorTransform = false;
                ColorTransform none;
                none.Clear();
                n->paintingCopy = true;
                again([&] { PaintNode(inner, object, m, none, *source, input, false); });
                n->paintingCopy = false;
                n->hasColorTransform = ownCx;
                m_bitsOrigin = outer;
                m_offscreen = outerCopy;
                held.swap(n->filters);
                inner.Paint();
            }
            // Each filter in turn, the output of one the input of the next.
            at = input;
            for (const auto& filter : n->filters) {
                const SRECT out = filter->OutputRect(at, 1.0, 1.0);
                CBitBuffer next;
                if (!next.CreateBits(out.xmax - out.xmin, out.ymax - out.ymin))
                    return;
                SBitmapCore from, to;
                from.format = to.format = SBitmapCore::format32;
                from.width = source->width(), from.height = source->height(), from.rowBytes = source->rowBytes();
                from.bits = source->LockBits(), from.bitsNotOwned = true;
                to.width = next.width(), to.height = next.height(), to.rowBytes = next.rowBytes();
                to.bits = next.LockBits(), to.bitsNotOwned = true;
                filter->Apply(from, at, to, out);
                source->UnlockBits();
                next.UnlockBits();
                source->CreateBits(next.width(), next.height());
                for (int32_t y = 0; y < next.height(); ++y)
                    std::memcpy(source->Row(y), next.Row(y), static_cast<std::size_t>(next.width()) * 4);
                at = out;
            }
            if (n->cacheAsBitmap) {
                if (!n->cache)
                    n->cache = std::make_unique<BitmapCache>();
                n->cache->bits = std::move(source);
                n->cache->at = at;
                n->cache->m = m;
                n->cache->cx = cx;
                n->cache->version = n->version;
                result = n->cache->bits.get();
            } else {
                fresh = std::move(source);
                result = fresh.get();
            }
        }
        CBitBuffer coloured;
        if (cx.flags) {
            TransformColours(*result, coloured, cx);
            result = &coloured;
        }
        LayCopy(render, *result, at);
        RectIntersect(&area, &clip, &n->painted);
        PaintSelectionInPlace(render, object, clip);
        return;
    }

    // Beyond the renderer's levels a blended node paints as normal.
    const bool layer = !inMask && n->blend >= 1 && render.BeginBlendLayer(static_cast<unsigned char>(n->blend + 1));
    const bool masked = !inMask && n->mask && n->mask->node;
    if (masked) {
        render.DefineClip();
        const MATRIX own = NodeMatrix(*n->mask->node);
        MATRIX mm;
        // A mask lies in its own parent's space when it has one, else in
        // this node's parent's.
        if (n->mask->node->parent)
            mm = StageMatrix(*n->mask);
        else
            MatrixConcat(&own, &m, &mm);
        PaintMask(render, *n->mask, mm);
        render.BeginClip();
    }
    if (!inMask && n->hasOpaqueBackground)
        PaintBackground(render, object, m, cx);
    SRECT shapeArea;
    RectSetEmpty(&shapeArea);
    if (n->shape) {
        BuildShape(&object, static_cast<std::uint32_t>(n->flag1));
        if (!RectIsEmpty(&n->shape->bounds)) {
            MatrixTransformRect(&m, &n->shape->bounds, &shapeArea);
            RectInset(-2, &shapeArea);
        }
    }
    if (const SRECT movie = MovieArea(*n); !inMask && !RectIsEmpty(&movie)) {
        SRECT r;
        MatrixTransformRect(&m, &movie, &r);
        RectInset(-2, &r);
        Unite(shapeArea, r);
    }
    // A keyframe's shape showing its motion path lies over what the
    // keyframe shows (the moving object), as the view draws the path after
    // the span.
    const bool shapeOver = !inMask && (n->flag1 & kShowsMotionPath) != 0;
    // The node's shape and children, its space mapped by `cm`.
    auto paintContent = [&](const MATRIX& cm) {
        // A shape outside the area painted adds nothing.
        const auto paintShape = [&] {
            if (n->shape && (inMask || RectTestIntersect(&shapeArea, &clip))) {
                const bool ownOutlines = n->ownOutlineColours && m_beforeOutline.applies;
                const ColorTransform& colours = ownOutlines ? m_beforeOutline.cx : cx;
                // A path through what has its frame or marks over the page
                // lies over those too: it waits for the decorations. (The
                // path is its keyframe's last child, beside what it moves.)
                if (shapeOver && m_enclosed == 0 && !m_offscreen && !m_projecting &&
                    DecoratedWithin(n->parent ? *n->parent : object)) {
                    m_pathsOver.push_back(PathOver{&object, cm, colours});
                    return;
                }
                if (n->shape->followsPlacement || !n->shape->bitmaps.empty())
                    m_tapeSpoiled = true;   // built for its place, or pixels the host may change
                SetPlacedRenderTransform(render, object, cm, colours);
                PaintShapeKept(render, *n->shape);
                render.paintDepth++;
            }
        };
        if (!shapeOver)
            paintShape();
        if (!inMask && n->movie)
            PaintLoadedMovie(render, *n, cm, cx);
        auto paintChild = [&](Object* child) {
            if (!child->node || child->node->maskOf)
                return;
            const MATRIX own = NodeMatrix(*child->node);
            MATRIX ccm;
            MatrixConcat(&own, &cm, &ccm);
            PaintNode(render, *child, ccm, cx, bits, clip, inMask);
        };
        std::vector<std::uint32_t> within;
        if (!inMask && ChildrenWithin(object, cm, clip, within)) {
            for (const std::uint32_t i : within)
                paintChild(n->children[i]);
        } else {
            for (Object* child : n->children)
                paintChild(child);
        }
        if (shapeOver)
            paintShape();
    };
    std::vector<Scale9Cell> cells;
    const bool grid = !inMask && Scale9Cells(object, cells);
    // Frames inside these are left to the decorations over the page.
    const bool encloses = masked || layer || grid;
    m_enclosed += encloses;
    if (grid) {
        // Each cell of the grid clipped to where it lands, its content
        // stretched only along the middle row and column.
        ColorTransform none;
        none.Clear();
        for (const Scale9Cell& cell : cells) {
            render.DefineClip();
            SHAPE_FILL solid{};
            solid.style = SHAPE_FILL::fillSolid;
            solid.color.all = 0xFF000000u;
            SetRenderTransform(render, m, none);
            AddRectFill(render, cell.area, solid);
            render.BeginClip();
            MATRIX cm;
            MatrixConcat(&cell.map, &m, &cm);
            paintContent(cm);
            render.EndClip();
        }
    } else {
        paintContent(m);
    }
    m_enclosed -= encloses;
    if (masked)
        render.EndClip();
    if (layer)
        render.EndBlendLayer();
    // What the shape covers of the area is what a change must repaint.
    if (!inMask && !RectIsEmpty(&shapeArea)) {
        SRECT covered;
        if (RectIntersect(&shapeArea, &clip, &covered))
            Unite(n->painted, covered);
    }
    if (!inMask)
        PaintSelectionInPlace(render, object, clip);
}

void Player::LayCopy(CRender& render, const CBitBuffer& copy, const SRECT& at)
{
    auto laid = std::make_unique<SBitmap>();
    const int32_t width = copy.width(), height = copy.height();
    if (width <= 0 || height <= 0 || !laid->Create(SBitmapCore::format32, width, height, nullptr))
        return;
    bool transparent = false;
    for (int32_t y = 0; y < height; ++y) {
        const std::uint32_t* from = copy.Row(y);
        std::memcpy(laid->bits + static_cast<std::ptrdiff_t>(y) * laid->rowBytes, from,
                    static_cast<std::size_t>(width) * 4);
        for (int32_t x = 0; x < width && !transparent; ++x)
            transparent = (from[x] >> 24) != 255;
    }
    laid->transparent = transparent;
    laid->frame = SRECT{at.xmin, at.xmin + width, at.ymin, at.ymin + height};
    // In device pixels, one to one.
    MATRIX pixels{fixed1, 0, 0, fixed1, 0, 0}, pixels4{fixed1 * 4, 0, 0, fixed1 * 4, 0, 0};
    render.SetTransform(&pixels, &pixels, &pixels4, nullptr);
    if (render.DrawBitmap(laid.get(), 0))
        m_laidCopies.push_back(std::move(laid));
}

void Player::PaintMask(CRender& render, Object& object, const MATRIX& m)
{
    DisplayNode* n = object.node.get();
    if (!n)
        return;
    if (n->shape) {
        BuildShape(&object, static_cast<std::uint32_t>(n->flag1));
        ColorTransform none;
        none.Clear();
        SetRenderTransform(render, m, none);
        PaintShape(render, *n->shape);
    }
    for (Object* child : n->children) {
        const MATRIX own = NodeMatrix(*child->node);
        MATRIX cm;
        MatrixConcat(&own, &m, &cm);
        PaintMask(render, *child, cm);
    }
}

void Player::Paint(CBitBuffer& bits, const SRECT& area)
{
    SRECT clip;
    const SRECT whole{0, bits.width(), 0, bits.height()};
    if (!RectIntersect(&area, &whole, &clip))
        return;
    const uint32_t background = transparent ? 0 : 0xFFFFFFFFu;
    for (SCOORD y = clip.ymin; y < clip.ymax; ++y)
        std::fill(bits.Row(y) + clip.xmin, bits.Row(y) + clip.xmax, background);
    PaintOver(bits, clip);
}

namespace {

// The opaque pixels of `bits` within `clip` as solid rectangles of one
// colour each, laid at one depth under everything else the render gets:
// runs of a row's equal pixels, grown down while the next rows repeat the
// row. False (nothing added) where a pixel is not opaque.
bool AddUnderLayer(CRender& render, CBitBuffer& bits, const SRECT& clip)
{
    struct Run {
        SCOORD x0, x1;
        std::uint32_t colour;
        bool operator==(const Run&) const = default;
    };
    auto runsOf = [&](SCOORD y, std::vector<Run>& runs) {
        runs.clear();
        const std::uint32_t* row = bits.Row(y);
        for (SCOORD x = clip.xmin; x < clip.xmax;) {
            const std::uint32_t c = row[x];
            if ((c >> 24) != 255)
                return false;
            SCOORD e = x + 1;
            while (e < clip.xmax && row[e] == c)
                ++e;
            runs.push_back(Run{x, e, c});
            x = e;
        }
        return true;
    };
    std::vector<Run> runs, next;
    std::vector<std::pair<SRECT, std::uint32_t>> rects;
    for (SCOORD y = clip.ymin; y < clip.ymax;) {
        if (!runsOf(y, runs))
            return false;
        SCOORD e = y + 1;
        for (; e < clip.ymax; ++e) {
            if (!runsOf(e, next))
                return false;
            if (next != runs)
                break;
        }
        for (const Run& r : runs)
            rects.emplace_back(SRECT{r.x0, r.x1, y, e}, r.colour);
        y = e;
    }
    const MATRIX pixels{fixed1, 0, 0, fixed1, 0, 0}, pixels4{fixed1 * 4, 0, 0, fixed1 * 4, 0, 0};
    MATRIX view = pixels, view4 = pixels4;
    render.SetTransform(&view, &view, &view4, nullptr);
    for (const auto& [r, colour] : rects) {
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        fill.color.all = colour;
        SPOINT corners[5] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}};
        if (!render.BeginFill(nullptr, &fill, &corners[0], 0))
            continue;
        for (int i = 1; i < 5; ++i)
            render.AddFillLine(&corners[i]);
    }
    render.paintDepth++;
    return true;
}

} // namespace

void Player::PaintOver(CBitBuffer& bits, const SRECT& area, bool underLayer)
{
    SRECT clip;
    const SRECT whole{0, bits.width(), 0, bits.height()};
    if (!drawing || !RectIntersect(&area, &whole, &clip))
        return;
    // The copies laid on the render live until it has painted them.
    struct Laid {
        std::vector<std::unique_ptr<SBitmap>>& copies;
        std::size_t before;
        ~Laid() { copies.resize(before); }
    } laid{m_laidCopies, m_laidCopies.size()};
    CRender render(&bits, &clip, nullptr, quality >= 1 ? 1 : 0, 1);
    render.keepExistingPixels = 1;
    if (underLayer && !AddUnderLayer(render, bits, clip))
        render.Clear();
    ColorTransform cx;
    cx.Clear();
    m_framedInPlace.clear();
    m_enclosed = 0;
    m_pathsOver.clear();
    PaintNode(render, *drawing, StageMatrix(*drawing), cx, bits, clip, false);
    render.Paint();
    // Painted: the decorations start on an empty list, else the page's
    // edges would be laid on its pixels a second time.
    render.Clear();
    PaintDecorations(render, clip);
    if (!m_pathsOver.empty()) {
        render.Clear();
        for (const PathOver& path : m_pathsOver) {
            SetPlacedRenderTransform(render, *path.object, path.m, path.cx);
            PaintShape(render, *path.object->node->shape);
            render.paintDepth++;
        }
        render.Paint();
        m_pathsOver.clear();
    }
}

bool Player::DecoratedWithin(const Object& key) const
{
    // Where `o` lies inside `key` on the drawn tree (it and every level up
    // to the drawing shown, none a mask): whether the walk would frame it in
    // place, beside what it frames and so under the path already. Answered
    // from the tree as it stands, not from what this paint has reached, so
    // that a partial paint holds the path back where a whole one does.
    enum class Lies { outside, inPlace, over };
    const auto lies = [&](const Object& o) {
        if (&o == &key)
            return Lies::outside;
        // Inside the keyframe and on the drawn tree, first (the cheaper
        // question, for the objects selected elsewhere).
        bool inside = false;
        const Object* a = &o;
        for (; a->node && a->node->parent; a = a->node->parent) {
            if (!a->node->visible || a->node->maskOf)
                return Lies::outside;
            inside = inside || a == &key;
        }
        if (!inside || a != drawing)
            return Lies::outside;
        const DisplayNode& on = *o.node;
        double h[9];
        if (!on.selected || !on.selectionSprite || on.inDrag || Projection(o, h))
            return Lies::over;
        // A level between the object and the keyframe that paints its
        // subtree apart (masked, blended, stretched, filtered, cached or
        // placed in 3D) leaves its frame to the decorations.
        for (a = o.node->parent; a && a != &key && a->node; a = a->node->parent) {
            const DisplayNode& an = *a->node;
            if (an.mask || an.blend >= 1 || an.hasScale9 || !an.filters.empty() || an.cacheAsBitmap ||
                Projection(*a, h))
                return Lies::over;
        }
        return Lies::inPlace;
    };
    // Frames and markers painted in place lie under the path already; the
    // 3D axes are always over the page.
    const auto framed = [&](Object& o) {
        if (!o.node || lies(o) != Lies::over)
            return false;
        const SRECT r = SelectionRect(o), origin = DragOriginRect(o);
        return !RectIsEmpty(&r) || !RectIsEmpty(&origin);
    };
    const auto marked = [&](const Object& o) {
        return o.node && !o.node->markers.empty() && lies(o) == Lies::over;
    };
    const auto axes = [&](const Object& o) { return o.node && o.node->hasAxes && lies(o) != Lies::outside; };
    if (m_findsDecorationsByCount) {
        // Only the objects listed inside the keyframe can answer: found by
        // the counts down from it, whatever is listed elsewhere.
        if (!key.node || key.node->decorated == 0)
            return false;
        std::vector<Object*> down(key.node->children.begin(), key.node->children.end());
        while (!down.empty()) {
            Object* o = down.back();
            down.pop_back();
            if (!o || !o->node || o->node->decorated == 0)
                continue;
            const std::uint8_t listed = o->node->listed;
            if (((listed & kListedSelected) && framed(*o)) || ((listed & kListedMarked) && marked(*o)) ||
                ((listed & kListedAxes) && axes(*o)))
                return true;
            down.insert(down.end(), o->node->children.begin(), o->node->children.end());
        }
        return false;
    }
    for (Object* o : m_selection)
        if (framed(*o))
            return true;
    for (const Object* o : m_marked)
        if (marked(*o))
            return true;
    for (const Object* o : m_axes)
        if (axes(*o))
            return true;
    return false;
}

void Player::SetListed(Object& object, std::uint8_t list, bool listed)
{
    DisplayNode* n = object.node.get();
    if (!n || ((n->listed & list) != 0) == listed)
        return;
    n->listed = static_cast<std::uint8_t>(listed ? n->listed | list : n->listed & ~list);
    for (Object* o = &object; o && o->node; o = o->node->parent)
        o->node->decorated = listed ? o->node->decorated + 1 : o->node->decorated - 1;
}

Player::PathsRound Player::MotionPathsRound(const Object& object) const
{
    return MotionPathsFrom(object.node ? object.node->parent : nullptr);
}

Player::PathsRound Player::MotionPathsFrom(const Object* a) const
{
    // A keyframe shows its motion path as a child (the host adds it last,
    // but a child added after it leaves it where it was); keyframes
    // without one are passed over on their count.
    PathsRound out;
    for (; a && a->node; a = a->node->parent) {
        if (a->node->motionPaths == 0)
            continue;
        std::optional<bool> held;
        for (Object* child : a->node->children)
            if (child->node && child->node->shape && (child->node->flag1 & kShowsMotionPath) != 0) {
                if (!held)
                    held = DecoratedWithin(*a);
                out.push_back({child, *held});
            }
    }
    return out;
}

Player::PathsWatch::PathsWatch(Player& player, std::initializer_list<const Object*> objects)
    : m_player(player)
{
    for (const Object* o : objects)
        if (o) {
            PathsRound round = player.MotionPathsRound(*o);
            m_before.insert(m_before.end(), round.begin(), round.end());
        }

}

void Player::RepaintFlippedPaths(const PathsRound& before)
{
    // A path held back or let go is painted in another pass, its edges
    // blended apart from the page's: repainted whole, not just round the
    // marks that changed.
    for (const auto& [path, held] : before) {
        const Object* key = path->node ? path->node->parent : nullptr;
        if (key && DecoratedWithin(*key) != held)
            Unite(m_dirty, path->node->painted);
    }
}

void Player::DoPlay()
{
    if (!m_movieLoaded || m_aborted)
        return;
    AdvanceLoadedMovies();
    RequestPendingTexts();
    // Changed objects: their new device rectangles join the old ones.
    std::vector<Object*> changed;
    changed.swap(m_pendingShapes);
    std::unordered_set<Object*> changedSet;
    changedSet.swap(m_pendingSet);
    for (Object* o : changed) {
        // Only objects on the drawn tree count.
        const Object* top = o;
        while (top->node && top->node->parent)
            top = top->node->parent;
        if (top != drawing)
            continue;
        // Inside a node placed in 3D, what changes is where that node lies.
        Object* placed = o;
        double projection[9];
        for (Object* a = o; a && a->node; a = a->node->parent)
            if (Projection(*a, projection))
                placed = a;
        Unite(m_dirty, DeviceBounds(*placed, StageMatrix(*placed)));
        Unite(m_dirty, TabLabelRect(*o));
        Unite(m_dirty, AxesRect(*o));
        Unite(m_dirty, TextOutlineRect(*o));
        if (o->node)
            for (const DisplayNode::Marker& marker : o->node->markers)
                Unite(m_dirty, MarkerRect(*o, marker));
    }
    // Objects whose own shape alone changed: where it paints now, as
    // PaintNode takes a shape's area.
    std::vector<Object*> own;
    own.swap(m_pendingOwn);
    m_pendingOwnSet.clear();
    for (Object* o : own) {
        if (!o->node || !o->node->shape || changedSet.count(o))
            continue;
        const Object* top = o;
        while (top->node && top->node->parent)
            top = top->node->parent;
        if (top != drawing)
            continue;
        BuildShape(o, static_cast<std::uint32_t>(o->node->flag1));
        if (RectIsEmpty(&o->node->shape->bounds))
            continue;
        const MATRIX m = StageMatrix(*o);
        SRECT device;
        MatrixTransformRect(&m, &o->node->shape->bounds, &device);
        RectInset(-2, &device);
        Unite(m_dirty, device);
    }
    m_pendingShapes.clear();
    m_pendingSet.clear();
    if (!m_bitmap.bits || RectIsEmpty(&m_dirty))
        return;
    SRECT dirty = m_dirty;
    RectSetEmpty(&m_dirty);
    const SRECT whole{0, m_buffer.width(), 0, m_buffer.height()};
    if (!RectIntersect(&dirty, &whole, &dirty))
        return;
    if (!m_hostComposes) {
        m_passSplits.clear();
        Paint(m_buffer, dirty);
        // Where the painting pass splits (at each plane turned in depth)
        // edges on either side blend otherwise than in one pass: when the
        // splits changed, so did pixels outside the dirty part.
        const bool all = dirty.xmin == whole.xmin && dirty.xmax == whole.xmax && dirty.ymin == whole.ymin &&
                         dirty.ymax == whole.ymax;
        if (m_passSplits != m_keptPassSplits && !all) {
            dirty = whole;
            m_passSplits.clear();
            Paint(m_buffer, dirty);
        }
        m_keptPassSplits = m_passSplits;
        auto* out = static_cast<std::uint8_t*>(m_bitmap.bits);
        for (SCOORD y = dirty.ymin; y < dirty.ymax; ++y)
            std::memcpy(out + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_bitmap.rowBytes) +
                            static_cast<std::size_t>(dirty.xmin) * 4,
                        m_buffer.Row(y) + dirty.xmin, static_cast<std::size_t>(dirty.xmax - dirty.xmin) * 4);
    }
    if (auto invalidate = HostSlot<qxa::InvalidateRect>(kQXA_InvalidateRect))
        invalidate(m_handle, dirty.ymin, dirty.xmin, dirty.ymax, dirty.xmax);
    lastDirty = dirty;
}

void Player::DrawRect(const SRECT& area)
{
    if (!m_movieLoaded || m_aborted || !m_bitmap.bits || m_buffer.width() != m_bitmap.width ||
        m_buffer.height() != m_bitmap.height)
        return;
    m_hostComposes = true;
    SRECT clip;
    const SRECT whole{0, m_buffer.width(), 0, m_buffer.height()};
    if (!RectIntersect(&area, &whole, &clip))
        return;
    // On a transparent background the tree is painted over the host's
    // pixels, taken in as its bottom layer, so that each edge blends with
    // what lies under it as the renderer blends it drawing the same
    // picture in one pass.
    auto* out = static_cast<std::uint8_t*>(m_bitmap.bits);
    auto hostRow = [&](SCOORD y) {
        return reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) *
                                                          static_cast<std::size_t>(m_bitmap.rowBytes));
    };
    const std::size_t span = static_cast<std::size_t>(clip.xmax - clip.xmin);
    m_passSplits.clear();
    if (transparent) {
        for (SCOORD y = clip.ymin; y < clip.ymax; ++y)
            std::copy_n(hostRow(y) + clip.xmin, span, m_buffer.Row(y) + clip.xmin);
        PaintOver(m_buffer, clip, true);
    } else {
        Paint(m_buffer, clip);
    }
    // The pass splits elsewhere than it did: the whole view at the next
    // play step (see DoPlay).
    if (m_passSplits != m_keptPassSplits)
        InvalidateAll();
    m_keptPassSplits = m_passSplits;
    for (SCOORD y = clip.ymin; y < clip.ymax; ++y)
        std::copy_n(m_buffer.Row(y) + clip.xmin, span, hostRow(y) + clip.xmin);
}

bool Player::SetBitmap(const QXBitmap* bitmap)
{
    m_hostComposes = false;
    if (!bitmap || !bitmap->bits) {
        m_bitmap = QXBitmap{};
        return true;
    }
    if (bitmap->width <= 0 || bitmap->height <= 0 || bitmap->bitsPerPixel != 32 || bitmap->rowBytes < bitmap->width * 4)
        return false;
    m_bitmap = *bitmap;
    if ((m_buffer.width() != bitmap->width || m_buffer.height() != bitmap->height) &&
        !m_buffer.CreateBits(bitmap->width, bitmap->height)) {
        m_bitmap = QXBitmap{};
        return false;
    }
    InvalidateAll();
    return true;
}

bool Player::HostComposes()
{
    if (!m_bitmap.bits)
        return false;
    m_hostComposes = true;
    return true;
}

void Player::BitmapDetached()
{
    m_bitmap = QXBitmap{};
}

void Player::DumpNode(const Object& o, int depth, std::string& out) const
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += o.cls ? o.cls->name : "Object";
    if (const DisplayNode* n = o.node.get()) {
        if (n->id)
            out += " id=" + std::to_string(n->id);
        if (n->a != 1 || n->b != 0 || n->c != 0 || n->d != 1 || n->tx != 0 || n->ty != 0) {
            char m[128];
            std::snprintf(m, sizeof m, " matrix=(%g,%g,%g,%g,%g,%g)", n->a, n->b, n->c, n->d, n->tx, n->ty);
            out += m;
        }
        if (!n->visible)
            out += " hidden";
        if (n->blend)
            out += " blend=" + std::to_string(n->blend);
        if (n->hasColorTransform)
            out += " colour";
        for (const std::string& f : n->filterNames)
            out += " " + f;
        if (n->mask)
            out += " masked";
        if (n->inDrag)
            out += n->dragCopy ? " dragged-copy" : " dragged";
        if (n->shape)
            out += " edges=" + std::to_string(n->shape->edges.size());
        out += '\n';
        for (const Object* child : n->children)
            DumpNode(*child, depth + 1, out);
    } else {
        out += '\n';
    }
}

std::string Player::Dump() const
{
    std::string out;
    if (Object* root = m_heap.ObjectOf(m_root))
        DumpNode(*root, 0, out);
    for (const Object* view : views)
        DumpNode(*view, 1, out);
    return out;
}

namespace {

// A linear form over (x, y, 1).
struct Form {
    double x = 0, y = 0, k = 0;
    Form operator+(const Form& o) const { return {x + o.x, y + o.y, k + o.k}; }
    Form operator*(double f) const { return {x * f, y * f, k * f}; }
    double At(double px, double py) const { return x * px + y * py + k; }
};

bool Invert3(const double m[9], double out[9])
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-18)
        return false;
    const double f = 1.0 / det;
    out[0] = (m[4] * m[8] - m[5] * m[7]) * f;
    out[1] = (m[2] * m[7] - m[1] * m[8]) * f;
    out[2] = (m[1] * m[5] - m[2] * m[4]) * f;
    out[3] = (m[5] * m[6] - m[3] * m[8]) * f;
    out[4] = (m[0] * m[8] - m[2] * m[6]) * f;
    out[5] = (m[2] * m[3] - m[0] * m[5]) * f;
    out[6] = (m[3] * m[7] - m[4] * m[6]) * f;
    out[7] = (m[1] * m[6] - m[0] * m[7]) * f;
    out[8] = (m[0] * m[4] - m[1] * m[3]) * f;
    return true;
}

// The four corners of a rectangle, clockwise from the top left.
void Corners(const SRECT& r, double out[4][2])
{
    const double xs[4] = {double(r.xmin), double(r.xmax), double(r.xmax), double(r.xmin)};
    const double ys[4] = {double(r.ymin), double(r.ymin), double(r.ymax), double(r.ymax)};
    for (int i = 0; i < 4; ++i)
        out[i][0] = xs[i], out[i][1] = ys[i];
}

// A pixel of the copy between its pixels (premultiplied), none outside;
// the weights in 1/256.
std::uint32_t Sample(const CBitBuffer& from, double u, double v)
{
    const double fu = std::floor(u), fv = std::floor(v);
    // Compared before they are made whole numbers: a point far off the
    // copy (or none, a plane seen edge on) lies past what an int holds.
    if (!(fu >= -1 && fv >= -1 && fu < from.width() && fv < from.height()))
        return 0;
    const int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
    const std::uint32_t wx = static_cast<std::uint32_t>((u - fu) * 256), wy = static_cast<std::uint32_t>((v - fv) * 256);
    const std::uint32_t weights[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    std::uint64_t sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const int x = x0 + (k & 1), y = y0 + (k >> 1);
        if (x < 0 || y < 0 || x >= from.width() || y >= from.height() || !weights[k])
            continue;
        const std::uint32_t p = from.Row(y)[x];
        if (!p)
            continue;
        for (int c = 0; c < 4; ++c)
            sum[c] += std::uint64_t((p >> (8 * c)) & 0xFF) * weights[k];
    }
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= std::min<std::uint32_t>(255, static_cast<std::uint32_t>((sum[c] + 32768) >> 16)) << (8 * c);
    return out;
}

} // namespace

bool Player::OntoSeenPlane(const SeenPlane& plane, const double device[9], double out[9])
{
    // Painted on the device itself (a plane facing the eye): as seen there.
    if (std::equal(plane.device, plane.device + 9, plane.target)) {
        std::copy(device, device + 9, out);
        return true;
    }
    // The device point of the inner plane taken back onto the outer one
    // through its projection, and on to the pixels the outer one is
    // painted on.
    double back[9];
    if (!Invert3(plane.device, back))
        return false;
    double onOuter[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            onOuter[r * 3 + c] = back[r * 3] * device[c] + back[r * 3 + 1] * device[3 + c] + back[r * 3 + 2] * device[6 + c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double v = plane.target[r * 3] * onOuter[c] + plane.target[r * 3 + 1] * onOuter[3 + c] +
                             plane.target[r * 3 + 2] * onOuter[6 + c];
            if (!std::isfinite(v))
                return false;
            out[r * 3 + c] = v;
        }
    return true;
}

bool Player::Projection(const Object& object, double h[9], bool toDevice) const
{
    const DisplayNode* n = object.node.get();
    if (!n || !n->has3D)
        return false;
    const auto& m3 = n->m3d;
    if (m3[2] == 0 && m3[6] == 0 && m3[14] == 0)
        return false;
    // The node's plane (twips) in its parent's space, pixels, with depth.
    const Form X{m3[0] / 20.0, m3[4] / 20.0, m3[12]}, Y{m3[1] / 20.0, m3[5] / 20.0, m3[13]},
        Z{m3[2] / 20.0, m3[6] / 20.0, m3[14]};
    // Through the parents to the root's space: flat levels by their
    // matrices, one level placed in depth itself (a plane inside a plane)
    // by its 3D matrix, every point of the inner plane at the depth the
    // two placements give it.
    Form XR = X, YR = Y, ZR = Z;
    MATRIX r;
    MatrixIdentity(&r);
    const auto flatten = [&] {
        const double ra = r.a / 65536.0, rb = r.b / 65536.0, rc = r.c / 65536.0, rd = r.d / 65536.0;
        const Form x = XR * ra + YR * rc + Form{0, 0, r.tx / 20.0};
        const Form y = XR * rb + YR * rd + Form{0, 0, r.ty / 20.0};
        XR = x, YR = y;
        MatrixIdentity(&r);
    };
    for (const Object* o = n->parent; o && o->node; o = o->node->parent) {
        const DisplayNode& on = *o->node;
        const auto& a3 = on.m3d;
        if (on.has3D && (a3[2] != 0 || a3[6] != 0 || a3[8] != 0 || a3[9] != 0 || a3[14] != 0)) {
            flatten();
            const Form x = XR * a3[0] + YR * a3[4] + ZR * a3[8] + Form{0, 0, a3[12]};
            const Form y = XR * a3[1] + YR * a3[5] + ZR * a3[9] + Form{0, 0, a3[13]};
            const Form z = XR * a3[2] + YR * a3[6] + ZR * a3[10] + Form{0, 0, a3[14]};
            XR = x, YR = y, ZR = z;
            continue;
        }
        const MATRIX own = NodeMatrix(on);
        MatrixConcat(&r, &own, &r);
    }
    flatten();
    // The perspective: a point at depth z moves toward the vanishing point
    // by focal / (focal + z).
    const double width = movieWidth / 20.0;
    const double focal = width / 2.0 / std::tan(std::clamp(fieldOfView, 1.0, 179.0) * M_PI / 360.0);
    const Form W = ZR + Form{0, 0, focal};
    const Form PX = W * vanishX + (XR + Form{0, 0, -vanishX}) * focal;
    const Form PY = W * vanishY + (YR + Form{0, 0, -vanishY}) * focal;
    // The root's pixels (twips × 20) to the device, or kept.
    const MATRIX v = toDevice ? ViewMatrix() : MATRIX{Fixed(1 / 20.0), 0, 0, Fixed(1 / 20.0), 0, 0};
    const double va = v.a / 65536.0, vb = v.b / 65536.0, vc = v.c / 65536.0, vd = v.d / 65536.0;
    const Form U = PX * (20 * va) + PY * (20 * vc) + W * double(v.tx);
    const Form V = PX * (20 * vb) + PY * (20 * vd) + W * double(v.ty);
    const double out[9] = {U.x, U.y, U.k, V.x, V.y, V.k, W.x, W.y, W.k};
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(out[i]))
            return false;
        h[i] = out[i];
    }
    return true;
}

namespace {
void BuildShapes(Player& p, Object& object);
} // namespace

void Player::ReleasePlacedShapes(Object& object)
{
    DisplayNode* n = object.node.get();
    if (!n)
        return;
    if (n->shape && n->shape->built && n->shape->followsPlacement)
        n->shape->Clear();
    for (Object* child : n->children)
        if (child)
            ReleasePlacedShapes(*child);
}

namespace {

// How a plane turned in depth is painted: its contents drawn flat into a
// copy as fine as the device shows the finest of its sides (at most 2048
// pixels a side for the contents), the copy grown by what filters add round
// them (a shadow, a glow, a blur work on the plane, and turn with it: those
// of what the plane holds, and the plane's own round all that), then laid
// through the projection.
struct PlaneCopy {
    SRECT local;        // the plane's contents, twips of its own space
    double scale = 0;   // the copy's pixels a twip (across; down, scaleY)
    double scaleY = 0;
    int32_t width = 0, height = 0;
    MATRIX flat;        // the plane's space onto the copy
    SRECT area;         // device pixels round what the copy shows, projected
};

// The rectangle round `r` (twips of the plane) projected by `h`; false
// when a corner lies at or behind the eye.
bool ProjectedArea(const SRECT& r, const double h[9], SRECT& out, double device[4][2] = nullptr)
{
    double corners[4][2];
    Corners(r, corners);
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (int i = 0; i < 4; ++i) {
        const double* c = corners[i];
        const double w = h[6] * c[0] + h[7] * c[1] + h[8];
        if (!(w > 1e-6))
            return false;
        const double x = (h[0] * c[0] + h[1] * c[1] + h[2]) / w, y = (h[3] * c[0] + h[4] * c[1] + h[5]) / w;
        if (device)
            device[i][0] = x, device[i][1] = y;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    RectSet(Clamp32(std::floor(x0)) - 1, Clamp32(std::floor(y0)) - 1, Clamp32(std::ceil(x1)) + 1,
            Clamp32(std::ceil(y1)) + 1, &out);
    return true;
}

// Whether something `object` holds (at any depth, not `object` itself) and
// shows is filtered.
bool FilteredWithin(const Object& object)
{
    const DisplayNode* n = object.node.get();
    if (!n)
        return false;
    for (const Object* child : n->children) {
        if (!child || !child->node || !child->node->visible || child->node->maskOf)
            continue;
        if (!child->node->filters.empty() || FilteredWithin(*child))
            return true;
    }
    return false;
}

// The device area a child of a plane covers, filters included, placed by
// `m` in the plane's copy (the plane's space drawn flat there).
using ReachInCopy = std::function<SRECT(Object& child, const MATRIX& m)>;

// The copy of `object`'s plane (its shapes built) projected by `h`; false
// when it has no contents or a corner lies at or behind the eye (nothing
// is drawn of it). `reach` measures the children that are filtered within;
// `contents` is what the plane holds (twips of its space).
bool LayOutPlaneCopy(Object& object, const double h[9], PlaneCopy& out, const ReachInCopy& reach,
                     const SRECT& contents, bool axesApart = false)
{
    out.local = contents;
    if (RectIsEmpty(&out.local))
        return false;
    double device[4][2];
    if (!ProjectedArea(out.local, h, out.area, device))
        return false;
    const SRECT& local = out.local;
    // In doubles: a plane reaching across most of the coordinates spans
    // more than an int holds.
    const double lw = std::max(1.0, double(local.xmax) - local.xmin), lh = std::max(1.0, double(local.ymax) - local.ymin);
    double scale = 0, across = 0, down = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double length = std::hypot(device[j][0] - device[i][0], device[j][1] - device[i][1]);
        scale = std::max(scale, length / (i % 2 ? lh : lw));
        (i % 2 ? down : across) = std::max(i % 2 ? down : across, length / (i % 2 ? lh : lw));
    }
    scale = std::min({std::max(scale, 1e-4), 2048.0 / lw, 2048.0 / lh});
    // With the axes apart (a plane laid on another plane's copy, seen from
    // the eye there), each as fine as its own sides are shown: a line a
    // pixel wide across a side foreshortened twice stays a pixel wide.
    const double scaleY = axesApart ? std::min(std::max(down, 1e-4), 2048.0 / lh) : scale;
    if (axesApart)
        scale = std::min(std::max(across, 1e-4), 2048.0 / lw);
    out.scale = scale;
    out.scaleY = scaleY;
    const int32_t bw = static_cast<int32_t>(std::ceil(lw * scale)) + 2;
    const int32_t bh = static_cast<int32_t>(std::ceil(lh * scaleY)) + 2;
    out.width = bw, out.height = bh;
    int32_t left = 0, top = 0;
    const DisplayNode* n = object.node.get();
    // What the copy must hold, in its pixels before it is grown.
    SRECT needed{0, bw, 0, bh};
    bool grows = false;
    if (n && reach && FilteredWithin(object)) {
        // A filtered clip on the plane reaches past the contents by what its
        // filters add (a shadow, a glow, a blur): each child holding one, as
        // it is drawn into the copy.
        const MATRIX at{Fixed(scale), 0, 0, Fixed(scaleY), Clamp32(1 - local.xmin * scale),
                        Clamp32(1 - local.ymin * scaleY)};
        for (Object* child : n->children) {
            if (!child || !child->node || !child->node->visible || child->node->maskOf ||
                (child->node->filters.empty() && !FilteredWithin(*child)))
                continue;
            const MATRIX own = NodeMatrix(*child->node);
            MATRIX cm;
            MatrixConcat(&own, &at, &cm);
            Unite(needed, reach(*child, cm));
        }
        grows = true;
    }
    if (n && !n->filters.empty()) {
        // The filters' margins, in the copy's pixels, round what it holds and
        // the two pixels the filtered copy keeps round them (smoothing):
        // each filter's output the input of the next, as they are applied.
        SRECT grown{needed.xmin - 2, needed.xmax + 2, needed.ymin - 2, needed.ymax + 2};
        for (const auto& filter : n->filters)
            grown = filter->OutputRect(grown, 1.0, 1.0);
        Unite(needed, grown);
        grows = true;
    }
    if (grows) {
        left = std::max(0, -needed.xmin), top = std::max(0, -needed.ymin);
        out.width = std::max(bw, needed.xmax) + left;
        out.height = std::max(bh, needed.ymax) + top;
    }
    const double ox = 1 + left - local.xmin * scale, oy = 1 + top - local.ymin * scaleY;
    out.flat = MATRIX{Fixed(scale), 0, 0, Fixed(scaleY), Clamp32(ox), Clamp32(oy)};
    if (out.width == bw && out.height == bh)
        return true;
    // What the grown copy covers, back in the plane's twips, projected (the
    // contents' area where the margins reach the eye).
    const SRECT covered{Clamp32(std::floor((0 - ox) / scale)), Clamp32(std::ceil((out.width - ox) / scale)),
                        Clamp32(std::floor((0 - oy) / scaleY)), Clamp32(std::ceil((out.height - oy) / scaleY))};
    if (SRECT area; ProjectedArea(covered, h, area))
        out.area = area;
    return true;
}

} // namespace

SRECT Player::ProjectedBounds(Object& object, const double h[9])
{
    SRECT out;
    RectSetEmpty(&out);
    BuildShapes(*this, object);
    PlaneCopy copy;
    if (LayOutPlaneCopy(object, h, copy, ReachWithin(object), PlaneContents(object)))
        out = copy.area;
    return out;
}

SRECT Player::PlaneContents(Object& plane)
{
    SRECT out = PlaneBounds(plane);
    double device[9], back[9];
    if (!Projection(plane, device) || !Invert3(device, back))
        return out;
    // A plane placed in depth on this one is painted where the eye sees it
    // on this one: the copy holds that too.
    const std::function<void(Object&)> walk = [&](Object& o) {
        const DisplayNode* n = o.node.get();
        if (!n)
            return;
        for (Object* child : n->children) {
            if (!child || !child->node || !child->node->visible || child->node->maskOf)
                continue;
            double seen[9];
            if (!Projection(*child, seen)) {
                walk(*child);
                continue;
            }
            // (A text lies on the plane by its flat matrix.)
            if (!SeenThroughBothPlacements(*child->node))
                continue;
            const SRECT inner = PlaneContents(*child);
            if (RectIsEmpty(&inner))
                continue;
            double corners[4][2];
            Corners(inner, corners);
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            bool onPlane = true;
            for (const auto& c : corners) {
                // Onto the device, then back onto this plane.
                const double u = seen[0] * c[0] + seen[1] * c[1] + seen[2];
                const double v = seen[3] * c[0] + seen[4] * c[1] + seen[5];
                const double w = seen[6] * c[0] + seen[7] * c[1] + seen[8];
                const double px = back[0] * u + back[1] * v + back[2] * w;
                const double py = back[3] * u + back[4] * v + back[5] * w;
                const double pw = back[6] * u + back[7] * v + back[8] * w;
                if (!(w > 1e-6) || !(pw > 1e-12) || !std::isfinite(px / pw) || !std::isfinite(py / pw)) {
                    onPlane = false;
                    break;
                }
                x0 = std::min(x0, px / pw), y0 = std::min(y0, py / pw);
                x1 = std::max(x1, px / pw), y1 = std::max(y1, py / pw);
            }
            if (onPlane)
                Unite(out, SRECT{Clamp32(std::floor(x0)), Clamp32(std::ceil(x1)), Clamp32(std::floor(y0)),
                                 Clamp32(std::ceil(y1))});
        }
    };
    walk(plane);
    return out;
}

bool Player::SeenThroughBothPlacements(const DisplayNode& n)
{
    return !n.shape && !n.movie && n.text.empty();
}

bool Player::SeenOnOuterPlane(Object& object, const double outer[9], const double inner[9], bool& shown)
{
    shown = false;
    const DisplayNode* n = object.node.get();
    if (!n || !SeenThroughBothPlacements(*n))
        return false;
    // Onto the outer plane's own twips (the pixels it is painted on differ
    // from those by a scale and an offset only): painted there as
    // PaintNode lays it, and drawn only where its copy can be laid out.
    SeenPlane plane;
    std::copy(outer, outer + 9, plane.device);
    const double own[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(own, own + 9, plane.target);
    double onOuter[9];
    if (!OntoSeenPlane(plane, inner, onOuter))
        return false;
    SRECT area;
    const SRECT contents = PlaneContents(object);
    shown = !RectIsEmpty(&contents) && ProjectedArea(contents, onOuter, area);
    return true;
}

std::function<SRECT(Object&, const MATRIX&)> Player::ReachWithin(Object& plane)
{
    // Measured as it is painted into the plane's copy: flat, on the plane.
    return [this, &plane](Object& child, const MATRIX& m) {
        Object* const outer = m_projecting;
        m_projecting = &plane;
        const SRECT r = DeviceBounds(child, m);
        m_projecting = outer;
        return r;
    };
}

void Player::PaintProjected(CRender& render, Object& object, const double h[9], const ColorTransform& cx,
                            CBitBuffer& bits, const SRECT& clip, const double* device)
{
    // What is listed so far is painted first, and the copy laid over it
    // pixel by pixel: the pass splits here (noted for the play step, which
    // paints the whole view again when the places it splits at change).
    render.Paint();
    render.Clear();
    m_passSplits.push_back(&object);
    // What the plane holds is built first: its bounds size the copy.
    BuildShapes(*this, object);
    PlaneCopy laid;
    SRECT within;
    if (!LayOutPlaneCopy(object, h, laid, ReachWithin(object), PlaneContents(object), device != nullptr) ||
        !RectIntersect(&laid.area, &clip, &within))
        return;
    double inverse[9];
    if (!Invert3(h, inverse))
        return;
    const double scale = laid.scale, scaleY = laid.scaleY;
    const int32_t bw = laid.width, bh = laid.height;
    CBitBuffer copy;
    if (!copy.CreateBits(bw, bh))
        return;
    const MATRIX flat = laid.flat;
    // A text on the plane is built for the copy's pixels (StageMatrix): when
    // the copy changes, for the new one.
    DisplayNode* const n = object.node.get();
    if (!n->hasCopyMatrix || n->copyMatrix.a != flat.a || n->copyMatrix.d != flat.d ||
        n->copyMatrix.tx != flat.tx || n->copyMatrix.ty != flat.ty) {
        n->hasCopyMatrix = true;
        n->copyMatrix = flat;
        ReleasePlacedShapes(object);
    }
    {
        SPOINT origin{0, 0};
        CRender inner(&copy, nullptr, &origin, quality >= 1 ? 1 : 0, 1);
        inner.keepExistingPixels = 1;
        const SPOINT outer = m_bitsOrigin;
        Object* const outerProjecting = m_projecting;
        const SeenPlane* const outerPlane = m_seenPlane;
        // The plane seen on the device, and laid flat in the copy.
        SeenPlane plane;
        std::copy(device ? device : h, (device ? device : h) + 9, plane.device);
        const double toCopy[9] = {flat.a / 65536.0, 0, double(flat.tx), 0, flat.d / 65536.0, double(flat.ty), 0, 0, 1};
        std::copy(toCopy, toCopy + 9, plane.target);
        plane.offscreen = m_offscreen;
        m_bitsOrigin = origin;
        m_projecting = &object;
        m_seenPlane = &plane;
        const SRECT whole{0, bw, 0, bh};
        PaintNode(inner, object, flat, cx, copy, whole, false);
        inner.Paint();
        m_bitsOrigin = outer;
        m_projecting = outerProjecting;
        m_seenPlane = outerPlane;
    }
    // Each device pixel's centre taken back onto the plane and its colour
    // read from the copy, laid over what is below.
    const double fx = flat.tx, fy = flat.ty;   // whole pixels, as painted
    for (SCOORD y = within.ymin; y < within.ymax; ++y) {
        const SCOORD by = y - m_bitsOrigin.y;
        if (by < 0 || by >= bits.height())
            continue;
        std::uint32_t* row = bits.Row(by);
        // The three forms step along the row.
        const double dy = y + 0.5, x0 = within.xmin + 0.5;
        double nu = inverse[0] * x0 + inverse[1] * dy + inverse[2];
        double nv = inverse[3] * x0 + inverse[4] * dy + inverse[5];
        double nw = inverse[6] * x0 + inverse[7] * dy + inverse[8];
        for (SCOORD x = within.xmin; x < within.xmax; ++x, nu += inverse[0], nv += inverse[3], nw += inverse[6]) {
            const SCOORD bx = x - m_bitsOrigin.x;
            if (bx < 0 || bx >= bits.width() || nw == 0)
                continue;
            const double px = nu / nw, py = nv / nw;
            row[bx] = OverPixel(Sample(copy, px * scale + fx - 0.5, py * scaleY + fy - 0.5), row[bx]);
        }
    }
    Unite(object.node->painted, within);
}

QXPoint Player::Project(const QXVector3D& w) const
{
    // A perspective of the field of view over the movie's width, towards the
    // vanishing point; the result in twips, not rounded (a plane's corners
    // seen through it fix where the whole plane lands).
    const double width = movieWidth / 20.0;
    const double focal = width / 2.0 / std::tan(fieldOfView * M_PI / 360.0);
    const double s = focal + w.z > 1e-9 ? focal / (focal + w.z) : 1e9;
    return QXPoint{(vanishX + (w.x - vanishX) * s) * 20.0, (vanishY + (w.y - vanishY) * s) * 20.0};
}

QXVector3D Player::Unproject(const QXPoint& p, double z) const
{
    const double width = movieWidth / 20.0;
    const double focal = width / 2.0 / std::tan(fieldOfView * M_PI / 360.0);
    const double s = focal + z > 1e-9 ? focal / (focal + z) : 1e9;
    const double x = p.x / 20.0, y = p.y / 20.0;
    return QXVector3D{vanishX + (x - vanishX) / s, vanishY + (y - vanishY) / s, z};
}

namespace {

// A node's matrix in pixels: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

Affine Own(const DisplayNode& n)
{
    return Affine{n.a, n.b, n.c, n.d, n.tx, n.ty};
}

// `inner` followed by `outer`.
Affine Then(const Affine& inner, const Affine& outer)
{
    return Affine{inner.a * outer.a + inner.b * outer.c,     inner.a * outer.b + inner.b * outer.d,
                  inner.c * outer.a + inner.d * outer.c,     inner.c * outer.b + inner.d * outer.d,
                  inner.tx * outer.a + inner.ty * outer.c + outer.tx, inner.tx * outer.b + inner.ty * outer.d + outer.ty};
}

// The node's space to the root's.
Affine ToRoot(const Object& object)
{
    Affine m;
    for (const Object* o = &object; o && o->node; o = o->node->parent)
        m = Then(m, Own(*o->node));
    return m;
}

// The point of the root's space in the space `m` maps from; false when `m`
// flattens the plane.
bool Local(const Affine& m, double x, double y, double& lx, double& ly)
{
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0 || !std::isfinite(det))
        return false;
    const double dx = x - m.tx, dy = y - m.ty;
    lx = (m.d * dx - m.c * dy) / det;
    ly = (m.a * dy - m.b * dx) / det;
    return true;
}

double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1)
{
    const double vx = x1 - x0, vy = y1 - y0;
    const double len = vx * vx + vy * vy;
    double t = len > 0 ? ((px - x0) * vx + (py - y0) * vy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x0 + t * vx), py - (y0 + t * vy));
}

// Whether a point (twips, the shape's space) lies on a fill or a stroke of
// the shape. A fill holds the points an odd number of its edges cross to
// the right of; the edges themselves belong to it. A stroke holds the
// points within half its width (a hairline within half a pixel).
bool ShapeHolds(const ExternalShape& shape, double px, double py)
{
    if (shape.bounds.xmin > shape.bounds.xmax)
        return false;
    const double reach = [&] {
        double widest = 0;
        for (const SHAPE_LINE& l : shape.lines)
            widest = std::max(widest, static_cast<double>(l.thickness));
        return std::max(widest / 2, 10.0);
    }();
    if (px < shape.bounds.xmin - reach || px > shape.bounds.xmax + reach || py < shape.bounds.ymin - reach ||
        py > shape.bounds.ymax + reach)
        return false;
    const std::size_t fills = shape.fills.size();
    std::vector<unsigned char> odd(fills + 1, 0);
    auto fillIndex = [&](std::int32_t i) { return i >= 1 && static_cast<std::size_t>(i) <= fills ? i : 0; };
    bool onEdge = false;
    auto segment = [&](const ShapeEdge& e, double x0, double y0, double x1, double y1) {
        const std::int32_t f0 = fillIndex(e.fill0), f1 = fillIndex(e.fill1);
        const double distance = SegmentDistance(px, py, x0, y0, x1, y1);
        if (e.line >= 1 && static_cast<std::size_t>(e.line) <= shape.lines.size()) {
            const double width = shape.lines[static_cast<std::size_t>(e.line - 1)].thickness;
            if (distance <= std::max(width / 2, 10.0))
                onEdge = true;
        }
        if (f0 == f1)
            return;
        if (distance <= 0.5)
            onEdge = true;
        if ((y0 > py) != (y1 > py) && x0 + (py - y0) * (x1 - x0) / (y1 - y0) > px) {
            if (f0)
                odd[static_cast<std::size_t>(f0)] ^= 1;
            if (f1)
                odd[static_cast<std::size_t>(f1)] ^= 1;
        }
    };
    for (const ShapeEdge& e : shape.edges) {
        if (e.straight) {
            segment(e, e.start.x, e.start.y, e.end.x, e.end.y);
            continue;
        }
        // A curve as sixteen chords.
        double x0 = e.start.x, y0 = e.start.y;
        for (int i = 1; i <= 16; ++i) {
            const double t = i / 16.0, u = 1 - t;
            const double x1 = u * u * e.start.x + 2 * u * t * e.control.x + t * t * e.end.x;
            const double y1 = u * u * e.start.y + 2 * u * t * e.control.y + t * t * e.end.y;
            segment(e, x0, y0, x1, y1);
            x0 = x1;
            y0 = y1;
        }
    }
    return onEdge || std::find(odd.begin(), odd.end(), 1) != odd.end();
}

// Whether the point (pixels, the root's space) lies on a shape of the
// subtree whose space `m` maps to the root's. A mask is tested as shown
// even though it is not painted.
// A point of the root's space (pixels) taken back onto a projected node's
// plane (its pixels); false when it cannot be.
bool OnProjectedPlane(const double h[9], double x, double y, double& lx, double& ly)
{
    double inverse[9];
    if (!Invert3(h, inverse))
        return false;
    const double w = inverse[6] * x + inverse[7] * y + inverse[8];
    if (w == 0 || !std::isfinite(w))
        return false;
    const double tx = (inverse[0] * x + inverse[1] * y + inverse[2]) / w;
    const double ty = (inverse[3] * x + inverse[4] * y + inverse[5]) / w;
    // Only what lies in front of the eye is seen.
    if (!(h[6] * tx + h[7] * ty + h[8] > 1e-6))
        return false;
    lx = tx / 20.0, ly = ty / 20.0;
    return std::isfinite(lx) && std::isfinite(ly);
}

// Whether a node is painted into a copy of its own on a plane (filtered or
// cached): what is placed in depth inside it lies flat in that copy.
bool PaintedIntoCopy(const DisplayNode& n)
{
    return !n.filters.empty() || n.cacheAsBitmap;
}

// The plane of a node placed in 3D that a point is tested on: the point in
// the root's space (pixels), the plane's projection there, and whether the
// planes placed in depth below are seen through their placements and its
// (not inside a copy of a filtered or cached node on it).
struct PlaneHit {
    double x = 0, y = 0;
    const double* h = nullptr;
    bool nestedSeen = false;
};

// `plane`: the point is already on the plane of a node placed in 3D above.
bool HitSubtree(Player& p, Object& object, const Affine& m, double x, double y, bool asMask,
                const PlaneHit* plane = nullptr)
{
    DisplayNode* n = object.node.get();
    if (!n || (!asMask && (!n->visible || n->maskOf)))
        return false;
    if (n->shape) {
        p.BuildShape(&object, static_cast<std::uint32_t>(n->flag1));
        double lx = 0, ly = 0;
        if (Local(m, x, y, lx, ly) && ShapeHolds(*n->shape, lx * 20, ly * 20))
            return true;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
        Object* child = *it;
        if (!child->node || child->node->maskOf)
            continue;
        if (!child->node->visible)
            continue;
        if (Object* mask = child->node->mask; mask && mask->node) {
            const Affine mm = mask->node->parent ? ToRoot(*mask) : Then(Own(*mask->node), m);
            if (!HitSubtree(p, *mask, mm, x, y, true))
                continue;
        }
        double h[9], lx = 0, ly = 0;
        const bool placed = p.Projection(*child, h, false);
        // A plane placed in depth: the point taken onto it from the root's
        // space, through its placement and those above it, as it is painted
        // (inside a plane, unless it lies flat there; not at all when it is
        // not drawn).
        bool seen = placed && !plane;
        if (placed && plane && plane->nestedSeen) {
            bool shown = false;
            seen = p.SeenOnOuterPlane(*child, plane->h, h, shown);
            if (seen && !shown)
                continue;
        }
        if (seen) {
            const double rx = plane ? plane->x : x, ry = plane ? plane->y : y;
            const PlaneHit onIt{rx, ry, h, !PaintedIntoCopy(*child->node)};
            if (OnProjectedPlane(h, rx, ry, lx, ly) && HitSubtree(p, *child, Affine{}, lx, ly, false, &onIt))
                return true;
            continue;
        }
        PlaneHit within;
        if (plane) {
            within = *plane;
            within.nestedSeen = plane->nestedSeen && !PaintedIntoCopy(*child->node);
        }
        if (HitSubtree(p, *child, Then(Own(*child->node), m), x, y, false, plane ? &within : nullptr))
            return true;
    }
    return false;
}

// Asks the host for the shapes of a subtree that have not been built.
void BuildShapes(Player& p, Object& object)
{
    if (!object.node)
        return;
    if (object.node->shape)
        p.BuildShape(&object, static_cast<std::uint32_t>(object.node->flag1));
    for (Object* child : object.node->children)
        BuildShapes(p, *child);
}

} // namespace

bool Player::HitTestPoint(Object& object, double x, double y, bool shapeFlag)
{
    if (!object.node)
        return false;
    // Hidden on the way up, or clipped away by a mask there.
    for (Object* o = &object; o && o->node; o = o->node->parent) {
        if (!o->node->visible)
            return false;
        Object* mask = o->node->mask;
        if (mask && mask->node && mask != &object) {
            // A mask lies in its own parent's space when it has one, else in
            // the masked node's parent's.
            Affine mm = mask->node->parent ? ToRoot(*mask)
                                           : Then(Own(*mask->node), o->node->parent ? ToRoot(*o->node->parent) : Affine{});
            if (!HitSubtree(*this, *mask, mm, x, y, true))
                return false;
        }
    }
    // Below a node placed in 3D the point is taken onto its plane first:
    // onto the innermost plane seen through its placement and those above
    // it, as they are painted (a plane inside a plane, unless it lies flat
    // there, or is not drawn at all).
    std::vector<Object*> chain;
    for (Object* o = &object; o && o->node; o = o->node->parent)
        chain.push_back(o);
    Object* placed = nullptr;
    double h[9];
    bool nestedSeen = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Object& o = **it;
        double own[9];
        if (Projection(o, own, false)) {
            bool shown = true;
            if (!placed || (nestedSeen && SeenOnOuterPlane(o, h, own, shown))) {
                if (!shown)
                    return false;
                placed = &o;
                std::copy(own, own + 9, h);
                nestedSeen = !PaintedIntoCopy(*o.node);
                continue;
            }
        }
        if (placed && PaintedIntoCopy(*o.node))
            nestedSeen = false;
    }
    Affine m = ToRoot(object);
    const double rootX = x, rootY = y;
    if (placed) {
        double lx = 0, ly = 0;
        if (!OnProjectedPlane(h, x, y, lx, ly))
            return false;
        x = lx, y = ly;
        m = Affine{};
        for (Object* o = &object; o != placed; o = o->node->parent)
            m = Then(m, Own(*o->node));
    }
    if (!shapeFlag) {
        BuildShapes(*this, object);
        const SRECT local = LocalBounds(object);
        if (RectIsEmpty(&local))
            return false;
        const double px = x * 20, py = y * 20;
        const double cx[4] = {double(local.xmin), double(local.xmax), double(local.xmax), double(local.xmin)};
        const double cy[4] = {double(local.ymin), double(local.ymin), double(local.ymax), double(local.ymax)};
        double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const double gx = m.a * cx[i] + m.c * cy[i] + m.tx * 20, gy = m.b * cx[i] + m.d * cy[i] + m.ty * 20;
            x0 = std::min(x0, gx), x1 = std::max(x1, gx), y0 = std::min(y0, gy), y1 = std::max(y1, gy);
        }
        return px >= x0 && px <= x1 && py >= y0 && py <= y1;
    }
    const PlaneHit onPlane{rootX, rootY, h, nestedSeen};
    return HitSubtree(*this, object, m, x, y, false, placed ? &onPlane : nullptr);
}


} // namespace stagecore
