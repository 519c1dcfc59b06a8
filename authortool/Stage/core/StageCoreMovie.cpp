// The stage movie's classes, as native code: the root object with the
// methods the live stage calls, the display classes (sprites, the display
// shapes and display objects of document objects, external shapes), the
// filters, rectangles and arrays, and the script side of the host's memory
// manager and callback classes.
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreVeldspar.h"

#include <algorithm>
#include <cmath>

namespace stagecore {

namespace {

double Num(Player& p, const Args& a, int i)
{
    return p.heap().ToNumber(a[i]);
}
std::int64_t Int(Player& p, const Args& a, int i)
{
    return p.heap().ToInteger(a[i]);
}
DisplayNode* Node(Player& p, const Args& a, int i)
{
    return p.NodeOf(a[i]);
}
Object* Obj(Player& p, const Args& a, int i)
{
    return p.heap().ObjectOf(a[i]);
}
std::int16_t Term(double v)
{
    return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

// ---- plain classes

std::int32_t ArrayConstruct(Player&, Object& self, const Args& a, QXAtom&)
{
    self.elements.assign(a.argv + 1, a.argv + 1 + a.argc);
    return 0;
}

// Appends the arguments; the new length.
std::int32_t ArrayPush(Player& p, Object& self, const Args& a, QXAtom& r)
{
    for (int i = 1; i <= a.argc; ++i)
        self.elements.push_back(a[i]);
    r = p.heap().Integer(static_cast<std::int64_t>(self.elements.size()));
    return 0;
}

std::int32_t RectangleConstruct(Player& p, Object& self, const Args& a, QXAtom&)
{
    Heap& h = p.heap();
    self.props["x"] = h.Number(Num(p, a, 1));
    self.props["y"] = h.Number(Num(p, a, 2));
    self.props["width"] = h.Number(Num(p, a, 3));
    self.props["height"] = h.Number(Num(p, a, 4));
    return 0;
}

std::int32_t ClassConstruct(Player&, Object& self, const Args& a, QXAtom&)
{
    self.props["name"] = a[1];
    return 0;
}

// ---- display objects

std::int32_t GetParent(Player&, Object& self, const Args&, QXAtom& r)
{
    r = self.node && self.node->parent ? self.node->parent->self : Heap::kNull;
    return 0;
}
std::int32_t GetVisible(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = p.heap().Bool(!self.node || self.node->visible);
    return 0;
}
std::int32_t SetVisible(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    const bool v = p.heap().ToBool(a[1]);
    if (v != self.node->visible) {
        const Player::PathsWatch paths(p, {&self});
        p.Invalidate(&self);
        self.node->visible = v;
        p.Invalidate(&self);
    }
    return 0;
}
std::int32_t GetCacheAsBitmap(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = p.heap().Bool(self.node && self.node->cacheAsBitmap);
    return 0;
}
std::int32_t SetCacheAsBitmap(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    const Player::PathsWatch paths(p, {&self});
    const bool cached = p.heap().ToBool(a[1]);
    // A cached node's selected objects are framed over the page, not in
    // place: what it shows is painted again.
    if (cached != self.node->cacheAsBitmap)
        p.Invalidate(&self);
    self.node->cacheAsBitmap = cached;
    if (!self.node->cacheAsBitmap)
        self.node->cache.reset();
    return 0;
}
std::int32_t GetOpaqueBackground(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = self.node && self.node->hasOpaqueBackground ? p.heap().Integer(self.node->opaqueBackground) : Heap::kNull;
    return 0;
}
std::int32_t SetOpaqueBackground(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    const QXAtom v = a[1];
    self.node->hasOpaqueBackground = v != Heap::kNull && v != Heap::kUndefined && v != 0;
    self.node->opaqueBackground = static_cast<std::uint32_t>(p.heap().ToInteger(v)) & 0xFFFFFF;
    p.Invalidate(&self);
    return 0;
}
std::int32_t GetMask(Player&, Object& self, const Args&, QXAtom& r)
{
    r = self.node && self.node->mask ? self.node->mask->self : Heap::kNull;
    return 0;
}
void LinkMask(Player& p, Object& self, Object* mask)
{
    // No mask where there was none: nothing changes. (The same mask given
    // again still marks the object dirty: it says the mask's content was
    // drawn again.)
    const bool takes = mask && mask->node && mask != &self && !mask->node->maskOf;
    if (!takes && !self.node->mask && LeavesUnchangedPixels())
        return;
    // Masked, or made a mask: what it holds is framed apart, or not drawn.
    const Player::PathsWatch paths(p, {&self, self.node->mask, takes ? mask : nullptr});
    p.Invalidate(&self);
    // The mask let go is drawn again as itself.
    Object* const before = self.node->mask;
    if (before)
        before->node->maskOf = nullptr;
    self.node->mask = mask && mask->node && mask != &self && !mask->node->maskOf ? mask : nullptr;
    if (self.node->mask) {
        p.Invalidate(self.node->mask);
        self.node->mask->node->maskOf = &self;
    }
    if (before && before != self.node->mask)
        p.Invalidate(before);
    p.Invalidate(&self);
}
std::int32_t SetMask(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    LinkMask(p, self, Obj(p, a, 1));
    return 0;
}
// A layer's mask sprite: a sprite of its own outside the display list (so
// never one of the layer's frames), made on first use, that clips the layer
// while masking is on.
Object* MaskSpriteOf(Player& p, Object& self, bool make)
{
    auto it = self.props.find("maskSprite");
    if (it != self.props.end())
        if (Object* sprite = p.heap().ObjectOf(it->second); sprite && sprite->node)
            return sprite;
    if (!make)
        return nullptr;
    Object* sprite = p.heap().ObjectOf(p.Create("kesto.display.Sprite", {}));
    if (!sprite || !sprite->node)
        return nullptr;
    self.props["maskSprite"] = sprite->self;
    return sprite;
}
// The identifier of the document object drawn into the mask sprite, or null.
QXAtom MaskObjectOf(Player& p, Object& self)
{
    Object* sprite = MaskSpriteOf(p, self, false);
    if (sprite)
        for (Object* child : sprite->node->children)
            if (child->node && child->node->id > 0)
                return p.heap().Integer(child->node->id);
    return Heap::kNull;
}
std::int32_t GetMaskSprite(Player& p, Object& self, const Args&, QXAtom& r)
{
    Object* sprite = MaskSpriteOf(p, self, true);
    r = sprite ? sprite->self : Heap::kNull;
    return 0;
}
std::int32_t GetMaskObject(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = MaskObjectOf(p, self);
    return 0;
}
// Mask(on): the mask sprite clips the object or no longer does; answers the
// document object the sprite held.
std::int32_t MaskWithSprite(Player& p, Object& self, const Args& a, QXAtom& r)
{
    if (!self.node)
        return 1;
    r = MaskObjectOf(p, self);
    LinkMask(p, self, p.heap().ToBool(a[1]) ? MaskSpriteOf(p, self, true) : nullptr);
    return 0;
}
std::int32_t GetNumChildren(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = p.heap().Integer(self.node ? static_cast<std::int64_t>(self.node->children.size()) : 0);
    return 0;
}
std::int32_t GetChildAt(Player& p, Object& self, const Args& a, QXAtom& r)
{
    const std::int64_t i = Int(p, a, 1);
    if (!self.node || i < 0 || i >= static_cast<std::int64_t>(self.node->children.size()))
        return 1;
    r = self.node->children[static_cast<std::size_t>(i)]->self;
    return 0;
}
std::int32_t AddChild(Player& p, Object& self, const Args& a, QXAtom& r)
{
    Object* child = Obj(p, a, 1);
    if (!self.node || !child || !child->node || child == &self)
        return 1;
    p.AddChild(&self, child, -1);
    r = child->self;
    return 0;
}
std::int32_t RemoveChild(Player& p, Object& self, const Args& a, QXAtom& r)
{
    Object* child = Obj(p, a, 1);
    if (!child || !child->node || child->node->parent != &self)
        return 1;
    p.RemoveFromParent(child);
    r = child->self;
    return 0;
}
std::int32_t RemoveChildAt(Player& p, Object& self, const Args& a, QXAtom& r)
{
    const std::int64_t i = Int(p, a, 1);
    if (!self.node || i < 0 || i >= static_cast<std::int64_t>(self.node->children.size()))
        return 1;
    Object* child = self.node->children[static_cast<std::size_t>(i)];
    p.RemoveFromParent(child);
    r = child->self;
    return 0;
}

// The identifier of a document object's display object.
std::int32_t IdConstruct(Player& p, Object& self, const Args& a, QXAtom&)
{
    self.node->id = Int(p, a, 1);
    return 0;
}
std::int32_t LeafConstruct(Player& p, Object& self, const Args& a, QXAtom&)
{
    self.node->id = Int(p, a, 1);
    if (Object* content = Obj(p, a, 2); content && content->node) {
        self.node->content = content;
        p.AddChild(&self, content, -1);
    }
    return 0;
}
// A document shape's display object draws the object's geometry itself:
// an external shape of its own, built with its first flag word; it is its
// own content. So does a rich text container's, with its text's outlines.
std::int32_t ShapeConstruct(Player& p, Object& self, const Args& a, QXAtom& r)
{
    IdConstruct(p, self, a, r);
    self.node->shape = std::make_unique<ExternalShape>();
    return 0;
}
std::int32_t GetOwnContent(Player&, Object& self, const Args&, QXAtom& r)
{
    r = self.self;
    return 0;
}
std::int32_t Reinitialize(Player& p, Object& self, const Args& a, QXAtom&)
{
    p.Invalidate(&self);
    self.node->id = Int(p, a, 1);
    if (self.node->shape)
        self.node->shape->Clear();
    p.SetSelected(self, false);
    p.SetTabLabel(self, 0, 0, 0);
    p.ClearMarkers(self, true);
    p.SetAxes(self, nullptr);
    p.SetTextOutline(self, nullptr);
    self.node->highlightShown = true;
    self.node->hasSelectBounds = false;
    self.node->hasSelectFrame = false;
    self.node->selectionKind = 0;
    self.node->selectionSprite = true;
    self.node->inDrag = self.node->dragCopy = false;
    return 0;
}
// Markers over the object, at a point in pixels of the parent's space, drawn
// as the drawing context draws these handles: the centre of rotation, the
// registration cross (shown or taken away), a dot and a square.
std::int32_t DrawCenterOfRotation(Player& p, Object& self, const Args& a, QXAtom&)
{
    p.SetMarker(self, 134, true, Num(p, a, 1), Num(p, a, 2));
    return 0;
}
// The centre of rotation taken away (a transform tool draws its own).
std::int32_t ClearCenterOfRotation(Player& p, Object& self, const Args&, QXAtom&)
{
    p.SetMarker(self, 134, false, 0, 0);
    return 0;
}
std::int32_t DrawRegistrationCross(Player& p, Object& self, const Args& a, QXAtom&)
{
    p.SetMarker(self, 4, p.heap().ToBool(a[3]), Num(p, a, 1), Num(p, a, 2));
    return 0;
}
// A filled handle at (x, y): of the handle kind given third, or of
// `kind` without one; a kind of 0 or beyond 31 bits is refused.
std::int32_t DrawFilledHandle(Player& p, Object& self, const Args& a, std::int64_t kind)
{
    if (a.argc >= 3) {
        kind = Int(p, a, 3);
        if (kind <= 0 || kind > 0x7fffffff)
            return 1;
    }
    p.SetMarker(self, static_cast<int>(kind), true, Num(p, a, 1), Num(p, a, 2));
    return 0;
}
// drawFilledCircle(x, y[, kind]): a round handle; with `kind`, drawn as
// the drawing context draws that handle kind, kept apart from the object's
// other handles as drawFilledRectangle's are.
std::int32_t DrawFilledCircle(Player& p, Object& self, const Args& a, QXAtom&)
{
    return DrawFilledHandle(p, self, a, 2);
}
std::int32_t DrawEmptySymbolGraphic(Player& p, Object& self, const Args&, QXAtom&)
{
    p.SetEmptyGraphic(self, true);
    return 0;
}
std::int32_t ClearEmptySymbolGraphic(Player& p, Object& self, const Args&, QXAtom&)
{
    p.SetEmptyGraphic(self, false);
    return 0;
}
// draw3DAxis(x0, y0, ... x3, y3): the origin and the ends of the x, y and z
// axes, pixels in the parent's space.
std::int32_t Draw3DAxis(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (a.argc < 8)
        return 1;
    double points[8];
    for (int i = 0; i < 8; ++i)
        points[i] = Num(p, a, 1 + i);
    p.SetAxes(self, points);
    return 0;
}
// A text's editing border (x, y, width, height: pixels in the parent's
// space); shown or hidden with "ShowContainedTextOutlines", and for every
// text inside an object with "ShowTheContainedTextOutlines".
std::int32_t DrawTextOutlineShape(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (a.argc < 4)
        return 1;
    const double rect[4] = {Num(p, a, 1), Num(p, a, 2), Num(p, a, 3), Num(p, a, 4)};
    p.SetTextOutline(self, rect);
    return 0;
}
std::int32_t SetShowTextOutlines(Player& p, Object& self, const Args& a, QXAtom&)
{
    p.ShowTextOutline(self, p.heap().ToBool(a[1]));
    return 0;
}
std::int32_t GetShowTextOutlines(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = p.heap().Bool(self.node->hasTextOutline && self.node->textOutlineShown);
    return 0;
}
void ShowOutlinesBelow(Player& p, Object& object, bool shown)
{
    if (!object.node)
        return;
    p.ShowTextOutline(object, shown);
    for (Object* child : object.node->children)
        ShowOutlinesBelow(p, *child, shown);
}
std::int32_t ShowTheContainedTextOutlines(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* within = Obj(p, a, 1);
    if (!within)
        return 1;
    ShowOutlinesBelow(p, *within, p.heap().ToBool(a[2]));
    return 0;
}
std::int32_t IsBrokenSymbol(Player& p, Object& self, const Args&, QXAtom&)
{
    p.SetBrokenGraphic(self);
    return 0;
}
// drawFilledRectangle(x, y[, kind]): a filled square handle; with `kind`,
// drawn as the drawing context draws that handle kind, the bits above its
// figure and flags (from 0x1000, which the handles do not read) keeping an
// object's several handles apart.
std::int32_t DrawFilledRectangle(Player& p, Object& self, const Args& a, QXAtom&)
{
    return DrawFilledHandle(p, self, a, 1);
}
// The children of a display object live in it: it is its own content
// sprite; taking them away keeps its content.
std::int32_t GetContentSprite(Player&, Object& self, const Args&, QXAtom& r)
{
    r = self.self;
    return 0;
}
std::int32_t RemoveChildrenFromContentSprite(Player& p, Object& self, const Args&, QXAtom&)
{
    const std::vector<Object*> children = self.node->children;
    for (Object* child : children)
        if (child != self.node->content)
            p.RemoveFromParent(child);
    return 0;
}
// Whether an object holding this one has filters.
std::int32_t ContainingInstanceHasFilters(Player& p, Object& self, const Args&, QXAtom& r)
{
    bool filtered = false;
    for (Object* o = self.node->parent; o && o->node && !filtered; o = o->node->parent)
        filtered = !o->node->filters.empty();
    r = p.heap().Bool(filtered);
    return 0;
}
// The content's bounds in the object's space (pixels) as left, top, right
// and bottom; null without content.
std::int32_t GetContentBounds(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = Heap::kNull;
    Object* content = self.node->content;
    if (!content || !content->node)
        return 0;
    if (content->node->shape)
        p.BuildShape(content, static_cast<std::uint32_t>(content->node->flag1));
    const SRECT inner = LocalBounds(*content);
    if (RectIsEmpty(&inner))
        return 0;
    SRECT placed = inner;
    if (content != &self) {
        const MATRIX own = NodeMatrix(*content->node);
        MatrixTransformRect(&own, &inner, &placed);
    }
    Object* bounds = p.heap().New(p.classes().Find("Object"));
    bounds->props["left"] = p.heap().Number(placed.xmin / 20.0);
    bounds->props["top"] = p.heap().Number(placed.ymin / 20.0);
    bounds->props["right"] = p.heap().Number(placed.xmax / 20.0);
    bounds->props["bottom"] = p.heap().Number(placed.ymax / 20.0);
    r = bounds->self;
    return 0;
}
// The shape members: whether it is a flattened shape (the core keeps none),
// its first flag word, and whether its highlight selection is shown.
std::int32_t GetFalse(Player&, Object&, const Args&, QXAtom& r)
{
    r = Heap::kFalse;
    return 0;
}
std::int32_t GetData(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = p.heap().Integer(self.node ? self.node->flag1 : 0);
    return 0;
}
std::int32_t GetShowingHighlight(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = p.heap().Bool(self.node && self.node->highlightShown);
    return 0;
}
void ReloadShape(Player& p, Object& self, const SRECT* within = nullptr);
std::int32_t ShowHighlightSelection(Player& p, Object& self, const Args& a, QXAtom&)
{
    const bool shown = p.heap().ToBool(a[1]);
    if (shown != self.node->highlightShown && self.node->highlight)
        ReloadShape(p, self);
    self.node->highlightShown = shown;
    return 0;
}
// tabOrder(number, x, y): the label's number (0: none) and its corner,
// pixels in the parent's space.
std::int32_t TabOrder(Player& p, Object& self, const Args& a, QXAtom&)
{
    p.SetTabLabel(self, Int(p, a, 1), Num(p, a, 2), Num(p, a, 3));
    return 0;
}
std::int32_t Destroy(Player& p, Object& self, const Args&, QXAtom&)
{
    p.RemoveFromParent(&self);
    return 0;
}
std::int32_t GetContent(Player&, Object& self, const Args&, QXAtom& r)
{
    r = self.node && self.node->content ? self.node->content->self : Heap::kNull;
    return 0;
}
std::int32_t SetContent(Player& p, Object& self, const Args& a, QXAtom&)
{
    Object* content = Obj(p, a, 1);
    if (self.node->content)
        p.RemoveFromParent(self.node->content);
    self.node->content = content && content->node ? content : nullptr;
    if (self.node->content)
        p.AddChild(&self, self.node->content, -1);
    return 0;
}

void SetMatrix(Player& p, Object& self, double a, double b, double c, double d, double tx, double ty)
{
    DisplayNode& n = *self.node;
    // The matrix it has (and none in 3D): nothing moves.
    if (!n.has3D && n.a == a && n.b == b && n.c == c && n.d == d && n.tx == tx && n.ty == ty &&
        LeavesUnchangedPixels())
        return;
    // Laid flat from 3D: its frame may go back in place.
    std::optional<Player::PathsWatch> paths;
    if (n.has3D)
        paths.emplace(p, std::initializer_list<const Object*>{&self});
    p.Invalidate(&self, true);
    n.a = a, n.b = b, n.c = c, n.d = d, n.tx = tx, n.ty = ty;
    n.has3D = false;
    n.steps.reset();
    p.Invalidate(&self, true);
}
std::int32_t Transform(Player& p, Object& self, const Args& a, QXAtom&)
{
    SetMatrix(p, self, Num(p, a, 1), Num(p, a, 2), Num(p, a, 3), Num(p, a, 4), Num(p, a, 5), Num(p, a, 6));
    return 0;
}
// PlacedInSteps(own, then): six numbers each, as Transform takes them. The
// object's matrix, given just before, is `own` followed by `then`: it is
// drawn at sub-pixels in those two steps. Steps that do not compose to the
// matrix it has are not kept.
std::int32_t PlacedInSteps(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node || a.argc < 12)
        return 1;
    auto matrixAt = [&](int i) {
        auto fixed = [](double v) {
            return static_cast<SFIXED>(std::clamp(std::llround(v * 65536.0), -0x7FFFFFFFLL, 0x7FFFFFFFLL));
        };
        auto twips = [](double v) {
            return static_cast<SCOORD>(std::clamp(std::llround(v * 20.0), -0x3FFFFFFFLL, 0x3FFFFFFFLL));
        };
        return MATRIX{fixed(Num(p, a, i)),     fixed(Num(p, a, i + 1)), fixed(Num(p, a, i + 2)),
                      fixed(Num(p, a, i + 3)), twips(Num(p, a, i + 4)), twips(Num(p, a, i + 5))};
    };
    DisplayNode& n = *self.node;
    const DisplayNode::PlacedSteps steps{matrixAt(1), matrixAt(7)};
    MATRIX composed;
    MatrixConcat(&steps.own, &steps.then, &composed);
    const MATRIX has = NodeMatrix(n);
    const bool composes = !n.has3D && composed.a == has.a && composed.b == has.b && composed.c == has.c &&
                          composed.d == has.d && composed.tx == has.tx && composed.ty == has.ty;
    auto same = [](const MATRIX& x, const MATRIX& y) {
        return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
    };
    if (!composes) {
        if (n.steps) {
            p.Invalidate(&self, true);
            n.steps.reset();
            p.Invalidate(&self, true);
        }
        return 0;
    }
    if (n.steps && same(n.steps->own, steps.own) && same(n.steps->then, steps.then))
        return 0;
    p.Invalidate(&self, true);
    n.steps = steps;
    p.Invalidate(&self, true);
    return 0;
}
std::int32_t ClearTransformSelf(Player& p, Object& self, const Args&, QXAtom&)
{
    SetMatrix(p, self, 1, 0, 0, 1, 0, 0);
    return 0;
}
std::int32_t ApplyBlendMode(Player& p, Object& self, const Args& a, QXAtom&)
{
    const Player::PathsWatch paths(p, {&self});
    p.Invalidate(&self);
    self.node->blend = static_cast<int>(std::clamp<std::int64_t>(Int(p, a, 1), 0, 13));
    p.Invalidate(&self);
    return 0;
}
// The object's geometry may have changed with its flags: its own shape is
// asked for again when next painted or tested. Where the host says the
// shape changed only within an area (twips, the object's space), only that
// area is marked dirty.
void ReloadShape(Player& p, Object& self, const SRECT* within)
{
    if (self.node && self.node->shape && self.node->shape->built) {
        if (within)
            p.InvalidateWithin(&self, *within);
        else
            p.InvalidateOwnShape(&self);
        self.node->shape->Clear();
    }
}
// DrawFrame(frame): the frame of its span the shape shows; another one asks
// for its geometry again.
std::int32_t DrawFrameSelf(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    const auto frame = static_cast<std::uint32_t>(std::clamp<std::int64_t>(Int(p, a, 1), 0, 0xFFFF));
    if (frame != self.node->drawFrame) {
        ReloadShape(p, self);
        self.node->drawFrame = frame;
    }
    return 0;
}
// SetFlagsAndBounds(first, second, x, y, width, height, has bounds,
// highlight, colour[, x, y, width, height]): the flag words, the bounds
// (pixels, the object's space) and whether the selected parts show; the
// last four, when given, the rectangle (pixels, the object's space) that
// holds all the shape changed since it was last built.
std::int32_t SetFlagsAndBoundsSelf(Player& p, Object& self, const Args& a, QXAtom&)
{
    SRECT within;
    const bool limited = a.argc >= 13;
    if (limited) {
        auto twips = [&](int i) {
            const double v = Num(p, a, i) * 20.0;
            return static_cast<SCOORD>(std::clamp(std::isfinite(v) ? v : 0.0, -1.0e9, 1.0e9));
        };
        const SCOORD x = twips(10), y = twips(11), w = twips(12), h = twips(13);
        RectSet(x, y, x + std::max<SCOORD>(w, 0), y + std::max<SCOORD>(h, 0), &within);
    }
    ReloadShape(p, self, limited ? &within : nullptr);
    DisplayNode& n = *self.node;
    Player::SetFlags(n, Int(p, a, 1));
    n.flag2 = Int(p, a, 2);
    n.ownOutlineColours = (n.flag1 & kQXBuildOwnOutlineColours) != 0;
    for (int i = 0; i < 4; ++i)
        n.bounds[i] = Num(p, a, 3 + i);
    n.hasBounds = p.heap().ToBool(a[7]);
    n.highlight = a.argc >= 8 && p.heap().ToBool(a[8]);
    return 0;
}
// The frame a video shows and its outline colour (the two flag words) and its
// bounds, on the video's display object and the external shape it holds: a
// frame or colour of its own asks the host for its picture again.
void SetVideoFrame(Player& p, Object& self, std::int64_t frame, std::int64_t colour, const Args& a)
{
    DisplayNode& n = *self.node;
    if (n.shape && (n.flag1 != frame || n.flag2 != colour))
        ReloadShape(p, self);
    Player::SetFlags(n, frame);
    n.flag2 = colour;
    n.ownOutlineColours = false;
    for (int i = 0; i < 4; ++i)
        n.bounds[i] = Num(p, a, 3 + i);
    n.hasBounds = p.heap().ToBool(a[7]);
}
std::int32_t SetVideoFrameAndBoundsSelf(Player& p, Object& self, const Args& a, QXAtom&)
{
    const std::int64_t frame = Int(p, a, 1), colour = Int(p, a, 2);
    SetVideoFrame(p, self, frame, colour, a);
    for (Object* child : std::vector<Object*>(self.node->children))
        if (child && child->node && child->node->shape && child->node->id == self.node->id)
            SetVideoFrame(p, *child, frame, colour, a);
    return 0;
}
// SetBoundsDirect(x, y, width, height): the bounds (pixels, the object's
// space). In a scale, skew, distort or envelope drag they come with the
// drag's new matrix, distortion or envelope: the shape is asked for again.
std::int32_t SetBoundsDirect(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    if (QXSizingBuildsAnew(self.node->sizing))
        ReloadShape(p, self);
    for (int i = 0; i < 4; ++i)
        self.node->bounds[i] = Num(p, a, 1 + i);
    self.node->hasBounds = true;
    return 0;
}
// SetSizing(mode): the transform drag the shape takes part in (0 none); a
// new mode builds it again, under the drag's matrix, distortion or
// envelope, or as it is.
std::int32_t SetSizing(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    const auto mode = static_cast<std::int32_t>(std::clamp<std::int64_t>(Int(p, a, 1), 0, 4));
    const std::int32_t was = self.node->sizing;
    self.node->sizing = mode;
    if (mode != was && (QXSizingBuildsAnew(mode) || QXSizingBuildsAnew(was)))
        ReloadShape(p, self);
    return 0;
}
std::int32_t Select(Player& p, Object& self, const Args& a, QXAtom&)
{
    // Selected, the kind of object, and the bounds of the highlight (pixels
    // in the parent's space) when given.
    DisplayNode& n = *self.node;
    const Player::PathsRound paths = p.MotionPathsRound(self);
    p.Invalidate(&self);
    p.SetSelected(self, p.heap().ToBool(a[1]));
    // A selection shown again shows its sprite.
    if (n.selected)
        n.selectionSprite = true;
    if (!n.selected) {
        p.ClearMarkers(self);   // the selection's decorations go with it
        p.SetAxes(self, nullptr);
    }
    n.hasSelectBounds = a.argc >= 6;
    if (n.hasSelectBounds)
        for (int i = 0; i < 4; ++i)
            n.selectBounds[i] = Num(p, a, 3 + i);
    p.Invalidate(&self);
    p.RepaintFlippedPaths(paths);
    return 0;
}
// The grid (pixels in the object's space) that keeps its outer rows and
// columns unscaled; false takes it away.
std::int32_t ApplyScale9Grid(Player& p, Object& self, const Args& a, QXAtom&)
{
    DisplayNode& n = *self.node;
    const Player::PathsWatch paths(p, {&self});
    p.Invalidate(&self);
    n.hasScale9 = p.heap().ToBool(a[1]);
    for (int i = 0; i < 4; ++i)
        n.scale9[i] = n.hasScale9 ? Num(p, a, 2 + i) : 0;
    p.Invalidate(&self);
    return 0;
}
// The kind of object (1 to 4) whose highlight colour frames the selection
// bounds given; 0 frames them grey.
std::int32_t SetSelectionKind(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    const double kind = Num(p, a, 1);
    const int k = kind >= 1 && kind <= 4 ? static_cast<int>(kind) : 0;
    if (self.node->selectionKind == k)
        return 0;
    p.Invalidate(&self);
    self.node->selectionKind = k;
    p.Invalidate(&self);
    return 0;
}
// The colour of the layer this node shows (the document's word for it):
// the selections within it are framed in it while the default highlight
// colour is off.
std::int32_t SetLayerColour(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    const auto colour = static_cast<std::uint32_t>(static_cast<std::int64_t>(Num(p, a, 1)));
    if (self.node->hasLayerColour && self.node->layerColour == colour)
        return 0;
    self.node->hasLayerColour = true;
    self.node->layerColour = colour;
    p.InvalidateAll();
    return 0;
}
// SelectionFrame(a, b, c, d, tx, ty): the given selection bounds lie in a
// space this matrix (translation in pixels) carries into the parent's, and
// are framed along it; SelectionFrame() puts them back in the object's own
// space. A matrix that is not finite or folds the plane flat is refused.
std::int32_t SetSelectionFrame(Player& p, Object& self, const Args& a, QXAtom&)
{
    if (!self.node)
        return 1;
    DisplayNode& n = *self.node;
    double f[6] = {1, 0, 0, 1, 0, 0};
    const bool given = a.argc >= 6;
    if (given) {
        for (int i = 0; i < 6; ++i)
            f[i] = Num(p, a, 1 + i);
        if (!std::all_of(f, f + 6, [](double v) { return std::isfinite(v) && std::abs(v) < 1e6; }) ||
            std::abs(f[0] * f[3] - f[1] * f[2]) < 1e-9)
            return 1;
    }
    if (n.hasSelectFrame == given && std::equal(f, f + 6, n.selectFrame))
        return 0;
    p.Invalidate(&self);
    n.hasSelectFrame = given;
    std::copy(f, f + 6, n.selectFrame);
    p.Invalidate(&self);
    return 0;
}
std::int32_t GetSelectionSpriteVisible(Player& p, Object& self, const Args&, QXAtom& r)
{
    r = p.heap().Bool(self.node->selectionSprite);
    return 0;
}
std::int32_t ShowSelectionSprite(Player& p, Object& self, const Args& a, QXAtom&)
{
    const bool show = p.heap().ToBool(a[1]);
    // On an object not selected the sprite shows nothing, shown or not.
    if (!self.node->selected && LeavesUnchangedPixels()) {
        self.node->selectionSprite = show;
        return 0;
    }
    const Player::PathsRound paths = p.MotionPathsRound(self);
    self.node->selectionSprite = show;
    // A selection no longer shown takes its decorations with it (the centre
    // of rotation and registration cross of a deselected instance); the
    // markers of an object never selected, as a bitmap's centre, stay.
    if (!self.node->selectionSprite && self.node->selected) {
        p.ClearMarkers(self);
        p.SetAxes(self, nullptr);
    }
    p.Invalidate(&self);
    p.RepaintFlippedPaths(paths);
    return 0;
}
// InDrag(true, 3D, x, y, width, height): a drag of the object begins, its
// bounds then in pixels of the parent's space; InDrag(false) ends it.
std::int32_t InDrag(Player& p, Object& self, const Args& a, QXAtom&)
{
    DisplayNode& n = *self.node;
    const Player::PathsRound paths = p.MotionPathsRound(self);
    p.Invalidate(&self);
    n.inDrag = p.heap().ToBool(a[1]) && a.argc >= 6;
    n.dragCopy = false;
    n.dragIs3D = n.inDrag && p.heap().ToBool(a[2]);
    for (int i = 0; i < 4; ++i) {
        const double v = n.inDrag ? Num(p, a, 3 + i) : 0;
        n.dragBounds[i] = std::isfinite(v) ? v : 0;
    }
    n.dragStart = NodeMatrix(n);
    p.Invalidate(&self);
    p.RepaintFlippedPaths(paths);
    return 0;
}
// InDragCopy(copy): the drag makes a copy (the original stays) or not.
std::int32_t InDragCopy(Player& p, Object& self, const Args& a, QXAtom&)
{
    DisplayNode& n = *self.node;
    const bool copy = n.inDrag && p.heap().ToBool(a[1]);
    if (copy == n.dragCopy)
        return 0;
    p.Invalidate(&self);
    n.dragCopy = copy;
    p.Invalidate(&self);
    return 0;
}
std::int32_t Ignore(Player&, Object&, const Args&, QXAtom&)
{
    return 0;
}

// The position among the parent's children; -1 without a parent.
std::int32_t IndexInParent(Player& p, Object& self, const Args&, QXAtom& r)
{
    std::int64_t index = -1;
    if (self.node && self.node->parent && self.node->parent->node) {
        const auto& children = self.node->parent->node->children;
        auto it = std::find(children.begin(), children.end(), &self);
        if (it != children.end())
            index = it - children.begin();
    }
    r = p.heap().Integer(index);
    return 0;
}

// ---- external shapes

std::int32_t ExternalShapeConstruct(Player& p, Object& self, const Args& a, QXAtom&)
{
    self.node->id = Int(p, a, 1);
    self.node->shape = std::make_unique<ExternalShape>();
    return 0;
}

// ---- filters: each keeps its arguments as properties; ApplyFilters reads
// them into surface filters.

std::int32_t FilterConstruct(Player& p, Object& self, const Args& a, QXAtom&)
{
    static const char* const kNames[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "a11", "a12"};
    for (int i = 1; i <= std::min(a.argc, 12); ++i)
        self.props[kNames[i - 1]] = a[i];
    (void)p;
    return 0;
}

// ---- the root

Object* View(Player& p, const Args& a, int i)
{
    Object* v = Obj(p, a, i);
    return v && std::find(p.views.begin(), p.views.end(), v) != p.views.end() ? v : nullptr;
}

std::int32_t RootAddView(Player& p, Object&, const Args&, QXAtom& r)
{
    r = p.Create("kesto.display.Sprite", {});
    if (Object* v = p.heap().ObjectOf(r))
        p.views.push_back(v);
    return r ? 0 : 1;
}

// The memory manager's objects of a removed view's tree are released to
// the host (its release callbacks lock them again for reuse).
void ReleaseTree(Player& p, Object& o)
{
    if (!o.node)
        return;
    const std::vector<Object*> children = o.node->children;
    for (Object* child : children)
        ReleaseTree(p, *child);
    if (o.cls && o.cls->releaseIndex >= 0 && p.memoryManager) {
        QXAtom ignored = 0;
        p.CallHost(p.memoryManager, o.cls->releaseIndex, {o.self}, ignored);
    }
}

std::int32_t RootRemoveView(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* v = View(p, a, 1);
    if (!v)
        return 1;
    p.views.erase(std::find(p.views.begin(), p.views.end(), v));
    p.ForgetViewChanged(v);
    if (p.drawing == v) {
        p.drawing = nullptr;
        p.InvalidateAll();
    }
    ReleaseTree(p, *v);
    return 0;
}

std::int32_t RootDrawingView(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* v = View(p, a, 1);
    if (v != p.drawing) {
        p.drawing = v;
        p.InvalidateAll();
    }
    return 0;
}

std::int32_t RootActiveView(Player& p, Object& self, const Args& a, QXAtom&)
{
    self.props["activeView"] = a[1];
    self.props["activePage"] = a[2];
    (void)p;
    return 0;
}

std::int32_t RootReinitializeExternalShape(Player& p, Object&, const Args& a, QXAtom&)
{
    DisplayNode* n = Node(p, a, 1);
    if (!n || !n->shape)
        return 1;
    p.Invalidate(Obj(p, a, 1));
    n->id = Int(p, a, 2);
    n->shape->Clear();
    return 0;
}

// The object's two integers and bounds (x, y, width, height), from argument 2 on.
DisplayNode* ReadFlagsAndBounds(Player& p, const Args& a)
{
    DisplayNode* n = Node(p, a, 1);
    if (!n)
        return nullptr;
    Player::SetFlags(*n, Int(p, a, 2));
    n->flag2 = Int(p, a, 3);
    for (int i = 0; i < 4; ++i)
        n->bounds[i] = Num(p, a, 4 + i);
    return n;
}

std::int32_t RootSetFlagsAndBounds(Player& p, Object&, const Args& a, QXAtom&)
{
    DisplayNode* n = ReadFlagsAndBounds(p, a);
    if (!n)
        return 1;
    n->ownOutlineColours = (n->flag1 & kQXBuildOwnOutlineColours) != 0;
    n->hasBounds = p.heap().ToBool(a[8]);
    // New flags may ask for other geometry (selection, outlines), and a
    // document shape tells its new geometry this way.
    if (Object* o = Obj(p, a, 1))
        ReloadShape(p, *o);
    return 0;
}

// The frame shown and the outline colour as the two integers.
std::int32_t RootSetVideoFrameAndBounds(Player& p, Object&, const Args& a, QXAtom&)
{
    DisplayNode* n = ReadFlagsAndBounds(p, a);
    if (!n)
        return 1;
    n->ownOutlineColours = false;
    n->hasBounds = true;
    return 0;
}

std::int32_t RootAddChildToParent(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* child = Obj(p, a, 1);
    Object* parent = Obj(p, a, 2);
    if (!child || !parent || !child->node || !parent->node || child == parent)
        return 1;
    // A parent inside the child's own tree would make a circle.
    for (Object* up = parent; up; up = up->node ? up->node->parent : nullptr)
        if (up == child)
            return 1;
    p.AddChild(parent, child, Int(p, a, 3));
    return 0;
}

std::int32_t RootRemoveFromParent(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* o = Obj(p, a, 1);
    if (!o || !o->node)
        return 1;
    p.RemoveFromParent(o);
    return 0;
}

// The colour transform of the display object of argument 1.
std::int32_t SetColorTransform(Player& p, const Args& a, ColorTransform cx)
{
    DisplayNode* n = Node(p, a, 1);
    if (!n)
        return 1;
    cx.CalcFlags();
    n->cx = cx;
    n->hasColorTransform = true;
    p.Invalidate(Obj(p, a, 1));
    return 0;
}

std::int32_t RootApplyColorTransform(Player& p, Object&, const Args& a, QXAtom&)
{
    ColorTransform cx;
    cx.Clear();
    cx.ra = Term(Num(p, a, 2) * 256.0);
    cx.ga = Term(Num(p, a, 3) * 256.0);
    cx.ba = Term(Num(p, a, 4) * 256.0);
    cx.aa = Term(Num(p, a, 5) * 256.0);
    cx.rb = Term(Num(p, a, 6));
    cx.gb = Term(Num(p, a, 7));
    cx.bb = Term(Num(p, a, 8));
    cx.ab = Term(Num(p, a, 9));
    return SetColorTransform(p, a, cx);
}

std::int32_t RootApplyOutlineColor(Player& p, Object&, const Args& a, QXAtom&)
{
    DisplayNode* n = Node(p, a, 1);
    if (!n)
        return 1;
    n->hasOutlineColor = true;
    n->outlineColor = static_cast<std::uint32_t>(Int(p, a, 2));
    p.Invalidate(Obj(p, a, 1));
    return 0;
}

// An in-place editing level below the current one: its colours halfway to
// white (the second argument, the view's preview mode, draws the same).
std::int32_t RootApplyInPlaceColorTransform(Player& p, Object&, const Args& a, QXAtom&)
{
    ColorTransform dim;
    dim.Clear();
    // Halfway to white, as the renderer fades the levels around an edit.
    dim.ra = dim.ga = dim.ba = 128;
    dim.rb = dim.gb = dim.bb = 127;
    return SetColorTransform(p, a, dim);
}

// A layer's frame sprites: plain sprites in its content sprite, one per
// frame of the range it draws; each remembers the keyframe it shows and
// drops its objects when another keyframe (or none) takes it.
constexpr std::int64_t kMaxFrameSprites = 1 << 16;

std::int32_t RootValidateFrameCountForLayer(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* content = Obj(p, a, 1);
    if (!content || !content->node)
        return 1;
    const std::int64_t count = std::clamp<std::int64_t>(Int(p, a, 2), 0, kMaxFrameSprites);
    auto& frames = content->node->children;
    while (static_cast<std::int64_t>(frames.size()) > count)
        p.RemoveFromParent(frames.back());
    while (static_cast<std::int64_t>(frames.size()) < count) {
        Object* sprite = p.heap().ObjectOf(p.Create("kesto.display.Sprite", {}));
        if (!sprite || !sprite->node)
            return 1;
        p.AddChild(content, sprite, static_cast<std::int64_t>(frames.size()));
    }
    return 0;
}

std::int32_t RootValidateFrameSprite(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* sprite = Obj(p, a, 1);
    if (!sprite || !sprite->node)
        return 1;
    const QXAtom key = a[2];
    auto shown = sprite->props.find("frameKey");
    if (shown != sprite->props.end() && shown->second == key)
        return 0;
    const std::vector<Object*> children = sprite->node->children;
    for (Object* child : children)
        p.RemoveFromParent(child);
    sprite->props["frameKey"] = key;
    return 0;
}

std::int32_t RootClearLayerFrames(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* content = Obj(p, a, 1);
    if (!content || !content->node)
        return 1;
    const std::vector<Object*> frames = content->node->children;
    for (Object* frame : frames)
        p.RemoveFromParent(frame);
    return 0;
}

std::int32_t RootClearColorTransform(Player& p, Object&, const Args& a, QXAtom&)
{
    DisplayNode* n = Node(p, a, 1);
    if (!n)
        return 1;
    // None where there is none: nothing changes.
    ColorTransform none;
    none.Clear();
    if (!n->hasColorTransform && !n->hasOutlineColor && n->cx.Equal(none) && LeavesUnchangedPixels())
        return 0;
    n->cx.Clear();
    n->hasColorTransform = false;
    n->hasOutlineColor = false;
    p.Invalidate(Obj(p, a, 1));
    return 0;
}

std::int32_t RootApplyTransform(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* o = Obj(p, a, 1);
    if (!o || !o->node)
        return 1;
    SetMatrix(p, *o, Num(p, a, 2), Num(p, a, 3), Num(p, a, 4), Num(p, a, 5), Num(p, a, 6), Num(p, a, 7));
    return 0;
}

std::int32_t RootClearTransform(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* o = Obj(p, a, 1);
    if (!o || !o->node)
        return 1;
    SetMatrix(p, *o, 1, 0, 0, 1, 0, 0);
    return 0;
}

std::int32_t RootApply3DTransform(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* o = Obj(p, a, 1);
    if (!o || !o->node || a.argc < 17)
        return 1;
    const Player::PathsWatch paths(p, {o});
    p.Invalidate(o);
    DisplayNode& n = *o->node;
    for (int i = 0; i < 16; ++i)
        n.m3d[static_cast<std::size_t>(i)] = static_cast<float>(Num(p, a, 2 + i));
    n.has3D = true;
    n.steps.reset();
    // The flat matrix: the plane seen straight on (hit tests, selection
    // bounds); painting projects it (Player::Projection).
    n.a = n.m3d[0], n.b = n.m3d[1], n.c = n.m3d[4], n.d = n.m3d[5], n.tx = n.m3d[12], n.ty = n.m3d[13];
    p.Invalidate(o);
    return 0;
}

std::unique_ptr<SurfaceFilter> MakeFilter(Player& p, Object& f, std::string& name)
{
    auto arg = [&](int i, double def) {
        auto it = f.props.find("a" + std::to_string(i));
        return it == f.props.end() ? def : p.heap().ToNumber(it->second);
    };
    auto flag = [&](int i) {
        auto it = f.props.find("a" + std::to_string(i));
        return it != f.props.end() && p.heap().ToBool(it->second);
    };
    const std::string& cls = f.cls->name;
    name = cls.substr(cls.rfind('.') + 1);
    const auto quality = [&](int i) { return static_cast<int>(std::clamp(arg(i, 1), 1.0, 15.0)); };
    // The strength as the 8.8 value the renderer's filter takes: the
    // percentage times 256 over 100, the fraction cut off (a strength of
    // 1.66 is 424, not 425). The hair added keeps a product that falls a
    // rounding short of a whole number on it.
    const auto strength = [&](int i) {
        return static_cast<int>(std::floor(std::clamp(arg(i, 1), 0.0, 255.0) * 256 + 1e-7));
    };
    const auto colour = [&](int ci, int ai) {
        const auto rgb = static_cast<std::uint32_t>(static_cast<std::int64_t>(arg(ci, 0))) & 0xFFFFFF;
        const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(arg(ai, 1), 0.0, 1.0) * 255));
        return alpha << 24 | rgb;
    };
    if (name == "BlurFilter")
        return std::make_unique<BlurFilter>(arg(1, 4), arg(2, 4), quality(3));
    if (name == "DropShadowFilter")   // distance, angle (degrees), colour, alpha, blurX, blurY, strength, quality, inner, knockout, hideObject
        return std::make_unique<DropShadowFilter>(colour(3, 4), arg(5, 4), arg(6, 4), quality(8),
                                                  arg(2, 45) * M_PI / 180.0, arg(1, 4), strength(7), flag(9),
                                                  flag(10), !flag(11));
    if (name == "GlowFilter")   // colour, alpha, blurX, blurY, strength, quality, inner, knockout
        return std::make_unique<GlowFilter>(colour(1, 2), arg(3, 6), arg(4, 6), quality(6), strength(5), flag(7),
                                            flag(8), true);
    // The type text: "inner", "outer" or "full" (the effect over the object).
    const auto type = [&](int i) {
        auto it = f.props.find("a" + std::to_string(i));
        const std::string* text = it == f.props.end() ? nullptr : p.heap().StringOf(it->second);
        return text ? *text : std::string("inner");
    };
    const auto list = [&](int i) -> const Object* {
        auto it = f.props.find("a" + std::to_string(i));
        return it == f.props.end() ? nullptr : p.heap().ObjectOf(it->second);
    };
    if (name == "BevelFilter") {   // distance, angle, highlight colour and alpha, shadow colour and alpha, blurX, blurY, strength, quality, type, knockout
        const std::string t = type(11);
        return std::make_unique<BevelFilter>(colour(3, 4), colour(5, 6), arg(7, 4), arg(8, 4), quality(10),
                                             arg(2, 45) * M_PI / 180.0, arg(1, 4), strength(9), t == "inner",
                                             flag(12), t == "full", true);
    }
    if (name == "GradientGlowFilter" || name == "GradientBevelFilter") {
        // distance, angle, colours, alphas, ratios (arrays), blurX, blurY, strength, quality, type, knockout
        const Object *colours = list(3), *alphas = list(4), *ratios = list(5);
        GradColorRamp ramp{};
        if (colours && alphas && ratios) {
            const std::size_t count =
                std::min({colours->elements.size(), alphas->elements.size(), ratios->elements.size(),
                          static_cast<std::size_t>(GradientGlowAndBevelFilter::kMaxStops)});
            ramp.count = static_cast<std::uint8_t>(count);
            for (std::size_t i = 0; i < count; ++i) {
                const auto rgb = static_cast<std::uint32_t>(p.heap().ToInteger(colours->elements[i])) & 0xFFFFFF;
                const auto alpha = static_cast<std::uint32_t>(
                    std::lround(std::clamp(p.heap().ToNumber(alphas->elements[i]), 0.0, 1.0) * 255));
                ramp.color[i].all = alpha << 24 | rgb;
                ramp.ratio[i] =
                    static_cast<std::uint8_t>(std::clamp<std::int64_t>(p.heap().ToInteger(ratios->elements[i]), 0, 255));
            }
        }
        const std::string t = type(10);
        return std::make_unique<GradientGlowAndBevelFilter>(ramp, arg(6, 4), arg(7, 4), quality(9),
                                                            arg(2, 45) * M_PI / 180.0, arg(1, 4), strength(8),
                                                            t == "inner", name == "GradientBevelFilter", flag(11),
                                                            t == "full", true);
    }
    if (name == "ColorMatrixFilter") {   // an array of 20, row by row
        auto filter = std::make_unique<ColorMatrixFilter>();
        if (const Object* values = list(1); values && values->elements.size() >= 20)
            for (std::size_t i = 0; i < 20; ++i)
                filter->matrix[i] = static_cast<float>(p.heap().ToNumber(values->elements[i]));
        filter->GenerateOptimizedMatrix();
        return filter;
    }
    return nullptr;
}

std::int32_t RootApplyFilters(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* o = Obj(p, a, 1);
    Object* list = Obj(p, a, 2);
    if (!o || !o->node || !list)
        return 1;
    const Player::PathsWatch paths(p, {o});
    p.Invalidate(o);
    o->node->filters.clear();
    o->node->filterNames.clear();
    for (QXAtom e : list->elements)
        if (Object* f = p.heap().ObjectOf(e); f && f->cls) {
            std::string name;
            if (auto filter = MakeFilter(p, *f, name)) {
                o->node->filters.push_back(std::move(filter));
                o->node->filterNames.push_back(name);
            }
        }
    p.Invalidate(o);
    return 0;
}

std::int32_t RootClearFilters(Player& p, Object&, const Args& a, QXAtom&)
{
    Object* o = Obj(p, a, 1);
    if (!o || !o->node)
        return 1;
    const Player::PathsWatch paths(p, {o});
    p.Invalidate(o);
    o->node->filters.clear();
    o->node->filterNames.clear();
    return 0;
}

std::int32_t RootLoadText(Player& p, Object&, const Args& a, QXAtom&)
{
    DisplayNode* n = Node(p, a, 1);
    if (!n)
        return 1;
    n->text = p.heap().ToText(a[2]);
    p.TextLoaded(p.heap().ObjectOf(a[1]));
    return 0;
}

std::int32_t RootStageSize(Player& p, Object& self, const Args& a, QXAtom&)
{
    self.props["stageWidth"] = a[1];
    self.props["stageHeight"] = a[2];
    p.InvalidateAll();
    return 0;
}

std::int32_t RootSetStagePlayerCallback(Player& p, Object&, const Args& a, QXAtom&)
{
    p.callback = a[1];
    return 0;
}

std::int32_t RootSetMemoryManager(Player& p, Object&, const Args& a, QXAtom&)
{
    p.memoryManager = a[1];
    return 0;
}

std::int32_t RootSetStageFieldView(Player& p, Object&, const Args& a, QXAtom&)
{
    const double angle = Num(p, a, 1);
    if (angle > 0 && angle < 180 && angle != p.fieldOfView) {
        p.fieldOfView = angle;
        p.InvalidateAll();   // what lies in 3D is seen anew
    }
    return 0;
}

std::int32_t RootSetStageVanishPoint(Player& p, Object&, const Args& a, QXAtom& r)
{
    const double x = Num(p, a, 1), y = Num(p, a, 2);
    const bool changed = x != p.vanishX || y != p.vanishY;
    p.vanishX = x;
    p.vanishY = y;
    if (changed)
        p.InvalidateAll();
    r = p.heap().Bool(changed);
    return 0;
}

std::int32_t RootRemember(Player&, Object& self, const Args& a, QXAtom&)
{
    // What the root keeps for later questions (undo preference, rich text
    // base, current page).
    self.props["last"] = a[1];
    return 0;
}

std::int32_t RootUndo(Player& p, Object&, const Args&, QXAtom&)
{
    ++p.undoGeneration;
    return 0;
}

std::int32_t RootGetUndoGeneration(Player& p, Object&, const Args&, QXAtom& r)
{
    r = p.heap().Integer(p.undoGeneration);
    return 0;
}

// "DrawStage" with the host's token: the host draws the view stage through
// the callback object's method 0, with the same token.
std::int32_t RootDrawStage(Player& p, Object&, const Args& a, QXAtom& r)
{
    if (!p.callback || p.inDrawStage)
        return 1;
    p.inDrawStage = true;
    const std::int32_t status = p.CallHost(p.callback, 0, {a[1]}, r);
    p.inDrawStage = false;
    return status;
}

std::int32_t RootDump(Player& p, Object&, const Args&, QXAtom& r)
{
    const std::string text = p.Dump();
    if (auto trace = p.HostSlot<qxa::Trace>(kQXA_Trace))
        trace(p.Handle(), text.c_str());
    r = p.heap().String(text, false);
    return 0;
}

std::int32_t RootConstruct(Player& p, Object& self, const Args&, QXAtom&)
{
    self.props["selectContainer"] = p.Create("ZuzorArod.display.SelectContainer", {});
    return 0;
}

std::int32_t DrawSnapPoint(Player& p, Object& self, const Args& a, QXAtom&)
{
    Heap& h = p.heap();
    self.props["snapX"] = h.Number(Num(p, a, 1));
    self.props["snapY"] = h.Number(Num(p, a, 2));
    self.props["snapped"] = h.Bool(h.ToBool(a[3]));
    self.props["snapShown"] = h.Bool(!h.ToBool(a[4]));
    p.InvalidateSnapPoint();
    return 0;
}

// The script side of the memory manager: locks keep display objects alive.
std::int32_t LockObject(Player& p, Object&, const Args& a, QXAtom&)
{
    if (Object* o = Obj(p, a, 1))
        ++o->locks;
    return 0;
}
std::int32_t UnlockObject(Player& p, Object&, const Args& a, QXAtom&)
{
    if (Object* o = Obj(p, a, 1); o && o->locks > 0)
        --o->locks;
    return 0;
}

// hitTestPoint(x, y, shapeFlag): the point in pixels of the root's space.
std::int32_t HitTestPointSelf(Player& p, Object& self, const Args& a, QXAtom& r)
{
    const double x = Num(p, a, 1), y = Num(p, a, 2);
    const bool shapeFlag = p.heap().ToBool(a[3]);
    r = p.heap().Bool(std::isfinite(x) && std::isfinite(y) && p.HitTestPoint(self, x, y, shapeFlag));
    return 0;
}

void AddDisplayMembers(Class& c)
{
    c.methods["hitTestPoint"] = HitTestPointSelf;
    c.display = true;
    c.getters["parent"] = GetParent;
    c.getters["visible"] = GetVisible;
    c.setters["visible"] = SetVisible;
    c.getters["cacheAsBitmap"] = GetCacheAsBitmap;
    c.setters["cacheAsBitmap"] = SetCacheAsBitmap;
    c.getters["opaqueBackground"] = GetOpaqueBackground;
    c.setters["opaqueBackground"] = SetOpaqueBackground;
    c.getters["mask"] = GetMask;
    c.setters["mask"] = SetMask;
    c.getters["MaskSprite"] = GetMaskSprite;
    c.getters["MaskObject"] = GetMaskObject;
    c.methods["Mask"] = MaskWithSprite;
}

void AddProxyMembers(Class& c)
{
    c.construct = IdConstruct;
    c.methods["Transform"] = Transform;
    c.methods["TransformRaw"] = Transform;
    c.methods["PlacedInSteps"] = PlacedInSteps;
    c.methods["ClearTransform"] = ClearTransformSelf;
    c.methods["Reinitialize"] = Reinitialize;
    c.methods["Destroy"] = Destroy;
    c.methods["ApplyBlendMode"] = ApplyBlendMode;
    c.methods["Select"] = Select;
    c.methods["ApplyScale9Grid"] = ApplyScale9Grid;
    c.methods["ShowSelectionSprite"] = ShowSelectionSprite;
    c.methods["InDrag"] = InDrag;
    c.methods["InDragCopy"] = InDragCopy;
    c.setters["SelectionSpriteVisible"] = ShowSelectionSprite;
    c.getters["SelectionSpriteVisible"] = GetSelectionSpriteVisible;
    c.setters["selectionKind"] = SetSelectionKind;
    c.setters["layerColour"] = SetLayerColour;
    c.methods["SelectionFrame"] = SetSelectionFrame;
    c.methods["SetFlagsAndBounds"] = SetFlagsAndBoundsSelf;
    c.methods["SetBoundsDirect"] = SetBoundsDirect;
    c.methods["SetVideoFrameAndBounds"] = SetVideoFrameAndBoundsSelf;
    c.methods["SetSizing"] = SetSizing;
    c.methods["DrawFrame"] = DrawFrameSelf;
    c.methods["IndexInParent"] = IndexInParent;
    c.methods["tabOrder"] = TabOrder;
    c.methods["DrawCenterOfRotation"] = DrawCenterOfRotation;
    c.methods["ClearCenterOfRotation"] = ClearCenterOfRotation;
    c.methods["DrawRegistrationCross"] = DrawRegistrationCross;
    c.methods["drawFilledCircle"] = DrawFilledCircle;
    c.methods["drawFilledRectangle"] = DrawFilledRectangle;
    c.methods["DrawEmptySymbolGraphic"] = DrawEmptySymbolGraphic;
    c.methods["ClearEmptySymbolGraphic"] = ClearEmptySymbolGraphic;
    c.methods["IsBrokenSymbol"] = IsBrokenSymbol;
    c.methods["draw3DAxis"] = Draw3DAxis;
    c.methods["DrawTextOutlineShape"] = DrawTextOutlineShape;
    c.setters["ShowContainedTextOutlines"] = SetShowTextOutlines;
    c.getters["ShowContainedTextOutlines"] = GetShowTextOutlines;
    c.methods["ShowTheContainedTextOutlines"] = ShowTheContainedTextOutlines;
    c.getters["contentSprite"] = GetContentSprite;
    c.methods["RemoveChildrenFromContentSprite"] = RemoveChildrenFromContentSprite;
    c.methods["ContainingInstanceHasFilters"] = ContainingInstanceHasFilters;
    c.methods["GetContentBounds"] = GetContentBounds;
    c.getters["IsFlattenedShape"] = GetFalse;
    c.getters["Data"] = GetData;
    c.getters["ShowingHighlightSelection"] = GetShowingHighlight;
    c.methods["ShowHighlightSelection"] = ShowHighlightSelection;
    // A text being edited keeps its place while the editor shows it.
    c.setters["suppressTransformsForTextEdit"] = Ignore;
    c.getters["content"] = GetContent;
    c.setters["content"] = SetContent;
}

} // namespace

void AddStageMovieClasses(ClassTable& t)
{
    Class& object = t.Add("Object");
    t.Add("Function", &object);
    t.Add("HostObject", &object);
    t.Add("Class", &object).construct = ClassConstruct;
    Class& array = t.Add("Array", &object);
    array.construct = ArrayConstruct;
    array.methods["push"] = ArrayPush;
    t.Add("kesto.geom.Rectangle", &object).construct = RectangleConstruct;

    Class& displayObject = t.Add("kesto.display.DisplayObject", &object);
    AddDisplayMembers(displayObject);
    Class& sprite = t.Add("kesto.display.Sprite", &displayObject);
    sprite.getters["numChildren"] = GetNumChildren;
    sprite.methods["getChildAt"] = GetChildAt;
    sprite.methods["addChild"] = AddChild;
    sprite.methods["removeChild"] = RemoveChild;
    sprite.methods["removeChildAt"] = RemoveChildAt;

    Class& select = t.Add("ZuzorArod.display.SelectContainer", &sprite);
    select.methods["DrawSnapPoint"] = DrawSnapPoint;

    Class& displayShape = t.Add("ZuzorArod.display.DisplayShape", &sprite);
    AddProxyMembers(displayShape);

    // The display objects of document objects are display shapes: the host
    // calls the shape members bound once on a prototype with their content
    // as receiver.
    Class& stageObject = t.Add("ZuzorArod.display.StageDisplayObject", &displayShape);
    AddProxyMembers(stageObject);
    // The memory manager's classes, in the order of its release callbacks.
    struct Pooled {
        const char* name;
        int index;
        bool leaf;
    };
    static const Pooled kPooled[] = {
        {"ZuzorArod.display.StageDisplayLayer", 0, false},
        {"ZuzorArod.display.StageDisplayLeaf", 1, true},
        {"ZuzorArod.display.StageDisplayLeafSelectable", 2, true},
        {"ZuzorArod.display.StageDisplayShape", 4, false},
        {"ZuzorArod.display.StageDisplayShapeSelectable", 5, false},
        {"ZuzorArod.display.StageDisplayText", 6, false},
        {"ZuzorArod.display.StageDisplayTextSelectable", 7, false},
        {"ZuzorArod.display.StageDisplayVeldsparText", 8, false},
        {"ZuzorArod.display.StageDisplayVeldsparTextSelectable", 9, false},
    };
    stageObject.releaseIndex = 3;
    for (const Pooled& pooled : kPooled) {
        Class& c = t.Add(pooled.name, &stageObject);
        c.releaseIndex = pooled.index;
        if (pooled.leaf)
            c.construct = LeafConstruct;
        else if (pooled.index == 4 || pooled.index == 5 || pooled.index == 8 || pooled.index == 9) {
            c.construct = ShapeConstruct;
            c.getters["content"] = GetOwnContent;
            c.setters["content"] = Ignore;
        }
    }

    Class& external = t.Add("authoring.authExternalShape", &displayObject);
    external.construct = ExternalShapeConstruct;
    external.releaseIndex = 10;
    // A leaf's content (a classic text's glyphs, a bitmap) takes the shape
    // members the host calls on display objects' contents: new flags and
    // bounds ask for its geometry again.
    external.methods["SetFlagsAndBounds"] = SetFlagsAndBoundsSelf;
    external.methods["SetBoundsDirect"] = SetBoundsDirect;
    external.methods["SetVideoFrameAndBounds"] = SetVideoFrameAndBoundsSelf;
    external.methods["SetSizing"] = SetSizing;
    external.methods["DrawFrame"] = DrawFrameSelf;

    for (const char* name : {"kesto.filters.BlurFilter", "kesto.filters.DropShadowFilter", "kesto.filters.GlowFilter",
                             "kesto.filters.BevelFilter", "kesto.filters.GradientGlowFilter",
                             "kesto.filters.GradientBevelFilter", "kesto.filters.ColorMatrixFilter"})
        t.Add(name, &object).construct = FilterConstruct;

    Class& memory = t.Add("ZuzorArod.MemoryManager", &object);
    memory.methods["LockObject"] = LockObject;
    memory.methods["UnlockObject"] = UnlockObject;
    Class& callback = t.Add("ZuzorArod.StagePlayerCallback", &object);
    callback.methods["AbandonComposition"] = Ignore;

    Class& root = t.Add("ZuzorArod.StagePlayer", &sprite);
    root.construct = RootConstruct;
    auto& m = root.methods;
    m["AddView"] = RootAddView;
    m["RemoveView"] = RootRemoveView;
    m["DrawingView"] = RootDrawingView;
    m["ActiveView"] = RootActiveView;
    m["ReinitializeExternalShape"] = RootReinitializeExternalShape;
    m["SetFlagsAndBounds"] = RootSetFlagsAndBounds;
    m["SetVideoFrameAndBounds"] = RootSetVideoFrameAndBounds;
    m["AddChildToParent"] = RootAddChildToParent;
    m["RemoveFromParent"] = RootRemoveFromParent;
    m["ApplyColorTransform"] = RootApplyColorTransform;
    m["ApplyOutlineColor"] = RootApplyOutlineColor;
    m["ClearColorTransform"] = RootClearColorTransform;
    m["ApplyInPlaceColorTranform"] = RootApplyInPlaceColorTransform;
    m["ApplyTransform"] = RootApplyTransform;
    m["TransformAndAdjustPerspective"] = RootApplyTransform;
    m["ClearTransform"] = RootClearTransform;
    m["Apply3DTransform"] = RootApply3DTransform;
    m["ApplyFilters"] = RootApplyFilters;
    m["ClearFilters"] = RootClearFilters;
    m["LoadText"] = RootLoadText;
    m["BeginCachingTextRequests"] = Ignore;
    m["EndCachingTextRequests"] = Ignore;
    m["StageSize"] = RootStageSize;
    m["ClearLayerFrames"] = RootClearLayerFrames;
    m["ValidateFrameCountForLayer"] = RootValidateFrameCountForLayer;
    m["ValidateFrameSprite"] = RootValidateFrameSprite;
    m["SetStagePlayerCallback"] = RootSetStagePlayerCallback;
    m["SetMemoryManager"] = RootSetMemoryManager;
    m["SetStageFieldView"] = RootSetStageFieldView;
    m["SetStageVanishPoint"] = RootSetStageVanishPoint;
    m["SetUndoPreference"] = RootRemember;
    m["InitializeVeldspar"] = RootRemember;
    m["SetCurrentPage"] = RootRemember;
    m["Undo"] = RootUndo;
    m["Redo"] = RootUndo;
    m["RetireOperation"] = Ignore;
    m["GetUndoGeneration"] = RootGetUndoGeneration;
    m["DrawStage"] = RootDrawStage;
    m["Dump"] = RootDump;
    AddPreviewClasses(t, root, stageObject);
    AddVeldsparClasses(t, root);
}

} // namespace stagecore
