// The script class "Element" and the element kinds beneath it. Element's
// 22 properties read and change an element's name, lock, selection,
// matrix, stacking depth, layer, transformation point and its placement
// (position, size, scale, skew and rotation worked out from its matrix and
// bounds, at the stage view's frame through a tween). Writes change the
// model through its own operations, which record their undo in the step
// that is open. The kinds beneath (Shape, Text, ASElement, Instance and the
// instance kinds) add their `elementType`; Instance, Bitmap, SymbolInstance
// and Text bring their own rows and hooks (OwnMembers).
#include <cmath>
#include <cstring>
#include <limits>

#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjASObj.h"
#include "JavaScript/Interp/JSObjComponent.h"
#include "JavaScript/Interp/JSObjElementData.h"
#include "JavaScript/Interp/JSObjFilter.h"
#include "JavaScript/Interp/JSObjInstance.h"
#include "JavaScript/Interp/JSObjShape.h"
#include "JavaScript/Interp/JSObjSwfSymbol.h"
#include "JavaScript/Interp/JSObjSymbolInstance.h"
#include "JavaScript/Interp/JSObjText.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Interp/JSObjVideo.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/MatrixUndoItem.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"

namespace JSObjElement {

namespace {

// Shared by Element and the kinds beneath it, so their objects all have the same two reserved
// slots.
constexpr unsigned kClassFlags = JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE;
const JSClass s_class = {"Element", kClassFlags, nullptr};

// The ids that s_props_extra gives its rows and that GetProperty and SetProperty switch on. Rows
// name their id explicitly, so the order of the table is free.
enum PropertyId {
    kName = 0, kElementType, kLeft, kTop, kWidth, kHeight, kLocked, kMatrix, kDepth, kLayer, kSelected, kX, kY,
    kTransformX, kTransformY, kScaleX, kScaleY, kSkewX, kSkewY, kRotation, kTransformationPoint, kObjectSpaceBounds,
};

// A frame's own drawing stands for the frame as a Shape.
bool IsFramesOwnShape(CPicObj* obj)
{
    return obj->IsPicFrame();
}

// A pixel is 20 twips, so 30 twips read as 1.5. Fractions survive because the division is done in
// double.
double Pixels(double twips)
{
    return twips / 20.0;
}

// The bounds in the parent's coordinates, the transformation point left out.
SRECT ParentBounds(CPicObj* obj)
{
    CPicBounds bounds;
    obj->GetBounds(&bounds, true, true);
    return bounds.m_rect;
}

int StageFrame(CSketchView* view)
{
    // Without a view, placement is read at frame 0 instead of failing.
    return view ? view->ActiveFrame() : 0;
}

// The shape's centre over all its frames stands for its translation.
void ShapeCentreAsTranslation(CPicObj* obj, MATRIX& m)
{
    if (!obj->IsPicShape())
        return;
    SRECT all;
    obj->GetFrame(&all, kLastFrame);
    // An empty shape has no centre to offer, so the matrix keeps its own translation.
    if (RectIsEmpty(&all))
        return;
    SPOINT centre;
    RectGetPoint(&all, 8, &centre);
    m.tx = centre.x;
    m.ty = centre.y;
}

// Scales and angles in 16.16, where 65536 is 1.0. The defaults describe an identity matrix, and
// SetPlacement relies on them when an element has no matrix.
struct Decomposed {
    SFIXED sx = 65536, sy = 65536, rx = 0, ry = 0;
};

Decomposed Decompose(const MATRIX& m)
{
    // The two results are points used as pairs: x belongs to the matrix's a, b row and y to its c,
    // d row. The return below depends on the order of the fields in Decomposed.
    SPOINT scale, angles;
    MatrixDecompose(&m, &scale, &angles);
    return {scale.x, scale.y, angles.x, angles.y};
}

double FixedAsFloat(SFIXED value)
{
    // Single precision keeps 24 significant bits, so large values lose their lowest ones. 98304
    // reads as 1.5.
    return static_cast<double>(static_cast<float>(value) * (1.0f / 65536.0f));
}

// The in-between placement of a classic tween's key object at a frame of
// its span after the first (its own matrix left out); false when the
// element is no such object or the frame is outside the span.
bool ClassicBetween(CPicObj* obj, int frame, MATRIX& between)
{
    // An element inside a group has a parent that is no frame, so key stays null and the answer is
    // false.
    CPicObj* parent = obj->GetParent();
    CPicFrame* key = parent && parent->IsPicFrame() ? static_cast<CPicFrame*>(parent) : nullptr;
    if (!key || key->GetSpanType() != CPicFrame::kClassicTween || key->GetKeyObject() != obj)
        return false;
    // For a key at frame 10 with duration 5, frames 11 to 14 give 1 to 4 and pass. Frame 10 is
    // excluded because the object's own matrix already places it there, and 15 lies past the span.
    const int local = frame - key->FrameNum();
    if (local <= 0 || local >= key->GetDuration())
        return false;
    CBetweenInfo* record = nullptr;
    if (!key->InBetween(local, record) || !record)
        return false;
    between = record->m_matrix;
    return true;
}

// How the element is placed at the stage frame beyond its own matrix.
struct Tweened {
    // At most one of the two flags is set, since TweenAt looks for a classic tween only outside a
    // span.
    bool inSpan = false;     // a motion tween span's target
    bool inClassic = false;  // a classic tween's key object at an in-between
    MATRIX between;          // the classic tween's in-between placement
};

Tweened TweenAt(CPicObj* obj, int frame)
{
    Tweened t;
    // Keeps the placement harmless to apply when no classic tween fills it in.
    MatrixIdentity(&t.between);
    t.inSpan = obj->BelongsToNewAnimationSpan();
    t.inClassic = !t.inSpan && ClassicBetween(obj, frame, t.between);
    return t;
}

// The matrix of the element at the stage frame: through its tween when it
// belongs to one.
MATRIX PlacedMatrix(CPicObj* obj, int frame, const Tweened& tween)
{
    MATRIX m;
    MatrixIdentity(&m);
    obj->GetMatrix(&m);
    // In a classic tween the element's own matrix is applied first and the in-between placement
    // after it.
    if (tween.inSpan)
        obj->GetAnimationXFormMatrix(&m, static_cast<unsigned>(frame), false, true);
    else if (tween.inClassic)
        MatrixConcat(&m, &tween.between, &m);
    return m;
}

// Reads everything at the stage view's frame: one TweenAt result serves the bounds, the matrix and
// the transformation point, so the values of one read describe the same moment.
bool GetPlacement(ScriptCall& call, CPicObj* obj, CSketchDoc* doc, int tinyid, JS::MutableHandleValue value)
{
    const int frame = StageFrame(JSUtility::GetSketchView(doc));
    SRECT bounds = ParentBounds(obj);
    const Tweened animated = TweenAt(obj, frame);
    // The bounds are already in the parent's coordinates, with the element's own matrix applied.
    // Only the tween's part is added here; using PlacedMatrix would apply the own matrix twice.
    if (animated.inSpan) {
        MATRIX between;
        MatrixIdentity(&between);
        if (obj->GetAnimationXFormMatrix(&between, static_cast<unsigned>(frame), false, false))
            MatrixTransformRect(&between, &bounds, &bounds);
    } else if (animated.inClassic) {
        MatrixTransformRect(&animated.between, &bounds, &bounds);
    }
    // Computed after the tween is applied. An empty element reads 0 for its edges and sizes
    // instead of whatever corners the rectangle holds.
    const bool empty = RectIsEmpty(&bounds);
    switch (tinyid) {
    case kLeft: value.setDouble(empty ? 0 : Pixels(bounds.xmin)); return true;
    case kTop: value.setDouble(empty ? 0 : Pixels(bounds.ymin)); return true;
    // Subtracted as doubles, because the distance between two far apart 32-bit edges can overflow.
    case kWidth: value.setDouble(empty ? 0 : Pixels(double(bounds.xmax) - bounds.xmin)); return true;
    case kHeight: value.setDouble(empty ? 0 : Pixels(double(bounds.ymax) - bounds.ymin)); return true;
    case kX:
    case kY: {
        // The reference point depends on the element: text uses the left or top of its bounds, a
        // shape its centre, and the others the matrix translation. Text with empty bounds falls
        // back to the translation.
        MATRIX m = PlacedMatrix(obj, frame, animated);
        ShapeCentreAsTranslation(obj, m);
        const bool text = obj->IsPicText() && !empty;
        if (tinyid == kX)
            value.setDouble(Pixels(text ? bounds.xmin : m.tx));
        else
            value.setDouble(Pixels(text ? bounds.ymin : m.ty));
        return true;
    }
    case kTransformX:
    case kTransformY: {
        // GetCenter gives the point without the tween. A span supplies its own point for the
        // frame; a classic tween moves the point through its in-between placement.
        SPOINT c{0, 0};
        obj->GetCenter(&c);
        if (animated.inSpan) {
            obj->GetAnimationCenterPoint(c, static_cast<unsigned>(frame), false);
        } else if (animated.inClassic) {
            // A copy, so that the point being read is not the one being written.
            const SPOINT own = c;
            MatrixTransformPoint(&animated.between, &own, &c);
        }
        value.setDouble(Pixels(tinyid == kTransformX ? c.x : c.y));
        return true;
    }
    default: {
        const Decomposed d = Decompose(PlacedMatrix(obj, frame, animated));
        // The names cross over: rx is the angle of the a, b row and is reported as skewY, while ry
        // is that of the c, d row and is reported as skewX. SetPlacement crosses them the same
        // way.
        const double rx = FixedAsFloat(d.rx), ry = FixedAsFloat(d.ry);
        switch (tinyid) {
        case kScaleX: value.setDouble(FixedAsFloat(d.sx)); break;
        case kScaleY: value.setDouble(FixedAsFloat(d.sy)); break;
        case kSkewX: value.setDouble(ry); break;
        case kSkewY: value.setDouble(rx); break;
        case kRotation:
            // A rotation exists only while both angles agree, give or take rounding: 30 and 30.002
            // read as 30, but 30 and 45 describe a skew and read as NaN.
            value.setDouble(std::fabs(rx - ry) < 0.004 ? rx : std::numeric_limits<double>::quiet_NaN());
            break;
        default: break;
        }
        return true;
    }
    }
}

// The stacking position among the objects of the frames the view shows
// (its frame iteration from the first layer on; inside a group edited in
// place, that group), the frontmost 0. An element on none of them reads the
// object count of the last frame walked.
bool GetDepth(CPicObj* obj, CSketchView* view, JS::MutableHandleValue value)
{
    // Depth has no meaning without the frames a view shows, so this read fails, unlike placement,
    // which falls back to frame 0.
    if (!view)
        return false;
    CViewParentIter frames(view, CViewParentIter::kReverse);
    int count = 0;
    while (CPicShape* frame = frames.NextFrame()) {
        // Restarted for each frame, so the depth counts only siblings. With children A, B, C from
        // back to front, the walk from the last child gives C 0, B 1 and A 2.
        count = 0;
        for (CPicObj* o = frame->GetLastChild(); o; o = o->GetPrev(), ++count) {
            if (o == obj) {
                value.setInt32(count);
                return true;
            }
        }
    }
    value.setInt32(count);
    return true;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicObj* obj = JSInterp::JSObjectToPicObj(call.obj);
    // Both are needed: a script can keep an object whose document or element is gone.
    if (!doc || !obj) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    switch (tinyid) {
    case kName: {
        CString name;
        // An element that can't carry a name reads as an empty string and not as an error.
        if (obj->CanHaveInstanceName())
            obj->GetPIInstanceName(name);
        JSString* str = JSUtility::NewString(call.cx, name);
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    // A plain Element leaves the value as it came; the kinds beneath supply the text through their
    // own property hooks.
    case kElementType: return true;
    case kLocked: value.setBoolean(obj->IsLocked()); return true;
    case kSelected:
        // For a frame's drawing the question is whether some part of the shape is selected, so a
        // partial selection already reads as true.
        if (IsFramesOwnShape(obj))
            value.setBoolean(ShapeHasSelection(&static_cast<CPicShape*>(obj)->shape) != 0);
        else
            value.setBoolean(obj->IsSelected());
        return true;
    // The element's own matrix, without its tween. On an in-between frame it can therefore differ
    // from what x, scaleX or rotation report.
    case kMatrix: {
        MATRIX m;
        MatrixIdentity(&m);
        obj->GetMatrix(&m);
        JS::RootedObject out(call.cx);
        if (!JSUtility::MATRIXToJSObj(call.cx, m, &out))
            return false;
        value.setObject(*out);
        return true;
    }
    case kDepth: return GetDepth(obj, JSUtility::GetSketchView(doc), value);
    case kLayer: {
        // An element outside a layer, or a layer that gets no script object, makes the read fail.
        CPicLayer* layer = obj->OwnerLayer();
        JSObject* layerObj = layer ? JSInterp::PicObjToJSObject(layer, doc) : nullptr;
        if (!layerObj)
            return false;
        value.setObject(*layerObj);
        return true;
    }
    case kTransformationPoint: {
        // This point is in the element's own coordinates, as Pivot shows by mapping it through the
        // matrix; transformX and transformY report a point in the parent's.
        SPOINT point{0, 0};
        obj->GetXformCenter(&point);
        JS::RootedObject out(call.cx);
        if (!JSUtility::SPOINTToJSObj(call.cx, point, &out))
            return false;
        value.setObject(*out);
        return true;
    }
    case kObjectSpaceBounds: {
        CPicBounds bounds;
        obj->GetRawBounds(&bounds);
        JS::RootedObject out(call.cx);
        if (!JSUtility::SRECTToJSObj(call.cx, bounds.m_rect, &out))
            return false;
        value.setObject(*out);
        return true;
    }
    default: return GetPlacement(call, obj, doc, tinyid, value);
    }
}

// A twip count from a pixel value: truncated toward zero; false past what a
// coordinate holds.
bool TwipsOf(double twips, SCOORD& out)
{
    // Fractions of a twip are dropped: 20.4 gives 20 and -20.4 gives -20. The range is checked
    // before the cast, since converting an oversized double is undefined, and the finite test
    // catches NaN.
    const double t = std::trunc(twips);
    if (!std::isfinite(t) || t < -2147483647.0 || t > 2147483647.0)
        return false;
    out = static_cast<SCOORD>(t);
    return true;
}

// A 16.16 value from a number: the product taken in single precision, as
// the decomposition reads it; false when it does not fit.
bool FixedOf(double value, SFIXED& out)
{
    // 0.5 gives 32768, and 0.1 gives 6553 because the fraction is cut off, so it reads back
    // slightly smaller. Magnitudes of 32768 and above don't fit.
    const float product = static_cast<float>(value) * 65536.0f;
    if (!std::isfinite(product) || std::fabs(static_cast<double>(product)) >= 2147483647.0)
        return false;
    out = static_cast<SFIXED>(std::trunc(static_cast<double>(product)));
    return true;
}

int32_t RoundProduct(int64_t product)
{
    // Adding half a unit before the shift rounds to the nearest value. With 1.5 and 0.5 in 16.16,
    // 98304 * 32768 comes back as 49152, which is 0.75. The product needs 64 bits; the result is
    // in the second factor's format when the first is 16.16.
    return static_cast<int32_t>((product + 0x8000) >> 16);
}

// A keyframe's own drawing moves its edges (a frame keeps no placement of
// its own, and its objects stay where they are); any other element is
// transformed as a whole.
void TransformElement(CPicObj* obj, MATRIX* t)
{
    if (!IsFramesOwnShape(obj)) {
        obj->Transform(t, false, false, false);
        return;
    }
    auto* drawing = static_cast<CPicShape*>(obj);
    // Saved before ShapeTransform, which rewrites the edges in place. ShapeChanged and Invalidate
    // follow once the new edges are there.
    drawing->SaveUndo();
    ShapeTransform(&drawing->shape, t, true);
    drawing->ShapeChanged();
    drawing->Invalidate(1);
}

// Goes through TransformElement, so a frame's own drawing moves by its edges here as well.
void Translate(CPicObj* obj, SCOORD dx, SCOORD dy)
{
    MATRIX t;
    MatrixIdentity(&t);
    t.tx = dx;
    t.ty = dy;
    TransformElement(obj, &t);
}

// The point scaling turns about, in the parent's coordinates.
SPOINT Pivot(CPicObj* obj, const SRECT& bounds, bool inSpan)
{
    SPOINT pivot;
    // An element without a transformation point turns about the centre of its bounds.
    if (!obj->HasCenter()) {
        RectGetPoint(&bounds, 8, &pivot);
        return pivot;
    }
    SPOINT own{0, 0};
    obj->GetXformCenter(&own);
    MATRIX m;
    MatrixIdentity(&m);
    obj->GetMatrix(&m);
    // Takes the matrix with the same arguments as SetPlacement does, so the pivot and the change
    // made around it refer to the same placement.
    if (inSpan)
        obj->GetAnimationXFormMatrix(&m, 0, true, true);
    MatrixTransformPoint(&m, &own, &pivot);
    return pivot;
}

// Turns the requested value into a transform on top of the element's present placement, never into
// an absolute matrix, and applies it through TransformElement. That way elements and a frame's own
// drawing share one path. Strings, NaN and infinities are refused before anything changes.
bool SetPlacement(ScriptCall& call, CPicObj* obj, int tinyid, JS::HandleValue value)
{
    if (!value.isNumber())
        return jstimelineclasses::ReportBadValue(call.cx, call.name);
    const double number = value.toNumber();
    if (!std::isfinite(number))
        return jstimelineclasses::ReportBadValue(call.cx, call.name);
    const bool inSpan = obj->BelongsToNewAnimationSpan();
    const SRECT bounds = ParentBounds(obj);
    switch (tinyid) {
    case kWidth:
    case kHeight: {
        const double extent =
            RectIsEmpty(&bounds) ? 0 : (tinyid == kWidth ? double(bounds.xmax) - bounds.xmin : double(bounds.ymax) - bounds.ymin);
        // An empty or flat element has no extent to divide by, so no factor could give it the
        // requested size.
        if (extent <= 0)
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        // For an element 2000 twips wide, a width of 150 pixels gives 3000 / 2000 = 1.5, or 98304.
        // The limits are tested while the factor is still a double, because the cast is undefined
        // beyond them.
        const double factor = std::trunc(number * 20.0 / extent * 65536.0);
        if (!(factor > -2147483647.0 && factor < 2147483647.0))
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        const SFIXED f = static_cast<SFIXED>(factor);
        const SPOINT pivot = Pivot(obj, bounds, inSpan);
        MATRIX t;
        MatrixIdentity(&t);
        // Moves the pivot to the origin, scales one axis there and moves back, so the pivot stays
        // put. Scaling without the two moves would shift the element as well.
        MatrixTranslate(&t, -pivot.x, -pivot.y);
        MatrixScale(&t, tinyid == kWidth ? f : 65536, tinyid == kWidth ? 65536 : f);
        MatrixTranslate(&t, pivot.x, pivot.y);
        TransformElement(obj, &t);
        return true;
    }
    case kX:
    case kY:
    case kTransformX:
    case kTransformY: {
        MATRIX m;
        MatrixIdentity(&m);
        obj->GetMatrix(&m);
        if (inSpan)
            obj->GetAnimationXFormMatrix(&m, 0, true, true);
        const double v = number * 20.0;
        double from = 0;
        // The starting value follows the same choice of reference point as GetPlacement: bounds
        // for text, centre for a shape, otherwise the translation, or the element's centre for
        // transformX and transformY.
        if (tinyid == kX || tinyid == kY) {
            ShapeCentreAsTranslation(obj, m);
            const bool text = obj->IsPicText() && !RectIsEmpty(&bounds);
            from = tinyid == kX ? (text ? bounds.xmin : m.tx) : (text ? bounds.ymin : m.ty);
        } else {
            SPOINT c{0, 0};
            obj->GetCenter(&c);
            from = tinyid == kTransformX ? c.x : c.y;
        }
        // Moves by the difference: from 400 twips to 25.5 pixels is 510 - 400 = 110 twips. Too
        // large a distance is refused before the element is touched.
        SCOORD delta = 0;
        if (!TwipsOf(v - from, delta))
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        if (tinyid == kX || tinyid == kTransformX)
            Translate(obj, delta, 0);
        else
            Translate(obj, 0, delta);
        return true;
    }
    default: {
        SFIXED f = 0;
        if (!FixedOf(number, f))
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        // Remembered before the change, because the new matrix is built without a translation and
        // the element has to be brought back to this point at the end.
        SPOINT c1{0, 0};
        obj->GetCenter(&c1);
        MATRIX m;
        MatrixIdentity(&m);
        Decomposed d;
        // An element without a matrix starts from the identity, so the value acts on the drawing
        // as it stands: a scaleX of 2 doubles it each time it is set.
        if (obj->GetMatrix(&m)) {
            if (inSpan) {
                obj->GetAnimationXFormMatrix(&m, 0, true, true);
                obj->GetAnimationCenterPoint(c1, 0, true);
            }
            d = Decompose(m);
        } else {
            MatrixIdentity(&m);
        }
        // One part is replaced and the others keep their decomposed values. A rotation sets both
        // angles, which removes any skew.
        switch (tinyid) {
        case kScaleX: d.sx = f; break;
        case kScaleY: d.sy = f; break;
        case kSkewX: d.ry = f; break;
        case kSkewY: d.rx = f; break;
        case kRotation: d.rx = d.ry = f; break;
        default: return true;
        }
        MATRIX n;
        // Rebuilds the matrix from its parts: a and b are the x axis at angle rx, c and d the y
        // axis at angle ry. At scale 1 and angle 30, a is the cosine, b the sine, c the negative
        // sine and d the cosine.
        n.a = RoundProduct(int64_t{d.sx} * _QXCos(d.rx));
        n.b = RoundProduct(int64_t{d.sx} * _FPSin(d.rx));
        n.c = -RoundProduct(int64_t{d.sy} * _FPSin(d.ry));
        n.d = RoundProduct(int64_t{d.sy} * _QXCos(d.ry));
        n.tx = n.ty = 0;
        // A zero here is replaced by 6, about 0.0001 in 16.16. With scaleX 0 both a and b would
        // vanish, and the next write could not invert the matrix; the small value keeps it
        // invertible.
        if (n.a == 0)
            n.a = 6;
        if (n.d == 0)
            n.d = 6;
        MATRIX inverse;
        // The element applies t after its present matrix m, so t is the inverse of m followed by
        // n. The old matrix cancels out and n is what remains.
        MatrixInvert(&m, &inverse);
        MATRIX t;
        MatrixConcat(&inverse, &n, &t);
        TransformElement(obj, &t);
        // The centre is read again after the transform, by the same span rule as c1. Moving by c1
        // - c2 puts it back, so scaling and turning happen about that point.
        SPOINT c2{0, 0};
        if (inSpan)
            obj->GetAnimationCenterPoint(c2, 0, true);
        else
            obj->GetCenter(&c2);
        Translate(obj, c1.x - c2.x, c1.y - c2.y);
        return true;
    }
    }
}

void MarkModified(CPicObj* obj)
{
    // An element without an owner document is skipped.
    if (CSketchDoc* owner = obj->OwnerDoc())
        owner->SetModifiedFlag(true, true);
}

// Conversion failures return before the model is changed or marked modified. Cases that end in
// break go on to MarkModified, including writes that turn out to have no effect.
bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicObj* obj = JSInterp::JSObjectToPicObj(call.obj);
    if (!doc || !obj) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    switch (tinyid) {
    case kName:
        // A name given to an element that can't carry one is ignored without an error.
        if (obj->CanHaveInstanceName()) {
            CString name;
            if (!JSUtility::JSValToCString(call.cx, value, name))
                return jstimelineclasses::ReportBadValue(call.cx, call.name);
            obj->SetPIInstanceName(name);
        }
        break;
    // Follows script truth rules and so accepts each type: the string "false" locks the element,
    // while 0 and an empty string unlock it.
    case kLocked: obj->Lock(JS::ToBoolean(value), false); break;
    case kSelected:
        // A frame's drawing is selected or cleared as a whole, though reading needs just one
        // selected part to give true.
        if (IsFramesOwnShape(obj))
            ShapeSelectAll(&static_cast<CPicShape*>(obj)->shape, JS::ToBoolean(value) ? 1 : 0);
        else
            obj->Select(JS::ToBoolean(value), false);
        break;
    case kTransformationPoint: {
        JS::RootedObject pointObj(call.cx);
        // ReadArgs takes an argument array, so the value is copied into a local that serves as an
        // array of one. Its errors carry the name of the matching method.
        JS::Value arg = value;
        if (!JSUtility::ReadArgs(call.cx, 1, &arg, u"setTransformationPoint", u"%TP", pointObj))
            return false;
        SPOINT point{0, 0};
        if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, point))
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        obj->SetXformCenter(&point);
        break;
    }
    case kMatrix: {
        // A value that is no object is ignored without an error; an object that can't be read as a
        // matrix is reported.
        if (!value.isObject())
            break;
        JS::RootedObject matrixObj(call.cx, &value.toObject());
        MATRIX m;
        if (!JSUtility::JSObjToMATRIX(call.cx, matrixObj, m))
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        // A keyframe's own drawing keeps no placement (none is saved): the
        // matrix is applied to its edges.
        if (IsFramesOwnShape(obj))
            TransformElement(obj, &m);
        else
            SetPicObjMatrix(obj, m);
        if (obj->IsPicShape())
            static_cast<CPicShape*>(obj)->ShapeChanged();
        obj->Invalidate(1);
        if (CSketchView* view = JSUtility::GetSketchView(doc))
            view->InvalidateDocRect(nullptr, false, false);
        break;
    }
    case kWidth:
    case kHeight:
    case kX:
    case kY:
    case kTransformX:
    case kTransformY:
    case kScaleX:
    case kScaleY:
    case kSkewX:
    case kSkewY:
    case kRotation:
        if (!SetPlacement(call, obj, tinyid, value))
            return false;
        break;
    // Ids without a case, such as those of the read-only rows, change nothing here.
    default: break;
    }
    MarkModified(obj);
    return true;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

// ----- The element kinds.

struct Kind {
    const char* name;
    const char* parent;
    const char16_t* elementType;  // null: inherited
    // The address of this member identifies the kind, since KindOf compares class pointers.
    // Entries must therefore stay in s_kinds and not be used through copies.
    JSClass cls;
};

// The order matters in two ways. A parent must precede its children, because InitElementClasses
// looks up the parent's constructor when it registers a child. The position is also the index used
// by s_kindConstructors and the accept functions in KindSpec.
Kind s_kinds[] = {
    {"Shape", "Element", u"shape", {"Shape", kClassFlags, nullptr}},
    {"Text", "Element", u"text", {"Text", kClassFlags, nullptr}},
    {"ASElement", "Element", u"veldsparText", {"ASElement", kClassFlags, nullptr}},
    {"Instance", "Element", u"instance", {"Instance", kClassFlags, nullptr}},
    {"Bitmap", "Instance", nullptr, {"Bitmap", kClassFlags, nullptr}},
    {"Video", "Instance", nullptr, {"Video", kClassFlags, nullptr}},
    {"CompiledClipInstance", "Instance", nullptr, {"CompiledClipInstance", kClassFlags, nullptr}},
    {"SymbolInstance", "Instance", nullptr, {"SymbolInstance", kClassFlags, nullptr}},
    {"ComponentInstance", "SymbolInstance", nullptr, {"ComponentInstance", kClassFlags, nullptr}},
};
constexpr int kKindCount = static_cast<int>(sizeof s_kinds / sizeof s_kinds[0]);

// Null for a plain Element too, because s_class is not in the table.
const Kind* KindOf(const JSClass* cls)
{
    for (const Kind& kind : s_kinds)
        if (&kind.cls == cls)
            return &kind;
    return nullptr;
}

// Whether the class descends from the kind named `ancestor`.
bool DescendsFrom(const JSClass* cls, const char* ancestor)
{
    // Climbs by parent name: ComponentInstance passes SymbolInstance, then Instance, then Element.
    // "Element" has no entry, so parent stays null there and the loop ends. A kind does not count
    // as its own descendant.
    for (const Kind* kind = KindOf(cls); kind;) {
        if (std::strcmp(kind->parent, ancestor) == 0)
            return true;
        const Kind* parent = nullptr;
        for (const Kind& k : s_kinds)
            if (std::strcmp(k.name, kind->parent) == 0)
                parent = &k;
        kind = parent;
    }
    return false;
}

bool AcceptsElementKind(const JSClass* cls)
{
    // True for the kinds in the table but not for Element's own class.
    return KindOf(cls) != nullptr;
}

// A template because the class spec stores a plain function pointer, which can't carry the index
// at run time.
template <int Index>
bool AcceptsKindBelow(const JSClass* cls)
{
    return DescendsFrom(cls, s_kinds[Index].name);
}

// The id is ignored: elementType is the one row in s_kindProps, so there is nothing to tell apart.
bool GetKindProperty(ScriptCall& call, int, JS::MutableHandleValue value)
{
    if (!JSInterp::JSObjectToPicObj(call.obj) || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // The element type of the nearest kind that names one.
    const Kind* kind = KindOf(JS::GetClass(call.obj));
    // Bitmap names no type, so the search moves to Instance and answers "instance". If no kind in
    // the chain names one, the result is an empty string.
    while (kind && !kind->elementType) {
        const Kind* parent = nullptr;
        for (const Kind& k : s_kinds)
            if (std::strcmp(k.name, kind->parent) == 0)
                parent = &k;
        kind = parent;
    }
    JSString* str = JSUtility::NewString(call.cx, CString(kind ? kind->elementType : u""));
    if (!str)
        return false;
    value.setString(str);
    return true;
}

const JSPropertyExtraSpec s_kindProps[] = {
    {"elementType", 0, jsreflection::kEnumerate | jsreflection::kReadOnly, "String"},
    {nullptr, 0, 0, ""},
};
// Tables end with a row whose name is null, so an empty table still needs that row.
const JSPropertyExtraSpec s_noProps[] = {{nullptr, 0, 0, ""}};
const JSFunctionExtraSpec s_noMethods[] = {{nullptr, nullptr, 0, "", ""}};

// `new Shape()` and the like: an object with no element behind it.
template <int Index>
bool KindConstructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_kinds[Index].cls);
}

// Entry i must construct s_kinds[i], since InitElementClasses pairs the two by index. A kind added
// there needs an entry here and in accepts below.
constexpr JSNative s_kindConstructors[] = {
    KindConstructor<0>, KindConstructor<1>, KindConstructor<2>, KindConstructor<3>, KindConstructor<4>,
    KindConstructor<5>, KindConstructor<6>, KindConstructor<7>, KindConstructor<8>,
};

bool AliveElement(JSObject* obj)
{
    return jstimelineclasses::IsAlive(obj);
}

// The rows and hooks of the kinds that have members of their own.
const ScriptClassSpec* OwnMembers(const char* name)
{
    // The names must match s_kinds exactly. One that doesn't gets null, and KindSpec then quietly
    // uses the default rows.
    if (std::strcmp(name, "Instance") == 0)
        return &JSObjInstance::Members();
    if (std::strcmp(name, "Bitmap") == 0)
        return &JSObjBitmap::Members();
    if (std::strcmp(name, "SymbolInstance") == 0)
        return &JSObjSymbol::Members();
    if (std::strcmp(name, "Text") == 0)
        return &JSObjText::Members();
    if (std::strcmp(name, "Shape") == 0)
        return &JSObjShape::Members();
    if (std::strcmp(name, "Video") == 0)
        return &JSObjVideo::Members();
    if (std::strcmp(name, "ASElement") == 0)
        return &JSObjASObj::Members();
    if (std::strcmp(name, "ComponentInstance") == 0)
        return &JSObjComponent::Members();
    if (std::strcmp(name, "CompiledClipInstance") == 0)
        return &JSObjSwfSymbol::Members();
    return nullptr;
}

const ScriptClassSpec& KindSpec(int index)
{
    using Accept = bool (*)(const JSClass*);
    static const Accept accepts[kKindCount] = {
        AcceptsKindBelow<0>, AcceptsKindBelow<1>, AcceptsKindBelow<2>, AcceptsKindBelow<3>, AcceptsKindBelow<4>,
        AcceptsKindBelow<5>, AcceptsKindBelow<6>, AcceptsKindBelow<7>, AcceptsKindBelow<8>,
    };
    // Built once, on the first call. The array is static inside the lambda, so the references
    // KindSpec returns stay valid after it.
    static const ScriptClassSpec* specs = [] {
        static ScriptClassSpec made[kKindCount];
        // Each spec starts with the default rows and no setter. Where OwnMembers has a spec, its
        // rows, methods and property hooks are copied, but the class, the alive test and the
        // accept test remain those of this file.
        for (int i = 0; i < kKindCount; ++i) {
            made[i] = ScriptClassSpec{&s_kinds[i].cls, s_kinds[i].elementType ? s_kindProps : s_noProps, s_noMethods,
                                      GetKindProperty, nullptr, AliveElement, accepts[i]};
            // A kind with members of its own takes its rows and hooks.
            if (const ScriptClassSpec* own = OwnMembers(s_kinds[i].name))
                made[i] = ScriptClassSpec{&s_kinds[i].cls, own->props,       own->methods,      own->getProperty,
                                          own->setProperty, AliveElement, accepts[i]};
        }
        return made;
    }();
    return specs[index];
}

}  // namespace

// Writable rows have no flag of their own; they simply lack kReadOnly.
constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

// The size comes from propsNum, which must leave room for the closing null row as well as the
// properties.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"name", kName, kRW, "String"},
    {"elementType", kElementType, kRO, "String"},
    {"left", kLeft, kRO, "Number"},
    {"top", kTop, kRO, "Number"},
    {"width", kWidth, kRW, "Number"},
    {"height", kHeight, kRW, "Number"},
    {"locked", kLocked, kRW, "Boolean"},
    {"matrix", kMatrix, kRW, "Object"},
    {"depth", kDepth, kRO, "int"},
    {"layer", kLayer, kRO, "Object"},
    {"selected", kSelected, kRW, "Boolean"},
    {"x", kX, kRW, "Number"},
    {"y", kY, kRW, "Number"},
    {"transformX", kTransformX, kRW, "Number"},
    {"transformY", kTransformY, kRW, "Number"},
    {"scaleX", kScaleX, kRW, "Number"},
    {"scaleY", kScaleY, kRW, "Number"},
    {"skewX", kSkewX, kRW, "Number"},
    {"skewY", kSkewY, kRW, "Number"},
    {"rotation", kRotation, kRW, "Number"},
    {"transformationPoint", kTransformationPoint, kRW, "Object"},
    {"objectSpaceBounds", kObjectSpaceBounds, kRO, "Object"},
    {nullptr, 0, 0, ""},
};

// The persistent data and transformation point methods are in
// JSObjElementData.cpp, the filter methods in JSObjElementFilters.cpp.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"setPersistentData", SetPersistentData, 3, "void", "name:String type:String value:Object"},
    {"getPersistentData", GetPersistentData, 1, "int", "name:String"},
    {"hasPersistentData", HasPersistentData, 1, "Boolean", "name:String"},
    {"removePersistentData", RemovePersistentData, 1, "Boolean", "name:String"},
    {"getPersistentDataNames", GetPersistentDataNames, 0, "Array", ""},
    {"getPersistentDataType", GetPersistentDataType, 1, "String", "name:String"},
    {"setPublishPersistentData", SetPublishPersistentData, 3, "void", "name:String format:String value:Boolean"},
    {"getPublishPersistentData", GetPublishPersistentData, 2, "Boolean", "name:String format:String"},
    {"getTransformationPoint", GetTransformationPoint, 0, "Object", ""},
    {"setTransformationPoint", SetTransformationPoint, 3, "void", "Object"},
    {"addFilter", AddFilter, 1, "Boolean", "newEffectName:String"},
    {"removeAllFilters", RemoveAllFilters, 0, "Boolean", ""},
    {"removeFilter", RemoveFilter, 1, "Boolean", "effectIdx:int"},
    {"getFilters", GetFilters, 0, "Array", ""},
    {"setFilters", SetFilters, 1, "Boolean", "filter:Object"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    // Created on first use and kept, so the reference stays valid. AcceptsElementKind lets objects
    // of the kinds beneath pass as Elements.
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty, AliveElement,
                                      AcceptsElementKind};
    return spec;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

bool InitElementClasses(JSContext* cx, JS::HandleObject window)
{
    // Element has to exist first, since several kinds look up its constructor on the window below.
    // It has no script parent class, hence the null prototype.
    JS::RootedObject elementProto(cx, InitClass(cx, window, nullptr));
    if (!elementProto)
        return false;
    for (int i = 0; i < kKindCount; ++i) {
        JS::RootedValue ctor(cx);
        // Finds the parent by name on the window and takes its constructor's prototype, so a child
        // inherits the parent's members. A parent not yet registered yields no object here and
        // stops the whole setup.
        if (!JS_GetProperty(cx, window, s_kinds[i].parent, &ctor) || !ctor.isObject())
            return false;
        JS::RootedObject ctorObj(cx, &ctor.toObject());
        JS::RootedValue parentProto(cx);
        if (!JS_GetProperty(cx, ctorObj, "prototype", &parentProto) || !parentProto.isObject())
            return false;
        JS::RootedObject parent(cx, &parentProto.toObject());
        if (!jsbinding::InitScriptClass(cx, window, parent, KindSpec(i), s_kindConstructors[i]))
            return false;
    }
    return true;
}

// Knows only the kinds beneath Element; "Element" itself and unknown names give null. The match is
// case-sensitive.
const JSClass* KindClass(const char* className)
{
    for (const Kind& kind : s_kinds)
        if (std::strcmp(kind.name, className) == 0)
            return &kind.cls;
    return nullptr;
}

}  // namespace JSObjElement
