/*
 * Turns calls on C++ proxies into calls on script objects in the stage movie, packing the
 * arguments as 64-bit atoms and unpacking what comes back. Argument arrays keep slot 0 for the
 * receiver, and the count passed with them leaves that slot out. Lengths held in twips go out as
 * pixels, 20 twips to the pixel, and fixed-point matrix factors go out as doubles. A stage proxy
 * also keeps local drawing state and partner links, which Reinitialize and Destroy clear so that
 * it can serve another object. Separately, a mutex-guarded table maps numeric identifiers to
 * living passable objects.
 */
#include "ObjectStore/StageDisplayObject.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicUpdate.h"

namespace {

// First argument of InvokeSharedMember: it picks the prototype whose members are run, here a
// sprite's, with the wrapped object as receiver.
constexpr int kSprite = 0;
constexpr int kShape = 1;

// Dividing by 20.0 rather than 20 keeps parts of a pixel: 25 twips give 1.25.
double Px(SCOORD twips)
{
    return twips / 20.0;
}

// The living passable objects by identifier.
struct PassableRegistry
{
    // Guards both the map and the counter; the constructor, the destructor and the lookup take it.
    std::mutex lock;
    // Does not own the objects: they enter and remove themselves.
    std::unordered_map<std::int64_t, StagePassableObject*> byId;
    // Starts at 1 because 0 is the identifier handed out for a null object. It only counts up, so
    // the identifier of a destroyed object is not given to a later one and a stale one finds
    // nothing.
    std::int64_t next = 1;
};

// The table is built on first use, which works even for an object constructed during static
// initialisation. Since that object's constructor finishes after the table's, the table is also
// destroyed later and is still there for the object's destructor.
PassableRegistry& Passables()
{
    static PassableRegistry registry;
    return registry;
}

} // namespace

// ---------------------------------------------------------------------------
// StagePassableObject

StagePassableObject::StagePassableObject()
{
    PassableRegistry& r = Passables();
    // Taking the number and entering the object happen under one lock, so two objects made on
    // different threads cannot get the same identifier.
    std::lock_guard<std::mutex> hold(r.lock);
    m_stagePassableId = r.next++;
    r.byId.emplace(m_stagePassableId, this);
}

StagePassableObject::~StagePassableObject()
{
    PassableRegistry& r = Passables();
    std::lock_guard<std::mutex> hold(r.lock);
    r.byId.erase(m_stagePassableId);
}

// Returns null for an identifier that was not handed out or whose object is gone. The lock covers
// the lookup only and does not keep the object alive afterwards, so the caller must make sure that
// it outlives the use.
StagePassableObject* StagePassableObject::FindStagePassable(std::int64_t id)
{
    PassableRegistry& r = Passables();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.byId.find(id);
    return it == r.byId.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// DisplayObject: the prototype sprite's members with this object as receiver

std::int64_t DisplayObject::parent()
{
    // The receiver is given twice, as the call's own argument and in slot 0, and the count of 0
    // says that no real arguments follow.
    std::int64_t a[1] = {m_atom};
    return m_player->InvokeSharedMember(kSprite, "get parent", m_atom, 0, a);
}

long DisplayObject::numChildren()
{
    std::int64_t a[1] = {m_atom};
    return static_cast<long>(m_player->AtomToInt(m_player->InvokeSharedMember(kSprite, "get numChildren", m_atom, 0, a)));
}

std::int64_t DisplayObject::getChildAt(long index)
{
    std::int64_t a[2] = {m_atom, m_player->IntToAtom(index)};
    return m_player->InvokeSharedMember(kSprite, "getChildAt", m_atom, 1, a);
}

void DisplayObject::removeChild(std::int64_t child)
{
    std::int64_t a[2] = {m_atom, child};
    m_player->InvokeSharedMember(kSprite, "removeChild", m_atom, 1, a);
}

std::int64_t DisplayObject::createAndAddChild(const char* className)
{
    // Only fills the receiver slot for a constructor call without arguments, as there is no
    // receiver yet.
    std::int64_t none[1] = {0};
    const std::int64_t child = m_player->CreateASObject(className, 0, none);
    std::int64_t a[2] = {m_atom, child};
    return m_player->InvokeSharedMember(kSprite, "addChild", m_atom, 1, a);
}

bool DisplayObject::visible()
{
    std::int64_t a[1] = {m_atom};
    return m_player->AtomIsTrue(m_player->InvokeSharedMember(kSprite, "get visible", m_atom, 0, a));
}

void DisplayObject::visible(bool on)
{
    std::int64_t a[2] = {m_atom, m_player->BoolToAtom(on)};
    m_player->InvokeSharedMember(kSprite, "set visible", m_atom, 1, a);
}

// ---------------------------------------------------------------------------
// DisplayShape

std::int64_t DisplayShape::Call(const char* member, long count, std::int64_t* arguments)
{
    arguments[0] = m_atom;
    return m_player->InvokeSharedMember(kShape, member, m_atom, count, arguments);
}

bool DisplayShape::IsFlattenedShape()
{
    return m_player->AtomIsTrue(m_player->GetProperty(m_atom, "IsFlattenedShape"));
}

bool DisplayShape::CheckFlag(long mask)
{
    const std::int64_t data = m_player->AtomToInt(m_player->GetProperty(m_atom, "Data"));
    // Comparing with the mask asks for all its bits, not just one: data 5 with mask 6 leaves 4,
    // which is not 6, so the answer is false. A mask of 0 answers true.
    return (data & mask) == mask;
}

bool DisplayShape::ShowingHighlightSelection()
{
    return m_player->AtomIsTrue(m_player->GetProperty(m_atom, "ShowingHighlightSelection"));
}

void DisplayShape::ShowHilightSelection(bool show)
{
    std::int64_t a[2] = {m_atom, m_player->BoolToAtom(show)};
    m_player->InvokeMethod(m_atom, "ShowHighlightSelection", 1, a);
}

// Packs nine arguments, or thirteen when a changed area is given. Slots 3 to 6 hold x, y, width
// and height in pixels, and slot 7 says whether those bounds mean anything, since an empty
// rectangle sends zeros.
void DisplayShape::SetFlagsAndBounds(long first, long second, const SRECT& b, bool highlight, long colour,
                                     const SRECT* changedWithin)
{
    std::int64_t a[14] = {0, m_player->IntToAtom(first), m_player->IntToAtom(second)};
    const bool has = !RectIsEmpty(&b);
    a[3] = m_player->DoubleToAtom(has ? Px(b.xmin - 1) : 0.0);
    // One twip less at the origin needs two more in the size to grow both sides: a shape from 0 to
    // 200 twips goes out at -0.05 with a width of 202 / 20 = 10.1 pixels.
    a[4] = m_player->DoubleToAtom(has ? Px(b.ymin - 1) : 0.0);
    a[5] = m_player->DoubleToAtom(has ? Px(b.xmax - b.xmin + 2) : 0.0);
    a[6] = m_player->DoubleToAtom(has ? Px(b.ymax - b.ymin + 2) : 0.0);
    a[7] = m_player->BoolToAtom(has);
    a[8] = m_player->BoolToAtom(highlight);
    a[9] = m_player->IntToAtom(colour);
    if (!changedWithin) {
        Call("SetFlagsAndBounds", 9, a);
        return;
    }
    const SRECT& c = *changedWithin;
    // The changed area is passed without the extra twip. An empty one is sent as four zeros, which
    // still differs from a null pointer, where the four arguments are left out altogether.
    const bool any = !RectIsEmpty(&c);
    a[10] = m_player->DoubleToAtom(any ? Px(c.xmin) : 0.0);
    a[11] = m_player->DoubleToAtom(any ? Px(c.ymin) : 0.0);
    a[12] = m_player->DoubleToAtom(any ? Px(c.xmax - c.xmin) : 0.0);
    a[13] = m_player->DoubleToAtom(any ? Px(c.ymax - c.ymin) : 0.0);
    Call("SetFlagsAndBounds", 13, a);
}

void DisplayShape::SetBounds(const SRECT& b)
{
    if (RectIsEmpty(&b)) {
        const std::int64_t zero = m_player->DoubleToAtom(0.0);
        std::int64_t a[5] = {0, zero, zero, zero, zero};
        Call("SetBoundsDirect", 4, a);
        return;
    }
    const SCOORD width = b.xmax - b.xmin;
    const SCOORD height = b.ymax - b.ymin;
    const int grow = width != 0 && height != 0 ? 0 : 1;
    std::int64_t a[5] = {0, m_player->DoubleToAtom(Px(b.xmin - grow)), m_player->DoubleToAtom(Px(b.ymin - grow)),
                         m_player->DoubleToAtom(Px(width + 2 * grow)), m_player->DoubleToAtom(Px(height + 2 * grow))};
    Call("SetBoundsDirect", 4, a);
}

void DisplayShape::SetSizingMode(int mode)
{
    std::int64_t a[2] = {0, m_player->IntToAtom(mode)};
    Call("SetSizing", 1, a);
}

void DisplayShape::DrawFrame(int frame)
{
    std::int64_t a[2] = {0, m_player->IntToAtom(frame)};
    Call("DrawFrame", 1, a);
}

// ---------------------------------------------------------------------------
// StageDisplayObject

StageDisplayObject::StageDisplayObject(IStagePlayer* player, std::int64_t atom, StageDisplayPool* pool)
    : DisplayObject(player, atom), m_pool(pool)
{
}

StageDisplayObject::~StageDisplayObject()
{
    // Both neighbours must forget this object before it goes, or their partner pointers would
    // dangle.
    SetNextPartner(nullptr);
    if (m_previous)
        m_previous->m_next = nullptr;
    // Gives up the lock on the script object, which Destroy leaves in place so that a pooled proxy
    // keeps its object.
    if (m_player && m_atom)
        m_player->LockAtom(m_atom, false);
}

// Unlinks the partners on both sides, then returns the drawing state to the values of a new proxy.
// The view and the selectable mark are not touched.
void StageDisplayObject::Reset()
{
    SetNextPartner(nullptr);
    if (m_previous)
        m_previous->m_next = nullptr;
    m_previous = nullptr;
    m_flags = 0;
    m_outlineColor = 0;
    m_frame = -1;
    m_symbolFrame = -1;
    m_onionMode = 0;
    m_showsSelection = false;
    m_drawsMask = false;
}

// Keeps the links mutual by breaking the old link on either side first. With A linked to B and C
// linked to D, linking A to D clears B's previous and C's next partner, and then D points back to
// A. Null only unlinks.
void StageDisplayObject::SetNextPartner(StageDisplayObject* next)
{
    if (m_next == next)
        return;
    if (m_next)
        m_next->m_previous = nullptr;
    m_next = next;
    if (next) {
        if (next->m_previous)
            next->m_previous->m_next = nullptr;
        next->m_previous = this;
    }
}

// A null context changes nothing, not even the own flag.
void StageDisplayObject::SetDrawContext(const DrawContext* context, bool own)
{
    if (!context)
        return;
    // The low 24 bits come from the context and the top byte stays the proxy's: 0x84000008 with
    // context flags 0x11002000 becomes 0x84002000.
    m_flags = (m_flags & 0xFF000000u) | (context->flags & 0x00FFFFFFu);
    m_outlineColor = context->outlineColor;
    m_view = context->view;
    m_drawsMask = context->drawsMask;
    // Must follow the merge above, which would otherwise carry over the old bit. kFloaterHighlight
    // has the same value, so it is rewritten here too.
    SetFlag(kOwnFlag, own);
}

// A null context counts as no change.
bool StageDisplayObject::OutlineModeChanged(const DrawContext* context) const
{
    if (!context)
        return false;
    // Either bit of kOutlineMode counts as outline drawing, so 0x4000 on one side and 0x0008 on
    // the other are the same mode.
    const bool mine = (m_flags & kOutlineMode) != 0;
    const bool theirs = (context->flags & kOutlineMode) != 0;
    if (mine != theirs)
        return true;
    // The colour matters only when both sides draw outlines; in a filled drawing a different
    // outline colour is no reason to draw again.
    if (mine && m_outlineColor != context->outlineColor)
        return true;
    return ((m_flags ^ context->flags) & kRedrawPass) != 0;
}

// Calls a method of the script object by name, unlike the shared prototype members used for plain
// display objects. It overwrites slot 0, so the array needs count + 1 entries even for a call
// without arguments.
std::int64_t StageDisplayObject::Invoke(const char* name, long count, std::int64_t* arguments)
{
    arguments[0] = m_atom;
    return m_player->InvokeMethod(m_atom, name, count, arguments);
}

void StageDisplayObject::Reinitialize(CPicObj* object)
{
    Reinitialize(m_player->PicObjToAtom(object));
}

void StageDisplayObject::Reinitialize(std::int64_t identifier)
{
    std::int64_t a[2] = {0, identifier};
    Invoke("Reinitialize", 1, a);
    // Clears what was recorded for the former object, flags and frame numbers included, so that
    // later comparisons do not take them for the new object's.
    Reset();
}

std::int64_t StageDisplayObject::contentSprite()
{
    return m_player->GetProperty(m_atom, "contentSprite");
}

std::int64_t StageDisplayObject::content()
{
    return m_player->GetProperty(m_atom, "content");
}

void StageDisplayObject::content(std::int64_t atom)
{
    m_player->SetProperty(m_atom, "content", atom);
}

// Without bounds only the state and the kind are sent. With them the call grows to seven
// arguments: the rectangle in pixels and then the last flag, which is otherwise not passed on.
void StageDisplayObject::Select(bool selected, unsigned long kind, const SRECT* bounds, bool last)
{
    m_showsSelection = selected;
    std::int64_t a[8] = {0, m_player->BoolToAtom(selected), m_player->IntToAtom(static_cast<std::int64_t>(kind))};
    if (!bounds) {
        Invoke("Select", 2, a);
        return;
    }
    a[3] = m_player->DoubleToAtom(Px(bounds->xmin));
    a[4] = m_player->DoubleToAtom(Px(bounds->ymin));
    a[5] = m_player->DoubleToAtom(Px(bounds->xmax - bounds->xmin));
    a[6] = m_player->DoubleToAtom(Px(bounds->ymax - bounds->ymin));
    a[7] = m_player->BoolToAtom(last);
    Invoke("Select", 7, a);
}

void StageDisplayObject::SetSelectionKind(int kind)
{
    m_player->SetProperty(m_atom, "selectionKind", m_player->IntToAtom(kind));
}

void StageDisplayObject::SetLayerColour(std::uint32_t colour)
{
    // Widening the unsigned word to 64 bits keeps it positive even with its top bit set:
    // 0xFF000000 is passed as 4278190080.
    m_player->SetProperty(m_atom, "layerColour", m_player->IntToAtom(static_cast<std::int64_t>(colour)));
}

void StageDisplayObject::SetSelectionFrame(const MATRIX* frame)
{
    std::int64_t a[7] = {0};
    if (!frame) {
        // A call without arguments stands for no frame.
        Invoke("SelectionFrame", 0, a);
        return;
    }
    // The four factors are 16.16 fixed point, so 65536 is 1.0 and 32768 is 0.5; the offsets are
    // twips and go out as pixels.
    a[1] = m_player->DoubleToAtom(frame->a / 65536.0);
    a[2] = m_player->DoubleToAtom(frame->b / 65536.0);
    a[3] = m_player->DoubleToAtom(frame->c / 65536.0);
    a[4] = m_player->DoubleToAtom(frame->d / 65536.0);
    a[5] = m_player->DoubleToAtom(frame->tx / 20.0);
    a[6] = m_player->DoubleToAtom(frame->ty / 20.0);
    Invoke("SelectionFrame", 6, a);
}

void StageDisplayObject::ShowSelectionSprite(bool show)
{
    // Hiding the sprite also clears the recorded selection state, but showing it does not set it:
    // only Select does that.
    if (!show)
        m_showsSelection = false;
    m_player->SetProperty(m_atom, "SelectionSpriteVisible", m_player->BoolToAtom(show));
}

void StageDisplayObject::Transform(const MATRIX& m)
{
    std::int64_t a[7] = {0,
                         m_player->DoubleToAtom(m.a / 65536.0),
                         m_player->DoubleToAtom(m.b / 65536.0),
                         m_player->DoubleToAtom(m.c / 65536.0),
                         m_player->DoubleToAtom(m.d / 65536.0),
                         m_player->DoubleToAtom(m.tx / 20.0),
                         m_player->DoubleToAtom(m.ty / 20.0)};
    Invoke("TransformRaw", 6, a);
}

// Sends the placement twice: the composition through the single-matrix overload, then both
// matrices in one call of twelve arguments.
void StageDisplayObject::Transform(const MATRIX& own, const MATRIX& then)
{
    MATRIX composed;
    MatrixConcat(&own, &then, &composed);
    Transform(composed);
    std::int64_t a[13] = {0};
    const MATRIX* steps[2] = {&own, &then};
    for (int i = 0; i < 2; ++i) {
        const MATRIX& m = *steps[i];
        // The first matrix fills slots 1 to 6 and the second 7 to 12, in the order in which they
        // are applied.
        a[1 + 6 * i] = m_player->DoubleToAtom(m.a / 65536.0);
        a[2 + 6 * i] = m_player->DoubleToAtom(m.b / 65536.0);
        a[3 + 6 * i] = m_player->DoubleToAtom(m.c / 65536.0);
        a[4 + 6 * i] = m_player->DoubleToAtom(m.d / 65536.0);
        a[5 + 6 * i] = m_player->DoubleToAtom(m.tx / 20.0);
        a[6 + 6 * i] = m_player->DoubleToAtom(m.ty / 20.0);
    }
    Invoke("PlacedInSteps", 12, a);
}

void StageDisplayObject::Transform(const Matrix3D& m)
{
    double e[16];
    for (int i = 0; i < 16; ++i)
        e[i] = m.m[i];
    // Elements 12 to 14 are the translation and are in twips, so only they are divided by 20; the
    // others have no length unit.
    for (int i = 12; i <= 14; ++i)
        e[i] /= 20.0;
    m_player->Apply3DTransform(m_atom, e);
}

void StageDisplayObject::ClearTransform()
{
    std::int64_t a[1] = {0};
    Invoke("ClearTransform", 0, a);
}

// Clears the partner links and local state before the proxy enters the pool. Handing it over comes
// last, so no member is used once the pool has it.
void StageDisplayObject::Destroy()
{
    Reset();
    std::int64_t a[1] = {0};
    Invoke("Destroy", 0, a);
    if (m_pool)
        m_pool->ReturnToPool(this);
}

void StageDisplayObject::loadInstance(CPicObj* object, int width, int height, const CString& key,
                                      const std::vector<std::pair<CString, CString>>& parameters)
{
    // Without a size the preview is given the object's own bounds.
    std::int64_t bounds = m_player->NullObjectAtom();
    // One unknown side makes both unknown, so a single known size is dropped and the object's
    // bounds are sent instead. Without an object, or with empty bounds, the null atom stays in
    // place.
    if (width < 0 || height < 0) {
        if (object) {
            CPicBounds raw;
            object->GetRawBounds(&raw);
            const SRECT& r = raw.m_rect;
            if (!RectIsEmpty(&r))
                bounds = m_player->RectToAtom(r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin);
        }
        // Divided by 20 below, -1 goes out as -0.05, so the sign still tells that there is no
        // size.
        width = -1;
        height = -1;
    }
    std::vector<std::int64_t> a;
    // Eight fixed slots, the receiver included, and two for each parameter.
    a.reserve(8 + 2 * parameters.size());
    a.push_back(0);
    a.push_back(m_player->IntToAtom(m_player->GetMemoryManager().GetStagePlayerIDForPicObj(object)));
    a.push_back(m_player->BoolToAtom(IsOutlineMode()));
    a.push_back(m_player->IntToAtom(m_outlineColor));
    a.push_back(m_player->DoubleToAtom(width / 20.0));
    a.push_back(m_player->DoubleToAtom(height / 20.0));
    a.push_back(bounds);
    a.push_back(m_player->StringToAtom(key, false));
    // Names and values alternate at the end of the list, so their number follows from the argument
    // count.
    for (const auto& [name, value] : parameters) {
        a.push_back(m_player->StringToAtom(name, false));
        a.push_back(m_player->StringToAtom(value, false));
    }
    // The receiver is left out of the count: two parameters make 12 entries and a count of 11.
    Invoke("loadInstance", static_cast<long>(a.size() - 1), a.data());
}

void StageDisplayObject::unloadInstance()
{
    std::int64_t a[1] = {0};
    Invoke("unloadInstance", 0, a);
}

void StageDisplayObject::ApplyBlendMode(long mode)
{
    // The document has two values for normal, 0 and 1, where the movie has only 0, so the later
    // modes move down by one: 2 becomes 1 and 3 becomes 2.
    std::int64_t a[2] = {0, m_player->IntToAtom(mode <= 1 ? 0 : mode - 1)};
    Invoke("ApplyBlendMode", 1, a);
}

long StageDisplayObject::IndexInParent()
{
    std::int64_t a[1] = {0};
    return static_cast<long>(m_player->AtomToInt(Invoke("IndexInParent", 0, a)));
}

void StageDisplayObject::RemoveChildrenFromContentSprite()
{
    std::int64_t a[1] = {0};
    Invoke("RemoveChildrenFromContentSprite", 0, a);
}

CPicObj* StageDisplayObject::Mask(bool on)
{
    std::int64_t a[2] = {0, m_player->BoolToAtom(on)};
    return m_player->AtomToPicObj(Invoke("Mask", 1, a));
}

std::int64_t StageDisplayObject::MaskSprite()
{
    return m_player->GetProperty(m_atom, "MaskSprite");
}

CPicObj* StageDisplayObject::MaskObject()
{
    return m_player->AtomToPicObj(m_player->GetProperty(m_atom, "MaskObject"));
}

void StageDisplayObject::ApplyScale9Grid(bool on, const SRECT& g)
{
    std::int64_t a[6] = {0,
                         m_player->BoolToAtom(on),
                         m_player->DoubleToAtom(Px(g.xmin)),
                         m_player->DoubleToAtom(Px(g.ymin)),
                         m_player->DoubleToAtom(Px(g.xmax - g.xmin)),
                         m_player->DoubleToAtom(Px(g.ymax - g.ymin))};
    Invoke("ApplyScale9Grid", 5, a);
}

// A drag without bounds is handled as no drag: the movie gets a single false, and the copy flag is
// dropped.
void StageDisplayObject::InDrag(bool dragging, bool copy, const SRECT* bounds)
{
    if (!dragging || !bounds) {
        std::int64_t a[2] = {0, m_player->BoolToAtom(false)};
        Invoke("InDrag", 1, a);
        return;
    }
    std::int64_t a[7] = {0,
                         m_player->BoolToAtom(true),
                         m_player->BoolToAtom(copy),
                         m_player->DoubleToAtom(Px(bounds->xmin)),
                         m_player->DoubleToAtom(Px(bounds->ymin)),
                         m_player->DoubleToAtom(Px(bounds->xmax - bounds->xmin)),
                         m_player->DoubleToAtom(Px(bounds->ymax - bounds->ymin))};
    Invoke("InDrag", 6, a);
}

void StageDisplayObject::InDragCopy(bool copy)
{
    std::int64_t a[2] = {0, m_player->BoolToAtom(copy)};
    Invoke("InDragCopy", 1, a);
}

// The point is already in pixels, so it is not converted as the twip rectangles are.
void StageDisplayObject::drawFilledCircle(double x, double y)
{
    std::int64_t a[3] = {0, m_player->DoubleToAtom(x), m_player->DoubleToAtom(y)};
    Invoke("drawFilledCircle", 2, a);
}

void StageDisplayObject::drawFilledCircle(double x, double y, int kind)
{
    // Calls the same movie method as the overload without a kind; the extra argument makes the
    // difference.
    std::int64_t a[4] = {0, m_player->DoubleToAtom(x), m_player->DoubleToAtom(y), m_player->IntToAtom(kind)};
    Invoke("drawFilledCircle", 3, a);
}

void StageDisplayObject::drawFilledRectangle(double x, double y)
{
    std::int64_t a[3] = {0, m_player->DoubleToAtom(x), m_player->DoubleToAtom(y)};
    Invoke("drawFilledRectangle", 2, a);
}

void StageDisplayObject::drawFilledRectangle(double x, double y, int kind)
{
    std::int64_t a[4] = {0, m_player->DoubleToAtom(x), m_player->DoubleToAtom(y), m_player->IntToAtom(kind)};
    Invoke("drawFilledRectangle", 3, a);
}

void StageDisplayObject::DrawCenterOfRotation(double x, double y)
{
    std::int64_t a[3] = {0, m_player->DoubleToAtom(x), m_player->DoubleToAtom(y)};
    Invoke("DrawCenterOfRotation", 2, a);
}

void StageDisplayObject::ClearCenterOfRotation()
{
    std::int64_t a[1] = {0};
    Invoke("ClearCenterOfRotation", 0, a);
}

void StageDisplayObject::DrawRegistrationCross(double x, double y, bool on)
{
    std::int64_t a[4] = {0, m_player->DoubleToAtom(x), m_player->DoubleToAtom(y), m_player->BoolToAtom(on)};
    Invoke("DrawRegistrationCross", 3, a);
}

void StageDisplayObject::Draw3DAxis(const SPOINT points[4])
{
    std::int64_t a[9] = {0};
    for (int i = 0; i < 4; ++i) {
        // Point i takes slots 1 + 2i and 2 + 2i, so the fourth point ends in slot 8.
        a[1 + 2 * i] = m_player->DoubleToAtom(Px(points[i].x));
        a[2 + 2 * i] = m_player->DoubleToAtom(Px(points[i].y));
    }
    Invoke("draw3DAxis", 8, a);
}

// Only the top left corner of the bounds is passed on, as the place for the number.
void StageDisplayObject::TabOrder(int number, const SRECT& bounds)
{
    std::int64_t a[4] = {0, m_player->IntToAtom(number), m_player->DoubleToAtom(Px(bounds.xmin)),
                         m_player->DoubleToAtom(Px(bounds.ymin))};
    Invoke("tabOrder", 3, a);
}

bool StageDisplayObject::ContainingInstanceHasFilters()
{
    std::int64_t a[1] = {0};
    return m_player->AtomIsTrue(Invoke("ContainingInstanceHasFilters", 0, a));
}

void StageDisplayObject::ShowContainedTextOutlines(bool on)
{
    std::int64_t a[3] = {0, content(), m_player->BoolToAtom(on)};
    Invoke("ShowTheContainedTextOutlines", 2, a);
}

void StageDisplayObject::DrawEmptySymbol()
{
    std::int64_t a[1] = {0};
    // The test passes when the empty bit is set and both 0x1000 and 0x2 are clear: flags
    // 0x80000008 draw the graphic, while 0x80000002 clear it. Other flag bits do not matter.
    Invoke((m_flags & 0x80001002u) == kEmptySymbol ? "DrawEmptySymbolGraphic" : "ClearEmptySymbolGraphic", 0, a);
}

void StageDisplayObject::DrawBrokenSymbol()
{
    std::int64_t a[1] = {0};
    Invoke("IsBrokenSymbol", 0, a);
}

void StageDisplayObject::ShowTextOutlineBorder(bool on, const SRECT& b)
{
    // Turning the border off sets a property and ignores the rectangle; turning it on draws the
    // outline through a method.
    if (!on) {
        m_player->SetProperty(m_atom, "ShowContainedTextOutlines", m_player->BoolToAtom(false));
        return;
    }
    std::int64_t a[5] = {0, m_player->DoubleToAtom(Px(b.xmin)), m_player->DoubleToAtom(Px(b.ymin)),
                         m_player->DoubleToAtom(Px(b.xmax - b.xmin)), m_player->DoubleToAtom(Px(b.ymax - b.ymin))};
    Invoke("DrawTextOutlineShape", 4, a);
}

bool StageDisplayObject::HitTest(const SPOINT& point)
{
    std::int64_t a[4] = {0, m_player->DoubleToAtom(Px(point.x)), m_player->DoubleToAtom(Px(point.y)),
                         m_player->BoolToAtom(true)};
    return m_player->AtomIsTrue(Invoke("hitTestPoint", 3, a));
}

bool StageDisplayObject::GetContentBounds(SRECT& bounds)
{
    std::int64_t a[1] = {0};
    const std::int64_t r = Invoke("GetContentBounds", 0, a);
    // Checked before any side is read, since there would be no rectangle object to ask.
    if (r == 0 || r == m_player->NullObjectAtom())
        return false;
    auto side = [&](const char* name) {
        // The reverse of Px: a side at 2.5 pixels becomes 50 twips.
        return static_cast<SCOORD>(m_player->AtomToDouble(m_player->GetProperty(r, name)) * 20);
    };
    bounds.xmin = side("left");
    bounds.ymin = side("top");
    bounds.xmax = side("right");
    bounds.ymax = side("bottom");
    return true;
}

void StageDisplayObject::suppressTransformsForTextEdit(bool on)
{
    m_player->SetProperty(m_atom, "suppressTransformsForTextEdit", m_player->BoolToAtom(on));
}

void StageDisplayObject::SetContentVisible(bool on)
{
    const std::int64_t c = content();
    // The receiver is the content, not this display object, so the outer object stays visible
    // while its content is hidden.
    std::int64_t a[2] = {c, m_player->BoolToAtom(on)};
    m_player->InvokeSharedMember(kSprite, "set visible", c, 1, a);
}

void StageDisplayObject::SetContentCacheAsBitmapAndOpaqueTransform(bool cache, long colour)
{
    const std::int64_t c = content();
    std::int64_t a[2] = {c, m_player->BoolToAtom(cache)};
    m_player->InvokeSharedMember(kSprite, "set cacheAsBitmap", c, 1, a);
    std::int64_t g[1] = {c};
    const std::int64_t current = m_player->InvokeSharedMember(kSprite, "get opaqueBackground", c, 0, g);
    // Taken as 32 unsigned bits so that the masks work whatever the sign and width of long.
    const std::uint32_t bits = static_cast<std::uint32_t>(colour);
    // 0xFFFF0000 asks for a background of 0xFF0000, while 0x00FF0000 has an empty top byte and
    // asks for none, which is the null atom.
    const std::int64_t wanted =
        (bits & 0xFF000000u) ? m_player->IntToAtom(bits & 0xFFFFFFu) : m_player->NullObjectAtom();
    // The background is set only when its atom differs from the current one; the bitmap caching
    // above is set on every call.
    if (wanted == current)
        return;
    std::int64_t s[2] = {c, wanted};
    m_player->InvokeSharedMember(kSprite, "set opaqueBackground", c, 1, s);
}
