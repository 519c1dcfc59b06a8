// "drawingLayer" (the pen of a tool's feedback over the stage, one pen for
// the whole application), "Path" (contours in pixels, made into shape
// artwork as one "Add shape" step) and "Point".
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <js/Conversions.h>
#include <js/Object.h>

#include "SketchView/PersistentDisplay.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSScriptUtilities.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/ScriptLink.h"
#include "Preferences/KSPreferences.h"
#include "JavaScript/Interp/JSObjStrokeFill.h"

namespace jsmathclasses {
bool InitClasses(JSContext* cx, JS::HandleObject window);
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window);
bool IsClass(const JSClass* cls);
} // namespace jsmathclasses

namespace {

// Marks a property that shows up in enumeration and cannot be written. The layer's and path's
// properties all use it, and their specs pass no setter.
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;
// Foreground finalization makes the engine run the finalizer on its main thread and not on a
// helper thread, so a peer's destructor need not be thread-safe.
constexpr unsigned kClassFlags = JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE;
// Shared by Path and Point, whose objects carry a C++ peer that must go when the script object is
// collected. The layer class has no class ops because its instances are made with a null peer.
const JSClassOps kPeerOps = {.finalize = JSInterp::FinalizeOwnedPeer};
const JSClass s_layerClass = {"drawingLayer", kClassFlags, nullptr};
const JSClass s_pathClass = {"Path", kClassFlags, &kPeerOps};
const JSClass s_pointClass = {"Point", kClassFlags, &kPeerOps};

int ToTwips(double pixels)
{
    const double twips = std::trunc(pixels * 20);
    // The test is negated so that NaN, which fails every ordered comparison, also lands here and
    // becomes 0. The minimum is written as a subtraction because 2147483648 does not fit in an int
    // literal.
    if (!(twips > -2147483648.0))
        return std::isnan(twips) ? 0 : -2147483647 - 1;
    return twips < 2147483647.0 ? static_cast<int>(twips) : 2147483647;
}

// Shared constructor hook of the three classes here. It leaves an exception pending and returns
// false, so `new Path()` throws; scripts get a path from drawingLayer.newPath instead.
bool NoConstructor(JSContext* cx, unsigned, JS::Value*)
{
    JS_ReportErrorUTF8(cx, "%s", "This object cannot be made with new.");
    return false;
}

bool SampleFoo(JSContext* cx, JS::MutableHandleValue value)
{
    // A null string means the engine ran out of memory and has reported it, so false only passes
    // that failure on.
    JSString* str = JS_NewStringCopyZ(cx, "foo");
    if (!str)
        return false;
    value.setString(str);
    return true;
}

// ----------------------------------------------------------------- Path peer

} // namespace

// Owns its contours: each is a heap PATH made by NewContour and freed in the destructor. The last
// one is the current contour, to which the point and curve natives append; earlier ones are no
// longer edited but are still drawn and made into shapes.
class JSObjPathPeer final : public JSScriptPeer
{
public:
    ~JSObjPathPeer() override
    {
        // PathFree releases what the contour holds and delete then releases the PATH itself, so
        // the order matters.
        for (PATH* contour : contours) {
            PathFree(contour);
            delete contour;
        }
    }
    // The current contour, made when there is none.
    PATH* GetPath()
    {
        // Calling back() on an empty vector is undefined, so the first use makes a contour.
        // Scripts can therefore add points without calling newContour first.
        if (contours.empty())
            NewContour();
        return contours.back();
    }
    void NewContour()
    {
        auto* contour = new PATH;
        PathInit(contour);
        contours.push_back(contour);
    }
    std::vector<PATH*> contours;
};

// Keeps the coordinates as the script's own doubles. Unlike path points they are not turned into
// twips, so fractions survive a write and a read.
struct JSObjPointPeer final : JSScriptPeer {
    double x = 0;
    double y = 0;
};

namespace {

// The pen: one point for the application, in twips.
SPOINT s_penLoc{0, 0};

// Finds the active view's display, or null when there is no active view. `viewOut` is written in
// both cases, so callers may test it alone. The display is a part of the view, so the pointer must
// not be kept longer than the view lives.
CPersistentDisplay* DisplayOf(ScriptCall& call, CSketchView** viewOut = nullptr)
{
    CSketchView* view = JSUtility::GetActiveSketchView(call.cx, call.obj);
    if (viewOut)
        *viewOut = view;
    return view ? &view->GetPersistentDisplay() : nullptr;
}

bool LayerGet(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    return tinyid == 0 ? SampleFoo(call.cx, value) : true;
}

// Clears the view's earlier feedback before the argument is read, so the old drawing goes whatever
// was passed. The pen is not reset here, so a script should call moveTo before its first line or
// curve.
bool beginDraw(ScriptCall& call)
{
    CSketchView* view = nullptr;
    DisplayOf(call, &view);
    if (view)
        view->ClearPersistentData();
    bool persistent = false;
    return JSUtility::ReadArgs(call.cx, call.args, call.name, u"%*B", JSUtility::opt(persistent)) || true;
}

// Clears the feedback as beginDraw does, so each frame of a drag starts empty. The pen keeps its
// last position.
bool beginFrame(ScriptCall& call)
{
    CSketchView* view = nullptr;
    DisplayOf(call, &view);
    if (view)
        view->ClearPersistentData();
    return true;
}

bool moveTo(ScriptCall& call)
{
    double x = 0, y = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g%g", x, y))
        return false;
    // Without an active view the pen does not move and the call still succeeds. With one,
    // moveTo(10, 2.5) puts the pen at (200, 50) twips.
    if (CPersistentDisplay* display = DisplayOf(call)) {
        s_penLoc = SPOINT{ToTwips(x), ToTwips(y)};
        display->MoveTo(s_penLoc.x, s_penLoc.y);
    }
    return true;
}

bool lineTo(ScriptCall& call)
{
    double x = 0, y = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g%g", x, y))
        return false;
    // The pen moves to the line's end as well, so that a following curveTo or cubicCurveTo starts
    // there; those two take their start point from s_penLoc.
    if (CPersistentDisplay* display = DisplayOf(call)) {
        s_penLoc = SPOINT{ToTwips(x), ToTwips(y)};
        display->LineTo(s_penLoc.x, s_penLoc.y);
    }
    return true;
}

// Draws a quadratic curve from the pen through control point (x1, y1) to (x2, y2), and leaves the
// pen at the end so that calls chain.
bool curveTo(ScriptCall& call)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g%g%g%g", x1, y1, x2, y2))
        return false;
    if (CPersistentDisplay* display = DisplayOf(call)) {
        CURVE curve{};
        // The start must be taken from the pen before the pen is moved to anchor2 below.
        curve.anchor1 = s_penLoc;
        curve.control = SPOINT{ToTwips(x1), ToTwips(y1)};
        curve.anchor2 = SPOINT{ToTwips(x2), ToTwips(y2)};
        curve.isLine = 0;
        display->CurveTo(curve);
        s_penLoc = curve.anchor2;
    }
    return true;
}

bool cubicCurveTo(ScriptCall& call)
{
    double v[6] = {};
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g%g%g%g%g%g", v[0], v[1], v[2], v[3], v[4], v[5]))
        return false;
    if (CPersistentDisplay* display = DisplayOf(call)) {
        // The cubic's four points are the pen, two control points and the end. The pen then takes
        // the last one, as in curveTo.
        SPOINT points[4] = {s_penLoc, {ToTwips(v[0]), ToTwips(v[1])}, {ToTwips(v[2]), ToTwips(v[3])},
                            {ToTwips(v[4]), ToTwips(v[5])}};
        display->CubicCurveTo(points);
        s_penLoc = points[3];
    }
    return true;
}

bool drawPath(ScriptCall& call)
{
    JS::RootedObject pathObj(call.cx);
    // Returning true with an exception still pending would confuse the engine, so it is cleared
    // before the script goes on.
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%O", pathObj)) {
        // Reported; the script goes on.
        JS_ClearPendingException(call.cx);
        return true;
    }
    CSketchView* view = nullptr;
    CPersistentDisplay* display = DisplayOf(call, &view);
    auto* peer = static_cast<JSObjPathPeer*>(JSInterp::JSObjectToPath(pathObj));
    // The peer is null when the object carries no path. A non-null display also guarantees that
    // `view` is set, which the matrix call below needs.
    if (!display || !peer)
        return true;
    MATRIX inPlace = view->GetInPlaceMatrix();
    // Each contour is copied because PathTransform changes its argument in place. Without the copy
    // the script's own path would shift by the in-place matrix on each call. The copy is freed
    // straight after AddPath, and the pen stays where it was.
    for (PATH* contour : peer->contours) {
        PATH copy;
        PathInit(&copy);
        PathCopy(contour, &copy);
        PathTransform(&copy, &inPlace);
        display->AddPath(copy);
        PathFree(&copy);
    }
    return true;
}

bool endFrame(ScriptCall&) { return true; }

// Invalidates the view so that the feedback gets painted. The drawing calls above only add to the
// display and ask for no repaint themselves.
bool endDraw(ScriptCall& call)
{
    CSketchView* view = nullptr;
    DisplayOf(call, &view);
    if (view)
        view->InvalidateDocRect(nullptr, false, false);
    return true;
}

bool controlPoint(ScriptCall& call)
{
    double x = 0, y = 0;
    CString style;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g%g%*S", x, y, JSUtility::opt(style)))
        return false;
    if (CPersistentDisplay* display = DisplayOf(call)) {
        // Placing a control point moves the pen too, so a line or curve that follows starts from
        // it.
        s_penLoc = SPOINT{ToTwips(x), ToTwips(y)};
        display->ControlPoint(s_penLoc.x, s_penLoc.y);
    }
    return true;
}

bool setColor(ScriptCall& call)
{
    unsigned char r = 1, g = 1, b = 1;
    // A single null argument skips the colour parsing and sends the initial 1, 1, 1. Anything
    // else, no argument included, goes through ReadArgs and fails there if it is not a colour.
    if (!(call.args.length() == 1 && call.args[0].isNull())) {
        SRGB colour{};
        if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%TF", colour))
            return false;
        r = colour.rgb.red;
        g = colour.rgb.green;
        b = colour.rgb.blue;
    }
    if (CPersistentDisplay* display = DisplayOf(call))
        display->Color(r, g, b);
    return true;
}

bool setStroke(ScriptCall& call)
{
    JS::RootedObject obj(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%TR", obj))
        return false;
    CPersistentDisplay* display = DisplayOf(call);
    if (!display)
        return true;
    SHAPE_LINE line;
    // The line is put into a defined empty state first, so whatever the script object does not set
    // still has a value.
    ShapeEmptyLine(&line);
    signed char none = 0;
    JSUtility::JSObjToLineStyle(call.cx, obj, line, &none);
    display->Stroke(line);
    return true;
}

bool setFill(ScriptCall& call)
{
    JS::RootedObject obj(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%TR", obj))
        return false;
    CPersistentDisplay* display = DisplayOf(call);
    if (!display)
        return true;
    SHAPE_FILL fill{};
    // Set by JSObjToFill when the object describes no fill, and handed to the display along with
    // the fill.
    signed char none = 0;
    JSUtility::JSObjToFill(call.cx, obj, fill, &none);
    display->Fill(fill, none != 0);
    return true;
}

// Makes an empty Path object. The unique_ptr holds the peer until the script object exists, so a
// failed NewInstance does not leak it.
bool newPath(ScriptCall& call)
{
    JS::RootedObject window(call.cx, JS::CurrentGlobalOrNull(call.cx));
    auto peer = std::make_unique<JSObjPathPeer>();
    JSObject* obj = jsbinding::NewInstance(call.cx, window, "Path", &s_pathClass, peer.get());
    if (!obj)
        return false;
    // From here the script object owns the peer and its finalizer frees it. Keeping the
    // unique_ptr's hold would free it twice.
    peer.release();
    call.args.rval().setObject(*obj);
    return true;
}

const JSPropertyExtraSpec s_layerProps[] = {
    {"sampleProperty", 0, kRO, "String"},
    {nullptr, 0, 0, ""},
};

// Each row gives the script name, the native, the argument count, the return type and the
// parameters as "name:type:default". The texts describe the arguments, but the natives parse them
// with their own ReadArgs formats, so the two must be changed together. The null row ends the
// table.
const JSFunctionExtraSpec s_layerMethods[] = {
    {"beginDraw", beginDraw, 1, "void", "persistentDraw:Boolean:false"},
    {"beginFrame", beginFrame, 0, "void", ""},
    {"moveTo", moveTo, 2, "void", "x:Number y:Number"},
    {"lineTo", lineTo, 2, "void", "x:Number y:Number"},
    {"curveTo", curveTo, 4, "void", "x1:Number y1:Number x2:Number y2:Number"},
    {"cubicCurveTo", cubicCurveTo, 6, "void", "x1:Number y1:Number x2:Number y2:Number x3:Number y3:Number"},
    {"drawPath", drawPath, 1, "void", "pathObj:Path"},
    {"endFrame", endFrame, 0, "void", ""},
    {"endDraw", endDraw, 0, "void", ""},
    {"controlPoint", controlPoint, 3, "void", "x:Number y:Number style:String:"},
    {"setColor", setColor, 1, "void", "rgbColor:String"},
    {"setStroke", setStroke, 1, "void", "jsLineStyleObj:Object"},
    {"setFill", setFill, 1, "void", "jsFillObj:Object"},
    {"newPath", newPath, 0, "Path", ""},
    {nullptr, nullptr, 0, "", ""},
};

// The spec is built on the first call and shared after that. It points into the static tables
// above, so those must live as long as it does.
const ScriptClassSpec& LayerSpec()
{
    static const ScriptClassSpec spec{&s_layerClass, s_layerProps, s_layerMethods, LayerGet, nullptr};
    return spec;
}

// ----------------------------------------------------------------- Path

JSObjPathPeer* PathOf(JSObject* obj) { return static_cast<JSObjPathPeer*>(JSInterp::JSObjectToPath(obj)); }

// Tells whether the object still carries a path peer. PathGet and most path natives use PathOf's
// result without a null test, so they rely on this check having passed.
bool PathAlive(JSObject* obj) { return PathOf(obj) != nullptr; }

bool PathGet(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    JSObjPathPeer* peer = PathOf(call.obj);
    if (tinyid == 0)
        return SampleFoo(call.cx, value);
    // Counts the points of the current contour only, so the number starts over after newContour.
    // Reading it on a fresh path makes the first contour.
    if (tinyid == 1)
        value.setInt32(peer->GetPath()->nPoints);
    return true;
}

// The add natives do nothing, successfully, when there is no active view. They test this before
// reading arguments, so bad arguments go unreported in that case.
bool HasView(ScriptCall& call) { return JSUtility::GetActiveSketchView(call.cx, call.obj) != nullptr; }

bool pathSample(ScriptCall&) { return true; }

bool addPoint(ScriptCall& call)
{
    if (!HasView(call))
        return true;
    double x = 0, y = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g%g", x, y))
        return false;
    SPOINT p{ToTwips(x), ToTwips(y)};
    PathAddPoint(PathOf(call.obj)->GetPath(), &p, 0, 0, 0);
    return true;
}

bool addCurve(ScriptCall& call)
{
    if (!HasView(call))
        return true;
    double v[6] = {};
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g%g%g%g%g%g", v[0], v[1], v[2], v[3], v[4], v[5]))
        return false;
    CURVE curve{};
    // The arguments run start, control, end. The start is given outright and not taken from the
    // contour's last point, so it is up to the script to make consecutive curves meet.
    curve.anchor1 = SPOINT{ToTwips(v[0]), ToTwips(v[1])};
    curve.control = SPOINT{ToTwips(v[2]), ToTwips(v[3])};
    curve.anchor2 = SPOINT{ToTwips(v[4]), ToTwips(v[5])};
    PathAddCurve(PathOf(call.obj)->GetPath(), &curve, 0);
    return true;
}

bool addCubicCurve(ScriptCall& call)
{
    if (!HasView(call))
        return true;
    double v[8] = {};
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g%g%g%g%g%g%g%g", v[0], v[1], v[2], v[3], v[4], v[5],
                             v[6], v[7]))
        return false;
    SPOINT points[4];
    // The eight numbers are x, y pairs: for i = 1 the point comes from v[2] and v[3].
    for (int i = 0; i < 4; ++i)
        points[i] = SPOINT{ToTwips(v[2 * i]), ToTwips(v[2 * i + 1])};
    PathAddCubic(PathOf(call.obj)->GetPath(), points);
    return true;
}

// Closes the current contour by appending its first point again: (0,0), (200,0), (200,200) gains a
// second (0,0). AddPathsToParent recognises a closed contour by exactly this match. An empty
// contour is left alone, and no new contour is begun.
bool closePath(ScriptCall& call)
{
    PATH* contour = PathOf(call.obj)->GetPath();
    if (contour->nPoints > 0) {
        // Copied out so that PathAddPoint is not handed a pointer into the very array it is
        // extending.
        SPOINT first = contour->points[0].pt;
        PathAddPoint(contour, &first, 0, 0, 0);
    }
    return true;
}

bool clearPath(ScriptCall& call)
{
    // Empties only the current contour; earlier ones stay in the path. PathInit after PathFree
    // makes it ready for new points.
    PATH* contour = PathOf(call.obj)->GetPath();
    PathFree(contour);
    PathInit(contour);
    return true;
}

bool newContour(ScriptCall& call)
{
    PathOf(call.obj)->NewContour();
    return true;
}

} // namespace

// A contour's gradient or bitmap matrix: a linear gradient over the bounds,
// a radial one over the circle around the contour's own bounds.
bool CalcGradient(SHAPE*, PATH* contour, SHAPE_FILL* fill, SRECT* bounds)
{
    // Returns false and leaves the matrix alone for a missing argument or any fill style other
    // than the two gradients below.
    if (!fill || !bounds)
        return false;
    if (fill->style == SHAPE_FILL::fillLinearGradient) {
        // The gradient is defined over a square from -16384 to 16384 on both axes. Mapping that
        // square onto the joint bounds stretches one gradient across all the contours.
        SRECT square;
        RectSet(-16384, -16384, 16384, 16384, &square);
        MatrixMap(&square, bounds, &fill->matrix);
        return true;
    }
    if (fill->style == SHAPE_FILL::fillRadialGradient) {
        SRECT own;
        PathBounds(contour, &own);
        const SCOORD w = own.xmax - own.xmin, h = own.ymax - own.ymin;
        // Half the diagonal, so the circle reaches the corners of the contour's box. A box from
        // (0,0) to (300,400) has diagonal 500 and radius 250; its centre is (150,200), and the
        // square is mapped onto (-100,-50) to (400,450). The products are taken as doubles because
        // large twip sizes would overflow integers.
        const SCOORD radius = static_cast<SCOORD>(std::sqrt(double(w) * w + double(h) * h) / 2);
        const SCOORD cx = own.xmin + w / 2, cy = own.ymin + h / 2;
        SRECT circle;
        RectSet(cx - radius, cy - radius, cx + radius, cy + radius, &circle);
        SRECT square;
        RectSet(-16384, -16384, 16384, 16384, &square);
        MatrixMap(&square, &circle, &fill->matrix);
        return true;
    }
    return false;
}

// The contours as shape artwork on the parent frame, drawn with the current
// fill and stroke: one "Add shape" step on the page.
bool AddPathsToParent(std::vector<PATH*>& contours, CPicShape* parent, CDocumentPage* page, CSketchView* view,
                      bool suppressFill, bool suppressStroke, bool forceFill, bool evenOdd)
{
    // No view is a failure, while no parent or page just means there is nowhere to draw and counts
    // as success. Both leave before the transaction begins.
    if (!view)
        return false;
    if (!parent || !page)
        return true;
    view->SelectAll(false, false, true, nullptr, false);
    CColorManager& colours = theColorManager;
    TarvelColorDef strokeColour(nubraui::drawbot::ColorRGBA{}, true);
    TarvelColorDef fillColour(nubraui::drawbot::ColorRGBA{}, true);
    const bool noStroke = colours.GetStrokeColor(&strokeColour) || suppressStroke;
    // The colour manager is asked first on purpose: with the operands swapped, a suppressed fill
    // would skip the call and leave fillColour unset for the lines below. A true result means
    // there is no fill colour.
    const bool noFill = colours.GetFillColor(&fillColour) || suppressFill;
    // Stroke and fill are copies, so the thickness and matrix changes made below do not reach the
    // tool's current settings.
    SHAPE_LINE stroke = colours.m_strokeLine;
    SHAPE_FILL fill = *fillColour.GetShapeFill();
    fill.matrix = fillColour.GetMatrix();

    // Opened before any change to the parent so that all of it forms one step. Both ways out below
    // end it.
    TransactionBlock block(page);
    block.BeginTransaction(256, TransactionDescriptor(EDIT_TYPE(44)));
    SRECT bounds;
    RectSetEmpty(&bounds);
    bool closed = false;
    bool first = true;
    for (PATH* contour : contours) {
        if (contour->nPoints == 0)
            continue;
        SRECT own;
        PathBounds(contour, &own);
        // The first non-empty contour seeds the bounds, so the initial empty rectangle never
        // enters the union. If `first` is still true after the loop, no contour had points.
        if (first)
            bounds = own;
        else
            RectUnion(&bounds, &own, &bounds);
        first = false;
        const PATH_POINT& a = contour->points[0];
        const PATH_POINT& z = contour->points[contour->nPoints - 1];
        // One closed contour is enough to set the flag. A lone point equals itself, so it is ruled
        // out by the count.
        if (a.pt.x == z.pt.x && a.pt.y == z.pt.y && contour->nPoints > 1)
            closed = true;
    }
    if (first) {
        block.EndTransaction();
        return true;
    }
    if (closed && !noStroke) {
        // Around a closed figure the stroke may be no thicker than the smaller side of the joint
        // bounds: with bounds of 2000 by 60 twips, a thickness of 100 becomes 60. Open paths keep
        // their thickness.
        const SCOORD smaller = std::min(bounds.xmax - bounds.xmin, bounds.ymax - bounds.ymin);
        if (stroke.thickness > smaller)
            stroke.thickness = static_cast<int16_t>(std::max<SCOORD>(smaller, 0));
    }
    SHAPE shape;
    ShapeInit(&shape, &bounds);
    std::unique_ptr<PathFiller> filler;
    // Only a forced fill uses a PathFiller, so `evenOdd` has no effect unless `forceFill` is set.
    if (forceFill)
        filler = std::make_unique<PathFiller>();
    if (filler)
        filler->parityRule = evenOdd ? 1 : 0;
    for (PATH* contour : contours) {
        uint16_t lineIndex = 0;
        if (!noStroke) {
            // The gradient is fitted before the line style is looked up, since a radial stroke's
            // matrix depends on the contour. Contours may therefore end up with different line
            // indexes in one shape.
            CalcGradient(&shape, contour, &stroke.fill, &bounds);
            lineIndex = ShapeFindLine(&shape, &stroke);
        }
        if (filler)
            filler->AddPath(contour);
        ShapeAddPath(&shape, contour, lineIndex, 0, 0);
        if (!noFill)
            CalcGradient(&shape, contour, &fill, &bounds);
    }
    // Filling waits until every contour's edges are in the shape. The fill's matrix must also be
    // set by then, because ShapeFindFill takes the fill as it stands.
    if (!noFill) {
        const uint16_t fillIndex = ShapeFindFill(&shape, &fill);
        if (filler)
            filler->FillShape(&shape, fillIndex);
        else
            ShapePathFill(&shape, fillIndex, contours.size() < 2 ? 1 : 0);
    }
    // The tool manager's object drawing mode; without a manager, the mode
    // it would start with.
    const bool objectMode = CKestoToolManager::Get()
                                ? CKestoToolManager::GetInstance()->useObjectDrawingModel
                                : kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Object Drawing Model", 0) != 0;
    // In object mode the artwork goes into a drawing object of its own, selected and added as a
    // child of the parent. Otherwise it is merged straight into the parent's own shape.
    if (objectMode) {
        auto* object = new CPicShape(true);
        object->SetObjectBits(CPicShape::kDrawingObject);
        object->Select(true, false);
        ShapeMerge(&shape, &object->shape, 3);
        parent->AddChild(object, 0, nullptr);
    } else {
        ShapeMerge(&shape, &parent->shape, 3);
    }
    // The temporary shape is released only after ShapeMerge has brought it into its destination.
    // MergeChildren still runs inside the transaction and so belongs to the same step.
    ShapeFree(&shape);
    parent->MergeChildren(true);
    block.EndTransaction();
    return true;
}

namespace {

bool makeShape(ScriptCall& call)
{
    JSObjPathPeer* peer = PathOf(call.obj);
    bool suppressFill = false, suppressStroke = false, recalcFill = true, recalcStroke = true, forceFill = false,
         evenOdd = true;
    JS::RootedObject frameObj(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%*B%*B%*B%*B%*B%*B%*O", JSUtility::opt(suppressFill),
                             JSUtility::opt(suppressStroke), JSUtility::opt(recalcFill), JSUtility::opt(recalcStroke),
                             JSUtility::opt(forceFill), JSUtility::opt(evenOdd), JSUtility::opt(frameObj)))
        return false;
    CSketchView* view = nullptr;
    CPicShape* parent = nullptr;
    CDocumentPage* page = nullptr;
    // A given frame decides both the view and the parent. Without one, the active view's current
    // destination is used.
    if (frameObj) {
        CPicObj* frame = JSInterp::JSObjectToPicObj(frameObj);
        view = JSUtility::GetSketchView(call.cx, frameObj);
        // The type test must come before the static_cast below, which checks nothing itself.
        if (!frame || !view || !frame->IsPicShape())
            return false;
        parent = static_cast<CPicShape*>(frame);
        page = view->GetPage();
    } else {
        view = JSUtility::GetActiveSketchView(call.cx, call.obj);
        if (!view)
            return false;
        // With no destination shape there is nothing to draw on, and the script continues without
        // an error.
        if (!view->DestShape(false, false))
            return true;
        CPicObj* dest = view->DestParent(false, false);
        // A destination that is not a shape leaves the parent null, which AddPathsToParent answers
        // by doing nothing.
        parent = dest && dest->IsPicShape() ? static_cast<CPicShape*>(dest) : nullptr;
        page = view->GetPage();
    }
    AddPathsToParent(peer->contours, parent, page, view, suppressFill, suppressStroke, forceFill, evenOdd);
    view->InvalidateDocRect(nullptr, false, false);
    return true;
}

const JSPropertyExtraSpec s_pathProps[] = {
    {"sampleProperty", 0, kRO, "String"},
    {"nPts", 1, kRO, "int"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_pathMethods[] = {
    {"sampleMethod", pathSample, 0, "void", ""},
    {"addPoint", addPoint, 2, "void", "x:Number y:Number"},
    {"addCurve", addCurve, 6, "void", "x0:Number y0:Number x1:Number y1:Number x2:Number y2:Number"},
    {"addCubicCurve", addCubicCurve, 8, "void",
     "x0:Number y0:Number x1:Number y1:Number x2:Number y2:Number x3:Number y3:Number"},
    {"close", closePath, 0, "void", ""},
    {"clear", clearPath, 0, "void", ""},
    {"newContour", newContour, 0, "void", ""},
    {"makeShape", makeShape, 7, "void",
     "suppressFill:Boolean:false suppressStroke:Boolean:false recalcFill:Boolean:true recalcStroke:Boolean:true "
     "forceFillForCompoundPath:Boolean:false useEvenOddFillMode:Boolean:true jsFrame:Object:null"},
    {nullptr, nullptr, 0, "", ""},
};

// Has no setter, and passes PathAlive as the last entry to guard the natives that use the peer
// unchecked.
const ScriptClassSpec& PathSpec()
{
    static const ScriptClassSpec spec{&s_pathClass, s_pathProps, s_pathMethods, PathGet, nullptr, PathAlive};
    return spec;
}

// ----------------------------------------------------------------- Point

JSObjPointPeer* PointOf(JSObject* obj) { return static_cast<JSObjPointPeer*>(JSInterp::JSObjectToPoint(obj)); }
// Does for points what PathAlive does for paths: PointGet and PointSet use the peer without
// testing it.
bool PointAlive(JSObject* obj) { return PointOf(obj) != nullptr; }

bool PointGet(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    JSObjPointPeer* peer = PointOf(call.obj);
    if (tinyid == 0)
        value.setDouble(peer->x);
    else if (tinyid == 1)
        value.setDouble(peer->y);
    return true;
}

bool PointSet(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    JSObjPointPeer* peer = PointOf(call.obj);
    double number = 0;
    // Ordinary script conversion applies: "12" is stored as 12, and undefined converts to NaN and
    // is stored as that. When conversion throws, for a symbol for example, the old coordinate
    // stays.
    if (!JS::ToNumber(call.cx, value, &number)) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_BAD_PROPERTY_VALUE=Invalid value for property @0.",
                                                             CString(tinyid == 0 ? u"x" : u"y")));
        return false;
    }
    (tinyid == 0 ? peer->x : peer->y) = number;
    return true;
}

const JSPropertyExtraSpec s_pointProps[] = {
    {"x", 0, jsreflection::kEnumerate, "Number"},
    {"y", 1, 0, "Number"},
    {nullptr, 0, 0, ""},
};

const ScriptClassSpec& PointSpec()
{
    // A point has no methods, so the table holds just its end row.
    static const JSFunctionExtraSpec noMethods[] = {{nullptr, nullptr, 0, "", ""}};
    static const ScriptClassSpec spec{&s_pointClass, s_pointProps, noMethods, PointGet, PointSet, PointAlive};
    return spec;
}

} // namespace

// The caller owns the peer until it is wrapped, for instance by passing it as `model` to
// CreateInstance with "Point"; after that the finalizer frees it.
JSScriptPeer* NewPointPeer(double x, double y)
{
    auto* peer = new JSObjPointPeer;
    peer->x = x;
    peer->y = y;
    return peer;
}

namespace jsdrawingclasses {

bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    // Stops at the first class that fails, leaving the later ones unregistered.
    return jsbinding::InitScriptClass(cx, window, nullptr, LayerSpec(), NoConstructor) &&
           jsbinding::InitScriptClass(cx, window, nullptr, PathSpec(), NoConstructor) &&
           jsbinding::InitScriptClass(cx, window, nullptr, PointSpec(), NoConstructor) &&
           jsmathclasses::InitClasses(cx, window);
}

// The names must match the branches of CreateInstance below; a class added to one belongs in the
// other too. The name must not be null, as strcmp reads it directly.
bool HandlesClass(const char* className)
{
    for (const char* name : {"drawingLayer", "Path", "Point", "mathObject"})
        if (std::strcmp(className, name) == 0)
            return true;
    return false;
}

// `model` becomes the peer of a Path or Point and must be of the matching peer type, since PathOf
// and PointOf cast without checking. The layer and mathObject ignore it. An unknown name gives
// null with no error reported here.
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model)
{
    if (std::strcmp(className, "drawingLayer") == 0)
        return jsbinding::NewInstance(cx, window, className, &s_layerClass, nullptr);
    if (std::strcmp(className, "Path") == 0)
        return jsbinding::NewInstance(cx, window, className, &s_pathClass, model);
    if (std::strcmp(className, "Point") == 0)
        return jsbinding::NewInstance(cx, window, className, &s_pointClass, model);
    if (std::strcmp(className, "mathObject") == 0)
        return jsmathclasses::CreateInstance(cx, window);
    return nullptr;
}

bool IsClass(const JSClass* cls)
{
    // Compares addresses and not names, which works because each class has one static JSClass.
    return cls == &s_layerClass || cls == &s_pathClass || cls == &s_pointClass || jsmathclasses::IsClass(cls);
}

} // namespace jsdrawingclasses
