// The reading handler: shapes, drawing objects, groups, oval and rectangle
// primitives, their numbered fill and stroke styles and their edges,
// collected in a scratch area and handed to the shape model at the end of
// each shape; and the leaf events addMatrix and addPoint.
#include "XKSBinding/KestoXKS.h"

#include "ColorManagement/ColorDef.h"
#include "ColorManagement/ColorList.h"
#include "Geometry/ShapeStyle.h"
#include "Geometry/ShapeXKS.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/KestoXKS_p.h"
#include "ObjectStore/DocumentModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// The shape scratch: style tables by index (index 0 unused), edges and
// cubic curves in arrival order, and where the fill events go.
struct XKSShapeData {
    // Slots run from 0 to 32766. Both tables are allocated at this size once, with the scratch, so
    // an index is a direct subscript and the tables don't grow while a shape is read.
    static constexpr int kTableSize = 32767;
    std::vector<SHAPE_FILL*> fills = std::vector<SHAPE_FILL*>(kTableSize, nullptr);
    std::vector<SHAPE_LINE*> lines = std::vector<SHAPE_LINE*>(kTableSize, nullptr);
    std::vector<XKS_EDGE> edges;
    std::vector<XKS_CUBIC_CURVE> cubics;
    // The indices the next fill and stroke events write to. The edge indices below are separate,
    // because an edge names the styles it uses and not the one being defined.
    uint16_t fillIndex = 0, strokeIndex = 0;
    uint16_t edgeStroke = 0, edgeFill0 = 0, edgeFill1 = 0;
    // The pen position: where the next line or quad edge starts.
    SPOINT point{0, 0};
    // While inStroke is set, fill events write to the open line's own fill instead of the fill
    // table. While inFill is set, gradient entries and matrices belong to the fill being read.
    bool inStroke = false;
    bool inFill = false;
    // The gradient being collected.
    int16_t focal = 0;
    uint8_t flags = 0;
    uint8_t count = 0;
    uint8_t ratios[16] = {};
    SRGB colours[15] = {};
    // Counted by AcquireShapeData and ReleaseShapeData. Scratch() can create the area without
    // counting a user.
    int users = 0;
    // Every record in the tables lies at or below these indices, so that
    // clearing walks only what a shape used, not the whole tables.
    uint16_t fillsUsed = 0, linesUsed = 0;

    ~XKSShapeData() { FreeRecords(); }

    // Takes ownership of the record. A style index given twice frees the earlier record, so the
    // last one wins, and the high-water mark rises so that FreeRecords will reach the slot.
    void SetFill(uint16_t index, SHAPE_FILL* fill)
    {
        delete fills[index];
        fills[index] = fill;
        fillsUsed = std::max(fillsUsed, index);
    }
    void SetLine(uint16_t index, SHAPE_LINE* line)
    {
        delete lines[index];
        lines[index] = line;
        linesUsed = std::max(linesUsed, index);
    }
    // The bounds are inclusive, so slot 0 is visited even when nothing was stored; deleting null
    // does nothing. Slots are set to null after the delete, because the tables live on for the
    // next shape and SetFill and SetLine delete whatever they find there.
    void FreeRecords()
    {
        for (uint16_t i = 0; i <= fillsUsed; ++i) {
            delete fills[i];
            fills[i] = nullptr;
        }
        for (uint16_t i = 0; i <= linesUsed; ++i) {
            delete lines[i];
            lines[i] = nullptr;
        }
        fillsUsed = linesUsed = 0;
    }
    // Records still in the tables are freed: a shape ended by a failure
    // leaves none behind.
    void Clear()
    {
        FreeRecords();
        edges.clear();
        cubics.clear();
    }
};

namespace {

// One scratch area for the whole process, shared by the handlers and by callers of
// GetXKSShapeData. Its contents belong to whichever shape is being read at the moment.
XKSShapeData* gShapeData = nullptr;

XKSShapeData& Scratch()
{
    if (!gShapeData)
        gShapeData = new XKSShapeData;
    return *gShapeData;
}

// Alpha from 0 to 1 becomes a byte, rounded to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives
// 255.5, cut to 255. An alpha that is not finite counts as opaque. Checking this before the clamp
// matters, since a NaN would pass through it and converting that to an integer is undefined.
SRGB Packed(const wadr::CKSColor& c, const wadr::CKSReal& alpha)
{
    SRGB s;
    const double a = alpha.toDouble();
    const double scaled = std::isfinite(a) ? std::clamp(a, 0.0, 1.0) * 255.0 + 0.5 : 255.0;
    s.rgb.alpha = static_cast<uint8_t>(scaled);
    s.rgb.red = static_cast<uint8_t>(c.m_red);
    s.rgb.green = static_cast<uint8_t>(c.m_green);
    s.rgb.blue = static_cast<uint8_t>(c.m_blue);
    return s;
}

// Scales a gradient position from 0..1 to 0..255 with the same rounding as Packed, but a value
// that is not finite falls to 0, the start of the gradient.
uint8_t Ratio(const wadr::CKSReal& ratio)
{
    const double r = ratio.toDouble();
    if (!std::isfinite(r))
        return 0;
    return static_cast<uint8_t>(std::clamp(r, 0.0, 1.0) * 255.0 + 0.5);
}

// Scales, then rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. The clamp to the
// 32-bit range comes before the cast, because converting a double that does not fit is undefined;
// huge values therefore saturate instead of wrapping.
int32_t RoundedFixed(double value, double scale)
{
    const double v = value * scale;
    if (!std::isfinite(v))
        return 0;
    const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// The four coefficients become 16.16 fixed point and the translation becomes twentieths of a
// pixel. A scale of 1.5 is stored as 98304, and a tx of 10.25 as 205.
MATRIX ConvertMatrix(const wadr::CKSMatrix& in)
{
    MATRIX m;
    m.a = RoundedFixed(in.m_a.toDouble(), 65536.0);
    m.b = RoundedFixed(in.m_b.toDouble(), 65536.0);
    m.c = RoundedFixed(in.m_c.toDouble(), 65536.0);
    m.d = RoundedFixed(in.m_d.toDouble(), 65536.0);
    m.tx = RoundedFixed(in.m_tx.toDouble(), 20.0);
    m.ty = RoundedFixed(in.m_ty.toDouble(), 20.0);
    return m;
}

// Pixels of a dash or dot spacing to twips, half a hundredth added away
// from zero.
int16_t SpacingTwips(double v)
{
    // The small addition keeps a value just under a whole twip from being cut down by the cast:
    // 5.999 gives 6.004 * 20 = 120.08, so 120, where plain truncation would give 119. The clamp
    // keeps the result within 16 bits.
    if (!std::isfinite(v))
        return 0;
    const double t = v >= 0 ? (v + 0.005) * 20.0 : (v - 0.005) * 20.0;
    return static_cast<int16_t>(std::clamp(t, -32768.0, 32767.0));
}

// A value outside the range becomes 0 and is not moved to the nearest bound: with the range 1 to
// 6, a 7 is stored as 0.
int16_t Kept(int v, int lo, int hi)
{
    return static_cast<int16_t>(v >= lo && v <= hi ? v : 0);
}

// Guards the style tables against a subscript taken from the document. Index 0 is refused because
// slot 0 stands for no style.
bool ValidIndex(unsigned index)
{
    return index >= 1 && index <= unsigned(shapeXKSMaxStyles);
}

}  // namespace

// Null until something has needed the scratch, and null again after the last release. Unlike
// Scratch(), this does not create it.
XKSShapeData* GetXKSShapeData()
{
    return gShapeData;
}

namespace xksread {

// Counts a user and empties the area, so that records, edges and flags left by an earlier read do
// not leak into the next one. Each call needs a matching ReleaseShapeData.
void AcquireShapeData()
{
    XKSShapeData& s = Scratch();
    ++s.users;
    s.Clear();
    s.inFill = s.inStroke = false;
}

void ReleaseShapeData()
{
    if (!gShapeData)
        return;
    // The last user frees the area, and its destructor frees the records still in the tables. The
    // test is <= 0 so that an area Scratch() made without a counted user is freed too.
    if (--gShapeData->users <= 0) {
        delete gShapeData;
        gShapeData = nullptr;
    }
}

}  // namespace xksread

// ---------------------------------------------------------------------------
// Shapes, drawing objects and groups

wadr::QELTErrorPtr CKestoXKSHandler::PushShapeObject(CPicObj* object, bool ok)
{
    if (!ok) {
        delete object;
        return Warning();
    }
    m_objectStack.push_back(object);
    return nullptr;
}

// Chooses where the coming styles and edges will go: a new shape, or the current frame itself when
// the shape is loose content of a layer. The style indices and open flags are reset first, so that
// nothing carries over from the previous shape even if this one is refused.
wadr::QELTErrorPtr CKestoXKSHandler::startDOMShape(const wadr::CXKElementAttrs& a, bool drawingObject, bool notGroup)
{
    XKSShapeData& s = Scratch();
    s.inStroke = s.inFill = false;
    s.fillIndex = s.strokeIndex = s.edgeStroke = s.edgeFill0 = s.edgeFill1 = 0;
    // The marker on the stack means that the enclosing element is being skipped, so no object is
    // made for what it contains.
    if (!m_objectStack.empty() && m_objectStack.back() == kSkipObject) {
        s.Clear();
        return Warning();
    }
    CPicObj* top = TopObject();
    CPicShape* shape = nullptr;
    bool made = false;
    // Inside another shape that is not a frame, or for a drawing object, the content needs an
    // object of its own. Drawing objects are the one case that does not get the floater flag.
    if ((top && top->IsPicShape() && !top->IsPicFrame()) || drawingObject) {
        shape = new CPicShape(false);
        shape->SetFloater(!drawingObject);
        made = true;
    } else if (notGroup) {
        shape = new CPicShape(false);
        shape->SetFloater(true);
        made = true;
    } else if (m_pCurrentFrame) {
        // The frame is itself a shape, so loose drawing goes straight into it. As made stays
        // false, the frame is neither pushed nor, on a failed read, deleted here.
        shape = m_pCurrentFrame;
    }
    if (!shape) {
        s.Clear();
        return Warning();
    }
    // An object on a locked layer must not come in selected, whatever the document says.
    const bool selected = a.m_selected && (!m_pCurrentLayer || !m_pCurrentLayer->IsLayerLocked());
    const bool ok = shape->ReadXKS(a.m_name, a.m_locked, selected, a.m_secondLock, a.m_cacheAsBitmap, a.m_uniqueId,
                                   drawingObject);
    QELTErrorPtr result = nullptr;
    if (made)
        result = PushShapeObject(shape, ok);
    else if (!ok)
        result = Warning();
    s.Clear();
    return result;
}

// Hands the collected styles and edges to the shape on top of the stack, then passes the shape to
// its parent. A failure in one of the three restore calls does not stop the others: the shape is
// kept with what could be restored, and a warning is returned.
wadr::QELTErrorPtr CKestoXKSHandler::endDOMShape()
{
    XKSShapeData& s = Scratch();
    CPicObj* top = TopObject();
    if (!top || !top->IsPicShape()) {
        s.Clear();
        return Warning();
    }
    auto* shape = static_cast<CPicShape*>(top);
    int failures = 0;
    failures += FillsRestoreXKS(&shape->shape, 6, s.fills.data()) != 0;
    failures += LinesRestoreXKS(&shape->shape, 6, s.lines.data()) != 0;
    // The shape keeps its edges newest first; given the other way round they
    // are written again in the order they were read.
    std::reverse(s.edges.begin(), s.edges.end());
    failures += EdgesRestoreXKS(&shape->shape, 6, s.edges, s.cubics, false) != 0;
    // Bounds worked out before the edges arrived no longer hold, so they must be computed again
    // when next needed.
    shape->boundsValid = false;
    s.Clear();
    // A frame stays on the stack, because more of its elements may follow. Any other shape is
    // finished here and passes to its parent, or is deleted when there is none to own it.
    if (!shape->IsPicFrame() && shape != m_pCurrentFrame) {
        m_objectStack.pop_back();
        CPicObj* parent = TopObject();
        if (parent)
            parent->AddChild(shape, CPicObj::kLast, nullptr);
        else
            delete shape;
    }
    return failures ? Warning() : nullptr;
}

// A group is also a CPicShape, one that receives children instead of edges. The scratch is left
// alone, since the shapes inside the group prepare it themselves.
wadr::QELTErrorPtr CKestoXKSHandler::startDOMGroup(const wadr::CXKElementAttrs& a)
{
    if (!m_objectStack.empty() && m_objectStack.back() == kSkipObject)
        return Warning();
    auto* group = new CPicShape(false);
    const bool selected = a.m_selected && (!m_pCurrentLayer || !m_pCurrentLayer->IsLayerLocked());
    const bool ok = group->ReadXKS(a.m_name, a.m_locked, selected, a.m_secondLock, a.m_cacheAsBitmap, a.m_uniqueId,
                                   false);
    return PushShapeObject(group, ok);
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMGroup()
{
    CPicObj* top = TopObject();
    // A frame must not be popped as if it were a group, and a group needs at least one more stack
    // entry below it to be added to.
    if (!top || !top->IsPicShape() || top->IsPicFrame() || m_objectStack.size() < 2)
        return Warning();
    m_objectStack.pop_back();
    CPicObj* parent = TopObject();
    if (!parent) {
        delete top;
        return Warning();
    }
    parent->AddChild(top, CPicObj::kLast, nullptr);
    // Merging waits for the end event, when the children have all been added by their own end
    // events.
    static_cast<CPicShape*>(top)->MergeChildren(true);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Primitives

wadr::QELTErrorPtr CKestoXKSHandler::startDOMOvalObject(const wadr::CKSReal& w, const wadr::CKSReal& h,
                                                        const wadr::CKSReal& x, const wadr::CKSReal& y,
                                                        const wadr::CXKElementAttrs& a, bool closePath,
                                                        const wadr::CKSReal& start, const wadr::CKSReal& end,
                                                        const wadr::CKSReal& inner)
{
    XKSShapeData& s = Scratch();
    // A primitive has one fill and one stroke and no numbered styles, so both go to slot 1.
    // EndPrimitive picks them up from the same slots.
    s.fillIndex = s.strokeIndex = 1;
    if (!m_objectStack.empty() && m_objectStack.back() == kSkipObject)
        return Warning();
    auto* oval = new CPicOval;
    const bool ok = oval->ReadXKS(w.toDouble(), h.toDouble(), x.toDouble(), y.toDouble(), a, closePath,
                                  static_cast<float>(start.toDouble()), static_cast<float>(end.toDouble()),
                                  static_cast<float>(inner.toDouble()));
    return PushShapeObject(oval, ok);
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMRectangleObject(const wadr::CKSReal& w, const wadr::CKSReal& h,
                                                             const wadr::CKSReal& x, const wadr::CKSReal& y,
                                                             const wadr::CXKElementAttrs& a, bool flag,
                                                             const wadr::CKSReal& r1, const wadr::CKSReal& r2,
                                                             const wadr::CKSReal& r3, const wadr::CKSReal& r4)
{
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones. No object is pushed, and the flag tells endDOMRectangleObject to leave the stack
    // alone; without it, that event would take whatever object is on top for its rectangle.
    if (!(w.toDouble() > 0) || !(h.toDouble() > 0)) {
        m_bBadRectangle = true;
        return nullptr;
    }
    XKSShapeData& s = Scratch();
    s.fillIndex = s.strokeIndex = 1;
    if (!m_objectStack.empty() && m_objectStack.back() == kSkipObject)
        return Warning();
    auto* rect = new CPicRect;
    const bool ok = rect->ReadXKS(w.toDouble(), h.toDouble(), x.toDouble(), y.toDouble(), a, flag, r1.toDouble(),
                                  r2.toDouble(), r3.toDouble(), r4.toDouble());
    return PushShapeObject(rect, ok);
}

// Finishes an oval or rectangle once its fill and stroke have been read. The type check comes
// before the pop, so an end event that does not match the top object leaves the stack as it was.
wadr::QELTErrorPtr CKestoXKSHandler::EndPrimitive(bool rectangle)
{
    XKSShapeData& s = Scratch();
    CPicObj* top = TopObject();
    if (!top || !(rectangle ? top->IsPicRect() : top->IsPicOval()))
        return Warning();
    m_objectStack.pop_back();
    CPicObj* parent = TopObject();
    // Either may be null when the primitive had no fill or no stroke.
    SHAPE_FILL* fill = s.fills[s.fillIndex];
    SHAPE_LINE* line = s.lines[s.strokeIndex];
    // The parent goes into the call, and there is no AddChild here as there is for shapes. The
    // object is deleted below when the call fails.
    const bool ok = rectangle ? static_cast<CPicRect*>(top)->ReadXKS2(this, parent, fill, line)
                              : static_cast<CPicOval*>(top)->ReadXKS2(this, parent, fill, line);
    // The two records are freed here, so their slots must be set to null as well; otherwise the
    // next SetFill, SetLine or FreeRecords would free them a second time.
    delete line;
    delete fill;
    s.lines[s.strokeIndex] = nullptr;
    s.fills[s.fillIndex] = nullptr;
    if (!ok) {
        delete top;
        return Warning();
    }
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMOvalObject()
{
    return EndPrimitive(false);
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMRectangleObject()
{
    // Matches the start event that pushed nothing. The flag is cleared so that it covers just that
    // one rectangle.
    if (m_bBadRectangle) {
        m_bBadRectangle = false;
        return nullptr;
    }
    return EndPrimitive(true);
}

// ---------------------------------------------------------------------------
// Fill styles

namespace {

// The record the fill events write: the open stroke's own fill, or a new
// record at the current fill index. Null when there is none to write.
SHAPE_FILL* NewFillTarget(XKSShapeData& s)
{
    if (s.inStroke) {
        SHAPE_LINE* line = s.lines[s.strokeIndex];
        if (!line)
            return nullptr;
        // The fill lies inside the line record, so it is wiped in place; a second fill for the
        // same stroke starts again from zero.
        std::memset(static_cast<void*>(&line->fill), 0, sizeof(SHAPE_FILL));
        return &line->fill;
    }
    if (!ValidIndex(s.fillIndex))
        return nullptr;
    // SetFill frees a record already at this index, so a pointer to it taken earlier is dead from
    // here on.
    s.SetFill(s.fillIndex, new SHAPE_FILL{});
    return s.fills[s.fillIndex];
}

// Finds the record the last NewFillTarget call prepared, without making or wiping one. The events
// that complete a fill, such as its matrix and the end of a gradient, use this so that what was
// already written is kept.
SHAPE_FILL* CurrentFillTarget(XKSShapeData& s)
{
    if (s.inStroke) {
        SHAPE_LINE* line = s.lines[s.strokeIndex];
        return line ? &line->fill : nullptr;
    }
    return ValidIndex(s.fillIndex) ? s.fills[s.fillIndex] : nullptr;
}

void StartGradient(XKSShapeData& s, const wadr::CKSGradient& g, bool radial)
{
    // The entries are gathered in the scratch and copied to the record by EndGradient, so
    // leftovers of the previous gradient have to go first.
    s.count = 0;
    std::memset(s.ratios, 0, sizeof s.ratios);
    std::memset(static_cast<void*>(s.colours), 0, sizeof s.colours);
    const int spread = static_cast<int>(g.m_spreadMethod);
    // Spread value 1 sets bit 4, value 2 sets bit 8, and interpolation value 1 sets bit 1: spread
    // 2 with interpolation 1 gives 9. Other values add nothing.
    s.flags = static_cast<uint8_t>((spread == 1 ? 4 : spread == 2 ? 8 : 0) +
                                   (static_cast<int>(g.m_interpolationMethod) == 1 ? 1 : 0));
    s.focal = 0;
    if (radial) {
        const double f = g.m_focalPointRatio.toDouble();
        // The ratio is held to -1..1 and scaled by 255, so 0.5 is stored as 128. Linear gradients
        // keep the 0 set above.
        s.focal = static_cast<int16_t>(std::isfinite(f) ? std::trunc(std::clamp(f, -1.0, 1.0) * 255.0 + 0.5) : 0);
    }
    // From here until the end event, addGradientEntry and addMatrix write to this fill.
    s.inFill = true;
}

void EndGradient(XKSShapeData& s)
{
    SHAPE_FILL* fill = CurrentFillTarget(s);
    if (fill) {
        fill->focalPoint = s.focal;
        fill->gradFlags = s.flags;
        fill->gradCount = s.count;
        // All slots are written, not just the used ones: with two entries, slots 0 and 1 get them
        // and the rest become zero.
        for (int i = 0; i < SHAPE_FILL::maxGradient; ++i) {
            fill->posArray[i] = i < s.count ? s.ratios[i] : 0;
            fill->colorArray[i] = i < s.count ? s.colours[i] : SRGB{};
        }
    }
    // Cleared even when there was no record to write, so that later matrices reach the object on
    // the stack again.
    s.inFill = false;
}

}  // namespace

// Just selects the slot. The record is made when a colour, gradient or bitmap event arrives, so a
// style without content leaves its slot null.
wadr::QELTErrorPtr CKestoXKSHandler::startFillStyle(unsigned index)
{
    if (!ValidIndex(index))
        return Warning();
    Scratch().fillIndex = static_cast<uint16_t>(index);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startStrokeStyle(unsigned index)
{
    if (!ValidIndex(index))
        return Warning();
    Scratch().strokeIndex = static_cast<uint16_t>(index);
    return nullptr;
}

// A solid colour is complete in one event. It does not set inFill, because neither entries nor a
// matrix follow it.
wadr::QELTErrorPtr CKestoXKSHandler::addSolidColor(const wadr::CKSColor& colour, const wadr::CKSReal& alpha)
{
    SHAPE_FILL* fill = NewFillTarget(Scratch());
    if (!fill)
        return Warning();
    fill->color = Packed(colour, alpha);
    fill->style = SHAPE_FILL::fillSolid;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startLinearGradient(const wadr::CKSGradient& g)
{
    XKSShapeData& s = Scratch();
    SHAPE_FILL* fill = NewFillTarget(s);
    if (!fill)
        return Warning();
    fill->style = SHAPE_FILL::fillLinearGradient;
    // The matrix arrives as a separate event, and a gradient without one keeps the identity. This
    // must come before addMatrix, or it would wipe what that wrote.
    MatrixIdentity(&fill->matrix);
    StartGradient(s, g, false);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endLinearGradient()
{
    EndGradient(Scratch());
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startRadialGradient(const wadr::CKSGradient& g)
{
    XKSShapeData& s = Scratch();
    SHAPE_FILL* fill = NewFillTarget(s);
    if (!fill)
        return Warning();
    fill->style = SHAPE_FILL::fillRadialGradient;
    MatrixIdentity(&fill->matrix);
    StartGradient(s, g, true);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endRadialGradient()
{
    EndGradient(Scratch());
    return nullptr;
}

// Links the fill to a bitmap of the library. A path that finds nothing is not an error here: the
// fill stays in the table without a bitmap, is traced as damaged, and reading goes on.
wadr::QELTErrorPtr CKestoXKSHandler::startBitmapFill(CStr path, bool clipped)
{
    XKSShapeData& s = Scratch();
    SHAPE_FILL* fill = NewFillTarget(s);
    if (!fill) {
        s.inFill = false;
        return Warning();
    }
    CLibraryItem* item = GetLibraryItemWithPath(path ? CString::FromUtf8(path) : CString());
    if (item && !dynamic_cast<CMediaBits*>(item))
        return Warning();  // the path names something that is no bitmap
    fill->color.all = 0xFFFF0000u;
    fill->style = SHAPE_FILL::fillBitmap;
    if (auto* bits = dynamic_cast<CMediaBits*>(item)) {
        if (!bits->allowSmoothing)
            fill->style |= 0x02;
        if (clipped)
            fill->style |= SHAPE_FILL::bitmapIsClipped;
        // The fill keeps a pointer to the item and another into it (bits), so it takes a reference
        // of its own to keep both valid.
        bits->AddRef();
        fill->media = bits;
        fill->bits = &bits->bitmap;
    } else {
        // Takes back the bitmap style set above, since there is no bitmap to go with it. The wipe
        // clears the colour too, so it is set again.
        std::memset(static_cast<void*>(fill), 0, sizeof(SHAPE_FILL));
        fill->color.all = 0xFFFF0000u;
        xksread::TraceDamaged();
    }
    MatrixIdentity(&fill->matrix);
    // Set for the missing bitmap as well: the matrix that follows must land in this fill and not
    // move the object on the stack.
    s.inFill = true;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endBitmapFill()
{
    Scratch().inFill = false;
    return nullptr;
}

// The same event serves three owners, tried in this order: the open shape fill, the open gradient
// filter, and the newest swatch in a colour list. inFill therefore has to be accurate whenever an
// entry arrives.
wadr::QELTErrorPtr CKestoXKSHandler::addGradientEntry(const wadr::CKSReal& ratio, const wadr::CKSColor& colour,
                                                      const wadr::CKSReal& alpha)
{
    XKSShapeData& s = Scratch();
    if (s.inFill) {
        // Entries beyond the record's capacity are dropped without a warning, and the gradient
        // keeps the ones it already has.
        if (s.count < SHAPE_FILL::maxGradient) {
            s.colours[s.count] = Packed(colour, alpha);
            s.ratios[s.count] = Ratio(ratio);
            ++s.count;
        }
        return nullptr;
    }
    if (!m_bInColorList && !m_bInSpecialFillList) {
        // An entry of the open gradient filter.
        if (m_filterReader && !m_filterReader->AddGradientEntry(ratio, colour, alpha))
            return Warning();
        return nullptr;
    }
    // The argument is true just for the special fill list; when both flags are set, the plain
    // colour list wins.
    CColorList* list = m_pModel ? m_pModel->GetSwatchList(m_bInSpecialFillList && !m_bInColorList) : nullptr;
    const int n = list ? list->GetOwnCount() : 0;
    // Entries belong to the gradient added last, so the last colour in the list takes them.
    CColorDef* def = n > 0 ? list->FindColorAt(n - 1) : nullptr;
    if (!def)
        return Warning();  // an entry with no gradient to take it
    def->ReadGradientEntry(ratio, colour, alpha);
    return nullptr;
}

// Must run before a gradient filter's entries arrive. With inFill still set, addGradientEntry
// would put them in a shape fill.
void CKestoXKSHandler::StartGradientFilterEntries()
{
    Scratch().inFill = false;
}

// ---------------------------------------------------------------------------
// Stroke styles

wadr::QELTErrorPtr CKestoXKSHandler::StartStroke(const wadr::CXKSStrokeAttr& attrs, int kind, int p1, int p2, int p3)
{
    XKSShapeData& s = Scratch();
    if (!ValidIndex(s.strokeIndex))
        return Warning();
    auto* line = new SHAPE_LINE{};
    // Starting values, set before SetLineCommonAttr so that the attributes read from the document
    // can replace them.
    line->capType = 1;
    line->joinType = 1;
    line->miterLimit = 768;
    ::SetLineCommonAttr(attrs, line);
    line->style = static_cast<uint8_t>(kind);
    line->param1 = static_cast<int16_t>(p1);
    line->param2 = static_cast<int16_t>(p2);
    line->param3 = static_cast<int16_t>(p3);
    s.inStroke = true;
    // The table owns the line from here on and frees one already at this index. The fill events
    // that follow find it through strokeIndex.
    s.SetLine(s.strokeIndex, line);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startSolidStroke(const wadr::CXKSStrokeAttr& a,
                                                      wadr::CXKSolidStrokeSolidStyle style)
{
    // The early return is needed: when StartStroke refuses the index, there is no line in the slot
    // for the code below to change.
    if (QELTErrorPtr e = StartStroke(a, SHAPE_LINE::lineSolid, 0, 0, 0))
        return e;
    // Style value 1 overrides the thickness that the common attributes gave.
    if (static_cast<int>(style) == 1)
        Scratch().lines[Scratch().strokeIndex]->thickness = 1;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startDashedStroke(const wadr::CXKSStrokeAttr& a, const wadr::CKSReal& dash1,
                                                       const wadr::CKSReal& dash2)
{
    return StartStroke(a, SHAPE_LINE::lineDashed, SpacingTwips(dash1.toDouble()), SpacingTwips(dash2.toDouble()), 0);
}

wadr::QELTErrorPtr CKestoXKSHandler::startDottedStroke(const wadr::CXKSStrokeAttr& a, const wadr::CKSReal& spacing)
{
    return StartStroke(a, SHAPE_LINE::lineDotted, SpacingTwips(spacing.toDouble()), 0, 0);
}

wadr::QELTErrorPtr CKestoXKSHandler::startRaggedStroke(const wadr::CXKSStrokeAttr& a, wadr::CXKRaggedStrokePattern p,
                                                       wadr::CXKRaggedStrokeWaveHeight h,
                                                       wadr::CXKRaggedStrokeWaveLength l)
{
    // Pattern, wave height and wave length go to param1 to param3 in that order, and a value
    // outside its range is stored as 0.
    return StartStroke(a, SHAPE_LINE::lineRagged, Kept(static_cast<int>(p), 1, 6), Kept(static_cast<int>(h), 1, 3),
                       Kept(static_cast<int>(l), 1, 3));
}

wadr::QELTErrorPtr CKestoXKSHandler::startStippleStroke(const wadr::CXKSStrokeAttr& a, wadr::CXKStippleDensity d,
                                                        wadr::CXKStippleDotSize size, wadr::CXKStippleVariation v)
{
    // The record's order differs from the order of the arguments: size, variation, then density.
    return StartStroke(a, SHAPE_LINE::lineStipple, Kept(static_cast<int>(size), 1, 3), Kept(static_cast<int>(v), 1, 3),
                       Kept(static_cast<int>(d), 1, 3));
}

wadr::QELTErrorPtr CKestoXKSHandler::startHatchedStroke(const wadr::CXKSStrokeAttr& a,
                                                        const wadr::CXKSHatchedStrokeAttrs& hatch)
{
    if (QELTErrorPtr e = StartStroke(a, SHAPE_LINE::lineHatched, 0, 0, 0))
        return e;
    // The record holds the kinds in its own order (curve, thickness, ...).
    XKSUtilities::XKSToRandomHash(Scratch().lines[Scratch().strokeIndex], hatch);
    return nullptr;
}

// The end events differ just in name. The line stays in the table until the shape ends; clearing
// inStroke sends the next fill event back to the fill table.
#define KESTO_XKS_END_STROKE(name)                  \
    wadr::QELTErrorPtr CKestoXKSHandler::name()     \
    {                                               \
        Scratch().inStroke = false;                 \
        return nullptr;                             \
    }
KESTO_XKS_END_STROKE(endSolidStroke)
KESTO_XKS_END_STROKE(endDashedStroke)
KESTO_XKS_END_STROKE(endDottedStroke)
KESTO_XKS_END_STROKE(endRaggedStroke)
KESTO_XKS_END_STROKE(endStippleStroke)
KESTO_XKS_END_STROKE(endHatchedStroke)
#undef KESTO_XKS_END_STROKE

// ---------------------------------------------------------------------------
// Edges

wadr::QELTErrorPtr CKestoXKSHandler::startEdge(unsigned fill0, unsigned fill1, unsigned stroke, CStr, CStr)
{
    // Index 0 passes here, unlike in ValidIndex, because an edge may have no fill on a side or no
    // stroke. Larger indices are refused, which keeps them clear of the selection bit that
    // AppendEdge adds.
    if (fill0 > unsigned(shapeXKSMaxStyles) || fill1 > unsigned(shapeXKSMaxStyles) ||
        stroke > unsigned(shapeXKSMaxStyles))
        return Warning();
    XKSShapeData& s = Scratch();
    // The indices hold for all segments that follow, until the next startEdge or the next shape.
    s.edgeFill0 = static_cast<uint16_t>(fill0);
    s.edgeFill1 = static_cast<uint16_t>(fill1);
    s.edgeStroke = static_cast<uint16_t>(stroke);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::setEdgeAnchorPoint(const wadr::CXKSCoord& x, const wadr::CXKSCoord& y)
{
    // Moves the pen without drawing; the next segment starts from here.
    Scratch().point = SPOINT{x.m_value, y.m_value};
    return nullptr;
}

namespace {

// Adds one segment from the pen position to end, using the styles of the last startEdge. A null
// control means a straight line; straightSegment is a separate flag and goes into styleBit.
void AppendEdge(XKSShapeData& s, const SPOINT* control, SPOINT end, bool straightSegment, bool fill0Selected,
                bool fill1Selected, bool strokeSelected)
{
    XKS_EDGE e{};
    e.anchor1 = s.point;
    e.control = control ? *control : SPOINT{0, 0};
    e.anchor2 = end;
    e.straight = control ? 0 : 1;
    e.styleBit = straightSegment ? 1 : 0;
    // The top bit of each style index marks that side as selected: fill 3 becomes 0x8003 when
    // selected and stays 3 otherwise.
    e.line = static_cast<uint16_t>(s.edgeStroke | (strokeSelected ? 0x8000 : 0));
    e.fill0 = static_cast<uint16_t>(s.edgeFill0 | (fill0Selected ? 0x8000 : 0));
    e.fill1 = static_cast<uint16_t>(s.edgeFill1 | (fill1Selected ? 0x8000 : 0));
    s.edges.push_back(e);
    // Segments are chained: this end is the next start, so a run of edges needs just one anchor
    // point.
    s.point = end;
}

}  // namespace

wadr::QELTErrorPtr CKestoXKSHandler::addLineEdge(const wadr::CXKSCoord& x, const wadr::CXKSCoord& y,
                                                 bool straightSegment, bool fill0Selected, bool fill1Selected,
                                                 bool strokeSelected)
{
    AppendEdge(Scratch(), nullptr, SPOINT{x.m_value, y.m_value}, straightSegment, fill0Selected, fill1Selected,
               strokeSelected);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addQuadEdge(const wadr::CXKSCoord& cx, const wadr::CXKSCoord& cy,
                                                 const wadr::CXKSCoord& x, const wadr::CXKSCoord& y,
                                                 bool straightSegment, bool fill0Selected, bool fill1Selected,
                                                 bool strokeSelected)
{
    const SPOINT control{cx.m_value, cy.m_value};
    AppendEdge(Scratch(), &control, SPOINT{x.m_value, y.m_value}, straightSegment, fill0Selected, fill1Selected,
               strokeSelected);
    return nullptr;
}

// Opens a new curve record. The other cubic events fill in the last record of the list, so this
// must come first; without it they return a warning.
wadr::QELTErrorPtr CKestoXKSHandler::setCubicAnchorPoint(const wadr::CXKSCoord& x, const wadr::CXKSCoord& y)
{
    XKS_CUBIC_CURVE c{};
    c.bcps[0] = SPOINT{x.m_value, y.m_value};
    Scratch().cubics.push_back(c);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::beginCubicEdge(const wadr::CXKSCoord& c1x, const wadr::CXKSCoord& c1y,
                                                    const wadr::CXKSCoord& c2x, const wadr::CXKSCoord& c2y,
                                                    const wadr::CXKSCoord& ex, const wadr::CXKSCoord& ey,
                                                    const wadr::CXKSCoord* sx, const wadr::CXKSCoord* sy)
{
    XKSShapeData& s = Scratch();
    if (s.cubics.empty())
        return Warning();
    XKS_CUBIC_CURVE& c = s.cubics.back();
    c.bcps[1] = SPOINT{c1x.m_value, c1y.m_value};
    c.bcps[2] = SPOINT{c2x.m_value, c2y.m_value};
    c.bcps[3] = SPOINT{ex.m_value, ey.m_value};
    // The low byte of handleFlags describes the previous handle and the high byte the next one, so
    // each event clears its own half. Bit 0x1 tells a handle at (0, 0) from none at all.
    c.handleFlags = static_cast<uint16_t>(c.handleFlags & ~0x00FFu);
    c.prevHandle = SPOINT{0, 0};
    if (sx && sy) {
        c.prevHandle = SPOINT{sx->m_value, sy->m_value};
        c.handleFlags |= 0x1;
    }
    // The quad points that approximate the curve are counted from zero again; addQuadPoint appends
    // to them.
    c.nPoints = 0;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addQuadPoint(const wadr::CXKSCoord& x, const wadr::CXKSCoord& y, bool f1, bool f2)
{
    XKSShapeData& s = Scratch();
    if (s.cubics.empty())
        return Warning();
    XKS_CUBIC_CURVE& c = s.cubics.back();
    if (c.nPoints < 0 || c.nPoints >= XKS_CUBIC_CURVE::maxPathPoints)
        return Warning();  // a curve record holds 60 points
    c.path[c.nPoints++] = XKS_CUBIC_CURVE::Point{x.m_value, y.m_value, uint8_t(f1), uint8_t(f2)};
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endCubicEdge(const wadr::CXKSCoord* x, const wadr::CXKSCoord* y)
{
    XKSShapeData& s = Scratch();
    if (s.cubics.empty())
        return Warning();
    XKS_CUBIC_CURVE& c = s.cubics.back();
    // Keeps the half written by beginCubicEdge and resets the other. A curve with both handles
    // ends up with 0x101.
    c.handleFlags = static_cast<uint16_t>(c.handleFlags & 0x00FFu);
    c.nextHandle = SPOINT{0, 0};
    if (x && y) {
        c.nextHandle = SPOINT{x->m_value, y->m_value};
        c.handleFlags |= 0x100;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Matrices and points

wadr::QELTErrorPtr CKestoXKSHandler::addMatrix(const wadr::CKSMatrix& matrix)
{
    if (wadr::QELTErrorPtr result = nullptr; MorphMatrix(matrix, result))
        return result;
    XKSShapeData& s = Scratch();
    // Without this test, the matrix of a gradient or bitmap would transform the object that is
    // being filled.
    if (s.inFill) {
        SHAPE_FILL* fill = CurrentFillTarget(s);
        if (!fill)
            return Warning();
        fill->matrix = ConvertMatrix(matrix);
        return nullptr;
    }
    if (m_bInPoseMatrices) {
        AppendPoseMatrix(ConvertMatrix(matrix));
        return nullptr;
    }
    // A matrix with nothing on the stack to take it is ignored without a warning.
    CPicObj* top = TopObject();
    if (!top)
        return nullptr;
    return top->ReadXKSMatrix(matrix) ? nullptr : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::addPoint(const wadr::CKSReal& x, const wadr::CKSReal& y)
{
    // In this state the points belong to a custom ease curve and are gathered for it. Otherwise a
    // point is the transformation point of the object on top of the stack.
    if (m_customEaseState == 2) {
        m_customEasePoints.emplace_back(x.toDouble(), y.toDouble());
        ++m_customEasePointCount;
        return nullptr;
    }
    if (CPicObj* top = TopObject())
        top->ReadXKSTransformationPoint(x, y);
    return nullptr;
}
