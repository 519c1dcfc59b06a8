// What a stage view's selection has of fill and stroke, and the settings of
// its selected rectangle and oval primitives.
#include "ColorManagement/manager/ColorManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManagerTools.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextBehavior.h"
#include "ObjectStore/TextStyle.h"
#include "mivrel/Exceptions.h"

namespace {

// How a query sees a child of a frame (the first kind that matches).
enum class Kind { Floater, Text, ShapeSymbol, Drawing, Other };

// Whether the child takes part with its whole shape. The three tests run left to right, so the
// object bits and the shape pointer are asked only of a selected child.
bool IsDrawingOrPrimitive(CPicObj* child)
{
    return child->IsSelected() && child->GetObjectBits() != 0 && child->GetCPicShapePtr();
}

// The order of the tests decides the answer when a child fits more than one. A floater comes first
// and is the one kind accepted without IsSelected, so the queries must cope with a floater that
// has nothing selected. Text and shape symbols are tested before the general drawing case, so a
// selected text that also had a shape would still be treated as text.
Kind KindOf(CPicObj* child)
{
    if (child->stageIsFloater() && child->GetCPicShapePtr())
        return Kind::Floater;
    if (child->IsSelected() && (child->GetTextBehavior() || dynamic_cast<CPicText*>(child)))
        return Kind::Text;
    if (child->IsSelected() && dynamic_cast<CPicShapeObj*>(child))
        return Kind::ShapeSymbol;
    if (IsDrawingOrPrimitive(child))
        return Kind::Drawing;
    return Kind::Other;
}

// Wraps a plain colour as a fill record so that text colours can go through the same code as shape
// fills. The memset clears the fields that are not set here, which keeps leftover stack bytes out
// of later comparisons.
SHAPE_FILL SolidOf(SRGB colour)
{
    SHAPE_FILL fill;
    std::memset(&fill, 0, sizeof fill);
    fill.color = colour;
    return fill;
}

// The line reported when no stroke is found. Unlike InitLine it leaves thickness and colour at
// zero. The miter limit is fixed point with eight fraction bits: 0x300 is 768, and 768 / 256 is
// 3.0.
void DefaultLine(SHAPE_LINE& line)
{
    std::memset(&line, 0, sizeof line);
    line.capType = 1;
    line.joinType = 1;
    line.miterLimit = 0x300;
}

// Each stroked edge (non-zero style, selected or whole) in edge order; the
// visitor answers false to stop.
void ForEachLine(SHAPE* shape, bool whole, const std::function<bool(const SHAPE_LINE&)>& visit)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    uint16_t last = 0;
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        // The edge's line field carries both a style index and a selection bit, so the index has
        // to be masked out before it is compared or looked up.
        const uint16_t index = e->line & styleIndexMask;
        // Index 0 means the edge has no stroke. Only a repeat of the index visited just before is
        // skipped, which saves lookups along a run of equal edges. Edges with indexes 1, 1, 2, 1
        // give three visits (1, 2, 1), so a visitor must tolerate seeing a style again and must
        // not count visits as distinct styles.
        if (index == 0 || (!whole && !(e->line & styleSelectBit)) || index == last)
            continue;
        last = index;
        // The visitor gets a local copy that is gone after the call, so it must copy whatever it
        // wants to keep.
        SHAPE_LINE line;
        ShapeGetLine(shape, index, &line);
        if (!visit(line))
            return;
    }
}

// The counterpart of ForEachLine for fills. It walks contours instead of edges, and the visitor
// again answers false to stop.
void ForEachFill(SHAPE* shape, bool whole, const std::function<bool(const SHAPE_FILL&)>& visit)
{
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    uint16_t last = 0;
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        // Contours that enclose no fill are passed over before their index is read, so they
        // neither reach the visitor nor change the remembered last index.
        if (!(c->flags & SHAPE_CONTOUR::contourEnclosesFill))
            continue;
        const uint16_t index = c->fill & styleIndexMask;
        if (index == 0 || (!whole && !(c->fill & styleSelectBit)) || index == last)
            continue;
        last = index;
        SHAPE_FILL fill;
        ShapeGetFill(shape, index, &fill);
        if (!visit(fill))
            return;
    }
}

// Compares only the style number and its six parameters. Two strokes that differ in thickness,
// colour, caps or joins still count as the same style here.
bool SameStylePattern(const SHAPE_LINE& a, const SHAPE_LINE& b)
{
    return a.style == b.style && a.param1 == b.param1 && a.param2 == b.param2 && a.param3 == b.param3 &&
           a.param4 == b.param4 && a.param5 == b.param5 && a.param6 == b.param6;
}

CColorDef ColourOf(const SHAPE_FILL& fill)
{
    CColorDef colour;
    colour.SetShapeFill(fill);
    return colour;
}

// The shapes a stroke-value query (thickness, style, parameters) walks:
// each frame's selected parts, then its floaters (selected parts) and its
// drawing objects and primitives (whole). The visitor answers false to stop.
void ForEachStrokeShape(CSketchView* view, const std::function<bool(SHAPE*, bool whole)>& visit)
{
    // The frame's own shape is visited before its children, and a false answer at any point ends
    // the walk for all remaining frames too. Texts and shape symbols have no case of their own
    // here, unlike in the queries that switch on KindOf.
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        if (!visit(&frame->shape, false))
            return;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->GetCPicShapePtr())
                continue;
            if (child->stageIsFloater()) {
                if (!visit(&child->GetCPicShapePtr()->shape, false))
                    return;
            } else if (IsDrawingOrPrimitive(child)) {
                if (!visit(&child->GetCPicShapePtr()->shape, true))
                    return;
            }
        }
    }
}

// The walk of the first fill and the first stroke: a frame's selected parts
// end it; else every child of a kind the query looks at counts and decides
// the answer (a later one over an earlier), and the next frame is walked
// only while nothing was found. `child` answers nothing for a child the
// query does not look at.
template <typename T, typename FrameShape, typename Child>
bool FirstOfSelection(CSketchView* view, T& out, int& count, FrameShape frameShape, Child child)
{
    // Example: a frame whose own shape yields nothing and whose children answer false, then true,
    // gives count 2, the second child's value and the answer true. With true, then false, count is
    // also 2 but the answer so far is false, although out was already written. Callers must
    // therefore go by the return value and not by count or out.
    bool found = false;
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        if (frameShape(&frame->shape, out)) {
            ++count;
            return true;
        }
        for (CPicObj* c = frame->GetFirstChild(); c; c = c->GetNext()) {
            // Left uninitialised on purpose of the contract with child: it is copied to out only
            // after child has answered true, so child must fill it completely in that case.
            T value;
            // Three outcomes: an empty optional means the child is no concern of the query and is
            // not counted, false means it was looked at but gave no single value, and true means
            // value is valid.
            const std::optional<bool> yielded = child(c, value);
            if (!yielded)
                continue;
            ++count;
            found = *yielded;
            if (found)
                out = value;
        }
        if (found)
            break;
    }
    return found;
}

} // namespace

// ---------------------------------------------------------------------------
// Shape level

bool CColorManager::GetShapeSelectedFill(SHAPE* shape, SHAPE_FILL& out, bool whole)
{
    // The leading :: is needed because the member function has the same name and would otherwise
    // hide the free function. A null shape simply has no selected fill.
    return shape && ::GetShapeSelectedFill(shape, &out, whole);
}

bool CColorManager::GetShapeSelectedStroke(SHAPE* shape, SHAPE_LINE& out, bool whole)
{
    return shape && ::GetShapeSelectedStroke(shape, &out, whole);
}

// The return value says whether there is a fill at all; uniform says whether the fills agree.
// Uniform is only ever cleared here, so the caller must set it to true first, and out is written
// only while it is still true.
bool CColorManager::GetShapeSelectedFillColor(SHAPE* shape, CColorDef& out, bool& uniform, bool whole)
{
    SHAPE_FILL first;
    if (!GetShapeSelectedFill(shape, first, whole))
        return false;
    ForEachFill(shape, whole, [&](const SHAPE_FILL& fill) {
        if (!ShapeFillEqual(&fill, &first))
            uniform = false;
        return true;
    });
    if (uniform)
        out = ColourOf(first);
    return true;
}

// A shape without a selected stroke answers true and leaves out untouched, since it contradicts no
// colour. Callers that compare the result must therefore load out with the colour they expect
// before the call, as GetSelectedStrokeColor does. False means that the strokes have different
// colours.
bool CColorManager::GetShapeSelectedStrokeColor(SHAPE* shape, CColorDef& out, bool whole)
{
    SHAPE_LINE first;
    if (!GetShapeSelectedStroke(shape, first, whole))
        return true;
    bool same = true;
    ForEachLine(shape, whole, [&](const SHAPE_LINE& line) {
        // Overwriting the flag on each visit is enough, because returning it stops the walk at the
        // first mismatch and so a false can't be replaced by a later true.
        same = ShapeFillEqual(&line.fill, &first.fill);
        return same;
    });
    if (same)
        out = ColourOf(first.fill);
    return same;
}

// Follows the same contract as GetShapeSelectedFillColor: false for no stroke, uniform only
// cleared, and thickness left as it was when the strokes differ.
bool CColorManager::GetShapeSelectedStrokeThickness(SHAPE* shape, int16_t& thickness, bool& uniform, bool whole)
{
    SHAPE_LINE first;
    if (!GetShapeSelectedStroke(shape, first, whole))
        return false;
    ForEachLine(shape, whole, [&](const SHAPE_LINE& line) {
        if (line.thickness != first.thickness)
            uniform = false;
        return true;
    });
    if (uniform)
        thickness = first.thickness;
    return true;
}

bool CColorManager::GetShapeSelectedStrokeStyle(SHAPE* shape, int& style, LINE_DATA& data, bool& uniform, bool whole)
{
    SHAPE_LINE first;
    if (!GetShapeSelectedStroke(shape, first, whole))
        return false;
    ForEachLine(shape, whole, [&](const SHAPE_LINE& line) {
        if (!SameStylePattern(line, first))
            uniform = false;
        return true;
    });
    // Style and parameters are handed out together or not at all, so a caller never gets the style
    // of one stroke with the parameters of another.
    if (uniform) {
        style = first.style;
        const int16_t params[] = {first.param1, first.param2, first.param3, first.param4, first.param5, first.param6};
        std::copy(std::begin(params), std::end(params), data.param);
    }
    return true;
}

// The strokes are compared with the caller's reference, not with the first stroke of this shape;
// that one is fetched only to find out whether there is any stroke. This lets one reference serve
// all shapes of a selection, with the flags carried from call to call.
bool CColorManager::GetShapeSelectedStrokeParameters(SHAPE* shape, const SHAPE_LINE& reference, bool& hinting,
                                                     bool& miter, bool& scale, bool& cap, bool& join, bool whole)
{
    SHAPE_LINE first;
    if (!GetShapeSelectedStroke(shape, first, whole))
        return false;
    ForEachLine(shape, whole, [&](const SHAPE_LINE& line) {
        if (line.strokeHinting != reference.strokeHinting)
            hinting = false;
        if (line.miterLimit != reference.miterLimit)
            miter = false;
        if (line.scaleType != reference.scaleType)
            scale = false;
        if (line.capType != reference.capType)
            cap = false;
        if (line.joinType != reference.joinType)
            join = false;
        // Once all five flags are false no further stroke can change the answer, so the walk ends.
        // A flag that the caller passes as false stays false.
        return hinting || miter || scale || cap || join;
    });
    return true;
}

// ---------------------------------------------------------------------------
// View level

bool CColorManager::GetSelectedFill(CSketchView* view, SHAPE_FILL& out, int& count)
{
    // Both outputs are reset before the view is tested, so even a null view leaves the caller with
    // a zeroed fill and a count of 0.
    std::memset(&out, 0, sizeof out);
    count = 0;
    if (!view)
        return false;
    // While a text is being edited it alone answers for the view, and shapes are not looked at.
    // The count stays 0 on this path even when the answer is true, so a zero count does not by
    // itself mean that nothing was found.
    if (CPicObj* edited = view->ActiveText()) {
        ITextBehavior* text = edited->GetTextBehavior();
        if (!text)
            return false;
        CTextStyle style;
        // GetStyle returns a mask of attributes; without the colour bit the text has no single
        // colour and the query answers false.
        const bool uniform = (text->GetStyle(&style, true) & CTextStyle::kColor) != 0;
        if (uniform)
            out = SolidOf(style.color);
        return uniform;
    }
    return FirstOfSelection(
        view, out, count, [&](SHAPE* shape, SHAPE_FILL& fill) { return GetShapeSelectedFill(shape, fill, false); },
        [&](CPicObj* child, SHAPE_FILL& fill) -> std::optional<bool> {
            // Floaters are asked with whole set, so the selection bits inside their shape do not
            // matter here. GetSelectedFillColor asks them for their selected parts only.
            switch (KindOf(child)) {
            case Kind::Floater:
            case Kind::Drawing: return GetShapeSelectedFill(&child->GetCPicShapePtr()->shape, fill, true);
            case Kind::ShapeSymbol: return static_cast<CPicShapeObj*>(child)->GetFill(&fill);
            case Kind::Text: {
                CTextStyle style;
                ITextBehavior* text = child->GetTextBehavior();
                const bool uniform = text && (view->GetFastSelectionTextStyle(text, style) & CTextStyle::kColor) != 0;
                if (uniform)
                    fill = SolidOf(style.color);
                // Text of mixed colours yields false and not an empty optional: it still counts as
                // a child that was looked at, and it can overrule the result of an earlier child.
                return uniform;
            }
            case Kind::Other: break;
            }
            return std::nullopt;
        });
}

bool CColorManager::GetSelectedFill(CSketchView* view, SHAPE_FILL& out)
{
    int count = 0;
    return GetSelectedFill(view, out, count);
}

// Works like GetSelectedFill but without a branch for text under edit, and selected text falls to
// the default case, so texts neither count nor supply a stroke. The default line is set before the
// null test and remains the output when no stroke is found.
bool CColorManager::GetSelectedStroke(CSketchView* view, SHAPE_LINE& out, int& count)
{
    DefaultLine(out);
    count = 0;
    if (!view)
        return false;
    return FirstOfSelection(
        view, out, count, [&](SHAPE* shape, SHAPE_LINE& line) { return GetShapeSelectedStroke(shape, line, false); },
        [&](CPicObj* child, SHAPE_LINE& line) -> std::optional<bool> {
            switch (KindOf(child)) {
            case Kind::Floater:
            case Kind::Drawing: return GetShapeSelectedStroke(&child->GetCPicShapePtr()->shape, line, true);
            case Kind::ShapeSymbol: return static_cast<CPicShapeObj*>(child)->GetStroke(&line);
            default: break;
            }
            return std::nullopt;
        });
}

bool CColorManager::GetSelectedStroke(CSketchView* view, SHAPE_LINE& out)
{
    int count = 0;
    return GetSelectedStroke(view, out, count);
}

// True means that there is a fill colour, even when the colours differ; uniform carries that
// second answer. The caller must set uniform to true before the call, and out is written only when
// it is still true at the end.
bool CColorManager::GetSelectedFillColor(CSketchView* view, CColorDef& out, bool& uniform)
{
    if (!view)
        return false;
    if (CPicObj* edited = view->ActiveText()) {
        // Edited text that is no CPicText falls through to GetSelectedFill, which has its own
        // branch for text under edit.
        if (auto* text = dynamic_cast<CPicText*>(edited)) {
            CTextStyle style;
            text->GetStyle(&style, true);
            out = ColourOf(SolidOf(style.color));
            return true;
        }
    }
    SHAPE_FILL first;
    if (!GetSelectedFill(view, first))
        return false;
    // The colour that GetSelectedFill settles on is the yardstick. The walk below then visits the
    // selection again and compares each part with it.
    const CColorDef reference = ColourOf(first);
    // One step of the walk yielded a colour; false stops the walk.
    auto compare = [&](const CColorDef& colour) {
        // If the caller already passed uniform as false there is nothing left to find out, so the
        // first colour met ends the walk.
        if (!uniform)
            return false;
        if (colour != reference) {
            uniform = false;
            return false;
        }
        return true;
    };
    CViewParentIter iter(view, 0);
    bool going = true;
    while (going) {
        CPicShape* frame = iter.NextFrame();
        if (!frame)
            break;
        CColorDef colour;
        bool same = true;
        if (GetShapeSelectedFillColor(&frame->shape, colour, same, false) && !(same ? compare(colour) : compare(CColorDef())))
            break;
        for (CPicObj* child = frame->GetFirstChild(); child && going; child = child->GetNext()) {
            bool yielded = false;
            // The shape query only clears this flag, so it has to be set again for each child;
            // otherwise one mixed child would make the following ones look mixed as well.
            same = true;
            switch (KindOf(child)) {
            case Kind::Floater:
                yielded = GetShapeSelectedFillColor(&child->GetCPicShapePtr()->shape, colour, same, false);
                break;
            case Kind::Drawing:
                yielded = GetShapeSelectedFillColor(&child->GetCPicShapePtr()->shape, colour, same, true);
                break;
            case Kind::ShapeSymbol:
                yielded = static_cast<CPicShapeObj*>(child)->GetFillColor(&colour, &same);
                break;
            case Kind::Text: {
                CTextStyle style;
                if (auto* text = dynamic_cast<CPicText*>(child)) {
                    text->GetStyle(&style, false);
                    colour = ColourOf(SolidOf(style.color));
                    yielded = true;
                }
                break;
            }
            case Kind::Other: break;
            }
            // For a child with mixed colours the comma expression clears uniform and then gives
            // false, which ends both loops through going. A child that yielded nothing is skipped
            // without affecting the result.
            if (yielded && !(same ? compare(colour) : (uniform = false, false)))
                going = false;
        }
    }
    if (uniform)
        out = reference;
    return true;
}

// Here the return value itself says whether the colour is uniform. False covers three cases: no
// view, no stroke, and strokes of different colours. A caller that needs to tell them apart has to
// ask GetSelectedStroke first.
bool CColorManager::GetSelectedStrokeColor(CSketchView* view, CColorDef& out)
{
    SHAPE_LINE first;
    if (!view || !GetSelectedStroke(view, first))
        return false;
    const CColorDef reference = ColourOf(first.fill);
    bool uniform = true;
    CViewParentIter iter(view, 0);
    while (uniform) {
        CPicShape* frame = iter.NextFrame();
        if (!frame)
            break;
        auto check = [&](SHAPE* shape, bool whole) {
            // Starting from the reference makes a shape without a stroke pass, because
            // GetShapeSelectedStrokeColor then answers true and leaves the colour alone.
            CColorDef colour = reference;
            if (!GetShapeSelectedStrokeColor(shape, colour, whole) || colour != reference)
                uniform = false;
        };
        check(&frame->shape, false);
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            switch (KindOf(child)) {
            case Kind::Floater: check(&child->GetCPicShapePtr()->shape, false); break;
            case Kind::Drawing: check(&child->GetCPicShapePtr()->shape, true); break;
            case Kind::ShapeSymbol: {
                CColorDef colour = reference;
                // A symbol is held to a stricter test than a shape: if it can give no stroke
                // colour, the selection counts as not uniform.
                if (!static_cast<CPicShapeObj*>(child)->GetStrokeColor(&colour) || colour != reference)
                    uniform = false;
                break;
            }
            default: break;
            }
        }
    }
    if (uniform)
        out = reference;
    return uniform;
}

// Thickness starts at 1 and keeps that value when there is no stroke or when the thicknesses
// differ. As in the fill query, uniform must come in as true.
bool CColorManager::GetSelectedStrokeThickness(CSketchView* view, int16_t& thickness, bool& uniform)
{
    thickness = 1;
    SHAPE_LINE first;
    if (!view || !GetSelectedStroke(view, first))
        return false;
    ForEachStrokeShape(view, [&](SHAPE* shape, bool whole) {
        int16_t t = first.thickness;
        bool same = true;
        // A shape without a stroke has no say, so the walk goes on to the next one.
        if (!GetShapeSelectedStrokeThickness(shape, t, same, whole))
            return true;
        if (!uniform)
            return false;
        // Two ways to differ: within the shape (same was cleared) or from the first stroke. With a
        // first stroke of 40, a shape holding 40 and 20 fails by the first test and a shape
        // holding only 20 fails by the second.
        if (!same || t != first.thickness) {
            uniform = false;
            return false;
        }
        return true;
    });
    if (uniform)
        thickness = first.thickness;
    return true;
}

bool CColorManager::GetSelectedStrokeStyle(CSketchView* view, int& style, LINE_DATA& data, bool& uniform)
{
    style = 0;
    SHAPE_LINE first;
    if (!view || !GetSelectedStroke(view, first))
        return false;
    ForEachStrokeShape(view, [&](SHAPE* shape, bool whole) {
        int s = first.style;
        LINE_DATA d;
        bool same = true;
        if (!GetShapeSelectedStrokeStyle(shape, s, d, same, whole))
            return true;
        if (!uniform)
            return false;
        // The shape query returns style and parameters separately. They are put back into a copy
        // of the first line so that SameStylePattern can compare them; the other fields of the
        // copy play no part in that comparison. When the shape is mixed, s and d were not filled,
        // but the test of same below comes first and settles it.
        SHAPE_LINE seen = first;
        seen.style = static_cast<uint8_t>(s);
        seen.param1 = d.param[0], seen.param2 = d.param[1], seen.param3 = d.param[2];
        seen.param4 = d.param[3], seen.param5 = d.param[4], seen.param6 = d.param[5];
        if (!same || !SameStylePattern(seen, first)) {
            uniform = false;
            return false;
        }
        return true;
    });
    if (uniform) {
        style = first.style;
        const int16_t params[] = {first.param1, first.param2, first.param3, first.param4, first.param5, first.param6};
        std::copy(std::begin(params), std::end(params), data.param);
    }
    return true;
}

bool CColorManager::GetSelectedStrokeParameters(CSketchView* view, bool& hinting, bool& miter, bool& scale, bool& cap,
                                                bool& join)
{
    // The first stroke found serves as the reference for the whole selection. The return value
    // only tells whether there is one; the answer about each field is in the flags.
    SHAPE_LINE reference;
    if (!view || !GetSelectedStroke(view, reference))
        return false;
    ForEachStrokeShape(view, [&](SHAPE* shape, bool whole) {
        // The result is ignored because a shape without a stroke leaves the flags as they were,
        // which is just what is wanted here.
        GetShapeSelectedStrokeParameters(shape, reference, hinting, miter, scale, cap, join, whole);
        return hinting || miter || scale || cap || join;
    });
    return true;
}

// Runs the single queries one after another; each of them walks the selection itself. The same
// flags start as true and stay so when there is no fill or no stroke, so they mean something only
// together with hasFill or hasStroke.
CColorManager::SelectionPaint CColorManager::GetSelectedPaint(CSketchView* view)
{
    SelectionPaint p;
    if (!view)
        return p;
    CColorDef colour;
    if (GetSelectedFill(view, p.fill)) {
        p.hasFill = true;
        GetSelectedFillColor(view, colour, p.sameFillColour);
    }
    if (GetSelectedStroke(view, p.stroke)) {
        p.hasStroke = true;
        // GetSelectedStroke has just found a stroke, so a false answer here means differing
        // colours. The local colour, thickness, style and data only receive outputs that are not
        // passed on; the values to show are in p.stroke.
        p.sameStrokeColour = GetSelectedStrokeColor(view, colour);
        int16_t thickness = 0;
        GetSelectedStrokeThickness(view, thickness, p.sameThickness);
        int style = 0;
        LINE_DATA data;
        GetSelectedStrokeStyle(view, style, data, p.sameStyle);
        GetSelectedStrokeParameters(view, p.sameHinting, p.sameMiter, p.sameScale, p.sameCap, p.sameJoin);
    }
    return p;
}

// ---------------------------------------------------------------------------
// Primitives

namespace {

constexpr int kEditResetRectangle = 336;
constexpr int kEditResetOval = 337;
// The first of four consecutive edit types, 338 to 341, one for each corner. They are reached as
// kEditRadius1 + which - 2, so which 4 (top right) gives 340. The numbers must stay consecutive
// and in the order of which.
constexpr int kEditRadius1 = 338;
constexpr int kEditRectLock = 342;
constexpr int kEditOvalStart = 343;
constexpr int kEditOvalEnd = 344;
constexpr int kEditOvalInner = 345;
constexpr int kEditOvalClose = 346;
// Rectangle steps of one edit type join the previous one.
constexpr int kTransMergeable = 0x104;
constexpr int kTransOwnStep = 0x100;

// Pixels to twips, truncated toward zero and held within 32 bits.
int32_t RadiusTwips(double pixels)
{
    // Converting a NaN or an infinity to an integer is undefined, so these become 0 before any
    // arithmetic.
    if (!std::isfinite(pixels))
        return 0;
    // A pixel is 20 twips: 2.53 pixels are 50.6 twips and become 50, and -2.53 becomes -50.
    const double t = std::trunc(pixels * 20.0);
    // The clamp has to come before the cast, since converting a double outside the integer's range
    // is undefined. The lower bound is one above the minimum, so a result can always be negated
    // without overflow.
    return static_cast<int32_t>(std::clamp<double>(t, std::numeric_limits<int32_t>::min() + 1.0,
                                                   std::numeric_limits<int32_t>::max()));
}

// Collects the selected children of all frames before anything is edited. The setters depend on
// this snapshot: SetTempSelectedOval may take an object out of its frame, and a walk along GetNext
// would then lose its place. A null view gives an empty list.
std::vector<CPicObj*> SelectedChildren(CSketchView* view)
{
    std::vector<CPicObj*> out;
    if (!view)
        return out;
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                out.push_back(child);
    return out;
}

// The shape tool's set for a rectangle (oval) edit, or null.
ShapeToolPrimitiveSettings* ToolSettings(ShapeToolPrimitive primitive)
{
    ColorManagerTools* tools = GetColorManagerTools();
    // Null when no tools are available; the setters then edit the selection and skip the tool's
    // settings.
    return tools ? tools->ShapeToolSettings(primitive) : nullptr;
}

// Runs apply as one transaction on the view's page. The view and its page must exist, which both
// callers check first. A CException from apply ends here, so that the transaction that was begun
// is still ended and the caller goes on to redraw.
template <typename F>
void CommitStep(CSketchView* view, const TransactionDescriptor& descriptor, int kind, F&& apply)
{
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(kind, descriptor);
    try {
        apply();
    } catch (const CException&) {
    }
    block.EndTransaction();
}

void CalcUpdate(CPicShape* object)
{
    // The call needs somewhere to put the changed area, but the value is not used.
    SRECT changed;
    ShapeCalcUpdate(&object->shape, &changed);
}

} // namespace

// Only the first selected object decides whether there is an answer: if it is no rectangle, the
// result is false even when rectangles follow. Later objects of other kinds are skipped. The lock
// comes from the first rectangle and is not compared with the others.
bool CColorManager::GetSelectedRectangle(CSketchView* view, bool& lock, double& topLeft, double& bottomLeft,
                                         double& topRight, double& bottomRight, bool& sameTopLeft,
                                         bool& sameBottomLeft, bool& sameTopRight, bool& sameBottomRight)
{
    bool* same[] = {&sameTopLeft, &sameBottomLeft, &sameTopRight, &sameBottomRight};
    for (bool* flag : same)
        *flag = true;
    const std::vector<CPicObj*> selected = SelectedChildren(view);
    auto* first = selected.empty() ? nullptr : dynamic_cast<CPicRect*>(selected.front());
    if (!first)
        return false;
    const int32_t radii[] = {first->topLeftRadius, first->bottomLeftRadius, first->topRightRadius,
                             first->bottomRightRadius};
    double* out[] = {&topLeft, &bottomLeft, &topRight, &bottomRight};
    // Radii are stored in twips and handed out in pixels, so 50 becomes 2.5. The comparison below
    // uses the stored integers and so is free of rounding.
    for (int i = 0; i < 4; ++i)
        *out[i] = radii[i] / 20.0;
    lock = first->lockFlag;
    for (size_t k = 1; k < selected.size(); ++k) {
        auto* other = dynamic_cast<CPicRect*>(selected[k]);
        if (!other)
            continue;
        const int32_t theirs[] = {other->topLeftRadius, other->bottomLeftRadius, other->topRightRadius,
                                  other->bottomRightRadius};
        for (int i = 0; i < 4; ++i)
            if (theirs[i] != radii[i])
                *same[i] = false;
    }
    return true;
}

// Changes the rectangles without opening a transaction. SetSelectedRectangle uses it for the live
// preview and, inside a transaction, for the final step.
void CColorManager::SetTempSelectedRectangle(CSketchView* view, bool lock, double topLeft, double bottomLeft,
                                             double topRight, double bottomRight, unsigned char which, bool calcUpdate)
{
    // The corner order here, in corners below and in the numbering of which must agree, because
    // which - 2 is used as the index into both arrays.
    const int32_t twips[] = {RadiusTwips(topLeft), RadiusTwips(bottomLeft), RadiusTwips(topRight),
                             RadiusTwips(bottomRight)};
    for (CPicObj* object : SelectedChildren(view)) {
        auto* rect = dynamic_cast<CPicRect*>(object);
        if (!rect)
            continue;
        int32_t* corners[] = {&rect->topLeftRadius, &rect->bottomLeftRadius, &rect->topRightRadius,
                              &rect->bottomRightRadius};
        bool newLock = rect->lockFlag;
        // The new state is worked out in copies first, so that it can be compared with the old one
        // before the object is touched.
        int32_t next[4] = {*corners[0], *corners[1], *corners[2], *corners[3]};
        if (which >= 2 && which <= 5) {
            const int32_t value = twips[which - 2];
            // On a locked rectangle a change to any corner sets all four. The lock of each object
            // decides this, not the lock argument, so a mixed selection can react differently
            // object by object.
            if (rect->lockFlag)
                std::fill(std::begin(next), std::end(next), value);
            else
                next[which - 2] = value;
        } else if (which == 1) {
            newLock = lock;
            // Turning the lock on evens the corners out to the top left one: 100, 0, 40, 0 becomes
            // four times 100. Turning it off, or on when it already was, leaves the radii alone.
            if (lock && !rect->lockFlag)
                std::fill(std::begin(next), std::end(next), next[0]);
        } else {
            newLock = lock;
            std::copy(std::begin(twips), std::end(twips), next);
        }
        // A rectangle that already has these values gets no undo record, no rebuild and no redraw.
        if (newLock == rect->lockFlag && std::equal(std::begin(next), std::end(next), corners, corners + 4,
                                                    [](int32_t a, const int32_t* b) { return a == *b; }))
            continue;
        // Must come before the fields are written, so that the undo record holds the old values.
        // UpdatePrimitiveShape must come after them, because the visible shape is rebuilt from
        // them.
        rect->SaveUndo();
        rect->lockFlag = newLock;
        for (int i = 0; i < 4; ++i)
            *corners[i] = next[i];
        rect->UpdatePrimitiveShape();
        rect->Invalidate(CPicObj::kInvalidateSelf);
        if (calcUpdate)
            CalcUpdate(rect);
    }
}

void CColorManager::SetSelectedRectangle(CSketchView* view, bool lock, double topLeft, double bottomLeft,
                                         double topRight, double bottomRight, unsigned char which, bool commit,
                                         bool noRefresh)
{
    if (!view || !view->GetPage())
        return;
    // Values that are no numbers change nothing.
    for (double v : {topLeft, bottomLeft, topRight, bottomRight})
        if (!std::isfinite(v))
            return;
    static constexpr const char* kNames[] = {"topLeftRadius", "bottomLeftRadius", "topRightRadius",
                                             "bottomRightRadius"};
    const double values[] = {topLeft, bottomLeft, topRight, bottomRight};
    // Starts as the reset type, which stays in place when which names no single property and all
    // values are set together.
    TransactionDescriptor descriptor(kEditResetRectangle);
    if (which == 1) {
        descriptor.SetType(kEditRectLock);
        descriptor.SetArguments(2, "lockFlag", lock);
    } else if (which >= 2 && which <= 5) {
        descriptor.SetType(kEditRadius1 + which - 2);
        descriptor.SetArguments(2, kNames[which - 2], values[which - 2]);
    }
    // The preview path opens no transaction and leaves the shape tool's settings alone. Passing
    // noRefresh as calcUpdate makes each rectangle recompute its own shape when the redraw is left
    // out.
    if (!commit) {
        SetTempSelectedRectangle(view, lock, topLeft, bottomLeft, topRight, bottomRight, which, noRefresh);
        if (CPicPage* content = view->GetPage()->GetContent())
            content->CalcUpdate(nullptr);
        if (!noRefresh)
            view->InvalidateDocRect(nullptr, false, false);
        return;
    }
    // A committed change is also written to the shape tool's settings, following the rules applied
    // to the objects: locking copies the top left radius, and a radius set while locked goes to
    // all four. The settings go by their own lock, which may differ from that of the selected
    // rectangles.
    if (ShapeToolPrimitiveSettings* settings = ToolSettings(ShapeToolPrimitive::kRectangle)) {
        int32_t* radii = settings->rectRadii;
        if (which == 1) {
            settings->rectRadiiLocked = lock;
            if (lock)
                std::fill(radii + 1, radii + 4, radii[0]);
        } else if (which >= 2 && which <= 5) {
            const bool wasLocked = settings->rectRadiiLocked;
            radii[which - 2] = RadiusTwips(values[which - 2]);
            if (wasLocked)
                std::fill(radii, radii + 4, radii[which - 2]);
        } else {
            settings->rectRadiiLocked = lock;
            for (int i = 0; i < 4; ++i)
                radii[i] = RadiusTwips(values[i]);
        }
    }
    // The commit path always redraws afterwards; noRefresh matters only to the preview.
    CommitStep(view, descriptor, kTransMergeable,
               [&] { SetTempSelectedRectangle(view, lock, topLeft, bottomLeft, topRight, bottomRight, which, false); });
    view->InvalidateDocRect(nullptr, false, false);
}

// Same contract as GetSelectedRectangle: the first selected object must be an oval, its values are
// returned, and later ovals only clear the flags of the values in which they differ. Here
// closePath is compared as well.
bool CColorManager::GetSelectedOval(CSketchView* view, bool& closePath, double& startAngle, double& endAngle,
                                    double& innerRadius, bool& sameClosePath, bool& sameStartAngle,
                                    bool& sameEndAngle, bool& sameInnerRadius)
{
    bool* same[] = {&sameClosePath, &sameStartAngle, &sameEndAngle, &sameInnerRadius};
    for (bool* flag : same)
        *flag = true;
    const std::vector<CPicObj*> selected = SelectedChildren(view);
    auto* first = selected.empty() ? nullptr : dynamic_cast<CPicOval*>(selected.front());
    if (!first)
        return false;
    closePath = first->closePath;
    startAngle = first->startAngle;
    endAngle = first->endAngle;
    innerRadius = first->innerRadius;
    for (size_t k = 1; k < selected.size(); ++k) {
        auto* other = dynamic_cast<CPicOval*>(selected[k]);
        if (!other)
            continue;
        const bool differs[] = {other->closePath != first->closePath, other->startAngle != first->startAngle,
                                other->endAngle != first->endAngle, other->innerRadius != first->innerRadius};
        for (int i = 0; i < 4; ++i)
            if (differs[i])
                *same[i] = false;
    }
    return true;
}

// The oval counterpart of SetTempSelectedRectangle. It tests its numbers itself and changes no
// oval if one of them is not finite, even when which selects a different value.
void CColorManager::SetTempSelectedOval(CSketchView* view, bool closePath, double startAngle, double endAngle,
                                        double innerRadius, unsigned char which, bool removeEmpty, bool calcUpdate)
{
    for (double v : {startAngle, endAngle, innerRadius})
        if (!std::isfinite(v))
            return;
    const float start = static_cast<float>(startAngle);
    const float end = static_cast<float>(endAngle);
    const float inner = static_cast<float>(innerRadius);
    for (CPicObj* object : SelectedChildren(view)) {
        auto* oval = dynamic_cast<CPicOval*>(object);
        if (!oval)
            continue;
        // The switch below writes the fields while it finds out whether they change, so the old
        // state has to be saved before it, for unchanged ovals too.
        oval->SaveUndo();
        bool changed = false;
        switch (which) {
        case 6:
            // The stored float is compared with the given double. A value such as 45 is exact in
            // both, so setting it twice reports no change. One such as 0.1 is rounded when stored
            // and counts as changed each time, which only costs another rebuild.
            changed = double{oval->startAngle} != startAngle;
            oval->startAngle = start;
            break;
        case 7:
            changed = double{oval->endAngle} != endAngle;
            oval->endAngle = end;
            break;
        case 8:
            changed = oval->closePath != closePath;
            oval->closePath = closePath;
            break;
        case 9:
            changed = double{oval->innerRadius} != innerRadius;
            oval->innerRadius = inner;
            break;
        // Any which outside 6 to 9 sets all four values. The comparison has to run before the
        // assignments, or it would compare the new values with themselves.
        default:
            changed = oval->closePath != closePath || double{oval->startAngle} != startAngle ||
                      double{oval->endAngle} != endAngle || double{oval->innerRadius} != innerRadius;
            oval->closePath = closePath;
            oval->startAngle = start;
            oval->endAngle = end;
            oval->innerRadius = inner;
            break;
        }
        if (changed) {
            oval->UpdatePrimitiveShape();
            oval->Invalidate(CPicObj::kInvalidateSelf);
        }
        if (calcUpdate)
            CalcUpdate(oval);
        // An open oval with neither stroke nor fill has nothing left to show and is removed. The
        // shape must have been rebuilt before this test. Only the commit passes removeEmpty, so
        // during a preview the oval stays and can still get its content back.
        if (removeEmpty && !oval->closePath && !ShapeHasStroke(&oval->shape) && !ShapeHasFill(&oval->shape)) {
            oval->Orphan();
            oval->Clear();
        }
    }
}

void CColorManager::SetSelectedOval(CSketchView* view, bool closePath, double startAngle, double endAngle,
                                    double innerRadius, unsigned char which, bool commit, bool noRefresh)
{
    if (!view || !view->GetPage())
        return;
    // The same test as in SetTempSelectedOval, needed here as well because the values go into the
    // tool's settings and the undo description before that function runs.
    for (double v : {startAngle, endAngle, innerRadius})
        if (!std::isfinite(v))
            return;
    TransactionDescriptor descriptor(kEditResetOval);
    switch (which) {
    case 6:
        descriptor.SetType(kEditOvalStart);
        descriptor.SetArguments(2, "startAngle", startAngle);
        break;
    case 7:
        descriptor.SetType(kEditOvalEnd);
        descriptor.SetArguments(2, "endAngle", endAngle);
        break;
    case 8:
        descriptor.SetType(kEditOvalClose);
        descriptor.SetArguments(2, "closePath", closePath);
        break;
    case 9:
        descriptor.SetType(kEditOvalInner);
        descriptor.SetArguments(2, "innerRadius", innerRadius);
        break;
    default: break;
    }
    if (!commit) {
        // The preview passes false for removeEmpty, so trying out values can't delete an object
        // outside a transaction.
        SetTempSelectedOval(view, closePath, startAngle, endAngle, innerRadius, which, false, noRefresh);
        if (CPicPage* content = view->GetPage()->GetContent())
            content->CalcUpdate(nullptr);
        if (!noRefresh)
            view->InvalidateDocRect(nullptr, false, false);
        return;
    }
    if (ShapeToolPrimitiveSettings* settings = ToolSettings(ShapeToolPrimitive::kOval)) {
        // Mirrors the default case of the switch in SetTempSelectedOval: with which 0 or 10 all
        // four settings are stored, with which 7 only the end angle.
        const bool all = which < 6 || which > 9;
        if (all || which == 6)
            settings->ovalStartAngle = startAngle;
        if (all || which == 7)
            settings->ovalEndAngle = endAngle;
        if (all || which == 8)
            settings->ovalClosePath = closePath;
        if (all || which == 9)
            settings->ovalInnerRadius = innerRadius;
    }
    // Removal of empty ovals is switched on here, inside the transaction, so it belongs to the
    // same undo step as the change that emptied them.
    CommitStep(view, descriptor, kTransOwnStep,
               [&] { SetTempSelectedOval(view, closePath, startAngle, endAngle, innerRadius, which, true, false); });
    view->InvalidateDocRect(nullptr, false, false);
}
