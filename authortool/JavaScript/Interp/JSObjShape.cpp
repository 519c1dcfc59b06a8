#include "JavaScript/Interp/JSObjShape.h"

#include <cmath>
#include <limits>
#include <vector>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "ColorManagement/ColorDef.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/ShapeMerge.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjShapeEdit.h"
#include "JavaScript/Interp/JSObjShapeTopology.h"
#include "JavaScript/Interp/JSObjStrokeFill.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "SketchView/ShapePaint.h"

namespace JSObjShape {

namespace {

using jstopology::JSObjContourPeer;
using jstopology::JSObjEdgePeer;
using jstopology::JSObjVertexPeer;

enum PropertyId {
    kElementType = 0,
    kLocked = 1,
    kEdges = 2,
    kVertices = 3,
    kContours = 4,
    kIsGroup = 5,
    kIsDrawingObject = 6,
    kIsOvalObject = 7,
    kIsRectangleObject = 8,
    kStartAngle = 9,
    kEndAngle = 10,
    kInnerRadius = 11,
    kClosePath = 12,
    kTopLeftRadius = 13,
    kBottomLeftRadius = 14,
    kTopRightRadius = 15,
    kBottomRightRadius = 16,
    kLockFlag = 17,
    kNumCubicSegments = 18,
    kMembers = 19,
    kIsFloating = 20,
};

constexpr int kBreakApartQuery = -32000;

CPicShape* ShapeOf(JSObject* obj)
{
    CPicObj* model = JSInterp::JSObjectToPicObj(obj);
    return model && model->IsPicShape() ? static_cast<CPicShape*>(model) : nullptr;
}

bool IsFloating(CPicShape* shape)
{
    return shape->IsFloater() || shape->IsPicFrame();
}

CPicOval* OvalOf(CPicShape* shape)
{
    return shape->IsPicOval() && (shape->GetObjectBits() & CPicShape::kOvalObject) ? static_cast<CPicOval*>(shape)
                                                                                    : nullptr;
}

CPicRect* RectOf(CPicShape* shape)
{
    return shape->IsPicRect() && (shape->GetObjectBits() & CPicShape::kRectangleObject) ? static_cast<CPicRect*>(shape)
                                                                                        : nullptr;
}

int32_t* RadiusOf(CPicRect* rect, int tinyid)
{
    switch (tinyid) {
    case kTopLeftRadius: return &rect->topLeftRadius;
    case kBottomLeftRadius: return &rect->bottomLeftRadius;
    case kTopRightRadius: return &rect->topRightRadius;
    case kBottomRightRadius: return &rect->bottomRightRadius;
    default: return nullptr;
    }
}

float* AngleOf(CPicOval* oval, int tinyid)
{
    switch (tinyid) {
    case kStartAngle: return &oval->startAngle;
    case kEndAngle: return &oval->endAngle;
    case kInnerRadius: return &oval->innerRadius;
    default: return nullptr;
    }
}

bool SetArray(ScriptCall& call, JS::RootedValueVector& values, JS::MutableHandleValue value)
{
    JSObject* array = JS::NewArrayObject(call.cx, values);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

bool Append(ScriptCall& call, JS::RootedValueVector& values, jstopology::TopologyPeer* peer, const char* className)
{
    JSObject* made = jstopology::NewObject(call.cx, call.obj, call.obj, peer, className);
    return made && values.append(JS::ObjectValue(*made));
}

bool GetEdges(ScriptCall& call, CPicShape* shape, JS::MutableHandleValue value)
{
    JS::RootedValueVector values(call.cx);
    if (JSShapeHelper* helper = jsshapeedit::EditOf(shape)) {
        for (JSAltEdge* e : helper->edges) {
            auto* peer = new JSObjEdgePeer;
            peer->shape = shape;
            peer->editStructure = helper;
            peer->edge = e->shapeEdge;
            peer->record = e;
            if (!Append(call, values, peer, "Edge"))
                return false;
        }
        return SetArray(call, values, value);
    }
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        auto* peer = new JSObjEdgePeer;
        peer->shape = shape;
        peer->edge = e;
        if (!Append(call, values, peer, "Edge"))
            return false;
    }
    return SetArray(call, values, value);
}

bool GetVertices(ScriptCall& call, CPicShape* shape, JS::MutableHandleValue value)
{
    JS::RootedValueVector values(call.cx);
    if (JSShapeHelper* helper = jsshapeedit::EditOf(shape)) {
        for (JSAltVertex* v : helper->vertices) {
            auto* peer = new JSObjVertexPeer;
            peer->shape = shape;
            peer->vertex = v->shapeVertex;
            peer->record = v;
            if (!Append(call, values, peer, "Vertex"))
                return false;
        }
        return SetArray(call, values, value);
    }
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->shape.qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        auto* peer = new JSObjVertexPeer;
        peer->shape = shape;
        peer->vertex = v;
        if (!Append(call, values, peer, "Vertex"))
            return false;
    }
    return SetArray(call, values, value);
}

bool GetContours(ScriptCall& call, CPicShape* shape, JS::MutableHandleValue value)
{
    JS::RootedValueVector values(call.cx);
    if (JSShapeHelper* helper = jsshapeedit::EditOf(shape)) {
        for (JSAltHalfEdge* entry : helper->contours) {
            auto* peer = new JSObjContourPeer;
            peer->shape = shape;
            peer->half = entry ? entry->shapeHalf : nullptr;
            peer->record = entry;
            peer->interior = entry && entry->interior;
            if (!Append(call, values, peer, "Contour"))
                return false;
        }
        return SetArray(call, values, value);
    }
    ShapeBuildContours(&shape->shape);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, &shape->shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        auto* peer = new JSObjContourPeer;
        peer->shape = shape;
        peer->half = c->firstHalf;
        peer->interior = (c->flags & SHAPE_CONTOUR::contourEnclosesFill) != 0;
        if (!Append(call, values, peer, "Contour"))
            return false;
    }
    return SetArray(call, values, value);
}

bool GetMembers(ScriptCall& call, CPicShape* shape, JS::MutableHandleValue value)
{
    JS::RootedValueVector values(call.cx);
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    if (!shape->IsPicFrame()) {
        for (CPicObj* child = shape->GetFirstChild(); child; child = child->GetNext()) {
            if (child->IsScreenObj() || child->IsPicFont())
                continue;
            JSObject* made = JSInterp::PicObjToJSObject(child, doc);
            if (!made || !values.append(JS::ObjectValue(*made)))
                return false;
        }
    }
    return SetArray(call, values, value);
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CPicShape* shape = ShapeOf(call.obj);
    if (!shape || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    const uint8_t kind = shape->GetObjectBits();
    switch (tinyid) {
    case kElementType: {
        JSString* str = JSUtility::NewString(call.cx, CString(u"shape"));
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    case kLocked: value.setBoolean(shape->IsLocked()); return true;
    case kEdges: return GetEdges(call, shape, value);
    case kVertices: return GetVertices(call, shape, value);
    case kContours: return GetContours(call, shape, value);
    case kIsGroup:
        value.setBoolean(!IsFloating(shape) &&
                         (kind & (CPicShape::kDrawingObject | CPicShape::kOvalObject | CPicShape::kRectangleObject)) == 0);
        return true;
    case kIsDrawingObject: value.setBoolean(shape->GetMultiPicObj()); return true;
    case kIsOvalObject: value.setBoolean((kind & CPicShape::kOvalObject) != 0); return true;
    case kIsRectangleObject: value.setBoolean((kind & CPicShape::kRectangleObject) != 0); return true;
    case kIsFloating: value.setBoolean(IsFloating(shape)); return true;
    case kStartAngle:
    case kEndAngle:
    case kInnerRadius:
        if (CPicOval* oval = OvalOf(shape))
            value.setDouble(static_cast<double>(*AngleOf(oval, tinyid)));
        return true;
    case kClosePath:
        if (CPicOval* oval = OvalOf(shape))
            value.setBoolean(oval->closePath);
        return true;
    case kTopLeftRadius:
    case kBottomLeftRadius:
    case kTopRightRadius:
    case kBottomRightRadius:
        if (CPicRect* rect = RectOf(shape))
            value.setNumber(static_cast<double>(*RadiusOf(rect, tinyid) / 20));
        return true;
    case kLockFlag:
        if (CPicRect* rect = RectOf(shape))
            value.setBoolean(rect->lockFlag);
        return true;
    case kNumCubicSegments: {
        CBezierCurveList* list = jstopology::RebuildCurveList(&shape->shape);
        value.setInt32(list ? static_cast<int32_t>(list->GetNumCurves()) : 0);
        return true;
    }
    case kMembers: return GetMembers(call, shape, value);
    default: return true;
    }
}

// Twips of a pixel value, truncated toward zero and kept within 32 bits.
int32_t TwipsOf(double pixels)
{
    const double twips = std::trunc(pixels * 20.0);
    if (!(twips > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (!(twips < std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(twips);
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CPicShape* shape = ShapeOf(call.obj);
    if (!shape || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // Rebuilding a primitive replaces its geometry: an edit of its edges
    // ends first.
    if (tinyid >= kStartAngle && tinyid <= kLockFlag && (OvalOf(shape) || RectOf(shape)))
        jsshapeedit::EndEdit(shape);
    switch (tinyid) {
    case kLocked:
        // A floating shape (a frame's own drawing too) cannot be broken apart.
        if (!IsFloating(shape) && shape->BreakApart(kBreakApartQuery, nullptr))
            shape->Lock(JS::ToBoolean(value), false);
        return true;
    case kStartAngle:
    case kEndAngle:
    case kInnerRadius: {
        CPicOval* oval = OvalOf(shape);
        if (!oval || !value.isNumber())
            return true;
        oval->ShapeChanged();
        *AngleOf(oval, tinyid) = static_cast<float>(value.toNumber());
        oval->UpdatePrimitiveShape();
        return true;
    }
    case kClosePath: {
        CPicOval* oval = OvalOf(shape);
        if (!oval || !value.isBoolean())
            return true;
        oval->ShapeChanged();
        oval->closePath = value.toBoolean();
        oval->UpdatePrimitiveShape();
        return true;
    }
    case kTopLeftRadius:
    case kBottomLeftRadius:
    case kTopRightRadius:
    case kBottomRightRadius: {
        CPicRect* rect = RectOf(shape);
        if (!rect || !value.isNumber())
            return true;
        rect->ShapeChanged();
        *RadiusOf(rect, tinyid) = TwipsOf(value.toNumber());
        rect->UpdatePrimitiveShape();
        return true;
    }
    case kLockFlag: {
        CPicRect* rect = RectOf(shape);
        if (!rect || !value.isBoolean())
            return true;
        rect->ShapeChanged();
        rect->lockFlag = value.toBoolean();
        if (rect->lockFlag)
            rect->bottomLeftRadius = rect->topRightRadius = rect->bottomRightRadius = rect->topLeftRadius;
        rect->UpdatePrimitiveShape();
        return true;
    }
    default: return true;
    }
}

bool ReportArgument(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                                         CString(call.name), CString(u"1")));
    return false;
}

bool beginEdit(ScriptCall& call)
{
    CPicShape* shape = ShapeOf(call.obj);
    return shape && jsshapeedit::BeginEdit(shape, call.obj);
}

bool endEdit(ScriptCall& call)
{
    CPicShape* shape = ShapeOf(call.obj);
    return shape && jsshapeedit::EndEdit(shape);
}

bool deleteEdge(ScriptCall& call)
{
    int index = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d", index))
        return false;
    if (!JSUtility::GetSketchView(call.cx, call.obj))
        return true;
    CPicShape* shape = ShapeOf(call.obj);
    JSShapeHelper* helper = shape ? jsshapeedit::EditOf(shape) : nullptr;
    if (!helper)
        return false;
    if (!helper->DeleteEdge(index))
        return ReportArgument(call);
    return true;
}

bool getCubicSegmentPoints(ScriptCall& call)
{
    call.args.rval().setNull();
    int index = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d", index))
        return false;
    if (!JSUtility::GetSketchView(call.cx, call.obj))
        return true;
    CPicShape* shape = ShapeOf(call.obj);
    if (!shape)
        return false;
    CBezierCurveList* list = jstopology::RebuildCurveList(&shape->shape);
    if (!list || index < 0 || index >= list->GetNumCurves())
        return ReportArgument(call);
    CBezierCurveDef* def = list->GetCurveSegment(index);
    const long count = def ? std::min<long>(def->bcpCount, 4) : 0;
    if (count <= 0)
        return true;
    std::vector<SPOINT> points;
    for (long i = 0; i < count; ++i)
        points.push_back(def->bcps[i].pt);
    JSObject* array = jstopology::PointsToArray(call.cx, points);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

bool getCustomStroke(ScriptCall& call)
{
    CPicShape* shape = ShapeOf(call.obj);
    if (!shape)
        return false;
    SHAPE_LINE line{};
    bool found = false;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if ((e->line & styleIndexMask) != 0) {
            ShapeGetLine(&shape->shape, e->line, &line);
            found = true;
            break;
        }
    }
    JS::RootedObject out(call.cx);
    if (!JSUtility::LineStyleToJSObj(call.cx, line, found ? 0 : 1, &out))
        return false;
    call.args.rval().setObject(*out);
    return true;
}

bool setCustomStroke(ScriptCall& call)
{
    JS::RootedObject strokeObj(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%TR", strokeObj))
        return false;
    CPicShape* shape = ShapeOf(call.obj);
    if (!shape)
        return false;
    SHAPE_LINE line = jstopology::DefaultStroke();
    signed char noStroke = 0;
    JSUtility::JSObjToLineStyle(call.cx, strokeObj, line, &noStroke);
    if (noStroke) {
        SetStrokeStyle(&shape->shape, jstopology::DefaultStroke(), true, true);
        return true;
    }
    const SHAPE_FILL paint = line.fill;
    line.fill.style = SHAPE_FILL::fillSolid;
    SetStrokeStyle(&shape->shape, line, true, false);
    CColorDef colour(paint);
    SetStrokeColor(&shape->shape, colour, true, false, true);
    return true;
}

bool getCustomFill(ScriptCall& call)
{
    CPicShape* shape = ShapeOf(call.obj);
    if (!shape)
        return false;
    SHAPE_FILL fill{};
    bool found = false;
    ShapeBuildContours(&shape->shape);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, &shape->shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && (c->fill & styleIndexMask) != 0) {
            ShapeGetFill(&shape->shape, c->fill, &fill);
            found = true;
            break;
        }
    }
    JS::RootedObject out(call.cx);
    if (!JSUtility::FillToJSObj(call.cx, fill, found ? 0 : 1, &out))
        return false;
    call.args.rval().setObject(*out);
    return true;
}

bool setCustomFill(ScriptCall& call)
{
    JS::RootedObject fillObj(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%TR", fillObj))
        return false;
    CPicShape* shape = ShapeOf(call.obj);
    if (!shape)
        return false;
    SHAPE_FILL fill{};
    signed char noFill = 0;
    JSUtility::JSObjToFill(call.cx, fillObj, fill, &noFill);
    if (noFill)
        fill = SHAPE_FILL{};
    SetFillColor(&shape->shape, fill, true, false, true);
    return true;
}

}  // namespace

constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"locked", kLocked, kRW, "Boolean"},
    {"elementType", kElementType, kRO, "String"},
    {"edges", kEdges, kRO, "Array"},
    {"vertices", kVertices, kRO, "Array"},
    {"contours", kContours, kRO, "Array"},
    {"isGroup", kIsGroup, kRO, "Boolean"},
    {"isDrawingObject", kIsDrawingObject, kRO, "Boolean"},
    {"isOvalObject", kIsOvalObject, kRO, "Boolean"},
    {"isRectangleObject", kIsRectangleObject, kRO, "Boolean"},
    {"startAngle", kStartAngle, kRW, "Number"},
    {"endAngle", kEndAngle, kRW, "Number"},
    {"innerRadius", kInnerRadius, kRW, "Number"},
    {"closePath", kClosePath, kRW, "Number"},
    {"topLeftRadius", kTopLeftRadius, kRW, "Number"},
    {"bottomLeftRadius", kBottomLeftRadius, kRW, "Number"},
    {"topRightRadius", kTopRightRadius, kRW, "Number"},
    {"bottomRightRadius", kBottomRightRadius, kRW, "Number"},
    {"lockFlag", kLockFlag, kRW, "Boolean"},
    {"numCubicSegments", kNumCubicSegments, kRW, "int"},
    {"members", kMembers, kRO, "Array"},
    {"isFloating", kIsFloating, kRO, ""},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"beginEdit", beginEdit, 0, "void", ""},
    {"endEdit", endEdit, 0, "void", ""},
    {"deleteEdge", deleteEdge, 1, "void", "iEdge:int"},
    {"getCubicSegmentPoints", getCubicSegmentPoints, 1, "Array", "segIndex:int"},
    {"getCustomStroke", getCustomStroke, 0, "Object", ""},
    {"setCustomStroke", setCustomStroke, 1, "void", "jsLineStyleObj:Object"},
    {"getCustomFill", getCustomFill, 0, "Object", ""},
    {"setCustomFill", setCustomFill, 1, "void", "jsFillObj:Object"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Members()
{
    static const ScriptClassSpec spec{nullptr, s_props_extra, s_methods_extra, GetProperty, SetProperty};
    return spec;
}

}  // namespace JSObjShape
